/*
 * Exercises the workspace's data module on a sample dictionary that SetUp opens for each test:
 * container fields made virtual, lookups by physical name, trigger and layout queries, help
 * numbers, and the cloning of a table. Changes go through dm or its data sets; results are read
 * from those data sets, from objects retrieved again with table(), or from the XML files below
 * root. The language is set before the sample opens, and the yes/no texts expected here are the
 * Italian ones.
 */
#include "WorkspaceTestSupport.h"

#include "DictModel.h"
#include "Exceptions.h"
#include "ClientDataSet.h"
#include "Fields.h"
#include "Format.h"

namespace {

class DTavorinMiscTest : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        SetCurrentLanguage(TAppLanguage::mlItalian);
        openSample();
    }
    // The id is the upper-case class name, and the caller owns the result. Tests call this again
    // after a change instead of relying on an object taken earlier.
    TPersaObjectPtr<TDictTable> table(const QString& id)
    {
        return TPersaObjectPtr<TDictTable>(TDictTable::Retrieve(id, false, true, dm->icDictXML));
    }
};

TEST_F(DTavorinMiscTest, ContainersBecomeVirtualAndAStopEndsTheRun)
{
    // A callback that answers false ends the run, and the run answers false as well. LINES still
    // has kind 0 afterwards, so the second run below starts from an unconverted field.
    EXPECT_FALSE(dm->UpdateContainersToVirtual([](const QString&, int) { return false; }));
    EXPECT_EQ(table(QStringLiteral("TORDER"))->GetFieldByPhName(QStringLiteral("LINES"))->FieldKind(), 0);
    QStringList steps;
    EXPECT_TRUE(dm->UpdateContainersToVirtual([&](const QString& text, int) {
        steps << text;
        return true;
    }));
    // Counts the callback's calls over the whole sample, so the number belongs to the sample's
    // content.
    EXPECT_EQ(steps.size(), 12);
    auto order = table(QStringLiteral("TORDER"));
    EXPECT_EQ(order->GetFieldByPhName(QStringLiteral("LINES"))->FieldKind(), 1);
    EXPECT_TRUE(order->GetFieldByPhName(QStringLiteral("LINES"))->IsVirtualContainer());
    EXPECT_EQ(order->GetFieldByPhName(QStringLiteral("SHIPMENTS"))->FieldKind(), 1);
    // The file is read too, so the change must have reached the disk. A lower bound leaves room
    // for other elements with the same text.
    EXPECT_TRUE(FileBytes(root + QStringLiteral("XMLClasses/TDictTable.TORDER.1.xml")).count("<Id>1</Id>") >= 2);
}

TEST_F(DTavorinMiscTest, LookupsByPhysicalNameAndSmallHelpers)
{
    // The name is found in lower case too; an unknown one gives an empty string, not an error.
    EXPECT_EQ(dm->GetClassName(QStringLiteral("country")), QStringLiteral("TCountry"));
    EXPECT_EQ(dm->GetClassName(QStringLiteral("NOTHING")), QString());
    // Starts at -1 so that the 0 checked below must have been written by the call. A width of 0
    // still comes with true; an unknown table is told by the false result.
    int width = -1;
    EXPECT_TRUE(dm->GetTableDXLength(QStringLiteral("TCOUNTRY"), width));
    EXPECT_EQ(width, 0);
    EXPECT_FALSE(dm->GetTableDXLength(QStringLiteral("TNOTHING"), width));
    EXPECT_EQ(TdmTavorin::DecodeTrueFalse(true), QStringLiteral("Sì"));
    EXPECT_EQ(TdmTavorin::DecodeTrueFalse(false), QStringLiteral("No"));
    EXPECT_TRUE(dm->isTableGroupDataSet(dm->tbLayouts));
    EXPECT_FALSE(dm->isTableGroupDataSet(dm->tbViews));

    TClientDataSet flags;
    flags.FieldDefs().Add(QStringLiteral("FLAG"), TFieldType::ftString, 1);
    flags.CreateDataSet();
    struct Case
    {
        const char* value;
        bool display;
        const char* expected;
    };
    // For display, T and F become words and any other letter passes unchanged; without display
    // even T stays as stored.
    const Case cases[] = {{"T", true, "Sì"}, {"F", true, "No"}, {"X", true, "X"}, {"T", false, "T"}};
    for (const Case& c : cases) {
        flags.Append();
        flags.FieldByName(QStringLiteral("FLAG"))->SetAsString(QString::fromLatin1(c.value));
        flags.Post();
        QString text;
        TdmTavorin::FLAGGetText(flags.FieldByName(QStringLiteral("FLAG")), text, c.display);
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.value;
    }
}

