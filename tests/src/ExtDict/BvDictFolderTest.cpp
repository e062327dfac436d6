/*
 * Opens a copy of a whole sample dictionary folder and checks that its objects are read correctly
 * and written back unchanged. The fixture lists the folder's files, and retrieveAll turns each
 * object file into an object of the class its name gives. The first test looks these objects up by
 * class and id and follows their links; the second stores them again and compares bytes. The third
 * bypasses the list and retrieves tables by name through the connector. Work is done on the copy,
 * so the fixture folder itself is only read.
 */
#include "ExtDictTestSupport.h"

#include "BvDictStoredProc.h"
#include "PzWin32.h"
#include "Reflection.h"
#include "TestEnvironment.h"

#include <QDirIterator>

#include <vector>

namespace {

using namespace DictGlobal;

// The older product's dictionary folder beside the tests (tests/data/extdict),
// copied whole into a temporary folder and opened there.
class ExtDictFolder : public ExtDictTest
{
protected:
    void SetUp() override
    {
        ExtDictTest::SetUp();
        // The store opened by the base class is closed before its folder is deleted; the copied
        // files then take its place and the store is opened again on them.
        closeStore();
        ASSERT_TRUE(QDir(root).removeRecursively());
        // The trailing slash matters: filesUnder cuts off exactly this many characters, which
        // leaves relative names that can be appended to either folder.
        fixture = TestDataDir() + QStringLiteral("/extdict/");
        files = filesUnder(fixture);
        for (const QString& name : files)
            writeFile(name, bytesOf(fixture + name));
        SetDictionaryPath(root);
        openStore();
    }
    void TearDown() override
    {
        // The retrieved objects are released first, while the connector they were read through
        // still exists.
        objects.clear();
        SetDictionaryPath(QString());
        ExtDictTest::TearDown();
    }
    // Returns paths relative to the folder. QDirIterator promises no order, so the list is sorted;
    // without that, two listings of equal folders could compare as different.
    static QStringList filesUnder(const QString& folder)
    {
        QStringList result;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            result << it.next().mid(folder.size());
        result.sort();
        return result;
    }
    // Every object file of the folder read through the class its name gives
    // ("TDictTable.ORDINI.1.xml" is the TBvDictTable ORDINI).
    void retrieveAll()
    {
        for (const QString& name : files) {
            // Files under SQL/ are texts and not objects, so no class can be derived from their
            // names. They remain in the list and are still compared byte for byte.
            if (name.startsWith(QLatin1String("SQL/")))
                continue;
            // The subfolder is dropped and the rest split at the dots: TDictTable.ORDINI.1.xml
            // gives TDictTable, ORDINI, 1 and xml. An id with a dot in it would give more than
            // four parts and fail here.
            const QStringList parts = name.section(QLatin1Char('/'), 1).split(QLatin1Char('.'));
            // A failed ASSERT leaves only this function, not the test that called it, so the
            // objects may then be incomplete.
            ASSERT_EQ(parts.size(), 4) << name.toStdString();
            ASSERT_TRUE(parts[0].startsWith(QLatin1String("TDict"))) << name.toStdString();
            // Dropping the leading T and adding TBv turns TDictTable into TBvDictTable.
            const QString className = QStringLiteral("TBv") + parts[0].mid(1);
            const TClassInfo* info = FindClass(className);
            ASSERT_TRUE(info) << className.toStdString();
            TPersaObjectPtr<TBvPersaObject> object(TBvPersaObject::Retrieve(*info, parts[1], false, false, connector.get()));
            ASSERT_TRUE(object) << name.toStdString();
            EXPECT_EQ(object->ClassName(), className);
            EXPECT_EQ(object->Id(), parts[1]);
            objects.push_back({name, std::move(object)});
        }
    }
    // Finds an object by id and class together. Objects of different classes may have the same id,
    // so a failed cast does not end the search. The result is null when nothing matches, and
    // otherwise still belongs to the objects list.
    template <class T>
    T* object(const QString& id)
    {
        for (auto& entry : objects)
            if (entry.second->Id() == id)
                if (auto* result = dynamic_cast<T*>(entry.second.get()))
                    return result;
        return nullptr;
    }

