/*
 * Reads and writes INI files while keeping the lines it does not change. TIniData parses the text
 * into sections of lines and writes it back from their raw text. TCustomIniFile builds the typed
 * reads and writes on ReadString, WriteString and SectionKeys; TMemIniFile answers these from a
 * TIniData in memory and touches the disk on loading and in UpdateFile. TIniFile's overrides first
 * reload a file that has changed on disk, and those that change something save it at once. Names
 * are compared without regard to case, and blanks around them are trimmed.
 */
#include "IniFiles.h"

#include "CodePage1252.h"
#include "FileUtils.h"
#include "StringList.h"

#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimBlanks(const QString& s)
{
    int first = 0;
    int last = int(s.size());
    while (first < last && isBlank(s.at(first)))
        ++first;
    while (last > first && isBlank(s.at(last - 1)))
        --last;
    return s.mid(first, last - first);
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The form of a name that equal names share, for sets of names.
QString foldedName(const QString& name)
{
    return name.toCaseFolded();
}

// The value as the profile functions hand it out: one pair of matching
// surrounding quotes taken off.
QString unquoted(const QString& value)
{
    // The length test keeps a value that is one lone quote as it is. Only the outer pair goes, so
    // '"a"' in single quotes becomes "a" with its double quotes.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// The original's integer reading: blanks, a sign, decimal digits or "$"/"0x"
// and hexadecimal digits; false for anything else or out of range.
bool parseIniInteger(const QString& text, int& result)
{
    QString s = trimBlanks(text);
    bool negative = false;
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negative = s.front() == u'-';
        s.remove(0, 1);
    }
    int base = 10;
    if (s.startsWith(u'$')) {
        base = 16;
        // With the size above 2, a bare "0x" is not taken as a hexadecimal prefix; it goes on as
        // decimal and fails at the "x".
        s.remove(0, 1);
    } else if (s.size() > 2 && s.at(0) == u'0' && (s.at(1) == u'x' || s.at(1) == u'X')) {
        base = 16;
        s.remove(0, 2);
    }
    if (s.isEmpty())
        return false;
    quint64 value = 0;
    for (QChar c : s) {
        // QChar::isDigit also accepts the digits of other scripts, so the test below 128 limits
        // this to 0 to 9.
        const int digit = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
                          : (base == 16 && c.toLower() >= u'a' && c.toLower() <= u'f')
                              ? c.toLower().unicode() - 'a' + 10
                              : -1;
        if (digit < 0)
            return false;
        value = value * quint64(base) + quint64(digit);
        // Tested after each digit, so the next multiplication by 10 or 16 cannot overflow 64 bits
        // however long the text is.
        if (value > 0xFFFFFFFFull)
            return false;
    }
    // Hexadecimal digits are taken as a 32-bit pattern, not as a magnitude: $FFFFFFFF gives -1,
    // where the decimal 4294967295 is refused below.
    if (base == 16) {
        const int v = int(quint32(value));
        result = negative ? -v : v;
        return true;
    }
    // The negative side reaches one further, so -2147483648 is accepted and 2147483648 is not. The
    // negation is done in 64 bits because that magnitude does not fit an int.
    if (value > (negative ? 2147483648ull : 2147483647ull))
        return false;
    result = negative ? int(-qint64(value)) : int(value);
    return true;
}

// A snapshot of a file's state on disk, compared by ReloadIfChanged to notice a change. The inode
// reveals a file replaced by another of the same size and time. When stat fails the fields keep
// their defaults, so two snapshots of a missing file are equal.
struct FileIdentity
{
    bool exists = false;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtimeSec = 0;
    qint64 mtimeNsec = 0;

    bool operator==(const FileIdentity&) const = default;

    static FileIdentity Of(const QString& fileName)
    {
        FileIdentity id;
        struct stat info;
        if (::stat(QFileInfo(fileName).absoluteFilePath().toLocal8Bit().constData(), &info) == 0) {
            id.exists = true;
            id.inode = quint64(info.st_ino);
            id.size = qint64(info.st_size);
            id.mtimeSec = qint64(info.st_mtim.tv_sec);
            id.mtimeNsec = qint64(info.st_mtim.tv_nsec);
        }
        return id;
    }
};

} // namespace

