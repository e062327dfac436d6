#pragma once

#include "FieldTypes.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

class TClientDataSet;
class TStrings;

// One field of a text file to import, read from a definition line such as
// "Code=integer(5)", "Price;currency(9,2)" or "Born=date(10);dd/mm/yyyy".
struct TImportFieldDef
{
    QString FieldName;
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;
    int Precision = 0;
    QString Format;
};
using TImportFieldDefs = QList<TImportFieldDef>;

// Raises Exception "Field definition "%s" is wrong" for a refused line.
TImportFieldDef ParseImportFieldDef(const QString& line);
// One definition per line; a refused line's error names its 1-based line
// and, when given, the file the lines come from.
TImportFieldDefs ParseImportFieldDefs(const QStringList& lines, const QString& sourceName = QString());
// The first definition named `name` (case ignored); `def` is emptied when none is.
bool FindImportFieldDef(const QString& name, const TImportFieldDefs& defs, TImportFieldDef& def);
// Replaces the data set's field definitions by one per line (a blank line
// gives a definition without name or type; strings take the size).
void CreateFieldDefsFromText(const QStringList& lines, TClientDataSet* clientDataSet);
// Empty or blank gives "0"; a trailing sign moves to the front; the formats
// "9,999" and "9.999" drop their thousands separators.
void NormalizeNumberText(QString& text, const TImportFieldDef& def);

// One record from one line. A value that cannot be stored raises Exception
// "Error reading Field ..."; the record is then cancelled.
void ImportFixedWidthLine(const QString& line, int rowNumber, const TImportFieldDefs& defs,
                          TClientDataSet* clientDataSet, const QString& imageFolder);
// Items end at the delimiter; with `quoted` an item that starts with the
// quote character runs to its closing quote (a doubled quote is one quote
// character), so quoted items may hold the delimiter.
void ImportDelimitedLine(const QString& line, int rowNumber, const TImportFieldDefs& defs,
                         TClientDataSet* clientDataSet, QChar delimiter, bool quoted, QChar quoteChar,
                         const QString& imageFolder);

// The whole file, one record per line (the delimited reader skips the first
// line, a header). The file is read by the project's text rule (a byte-order
// mark decides, else UTF-8 when valid, else Windows-1252). Errors name the
// file and the 1-based line; the records before the failing one stay.
void ImportFixedWidthFile(const QStringList& defLines, const QString& fileName, TClientDataSet* clientDataSet,
                          const QString& imageFolder, const QString& defsSourceName = QString());
void ImportDelimitedFile(const QStringList& defLines, const QString& fileName, TClientDataSet* clientDataSet,
                         const QString& delimiter, bool quoted, QChar quoteChar, const QString& imageFolder,
                         const QString& defsSourceName = QString());

// The items of one delimited line by the rule of ImportDelimitedLine, for
// callers that need the texts only.
QStringList SplitDelimitedLine(const QString& line, QChar delimiter, bool quoted, QChar quoteChar);
