/*
 * Tests actions that work on data sets through a data source, and the data module that holds a
 * ready-made set of them with their icons. The fixture keeps two client data sets under one owner
 * but points the source at the first, so the second shows what the all-data-sets option takes in.
 * Tests change the data, call Update() to have the action work out Enabled again, and then execute
 * it. Answers to dialogs come from a queue or from a replaced dialog runner, so no user is needed.
 */
#include "DPzXActionResourcesVCL.h"
#include "PzXActnList.h"

#include "PzDbLib.h"
#include "PzLibMessages.h"

#include "ClientDataSet.h"
#include "DataSource.h"
#include "Dialogs.h"
#include "Forms.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A hint of its own wins. Otherwise the caption is used, followed by a space and the description
// if there is one: "Nuovo" and "cliente" give "Nuovo cliente".
TEST(PzActionTest, TheHintFallsBackOnCaptionAndDescription)
{
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* action = new TPzAction(owner.get());
    action->SetCaption(QStringLiteral("Nuovo"));
    struct TCase
    {
        const char* Hint;
        const char* Description;
        const char* Expected;
    };
    // One action goes through all the rows. The second works only if the fallback "Nuovo" read in
    // the first was computed and not stored as the hint.
    for (const TCase& c : {TCase{"", "", "Nuovo"}, TCase{"", "cliente", "Nuovo cliente"},
                           TCase{"Crea un cliente", "cliente", "Crea un cliente"}}) {
        action->SetHint(QString::fromLatin1(c.Hint));
        action->SetDescription(QString::fromLatin1(c.Description));
        EXPECT_EQ(action->Hint(), QString::fromLatin1(c.Expected)) << c.Expected;
    }
    TPzActionAccessControlOptions options;
    options.ManageEnabled = true;
    action->SetAccessControlOptions(&options);
    EXPECT_TRUE(action->AccessControlOptions()->ManageEnabled);
    // The flag arrived but the address differs: the action keeps a copy, so the caller's options
    // may go out of scope.
    EXPECT_NE(action->AccessControlOptions(), &options);
}

class ClientActionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Owner = std::make_unique<TComponent>(nullptr);
        Data = MakeData(QStringLiteral("Data"));
        Other = MakeData(QStringLiteral("Other"));
        Source = new TDataSource(Owner.get());
        Source->SetDataSet(Data);
        // The hook is shared by the whole program. It is reset before and after each test so that
        // queued answers and recorded dialogs do not carry over.
        TDialogTestHook::Reset();
    }
    void TearDown() override { TDialogTestHook::Reset(); }
    // The shared owner matters: it is how an action with AllDataSets can come upon a data set its
    // source does not point to.
    TClientDataSet* MakeData(const QString& name)
    {
        auto* cds = new TClientDataSet(Owner.get());
        cds->SetName(name);
        cds->FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
        cds->CreateDataSet();
        return cds;
    }
    // Works for any action class that takes an owner in its constructor and has SetDataSource. The
    // owner deletes the action, so tests keep plain pointers.
    template <class A>
    A* Make()
    {
        auto* a = new A(Owner.get());
        a->SetDataSource(Source);
        return a;
    }
    // Declared first and so destroyed last, after the owner and the data sets whose file names
    // point into it.
    QTemporaryDir Dir;
    std::unique_ptr<TComponent> Owner;
    TClientDataSet* Data = nullptr;
    TClientDataSet* Other = nullptr;
    TDataSource* Source = nullptr;
};

TEST_F(ClientActionFixture, ApplyNeedsChangesAndAPlaceToSendThem)
{
    auto* apply = Make<TPzClientDataSetApplyUpdates>();
    Data->AppendRecord({Variant(QStringLiteral("uno"))});
    // Confirms that a change is pending, so the disabled state below can only come from the
    // missing file name.
    ASSERT_GT(Data->ChangeCount(), 0);
    apply->Update();
    EXPECT_FALSE(apply->Enabled());
    Data->SetFileName(Dir.filePath(QStringLiteral("data.cds")));
    apply->Update();
    EXPECT_TRUE(apply->Enabled());
    // The changes and the file name are still there; a record open for editing is enough to
    // disable the action.
    Data->Edit();
    apply->Update();
    EXPECT_FALSE(apply->Enabled());
    Data->Cancel();
}

