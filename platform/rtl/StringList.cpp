/*
 * Lists of text lines, each with an optional object pointer. The base class builds lookups, name
 * and value pairs, delimited text and file loading on the basic get, insert, delete and count
 * operations, so they work for every kind of list; TStringList stores the items and adds sorting,
 * duplicate rules, object ownership and change events. Loading decodes bytes to text and splits it
 * into lines, and saving goes the other way. Compound changes run between BeginUpdate and
 * EndUpdate, which must be balanced even when an exception passes, so that the nested steps raise
 * one pair of notifications.
 */
#include "StringList.h"
#include "FileUtils.h"

#include "Exceptions.h"
#include "Strings.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

const TClassInfo& TStrings::ClassInfo()
{
    // Built at the first call, which also builds the parent's record first, so the order in which
    // source files are initialized does not matter.
    static const TClassInfo info(QStringLiteral("TStrings"), &TPersistent::ClassInfo());
    return info;
}

const TClassInfo& TStringList::ClassInfo()
{
    // Unlike TStrings, this record also carries a function that makes a new, empty list.
    static const TClassInfo info(QStringLiteral("TStringList"), &TStrings::ClassInfo(),
                                 [] { return new TStringList; });
    return info;
}

namespace {

const QString listIndexError = QStringLiteral("List index out of bounds (%1)");

// Wraps the text in quotes and doubles each quote inside it, which SetDelimitedText undoes: a"b
// becomes "a""b".
QString quoted(const QString& s, QChar quote)
{
    QString r;
    r.reserve(s.size() + 2);
    r += quote;
    for (const QChar c : s) {
        if (c == quote)
            r += quote;
        r += c;
    }
    r += quote;
    return r;
}

} // namespace

// ---------------------------------------------------------------- TStrings

TStrings::~TStrings() = default;

// Always throws, so callers can use it as a check and go on as if the index were good.
void TStrings::Error(const QString& message, int index)
{
    throw EListError(message.arg(index));
}

