// Loading, lookup seeding, lookups by name, table import and the unit start.

#include "DictModelTestSupport.h"

#include "Exceptions.h"
#include "Format.h"
#include "List.h"
#include "Reflection.h"

using namespace GryGlobal;

namespace {

// Counts the files written; can be told to refuse the files of one class.
class TCountingAccessor : public TPzXMLFilesAccessor
{
public:
    using TPzXMLFilesAccessor::TPzXMLFilesAccessor;
    // Counts per accessor, starting at 0. The tests that read it after reopenStore() see the
    // writes since that reopening, not a running total.
    int Writes = 0;
    // While this is empty nothing is refused. The name is compared with case against ClassName().
    QString RefusedClass;

protected:
    // A refused object throws before the count goes up and before the base class writes, so
    // neither the counter nor the folder shows it. An accepted one is counted first and then
    // passed on to the real writer.
    bool SaveObjectToFile(TPersaObject* object, const QString& fileName) override
    {
        if (!RefusedClass.isEmpty() && object->ClassName() == RefusedClass)
            throw EInOutError(QStringLiteral("disk full"));
        ++Writes;
        return TPzXMLFilesAccessor::SaveObjectToFile(object, fileName);
    }
};

// Starts from a store without lookup entries, so that the tests call InitDictionaryLookupTables()
// themselves and can count or refuse its writes. The accessor is swapped for the counting one
// through makeAccessor().
class DictLoad : public DictStoreTest
{
protected:
    bool SeedLookups() const override { return false; }
    TPzXMLFilesAccessor* makeAccessor(TComponent* owner) override
    {
        // The accessor gets its owner from the caller; the fixture keeps a plain pointer to it and
        // does not delete it. The pointer is replaced whenever the store asks for an accessor, so
        // read it again after reopenStore() instead of keeping a copy.
        counting = new TCountingAccessor(owner);
        return counting;
    }
    TCountingAccessor* counting = nullptr;
};

TEST_F(DictLoad, OpeningSeedsTheLookupListsOnceAndThenWritesNothing)
{
    InitDictionaryLookupTables(connector.get());
    EXPECT_EQ(filesIn(QStringLiteral("XMLFieldKind")).size(), 2);
    EXPECT_EQ(filesIn(QStringLiteral("XMLFieldType")).size(), 21);
    EXPECT_EQ(filesIn(QStringLiteral("XMLTriggerType")),
              (QStringList{"TDictTriggerType.ACF.1.xml", "TDictTriggerType.AMC.1.xml", "TDictTriggerType.GEN.1.xml",
                           "TDictTriggerType.SSA.1.xml"}));
    EXPECT_EQ(filesIn(QStringLiteral("XMLScriptType")).size(), 4);
    // One file per entry: 2 field kinds + 21 field types + 4 trigger types + 4 script types = 31.
    // A new lookup entry changes this sum and the folder count above it.
    EXPECT_EQ(counting->Writes, 31);

    // Opened again, with the same interface language: nothing is written.
    reopenStore();
    InitDictionaryLookupTables(connector.get());
    EXPECT_EQ(counting->Writes, 0);

    // With the English interface the descriptions are rewritten (but for
    // "Blob" and "Memo (RTF)", the same in both languages).
    SetCurrentLanguage(TAppLanguage::mlEnglish);
    // The language is switched before the store is opened again, so the entries on disk still
    // carry the other language's descriptions when the seeding compares them.
    reopenStore();
    InitDictionaryLookupTables(connector.get());
    // 31 entries less the 2 whose text is the same in both languages gives 29. An entry is
    // therefore written when its description differs, not merely because the language changed.
    EXPECT_EQ(counting->Writes, 29);
    TPersaObjectPtr<TDictFieldType> type(TDictFieldType::Retrieve(QStringLiteral("16"), false, true, connector.get()));
    ASSERT_TRUE(type);
    // The expected text is asked for while English is the current language, so it follows the same
    // language as the rewritten entry.
    EXPECT_EQ(type->Description(), GetFieldTypeDescription(TFieldType::ftMemo));
    TPersaObjectPtr<TDictTriggerType> trigger(TDictTriggerType::Retrieve(QStringLiteral("ACF"), false, true, connector.get()));
    EXPECT_EQ(trigger->Description(), QStringLiteral("AutoClass fields"));
}

TEST_F(DictLoad, AFailedStoreNamesTheEntry)
{
    // Set after the store is open and before seeding. Field types are accepted and trigger types
    // refused, so the failure falls in the middle of the seeding.
    counting->RefusedClass = QStringLiteral("TDictTriggerType");
    try {
        InitDictionaryLookupTables(connector.get());
        // Reached when nothing was thrown; without it the test would pass silently in that case.
        ADD_FAILURE() << "no error";
    } catch (const EDictionaryError& e) {
        // The error has to carry both parts: the class and Id of the entry being stored, and the
        // text of the EInOutError that stopped it.
        EXPECT_TRUE(e.Message().contains(QLatin1String("TDictTriggerType \"GEN\""))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QLatin1String("disk full"))) << e.Message().toStdString();
    }
    // What was stored before stays stored.
    EXPECT_EQ(filesIn(QStringLiteral("XMLFieldType")).size(), 21);
    EXPECT_TRUE(filesIn(QStringLiteral("XMLTriggerType")).isEmpty());
}

