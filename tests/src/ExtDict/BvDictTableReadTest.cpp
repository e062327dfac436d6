/*
 * Tests how the data dictionary reads a table definition back from its XML file. Small builders
 * assemble the text of one table file, the fixture writes it below the test's store, and the tests
 * load it through the connector by class and id, by table name, or with the custom loader on a
 * parsed document. The loaded fields, keys, references and owner links are compared with literals
 * that repeat the builders' values, so a change in the builders has to be matched in the tests.
 * Further cases cover truncated XML, an unknown type name and retrieval under the wrong class.
 */
#include "ExtDictTestSupport.h"

#include "StringList.h"

namespace {

// A reference is stored as an element named after the attribute, wrapping an element named after
// the class, which holds just the Id. For example ref("FldKind", "TDictFieldKind", "Data") puts
// <Id>Data</Id> inside TDictFieldKind inside FldKind. The referenced object itself lives in its
// own file.
QByteArray ref(const char* attribute, const char* className, const char* id)
{
    return QByteArray("      <") + attribute + ">\r\n        <" + className + ">\r\n          <Id>" + id +
           "</Id>\r\n        </" + className + ">\r\n      </" + attribute + ">\r\n";
}

// Builds one field element for the CLIENTI table, whose name is fixed in the text. The extra
// argument is inserted just before the closing tag, so it must already be complete, indented
// elements.
QByteArray field(int number, const char* name, const char* type, int length, int decimals, const char* desc,
                 const char* descIta, const QByteArray& extra = QByteArray())
{
    QByteArray text = "    <TDictField>\r\n      <FldLgTab>CLIENTI</FldLgTab>\r\n      <FldNumFld>" +
                      QByteArray::number(number) + "</FldNumFld>\r\n      <FldLgName>" + name + "</FldLgName>\r\n";
    text += ref("FldKind", "TDictFieldKind", "Data");
    text += ref("FldType", "TDictFieldType", type);
    text += "      <FldLen>" + QByteArray::number(length) + "</FldLen>\r\n      <FldDec>" +
            QByteArray::number(decimals) + "</FldDec>\r\n      <FldDesc>" + desc + "</FldDesc>\r\n";
    // Looks at the first character, so an empty string leaves the whole element out instead of
    // writing an empty one. The pointer must not be null. RAGSOC passes "" here, which is what
    // makes the description fallback testable.
    if (*descIta)
        text += QByteArray("      <FldDescITA>") + descIta + "</FldDescITA>\r\n";
    return text + extra + "    </TDictField>\r\n";
}

// The older product's file of a table with fields, a key, a relation and a trigger.
QByteArray clientiFile()
{
    // The counts asserted below come from this text: four fields, two indexes, one relation and
    // one trigger. Only the first index carries KeyPrimary and KeyUnique. FIDO is the one field
    // with a precision and a type of its own for Firebird.
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TDictTable>\r\n  <Id>CLIENTI</Id>\r\n"
                      "  <TabLgName>CLIENTI</TabLgName>\r\n  <Id_help>1010000</Id_help>\r\n"
                      "  <TabDesc>Customers</TabDesc>\r\n  <TabDescITA>Clienti</TabDescITA>\r\n"
                      "  <DictFields>\r\n";
    text += field(1, "CDCLI", "String", 10, 0, "Code", "Codice cliente");
    text += field(2, "RAGSOC", "String", 60, 0, "Company name", "");
    text += field(3, "FIDO", "BCD", 0, 2, "Credit", "Fido",
                  "      <FldPrcsn>15</FldPrcsn>\r\n" + ref("FldTypeFIREBIRD", "TDictFieldType", "BCD"));
    text += field(4, "DTNASC", "Date", 0, 0, "Born", "Nato il");
    text += "  </DictFields>\r\n  <DictIndexes>\r\n    <TDictIndex>\r\n      <KeyLgName>PK_CLIENTI</KeyLgName>\r\n"
            "      <KeyFlds>CDCLI</KeyFlds>\r\n      <KeyPrimary>TRUE</KeyPrimary>\r\n"
            "      <KeyUnique>TRUE</KeyUnique>\r\n    </TDictIndex>\r\n    <TDictIndex>\r\n"
            "      <KeyLgName>IX_CLIENTI_RAGSOC</KeyLgName>\r\n      <KeyFlds>RAGSOC</KeyFlds>\r\n"
            "    </TDictIndex>\r\n  </DictIndexes>\r\n  <DictRelations>\r\n    <TDictRelation>\r\n"
            "      <RelName>FK_CLIENTI_ZONE</RelName>\r\n      <RelLookTab>ZONE</RelLookTab>\r\n"
            "      <RelLgTFlds>CDZONA</RelLgTFlds>\r\n    </TDictRelation>\r\n  </DictRelations>\r\n"
            "  <DictTriggers>\r\n    <TDictTrigger>\r\n      <TrgName>ST_CLIENTI</TrgName>\r\n";
    text += ref("TrgAuto", "TDictTriggerType", "S");
    text += "      <TrgStLgTab>CLIENTI_ST</TrgStLgTab>\r\n    </TDictTrigger>\r\n  </DictTriggers>\r\n</TDictTable>\r\n";
    return text;
}

// Each test starts with the CLIENTI table file and the trigger type it refers to already in the
// store. Tests that need another file write it themselves.
class ExtDictTableRead : public ExtDictTest
{
protected:
    void SetUp() override
    {
        ExtDictTest::SetUp();
        // The trigger in CLIENTI refers to type S by its Id. This file is the object behind that
        // Id, and a later test expects TrgAuto() to return it.
        writeFile(QStringLiteral("DICTTRIGGERTYPE/TDictTriggerType.S.1.xml"), lookupFile("TDictTriggerType", "S"));
        writeFile(QStringLiteral("TABLES/TDictTable.CLIENTI.1.xml"), clientiFile());
    }
};

TEST_F(ExtDictTableRead, TheClassImportSequenceGivesDescriptionsLengthsDecimalsAndTypes)
{
    // The id is given in lower case while the file holds CLIENTI, so this also fixes that the
    // lookup ignores case.
    TPersaObjectPtr<TBvDictTable> table(TBvDictTable::Retrieve(QStringLiteral("clienti"), false, false, connector.get()));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->ClassName(), QStringLiteral("TBvDictTable"));
    EXPECT_EQ(table->TabDescITA(), QStringLiteral("Clienti"));
    EXPECT_EQ(table->TabDesc(), QStringLiteral("Customers"));
    // One row per field of clientiFile(). The last column is the ordinal that the referenced
    // type's name turns into: String gives 1, BCD gives 8 and Date gives 9.
    struct Case
    {
        const char* physicalName;
        const char* description;
        const char* second;
        int length, decimals, type;
    } cases[] = {
        {"cdcli", "Codice cliente", "Code", 10, 0, 1},
        {"RAGSOC", "Company name", "Company name", 60, 0, 1},
        {"Fido", "Fido", "Credit", 0, 2, 8},
        {"DTNASC", "Nato il", "Born", 0, 0, 9},
    };
    for (const Case& c : cases) {
        TBvDictField* f = table->GetFieldByName(QLatin1String(c.physicalName));
        ASSERT_TRUE(f) << c.physicalName;
        // The Italian text wins and the plain description is the fallback. CDCLI gives "Codice
        // cliente", while RAGSOC has no Italian element and gives "Company name", the same value
        // as its second column.
        const QString description = f->FldDescITA().isEmpty() ? f->FldDesc() : f->FldDescITA();
        EXPECT_EQ(description, QString::fromUtf8(c.description)) << c.physicalName;
        EXPECT_EQ(f->FldDesc(), QString::fromUtf8(c.second)) << c.physicalName;
        EXPECT_EQ(f->FldLen(), c.length) << c.physicalName;
        EXPECT_EQ(f->FldDec(), c.decimals) << c.physicalName;
        ASSERT_TRUE(f->FldType()) << c.physicalName;
        EXPECT_EQ(f->FldType()->FieldType(), c.type) << c.physicalName;
    }
    // A name that is not found is no error: the field lookup returns null and the table retrieval
    // below returns an empty pointer, so callers have to test both.
    EXPECT_EQ(table->GetFieldByName(QStringLiteral("NOFIELD")), nullptr);
    TPersaObjectPtr<TBvDictTable> none(TBvDictTable::Retrieve(QStringLiteral("FORNITORI"), false, false, connector.get()));
    EXPECT_FALSE(none);
}