// One line of the file. Serialize writes only raw, while lookups use key and value, so code that
// changes a value has to update raw as well.
struct TIniLine
{
    QString raw;
    QString key;
    QString value;
    bool isKey = false;
    bool hasValue = false;
};

struct TIniSection
{
    QString name;
    QString header; // empty for the lines before the first section
    QList<TIniLine> lines;
};

// The parsed file. The section at index 0 has neither name nor header and is there from Load on,
// so AddParsedLine can rely on sections.back(), and searches by name start at index 1.
struct TIniData
{
    QString fileName;
    // sections[0] holds the lines before the first section header.
    QList<TIniSection> sections;
    TTextEncoding encoding = TTextEncoding::teUtf8;
    bool modified = false;
    FileIdentity identity;

    void Load()
    {
        sections.clear();
        sections.append(TIniSection());
        modified = false;
        encoding = TTextEncoding::teUtf8;
        // Taken before the bytes are read: if the file changes in between, the stored identity is
        // the older one and the next ReloadIfChanged loads again.
        identity = FileIdentity::Of(fileName);
        if (!QFileInfo::exists(fileName))
            return;
        const QByteArray bytes = LoadBytesFromFile(fileName);
        TTextEncoding detected = TTextEncoding::teUtf8;
        const QString text = DecodeText(bytes, &detected);
        // Only these three encodings are kept for saving; with any other result the file is
        // written back as UTF-8.
        if (detected == TTextEncoding::teUtf8Bom || detected == TTextEncoding::teUtf16LE
            || detected == TTextEncoding::teUtf16BE)
            encoding = detected;
        QString normalized = text;
        // The pairs go first; replacing single carriage returns first would turn each pair into
        // two line breaks.
        normalized.replace(kLineBreak, QStringLiteral("\n")).replace(u'\r', u'\n');
        QStringList lines = normalized.split(u'\n');
        // Text that ends in a line break splits into one extra empty string. Kept, it would add a
        // blank line to the file at every load and save.
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        for (const QString& raw : lines)
            AddParsedLine(raw);
    }

    void AddParsedLine(const QString& raw)
    {
        const QString s = trimBlanks(raw);
        if (s.startsWith(u'[')) {
            // The last bracket closes the name, so "[a]b]" names the section "a]b". A line with no
            // closing bracket falls through and is parsed as a key line.
            const int close = int(s.lastIndexOf(u']'));
            if (close > 0) {
                TIniSection section;
                section.name = trimBlanks(s.mid(1, close - 1));
                section.header = raw;
                sections.append(section);
                return;
            }
        }
        TIniLine line;
        line.raw = raw;
        if (!s.isEmpty() && !s.startsWith(u';')) {
            line.isKey = true;
            // The first equals sign splits the line: "a=b=c" gives the key "a" and the value
            // "b=c".
            const int eq = int(s.indexOf(u'='));
            if (eq >= 0) {
                line.key = trimBlanks(s.left(eq));
                line.value = trimBlanks(s.mid(eq + 1));
                line.hasValue = true;
            } else {
                // A line without an equals sign is still a key: Keys lists it, but ReadString
                // returns the default for it because hasValue stays false.
                line.key = s;
            }
            // A line such as "=x" has no name to look up; it is kept only for its raw text.
            if (line.key.isEmpty())
                line.isKey = false;
        }
        sections.back().lines.append(line);
    }

    // Joins the raw lines, so comments and the spacing of untouched lines survive. Line breaks all
    // become CR LF, and the last line gets one too.
    QByteArray Serialize() const
    {
        QString text;
        for (int i = 0; i < sections.size(); ++i) {
            const TIniSection& section = sections.at(i);
            if (i > 0)
                text += section.header + kLineBreak;
            for (const TIniLine& line : section.lines)
                text += line.raw + kLineBreak;
        }
        return EncodeText(text, encoding);
    }