class DictLookups : public DictStoreTest
{
};

TEST_F(DictLookups, TheDictionaryListHoldsAReferenceOnEachObject)
{
    makeModule(QStringLiteral("MSales"));
    makeTable(QStringLiteral("TOrder"), QStringLiteral("MSales"));
    // The list is created as a non-owner: its entries are counted references, given back by
    // ClearDictionaryObjects() and not by the list's destructor.
    TObjectList list(false);
    LoadDictionaryObjects(connector.get(), &list, false);
    EXPECT_EQ(list.Count(), 1 + 21 + 2 + 4);
    // The caller gives back what the list held before loading it again.
    ClearDictionaryObjects(&list);
    LoadDictionaryObjects(connector.get(), &list, true);
    ASSERT_EQ(list.Count(), 1 + 21 + 2 + 4 + 1);
    // With true as the last argument there is one entry more, 29 in all, and the table is the last
    // of them, at index 28.
    auto* table = dynamic_cast<TDictTable*>(list.Items(28));
    ASSERT_NE(table, nullptr);
    // Taken while the list already holds its reference. From here the count goes to held + 1 with
    // the second entry and held + 2 with AddRef(); clearing the list takes two away, which leaves
    // held.
    const int held = table->RefCount();
    AddObjectReferenced(table, &list);
    EXPECT_EQ(table->RefCount(), held + 1);
    // Our own reference keeps the table alive through the clearing, so that its count can still be
    // read afterwards.
    table->AddRef();
    ClearDictionaryObjects(&list);
    EXPECT_EQ(list.Count(), 0);
    // Both entries gave their reference back; ours is left.
    EXPECT_EQ(table->RefCount(), held);
    // Gives back the reference taken with AddRef() above.
    TPersaObject::Free(table);
}

TEST_F(DictLookups, TablesAndModulesAreFoundByClassName)
{
    makeModule(QStringLiteral("MSales"));
    // The last argument keeps makeTable() from storing the table, so that the help id,
    // descriptions and cache flag are set first and go out with the one Store() below.
    auto order = makeTable(QStringLiteral("TOrder"), QStringLiteral("MSales"), false);
    order->SetId_help(7);
    order->SetDescription(QStringLiteral("Ordine"));
    order->SetDescription2(QStringLiteral("Order"));
    order->SetTabCache(true);
    order->Store();

    // The outputs start with values that differ from the "not found" results, so the checks prove
    // that a failed lookup resets all four of them and does not just leave them alone.
    int idHelp = -1;
    QString description = QStringLiteral("x"), lgName = QStringLiteral("x");
    bool cached = true;
    EXPECT_FALSE(GetTableInfo(connector.get(), QStringLiteral("TNone"), idHelp, description, lgName, cached, false));
    EXPECT_TRUE(description.isEmpty());
    EXPECT_TRUE(lgName.isEmpty());
    EXPECT_EQ(idHelp, 0);
    EXPECT_FALSE(cached);
    // The class name is matched ignoring case, while lgName returns the spelling stored with the
    // table.
    ASSERT_TRUE(GetTableInfo(connector.get(), QStringLiteral("torder"), idHelp, description, lgName, cached, false));
    EXPECT_EQ(idHelp, 7);
    EXPECT_EQ(description, QStringLiteral("Ordine"));
    EXPECT_EQ(lgName, QStringLiteral("TOrder"));
    EXPECT_TRUE(cached);
    SetCurrentLanguage(TAppLanguage::mlEnglish);
    // Two things differ from the call before: the interface language and the last argument. The
    // second description is the answer for this combination.
    GetTableInfo(connector.get(), QStringLiteral("TOrder"), idHelp, description, lgName, cached, true);
    EXPECT_EQ(description, QStringLiteral("Order"));

    // A product class name (the prefix after the "T") finds the model's table.
    const QString savedPrefix = POClassPrefix;
    POClassPrefix = QStringLiteral("CV");
    TObjectList list(false);
    QString className = QStringLiteral("TCVOrder");
    // The class name is both input and output. "TCVOrder" without the "CV" after the "T" gives
    // "TOrder", the table in the dictionary. This first call retrieves it and adds it to the list,
    // and leaves the caller's name as it was.
    TPersaObjectPtr<TDictTable> found(FindOrRetrieveDictTable(connector.get(), &list, className));
    ASSERT_TRUE(found);
    EXPECT_EQ(className, QStringLiteral("TCVOrder"));
    EXPECT_EQ(list.Count(), 1);
    className = QStringLiteral("TCVOrder");
    // Now the table is already in the list: the same object comes back, the list does not grow,
    // and this time the caller's name is changed to the model's, "TOrder".
    TPersaObjectPtr<TDictTable> again(FindOrRetrieveDictTable(connector.get(), &list, className));
    EXPECT_EQ(again.get(), found.get());
    EXPECT_EQ(className, QStringLiteral("TOrder"));
    EXPECT_EQ(list.Count(), 1);
    QString missing = QStringLiteral("TCVMissing");
    EXPECT_EQ(FindOrRetrieveDictTable(connector.get(), &list, missing), nullptr);
    ClearDictionaryObjects(&list);
    POClassPrefix = savedPrefix;

    TPersaObjectPtr<TDictModule> module(GetModuleOfTable(connector.get(), QStringLiteral("TOrder")));
    ASSERT_TRUE(module);
    // Modules are known by their Id, the upper-case form of the name, whatever spelling the table
    // was given.
    EXPECT_EQ(module->Id(), QStringLiteral("MSALES"));
    EXPECT_EQ(GetModuleOfTable(connector.get(), QStringLiteral("TNone")), nullptr);
    TPersaObjectPtr<TDictTable> byPhName(TDictTable::GetTableByPhName(connector.get(), QStringLiteral("order")));
    EXPECT_EQ(byPhName.get(), order.get());
    EXPECT_EQ(TDictTable::GetTableByPhName(connector.get(), QStringLiteral("NONE")), nullptr);
}

