/*
 * Checks a data-bound control with a lookup and a clear button that edits a reference held in a
 * string field. The fixture has two records, the first with a reference and the second without,
 * and moving between them shows how glyph and enabled state follow the data. The event handler
 * plays the part of a lookup dialog by writing a new reference into the field. Tests act through
 * button clicks, key presses or direct calls, then look at the field, the data set state and the
 * saved file.
 */
#include "PzDbReferenceButtons.h"

#include "ClientDataSet.h"
#include "DataSource.h"
#include "Fields.h"
#include "Forms.h"
#include "PzLibMessages.h"

#include "FileUtils.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

class ReferenceButtonsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Form.reset(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 300, 200);
        Data.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftString, 10);
        Data.FieldDefs().Add(QStringLiteral("CUSTOMER"), TFieldType::ftString, 32);
        Data.CreateDataSet();
        // Only record 1 receives a customer; in record 2 the field is never assigned and stays
        // null.
        for (const char* id : {"1", "2"}) {
            Data.Append();
            Data.FieldByName(QStringLiteral("ID"))->SetAsString(QLatin1String(id));
            if (QLatin1String(id) == QLatin1String("1"))
                Data.FieldByName(QStringLiteral("CUSTOMER"))->SetAsString(QStringLiteral("C0001"));
            Data.Post();
        }
        Data.MergeChangeLog();
        // Appending left the cursor on record 2, so go back: the tests expect to begin on "C0001".
        Data.First();
        Source.SetDataSet(&Data);
        Buttons = new TPzDbReferenceButtons(Form.get());
        Buttons->SetParent(Form.get());
        Buttons->SetLeft(50);
        Buttons->SetTop(50);
        Buttons->SetDataSource(&Source);
        Buttons->SetDataField(QStringLiteral("CUSTOMER"));
        Buttons->OnLookupButtonClick = [this](TObject* sender) {
            EXPECT_EQ(sender, Buttons);
            // There is no Data.Edit() here. The write relies on the control having put the data
            // set into edit state before it raises the event.
            Data.FieldByName(QStringLiteral("CUSTOMER"))->SetAsString(QStringLiteral("C0002"));
        };
    }
    void TearDown() override
    {
        // The form owns Buttons, so the control is destroyed here, while its data source still
        // exists.
        Form.reset();
        Source.SetDataSet(nullptr);
    }
    TField* Customer() { return Data.FieldByName(QStringLiteral("CUSTOMER")); }
    void Press(Qt::Key key) { QTest::keyClick(Buttons->EditWidget(), key); }

    QTemporaryDir Dir;
    TClientDataSet Data;
    TDataSource Source;
    std::unique_ptr<TForm> Form;
    TPzDbReferenceButtons* Buttons = nullptr;
};

TEST_F(ReferenceButtonsFixture, TheLookupGlyphFollowsTheRequiredFlag)
{
    EXPECT_EQ(Buttons->ImageName(), QStringLiteral("PZ_RBELLIPSIS"));
    EXPECT_EQ(Buttons->LookupButton()->ButtonWidget()->iconSize(), QSize(10, 10));
    EXPECT_FALSE(Buttons->ClearButton()->ButtonWidget()->icon().isNull());
    Customer()->SetRequired(true);
    // The glyph is read after a record move, which makes the control look at the field again. The
    // same pattern is used below to return to the first glyph.
    Data.Next();
    EXPECT_EQ(Buttons->ImageName(), QStringLiteral("PZ_RBFIND"));
    EXPECT_EQ(Buttons->LookupButton()->GlyphName(), QStringLiteral("PZ_RBFIND"));
    Customer()->SetRequired(false);
    Data.First();
    EXPECT_EQ(Buttons->ImageName(), QStringLiteral("PZ_RBELLIPSIS"));
}

TEST_F(ReferenceButtonsFixture, ClearIsEnabledForAReferenceOnlyAndBothOffWhenReadOnly)
{
    EXPECT_TRUE(Buttons->LookupButton()->Enabled());
    EXPECT_TRUE(Buttons->ClearButton()->Enabled());
    EXPECT_FALSE(Buttons->isEmpty());
    Data.Next();
    EXPECT_TRUE(Buttons->isEmpty());
    EXPECT_FALSE(Buttons->ClearButton()->Enabled()) << "a null reference";
    // Clicked on the record without a reference: the control enters edit state, the handler fills
    // the field, and the field's change in turn updates the clear button and the text.
    Buttons->LookupButton()->ButtonWidget()->click();
    EXPECT_EQ(Data.State(), TDataSetState::dsEdit);
    EXPECT_EQ(Customer()->AsString(), QStringLiteral("C0002"));
    EXPECT_TRUE(Buttons->ClearButton()->Enabled()) << "the field's change enables it";
    EXPECT_EQ(Buttons->Text(), QStringLiteral("C0002"));

    Buttons->SetReadOnly(true);
    EXPECT_FALSE(Buttons->LookupButton()->Enabled());
    EXPECT_FALSE(Buttons->ClearButton()->Enabled());
    // The field is removed while the control is still read-only. Once read-only is lifted, the
    // missing field is the only reason left for the lookup button to be off.
    Buttons->SetDataField(QString());
    Buttons->SetReadOnly(false);
    EXPECT_FALSE(Buttons->LookupButton()->Enabled()) << "no field";
    EXPECT_TRUE(Buttons->isEmpty());
}

