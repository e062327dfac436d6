/*
 * Checks a data-bound list editor that keeps several values in one memo field, joined by
 * semicolons. Hold stores a raw text and binds the editor to it; a test then works through click
 * methods, buttons or keys and compares the list box, the Values strings and the field text, which
 * may show the same entry in different forms. The input prompt is replaced by a callback that
 * records the requested content type and hands back Answer, so no dialog waits for a user. Italian
 * separators and date order are in force for the life of each fixture, which makes the displayed
 * texts predictable.
 */
#include "PzDbMultiValue.h"

#include <functional>

#include "ClientDataSet.h"
#include "DataSource.h"
#include "Fields.h"
#include "Forms.h"
#include "PzCommonMessages.h"
#include "PzLibMessages.h"

#include "DateUtils.h"
#include "FileUtils.h"
#include "Format.h"
#include "FormatSettings.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Starts from the invariant settings and overrides what the expected texts depend on, such as
// "1.234,50" for an amount and "15/03/2024" for a date.
TFormatSettings ItalianSettings()
{
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.ThousandSeparator = u'.';
    settings.DecimalSeparator = u',';
    settings.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    settings.DateSeparator = u'/';
    return settings;
}

// Copies the entries so that count, order and text can be compared in one expectation.
QStringList Items(TStrings* strings)
{
    QStringList items;
    for (int i = 0; i < strings->Count(); ++i)
        items << strings->Get(i);
    return items;
}

class MultiValueFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp and skips the test body, but TearDown still runs, so
        // it has to cope with a Form that was never created.
        ASSERT_TRUE(Dir.isValid());
        Form.reset(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 400, 300);
        Data.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftString, 10);
        Data.FieldDefs().Add(QStringLiteral("VALS"), TFieldType::ftMemo);
        Data.CreateDataSet();
        Data.Append();
        Data.FieldByName(QStringLiteral("ID"))->SetAsString(QStringLiteral("1"));
        Data.Post();
        // Makes the appended record part of the base data, so that only what a test changes itself
        // counts as a change in the saved file.
        Data.MergeChangeLog();
        Source.SetDataSet(&Data);
        // The form owns the editor. Editor is a plain pointer that is no longer valid once
        // TearDown has reset Form.
        Editor = new TPzDbMultiValue(Form.get());
        Editor->SetParent(Form.get());
        Editor->SetBounds(20, 40, 200, 150);
        Editor->SetDataSource(&Source);
        // An empty Answer makes the callback return false, as if the user had cancelled. A new
        // Variant is empty, so a test that never sets Answer gets a declined prompt, with the
        // request still recorded in Asked.
        SetMultiValueInput([this](TMultiValueContentType type, const QString& caption, const QString&,
                                  Variant& value) {
            Asked.append(type);
            EXPECT_EQ(caption, PzCommonMessages::INPUT_VALUE_CAPTION());
            if (Answer.IsEmpty())
                return false;
            value = Answer;
            return true;
        });
    }
    void TearDown() override
    {
        // The callback captures this and is installed through a free function, so it must go
        // before the fixture does. The form and its editor are destroyed next, while the data
        // source they refer to still exists.
        SetMultiValueInput(nullptr);
        Form.reset();
        Source.SetDataSet(nullptr);
    }
    // The field holds `stored` (merged, as read from a file).
    void Hold(const QString& stored, TMultiValueContentType type)
    {
        // The text is posted and merged before the editor is bound, and the content type is set
        // before the field name. At the moment of binding the editor thus finds the final text and
        // already knows how to read it.
        Data.Edit();
        Vals()->SetAsString(stored);
        Data.Post();
        Data.MergeChangeLog();
        Editor->SetContentType(type);
        Editor->SetDataField(QStringLiteral("VALS"));
    }
    TField* Vals() { return Data.FieldByName(QStringLiteral("VALS")); }

    // Declared first, so it is constructed before the other members and destroyed after them.
    ScopedFormatSettings Settings{ItalianSettings()};
    QTemporaryDir Dir;
    TClientDataSet Data;
    TDataSource Source;
    std::unique_ptr<TForm> Form;
    TPzDbMultiValue* Editor = nullptr;
    QList<TMultiValueContentType> Asked;
    Variant Answer;
};

