#include "WorkspaceTestSupport.h"

#include "DataSet.h"
#include "Fields.h"

namespace {

class DTavorinMemoTest : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        SetCurrentLanguage(TAppLanguage::mlItalian);
        openSample();
    }
};

} // namespace

// A stored SQL body reads through the views' memo field as the text of its file.
TEST_F(DTavorinMemoTest, AViewBodyReadsAsItsStoredText)
{
    ASSERT_TRUE(locateModule(QStringLiteral("MBilling")));
    ASSERT_TRUE(dm->tbViews->Locate(QStringLiteral("ViLgName"), Variant(QStringLiteral("V_OPEN_INVOICES")), {}));
    TField* body = dm->tbViews->FieldByName(QStringLiteral("ViIb"));
    ASSERT_TRUE(dynamic_cast<TMemoField*>(body));
    EXPECT_EQ(body->AsString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
              QStringLiteral("CREATE VIEW V_OPEN_INVOICES AS\nSELECT * FROM INVOICE WHERE PAID = 0"));
}

// A note typed into a table's memo field is stored as its UTF-8 text: the
// file changes by that element only and holds no NUL.
TEST_F(DTavorinMemoTest, ANotePostedThroughTheMemoFieldIsStoredAsUtf8Text)
{
    const QString file = root + QStringLiteral("XMLClasses/TDictTable.TCOUNTRY.1.xml");
    const QString note = QStringLiteral("Perch\u00e9 \u20ac: codici ISO\r\nseconda riga");
    ASSERT_TRUE(locateTable(QStringLiteral("TCountry")));
    dm->tbTables->Edit();
    dm->tbTables->FieldByName(QStringLiteral("Note"))->SetAsString(note);
    dm->tbTables->Post();
    const QByteArray stored = FileBytes(file);
    EXPECT_FALSE(stored.contains('\0'));
    EXPECT_EQ(stored, FileBytes(QStringLiteral(TAVORIN_TEST_DATA "/src/Workspace/TDictTable.TCOUNTRY.note.xml")));
    EXPECT_EQ(dm->tbTables->FieldByName(QStringLiteral("Note"))->AsString(), note);

    // Read back from the file by a fresh workspace.
    delete dm;
    dm = CreateDataModule<TdmTavorin>(nullptr);
    openSample();
    ASSERT_TRUE(locateTable(QStringLiteral("TCountry")));
    EXPECT_EQ(dm->tbTables->FieldByName(QStringLiteral("Note"))->AsString(), note);
}
