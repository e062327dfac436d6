// Arbitrary bytes as a table file of the external dictionary, read through
// the accessor that maps the older product's class names: the read gives a
// table or an error, never a crash. A table that loads is stored, and the
// stored file read and stored again gives the same bytes; the custom
// loader gives a table that refuses to be stored, or an error.
#include "BvDictTable.h"
#include "ExtDictRegistration.h"
#include "PersaMetadata.h"
#include "PersaObjectReference.h"
#include "Reflection.h"
#include "PersaPersistence.h"
#include "PersaXML.h"
#include "PzPersaXML.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// Runs a fuzz input through a persistence layer twice over: as a file on disk, and as a document
// parsed in memory. Before the first input, setUp registers the classes, fills in their metadata
// from a table in the code and makes a temporary folder, which later runs share. An input is
// written there as a table file, read and stored by readAndStore, then read and stored a second
// time so that the two results can be compared. The custom loader then gets the raw bytes, and the
// tables folder is emptied for the next input.
void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPersaObjectsCoreClasses();
void RegisterPersaObjectsBrokersXMLClasses();

namespace {

// One attribute of a class, with its values in the order the initialisers in classRows give them;
// describeClasses copies them one for one into a TPersaAttributeMetadata.
struct TAttributeRow
{
    const char* Name;
    TPersaAttributeType Type;
    // Non-zero in the atString rows and in some atMemo rows, such as 30 for Descriz and 1000 for
    // TrgMsSql; the integer, float, boolean, reference and parts rows have 0.
    int Size;
    // Names the class an atReference or atParts attribute leads to, as DictFields leads to
    // TBvDictField; the other rows have an empty string. It is handed on as a name, so nothing
    // looks the class up here.
    const char* ObjectClass;
    // May be empty, as for FldLgTab and the whole of TBvDictTable; describeClasses then passes the
    // empty string on and does not put Name in its place.
    const char* StorageName;
};

// One class and its attributes. The name must be that of a registered class, because
// describeClasses aborts on one that FindClass does not know.
struct TClassRow
{
    const char* Name;
    // The peStored rows come with a storage name, such as TABLES; the peEmbedded rows, which are
    // the parts of a table, leave it empty.
    TPersaPersistence Persistence;
    const char* StorageName;
    std::vector<TAttributeRow> Attributes;
};

// The class model of the external dictionary (the fuzz build has no model
// resource): the records of the model file.
const std::vector<TClassRow>& classRows()
{
    // Built once, on the first call, which comes from describeClasses during start-up. Being local
    // to the function, it is ready whenever it is asked for, and the reference returned stays
    // valid afterwards. The character pointers in the rows point to string literals, so they need
    // no owner.
    static const std::vector<TClassRow> rows = {
    {"TBvDictFieldType", TPersaPersistence::peStored, "DICTFIELDTYPE", {
        {"Descriz", TPersaAttributeType::atString, 30, "", "DESCRIZ"}}},
    {"TBvDictFieldKind", TPersaPersistence::peStored, "DICTFIELDKIND", {
        {"Descriz", TPersaAttributeType::atString, 30, "", "DESCRIZ"}}},
    {"TBvDictTriggerType", TPersaPersistence::peStored, "DICTTRIGGERTYPE", {
        {"Descriz", TPersaAttributeType::atString, 30, "", "DESCRIZ"}}},
    {"TBvDictField", TPersaPersistence::peEmbedded, "", {
        {"FldLgTab", TPersaAttributeType::atString, 30, "", ""},
        {"FldNumFld", TPersaAttributeType::atInteger, 0, "", "FLDNUMFLD"},
        {"FldLgName", TPersaAttributeType::atString, 30, "", "FLDLGNAME"},
        {"Id_help", TPersaAttributeType::atInteger, 0, "", "ID_HELP"},
        {"FldKind", TPersaAttributeType::atReference, 0, "TBvDictFieldKind", "FLDKIND"},
        {"FldType", TPersaAttributeType::atReference, 0, "TBvDictFieldType", "FLDTYPE"},
        {"FldTypeORACLE", TPersaAttributeType::atReference, 0, "TBvDictFieldType", "FLDTYPEORACLE"},
        {"FldTypeDB2", TPersaAttributeType::atReference, 0, "TBvDictFieldType", "FLDTYPEDB2"},
        {"FldTypeFIREBIRD", TPersaAttributeType::atReference, 0, "TBvDictFieldType", "FLDTYPEFIREBIRD"},
        {"FldLen", TPersaAttributeType::atInteger, 0, "", "FLDLEN"},
        {"FldLenORACLE", TPersaAttributeType::atInteger, 0, "", "FLDLENORACLE"},
        {"FldLenDB2", TPersaAttributeType::atInteger, 0, "", "FLDLENDB2"},
        {"FldLenFIREBIRD", TPersaAttributeType::atInteger, 0, "", "FLDLENFIREBIRD"},
        {"FldDec", TPersaAttributeType::atInteger, 0, "", "FLDDEC"},
        {"FldDecORACLE", TPersaAttributeType::atInteger, 0, "", "FLDDECORACLE"},
        {"FldDecDB2", TPersaAttributeType::atInteger, 0, "", "FLDDECDB2"},
        {"FldDecFIREBIRD", TPersaAttributeType::atInteger, 0, "", "FLDDECFIREBIRD"},
        {"FldDesc", TPersaAttributeType::atString, 60, "", "FLDDESC"},
        {"FldDescITA", TPersaAttributeType::atString, 60, "", "FLDDESCITA"},
        {"FldDescENG", TPersaAttributeType::atString, 60, "", "FLDDESCENG"},
        {"FldDescDEU", TPersaAttributeType::atString, 60, "", "FLDDESCDEU"},
        {"FldDescESP", TPersaAttributeType::atString, 60, "", "FLDDESCESP"},
        {"FldDescFRA", TPersaAttributeType::atString, 60, "", "FLDDESCFRA"},
        {"FldDescPTG", TPersaAttributeType::atString, 60, "", "FLDDESCPTG"},
        {"FldDescRUS", TPersaAttributeType::atString, 60, "", "FLDDESCRUS"},
        {"FldDescJPN", TPersaAttributeType::atString, 60, "", "FLDDESCJPN"},
        {"FldDescROM", TPersaAttributeType::atString, 60, "", "FLDDESCROM"},
        {"FldDescUKR", TPersaAttributeType::atString, 60, "", "FLDDESCUKR"},
        {"FldEdtMask", TPersaAttributeType::atString, 60, "", "FLDEDTMASK"},
        {"FldDflFmt", TPersaAttributeType::atBoolean, 0, "", "FLDDFLFMT"},
        {"FldDspFmt", TPersaAttributeType::atString, 60, "", "FLDDSPFMT"},
        {"FldRdOnly", TPersaAttributeType::atBoolean, 0, "", "FLDRDONLY"},
        {"FldPrcsn", TPersaAttributeType::atInteger, 0, "", "FLDPRCSN"},
        {"FldPrcsnORACLE", TPersaAttributeType::atInteger, 0, "", "FLDPRCSNORACLE"},
        {"FldPrcsnDB2", TPersaAttributeType::atInteger, 0, "", "FLDPRCSNDB2"},
        {"FldPrcsnFIREBIRD", TPersaAttributeType::atInteger, 0, "", "FLDPRCSNFIREBIRD"},
        {"FldRqd", TPersaAttributeType::atBoolean, 0, "", "FLDRQD"},
        {"FldRqdVal", TPersaAttributeType::atBoolean, 0, "", "FLDRQDVAL"},
        {"FldDflVal", TPersaAttributeType::atString, 60, "", "FLDDFLVAL"},
        {"FldMinVal", TPersaAttributeType::atFloat, 0, "", "FLDMINVAL"},
        {"FldMaxVal", TPersaAttributeType::atFloat, 0, "", "FLDMAXVAL"},
        {"Note", TPersaAttributeType::atMemo, 0, "", "NOTE"},
        {"OracleDefault", TPersaAttributeType::atBoolean, 0, "", "ORACLEDEFAULT"},
        {"DB2Default", TPersaAttributeType::atBoolean, 0, "", "DB2DEFAULT"},
        {"FirebirdDefault", TPersaAttributeType::atBoolean, 0, "", "FIREBIRDDEFAULT"}}},
    {"TBvDictIndex", TPersaPersistence::peEmbedded, "", {
        {"KeyLgTab", TPersaAttributeType::atString, 30, "", ""},
        {"KeyLgName", TPersaAttributeType::atString, 30, "", "KEYLGNAME"},
        {"Id_Help", TPersaAttributeType::atInteger, 0, "", "ID_HELP"},
        {"KeyDesc", TPersaAttributeType::atString, 200, "", "KEYDESC"},
        {"KeyFlds", TPersaAttributeType::atString, 1000, "", "KEYFLDS"},
        {"KeyPrimary", TPersaAttributeType::atBoolean, 0, "", "KEYPRIMARY"},
        {"KeyUnique", TPersaAttributeType::atBoolean, 0, "", "KEYUNIQUE"},
        {"KeyDscndg", TPersaAttributeType::atBoolean, 0, "", "KEYDSCNDG"},
        {"KeyCaseSen", TPersaAttributeType::atBoolean, 0, "", "KEYCASESEN"},
        {"Note", TPersaAttributeType::atMemo, 0, "", "NOTE"},
        {"isClustered", TPersaAttributeType::atBoolean, 0, "", ""},
        {"Compress", TPersaAttributeType::atInteger, 0, "", "COMPRESS"}}},
    {"TBvDictRelation", TPersaPersistence::peEmbedded, "", {
        {"RelLgTab", TPersaAttributeType::atString, 30, "", ""},
        {"RelName", TPersaAttributeType::atString, 50, "", "RELNAME"},
        {"RelLookTab", TPersaAttributeType::atString, 30, "", "RELLOOKTAB"},
        {"Id_Help", TPersaAttributeType::atInteger, 0, "", "ID_HELP"},
        {"RelDesc", TPersaAttributeType::atString, 60, "", "RELDESC"},
        {"RelLgTFlds", TPersaAttributeType::atString, 300, "", "RELLGTFLDS"},
        {"RelLkTFlds", TPersaAttributeType::atString, 300, "", "RELLKTFLDS"},
        {"RelUpdMode", TPersaAttributeType::atString, 1, "", "RELUPDMODE"},
        {"RelDelMode", TPersaAttributeType::atString, 1, "", "RELDELMODE"},
        {"RelActive", TPersaAttributeType::atBoolean, 0, "", "RELACTIVE"},
        {"Note", TPersaAttributeType::atMemo, 0, "", "NOTE"},
        {"RelCheck", TPersaAttributeType::atBoolean, 0, "", "RELCHECK"},
        {"RelDeferred", TPersaAttributeType::atBoolean, 0, "", "RELDEFERRED"},
        {"RelDeferrable", TPersaAttributeType::atBoolean, 0, "", "RELDEFERRABLE"}}},
    {"TBvDictTrigger", TPersaPersistence::peEmbedded, "", {
        {"TrgLgTab", TPersaAttributeType::atString, 30, "", ""},
        {"TrgName", TPersaAttributeType::atString, 50, "", "TRGNAME"},
        {"TrgDesc", TPersaAttributeType::atString, 60, "", "TRGDESC"},
        {"Id_Help", TPersaAttributeType::atInteger, 0, "", "ID_HELP"},
        {"TrgAuto", TPersaAttributeType::atReference, 0, "TBvDictTriggerType", "TRGAUTO"},
        {"TrgStLgTab", TPersaAttributeType::atString, 30, "", "TRGSTLGTAB"},
        {"TrgStFld", TPersaAttributeType::atString, 50, "", ""},
        {"TrgMsSql", TPersaAttributeType::atMemo, 1000, "", "TRGMSSQL"},
        {"TrgOracle", TPersaAttributeType::atMemo, 1000, "", ""},
        {"TrgDb2", TPersaAttributeType::atMemo, 1000, "", "TRGDB2"},
        {"TrgIb", TPersaAttributeType::atMemo, 1000, "", "TRGIB"},
        {"TrgCustomSql", TPersaAttributeType::atMemo, 1000, "", "TRGCUSTOMSQL"},
        {"TrgUserNot", TPersaAttributeType::atString, 250, "", "TRGUSERNOT"},
        {"TrgOracleFileName", TPersaAttributeType::atString, 200, "", ""},
        {"TrgMsSqlFileName", TPersaAttributeType::atString, 200, "", ""},
        {"TrgIBFileName", TPersaAttributeType::atString, 200, "", ""},
        {"TrgDB2FileName", TPersaAttributeType::atString, 200, "", ""},
        {"TrgStCond", TPersaAttributeType::atString, 10, "", "TRGSTCOND"}}},
    {"TBvDictTable", TPersaPersistence::peStored, "TABLES", {
        {"TabLgName", TPersaAttributeType::atString, 30, "", ""},
        {"Id_help", TPersaAttributeType::atInteger, 0, "", ""},
        {"TabDesc", TPersaAttributeType::atString, 60, "", ""},
        {"TabDescITA", TPersaAttributeType::atString, 60, "", ""},
        {"TabDescENG", TPersaAttributeType::atString, 60, "", ""},
        {"TabDescDEU", TPersaAttributeType::atString, 60, "", ""},
        {"TabDescESP", TPersaAttributeType::atString, 60, "", ""},
        {"TabDescFRA", TPersaAttributeType::atString, 60, "", ""},
        {"TabDescPTG", TPersaAttributeType::atString, 60, "", ""},
        {"TabDescRUS", TPersaAttributeType::atString, 60, "", ""},
        {"TabDescJPN", TPersaAttributeType::atString, 60, "", ""},
        {"TabDescROM", TPersaAttributeType::atString, 60, "", ""},
        {"TabDescUKR", TPersaAttributeType::atString, 60, "", ""},
        {"TabGroup", TPersaAttributeType::atString, 30, "", ""},
        {"TabCache", TPersaAttributeType::atBoolean, 0, "", ""},
        {"TabInMem", TPersaAttributeType::atBoolean, 0, "", ""},
        {"TimRecords", TPersaAttributeType::atMemo, 1000, "", ""},
        {"Note", TPersaAttributeType::atMemo, 0, "", ""},
        {"DictFields", TPersaAttributeType::atParts, 0, "TBvDictField", ""},
        {"DictIndexes", TPersaAttributeType::atParts, 0, "TBvDictIndex", ""},
        {"DictRelations", TPersaAttributeType::atParts, 0, "TBvDictRelation", ""},
        {"DictTriggers", TPersaAttributeType::atParts, 0, "TBvDictTrigger", ""},
        {"TemporaryTable", TPersaAttributeType::atBoolean, 0, "", ""},
        {"TemporaryTableName", TPersaAttributeType::atString, 30, "", ""},
        {"FreezeTableName", TPersaAttributeType::atString, 30, "", ""},
        {"FeTableName", TPersaAttributeType::atString, 30, "", ""}}},
    };
    return rows;
}

// Copies the rows into the metadata that the persistence classes look up by class. It must run
// after the Register calls, which make the names known to FindClass, and just once per process,
// since Add makes a new attribute for a row without looking for one of the same name.
void describeClasses()
{
    for (const TClassRow& row : classRows()) {
        const TClassInfo* info = FindClass(QString::fromLatin1(row.Name));
        // A row whose class is not registered stops the program at start-up, before an input could
        // be tested against half a model.
        if (!info)
            abort();
        TPersaClassMetadata* metadata = TPersaObject::Metadata(*info);
        metadata->SetPersistence(row.Persistence);
        metadata->SetStorageName(QString::fromLatin1(row.StorageName));
        for (const TAttributeRow& a : row.Attributes) {
            TPersaAttributeMetadata* attribute = metadata->AttributeMetadatas()->Add();
            attribute->SetName(QString::fromLatin1(a.Name));
            attribute->SetAttributeType(a.Type);
            attribute->SetSize(a.Size);
            attribute->SetObjectClassName(QString::fromLatin1(a.ObjectClass));
            attribute->SetStorageName(QString::fromLatin1(a.StorageName));
        }
    }
}

// Prepares the process and returns the folder that the accessor in TStore takes as its root. The
// order matters: classes are registered first, then described, and the folders exist before the
// first input is written.
QTemporaryDir* setUp()
{
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    RegisterPersaObjectsCoreClasses();
    RegisterPersaObjectsBrokersXMLClasses();
    RegisterSrcExtDictClasses();
    PersaCreateObjectNotifiers();
    describeClasses();
    auto* dir = new QTemporaryDir();
    // Opening a QFile for writing does not create missing folders, so TABLES has to be there
    // before the first input file is opened.
    QDir().mkpath(dir->path() + QStringLiteral("/TABLES"));
    QDir().mkpath(dir->path() + QStringLiteral("/DICTFIELDTYPE"));
    // Gives table files one field type, String, that they can refer to. File name and root element
    // say TDictFieldType, not TBvDictFieldType, to match the prefix TStore sets for stored names.
    // The clean-up after an input touches TABLES alone, so this file stays for later runs.
    QFile type(dir->path() + QStringLiteral("/DICTFIELDTYPE/TDictFieldType.String.1.xml"));
    if (type.open(QIODevice::WriteOnly))
        type.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TDictFieldType>\r\n  <Id>String</Id>\r\n"
                   "</TDictFieldType>\r\n");
    return dir;
}

