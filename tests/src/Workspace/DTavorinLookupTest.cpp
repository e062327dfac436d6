#include "WorkspaceTestSupport.h"

#include "DataSet.h"
#include "Fields.h"
#include "PzDbLib.h"

#include <QMap>

namespace {

// Opening a dictionary that is kept in version control must leave its files
// as they are: the lookup lists are only completed, and their descriptions
// follow the interface language in memory.
class DTavorinLookupTest : public WorkspaceTest
{
protected:
    // Every file of the dictionary folder with its bytes, by relative path.
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(QDir(root).relativeFilePath(path), FileBytes(path));
        }
        return files;
    }
    // The paths that differ between two snapshots (added, removed or changed).
    static QStringList changed(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after)
    {
        QStringList paths;
        for (auto it = after.begin(); it != after.end(); ++it)
            if (!before.contains(it.key()) || before.value(it.key()) != it.value())
                paths << it.key();
        for (auto it = before.begin(); it != before.end(); ++it)
            if (!after.contains(it.key()))
                paths << it.key();
        return paths;
    }
    // The description the lookup data set shows for the record of that Id.
    static QString shown(TDataSet* dataSet, const QString& id)
    {
        if (!dataSet->Locate(QStringLiteral("Id"), Variant(id), {}))
            return QStringLiteral("<no record %1>").arg(id);
        return dataSet->FieldByName(QStringLiteral("Description"))->AsString();
    }
    void expectLookupsInCurrentLanguage()
    {
        EXPECT_EQ(shown(dm->tbType, QStringLiteral("1")), GetFieldTypeDescription(TFieldType::ftString));
        EXPECT_EQ(shown(dm->tbType, QStringLiteral("16")), GetFieldTypeDescription(TFieldType::ftMemo));
        EXPECT_EQ(shown(dm->tbKind, QStringLiteral("1")), GetFieldAccessDescription(1));
        EXPECT_EQ(shown(dm->tbTpTrigger, QStringLiteral("ACF")), GryGlobal::STR_TRG_BIU_AUTOCLASSFIELD());
        EXPECT_EQ(shown(dm->tbtpScripts, QStringLiteral("BCT")), GryGlobal::STR_SCRIPT_BEFORECREATETABLE());
    }
};

TEST_F(DTavorinLookupTest, OpeningInEitherLanguageWritesNoFile)
{
    const QMap<QString, QByteArray> before = snapshot();
    ASSERT_FALSE(before.isEmpty());
    for (const TAppLanguage language : {TAppLanguage::mlItalian, TAppLanguage::mlEnglish, TAppLanguage::mlItalian}) {
        SCOPED_TRACE(language == TAppLanguage::mlItalian ? "Italian" : "English");
        SetCurrentLanguage(language);
        openSample();
        expectLookupsInCurrentLanguage();
        // A field shows its type as the interface language names it.
        ASSERT_TRUE(locateTable(QStringLiteral("TCountry")));
        ASSERT_TRUE(dm->tbFields->Locate(QStringLiteral("FldPhName"), Variant(QStringLiteral("COUNTRYNAME")), {}));
        EXPECT_EQ(dm->tbFields->FieldByName(QStringLiteral("FldType.Description"))->AsString(),
                  GetFieldTypeDescription(TFieldType::ftString));
        EXPECT_FALSE(dm->isUpdatesPending());
        dm->CloseXMLRepository();
        EXPECT_EQ(changed(before, snapshot()), QStringList());
    }
}

// Looking at every table and its details, as the window's grids do, reads
// each record; reading must not mark anything for storing.
TEST_F(DTavorinLookupTest, ViewingEveryTableAndItsDetailsWritesNoFile)
{
    const QMap<QString, QByteArray> before = snapshot();
    openSample();
    auto readAll = [](TDataSet* dataSet) {
        int records = 0;
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next(), ++records)
            for (int i = 0; i < dataSet->Fields().Count(); ++i)
                (void)dataSet->Fields().Fields(i)->AsString();
        return records;
    };
    int fields = 0;
    for (dm->tbTables->First(); !dm->tbTables->Eof(); dm->tbTables->Next()) {
        fields += readAll(dm->tbFields);
        for (TDataSet* detail : std::initializer_list<TDataSet*>{dm->tbIndex, dm->tbRelations, dm->tbTriggers,
                                                                 dm->tbLayouts})
            readAll(detail);
    }
    EXPECT_GT(fields, 0);
    for (TDataSet* other : std::initializer_list<TDataSet*>{dm->tbModels, dm->tbStoredProc, dm->tbViews, dm->tbScripts})
        readAll(other);
    EXPECT_FALSE(dm->isUpdatesPending());
    dm->CloseXMLRepository();
    EXPECT_EQ(changed(before, snapshot()), QStringList());
}

TEST_F(DTavorinLookupTest, AMissingLookupIsAddedAndNothingElseIsWritten)
{
    struct Case
    {
        const char* file;
        const char* id;
        TPzPersaSelector* TdmTavorin::*dataSet;
    };
    const Case cases[] = {
        {"XMLFieldType/TDictFieldType.16.1.xml", "16", &TdmTavorin::tbType},
        {"XMLFieldKind/TDictFieldKind.1.1.xml", "1", &TdmTavorin::tbKind},
        {"XMLTriggerType/TDictTriggerType.ACF.1.xml", "ACF", &TdmTavorin::tbTpTrigger},
        {"XMLScriptType/TDictScriptType.BCT.1.xml", "BCT", &TdmTavorin::tbtpScripts},
    };
    SetCurrentLanguage(TAppLanguage::mlEnglish);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = QString::fromLatin1(c.file);
        ASSERT_TRUE(QFile::remove(root + file));
        const QMap<QString, QByteArray> before = snapshot();
        openSample();
        EXPECT_TRUE((dm->*c.dataSet)->Locate(QStringLiteral("Id"), Variant(QString::fromLatin1(c.id)), {}));
        expectLookupsInCurrentLanguage();
        dm->CloseXMLRepository();
        EXPECT_EQ(changed(before, snapshot()), QStringList{file});
        // The added object is stored as it is shown: in the language of the
        // interface that added it.
        const QString added = QString::fromUtf8(FileBytes(root + file));
        EXPECT_TRUE(added.contains(QStringLiteral("<Id>%1</Id>").arg(QString::fromLatin1(c.id)))) << added.toStdString();
    }
    EXPECT_TRUE(QString::fromUtf8(FileBytes(root + QString::fromLatin1(cases[0].file)))
                    .contains(QStringLiteral("<Description>Memo (notes)</Description>")));
}

} // namespace