// Replaces a line by deleting and inserting it again, carrying the object across. The update
// bracket makes the two steps count as one change. TStringList overrides this and changes its item
// in place.
void TStrings::Put(int index, const QString& s)
{
    BeginUpdate();
    try {
        TObject* object = GetObject(index);
        Delete(index);
        InsertObject(index, s, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// By default a list keeps no objects: this returns null and PutObject drops what it is given.
// AddObject and InsertObject therefore still work for such lists and just store the text.
TObject* TStrings::GetObject(int) const
{
    return nullptr;
}

void TStrings::PutObject(int, TObject*) {}

void TStrings::InsertObject(int index, const QString& s, TObject* object)
{
    Insert(index, s);
    PutObject(index, object);
}

int TStrings::Add(const QString& s)
{
    const int index = Count();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const QString& s, TObject* object)
{
    const int index = Add(s);
    PutObject(index, object);
    return index;
}

void TStrings::Exchange(int index1, int index2)
{
    BeginUpdate();
    try {
        // Text and object of the first line are kept aside, since the next two calls overwrite
        // them.
        const QString s1 = Get(index1);
        TObject* o1 = GetObject(index1);
        Put(index1, Get(index2));
        PutObject(index1, GetObject(index2));
        Put(index2, s1);
        PutObject(index2, o1);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    BeginUpdate();
    try {
        const QString s = Get(curIndex);
        TObject* object = GetObject(curIndex);
        // Checked before the line is deleted, so a bad target loses nothing.
        if (newIndex < 0 || newIndex >= Count())
            Error(listIndexError, newIndex);
        Delete(curIndex);
        // The target counts positions after the removal: moving 0 to 2 in a, b, c leaves b, c and
        // inserts at 2, giving b, c, a. The line ends up exactly at newIndex.
        InsertObject(newIndex, s, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Looks at every line in turn and returns the first match, or -1.
int TStrings::IndexOf(const QString& s) const
{
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), s) == 0)
            return i;
    return -1;
}

int TStrings::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString s = Get(i);
        const qsizetype p = s.indexOf(FNameValueSeparator);
        // Lines without the separator have no name and are passed over. A line that starts with
        // the separator has an empty name and can be found by it.
        if (p >= 0 && CompareStrings(s.left(p), name) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject* object) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == object)
            return i;
    return -1;
}

QString TStrings::Names(int index) const
{
    const QString s = Get(index);
    const qsizetype p = s.indexOf(FNameValueSeparator);
    // Only the first separator counts: with '=' the line a=b=c has the name a and the value b=c. A
    // line without one gives an empty name.
    return p >= 0 ? s.left(p) : QString();
}

// A missing name and a name with nothing after the separator both give an empty string;
// IndexOfName tells them apart.
QString TStrings::Values(const QString& name) const
{
    const int index = IndexOfName(name);
    return index >= 0 ? ValueFromIndex(index) : QString();
}

// An empty value removes the line instead of storing "name=". Otherwise the first line with that
// name is replaced, or a new one is added.
void TStrings::SetValues(const QString& name, const QString& value)
{
    const int index = IndexOfName(name);
    if (!value.isEmpty()) {
        const QString line = name + FNameValueSeparator + value;
        if (index < 0)
            Add(line);
        else
            Put(index, line);
    } else if (index >= 0) {
        Delete(index);
    }
}

QString TStrings::ValueFromIndex(int index) const
{
    const QString s = Get(index);
    const qsizetype p = s.indexOf(FNameValueSeparator);
    return p >= 0 ? s.mid(p + 1) : QString();
}

void TStrings::SetValueFromIndex(int index, const QString& value)
{
    if (!value.isEmpty()) {
        // A negative index asks for a new line. It starts empty and so has no name: with '=' the
        // value x is stored as "=x".
        if (index < 0)
            index = Add(QString());
        Put(index, Names(index) + FNameValueSeparator + value);
    } else if (index >= 0) {
        Delete(index);
    }
}

// Every line is ended by a carriage return and line feed, the last one included, so an empty list
// gives an empty string and a single empty line gives just the line end.
QString TStrings::GetTextStr() const
{
    QString result;
    for (int i = 0; i < Count(); ++i) {
        result += Get(i);
        result += QLatin1String("\r\n");
    }
    return result;
}

void TStrings::SetTextStr(const QString& text)
{
    BeginUpdate();
    try {
        Clear();
        const qsizetype n = text.size();
        qsizetype start = 0;
        qsizetype i = 0;
        // Splits at a carriage return, a line feed or the pair of both, even when they are mixed
        // in one text. The text "a\r\nb\n\nc" gives a, b, an empty line and c.
        while (i < n) {
            const QChar c = text.at(i);
            if (c == u'\r' || c == u'\n') {
                Add(text.mid(start, i - start));
                ++i;
                // The line feed of a pair is skipped here; otherwise each such line end would add
                // an extra empty line.
                if (c == u'\r' && i < n && text.at(i) == u'\n')
                    ++i;
                start = i;
            } else {
                ++i;
            }
        }
        // Adds a last line that has no line end. Text that does end with one gets no empty line
        // after it, which matches what GetTextStr writes.
        if (start < n)
            Add(text.mid(start));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

QString TStrings::DelimitedText() const
{
    const int count = Count();
    // A single empty line is written as two quote characters, because an empty result already
    // stands for an empty list.
    if (count == 1 && Get(0).isEmpty())
        return QString(2, FQuoteChar);
    QString result;
    for (int i = 0; i < count; ++i) {
        const QString s = Get(i);
        bool needsQuotes = false;
        // Quotes are added only where reading back would otherwise go wrong: for the delimiter,
        // the quote character and NUL, and in the non-strict form also for every character up to
        // the space, since those separate items there.
        for (const QChar c : s)
            if (c == FDelimiter || c == FQuoteChar || c.unicode() == 0
                || (!FStrictDelimiter && c.unicode() <= u' ')) {
                needsQuotes = true;
                break;
            }
        if (i > 0)
            result += FDelimiter;
        result += needsQuotes ? quoted(s, FQuoteChar) : s;
    }
    return result;
}

// Parses one item per turn of the main loop, then the blanks and at most one delimiter after it.
// With a comma, a double quote and the non-strict form, the text a, "b c",,d gives a, b c, an
// empty item and d. The old lines are cleared first.
void TStrings::SetDelimitedText(const QString& text)
{
    const qsizetype n = text.size();
    // Every character up to the space separates items when the delimiter is
    // not strict, NUL included: an unquoted NUL that was neither blank nor
    // part of an item would never be passed.
    const auto isBlank = [&](qsizetype i) {
        return !FStrictDelimiter && i < n && text.at(i).unicode() <= u' ';
    };
    BeginUpdate();
    try {
        Clear();
        qsizetype p = 0;
        while (isBlank(p))
            ++p;
        while (p < n) {
            QString s;
            if (text.at(p) == FQuoteChar) {
                // Up to the closing quote; a doubled quote stands for one.
                ++p;
                while (p < n) {
                    if (text.at(p) == FQuoteChar) {
                        // Two quotes in a row add one to the item and parsing goes on inside the
                        // quotes; a single one ends the item. When the closing quote is missing,
                        // the item runs to the end of the text.
                        if (p + 1 < n && text.at(p + 1) == FQuoteChar) {
                            s += FQuoteChar;
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    s += text.at(p++);
                }
            } else {
                const qsizetype first = p;
                // May stop at once when a delimiter comes first. The item is then empty, which is
                // how two delimiters in a row yield an empty item.
                while (p < n && text.at(p) != FDelimiter
                       && (FStrictDelimiter || text.at(p).unicode() > u' '))
                    ++p;
                s = text.mid(first, p - first);
            }
            Add(s);
            while (isBlank(p))
                ++p;
            if (p < n && text.at(p) == FDelimiter) {
                // A delimiter as the very last character is followed by one more, empty item: "a,"
                // gives a and an empty line. The main loop ends there, so it has to be added here.
                if (p + 1 == n)
                    Add(QString());
                do
                    ++p;
                while (isBlank(p));
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Uses DelimitedText with fixed settings: comma, double quote, not strict. The list's own settings
// are put aside and restored on both the normal and the failing path, so the caller sees no change
// in them.
QString TStrings::CommaText() const
{
    TStrings& self = const_cast<TStrings&>(*this);
    const QChar delimiter = FDelimiter, quote = FQuoteChar;
    const bool strict = FStrictDelimiter;
    self.FDelimiter = u',';
    self.FQuoteChar = u'"';
    self.FStrictDelimiter = false;
    QString result;
    try {
        result = DelimitedText();
    } catch (...) {
        self.FDelimiter = delimiter;
        self.FQuoteChar = quote;
        self.FStrictDelimiter = strict;
        throw;
    }
    self.FDelimiter = delimiter;
    self.FQuoteChar = quote;
    self.FStrictDelimiter = strict;
    return result;
}

// Borrows the settings in the same way as CommaText, so text written by one is read by the other
// whatever delimiter the list itself uses.
void TStrings::SetCommaText(const QString& text)
{
    const QChar delimiter = FDelimiter, quote = FQuoteChar;
    const bool strict = FStrictDelimiter;
    FDelimiter = u',';
    FQuoteChar = u'"';
    FStrictDelimiter = false;
    try {
        SetDelimitedText(text);
    } catch (...) {
        FDelimiter = delimiter;
        FQuoteChar = quote;
        FStrictDelimiter = strict;
        throw;
    }
    FDelimiter = delimiter;
    FQuoteChar = quote;
    FStrictDelimiter = strict;
}

void TStrings::BeginUpdate()
{
    // The state is announced before the count rises, because TStringList raises its events only at
    // a count of zero. If a handler throws here, the count is unchanged; callers therefore call
    // BeginUpdate outside their try block.
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate()
{
    // A surplus call is ignored, so the count never becomes negative.
    if (FUpdateCount == 0)
        return;
    // Lowered before the announcement, so that the final change event sees a count of zero and is
    // raised.
    --FUpdateCount;
    if (FUpdateCount == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(const QString& s1, const QString& s2) const
{
    return AnsiCompareText(s1, s2);
}

// Copies lines, object pointers and the separator settings. A source that is not a string list,
// null included, is left to TPersistent::Assign.
void TStrings::Assign(const TPersistent* source)
{
    const auto* strings = dynamic_cast<const TStrings*>(source);
    if (!strings) {
        TPersistent::Assign(source);
        return;
    }
    // Without this test, Clear would empty the very list that is about to be copied.
    if (strings == this)
        return;
    BeginUpdate();
    try {
        Clear();
        FNameValueSeparator = strings->FNameValueSeparator;
        FQuoteChar = strings->FQuoteChar;
        FDelimiter = strings->FDelimiter;
        FStrictDelimiter = strings->FStrictDelimiter;
        AddStrings(*strings);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::AddStrings(const TStrings& strings)
{
    BeginUpdate();
    try {
        // Count first: adding a list to itself adds its lines once.
        const int count = strings.Count();
        for (int i = 0; i < count; ++i)
            AddObject(strings.Get(i), strings.GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::AddStrings(const QStringList& strings)
{
    BeginUpdate();
    try {
        for (const QString& s : strings)
            Add(s);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Compares the texts exactly, with case, and does not go through CompareStrings as IndexOf does.
// Objects are not compared.
bool TStrings::Equals(const TStrings& other) const
{
    if (Count() != other.Count())
        return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != other.Get(i))
            return false;
    return true;
}

QStringList TStrings::ToStringList() const
{
    QStringList result;
    result.reserve(Count());
    for (int i = 0; i < Count(); ++i)
        result.append(Get(i));
    return result;
}

namespace {

QByteArray readFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(QFileInfo(fileName).absoluteFilePath(), file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll has no error result of its own and may return only part of the file, so the file's
    // state is checked before the bytes are used.
    if (file.error() != QFileDevice::NoError)
        throw EFOpenError(QStringLiteral("Cannot read file \"%1\". %2")
                              .arg(QFileInfo(fileName).absoluteFilePath(), file.errorString()));
    return bytes;
}

} // namespace

// The file is read completely before the list is touched, so a file that cannot be read leaves the
// old lines in place.
void TStrings::LoadFromFile(const QString& fileName)
{
    LoadFromBytes(readFile(fileName));
}

void TStrings::LoadFromFile(const QString& fileName, TTextEncoding encoding)
{
    LoadFromBytes(readFile(fileName), encoding);
}

void TStrings::SaveToFile(const QString& fileName) const
{
    SaveToFile(fileName, TTextEncoding::teUtf8);
}

void TStrings::SaveToFile(const QString& fileName, TTextEncoding encoding) const
{
    SaveBytesToFile(fileName, SaveToBytes(encoding));
}

void TStrings::LoadFromBytes(const QByteArray& bytes)
{
    SetTextStr(DecodeText(bytes));
}

void TStrings::LoadFromBytes(const QByteArray& bytes, TTextEncoding encoding)
{
    SetTextStr(DecodeText(bytes, encoding));
}

QByteArray TStrings::SaveToBytes(TTextEncoding encoding) const
{
    // The text is encoded as a whole, line ends included, in memory; SaveToFile then hands the
    // finished bytes on in one piece.
    return EncodeText(GetTextStr(), encoding);
}

// ------------------------------------------------------------- TStringList

TStringList::~TStringList()
{
    // The handlers go first, so no event can reach them with a list that is being destroyed.
    OnChange = nullptr;
    OnChanging = nullptr;
    if (FOwnsObjects)
        for (const Item& item : FItems)
            delete item.object;
}

void TStringList::checkIndex(int index) const
{
    if (index < 0 || index >= Count())
        Error(listIndexError, index);
}

void TStringList::checkNotSorted() const
{
    if (FSorted)
        throw EListError(QStringLiteral("Operation not allowed on sorted list"));
}

// Called before each change, with Changed after it. Inside an update bracket both stay silent, and
// SetUpdateState raises one pair for the whole bracket.
void TStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TStringList::SetUpdateState(bool updating)
{
    if (updating)
        Changing();
    else
        Changed();
}

QString TStringList::Get(int index) const
{
    checkIndex(index);
    return FItems.at(index).string;
}

void TStringList::Put(int index, const QString& s)
{
    // A new text in place could break the order that Find depends on, so a sorted list refuses it.
    checkNotSorted();
    checkIndex(index);
    Changing();
    FItems[index].string = s;
    Changed();
}

TObject* TStringList::GetObject(int index) const
{
    checkIndex(index);
    return FItems.at(index).object;
}

void TStringList::PutObject(int index, TObject* object)
{
    checkIndex(index);
    Changing();
    FItems[index].object = object;
    Changed();
}

int TStringList::Add(const QString& s)
{
    return AddObject(s, nullptr);
}

int TStringList::AddObject(const QString& s, TObject* object)
{
    int index;
    // An unsorted list appends and does not look at the duplicate rule; only a sorted list
    // searches first.
    if (!FSorted) {
        index = Count();
    } else if (Find(s, index)) {
        // With dupIgnore the existing line's index is returned and the given object is not stored.
        // With dupAccept the new line goes in front of the equal ones, because Find returns the
        // first of them.
        switch (FDuplicates) {
        case TDuplicates::dupIgnore:
            return index;
        case TDuplicates::dupError:
            throw EListError(QStringLiteral("String list does not allow duplicates"));
        case TDuplicates::dupAccept:
            break;
        }
    }
    InsertItem(index, s, object);
    return index;
}

void TStringList::Insert(int index, const QString& s)
{
    InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(int index, const QString& s, TObject* object)
{
    checkNotSorted();
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > Count())
        Error(listIndexError, index);
    InsertItem(index, s, object);
}

// The one place where items enter one by one. It checks nothing: InsertObject has tested the index
// and the sorting, while AddObject passes the place Find returned and so keeps a sorted list in
// order.
void TStringList::InsertItem(int index, const QString& s, TObject* object)
{
    Changing();
    FItems.insert(index, Item{s, object});
    Changed();
}

void TStringList::Delete(int index)
{
    checkIndex(index);
    Changing();
    // The item leaves the list before its object is deleted, so code run by the object's
    // destructor does not find a dangling pointer in the list.
    TObject* object = FItems.takeAt(index).object;
    if (FOwnsObjects)
        delete object;
    Changed();
}

void TStringList::Clear()
{
    // Clearing an empty list is no change and raises no events.
    if (FItems.isEmpty())
        return;
    Changing();
    QList<Item> items;
    // The items are moved out first, so the list is already empty while the owned objects are
    // being deleted.
    items.swap(FItems);
    if (FOwnsObjects)
        for (const Item& item : items)
            delete item.object;
    Changed();
}

void TStringList::Exchange(int index1, int index2)
{
    checkIndex(index1);
    checkIndex(index2);
    Changing();
    // Swaps whole items, text and object together, as one change instead of the four separate
    // writes of the base method.
    FItems.swapItemsAt(index1, index2);
    Changed();
}

void TStringList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    // Checked before anything moves, so a refused move loses no line.
    checkNotSorted();
    checkIndex(curIndex);
    checkIndex(newIndex);
    Changing();
    FItems.move(curIndex, newIndex);
    Changed();
}

// A sorted list is searched by halving, an unsorted one line by line. Both return the first match.
int TStringList::IndexOf(const QString& s) const
{
    if (!FSorted)
        return TStrings::IndexOf(s);
    int index;
    return Find(s, index) ? index : -1;
}

void TStringList::Assign(const TPersistent* source)
{
    const auto* list = dynamic_cast<const TStringList*>(source);
    if (!list || list == this) {
        // Another kind of string list comes in through Add, so a sorted
        // list stays sorted.
        TStrings::Assign(source);
        return;
    }
    BeginUpdate();
    try {
        // A string list comes in as it is, in its own order, and brings its
        // own sorting rules.
        FSorted = false;
        // With sorting off, the lines are appended in the source's order and no duplicate rule
        // applies. The source's rules are set only afterwards, and since its lines already follow
        // them, nothing needs sorting again. Who owns the objects is not copied.
        TStrings::Assign(source);
        FCaseSensitive = list->FCaseSensitive;
        FDuplicates = list->FDuplicates;
        FSorted = list->FSorted;
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Binary search for the first line not less than s; it is valid only while the items are in
// CompareStrings order. The index is set even when nothing is found and is then the place to
// insert.
bool TStringList::Find(const QString& s, int& index) const
{
    int lo = 0;
    int hi = Count();
    bool found = false;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = CompareStrings(FItems.at(mid).string, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            // The search goes on to the left after a match. In a, b, b, c a search for b meets
            // index 2, then 1, then finds a smaller line at 0 and ends with index 1.
            if (c == 0)
                found = true;
            hi = mid;
        }
    }
    index = lo;
    return found;
}

void TStringList::Sort()
{
    CustomSort([](TStringList& list, int i1, int i2) {
        return list.CompareStrings(list.FItems.at(i1).string, list.FItems.at(i2).string);
    });
}

void TStringList::CustomSort(const TStringListSortCompare& compare)
{
    // A sorted list is left alone, so a caller's own order cannot replace the one Find needs. This
    // is also why SetSorted and SetCaseSensitive sort while the flag is off.
    if (FSorted || Count() < 2)
        return;
    Changing();
    // Merge sort of positions: the comparison sees the list unchanged while
    // it runs; the order is applied at the end. Stable, and safe even with a
    // comparison that is not a strict order.
    QList<int> order(Count());
    for (int i = 0; i < Count(); ++i)
        order[i] = i;
    QList<int> buffer(order.size());
    const std::function<void(int, int)> sortRange = [&](int lo, int hi) {
        if (hi - lo < 2)
            return;
        const int mid = lo + (hi - lo) / 2;
        sortRange(lo, mid);
        sortRange(mid, hi);
        int i = lo, j = mid, k = lo;
        // The right half is taken only when it is strictly less, so equal lines keep their order.
        while (i < mid && j < hi)
            buffer[k++] = compare(*this, order[j], order[i]) < 0 ? order[j++] : order[i++];
        while (i < mid)
            buffer[k++] = order[i++];
        while (j < hi)
            buffer[k++] = order[j++];
        for (k = lo; k < hi; ++k)
            order[k] = buffer[k];
    };
    try {
        // If the comparison throws, only the index lists have changed. The items are as before,
        // and Changed still follows the earlier Changing.
        sortRange(0, Count());
    } catch (...) {
        Changed();
        throw;
    }
    QList<Item> sorted;
    sorted.reserve(FItems.size());
    for (const int i : order)
        sorted.append(FItems.at(i));
    FItems.swap(sorted);
    Changed();
}

void TStringList::SetSorted(bool value)
{
    if (FSorted == value)
        return;
    // Sorting comes before the flag is set, since Sort does nothing on a list already marked as
    // sorted. Turning sorting off keeps the present order.
    if (value)
        Sort();
    FSorted = value;
}

void TStringList::SetCaseSensitive(bool value)
{
    if (FCaseSensitive == value)
        return;
    FCaseSensitive = value;
    // The old order may not hold under the new comparison, so a sorted list is sorted again, with
    // the flag lowered for the time of the sort.
    if (FSorted) {
        FSorted = false;
        Sort();
        FSorted = true;
    }
}

// Used by Sort and Find alike, so the order made by one is the order the other searches.
int TStringList::CompareStrings(const QString& s1, const QString& s2) const
{
    return FCaseSensitive ? AnsiCompareStr(s1, s2) : AnsiCompareText(s1, s2);
}
