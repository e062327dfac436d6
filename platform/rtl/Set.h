#pragma once

#include "Strings.h"

#include <QChar>
#include <QString>
#include <bitset>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <type_traits>

// Every enumeration of the system has a constexpr name table beside it,
// found through EnumNames(E{}):
//
//   enum class TAlign { alLeft, alRight };
//   TAVORIN_ENUM_NAMES(TAlign, "alLeft", "alRight");
//
// The table gives the enumeration's size (TSet, EnumCount) and the stored
// names (EnumName, EnumFromName); EnumTypeName(E{}) is the type's own name,
// which reflection reports as the type name of enumerated properties.
#define TAVORIN_ENUM_NAMES(E, ...)                                            \
    inline constexpr const char* E##Names[] = {__VA_ARGS__};                  \
    [[maybe_unused]] constexpr const auto& EnumNames(E) { return E##Names; }  \
    [[maybe_unused]] constexpr const char* EnumTypeName(E) { return #E; }

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames(E{}); };

template <NamedEnum E>
constexpr std::size_t EnumCount()
{
    return std::size(EnumNames(E{}));
}

template <NamedEnum E>
QString EnumName(E value)
{
    const auto index = std::size_t(value);
    return index < EnumCount<E>() ? QString::fromLatin1(EnumNames(E{})[index]) : QString();
}

// Looks a name up ignoring ASCII case; false when no value has that name.
template <NamedEnum E>
bool EnumFromName(const QString& name, E& value)
{
    const auto& names = EnumNames(E{});
    for (std::size_t i = 0; i < std::size(names); ++i)
        if (SameText(name, QString::fromLatin1(names[i]))) {
            value = E(i);
            return true;
        }
    return false;
}

// `set of E`: a small bit set over a named enumeration.
template <NamedEnum E>
class TSet
{
public:
    static constexpr std::size_t Size = EnumCount<E>();

    constexpr TSet() = default;
    TSet(std::initializer_list<E> values)
    {
        for (E v : values)
            Include(v);
    }
    static TSet All()
    {
        TSet s;
        s.FBits.set();
        return s;
    }

    TSet& Include(E v) { FBits.set(std::size_t(v)); return *this; }
    TSet& Exclude(E v) { FBits.reset(std::size_t(v)); return *this; }
    bool Contains(E v) const { return std::size_t(v) < Size && FBits.test(std::size_t(v)); }
    bool IsEmpty() const { return FBits.none(); }
    std::size_t Count() const { return FBits.count(); }

    TSet operator+(const TSet& o) const { TSet r; r.FBits = FBits | o.FBits; return r; }
    TSet operator-(const TSet& o) const { TSet r; r.FBits = FBits & ~o.FBits; return r; }
    TSet operator*(const TSet& o) const { TSet r; r.FBits = FBits & o.FBits; return r; }
    TSet& operator+=(const TSet& o) { FBits |= o.FBits; return *this; }
    TSet& operator-=(const TSet& o) { FBits &= ~o.FBits; return *this; }
    TSet& operator*=(const TSet& o) { FBits &= o.FBits; return *this; }
    bool operator==(const TSet& o) const { return FBits == o.FBits; }
    // Subset and superset, as the original's <= and >=.
    bool operator<=(const TSet& o) const { return (FBits & ~o.FBits).none(); }
    bool operator>=(const TSet& o) const { return o <= *this; }

    // Members in ordinal order.
    template <class F>
    void ForEach(F&& f) const
    {
        for (std::size_t i = 0; i < Size; ++i)
            if (FBits.test(i))
                f(E(i));
    }

    // Bit i stands for ordinal i, as the original stored small sets.
    unsigned long long ToBits() const { return FBits.to_ullong(); }
    static TSet FromBits(unsigned long long bits)
    {
        TSet s;
        s.FBits = std::bitset<Size>(bits);
        return s;
    }

private:
    std::bitset<Size> FBits;
};

// `set of Char` of the original: the character codes 0..255. A character
// above 255 is never a member.
class TCharSet
{
public:
    constexpr TCharSet() = default;
    TCharSet(std::initializer_list<char16_t> chars);
    // Every character of `chars` (Latin-1 text).
    explicit TCharSet(const char* chars);
    static TCharSet Range(char16_t first, char16_t last);

    TCharSet& Include(char16_t c);
    TCharSet& Exclude(char16_t c);
    bool Contains(char16_t c) const { return c < 256 && FBits.test(c); }
    bool Contains(QChar c) const { return Contains(c.unicode()); }
    bool IsEmpty() const { return FBits.none(); }
    std::size_t Count() const { return FBits.count(); }

    TCharSet operator+(const TCharSet& o) const;
    TCharSet operator-(const TCharSet& o) const;
    TCharSet operator*(const TCharSet& o) const;
    bool operator==(const TCharSet& o) const { return FBits == o.FBits; }

private:
    std::bitset<256> FBits;
};

inline bool CharInSet(QChar c, const TCharSet& set)
{
    return set.Contains(c);
}