TEST_F(MultiValueFixture, DatesAreListedInOrderAndStoredInThatOrder)
{
    Hold(QStringLiteral("20240315;20231201"), TMultiValueContentType::mcDate);
    // The stored text has March 2024 before December 2023; the list puts them in date order.
    EXPECT_EQ(Items(Editor->ListBox()->Items()), QStringList({"01/12/2023", "15/03/2024"}));
    Answer = VarFromDateTime(EncodeDate(2024, 1, 10));
    Editor->AddValueClick();
    EXPECT_EQ(Asked, QList<TMultiValueContentType>{TMultiValueContentType::mcDate});
    // The new date falls between the two others, hence index 1 below. The whole field is rewritten
    // in list order, so the two stored dates change places as well.
    EXPECT_EQ(Vals()->AsString(), QStringLiteral("20231201;20240110;20240315"));
    EXPECT_EQ(Editor->ListBox()->ItemIndex(), 1) << "the added entry is selected";
    Data.Post();
    const QString saved = Dir.filePath(QStringLiteral("multivalue.xml"));
    Data.SaveToFile(saved, TDataPacketFormat::dfXMLUTF8);
    // A byte comparison, so a difference in layout or in the recorded changes fails just as a
    // wrong value does.
    EXPECT_EQ(LoadBytesFromFile(saved),
              LoadBytesFromFile(QStringLiteral(TAVORIN_TEST_DATA "/pzlib/vcl/multivalue/saved.xml")));
}

TEST_F(MultiValueFixture, GuidReferencesShowTheirDescriptionAndTheFieldKeepsTheIdentifiers)
{
    // Set before Hold, because binding the field fills the list and the descriptions are needed by
    // then. The description is built from the first six characters of the identifier it receives.
    Editor->SetOnGetReferenceValue([](TObject*, const QString& id, QString& description) {
        description = QStringLiteral("Cliente ") + id.left(6);
    });
    Hold(QStringLiteral("cust01;0123456789abcdef0123456789abcdef"), TMultiValueContentType::mcReference);
    // Values pairs each identifier, now in upper case, with its description. The list box drops
    // the identifier when it is the 32-digit one and keeps the short code. The const_cast is
    // needed because Items takes a non-const pointer, though it only reads.
    EXPECT_EQ(Items(&const_cast<TStringList&>(Editor->Values())),
              QStringList({"0123456789ABCDEF0123456789ABCDEF: Cliente 012345", "CUST01: Cliente CUST01"}));
    EXPECT_EQ(Items(Editor->ListBox()->Items()), QStringList({"Cliente 012345", "CUST01: Cliente CUST01"}));
    Editor->ListBox()->SetItemIndex(1);
    Editor->DeleteValueClick();
    // The remaining identifier was stored in lower case and is written back in upper case.
    EXPECT_EQ(Vals()->AsString(), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_EQ(Editor->ListBox()->ItemIndex(), 0) << "past the end: the last entry";
}

TEST_F(MultiValueFixture, EveryStoredEntryIsKeptHoweverMany)
{
    QStringList numbers;
    for (int i = 1; i <= 1500; ++i)
        numbers << QString::number(i);
    // Sorting is off before the values load, so list order equals stored order and deleting row 0
    // corresponds to removeFirst on the expected numbers.
    Editor->SetSorted(false);
    Hold(numbers.join(QLatin1Char(';')), TMultiValueContentType::mcInteger);
    EXPECT_EQ(Editor->Values().Count(), 1500);
    Editor->ListBox()->SetItemIndex(0);
    Editor->DeleteValueClick();
    numbers.removeFirst();
    EXPECT_EQ(Vals()->AsString(), numbers.join(QLatin1Char(';'))) << "nothing past the 1001st entry is lost";
}

TEST_F(MultiValueFixture, AStoredDuplicateLoadsAndOnlyTheUsersDuplicateIsRefused)
{
    Hold(QStringLiteral("Rossi;Bianchi;Rossi"), TMultiValueContentType::mcString);
    EXPECT_EQ(Items(Editor->ListBox()->Items()), QStringList({"Bianchi", "Rossi", "Rossi"}));
    Answer = Variant(QStringLiteral("Bianchi"));
    // A try block instead of EXPECT_THROW, because the message has to name the refused value too.
    try {
        Editor->AddValueClick();
        ADD_FAILURE() << "a duplicate was added";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), Format(PzCommonMessages::ERR_VALUE_ALREADY_EXISTS(), {QStringLiteral("Bianchi")}));
    }
    // Still in the stored, unsorted order: neither loading nor the refused entry wrote to the
    // field. Only the accepted "Verdi" below rewrites it sorted, with both "Rossi" entries kept.
    EXPECT_EQ(Vals()->AsString(), QStringLiteral("Rossi;Bianchi;Rossi"));
    Answer = Variant(QStringLiteral("Verdi"));
    Editor->AddValueClick();
    EXPECT_EQ(Vals()->AsString(), QStringLiteral("Bianchi;Rossi;Rossi;Verdi"));
}