TEST_F(ExtDictTableRead, AllFourPartListsAndEveryReferenceLoad)
{
    TPersaObjectPtr<TBvDictTable> table(TBvDictTable::GetTableByName(QStringLiteral("Clienti"), connector.get()));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->DictFieldCount(), 4);
    EXPECT_EQ(table->DictIndexesCount(), 2);
    EXPECT_EQ(table->DictRelationCount(), 1);
    EXPECT_EQ(table->DictTriggerCount(), 1);
    EXPECT_TRUE(table->HasRelationships());
    ASSERT_TRUE(table->GetPrimaryKey());
    EXPECT_EQ(table->GetPrimaryKey()->KeyLgName(), QStringLiteral("PK_CLIENTI"));
    EXPECT_TRUE(table->IsCampoChiave(QStringLiteral("cdcli")));
    EXPECT_FALSE(table->IsCampoChiave(QStringLiteral("RAGSOC")));
    // This static form takes a table name and finds the table itself, so it works without the
    // object loaded above.
    EXPECT_EQ(TBvDictTable::GetCampiChiave(QStringLiteral("clienti"), connector.get()), QStringLiteral("CDCLI"));
    EXPECT_TRUE(table->GetIndexByName(QStringLiteral("ix_clienti_ragsoc")));
    ASSERT_TRUE(table->GetRelationByName(QStringLiteral("FK_CLIENTI_ZONE")));
    // Parts point back to the table that holds them. The comparison is by address, so it has to be
    // this very object and not an equal one.
    EXPECT_EQ(table->GetRelationByName(QStringLiteral("FK_CLIENTI_ZONE"))->OwnerTable(), table.get());
    TBvDictTrigger* trigger = table->GetTriggerByName(QStringLiteral("st_clienti"));
    ASSERT_TRUE(trigger);
    ASSERT_TRUE(trigger->TrgAuto());
    EXPECT_EQ(trigger->TrgAuto()->Id(), QStringLiteral("S"));
    TBvDictField* fido = table->GetFieldByName(QStringLiteral("FIDO"));
    EXPECT_EQ(fido->OwnerTable(), table.get());
    // FIDO's file has a separate type for Firebird, BCD, hence 8. It has none for Oracle, and the
    // missing reference is answered with 0 instead of the general type.
    EXPECT_EQ(fido->FieldType(TDBType::TDbINTERBASE), 8);
    EXPECT_EQ(fido->FieldType(TDBType::TDbOracle), 0);
    EXPECT_EQ(fido->FieldKind(), 0);
    EXPECT_EQ(fido->GetFldPrecision(TDBType::TDbUNKNOW), 15);
    // Captions join the name and the plain description with a bar. The Italian text is not used
    // here, although CLIENTI has one.
    EXPECT_EQ(table->GetCaption(), QStringLiteral("CLIENTI|Customers"));
    EXPECT_EQ(fido->GetCaption(), QStringLiteral("FIDO|Credit"));
    TStringList names;
    table->GetFieldsDescription(&names);
    EXPECT_EQ(names.Count(), 4);
    // Objects are counted from zero, so entry 2 is the third field. The list holds the table's own
    // field pointer, which is valid no longer than the table.
    EXPECT_EQ(names.Objects(2), fido);
}