    // The pointer refers into the sections list, so it must not be used after a section has been
    // added or removed.
    TIniSection* FirstSection(const QString& name)
    {
        for (int i = 1; i < sections.size(); ++i)
            if (sameName(sections[i].name, name))
                return &sections[i];
        return nullptr;
    }

    // Visits the section named `name`: as Windows reads a profile, only its
    // first occurrence counts; a repeated header and its keys are ignored.
    // Never the lines before the first section.
    template <class F>
    void ForSections(const QString& name, F&& f)
    {
        if (TIniSection* section = FirstSection(name))
            f(*section);
    }

    // The first of several equal keys wins. The result points into the section's lines and is
    // valid only until that list changes.
    TIniLine* FindKey(const QString& section, const QString& ident)
    {
        TIniLine* found = nullptr;
        ForSections(section, [&](TIniSection& s) {
            for (TIniLine& line : s.lines)
                if (!found && line.isKey && sameName(line.key, ident))
                    found = &line;
        });
        return found;
    }

    // A repeated key is listed once, in the spelling of its first occurrence, which is also the
    // one FindKey returns.
    QStringList Keys(const QString& section)
    {
        QStringList keys;
        QSet<QString> seen; // folded: a section of many keys stays linear
        ForSections(section, [&](TIniSection& s) {
            for (const TIniLine& line : s.lines)
                if (line.isKey && !seen.contains(foldedName(line.key))) {
                    seen.insert(foldedName(line.key));
                    keys.append(line.key);
                }
        });
        return keys;
    }

    TIniSection& AppendSection(const QString& name)
    {
        TIniSection& last = sections.back();
        const bool fileHasText = sections.size() > 1 || !last.lines.isEmpty();
        // A blank line separates the new section from what comes before. None is added when the
        // file is still empty or its last line is already blank; a preceding header without lines
        // does get one.
        if (fileHasText && (last.lines.isEmpty() ? sections.size() > 1
                                                 : !trimBlanks(last.lines.back().raw).isEmpty())) {
            TIniLine blank;
            last.lines.append(blank);
        }
        TIniSection section;
        section.name = name;
        section.header = u'[' + name + u']';
        sections.append(section);
        modified = true;
        return sections.back();
    }

    void Write(const QString& section, const QString& ident, const QString& value)
    {
        if (TIniLine* line = FindKey(section, ident)) {
            line->value = value;
            line->hasValue = true;
            // Rebuilt with the file's spelling of the key but without the old spacing: "Name =
            // old" becomes "Name=new".
            line->raw = line->key + u'=' + value;
            modified = true;
            return;
        }
        TIniSection* target = FirstSection(section);
        // AppendSection returns a reference to the element in the list, so the key added below
        // lands in the stored section.
        if (!target)
            target = &AppendSection(section);
        TIniLine line;
        line.isKey = true;
        line.hasValue = true;
        line.key = ident;
        line.value = value;
        line.raw = ident + u'=' + value;
        // After the last line that is not blank, so the blank line that
        // separates it from the next section stays where it is.
        int at = int(target->lines.size());
        // With the lines "a=1" and a blank one, at goes from 2 to 1 and the new key is placed
        // between them.
        while (at > 0 && trimBlanks(target->lines.at(at - 1).raw).isEmpty())
            --at;
        target->lines.insert(at, line);
        modified = true;
    }

    // Removes every section of that name, although only the first is read; otherwise a repeated
    // one would become the first and its keys would appear. Going backwards keeps the indexes
    // still to be visited valid.
    void Erase(const QString& section)
    {
        for (int i = int(sections.size()) - 1; i >= 1; --i)
            if (sameName(sections[i].name, section)) {
                sections.removeAt(i);
                modified = true;
            }
    }

    void Delete(const QString& section, const QString& ident)
    {
        ForSections(section, [&](TIniSection& s) {
            // Takes out all equal keys of the section, since FindKey would otherwise find the next
            // duplicate after the first was gone.
            for (int i = int(s.lines.size()) - 1; i >= 0; --i)
                if (s.lines[i].isKey && sameName(s.lines[i].key, ident)) {
                    s.lines.removeAt(i);
                    modified = true;
                }
        });
    }
};