TEST_F(ClientActionFixture, WithAllDataSetsAnotherOwnedDataSetEnablesTheAction)
{
    auto* apply = Make<TPzClientDataSetApplyUpdates>();
    auto* cancel = Make<TPzClientDataSetCancelUpdates>();
    Other->SetFileName(Dir.filePath(QStringLiteral("other.cds")));
    // The pending change and the file name belong to Other alone. Data has neither, so the action
    // stays disabled until it looks beyond its own source.
    Other->AppendRecord({Variant(QStringLiteral("due"))});
    apply->Update();
    EXPECT_FALSE(apply->Enabled());
    apply->SetAllDataSets(true);
    cancel->SetAllDataSets(true);
    apply->Update();
    cancel->Update();
    EXPECT_TRUE(apply->Enabled());
    EXPECT_TRUE(cancel->Enabled());

    // Cancel changes asks first and does nothing unless the answer is Yes.
    TDialogTestHook::QueueAnswers({mrNo, mrYes});
    cancel->Execute();
    EXPECT_GT(Other->ChangeCount(), 0);
    EXPECT_EQ(TDialogTestHook::Recorded().last().Text, PzLibMessages::WARNING_CANCEL_UPDATES());
    cancel->Execute();
    EXPECT_EQ(Other->ChangeCount(), 0);
}

TEST_F(ClientActionFixture, SaveWritesXmlOnlyWhenTheFileNameSaysSo)
{
    auto* save = Make<TPzClientDataSetSaveToFile>();
    int before = 0;
    // The sender is the action and the target is the data source, not the data set behind it.
    save->BeforeExecute = [&](TObject* sender, TObject* target) {
        EXPECT_EQ(sender, save);
        EXPECT_EQ(target, Source);
        ++before;
    };
    Data->AppendRecord({Variant(QStringLiteral("uno"))});
    save->Update();
    EXPECT_FALSE(save->Enabled());
    // The target is passed directly although the action is disabled. The missing file name raises
    // the error after BeforeExecute has run, hence the count of 1.
    EXPECT_THROW(save->ExecuteTarget(Source), EDatabaseError);
    EXPECT_EQ(before, 1);

    struct TCase
    {
        QString Path;
        bool Xml;
    };
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("XMLdata")));
    // ".xml" anywhere in the file name is enough, in any case, so "Clienti.Xml.bak" is XML. The
    // letters in a folder name do not count, as "XMLdata/clienti.cds" shows.
    const TCase cases[] = {
        {Dir.filePath(QStringLiteral("clienti.xml")), true},
        {Dir.filePath(QStringLiteral("Clienti.Xml.bak")), true},
        {Dir.filePath(QStringLiteral("XMLdata/clienti.cds")), false},
    };
    for (const TCase& c : cases) {
        // The same flag is checked twice, against the format chosen for the name and against the
        // first five bytes really written.
        EXPECT_EQ(SaveFormatForFile(c.Path) == TDataPacketFormat::dfXMLUTF8, c.Xml) << c.Path.toStdString();
        Data->SetFileName(c.Path);
        save->Update();
        EXPECT_TRUE(save->Enabled());
        save->Execute();
        QFile file(c.Path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.Path.toStdString();
        EXPECT_EQ(file.read(5) == "<?xml", c.Xml) << c.Path.toStdString();
    }
    Data->SetFileName(QString());
}

TEST_F(ClientActionFixture, InsertAppendsOnRequestAfterBeforeExecute)
{
    Data->AppendRecord({Variant(QStringLiteral("uno"))});
    Data->AppendRecord({Variant(QStringLiteral("due"))});
    // Moving to the first record makes the two kinds of insertion differ: a plain insert would go
    // in ahead of the last record, and Last() would then find "due" instead of "tre".
    Data->First();
    auto* insert = Make<TPzDataSetInsert>();
    QStringList log;
    insert->BeforeExecute = [&](TObject*, TObject*) { log << QStringLiteral("before"); };
    insert->SetAppendRecord(true);
    insert->Execute();
    EXPECT_EQ(log, QStringList{QStringLiteral("before")});
    EXPECT_EQ(Data->State(), TDataSetState::dsInsert);
    Data->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("tre"));
    Data->Post();
    Data->Last();
    EXPECT_EQ(Data->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("tre"));
}

