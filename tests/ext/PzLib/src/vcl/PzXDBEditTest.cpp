/*
 * Drives data-bound edits with real key events and checks when a typed text reaches the field of a
 * one-record data set. The fixture builds the record, a source and a shown form; a test makes its
 * edits on that form, then moves the focus between them and a plain edit. Typing puts the data set
 * in edit state, losing the focus writes the field, and Post stores the record. The steps in a
 * test build on each other, so their order matters.
 */
#include "PzXCurrencyEdit.h"
#include "PzXDBCtrls.h"

#include "ClientDataSet.h"
#include "DataSource.h"
#include "Fields.h"
#include "FormatSettings.h"
#include "Forms.h"
#include "Reflection.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class DBEditFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expected texts depend on these separators: 1234.5 must read "1.234,50" whatever the
        // machine's locale is.
        TFormatSettings s = TFormatSettings::Invariant();
        s.DecimalSeparator = u',';
        s.ThousandSeparator = u'.';
        Settings = std::make_unique<ScopedFormatSettings>(s);
        Data.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20, false);
        Data.FieldDefs().Add(QStringLiteral("QTY"), TFieldType::ftInteger, 0, false);
        Data.FieldDefs().Add(QStringLiteral("PRICE"), TFieldType::ftFloat, 0, false);
        Data.CreateDataSet();
        Data.Append();
        Data.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("vite"));
        Data.FieldByName(QStringLiteral("QTY"))->SetAsInteger(5);
        Data.FieldByName(QStringLiteral("PRICE"))->SetAsFloat(2.5);
        // Post leaves the data set browsing on its only record, so a later dsEdit state can only
        // come from the test's own steps.
        Data.Post();
        Source.SetDataSet(&Data);
        Form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 400, 240);
        Other = new TEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(60, 200, 150, 23);
        Form->Show();
        // Qt gives keyboard focus only within the active window, and the tests depend on focus
        // changes.
        QApplication::setActiveWindow(Form->Widget());
    }
    // Creates the edit by its registered class name, so the class registration is exercised too.
    // The form is its owner; the caller must not delete the result.
    template <class T>
    T* Make(const char* className, const char* field, int top)
    {
        auto* edit = dynamic_cast<T*>(FindClass(QString::fromLatin1(className))->CreateWith<TComponent*>(Form.get()));
        EXPECT_NE(edit, nullptr) << className;
        edit->SetParent(Form.get());
        edit->SetBounds(60, top, 150, 23);
        edit->SetDataSource(&Source);
        edit->SetDataField(QString::fromLatin1(field));
        return edit;
    }
    // Passing through the plain edit first makes the control really gain the focus, even if it had
    // it already, and makes the edit focused before write its field.
    void Focus(TControl* control)
    {
        Other->SetFocus();
        QCoreApplication::processEvents();
        control->SetFocus();
        QCoreApplication::processEvents();
    }
    void Leave()
    {
        Other->SetFocus();
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order: the form and its edits go first, while the source
    // and the data set they are bound to still exist.
    std::unique_ptr<ScopedFormatSettings> Settings;
    TClientDataSet Data;
    TDataSource Source;
    std::unique_ptr<TForm> Form;
    TEdit* Other = nullptr;
};

TEST_F(DBEditFixture, TypingEditsTheRecordAndLeavingWritesTheField)
{
    auto* edit = Make<TPzXDBEdit>("TPzXDBEdit", "NAME", 20);
    EXPECT_EQ(edit->Text(), QStringLiteral("vite"));
    EXPECT_FALSE(edit->IsEmpty());
    Focus(edit);
    // Position 4 is the end of "vite", so the typed letter gives "vites".
    edit->EditWidget()->setCursorPosition(4);
    QTest::keyClicks(edit->EditWidget(), QStringLiteral("s"));
    EXPECT_EQ(Data.State(), TDataSetState::dsEdit);
    // The field keeps its old value while the edit has the focus.
    EXPECT_EQ(Data.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("vite"));
    Leave();
    EXPECT_EQ(Data.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("vites"));
    // Escape brings back the field's value.
    Focus(edit);
    QTest::keyClicks(edit->EditWidget(), QStringLiteral("xx"));
    QTest::keyClick(edit->EditWidget(), Qt::Key_Escape);
    EXPECT_EQ(edit->Text(), QStringLiteral("vites"));
    Leave();
    Data.Post();
    EXPECT_EQ(Data.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("vites"));

    Data.Edit();
    Data.FieldByName(QStringLiteral("NAME"))->SetAsString(QString());
    EXPECT_TRUE(edit->IsEmpty());
    Data.Cancel();
    // The record still holds "vites" after Cancel; the edit is empty because no field is bound.
    edit->SetDataField(QString());
    EXPECT_TRUE(edit->IsEmpty());
    EXPECT_EQ(edit->Text(), QString());
}