    QString fixture;
    QStringList files;
    // Each object is kept beside the relative name of the file it came from, so that the storing
    // test knows which file to remove and compare.
    std::vector<std::pair<QString, TPersaObjectPtr<TBvPersaObject>>> objects;
};

TEST_F(ExtDictFolder, EveryClassReadsFromTheFolder)
{
    retrieveAll();
    QSet<QString> classes;
    for (const auto& entry : objects)
        classes.insert(entry.second->ClassName());
    // The set must match exactly. Fields, indexes, relations and triggers are missing from it
    // because they are read as part of their table and reached through it.
    EXPECT_EQ(classes, (QSet<QString>{"TBvDictTable", "TBvDictFieldType", "TBvDictFieldKind", "TBvDictTriggerType",
                                      "TBvDictScriptType", "TBvDictStoredProc", "TBvDictScript", "TBvDictFunction",
                                      "TBvDictPackage", "TBvDictView", "TBvDictViewCheckStore"}));

    // The lookups: every field type and kind under its ordinal.
    struct TypeCase
    {
        const char* Id;
        int Ordinal;
    };
    // The first row has to name its type, since a list of bare braces would give the loop no
    // element type.
    for (const TypeCase& c : {TypeCase{"String", 1}, {"SmallInt", 2}, {"Integer", 3}, {"Boolean", 5}, {"Currency", 7},
                              {"BCD", 8}, {"Date", 9}, {"DateTime", 11}, {"Memo", 16}}) {
        TBvDictFieldType* type = object<TBvDictFieldType>(QLatin1String(c.Id));
        ASSERT_TRUE(type) << c.Id;
        EXPECT_EQ(type->FieldType(), c.Ordinal) << c.Id;
    }
    ASSERT_TRUE(object<TBvDictFieldKind>(QStringLiteral("Data")));
    EXPECT_EQ(object<TBvDictFieldKind>(QStringLiteral("Data"))->FieldKind(), 0);
    EXPECT_EQ(object<TBvDictFieldKind>(QStringLiteral("Lookup"))->FieldKind(), 2);
    ASSERT_TRUE(object<TBvDictTriggerType>(QStringLiteral("T")));
    EXPECT_EQ(object<TBvDictTriggerType>(QStringLiteral("T"))->Descriz(), QStringLiteral("Storicizzazione"));

    // Two related tables: their keys, the second index and the relation.
    TBvDictTable* clienti = object<TBvDictTable>(QStringLiteral("CLIENTI"));
    TBvDictTable* ordini = object<TBvDictTable>(QStringLiteral("ORDINI"));
    ASSERT_TRUE(clienti && ordini);
    EXPECT_EQ(clienti->DictFieldCount(), 4);
    EXPECT_EQ(ordini->DictFieldCount(), 6);
    ASSERT_EQ(ordini->DictIndexesCount(), 2);
    ASSERT_TRUE(ordini->GetPrimaryKey());
    EXPECT_EQ(ordini->GetPrimaryKey()->KeyLgName(), QStringLiteral("PK_ORDINI"));
    // The links back to the table must be restored on reading, not just the values.
    EXPECT_EQ(ordini->GetPrimaryKey()->OwnerTable(), ordini);
    EXPECT_TRUE(ordini->GetFieldByName(QStringLiteral("CDORD"))->FldRqd());
    TBvDictIndex* second = ordini->GetIndexByName(QStringLiteral("IX_ORDINI_CLIENTE"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->KeyFlds(), QStringLiteral("CDCLI;DTORD"));
    EXPECT_FALSE(second->KeyPrimary());
    // This static form needs no table object: it goes from the table's name to its key fields
    // through the connector.
    EXPECT_EQ(TBvDictTable::GetCampiChiave(QStringLiteral("CLIENTI"), connector.get()), QStringLiteral("CDCLI"));
    TBvDictRelation* relation = ordini->GetRelationByName(QStringLiteral("FK_ORDINI_CLIENTI"));
    ASSERT_TRUE(relation);
    EXPECT_EQ(relation->OwnerTable(), ordini);
    EXPECT_EQ(relation->RelLookTab(), QStringLiteral("CLIENTI"));
    EXPECT_EQ(relation->RelLgTFlds(), QStringLiteral("CDCLI"));
    EXPECT_EQ(relation->RelLkTFlds(), QStringLiteral("CDCLI"));
    EXPECT_TRUE(ordini->HasRelationships());

    // Dialect columns beside the generic one.
    TBvDictField* ragsoc = clienti->GetFieldByName(QStringLiteral("RAGSOC"));
    // RAGSOC has a generic length of 60, which MSSQL reports, and a separate Oracle length of 80.
    EXPECT_EQ(ragsoc->GetFldLength(TDBType::TDbMSSQL), 60);
    EXPECT_EQ(ragsoc->GetFldLength(TDBType::TDbOracle), 80);
    TBvDictField* fido = clienti->GetFieldByName(QStringLiteral("FIDO"));
    EXPECT_EQ(fido->FieldType(TDBType::TDbINTERBASE), 8);
    EXPECT_EQ(fido->GetFldPrecision(TDBType::TDbINTERBASE), 15);
    EXPECT_EQ(fido->GetFldDecimals(TDBType::TDbINTERBASE), 2);
    // The generic type of DTNASC is Date (9), but its Oracle column is DateTime (11).
    EXPECT_EQ(clienti->GetFieldByName(QStringLiteral("DTNASC"))->FieldType(TDBType::TDbOracle), 11);
    TBvDictField* importo = ordini->GetFieldByName(QStringLiteral("IMPORTO"));
    // Currency (7) on MSSQL becomes BCD (8) with 18 digits and 4 decimals on InterBase.
    EXPECT_EQ(importo->FieldType(TDBType::TDbMSSQL), 7);
    EXPECT_EQ(importo->FieldType(TDBType::TDbINTERBASE), 8);
    EXPECT_EQ(importo->GetFldPrecision(TDBType::TDbINTERBASE), 18);
    EXPECT_EQ(importo->GetFldDecimals(TDBType::TDbINTERBASE), 4);

    // The history trigger names its table and fields that exist there; the
    // audit trigger writes to the audit table.
    ASSERT_EQ(ordini->DictTriggerCount(), 2);
    TBvDictTrigger* history = ordini->GetTriggerByName(QStringLiteral("ST_ORDINI"));
    ASSERT_TRUE(history);
    EXPECT_TRUE(history->isTriggerStoricizza());
    EXPECT_EQ(history->OwnerTable(), ordini);
    EXPECT_EQ(history->TrgStLgTab(), QStringLiteral("ORDINI_ST"));
    TBvDictTable* historyTable = object<TBvDictTable>(QStringLiteral("ORDINI_ST"));
    ASSERT_TRUE(historyTable);
    // Each field the history trigger names must exist both in the source table and in the history
    // table, or the two would not correspond.
    for (const QString& name : history->GetTriggerStoricoFieldNames())
        EXPECT_TRUE(historyTable->GetFieldByName(name) && ordini->GetFieldByName(name)) << name.toStdString();
    EXPECT_EQ(history->GetTriggerStoricoFieldNames(), (QStringList{"CDORD", "IMPORTO"}));
    TBvDictTrigger* audit = ordini->GetTriggerByName(QStringLiteral("AU_UPDATE_ORDINI"));
    ASSERT_TRUE(audit);
    EXPECT_TRUE(audit->isTriggerAudit());
    ASSERT_TRUE(audit->TrgAuto());
    EXPECT_EQ(audit->TrgAuto()->Descriz(), QStringLiteral("Audit in modifica"));
    EXPECT_EQ(audit->TrgStLgTab(), QStringLiteral("BVAUDIT"));
    EXPECT_EQ(audit->GetTabellaTrigger(), QStringLiteral("INSERTED"));
    EXPECT_TRUE(object<TBvDictTable>(QStringLiteral("BVAUDIT")));

    // The program objects, inline and from their files.
    TBvDictStoredProc* proc = object<TBvDictStoredProc>(QStringLiteral("SP_ORDERS_TOTAL"));
    ASSERT_TRUE(proc);
    // The text is compared with its CRLF line ends, so a change of line breaks on reading would
    // show here.
    EXPECT_EQ(proc->GetSpContent(TDBType::TDbOracle),
              QStringLiteral("CREATE OR REPLACE PROCEDURE SP_ORDERS_TOTAL AS\r\nBEGIN\r\n  NULL;\r\nEND;"));
    TBvDictScript* script = object<TBvDictScript>(QStringLiteral("BCT_ORDERS"));
    ASSERT_TRUE(script && script->ScriptType());
    // This compares pointers: the script refers to the very object that was retrieved on its own,
    // not to an equal copy.
    EXPECT_EQ(script->ScriptType(), object<TBvDictScriptType>(QStringLiteral("BCT")));
}

// Each object, its file taken away, stored again: the folder is the fixture's
// byte for byte, with no file more or less.
TEST_F(ExtDictFolder, EveryObjectStoredAgainGivesTheFolderBytes)
{
    retrieveAll();
    // The fixed count also catches a retrieveAll that stopped early, which would otherwise let the
    // loop pass over fewer objects.
    ASSERT_EQ(objects.size(), 45u);
    for (auto& [name, stored] : objects) {
        // With the old file gone, the bytes compared below can only come from the new Store.
        ASSERT_TRUE(QFile::remove(root + name)) << name.toStdString();
        // Nothing was modified after reading, so the object is marked as changed by hand to have
        // it written.
        stored->SetIsChanged(true);
        ASSERT_NO_THROW(stored->Store(TPersaConflictAction::caFail)) << name.toStdString();
        EXPECT_EQ(bytesOf(root + name), bytesOf(fixture + name)) << name.toStdString();
    }
    // Comparing the lists finds files that were added under another name or lost.
    EXPECT_EQ(filesUnder(root), files);
    // The second pass runs after all the stores. It covers the SQL files, which the loop above
    // does not visit, and finds a file that a later Store altered after it had been checked.
    for (const QString& name : files)
        EXPECT_EQ(bytesOf(root + name), bytesOf(fixture + name)) << name.toStdString();
}

// What the class import asks of a table, name given in lower case.
TEST_F(ExtDictFolder, TheClassImportSequenceGivesTheExpectedValues)
{
    // Type is the ordinal of the generic type, as in the lookups of the first test: 1 for String,
    // 8 for BCD, 9 for Date.
    struct FieldCase
    {
        const char* Table;
        const char* Field;
        const char* Description;
        int Length, Decimals, Type;
    };
    const FieldCase cases[] = {
        {"clienti", "cdcli", "Codice cliente", 10, 0, 1},
        {"clienti", "ragsoc", "Company name", 60, 0, 1},
        {"clienti", "fido", "Fido", 0, 2, 8},
        {"clienti", "dtnasc", "Nato il", 0, 0, 9},
        {"ordini", "cdord", "Numero ordine", 0, 0, 3},
        {"ordini", "cdcli", "Customer code", 10, 0, 1},
        {"ordini", "dtord", "Data ordine", 0, 0, 11},
        {"ordini", "importo", "Importo", 0, 0, 7},
        {"ordini", "note", "Notes", 0, 0, 16},
        {"ordini", "evaso", "Evaso", 0, 0, 5},
        {"ordini_st", "importo", "Amount", 0, 0, 7},
    };
    struct TableCase
    {
        const char* Table;
        const char* Description;
    };
    // BVAUDIT has no rows among the field cases, so for it only the description and the unknown
    // field are checked.
    for (const TableCase& t : {TableCase{"clienti", "Clienti"}, {"ordini", "Ordini"}, {"ordini_st", "Storico ordini"},
                               {"bvaudit", "Registro delle modifiche"}}) {
        SCOPED_TRACE(t.Table);
        TPersaObjectPtr<TBvDictTable> table(
            TBvDictTable::Retrieve(QLatin1String(t.Table), false, false, connector.get()));
        ASSERT_TRUE(table);
        // The Italian description wins and the general one fills in when it is empty. That is why
        // the expected texts mix languages, such as "Codice cliente" and "Company name".
        const QString description = table->TabDescITA().isEmpty() ? table->TabDesc() : table->TabDescITA();
        EXPECT_EQ(description, QString::fromUtf8(t.Description));
        for (const FieldCase& c : cases) {
            if (qstrcmp(c.Table, t.Table) != 0)
                continue;
            TBvDictField* field = table->GetFieldByName(QLatin1String(c.Field));
            ASSERT_TRUE(field) << c.Field;
            const QString text = field->FldDescITA().isEmpty() ? field->FldDesc() : field->FldDescITA();
            EXPECT_EQ(text, QString::fromUtf8(c.Description)) << c.Field;
            EXPECT_EQ(field->FldLen(), c.Length) << c.Field;
            EXPECT_EQ(field->FldDec(), c.Decimals) << c.Field;
            // Asserted before use, because the next line goes through the pointer.
            ASSERT_TRUE(field->FldType()) << c.Field;
            EXPECT_EQ(field->FldType()->FieldType(), c.Type) << c.Field;
        }
        EXPECT_EQ(table->GetFieldByName(QStringLiteral("nofield")), nullptr);
    }
    // A table that is not in the folder gives a null result and no exception. The smart pointer
    // would give the object back if one were returned after all.
    EXPECT_FALSE(TPersaObjectPtr<TBvDictTable>(TBvDictTable::Retrieve(QStringLiteral("fornitori"), false, false, connector.get())));
}

} // namespace
