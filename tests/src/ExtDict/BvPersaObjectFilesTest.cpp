/*
 * Checks how file names with a path macro expand and collapse, how an object's XML file is named
 * and aged around a store, and which attributes a class lists per category. Each test gets its own
 * temporary dictionary from the fixture.
 */
#include "ExtDictTestSupport.h"

#include "PzWin32.h"
#include "StringList.h"

namespace {

class ExtDictFiles : public ExtDictTest
{
};

TEST_F(ExtDictFiles, FileNamesKeepMacrosAndExpandBack)
{
    SetDictionaryPath(root);
    // The macro is followed by a backslash and root already ends in a slash, yet the expanded name
    // has single forward slashes throughout.
    const QString stored = QStringLiteral("{DictionaryPath}\\SQL\\TR_A.sql");
    EXPECT_EQ(ExpandFileNameMacros(stored), root + QStringLiteral("SQL/TR_A.sql"));
    const QString collapsed = CollapseFileNameMacros(root + QStringLiteral("SQL/TR_A.sql"));
    EXPECT_TRUE(collapsed.startsWith(QLatin1Char('{'))) << collapsed.toStdString();
    EXPECT_EQ(ExpandFileNameMacros(collapsed), root + QStringLiteral("SQL/TR_A.sql"));
    SetDictionaryPath(QString());
    struct Case
    {
        // Only the last extension goes, so P.K.sql gives P.K, and a dot in a folder name, as in
        // /a.b/c, is left out of account.
        const char* name;
        const char* expected;
    } cases[] = {{"/a/b/TR_X.sql", "TR_X"}, {"C:\\dir\\P.K.sql", "P.K"}, {"NOEXT", "NOEXT"}, {"/a.b/c", "c"}};
    for (const Case& c : cases)
        EXPECT_EQ(ExtractFileNameNoExt(QLatin1String(c.name)), QLatin1String(c.expected)) << c.name;
}

TEST_F(ExtDictFiles, ObjectFilesAndTheirAge)
{
    TPersaObjectPtr<TBvDictTable> table(newTable(QStringLiteral("AGED")));
    EXPECT_EQ(table->GetObjectFileName(accessor), root + QStringLiteral("TABLES/TDictTable.AGED.1.xml"));
    // Without a file the age is 0; a file written just now gives more than 40000, so the value is
    // a point in time, not an elapsed span.
    EXPECT_EQ(table->GetObjectFileAge(accessor, TDBType::TDbMSSQL), 0);
    EXPECT_FALSE(table->IsNewerThan(TDBType::TDbMSSQL, accessor, 1));
    table->Store(TPersaConflictAction::caFail);
    EXPECT_GT(table->GetObjectFileAge(accessor, TDBType::TDbMSSQL), 40000);
    EXPECT_TRUE(table->IsNewerThan(TDBType::TDbMSSQL, accessor, 1));
}

TEST_F(ExtDictFiles, AttributeListsByCategory)
{
    TStringList list;
    TBvPersaObject::GetAttributeList(TBvDictTable::ClassInfo(), TSet<TPersaAttributeCategory>{TPersaAttributeCategory::acContainer}, &list);
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.Strings(i);
    EXPECT_EQ(names, (QStringList{"DictFields", "DictIndexes", "DictRelations", "DictTriggers"}));
    TBvPersaObject::GetAttributeList(TBvDictField::ClassInfo(), TSet<TPersaAttributeCategory>{TPersaAttributeCategory::acElement}, &list);
    EXPECT_EQ(list.Count(), 5);
}

} // namespace