TEST_F(MultiValueFixture, EditingNeedsADataSetThatCanEdit)
{
    Hold(QStringLiteral("a;b"), TMultiValueContentType::mcString);
    Source.SetAutoEdit(false);
    // An answer is ready and a row is selected, so a missing edit state is the only thing left to
    // stop the three commands.
    Answer = Variant(QStringLiteral("c"));
    Editor->ListBox()->SetItemIndex(0);
    TPzDbMultiValue* editor = Editor;
    const std::function<void()> commands[] = {[editor] { editor->AddValueClick(); },
                                              [editor] { editor->DeleteValueClick(); },
                                              [editor] { editor->DeleteAllClick(); }};
    for (const auto& command : commands) {
        try {
            command();
            ADD_FAILURE() << "edited without edit state";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), PzLibMessages::ERR_NO_EDITING_DATASET());
        }
    }
    // Nothing was asked, so the check for edit state comes before the prompt and the user never
    // types a value that would be thrown away.
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_EQ(Vals()->AsString(), QStringLiteral("a;b"));
}

TEST_F(MultiValueFixture, ButtonsSitAtTheRightAndFollowTheResolutionAndTheContentType)
{
    Hold(QStringLiteral("a"), TMultiValueContentType::mcString);
    const int w = Editor->ButtonsPanel()->Width();
    struct TCase
    {
        int Dpi;
        int Size;
    };
    // The size does not grow in proportion: 120 dpi would give 27.5 pixels but stays at 22, and
    // only 192 dpi doubles it to 44.
    for (const TCase& c : {TCase{96, 22}, TCase{120, 22}, TCase{192, 44}}) {
        Editor->ArrangeButtons(c.Dpi);
        EXPECT_EQ(Editor->ButtonsPanel()->Height(), c.Size) << c.Dpi;
        // Buttons are placed from the right edge, one pixel further right than a flush fit. With w
        // = 200 and size 22 they start at 179, 157 and 135.
        EXPECT_EQ(Editor->DeleteAllButton()->BoundsRect(), QRect(w - c.Size + 1, 0, c.Size, c.Size)) << c.Dpi;
        EXPECT_EQ(Editor->DeleteButton()->BoundsRect(), QRect(w - 2 * c.Size + 1, 0, c.Size, c.Size)) << c.Dpi;
        EXPECT_EQ(Editor->AddButton()->BoundsRect(), QRect(w - 3 * c.Size + 1, 0, c.Size, c.Size)) << c.Dpi;
        EXPECT_FALSE(Editor->LookupButton()->Visible());
        EXPECT_FALSE(Editor->LookupMenuItem()->Visible());
    }
    EXPECT_TRUE(Editor->AddButton()->Enabled());
    EXPECT_FALSE(Editor->DeleteButton()->Enabled()) << "nothing selected";
    EXPECT_TRUE(Editor->DeleteAllButton()->Enabled());

    Editor->SetContentType(TMultiValueContentType::mcReference);
    EXPECT_TRUE(Editor->LookupButton()->Visible());
    // The lookup button takes the third place from the right, which Add held before. The loop
    // ended with 44-pixel buttons, so the 22 here shows that changing the content type lays the
    // buttons out again.
    EXPECT_EQ(Editor->LookupButton()->BoundsRect(), QRect(w - 66 + 1, 0, 22, 22));
    EXPECT_FALSE(Editor->AddButton()->Visible());
    EXPECT_EQ(Editor->AddButton()->BoundsRect(), QRect());
    EXPECT_TRUE(Editor->LookupButton()->Enabled());
    EXPECT_FALSE(Editor->AddButton()->Enabled());
    int lookups = 0;
    Editor->OnButtonClick = [&](TObject*) { ++lookups; };
    Editor->LookupButton()->ButtonWidget()->click();
    EXPECT_EQ(lookups, 1);

    // "+" opens the input even though the Add button is hidden.
    Form->Show();
    Editor->ListBox()->SetFocus();
    QTest::keyClick(Editor->ListBox()->Widget(), '+');
    // Answer is empty, so the prompt is declined and nothing is added. The single entry also shows
    // that the lookup click did not open the input.
    EXPECT_EQ(Asked, QList<TMultiValueContentType>{TMultiValueContentType::mcReference});
}