// The initialiser does the whole set-up while the program starts, so LLVMFuzzerTestOneInput,
// TStore and bytesOf can use the folder without a check or a first-call flag.
QTemporaryDir* folder = setUp();

// A connector of its own for one piece of work. Making a new one for a read means that the second
// read does not go through the connector that handled the first.
struct TStore
{
    TStore()
    {
        connector = std::make_unique<TPersaXMLConnector>();
        auto* accessor = new TPzXMLFilesAccessor(connector.get());
        // The two prefixes pair the names in the files with those of the classes: TBvDictTable in
        // the code is TDictTable on disk, hence file names such as TDictTable.FUZZ.1.xml.
        accessor->SetClassNamePrefix(QStringLiteral("TDict"));
        accessor->SetOriginClassNamePrefix(QStringLiteral("TBvDict"));
        accessor->SetRootFolder(folder->path());
        connector->SetAccessor(accessor);
    }
    std::unique_ptr<TPersaXMLConnector> connector;
};

// Gives the whole content of a file, or an empty array if it cannot be opened, with no error in
// that case.
QByteArray bytesOf(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the table `id` afresh and stores it; whether it loaded and stored.
// `id` becomes the Id it was stored under.
bool readAndStore(QString& id, QByteArray& stored)
{
    // Declared before the table so that it is destroyed after it: the table pointer is released
    // while the connector it was retrieved through still exists.
    TStore store;
    TPersaObjectPtr<TBvDictTable> table;
    try {
        table.reset(TBvDictTable::Retrieve(id, false, false, store.connector.get()));
    } catch (const Exception& e) {
        // A refused input is an ordinary outcome, so the reason is printed just when this
        // environment variable is set. An exception that is not an Exception is not caught here
        // and ends the run.
        if (qEnvironmentVariableIsSet("EXTDICT_FUZZ_TRACE"))
            qWarning("read: %s", qPrintable(e.Message()));
        return false;
    }
    // Retrieve can also end without an exception and without a table; that counts as not loaded.
    if (!table)
        return false;
    try {
        // A refusal to store is accepted like a refusal to load. On either path id and stored keep
        // the values the caller passed in.
        table->Store(TPersaConflictAction::caFail);
    } catch (const Exception& e) {
        if (qEnvironmentVariableIsSet("EXTDICT_FUZZ_TRACE"))
            qWarning("store: %s", qPrintable(e.Message()));
        return false;
    }
    if (qEnvironmentVariableIsSet("EXTDICT_FUZZ_TRACE"))
        qWarning("stored %s", qPrintable(table->Id()));
    // The Id may differ from the one asked for. If FUZZ is read and the table's Id is then ABC,
    // the bytes are taken from TDictTable.ABC.1.xml, and the caller's next call reads ABC.
    id = table->Id();
    stored = bytesOf(folder->path() + QStringLiteral("/TABLES/TDictTable.") + id + QStringLiteral(".1.xml"));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The name has the form the accessor uses for a table with the Id FUZZ, which is the Id first
    // asked for below.
    const QString fileName = folder->path() + QStringLiteral("/TABLES/TDictTable.FUZZ.1.xml");
    {
        // The inner block closes the file, and so flushes it, before readAndStore opens it by
        // name.
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    SkipDictChecks = true;
    QByteArray first, second;
    QString id = QStringLiteral("FUZZ");
    if (readAndStore(id, first)) {
        // The second call overwrites id, so the first result is kept for the comparison.
        const QString storedId = id;
        // What was stored must load again, store again, keep its Id and give identical bytes. The
        // call has to stand first, because it fills in the id and second that the other two
        // conditions test. An input refused the first time skips this check.
        if (!readAndStore(id, second) || id != storedId || first != second)
            abort();
    }
    // The same bytes through the custom loader: a table filled from them
    // is partly loaded and never stored.
    {
        TStore store;
        std::unique_ptr<TBvXMLNode> document;
        try {
            // Parses the input from memory, not from the file, which the store above may have
            // replaced. Bytes that are no document raise EInOutError and leave the pointer null,
            // so the rest is skipped.
            document = ParseBvXMLDocument(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                                          fileName);
        } catch (const EInOutError&) {
        }
        if (document) {
            TPersaObjectPtr<TBvDictTable> table(TPersaObject::Create<TBvDictTable>(store.connector.get()));
            // Stays false both when the loader returns false and when it throws, so the check on
            // storing is made just for tables the loader accepted.
            bool loaded = false;
            try {
                loaded = table->CustomLoadXMLFile(*document, QStringLiteral("FUZZ"));
            } catch (const Exception&) {
            }
            if (loaded) {
                bool refused = false;
                try {
                    // Here success is the failure: a store that returns leaves refused false and
                    // aborts. The refusal has to be an EBvPersaError, as another exception type is
                    // not caught here.
                    table->Store(TPersaConflictAction::caFail);
                } catch (const EBvPersaError&) {
                    refused = true;
                }
                if (!refused)
                    abort();
            }
        }
    }
    // A table may have been stored under an Id taken from the input, so the folder is emptied
    // instead of deleting one known name. A file left behind could be found by a later input,
    // whose result would then depend on the inputs before it.
    QDir tables(folder->path() + QStringLiteral("/TABLES"));
    for (const QString& entry : tables.entryList(QDir::Files | QDir::Hidden))
        tables.remove(entry);
    return 0;
}
