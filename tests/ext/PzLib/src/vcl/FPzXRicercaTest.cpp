/*
 * Drives the search dialog TfmRicerca from the outside, through the TPzDataSetSearch action, over
 * data sets held in memory. The fixture installs the dialog runner and links a small people table
 * to the action through a data source. RunSearch queues a callback that works the dialog while
 * ExecuteTarget waits for it to end. The choices made land in the action's KeyFields, KeyValues
 * and Options, and the next search fills the dialog from them, so the order of searches within a
 * test matters.
 */
#include "FPzXRicercaVCL.h"

#include "PzDbLib.h"
#include "PzLibMessages.h"

#include "ClientDataSet.h"
#include "DataSource.h"
#include "Fields.h"
#include "Forms.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A data set of people with a blob, a lookup and an internal-calculated
// field, and the search action over it.
class SearchDialogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The runner is global to the process, not part of the fixture, which is why TearDown sets
        // it back to null.
        InstallPzSearchDialog();
        Towns.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
        Towns.FieldDefs().Add(QStringLiteral("TOWNNAME"), TFieldType::ftString, 20);
        Towns.CreateDataSet();
        Towns.AppendRecord({Variant(1), Variant(QStringLiteral("Roma"))});

        // Name and kind are set before the field joins the data set. The field comes back so that
        // a call can go on to set what is special about it.
        auto add = [this](TField* field, const char* name, TFieldKind kind = TFieldKind::fkData) {
            field->SetFieldName(QString::fromLatin1(name));
            field->SetFieldKind(kind);
            field->SetDataSet(&People);
            return field;
        };
        add(new TStringField, "CODE");
        // The label differs from the field name so that the tests can tell the two apart: the
        // dialog lists "Surname" while KeyFields receives "NAME".
        add(new TStringField, "NAME")->SetDisplayLabel(QStringLiteral("Surname"));
        add(new TMemoField, "NOTES");
        add(new TIntegerField, "TOWNID");
        // TOWN takes its value from Towns, matching TOWNID with ID and showing TOWNNAME. The rows
        // below leave TOWNID unset; the field is here to be left out of the dialog's list.
        auto* town = static_cast<TStringField*>(add(new TStringField, "TOWN", TFieldKind::fkLookup));
        town->SetLookupDataSet(&Towns);
        town->SetKeyFields(QStringLiteral("TOWNID"));
        town->SetLookupKeyFields(QStringLiteral("ID"));
        town->SetLookupResultField(QStringLiteral("TOWNNAME"));
        People.CreateDataSet();
        // Rossi stands before Rossini on purpose: a partial "ROSS" stops at the first, while an
        // exact "Rossini" has to pass it.
        for (const auto& [code, name] : {std::pair{"A1", "Bianchi"}, std::pair{"B2", "Rossi"},
                                         std::pair{"C3", "Rossini"}, std::pair{"D4", "Verdi"}}) {
            People.Append();
            People.FieldByName(QStringLiteral("CODE"))->SetAsString(QString::fromLatin1(code));
            People.FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromLatin1(name));
            People.Post();
        }
        People.First();
        Source.SetDataSet(&People);
        Search = std::make_unique<TPzDataSetSearch>(nullptr);
    }
    void TearDown() override { SetPzSearchDialogRunner(nullptr); }

    // Runs the search; `answer` works the dialog while it is open.
    void RunSearch(std::function<void(TfmRicerca*)> answer)
    {
        // Queued before the search starts, because ExecuteTarget returns only after the dialog has
        // ended. The zero timer fires when the dialog's own event loop runs.
        QTimer::singleShot(0, [answer = std::move(answer)] {
            auto* dialog = dynamic_cast<TfmRicerca*>(Screen->ActiveForm());
            if (!dialog) {
                ADD_FAILURE() << "the search dialog is not open";
                // Some other modal window would keep ExecuteTarget waiting for good, so it is
                // closed after the failure is noted.
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
                return;
            }
            // Keyboard focus belongs to the active window. The events are processed first so that
            // the activation has taken effect before `answer` checks focus or types.
            QApplication::setActiveWindow(dialog->Widget());
            QCoreApplication::processEvents();
            answer(dialog);
        });
        Search->ExecuteTarget(&Source);
    }
    QString Name() const { return People.FieldByName(QStringLiteral("NAME"))->AsString(); }

    // Members are destroyed in reverse order: the action goes first and Towns last, after the
    // people whose lookup field points to it.
    TClientDataSet Towns;
    TClientDataSet People;
    TDataSource Source{nullptr};
    std::unique_ptr<TPzDataSetSearch> Search;
};