TEST_F(DictLookups, MasterReferenceFieldsAreFoundByContainerAndMasterTable)
{
    makeModule(QStringLiteral("MSales"));
    auto customer = makeTable(QStringLiteral("TCustomer"), QStringLiteral("MSales"));
    auto order = makeTable(QStringLiteral("TOrder"), QStringLiteral("MSales"), false);
    // Refers to the same master table but names no container. It is added first, so a search that
    // looked at the master class alone would stop here and return the wrong field.
    TDictField* plain = addField(order.get(), QStringLiteral("Other"), DictFieldTypes::Reference);
    plain->SetFldLkClass(QStringLiteral("TCustomer"));
    TDictField* master = addField(order.get(), QStringLiteral("Customer"), DictFieldTypes::Reference);
    master->SetFldLkClass(QStringLiteral("TCustomer"));
    master->SetFldContainer(QStringLiteral("Orders"));
    order->Store();
    QString lgName, phName;
    TDictTable::FindMasterReferenceField(connector.get(), QStringLiteral("TCustomer"), QStringLiteral("TOrder"),
                                         QStringLiteral("orders"), lgName, phName);
    EXPECT_EQ(lgName, QStringLiteral("Customer"));
    EXPECT_EQ(phName, QStringLiteral("CUSTOMER"));
    // The names still hold "Customer" and "CUSTOMER" from the call before; a search without result
    // must empty them.
    TDictTable::FindMasterReferenceField(connector.get(), QStringLiteral("TNone"), QStringLiteral("TOrder"),
                                         QStringLiteral("Orders"), lgName, phName);
    EXPECT_TRUE(lgName.isEmpty() && phName.isEmpty());
    // Here the field is given by its physical name and the answer is its logical name. The
    // referenced class must match as well, ignoring case: the next call asks for the same field
    // with "TOrder" and gets an empty string.
    EXPECT_EQ(TDictTable::GetReferenceFieldLgName(connector.get(), QStringLiteral("TOrder"), QStringLiteral("OTHER"),
                                                  QStringLiteral("tcustomer")),
              QStringLiteral("Other"));
    EXPECT_TRUE(TDictTable::GetReferenceFieldLgName(connector.get(), QStringLiteral("TOrder"), QStringLiteral("OTHER"),
                                                    QStringLiteral("TOrder"))
                    .isEmpty());
}

