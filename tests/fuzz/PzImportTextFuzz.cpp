// Import text formats on arbitrary text. Every line is a field definition:
// one that parses is written again in the canonical form and parses to the
// same definition. The text split as a delimited line, joined again by the
// CSV exporter and split once more gives the same items; a fixed-width line
// gives its string columns back unchanged. The text as an import and as an
// export rules file: when it loads, saving and loading again gives the same
// settings. Failures are the library's exceptions.
#include "ClientDataSet.h"
#include "Exceptions.h"
#include "Fields.h"
#include "PzExport.h"
#include "PzImport.h"
#include "PzImportTextFile.h"
#include "PzMultiLanguage.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

const char* TypeWord(TFieldType type)
{
    switch (type) {
    case TFieldType::ftString: return "string";
    case TFieldType::ftDate: return "date";
    case TFieldType::ftDateTime: return "datetime";
    case TFieldType::ftCurrency: return "currency";
    case TFieldType::ftFloat: return "float";
    case TFieldType::ftInteger: return "integer";
    case TFieldType::ftBoolean: return "boolean";
    case TFieldType::ftBlob: return "imagefilename";
    case TFieldType::ftMemo: return "memo";
    case TFieldType::ftFmtMemo: return "fmtmemo";
    default: return nullptr;
    }
}

void CheckDefinition(const QString& line)
{
    TImportFieldDef def;
    try {
        def = ParseImportFieldDef(line);
    } catch (const Exception&) {
        return;
    }
    const char* word = TypeWord(def.DataType);
    if (!word || def.FieldName.contains(u'=') || def.FieldName.contains(u';') || def.Format.contains(u';') ||
        def.FieldName != def.FieldName.trimmed())
        return;
    // Put together by hand: a chained arg() would also replace a "%0" the
    // field name itself holds.
    const QString canonical = def.FieldName + u'=' + QString::fromLatin1(word) + u'(' + QString::number(def.Size) +
                              u',' + QString::number(def.Precision) + u')' +
                              (def.Format.isEmpty() ? QString() : QStringLiteral(";") + def.Format);
    const TImportFieldDef again = ParseImportFieldDef(canonical);
    if (again.FieldName != def.FieldName || again.DataType != def.DataType || again.Size != def.Size ||
        again.Precision != def.Precision || again.Format != def.Format)
        abort();
}

void CheckDelimited(const QString& text)
{
    QString line = text;
    line.remove(u'\r').remove(u'\n');
    TPzDatasetToCSV csv;
    for (bool quoted : {true, false}) {
        csv.SetQuoted(quoted);
        const QStringList items = SplitDelimitedLine(line, u';', quoted, u'"');
        QStringList clean;
        for (const QString& item : items)
            clean.append(csv.ItemText(item));
        const QStringList back = SplitDelimitedLine(csv.JoinItems(clean), u';', quoted, u'"');
        if (back != clean)
            abort();
    }
}

void CheckFixedWidth(const QString& text)
{
    const QString line = text.section(u'\n', 0, 0);
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("A"), TFieldType::ftString, 3);
    ds.FieldDefs().Add(QStringLiteral("B"), TFieldType::ftString, 40);
    ds.CreateDataSet();
    const TImportFieldDefs defs = {ParseImportFieldDef(QStringLiteral("A=string(3)")),
                                   ParseImportFieldDef(QStringLiteral("B=string(40)"))};
    if (line.left(43).contains(QChar(0)))
        return; // string values end at a NUL
    ImportFixedWidthLine(line, 0, defs, &ds, QString());
    if (ds.Fields()[0]->AsString() + ds.Fields()[1]->AsString() != line.left(43))
        abort();
}

template <class T>
void CheckRules(const QString& dir, const QByteArray& bytes, const std::function<QString(T&)>& settings)
{
    const QString first = dir + QStringLiteral("/rules.ini");
    const QString second = dir + QStringLiteral("/again.ini");
    QFile::remove(first);
    QFile::remove(second);
    {
        QFile file(first);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(bytes);
    }
    T loaded;
    try {
        loaded.LoadIniRules(first);
    } catch (const Exception&) {
        return;
    }
    try {
        loaded.SaveIniRules(second);
    } catch (const Exception&) {
        return; // a value that cannot stand on one line of an INI file
    }
    T again;
    again.LoadIniRules(second);
    if (settings(loaded) != settings(again))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        StartPzMultiLanguage();
        return true;
    }();
    (void)started;
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    for (const QString& line : text.split(u'\n'))
        CheckDefinition(line);
    CheckDelimited(text);
    CheckFixedWidth(text);
    CheckRules<TPzDatasetFromCSV>(dir.path(), bytes, [](TPzDatasetFromCSV& c) {
        return QStringList{c.InputFileName(), c.DefaultExt(), c.FieldMappings().join(u'\x1F'), QString(c.Delimiter()),
                           QString(c.Quotechar()), QString::number(c.Quoted())}
            .join(u'\x1E');
    });
    CheckRules<TPzDatasetToCSV>(dir.path(), bytes, [](TPzDatasetToCSV& c) {
        return QStringList{c.OutputFileName(), c.DefaultExt(), c.UserName(), QString(c.Delimiter()),
                           QString(c.Quotechar()), QString::number(c.Quoted()), QString::number(c.AddFieldNames()),
                           QString::number(int(c.AcceptFieldType())), QString::number(c.ExportMemoFields())}
            .join(u'\x1E');
    });
    return 0;
}