TEST_F(SearchDialogFixture, TheDialogsChoicesLocateARowAndComeBackNextTime)
{
    // Filled while the dialog is open and checked after it has gone.
    QStringList listed;
    RunSearch([&](TfmRicerca* dialog) {
        for (int i = 0; i < dialog->cbFieldsMaster->Items()->Count(); ++i)
            listed << dialog->cbFieldsMaster->Items()->Strings(i);
        EXPECT_EQ(dialog->cbFieldsMaster->ItemIndex(), 0);
        // The default options: both boxes unchecked.
        EXPECT_FALSE(dialog->cbCaseSensitive->Checked());
        EXPECT_FALSE(dialog->cbExactKey->Checked());
        EXPECT_TRUE(dialog->edRicercaMaster->Focused());
        EXPECT_EQ(dialog->edRicercaMaster->BoundCaption(), PzLibMessages::STR_SEARCH_VALUE());
        QTest::keyClicks(dialog->edRicercaMaster->EditWidget(), QStringLiteral("ROSS"));
        // One step down from index 0 moves from CODE to Surname; the Return that follows runs the
        // search and ends the dialog.
        QTest::keyClick(dialog->cbFieldsMaster->ComboWidget(), Qt::Key_Down);
        QTest::keyClick(dialog->edRicercaMaster->EditWidget(), Qt::Key_Return);
    });
    // The memo NOTES and the lookup TOWN are missing from the list. TOWNID has no label of its own
    // and shows its name.
    EXPECT_EQ(listed, QStringList({QStringLiteral("CODE"), QStringLiteral("Surname"), QStringLiteral("TOWNID")}));
    EXPECT_TRUE(Search->Found);
    EXPECT_EQ(Name(), QStringLiteral("Rossi"));
    EXPECT_EQ(Search->KeyFields, QStringLiteral("NAME"));
    EXPECT_EQ(Search->KeyValues.ToString(), QStringLiteral("ROSS"));
    // The boxes and the options are opposites: an unchecked "case sensitive" gives
    // loCaseInsensitive, an unchecked "exact key" gives loPartialKey.
    EXPECT_EQ(Search->Options,
              TLocateOptions({TLocateOption::loCaseInsensitive, TLocateOption::loPartialKey}));

    // The second search opens with the value and the field chosen; exact
    // and case-sensitive this time.
    People.First();
    RunSearch([&](TfmRicerca* dialog) {
        EXPECT_EQ(dialog->edRicercaMaster->Text(), QStringLiteral("ROSS"));
        EXPECT_EQ(dialog->cbFieldsMaster->Text(), QStringLiteral("Surname"));
        // All four letters of "ROSS" are selected, so the typing below replaces them instead of
        // giving "ROSSRossini".
        EXPECT_EQ(dialog->edRicercaMaster->SelLength(), 4);
        QTest::keyClicks(dialog->edRicercaMaster->EditWidget(), QStringLiteral("Rossini"));
        dialog->cbCaseSensitive->SetChecked(true);
        dialog->cbExactKey->SetChecked(true);
        QTest::keyClick(dialog->edRicercaMaster->EditWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(Name(), QStringLiteral("Rossini"));
    EXPECT_TRUE(Search->Options.IsEmpty());

    // A case-sensitive miss raises the not-found error; the row stays.
    try {
        RunSearch([&](TfmRicerca* dialog) {
            EXPECT_TRUE(dialog->cbCaseSensitive->Checked());
            EXPECT_TRUE(dialog->cbExactKey->Checked());
            // Differs from the row "Rossi" in its first letter's case alone, so it can miss only
            // while the remembered case-sensitive choice holds.
            dialog->edRicercaMaster->SetText(QStringLiteral("rossi"));
            QTest::keyClick(dialog->edRicercaMaster->EditWidget(), Qt::Key_Return);
        });
        ADD_FAILURE() << "a search without a match fails";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), PzDbLibMessages::ERR_RICERCA_FALLITA());
    }
    EXPECT_EQ(Name(), QStringLiteral("Rossini"));
}

TEST_F(SearchDialogFixture, CloseButtonAndClosingTheWindowEndTheSearchWithoutMoving)
{
    // Starting on Verdi makes a move to Bianchi visible, should closing the dialog run the search
    // after all.
    People.Last();
    RunSearch([](TfmRicerca* dialog) {
        dialog->edRicercaMaster->SetText(QStringLiteral("Bianchi"));
        dialog->bbChiudi->Click();
    });
    EXPECT_EQ(Name(), QStringLiteral("Verdi"));
    EXPECT_TRUE(Search->KeyFields.isEmpty());
    RunSearch([](TfmRicerca* dialog) {
        dialog->edRicercaMaster->SetText(QStringLiteral("Bianchi"));
        dialog->Close();
    });
    EXPECT_EQ(Name(), QStringLiteral("Verdi"));
}

TEST_F(SearchDialogFixture, AFieldOfAnotherDataSetOrNoFieldsSelectsFirstOrNothing)
{
    // Created without an owner and never run as a dialog; the unique_ptr frees it, and its methods
    // are called directly.
    TfmRicerca* dialog = NewForm<TfmRicerca>(nullptr);
    std::unique_ptr<TfmRicerca> owner(dialog);
    TClientDataSet empty;
    empty.FieldDefs().Add(QStringLiteral("BLOB"), TFieldType::ftBlob);
    empty.CreateDataSet();
    TfmRicerca::SetSearchFields(&empty, dialog->cbFieldsMaster);
    EXPECT_EQ(dialog->cbFieldsMaster->Items()->Count(), 0);
    EXPECT_EQ(dialog->cbFieldsMaster->ItemIndex(), -1);

    // Internal-calculated fields are searched, calculated ones not.
    TClientDataSet kinds;
    // These fields are attached to a data set that is never created or opened, so the list has to
    // come from the field objects alone.
    for (const auto& [name, kind] : {std::pair{"PLAIN", TFieldKind::fkData}, std::pair{"CALC", TFieldKind::fkCalculated},
                                     std::pair{"INTERNAL", TFieldKind::fkInternalCalc}}) {
        auto* field = new TStringField;
        field->SetFieldName(QString::fromLatin1(name));
        field->SetFieldKind(kind);
        field->SetDataSet(&kinds);
    }
    TfmRicerca::SetSearchFields(&kinds, dialog->cbFieldsMaster);
    EXPECT_EQ(dialog->cbFieldsMaster->Items()->Text(), QStringLiteral("PLAIN\r\nINTERNAL\r\n"));
    // Each entry carries its field as the object. CALC is skipped, so INTERNAL moves up from place
    // 2 to place 1.
    EXPECT_EQ(dialog->cbFieldsMaster->Items()->Objects(1), kinds.FindField(QStringLiteral("INTERNAL")));

    // FormShow reads the action and the data set, so both are set before it. No field is called
    // MISSING, and the choice falls back to index 0.
    dialog->PzDataSetSearch = Search.get();
    dialog->DataSet = &People;
    Search->KeyFields = QStringLiteral("MISSING");
    dialog->FormShow(dialog);
    EXPECT_EQ(dialog->cbFieldsMaster->ItemIndex(), 0);
    EXPECT_TRUE(dialog->edRicercaMaster->Text().isEmpty());
}

} // namespace