TEST_F(ReferenceButtonsFixture, DeleteClearsEscapeDropsATypedChangeAndF3LooksUp)
{
    // The form must be visible for the control to take the focus and receive the keys.
    Form->Show();
    Buttons->SetFocus();
    Press(Qt::Key_Delete);
    EXPECT_TRUE(Customer()->IsNull());
    EXPECT_EQ(Data.State(), TDataSetState::dsEdit);
    Press(Qt::Key_F3);
    EXPECT_EQ(Customer()->AsString(), QStringLiteral("C0002"));
    // Changes only the text in the control. Escape brings back the field's value and leaves the
    // field's own unposted "C0002" alone, so it does not cancel the edit of the record.
    Buttons->SetText(QStringLiteral("typed"));
    Press(Qt::Key_Escape);
    EXPECT_EQ(Buttons->Text(), QStringLiteral("C0002"));
    EXPECT_EQ(Customer()->AsString(), QStringLiteral("C0002"));

    // Keys pressed on a button are the control's.
    QTest::keyClick(Buttons->LookupButton()->ButtonWidget(), Qt::Key_Delete);
    EXPECT_TRUE(Customer()->IsNull());
}

TEST_F(ReferenceButtonsFixture, NothingHappensOrAnErrorWhenTheDataCannotBeEdited)
{
    Source.SetAutoEdit(false);
    int lookups = 0;
    Buttons->OnLookupButtonClick = [&](TObject*) { ++lookups; };
    // Without automatic edit a click is ignored silently: the lookup event is not even raised and
    // the value stays.
    Buttons->LookupButton()->ButtonWidget()->click();
    Buttons->ClearButton()->ButtonWidget()->click();
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(Customer()->AsString(), QStringLiteral("C0001"));
    // Called directly, the same clearing reports the missing edit state as an error. After an
    // explicit Edit it succeeds.
    try {
        Buttons->ClearFieldContent();
        ADD_FAILURE() << "cleared outside edit state";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), PzLibMessages::ERR_NO_EDITING_DATASET());
    }
    Data.Edit();
    Buttons->ClearFieldContent();
    EXPECT_TRUE(Customer()->IsNull());
}

TEST_F(ReferenceButtonsFixture, TheButtonsShareTheWidth)
{
    struct TCase
    {
        int Width;
        QRect Lookup, Clear;
    };
    // Each button gets half the width, rounded down: 43 gives 21 and 21 with one pixel left over,
    // 60 gives 30 and 30. The height stays 21.
    for (const TCase& c : {TCase{42, QRect(0, 0, 21, 21), QRect(21, 0, 21, 21)},
                           TCase{43, QRect(0, 0, 21, 21), QRect(21, 0, 21, 21)},
                           TCase{60, QRect(0, 0, 30, 21), QRect(30, 0, 30, 21)}}) {
        Buttons->SetWidth(c.Width);
        EXPECT_EQ(Buttons->LookupButton()->BoundsRect(), c.Lookup) << c.Width;
        EXPECT_EQ(Buttons->ClearButton()->BoundsRect(), c.Clear) << c.Width;
    }
}

TEST_F(ReferenceButtonsFixture, EditedReferencesArePostedAndSaved)
{
    // Record 1 loses its reference and record 2 gains one, so the file covers a change in both
    // directions.
    Buttons->ClearButton()->ButtonWidget()->click();
    Data.Post();
    Data.Next();
    Buttons->LookupButton()->ButtonWidget()->click();
    Data.Post();
    const QString saved = Dir.filePath(QStringLiteral("references.xml"));
    Data.SaveToFile(saved, TDataPacketFormat::dfXMLUTF8);
    EXPECT_EQ(LoadBytesFromFile(saved),
              LoadBytesFromFile(QStringLiteral(TAVORIN_TEST_DATA "/pzlib/vcl/referencebuttons/saved.xml")));

    // Reading the file into a fresh data set shows that the cleared reference comes back as null,
    // not merely that the bytes match.
    TClientDataSet reread;
    reread.LoadFromFile(saved);
    reread.First();
    EXPECT_TRUE(reread.FieldByName(QStringLiteral("CUSTOMER"))->IsNull());
    reread.Next();
    EXPECT_EQ(reread.FieldByName(QStringLiteral("CUSTOMER"))->AsString(), QStringLiteral("C0002"));
}

// The control answers CanFocus for itself, also where the window layer asks
// it as a plain control: not while its lookup button has the focus.
class LeftOutPiecesReferenceButtons : public ReferenceButtonsFixture
{
};

TEST_F(LeftOutPiecesReferenceButtons, CannotTakeTheFocusWhileItsLookupButtonHasIt)
{
    Form->Show();
    // Qt gives keyboard focus only to widgets in the active window, so Focused() would not be
    // reliable without this.
    QApplication::setActiveWindow(Form->Widget());
    // The same object through its base class: both calls must give the same answer, so the
    // control's own rule has to be reached through a TControl pointer too.
    const TControl* asControl = Buttons;
    struct TCase
    {
        const char* What;
        std::function<void()> Focus;
        bool Expected;
    };
    // The rows depend on their order, since each starts from the focus the previous one left: the
    // last row clears the focus that the second gave. Expected also serves, inverted, as the
    // expected focus of the lookup button.
    const TCase cases[] = {
        {"the edit", [&] { Buttons->SetFocus(); }, true},
        {"the lookup button", [&] { Buttons->LookupButton()->ButtonWidget()->setFocus(); }, false},
        {"the form", [&] { Buttons->LookupButton()->ButtonWidget()->clearFocus(); }, true},
    };
    for (const TCase& c : cases) {
        c.Focus();
        EXPECT_EQ(Buttons->LookupButton()->Focused(), !c.Expected) << c.What;
        EXPECT_EQ(Buttons->CanFocus(), c.Expected) << c.What;
        EXPECT_EQ(asControl->CanFocus(), c.Expected) << c.What;
    }
    // A disabled control answers as every control does.
    Buttons->SetEnabled(false);
    EXPECT_FALSE(asControl->CanFocus());
}

} // namespace