TEST_F(ExtDictTableRead, AnotherClassesObjectIsNoTable)
{
    // The field type "String" is stored, but not as a table.
    TPersaObjectPtr<TBvPersaObject> object(
        TBvPersaObject::Retrieve(TBvDictTable::ClassInfo(), QStringLiteral("String"), false, false, connector.get()));
    // An Id that exists under another class counts as not found. The second retrieval, with the
    // right class, shows that the object really is there.
    EXPECT_FALSE(object);
    TPersaObjectPtr<TBvPersaObject> fieldType(TBvPersaObject::Retrieve(
        TBvDictFieldType::ClassInfo(), QStringLiteral("String"), false, false, connector.get()));
    ASSERT_TRUE(fieldType);
    EXPECT_EQ(fieldType->ClassName(), QStringLiteral("TBvDictFieldType"));
}

TEST_F(ExtDictTableRead, ABrokenFileIsReportedWithItsNameAndTheOthersStillLoad)
{
    // The text stops inside the Id element, so three elements are left open when the input ends.
    writeFile(QStringLiteral("TABLES/TDictTable.ROTTA.1.xml"), "<?xml version=\"1.0\"?>\r\n<TDictTable>\r\n<Id>");
    try {
        TPersaObjectPtr<TBvDictTable> broken(TBvDictTable::Retrieve(QStringLiteral("ROTTA"), false, false, connector.get()));
        // ADD_FAILURE records the failure without throwing, so it cannot be mistaken for the
        // exception expected below.
        ADD_FAILURE() << "a broken file loaded";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("TDictTable.ROTTA.1.xml"))) << e.Message().toStdString();
    }
    // Uses the same connector after the failed load, so an error in one file must leave it able to
    // read others.
    TPersaObjectPtr<TBvDictTable> table(TBvDictTable::Retrieve(QStringLiteral("CLIENTI"), false, false, connector.get()));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->DictFieldCount(), 4);
}

