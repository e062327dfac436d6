/*
 * Fills and combines sets of character codes 0 to 255, one bit each; higher codes are dropped
 * silently, and the operators return new sets.
 */
#include "Set.h"

TCharSet::TCharSet(std::initializer_list<char16_t> chars)
{
    for (char16_t c : chars)
        Include(c);
}

TCharSet::TCharSet(const char* chars)
{
    // Without the unsigned cast, bytes from 0x80 up could turn into codes above 255 and be lost.
    for (const char* p = chars; p && *p; ++p)
        Include(char16_t(static_cast<unsigned char>(*p)));
}

TCharSet TCharSet::Range(char16_t first, char16_t last)
{
    TCharSet s;
    // A first above last gives an empty set.
    for (unsigned c = first; c <= last && c < 256; ++c)
        s.FBits.set(c);
    return s;
}

TCharSet& TCharSet::Include(char16_t c)
{
    if (c < 256)
        FBits.set(c);
    return *this;
}

TCharSet& TCharSet::Exclude(char16_t c)
{
    if (c < 256)
        FBits.reset(c);
    return *this;
}

TCharSet TCharSet::operator+(const TCharSet& o) const
{
    TCharSet r;
    r.FBits = FBits | o.FBits;
    return r;
}

TCharSet TCharSet::operator-(const TCharSet& o) const
{
    TCharSet r;
    r.FBits = FBits & ~o.FBits;
    return r;
}

TCharSet TCharSet::operator*(const TCharSet& o) const
{
    TCharSet r;
    r.FBits = FBits & o.FBits;
    return r;
}