TEST_F(MultiValueFixture, AFieldThatBecomesEmptyLeavesOneEmptyEntry)
{
    Hold(QStringLiteral("a;b"), TMultiValueContentType::mcString);
    Data.Edit();
    Vals()->Clear();
    // The list follows the field at once, before any Post. A null field gives one empty string,
    // not an empty list.
    EXPECT_EQ(Items(Editor->ListBox()->Items()), QStringList({""}));
}

TEST_F(MultiValueFixture, StoredTextsDoNotDependOnTheLocale)
{
    struct TCase
    {
        TMultiValueContentType Type;
        QString Display;
        QString Stored;
        QString DisplayAgain;
    };
    using T = TMultiValueContentType;
    // Each row goes from display text to stored text, then through StoredValue back to display.
    // "1.234,5" is stored as "1234.50" and returns as "1.234,50"; a float is stored with four
    // decimals but shown without trailing zeros. A reference loses its description on the way. The
    // functions handle a single entry, so a semicolon inside a string stays, and "x" as an integer
    // is stored unchanged but displays as nothing.
    const TCase cases[] = {
        {T::mcCurrency, QStringLiteral("1.234,5"), QStringLiteral("1234.50"), QStringLiteral("1.234,50")},
        {T::mcFloat, QStringLiteral("2,5"), QStringLiteral("2.5000"), QStringLiteral("2,5")},
        {T::mcDate, QStringLiteral("15/03/2024"), QStringLiteral("20240315"), QStringLiteral("15/03/2024")},
        {T::mcInteger, QStringLiteral("42"), QStringLiteral("42"), QStringLiteral("42")},
        {T::mcReference, QStringLiteral("ab12: Descrizione"), QStringLiteral("AB12"), QStringLiteral("AB12")},
        {T::mcString, QStringLiteral("Testo; no"), QStringLiteral("Testo; no"), QStringLiteral("Testo; no")},
        {T::mcInteger, QStringLiteral("x"), QStringLiteral("x"), QString()},
    };
    for (const TCase& c : cases) {
        const QString stored = TPzDbMultiValue::StoredText(c.Type, c.Display);
        EXPECT_EQ(stored, c.Stored) << c.Display.toStdString();
        EXPECT_EQ(TPzDbMultiValue::DisplayText(c.Type, TPzDbMultiValue::StoredValue(c.Type, stored)), c.DisplayAgain)
            << c.Display.toStdString();
    }
}

} // namespace