TEST_F(DictLookups, ATableFileIsImportedIntoAModuleOnce)
{
    makeModule(QStringLiteral("MSales"));
    const QString file = temp.path() + QStringLiteral("/TImported.xml");
    {
        // The table is exported but not stored, and released at the end of the block, so the
        // import below finds the file and no table of that Id in the dictionary.
        TPersaObjectPtr<TDictTable> source(TPersaObject::Create<TDictTable>(connector.get()));
        source->SetTabLgName(QStringLiteral("TImported"));
        addField(source.get(), QStringLiteral("Code"));
        source->ExportToXMLFile(file);
    }
    EXPECT_TRUE(CreateTableInModule(file, QStringLiteral("msales"), connector.get()));
    EXPECT_EQ(filesIn(QStringLiteral("XMLClasses")), QStringList{"TDictTable.TIMPORTED.1.xml"});
    EXPECT_EQ(membersOf(QStringLiteral("MSALES")), QStringList{"TDictTable:TIMPORTED"});
    reopenStore();
    // Read after reopening, so the module name and the field come from the stored file and not
    // from an object left in memory.
    TPersaObjectPtr<TDictTable> imported(TDictTable::Retrieve(QStringLiteral("TIMPORTED"), false, false, connector.get()));
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->ModuleName(), QStringLiteral("MSALES"));
    EXPECT_EQ(imported->DictFieldCount(), 1);
    imported.reset();

    // The same Id again: refused, nothing stored.
    const QByteArray before = bytesOf(fileOf("XMLClasses", "TDictTable", "TIMPORTED"));
    // A duplicate Id is reported by the return value. The unreadable file and the unknown module
    // further down raise exceptions instead, so callers have to handle both ways.
    EXPECT_FALSE(CreateTableInModule(file, QStringLiteral("MSales"), connector.get()));
    EXPECT_EQ(bytesOf(fileOf("XMLClasses", "TDictTable", "TIMPORTED")), before);

    // A file that does not parse: the reader's error, nothing stored.
    const QString broken = temp.path() + QStringLiteral("/Broken.xml");
    QFile out(broken);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TDictTable>\r\n  <Id>TBROKEN</Id>\r\n  <TabLgName>TBroken\r\n");
    out.close();
    try {
        CreateTableInModule(broken, QStringLiteral("MSales"), connector.get());
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // The reader's error names the file and the line.
        EXPECT_TRUE(e.Message().contains(broken)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QLatin1String("(riga 5)"))) << e.Message().toStdString();
    }
    EXPECT_EQ(filesIn(QStringLiteral("XMLClasses")), QStringList{"TDictTable.TIMPORTED.1.xml"});
    EXPECT_EQ(membersOf(QStringLiteral("MSALES")), QStringList{"TDictTable:TIMPORTED"});

    // A module that does not exist: the table is not stored either.
    const QString other = temp.path() + QStringLiteral("/TOther.xml");
    {
        TPersaObjectPtr<TDictTable> source(TPersaObject::Create<TDictTable>(connector.get()));
        source->SetTabLgName(QStringLiteral("TOther"));
        source->ExportToXMLFile(other);
    }
    // The message names the module in upper case, "MNONE", although "MNone" was asked for.
    ExpectRaises<EDictionaryError>([&] { CreateTableInModule(other, QStringLiteral("MNone"), connector.get()); },
                                   Format(ERR_MODULO_NON_TROVATO(), {QStringLiteral("MNONE")}));
    EXPECT_EQ(filesIn(QStringLiteral("XMLClasses")), QStringList{"TDictTable.TIMPORTED.1.xml"});
}

// No fixture and no store here: the classes must be registered by the start of the program alone.
TEST(DictUnitStart, ClassesAndFrameworkBaseClassesAreRegistered)
{
    for (const char* name : {"TDictField", "TDictFieldKind", "TDictFieldType", "TDictIndex", "TDictLayout",
                             "TDictModule", "TDictObjectIdentifier", "TDictRelation", "TDictStoredProc", "TDictTable",
                             "TDictTrigger", "TDictTriggerType", "TDictView", "TDictScriptType", "TDictScript"}) {
        const TClassInfo* found = FindClass(QString::fromUtf8(name));
        ASSERT_NE(found, nullptr) << name;
        EXPECT_TRUE(found->InheritsFrom(TPzPersaObject::ClassInfo())) << name;
    }
    struct Case {
        const char* Name;
        bool Base;
    };
    // The name is compared ignoring case, and an empty name is no base class. An ordinary table
    // class such as "TOrder" is none either.
    for (const Case& c : {Case{"TPzPersaObject", true}, Case{"tpzpersaobject", true}, Case{"TPzSelectObject", true},
                          Case{"TFWPersaObject", true}, Case{"TPersaObject", true}, Case{"TOrder", false},
                          Case{"", false}})
        EXPECT_EQ(IsFrameworkBaseClass(QString::fromUtf8(c.Name)), c.Base) << c.Name;
    const QList<TFrameworkBaseClass>& list = FrameworkBaseClasses();
    // The entries are checked by position, so their order is part of what is fixed here; the last
    // one has no class to inherit from.
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[1].BaseClassName, QStringLiteral("TPzSelectObject"));
    EXPECT_EQ(list[1].InheritedClassName, QStringLiteral("TPzPersaObject"));
    EXPECT_EQ(list[1].StorageName, QStringLiteral("PZSELECT"));
    EXPECT_EQ(list[1].Id, 200);
    EXPECT_EQ(list[2].Id, 2000);
    EXPECT_TRUE(list[3].InheritedClassName.isEmpty());
}

} // namespace
