// A table whose fields would give two columns of one name is refused when
// its expected structure is derived, with the table and the column named.

#include "DictModelTestSupport.h"

#include "Exceptions.h"
#include "FieldDefs.h"
#include "StringList.h"

namespace {

class LeftOutPiecesDictionary : public DictStoreTest
{
protected:
    void SetUp() override
    {
        DictStoreTest::SetUp();
        makeTable(QStringLiteral("TPzPersaObject"));
    }
    void TearDown() override
    {
        table.reset();
        DataLanguages.clear();
        DictStoreTest::TearDown();
    }
    void makeOrders()
    {
        table = makeTable(QStringLiteral("TOrder"), QString(), false);
        table->SetTabPhName(QStringLiteral("ORDERS"));
        table->SetParentClassName(QStringLiteral("TPzPersaObject"));
        addField(table.get(), QStringLiteral("Id"))->SetFldLen(32);
    }
    TPersaObjectPtr<TDictTable> table;
};

TEST_F(LeftOutPiecesDictionary, TwoColumnsOfOneNameAreRefusedNamingTableAndColumn)
{
    struct Case
    {
        const char* name;
        const char* lgName;  // the second field, its physical name set below
        const char* phName;
        bool localized;
        bool forPersaObjects, multilanguage;
        const char* column;  // the duplicate; empty: no error
    };
    const Case cases[] = {
        // A field named like the framework's class column.
        {"class column", "Kind", "CLASS", false, true, false, "CLASS"},
        // ... and like the update counter.
        {"update counter", "Counter", "UpdateCount", false, true, false, "UPDATECOUNT"},
        // Without the framework's columns both names are free.
        {"class column, plain", "Kind", "CLASS", false, false, false, ""},
        // A field named like the language copy of a localised one.
        {"language copy", "EngTitle", "ENG_TITLE", false, true, true, "ENG_TITLE"},
        {"language copy, one language", "EngTitle", "ENG_TITLE", false, true, false, ""},
        // Two fields of one physical name, whatever the case.
        {"same physical name", "Id2", "id", false, false, false, "ID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeOrders();
        DataLanguages = QStringLiteral("ITA;ENG");
        TDictField* title = addField(table.get(), QStringLiteral("Title"));
        title->SetFldLen(40);
        title->SetFldLocalized(true);
        TDictField* second = addField(table.get(), QLatin1String(c.lgName));
        second->SetFldPhName(QLatin1String(c.phName));
        second->SetFldLen(10);

        TFieldDefs defs(nullptr);
        TStringList defaults;
        const QString column = QLatin1String(c.column);
        if (column.isEmpty()) {
            EXPECT_NO_THROW(BuildTableFieldDefs(table.get(), &defs, &defaults, c.forPersaObjects, c.multilanguage,
                                                false));
            EXPECT_EQ(defs.Count(), defaults.Count());
        } else {
            try {
                BuildTableFieldDefs(table.get(), &defs, &defaults, c.forPersaObjects, c.multilanguage, false);
                ADD_FAILURE() << "no error for the duplicate " << c.column;
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.Message(),
                          QStringLiteral("Duplicate field name '%1' in table ORDERS (class TOrder)").arg(column));
            }
            // The definitions made before the refusal are still paired
            // with their defaults.
            EXPECT_EQ(defs.Count(), defaults.Count());
        }
        table.reset();
    }
}

} // namespace