TEST_F(DBEditFixture, DeleteIsSwallowedWhileBrowsingWithoutAutoEdit)
{
    auto* edit = Make<TPzXDBEdit>("TPzXDBEdit", "NAME", 20);
    Source.SetAutoEdit(false);
    Focus(edit);
    edit->EditWidget()->setCursorPosition(0);
    QTest::keyClick(edit->EditWidget(), Qt::Key_Delete);
    EXPECT_EQ(edit->Text(), QStringLiteral("vite"));
    EXPECT_EQ(Data.State(), TDataSetState::dsBrowse);
    Source.SetAutoEdit(true);
    // The caret is still at 0, so the same key now removes the "v".
    QTest::keyClick(edit->EditWidget(), Qt::Key_Delete);
    EXPECT_EQ(edit->Text(), QStringLiteral("ite"));
    EXPECT_EQ(Data.State(), TDataSetState::dsEdit);
    Leave();
    Data.Post();
    EXPECT_EQ(Data.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("ite"));
}

TEST_F(DBEditFixture, TheCurrencyEditTakesItsFormatFromTheField)
{
    auto* qty = Make<TPzXDBCurrencyEdit>("TPzXDBCurrencyEdit", "QTY", 20);
    auto* price = Make<TPzXDBCurrencyEdit>("TPzXDBCurrencyEdit", "PRICE", 60);
    // Set after the edit was bound, so the edit has to follow a later change of the field's
    // format.
    static_cast<TNumericField*>(Data.FieldByName(QStringLiteral("PRICE")))->SetDisplayFormat(QStringLiteral("#,##0.00 €"));
    Data.Edit();
    // An integer field without formats, in edit state: no decimals, no separators.
    Focus(qty);
    EXPECT_EQ(qty->FormatFloatText(), QStringLiteral("###0"));
    EXPECT_EQ(qty->Decimals(), 0);
    // The typed digits replace the 5 shown on entry, they are not appended to it.
    QTest::keyClicks(qty->EditWidget(), QStringLiteral("12345"));
    EXPECT_EQ(qty->Text(), QStringLiteral("12345"));

    // Moving on to the price leaves the quantity, which writes 12345 to its field.
    Focus(price);
    EXPECT_EQ(Data.FieldByName(QStringLiteral("QTY"))->AsInteger(), 12345);
    // The euro sign is dropped while the edit has the focus and returns once it is left.
    EXPECT_EQ(price->FormatFloatText(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(price->Text(), QStringLiteral("2,50"));
    QTest::keyClicks(price->EditWidget(), QStringLiteral("1234,5"));
    EXPECT_EQ(price->Text(), QStringLiteral("1.234,50"));
    EXPECT_DOUBLE_EQ(price->TextAsFloat(), 1234.5);
    // The caret stands after the typed 5, not after the filled-in zero: Backspace removes the 5
    // and the decimals read "00" again.
    QTest::keyClick(price->EditWidget(), Qt::Key_Backspace);
    EXPECT_EQ(price->Text(), QStringLiteral("1.234,00"));
    Leave();
    EXPECT_DOUBLE_EQ(Data.FieldByName(QStringLiteral("PRICE"))->AsFloat(), 1234);
    EXPECT_EQ(price->Text(), QStringLiteral("1.234,00 €"));
    Data.Post();
    EXPECT_DOUBLE_EQ(Data.FieldByName(QStringLiteral("PRICE"))->AsFloat(), 1234);

    // A pasted text is read as a number.
    Focus(price);
    // With everything selected the pasted number replaces "1.234,00".
    price->SelectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("circa 77,25 euro"));
    QTest::keyClick(price->EditWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(price->Text(), QStringLiteral("77,25"));
    Leave();
    Data.Post();
    EXPECT_DOUBLE_EQ(Data.FieldByName(QStringLiteral("PRICE"))->AsFloat(), 77.25);

    // A negative length and an empty set of number values are refused, and the length stays at 15.
    EXPECT_THROW(price->SetMaxLength(-1), EComponentError);
    EXPECT_THROW(price->SetNumberValues(TNumberValues{}), EComponentError);
    EXPECT_EQ(price->MaxLength(), 15);
}

} // namespace
