#pragma once

#include "Exceptions.h"
#include "Object.h"

#include <QString>
#include <QStringList>
#include <memory>

class TStrings;

TAVORIN_DECLARE_EXCEPTION(EIniFileException, Exception);

// INI files read as the Windows profile functions read them:
// - "[name]" opens a section; sections and keys are found ignoring case
//   and blanks around their names;
// - a line "key=value" has its key and value trimmed of blanks, and one pair
//   of matching surrounding quotes ('...' or "...") is taken off the value;
// - a line starting with ';' is a comment: never a key, kept when the file
//   is written again, like blank lines and every line nobody changed;
// - of a section that appears more than once only the first occurrence is
//   read; of two equal keys the first counts;
// - a key line without '=' is listed as a key but has no value.
// Booleans are integers ("0" is false, any other number true, a value that
// is no number gives the default); integers may be written "0x" + hex.
class TCustomIniFile : public TObject
{
public:
    explicit TCustomIniFile(const QString& fileName);
    ~TCustomIniFile() override;

    const QString& FileName() const { return FFileName; }

    virtual QString ReadString(const QString& section, const QString& ident,
                               const QString& defaultValue) = 0;
    // Section, key and value must fit on one line: a line break in any of
    // them, ']' in a section name, '=' in a key, a key starting with ';' or
    // '[', or an empty key raise EIniFileException naming them (Windows would
    // write them and read back other keys or sections).
    virtual void WriteString(const QString& section, const QString& ident,
                             const QString& value) = 0;
    virtual int ReadInteger(const QString& section, const QString& ident, int defaultValue);
    virtual void WriteInteger(const QString& section, const QString& ident, int value);
    virtual bool ReadBool(const QString& section, const QString& ident, bool defaultValue);
    // Writes "1" or "0".
    virtual void WriteBool(const QString& section, const QString& ident, bool value);

    // The sections' names in file order (the first spelling of each), the
    // keys of a section, and "key=value" for each key of a section.
    virtual void ReadSections(TStrings& strings) = 0;
    virtual void ReadSection(const QString& section, TStrings& strings) = 0;
    virtual void ReadSectionValues(const QString& section, TStrings& strings);
    // True when the section has at least one key.
    bool SectionExists(const QString& section);
    bool ValueExists(const QString& section, const QString& ident);
    virtual void EraseSection(const QString& section) = 0;
    virtual void DeleteKey(const QString& section, const QString& ident) = 0;
    // Writes pending changes to the file (replacing it atomically).
    virtual void UpdateFile() = 0;

protected:
    virtual QStringList SectionKeys(const QString& section) = 0;

private:
    QString FFileName;
};

struct TIniData;

// The whole file held in memory: read when created (a missing file is an
// empty one; a file that exists but cannot be read raises EFOpenError),
// changed in memory, written by UpdateFile in one piece through the atomic
// file helper, so a failed write keeps the old file. Text is decoded by its
// byte-order mark, else as UTF-8 when valid, else as Windows-1252; it is
// written back as UTF-8 without a BOM (a file read with a BOM keeps its
// encoding), every line ended by CR LF.
class TMemIniFile : public TCustomIniFile
{
public:
    explicit TMemIniFile(const QString& fileName);
    ~TMemIniFile() override;

    QString ReadString(const QString& section, const QString& ident,
                       const QString& defaultValue) override;
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    void ReadSections(TStrings& strings) override;
    void ReadSection(const QString& section, TStrings& strings) override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& ident) override;
    void UpdateFile() override;

    // The value as it stands in the file, surrounding quotes included.
    QString ReadRawValue(const QString& section, const QString& ident,
                         const QString& defaultValue);
    // The names of the sections, also of those without keys.
    QStringList SectionNames();
    // True when a "[section]" line is present, with keys or without.
    bool HasSection(const QString& section);
    // Adds an empty section unless one of that name is present.
    void AddSection(const QString& section);
    bool Modified() const;
    // Reads the file again, dropping changes not yet written.
    void Reload();
    // Reads the file again when it was replaced or changed since it was last
    // read or written; true when it did.
    bool ReloadIfChanged();

protected:
    QStringList SectionKeys(const QString& section) override;

private:
    std::unique_ptr<TIniData> FData;
};

// An INI file used as the profile functions use it: every read sees the
// file as it is now, and every change is written to the file at once.
// Writing into a folder that does not exist raises EIniFileException
// "Unable to write to %s".
class TIniFile : public TMemIniFile
{
public:
    explicit TIniFile(const QString& fileName);

    QString ReadString(const QString& section, const QString& ident,
                       const QString& defaultValue) override;
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    void ReadSections(TStrings& strings) override;
    void ReadSection(const QString& section, TStrings& strings) override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& ident) override;
    void UpdateFile() override;

protected:
    QStringList SectionKeys(const QString& section) override;

private:
    void Save();
};