namespace {

// Refuses text that would not parse back as the same entry. A key "a=b" would read back as the key
// "a", one that starts with a semicolon as a comment, and a line break would split the entry in
// two.
void checkEntry(const QString& fileName, const QString& section, const QString& ident,
                const QString& value)
{
    const auto hasBreak = [](const QString& s) {
        return s.contains(u'\n') || s.contains(u'\r');
    };
    QString problem;
    const QString key = trimBlanks(ident);
    if (hasBreak(section) || section.contains(u']'))
        problem = QStringLiteral("invalid section name");
    else if (key.isEmpty() || hasBreak(key) || key.contains(u'=') || key.startsWith(u';')
             || key.startsWith(u'['))
        problem = QStringLiteral("invalid key name");
    else if (hasBreak(value))
        problem = QStringLiteral("a value cannot hold a line break");
    if (!problem.isEmpty())
        throw EIniFileException(QStringLiteral("Cannot write key \"%1\" of section \"%2\" to %3: %4")
                                    .arg(ident, section, fileName, problem));
}

// EndUpdate has to match BeginUpdate on every path, so it is also called before an exception is
// passed on.
void fill(TStrings& strings, const QStringList& lines)
{
    strings.BeginUpdate();
    try {
        strings.Clear();
        for (const QString& line : lines)
            strings.Add(line);
    } catch (...) {
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

} // namespace

// TCustomIniFile

TCustomIniFile::TCustomIniFile(const QString& fileName) : FFileName(fileName) {}

TCustomIniFile::~TCustomIniFile() = default;

int TCustomIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue)
{
    int value = 0;
    // A missing key reads as an empty string, which parseIniInteger refuses, so a missing, empty
    // or malformed value gives the default.
    return parseIniInteger(ReadString(section, ident, QString()), value) ? value : defaultValue;
}

void TCustomIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

bool TCustomIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue)
{
    // Any number other than 0 is true. A word such as "true" is no number and yields the default.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TCustomIniFile::ReadSectionValues(const QString& section, TStrings& strings)
{
    QStringList lines;
    // The values come through ReadString, so surrounding quotes are gone, and a key without a
    // value appears as "key=".
    for (const QString& key : SectionKeys(section))
        lines.append(key + u'=' + ReadString(section, key, QString()));
    fill(strings, lines);
}

bool TCustomIniFile::SectionExists(const QString& section)
{
    // A section that has a header but no keys counts as absent here, whereas
    // TMemIniFile::HasSection finds it by its header.
    return !SectionKeys(section).isEmpty();
}

bool TCustomIniFile::ValueExists(const QString& section, const QString& ident)
{
    return SectionKeys(section).contains(ident, Qt::CaseInsensitive);
}

// TMemIniFile

TMemIniFile::TMemIniFile(const QString& fileName)
    : TCustomIniFile(fileName), FData(std::make_unique<TIniData>())
{
    FData->fileName = fileName;
    FData->Load();
}

TMemIniFile::~TMemIniFile() = default;

QString TMemIniFile::ReadString(const QString& section, const QString& ident,
                                const QString& defaultValue)
{
    const TIniLine* line = FData->FindKey(trimBlanks(section), trimBlanks(ident));
    // ReadRawValue differs only in leaving the quotes on.
    return line && line->hasValue ? unquoted(line->value) : defaultValue;
}

QString TMemIniFile::ReadRawValue(const QString& section, const QString& ident,
                                  const QString& defaultValue)
{
    const TIniLine* line = FData->FindKey(trimBlanks(section), trimBlanks(ident));
    return line && line->hasValue ? line->value : defaultValue;
}

void TMemIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    checkEntry(FileName(), section, ident, value);
    FData->Write(trimBlanks(section), trimBlanks(ident), value);
}

void TMemIniFile::ReadSections(TStrings& strings)
{
    fill(strings, SectionNames());
}