TEST_F(ExtDictTableRead, AnUnknownTypeNameRaisesWhenItsOrdinalIsAsked)
{
    writeFile(QStringLiteral("DICTFIELDTYPE/TDictFieldType.Testo.1.xml"), lookupFile("TDictFieldType", "Testo"));
    // An unknown name does not stop the object from loading. The error comes only when the name
    // has to be turned into an ordinal.
    TPersaObjectPtr<TBvDictFieldType> bad(type(QStringLiteral("Testo")));
    ASSERT_TRUE(bad);
    ExpectRaises<EConvertError>([&] { bad->FieldType(); },
                                QStringLiteral("La stringa \"Testo\" non corrisponde a nessun tipo di campo!"));
    // Without an object there is no error but a fixed answer, and the two differ: 0 for a type, 3
    // for a kind.
    EXPECT_EQ(TBvDictFieldType::FieldTypeOf(nullptr), 0);
    EXPECT_EQ(TBvDictFieldKind::FieldKindOf(nullptr), 3);
}

TEST_F(ExtDictTableRead, RetrievedObjectsAreKeptWhileTheSwitchIsOn)
{
    KeepRetrievedObjects = true;
    {
        TPersaObjectPtr<TBvDictTable> table(TBvDictTable::Retrieve(QStringLiteral("CLIENTI"), false, false, connector.get()));
        ASSERT_TRUE(table);
    }
    // The smart pointer is gone by now, so whatever is counted is held by the list of kept
    // objects. The check is a minimum, because loading one table may retrieve further objects.
    EXPECT_GE(RetrievedObjectCount(), 1);
    ClearRetrievedObjects();
    EXPECT_EQ(RetrievedObjectCount(), 0);
}

} // namespace

namespace {

TEST_F(ExtDictTableRead, TheCustomLoaderReadsFieldsOnlyAndThenRefusesToStore)
{
    const QString fileName = root + QStringLiteral("TABLES/TDictTable.CLIENTI.1.xml");
    // The bytes are taken before the load, so that the last check can prove the refused store left
    // the file untouched.
    const QByteArray before = bytesOf(fileName);
    std::unique_ptr<TBvXMLNode> document = LoadBvXMLDocument(fileName);
    TPersaObjectPtr<TBvDictTable> table(TPersaObject::Create<TBvDictTable>(connector.get()));
    // The loader reads from the parsed tree directly, without retrieval by id. The document stays
    // owned by this test and is only lent for the call.
    EXPECT_TRUE(table->CustomLoadXMLFile(*document, QStringLiteral("CLIENTI")));
    EXPECT_EQ(table->Id(), QStringLiteral("CLIENTI"));
    EXPECT_EQ(table->TabDescITA(), QStringLiteral("Clienti"));
    EXPECT_EQ(table->Id_help(), 1010000);
    ASSERT_EQ(table->DictFieldCount(), 4);
    // The file does hold two indexes; this loader leaves them out. That is why the object counts
    // as partly loaded: storing it would write the table without them.
    EXPECT_EQ(table->DictIndexesCount(), 0);
    TBvDictField* fido = table->GetFieldByName(QStringLiteral("FIDO"));
    ASSERT_TRUE(fido);
    EXPECT_EQ(fido->FldDec(), 2);
    EXPECT_EQ(fido->FldPrcsn(), 15);
    EXPECT_EQ(fido->FieldType(), 8);
    EXPECT_EQ(fido->FieldType(TDBType::TDbINTERBASE), 8);
    EXPECT_EQ(fido->FieldKind(), 0);
    EXPECT_EQ(fido->OwnerTable(), table.get());
    EXPECT_TRUE(table->PartlyLoaded());
    try {
        table->Store(TPersaConflictAction::caFail);
        ADD_FAILURE() << "a partly loaded table was stored";
    } catch (const EBvPersaError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("CLIENTI"))) << e.Message().toStdString();
    }
    EXPECT_EQ(bytesOf(fileName), before);
}

TEST_F(ExtDictTableRead, ADocumentThatDoesNotParseNamesTheFileAndTheLine)
{
    struct Case
    {
        QByteArray text;
        int line;
    } cases[] = {{"<?xml version=\"1.0\"?>\r\n<TDictTable>\r\n<A>\r\n</TDictTable>\r\n", 4}, {"", 1}};
    for (const Case& c : cases) {
        try {
            // The text comes from memory and the path serves here as the name to show in the
            // message.
            ParseBvXMLDocument(c.text, QStringLiteral("/d/T.xml"));
            ADD_FAILURE();
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("\"/d/T.xml\" alla riga %1").arg(c.line)))
                << e.Message().toStdString();
        }
    }
}

} // namespace
