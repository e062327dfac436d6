#pragma once

#include "Set.h"

#include <QString>

class TField;

enum class TExcelVersion { ex2000, ex2007 };
TAVORIN_ENUM_NAMES(TExcelVersion, "ex2000", "ex2007");

// The version whose extensions are the defaults. Workbooks are written and
// read in the .xlsx format only, so the default is ex2007.
extern TExcelVersion DefaultExcelVersion;

QString ExcelExtendedProperties(TExcelVersion version);
// ".xls" / ".xlsx"; with `isTemplate` ".xlt" / ".xltx".
QString ExcelFileExt(TExcelVersion version, bool isTemplate);
QString GetExcelDefaultExt(bool isTemplate);
// The connection text of the workbook: the 97-2003 provider text for ".xls",
// the Office Open XML text for any other extension (kept as a description
// of the workbook; no provider reads it here).
QString GetExcelConnectionString(const QString& fileName);

// EDatabaseError naming the file for a workbook in the 97-2003 format
// (".xls", ".xlt"), which can be neither written nor read here.
void CheckExcelWorkbookFormat(const QString& fileName);
// EDatabaseError naming file and sheet for an empty name, one over 31
// characters or one holding [ ] : * ? / or a backslash.
void CheckExcelSheetName(const QString& sheetName, const QString& fileName);

// The column type (the data-type codes of the original workbook layer) and
// the defined size (0 for none) of a sheet column for `field`.
int ExcelColumnType(const TField* field);
int ExcelColumnSize(const TField* field);

#include <QByteArray>
#include <QList>
#include <QStringList>

// The parts of a workbook's zip package (stored or deflated entries). Every
// part is read whole within the size limit, checked on the size its header
// declares and on the bytes inflated. Parts can be replaced or added; saving
// copies every untouched part unchanged, its compressed bytes included.
// Errors are EDatabaseError naming the file.
class TExcelPackage
{
public:
    static constexpr qint64 DefaultPartLimit = 256LL * 1024 * 1024;

    TExcelPackage(const QByteArray& package, const QString& fileName, qint64 limit = DefaultPartLimit);
    static TExcelPackage FromFile(const QString& fileName, qint64 limit = DefaultPartLimit);

    const QString& FileName() const { return FFileName; }
    bool Has(const QString& name) const;
    QByteArray Read(const QString& name) const;
    QStringList Names() const;
    // Sets the content of a part, adding it when it is new.
    void Write(const QString& name, const QByteArray& content);
    QByteArray Save() const;

private:
    struct TEntry
    {
        QString name;
        int method = 0;
        quint32 crc = 0;
        qint64 compressed = 0;
        qint64 size = 0;
        qint64 offset = 0;
        quint32 flags = 0;
        quint32 time = 0;
        bool replaced = false;
        QByteArray content;
    };

    quint32 U16(qint64 at) const;
    quint32 U32(qint64 at) const;
    [[noreturn]] void Damaged(const QString& name) const;
    [[noreturn]] void NotAZip() const;
    [[noreturn]] void TooLarge(const QString& name) const;
    void Index();
    const TEntry* Find(const QString& name) const;
    qint64 DataStart(const TEntry& e) const;

    QByteArray FData;
    QString FFileName;
    qint64 FLimit;
    QList<TEntry> FEntries;
};

// Raises EDatabaseError "Workbook "file": what".
[[noreturn]] void ExcelWorkbookError(const QString& fileName, const QString& what);