void TMemIniFile::ReadSection(const QString& section, TStrings& strings)
{
    fill(strings, SectionKeys(section));
}

void TMemIniFile::EraseSection(const QString& section)
{
    FData->Erase(trimBlanks(section));
}

void TMemIniFile::DeleteKey(const QString& section, const QString& ident)
{
    FData->Delete(trimBlanks(section), trimBlanks(ident));
}

void TMemIniFile::UpdateFile()
{
    SaveBytesToFile(FileName(), FData->Serialize());
    // Reached only when the save did not throw, so after a failure the data still counts as
    // modified.
    FData->modified = false;
    // Without the new identity, the next ReloadIfChanged would take this object's own write for a
    // change from outside.
    FData->identity = FileIdentity::Of(FileName());
}

QStringList TMemIniFile::SectionNames()
{
    QStringList names;
    QSet<QString> seen;
    for (int i = 1; i < FData->sections.size(); ++i) {
        const QString& name = FData->sections.at(i).name;
        if (!seen.contains(foldedName(name))) {
            seen.insert(foldedName(name));
            names.append(name);
        }
    }
    return names;
}

bool TMemIniFile::HasSection(const QString& section)
{
    return FData->FirstSection(trimBlanks(section)) != nullptr;
}

void TMemIniFile::AddSection(const QString& section)
{
    // The key "-" and an empty value pass the checks, so only the section name can be refused
    // here.
    checkEntry(FileName(), section, QStringLiteral("-"), QString());
    if (!HasSection(section))
        FData->AppendSection(trimBlanks(section));
}

bool TMemIniFile::Modified() const
{
    return FData->modified;
}

// Changes not yet saved are lost, and Load resets the modified flag.
void TMemIniFile::Reload()
{
    FData->Load();
}

bool TMemIniFile::ReloadIfChanged()
{
    // A file that was missing and still is compares equal and is not loaded again. When the file
    // differs, loading it replaces unsaved changes in memory.
    if (FileIdentity::Of(FileName()) == FData->identity)
        return false;
    FData->Load();
    return true;
}

QStringList TMemIniFile::SectionKeys(const QString& section)
{
    return FData->Keys(trimBlanks(section));
}

// TIniFile

TIniFile::TIniFile(const QString& fileName) : TMemIniFile(fileName) {}

QString TIniFile::ReadString(const QString& section, const QString& ident,
                             const QString& defaultValue)
{
    ReloadIfChanged();
    return TMemIniFile::ReadString(section, ident, defaultValue);
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    // The reload comes first so that the change is made to the current content; Save writes the
    // whole file and would otherwise overwrite what others have put there.
    ReloadIfChanged();
    TMemIniFile::WriteString(section, ident, value);
    Save();
}

void TIniFile::ReadSections(TStrings& strings)
{
    ReloadIfChanged();
    TMemIniFile::ReadSections(strings);
}

void TIniFile::ReadSection(const QString& section, TStrings& strings)
{
    ReloadIfChanged();
    TMemIniFile::ReadSection(section, strings);
}

void TIniFile::EraseSection(const QString& section)
{
    ReloadIfChanged();
    TMemIniFile::EraseSection(section);
    Save();
}

void TIniFile::DeleteKey(const QString& section, const QString& ident)
{
    ReloadIfChanged();
    // When no key matches, the modified flag stays false and Save leaves the file alone.
    TMemIniFile::DeleteKey(section, ident);
    Save();
}

void TIniFile::UpdateFile()
{
    // Every change is on disk already.
}

QStringList TIniFile::SectionKeys(const QString& section)
{
    ReloadIfChanged();
    return TMemIniFile::SectionKeys(section);
}

void TIniFile::Save()
{
    if (!Modified())
        return;
    try {
        TMemIniFile::UpdateFile();
    } catch (const Exception&) {
        // The file is as it was; so is what this object shows of it.
        const QString message = QStringLiteral("Unable to write to %1").arg(FileName());
        // Load also resets the modified flag, so the failed change is dropped and a later Save
        // does not try it again.
        Reload();
        throw EIniFileException(message);
    }
}
