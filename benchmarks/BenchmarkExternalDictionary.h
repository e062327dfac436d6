/*
 * Generates a dictionary as XML text and puts it on disk in a temporary folder. The text helpers
 * only build byte arrays; WriteFile alone touches the disk. Constructing TExternalDictionary
 * writes the lookups and then the tables, and a separate call to Open attaches a connector, so
 * writing and opening can be timed apart. Field types come from one array for both lookups and
 * tables, so each type a field refers to has its lookup file.
 */
#pragma once

// An external dictionary of the older product, written as that product
// writes it: lookups of the field types and kinds, and one file per table
// with 20 fields (descriptions in two languages, length, decimals, type)
// and a primary index. Shared by the benchmarks of its reading and of the
// class import.

#include "PersaXML.h"
#include "PzPersaXML.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace ExternalDictionary {

constexpr int Fields = 20;
// The order matters: TableFile picks a type by f % 5 and gives a length to position 0 and decimals
// to position 2. Adding or moving an entry means changing those tests too.
inline const char* const Types[] = {"String", "Integer", "BCD", "Date", "Boolean"};

// Pads to at least four digits: 7 gives TAB0007, while 12345 gives TAB12345.
inline QString TableName(int t)
{
    return QStringLiteral("TAB%1").arg(t, 4, 10, QChar(u'0'));
}

inline QString FieldName(int f)
{
    return QStringLiteral("FLD%1").arg(f, 2, 10, QChar(u'0'));
}

inline void WriteFile(const QString& name, const QByteArray& text)
{
    // QFile does not create missing folders, so the path is made first. If that fails, the open
    // below fails and qFatal ends the run.
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(name));
}

// Values go in without XML escaping, so they must contain no markup characters. The leading
// QByteArray is needed because two char pointers cannot be added.
inline QByteArray Reference(const char* attribute, const char* className, const char* id)
{
    return QByteArray("      <") + attribute + ">\r\n        <" + className + ">\r\n          <Id>" + id +
           "</Id>\r\n        </" + className + ">\r\n      </" + attribute + ">\r\n";
}

inline QByteArray Lookup(const char* className, const char* id)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<") + className + ">\r\n  <Id>" + id +
           "</Id>\r\n  <Descriz>" + id + "</Descriz>\r\n</" + className + ">\r\n";
}

inline QByteArray TableFile(int t)
{
    const QByteArray name = TableName(t).toLatin1();
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TDictTable>\r\n  <Id>" + name +
                      "</Id>\r\n  <TabLgName>" + name + "</TabLgName>\r\n  <Id_help>" +
                      QByteArray::number(1010000 + 10000 * t) + "</Id_help>\r\n  <TabDesc>Table " + name +
                      "</TabDesc>\r\n  <TabDescITA>Tabella " + name + "</TabDescITA>\r\n  <DictFields>\r\n";
    for (int f = 0; f < Fields; ++f) {
        const char* type = Types[f % 5];
        // Field numbers start at 1 but names at 0, so the first field is number 1 with the name
        // FLD00.
        text += "    <TDictField>\r\n      <FldLgTab>" + name + "</FldLgTab>\r\n      <FldNumFld>" +
                QByteArray::number(f + 1) + "</FldNumFld>\r\n      <FldLgName>" + FieldName(f).toLatin1() +
                "</FldLgName>\r\n";
        text += Reference("FldKind", "TDictFieldKind", "Data");
        text += Reference("FldType", "TDictFieldType", type);
        // Strings (f = 0, 5, 10, 15) get length 30, and BCD fields (f = 2, 7, 12, 17) get two
        // decimals; the rest get 0 for both.
        text += "      <FldLen>" + QByteArray::number(f % 5 == 0 ? 30 : 0) + "</FldLen>\r\n      <FldDec>" +
                QByteArray::number(f % 5 == 2 ? 2 : 0) + "</FldDec>\r\n      <FldDesc>Field " +
                QByteArray::number(f) + "</FldDesc>\r\n      <FldDescITA>Campo " + QByteArray::number(f) +
                "</FldDescITA>\r\n    </TDictField>\r\n";
    }
    text += "  </DictFields>\r\n  <DictIndexes>\r\n    <TDictIndex>\r\n      <KeyLgName>PK_" + name +
            "</KeyLgName>\r\n      <KeyFlds>FLD00</KeyFlds>\r\n      <KeyPrimary>TRUE</KeyPrimary>\r\n"
            "    </TDictIndex>\r\n  </DictIndexes>\r\n</TDictTable>\r\n";
    return text;
}

// The files of `tables` tables in a temporary folder, and a connector on
// them as the class import connects one: class names mapped from the older
// product's prefix.
struct TExternalDictionary
{
    // Member order counts: Root is initialised from Temp, and Connector, declared last, is
    // destroyed before Temp removes the folder.
    QTemporaryDir Temp;
    QString Root = Temp.path() + QStringLiteral("/ExtDict/");
    std::unique_ptr<TPersaXMLConnector> Connector;

    explicit TExternalDictionary(int tables)
    {
        for (const char* type : Types)
            WriteFile(Root + QStringLiteral("DICTFIELDTYPE/TDictFieldType.%1.1.xml").arg(QLatin1String(type)),
                      Lookup("TDictFieldType", type));
        WriteFile(Root + QStringLiteral("DICTFIELDKIND/TDictFieldKind.Data.1.xml"), Lookup("TDictFieldKind", "Data"));
        for (int t = 0; t < tables; ++t)
            WriteFile(Root + QStringLiteral("TABLES/TDictTable.%1.1.xml").arg(TableName(t)), TableFile(t));
    }
    // Connector is null until this is called. Calling it again replaces the connector but leaves
    // the files as they are.
    void Open()
    {
        Connector = std::make_unique<TPersaXMLConnector>();
        auto* accessor = new TPzXMLFilesAccessor(Connector.get());
        accessor->SetClassNamePrefix(QStringLiteral("TDict"));
        accessor->SetOriginClassNamePrefix(QStringLiteral("TBvDict"));
        accessor->SetRootFolder(Root);
        Connector->SetAccessor(accessor);
    }
};

} // namespace ExternalDictionary