TEST_F(DTavorinMiscTest, TriggersLayoutsAndNotifications)
{
    int scrolls = 0, posts = 0;
    dm->NotifyDataSetScroll = [&](TDataSet*) { ++scrolls; };
    // The comparison adds 1 only for a post of tbTables, so posts of other data sets do not
    // disturb the count.
    dm->NotifyDataSetPost = [&](TDataSet* d) { posts += d == dm->tbTables; };
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    EXPECT_GT(scrolls, 0);
    // isTriggerAuto takes no argument and answers for the row the cursor is on, so each Locate has
    // to succeed before it is asked.
    ASSERT_TRUE(dm->tbTriggers->Locate(QStringLiteral("TrgName"), Variant(QStringLiteral("ORDERS_NUMBER_BI")), {}));
    EXPECT_FALSE(dm->isTriggerAuto());
    ASSERT_TRUE(dm->tbTriggers->Locate(QStringLiteral("TrgName"), Variant(QStringLiteral("ORDERS_ACF")), {}));
    EXPECT_TRUE(dm->isTriggerAuto());
    dm->tbTables->Edit();
    dm->tbTables->FieldByName(QStringLiteral("Note"))->SetAsString(QStringLiteral("noted"));
    dm->tbTables->Post();
    EXPECT_EQ(posts, 1);

    // The help numbers of the parts follow the table's.
    auto order = table(QStringLiteral("TORDER"));
    dm->AssignIdHelp();
    auto renumbered = table(QStringLiteral("TORDER"));
    // A table with help number 12 would give its first field 12 * 10000 + 1 = 120001.
    EXPECT_EQ(renumbered->GetDictFields(0)->Id_help(), renumbered->Id_help() * 10000 + 1);

    ASSERT_TRUE(locateTable(QStringLiteral("TCustomer")));
    ASSERT_TRUE(dm->tbLayouts->Locate(QStringLiteral("LayLgName"), Variant(QStringLiteral("TCustomer_M")), {}));
    EXPECT_TRUE(dm->isLayoutObjectMappa());
    EXPECT_FALSE(dm->isLayoutObjectElenco());
    // After a delete the cursor goes to the remembered layout, when it exists.
    dm->LastLayLgName = QStringLiteral("TCustomer_E");
    dm->tbLayouts->Delete();
    // The remembered name serves one deletion only: it is cleared once the cursor has moved there.
    EXPECT_TRUE(dm->LastLayLgName.isEmpty());
    EXPECT_EQ(dm->tbLayouts->FieldByName(QStringLiteral("LayLgName"))->AsString(), QStringLiteral("TCustomer_E"));
    EXPECT_EQ(table(QStringLiteral("TCUSTOMER"))->DictLayoutCount(), 1);
}

TEST_F(DTavorinMiscTest, ACloneIsANewTableInEditState)
{
    ASSERT_TRUE(locateTable(QStringLiteral("TCountry")));
    const int count = dm->tbTables->RecordCount();
    // No Edit call is needed: the copy becomes the current row, already in edit and already
    // counted, with its fields copied and its physical name left empty.
    dm->CloneEditCurrentTable();
    EXPECT_EQ(dm->tbTables->State(), TDataSetState::dsEdit);
    EXPECT_EQ(dm->tbTables->RecordCount(), count + 1);
    EXPECT_EQ(dm->tbTables->FieldByName(QStringLiteral("TabPhName"))->AsString(), QString());
    EXPECT_EQ(dm->CurrentTable()->DictFieldCount(), 4);
    dm->tbTables->Cancel();
}

TEST_F(DTavorinMiscTest, ACloneUnderTheOriginalsNameIsRefusedByNameAndACancelledOneLeavesTheList)
{
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    const QString file = root + QStringLiteral("XMLClasses/TDictTable.TORDER.1.xml");
    const QByteArray original = FileBytes(file);
    const int count = dm->tbTables->RecordCount();
    dm->CloneEditCurrentTable();
    // Only the physical name is changed; the class name is still TOrder, which is what the post
    // trips over.
    dm->tbTables->FieldByName(QStringLiteral("TabPhName"))->SetAsString(QStringLiteral("ORDERCOPY"));
    // Still named as the original: refused by the name, the copy stays in edit.
    ExpectRaisesWith<EPersaError>([&] { dm->tbTables->Post(); },
                                  {Format(GryGlobal::ERR_NOME_TABELLA_ESISTENTE(), {QStringLiteral("TOrder")})});
    EXPECT_EQ(dm->tbTables->State(), TDataSetState::dsEdit);
    // A copy stored as TOrder would have gone to this same file, so equal bytes show that the
    // refused post wrote nothing.
    EXPECT_EQ(FileBytes(file), original);

    // Cancelled: the copy is gone and the original is current and editable.
    dm->tbTables->Cancel();
    EXPECT_EQ(dm->tbTables->RecordCount(), count);
    ASSERT_TRUE(dm->CurrentTable());
    // Tells the stored original from the copy, which was never stored.
    EXPECT_TRUE(dm->CurrentTable()->IsPersistent());
    EXPECT_EQ(dm->tbTables->FieldByName(QStringLiteral("TabPhName"))->AsString(), QStringLiteral("ORDERS"));
    dm->tbTables->Edit();
    dm->tbTables->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Checked orders"));
    dm->tbTables->Post();
    EXPECT_TRUE(FileBytes(file).contains("<Description>Checked orders</Description>"));

    // Renamed, the copy is stored as a table of its own.
    dm->CloneEditCurrentTable();
    dm->tbTables->FieldByName(QStringLiteral("TabLgName"))->SetAsString(QStringLiteral("TOrderCopy"));
    dm->tbTables->FieldByName(QStringLiteral("TabPhName"))->SetAsString(QStringLiteral("ORDERCOPY"));
    dm->tbTables->Post();
    EXPECT_EQ(dm->tbTables->RecordCount(), count + 1);
    // The file is named after the upper-cased class name: TOrderCopy gives
    // TDictTable.TORDERCOPY.1.xml.
    EXPECT_TRUE(FileBytes(root + QStringLiteral("XMLClasses/TDictTable.TORDERCOPY.1.xml"))
                    .contains("<TabPhName>ORDERCOPY</TabPhName>"));
}

} // namespace