TEST_F(ClientActionFixture, SearchLocatesWithOrWithoutItsDialog)
{
    Data->AppendRecord({Variant(QStringLiteral("Rossi"))});
    Data->AppendRecord({Variant(QStringLiteral("Bianchi"))});
    auto* search = Make<TPzDataSetSearch>();
    search->Update();
    EXPECT_TRUE(search->Enabled());

    search->SetShowParamDialog(false);
    search->KeyFields = QStringLiteral("NAME");
    // "ros" finds "Rossi", so the search accepts part of a value and ignores case.
    search->KeyValues = Variant(QStringLiteral("ros"));
    search->Execute();
    EXPECT_TRUE(search->Found);
    EXPECT_EQ(Data->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Rossi"));
    search->KeyValues = Variant(QStringLiteral("Verdi"));
    search->Execute();
    // Without the dialog a miss is reported through Found and raises nothing; with the dialog,
    // below, it is an error.
    EXPECT_FALSE(search->Found);

    search->SetShowParamDialog(true);
    bool answer = true;
    // Stands in for the dialog: it fills in the request and returns whether the user confirmed. It
    // reads answer by reference, so changing the variable later turns the same runner into a
    // cancelled dialog.
    SetPzSearchDialogRunner([&](TPzDataSetSearch& action, TDataSet* ds, TPzSearchRequest& request) {
        EXPECT_EQ(&action, search);
        EXPECT_EQ(ds, Data);
        request.SearchField = QStringLiteral("NAME");
        request.SearchValue = QStringLiteral("Neri");
        return answer;
    });
    // Written out instead of EXPECT_THROW because the message is compared too.
    try {
        search->Execute();
        ADD_FAILURE() << "a search without a match fails";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), PzDbLibMessages::ERR_RICERCA_FALLITA());
    }
    answer = false;
    // The runner still writes "NAME" into the request, but returns false. A cancelled dialog must
    // not copy the request into the action.
    search->KeyFields = QStringLiteral("unchanged");
    search->Execute();
    EXPECT_EQ(search->KeyFields, QStringLiteral("unchanged"));
    // The runner refers to local variables of this test, so it has to be removed before they go
    // out of scope.
    SetPzSearchDialogRunner(nullptr);
}

TEST(ActionResourcesTest, TheModuleHoldsTranslatedDataSetActionsAndTheIcons)
{
    std::unique_ptr<TDmActionResources> module(CreateDataModule<TDmActionResources>(nullptr));
    EXPECT_EQ(module->PzDataSetFirst->Caption(), PzLibMessages::NAVIGATOR_FIRST());
    EXPECT_EQ(module->PzDataSetFirst->Hint(), PzLibMessages::NAVIGATOR_FIRST_HINT());
    EXPECT_EQ(module->PzClientDataSetSaveToFile->Caption(), PzLibMessages::SAVE_TO_FILE());
    EXPECT_EQ(module->PzModalResultOK->Hint(), QStringLiteral("Confirm and close"));
    EXPECT_EQ(module->PzCreate->ShortCut(), 16500);
    EXPECT_EQ(module->PzDataSetSearch->ShortCut(), 4146);
    // The stored shortcut number is kept unchanged even though it converts to no key sequence.
    EXPECT_TRUE(ShortCutToKeySequence(module->PzDataSetSearch->ShortCut()).isEmpty());
    EXPECT_EQ(module->ActionList->ActionCount(), 20);
    EXPECT_EQ(module->PzDataSetSearch->Category(), QStringLiteral("PzDataSet"));
    // Compared through the icon's name, so the test holds when icons are added or reordered.
    EXPECT_EQ(module->PzDataSetSearch->ImageIndex(),
              module->SVGImageCollection->IndexOfName(QStringLiteral("magnify")));

    const QStringList& names = ActionResourceIconNames();
    EXPECT_EQ(module->SVGImageCollection->Count(), names.size());
    // The name occurs more than once in the list. Repeated names keep their own places, which is
    // why the counts agree, and a lookup by name must return the first.
    const int firstExport = int(names.indexOf(QStringLiteral("file-export")));
    EXPECT_LT(firstExport, int(names.lastIndexOf(QStringLiteral("file-export"))));
    EXPECT_EQ(module->SVGImageCollection->IndexOfName(QStringLiteral("file-export")), firstExport);
    EXPECT_EQ(module->ImagesSVG->Count(), 25);

    // Icons grow with the resolution.
    module->DpiChanged(nullptr, 96, 144);
    // 24 pixels at 96 dpi times 144/96 gives 36; the change back must return exactly to 24.
    EXPECT_EQ(module->ImageList()->Size(), 36);
    module->DpiChanged(nullptr, 144, 96);
    EXPECT_EQ(module->ImageList()->Size(), 24);
}

TEST(ActionResourcesTest, TheSingletonIsMadeOnce)
{
    TSvgIconImageList* collection = TDmActionResources::GetSingletonActionImageCollection();
    EXPECT_EQ(TDmActionResources::GetSingletonActionImageCollection(), collection);
    EXPECT_EQ(TDmActionResources::GetSingletonActionImageList(), TDmActionResources::Singleton()->ImageList());
    // With no owner, no other component destroys the shared module along with itself.
    EXPECT_EQ(TDmActionResources::Singleton()->Owner(), nullptr);
}

} // namespace
