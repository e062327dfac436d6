#pragma once

#include "CodePage1252.h"
#include "Object.h"
#include "Persistent.h"
#include "Set.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <functional>

using TNotifyEvent = std::function<void(TObject* sender)>;

// Abstract list of strings, each with an attached object. The storage is the
// derived class's (TStringList); everything else (names and values, the
// text forms, files, assignment) is built here on the storage operations.
//
// Text joins the lines, each followed by CR LF (the last one too), and splits
// at CR, LF or CR LF; a line break at the very end adds no empty line.
class TStrings : public TPersistent
{
    TAVORIN_CLASS_INFO
public:
    TStrings() = default;
    ~TStrings() override;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;

    // Storage.
    virtual int Count() const = 0;
    virtual QString Get(int index) const = 0;
    virtual void Put(int index, const QString& s);
    virtual TObject* GetObject(int index) const;
    virtual void PutObject(int index, TObject* object);
    virtual void Insert(int index, const QString& s) = 0;
    virtual void InsertObject(int index, const QString& s, TObject* object);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual int Add(const QString& s);
    virtual int AddObject(const QString& s, TObject* object);
    virtual void Exchange(int index1, int index2);
    virtual void Move(int curIndex, int newIndex);
    virtual int IndexOf(const QString& s) const;
    virtual int IndexOfName(const QString& name) const;
    int IndexOfObject(const TObject* object) const;

    // Strings[i], the default indexed property.
    QString Strings(int index) const { return Get(index); }
    void SetStrings(int index, const QString& s) { Put(index, s); }
    QString operator[](int index) const { return Get(index); }
    TObject* Objects(int index) const { return GetObject(index); }
    void SetObjects(int index, TObject* object) { PutObject(index, object); }
    bool IsEmpty() const { return Count() == 0; }

    // Name=value lines. A line without the separator has an empty name and
    // value; Values of an absent name is empty; setting an empty value deletes
    // the line.
    QChar NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(QChar c) { FNameValueSeparator = c; }
    QString Names(int index) const;
    QString Values(const QString& name) const;
    void SetValues(const QString& name, const QString& value);
    QString ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const QString& value);

    QString Text() const { return GetTextStr(); }
    void SetText(const QString& text) { SetTextStr(text); }
    virtual QString GetTextStr() const;
    virtual void SetTextStr(const QString& text);

    // Delimited text. Writing quotes (QuoteChar, doubling it inside) every
    // item that holds the delimiter, the quote character, a NUL or, unless
    // StrictDelimiter, any other character up to the blank; a single empty item is
    // written as two quote characters. Reading splits at the delimiter and,
    // unless StrictDelimiter, also at blanks and control characters, which
    // are skipped around items; a quoted item may hold anything.
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar c) { FDelimiter = c; }
    QChar QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(QChar c) { FQuoteChar = c; }
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool value) { FStrictDelimiter = value; }
    QString DelimitedText() const;
    void SetDelimitedText(const QString& text);
    // DelimitedText with ',' and '"', not strict, whatever the settings are.
    QString CommaText() const;
    void SetCommaText(const QString& text);

    // Notifications pause while an update is open (nested brackets count).
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // From another string list: copies its lines and objects (the objects
    // are shared, not copied) and its separators, quote character and
    // delimiter settings. Any other source as TPersistent does.
    void Assign(const TPersistent* source) override;
    void AddStrings(const TStrings& strings);
    void AddStrings(const QStringList& strings);
    // Same count and same lines, compared exactly.
    bool Equals(const TStrings& other) const;
    QStringList ToStringList() const;

    // Files and bytes. Reading without an encoding follows the BOM, and
    // without one takes valid UTF-8 as UTF-8 and anything else as
    // Windows-1252. Writing without an encoding writes UTF-8 without a BOM.
    // A file that cannot be read or written raises EFOpenError / EFCreateError
    // naming the file; a failed save keeps the old file.
    void LoadFromFile(const QString& fileName);
    void LoadFromFile(const QString& fileName, TTextEncoding encoding);
    void SaveToFile(const QString& fileName) const;
    void SaveToFile(const QString& fileName, TTextEncoding encoding) const;
    void LoadFromBytes(const QByteArray& bytes);
    void LoadFromBytes(const QByteArray& bytes, TTextEncoding encoding);
    QByteArray SaveToBytes(TTextEncoding encoding = TTextEncoding::teUtf8) const;

protected:
    // Called with true when the first BeginUpdate opens, with false when the
    // last EndUpdate closes.
    virtual void SetUpdateState(bool updating);
    // Compares two strings as the list does: locale-aware, ignoring case.
    virtual int CompareStrings(const QString& s1, const QString& s2) const;
    [[noreturn]] static void Error(const QString& message, int index);

private:
    QChar FNameValueSeparator = u'=';
    QChar FDelimiter = u',';
    QChar FQuoteChar = u'"';
    bool FStrictDelimiter = false;
    int FUpdateCount = 0;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };
TAVORIN_ENUM_NAMES(TDuplicates, "dupIgnore", "dupAccept", "dupError");

class TStringList;
// Negative when the item at index1 comes first.
using TStringListSortCompare = std::function<int(TStringList& list, int index1, int index2)>;

// The string list. Compares locale-aware, ignoring case unless CaseSensitive.
// A sorted list keeps its order on Add (Duplicates decides about an equal
// string: dupIgnore returns the existing index, dupAccept adds, dupError
// raises EListError); Insert, Put and Move refuse a sorted list.
class TStringList : public TStrings
{
    TAVORIN_CLASS_INFO
public:
    explicit TStringList(bool ownsObjects = false) : FOwnsObjects(ownsObjects) {}
    // Frees the owned objects; no event fires.
    ~TStringList() override;

    int Count() const override { return int(FItems.size()); }
    QString Get(int index) const override;
    void Put(int index, const QString& s) override;
    TObject* GetObject(int index) const override;
    // The old object is not freed, even with OwnsObjects.
    void PutObject(int index, TObject* object) override;
    int Add(const QString& s) override;
    int AddObject(const QString& s, TObject* object) override;
    void Insert(int index, const QString& s) override;
    void InsertObject(int index, const QString& s, TObject* object) override;
    // With OwnsObjects the object of the line is freed.
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int index1, int index2) override;
    void Move(int curIndex, int newIndex) override;
    int IndexOf(const QString& s) const override;
    // Also takes Sorted, Duplicates and CaseSensitive of a TStringList.
    void Assign(const TPersistent* source) override;

    // Binary search of a sorted list: true when found; `index` receives the
    // first equal entry, or where `s` would go.
    virtual bool Find(const QString& s, int& index) const;
    // Sort and CustomSort do nothing on a list that is already Sorted.
    virtual void Sort();
    virtual void CustomSort(const TStringListSortCompare& compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates value) { FDuplicates = value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value);
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool value) { FOwnsObjects = value; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

    int CompareStrings(const QString& s1, const QString& s2) const override;

protected:
    void SetUpdateState(bool updating) override;
    // Fire OnChanging / OnChange unless an update is open.
    virtual void Changing();
    virtual void Changed();
    // Inserts without checking Sorted.
    virtual void InsertItem(int index, const QString& s, TObject* object);

private:
    struct Item
    {
        QString string;
        TObject* object = nullptr;
    };
    void checkIndex(int index) const;
    void checkNotSorted() const;

    QList<Item> FItems;
    bool FSorted = false;
    bool FCaseSensitive = false;
    bool FOwnsObjects;
    TDuplicates FDuplicates = TDuplicates::dupIgnore;
};
