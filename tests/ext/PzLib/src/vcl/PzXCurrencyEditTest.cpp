/*
 * Drives a live currency edit with simulated keys and clipboard pastes, then checks its formatted
 * text, caret and numeric value. The fixture shows a form with that edit and a second one that
 * takes the focus away, so Enter and Leave can switch the control between its focused and
 * unfocused states. A scoped setting puts a decimal comma and dot grouping in force, and one test
 * overrides it with the opposite pair. The table-driven tests reset the value to 0 while the edit
 * is unfocused, so that no row inherits text or caret from the one before.
 */
#include "PzXCurrencyEdit.h"

#include "Forms.h"
#include "FormatSettings.h"
#include "PropValues.h"
#include "Reflection.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so it stands in the global namespace beside
// QString and not in the unnamed one below. Failed comparisons then print readable text.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

TFormatSettings Settings(QChar decimal, QChar thousands)
{
    TFormatSettings s = TFormatSettings::Invariant();
    s.DecimalSeparator = decimal;
    s.ThousandSeparator = thousands;
    return s;
}

// Keys as letters: B backspace, D delete, L left, R right, H home, E end,
// X Escape, S shift+left (extends the selection); anything else is typed.
void TypeKeys(QWidget* widget, const QString& keys)
{
    // The command letters are upper case and cannot be typed as text. In "1234,57LLB" the caret
    // goes from 8 to 6, just after the comma, and the backspace then takes the 4 in front of the
    // comma, giving 123,57.
    for (QChar c : keys) {
        switch (c.unicode()) {
        case 'B': QTest::keyClick(widget, Qt::Key_Backspace); break;
        case 'D': QTest::keyClick(widget, Qt::Key_Delete); break;
        case 'L': QTest::keyClick(widget, Qt::Key_Left); break;
        case 'R': QTest::keyClick(widget, Qt::Key_Right); break;
        case 'H': QTest::keyClick(widget, Qt::Key_Home); break;
        case 'E': QTest::keyClick(widget, Qt::Key_End); break;
        case 'X': QTest::keyClick(widget, Qt::Key_Escape); break;
        case 'S': QTest::keyClick(widget, Qt::Key_Left, Qt::ShiftModifier); break;
        default: QTest::keyClicks(widget, QString(c)); break;
        }
    }
}

class CurrencyEditFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 400, 200);
        Edit = dynamic_cast<TPzXCurrencyEdit*>(FindClass(QStringLiteral("TPzXCurrencyEdit"))->CreateWith<TComponent*>(Form.get()));
        ASSERT_NE(Edit, nullptr);
        Edit->SetParent(Form.get());
        Edit->SetBounds(60, 20, 150, 23);
        Other = new TPzXEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(60, 80, 150, 23);
        Form->Show();
        // Qt gives the keyboard focus only to widgets of the active window, so the focus changes
        // in Enter and Leave depend on this.
        QApplication::setActiveWindow(Form->Widget());
    }
    // Goes through Other first, so the edit receives a real focus-in even if it already had the
    // focus.
    void Enter()
    {
        Leave();
        Edit->SetFocus();
        QCoreApplication::processEvents();
    }
    void Leave()
    {
        Other->SetFocus();
        QCoreApplication::processEvents();
    }
    // Counts positions in the formatted text, separators included: after typing 1234 the text is
    // 1.234,00 and the caret is 5, not 4.
    int Caret() const { return Edit->EditWidget()->cursorPosition(); }

    // Declared before Form, so it is constructed before the controls and destroyed after them.
    ScopedFormatSettings Comma{Settings(u',', u'.')};
    std::unique_ptr<TForm> Form;
    TPzXCurrencyEdit* Edit = nullptr;
    TPzXEdit* Other = nullptr;
};

TEST_F(CurrencyEditFixture, KeystrokesFillTheIntegerPartAndOverwriteTheDecimals)
{
    EXPECT_EQ(Edit->Text(), QStringLiteral("0,00"));
    // A value of zero counts as empty although the text reads 0,00.
    EXPECT_TRUE(Edit->IsEmpty());
    struct TCase
    {
        const char* Keys;
        const char* Text;
        int Caret;
    };
    // Each row starts from a freshly entered edit holding 0,00.
    const TCase cases[] = {
        {"", "0,00", 1},
        {"1", "1,00", 1},
        {"1234", "1.234,00", 5},
        {"1234,5", "1.234,50", 7},
        {"1234,57", "1.234,57", 8},
        {"1234,579", "1.234,57", 8},
        // "." is taken as the decimal separator too.
        {"12.3", "12,30", 4},
        {"1234,57B", "1.234,50", 7},
        {"1234,57LLB", "123,57", 3},
        {"1234,57HRD", "134,57", 1},
        {"1234,57LLLD", "1.234,07", 7},
        {"1234,57LLLLB", "124,57", 2},
        // Escape brings the caret back to the units.
        {"12,3X4", "124,30", 3},
        // A digit over a selection replaces it.
        {"1234,57ELS9", "1.234,90", 7},
        // A longer value than MaxLength cannot be typed.
        {"9999999999999999", "9.999.999.999,00", 13},
    };
    for (const TCase& c : cases) {
        Leave();
        // The reset happens before entering, so the caret then lands at 1, behind the single units
        // digit and in front of the comma.
        Edit->SetTextAsFloat(0);
        Enter();
        EXPECT_EQ(Caret(), 1);
        TypeKeys(Edit->EditWidget(), QString::fromLatin1(c.Keys));
        EXPECT_EQ(Edit->Text(), QString::fromLatin1(c.Text)) << c.Keys;
        EXPECT_EQ(Caret(), c.Caret) << c.Keys;
    }
}

TEST_F(CurrencyEditFixture, UnderDotSettingsTheSameKeysGiveTheSameNumber)
{
    // The edit already exists when the separators change, so this also shows that they are not
    // fixed at construction. The typed comma still works as the decimal key and appears as a dot.
    ScopedFormatSettings dot(Settings(u'.', u','));
    Edit->SetTextAsFloat(0);
    Enter();
    TypeKeys(Edit->EditWidget(), QStringLiteral("1234,57"));
    EXPECT_EQ(Edit->Text(), QStringLiteral("1,234.57"));
    EXPECT_DOUBLE_EQ(Edit->TextAsFloat(), 1234.57);
    TypeKeys(Edit->EditWidget(), QStringLiteral("LLLLB"));
    EXPECT_EQ(Edit->Text(), QStringLiteral("124.57"));
}

TEST_F(CurrencyEditFixture, SignsFollowTheAllowedNumberValues)
{
    struct TCase
    {
        // The sign keys come after the digits yet change the sign of the whole number. With only
        // nvNegative, 12 turns into -12,00 by itself and "+" cannot lift the minus.
        TNumberValues Values;
        const char* Keys;
        const char* Text;
    };
    const TCase cases[] = {
        {{TNumberValue::nvPositive}, "12-", "12,00"},
        {{TNumberValue::nvNegative, TNumberValue::nvPositive}, "12-", "-12,00"},
        {{TNumberValue::nvNegative, TNumberValue::nvPositive}, "12-+", "12,00"},
        {{TNumberValue::nvNegative}, "12", "-12,00"},
        {{TNumberValue::nvNegative}, "12+", "-12,00"},
    };
    for (const TCase& c : cases) {
        Leave();
        Edit->SetNumberValues(c.Values);
        Edit->SetTextAsFloat(0);
        Enter();
        TypeKeys(Edit->EditWidget(), QString::fromLatin1(c.Keys));
        EXPECT_EQ(Edit->Text(), QString::fromLatin1(c.Text)) << c.Keys;
    }
}

TEST_F(CurrencyEditFixture, TheSymbolShowsOnlyWhileTheEditIsNotFocused)
{
    Edit->SetTextAsFloat(1234.57);
    Edit->SetSigla(QStringLiteral("€"));
    EXPECT_EQ(Edit->Text(), QStringLiteral("€ 1.234,57"));
    EXPECT_DOUBLE_EQ(Edit->TextAsFloat(), 1234.57);
    Enter();
    EXPECT_EQ(Edit->Text(), QStringLiteral("1.234,57"));
    EXPECT_DOUBLE_EQ(Edit->TextAsFloat(), 1234.57);
    // The first digit typed after entering starts a new number instead of being inserted into
    // 1.234,57.
    TypeKeys(Edit->EditWidget(), QStringLiteral("9"));
    EXPECT_EQ(Edit->Text(), QStringLiteral("9,00"));
    Leave();
    EXPECT_EQ(Edit->Text(), QStringLiteral("€ 9,00"));
    Edit->SetSigla(QStringLiteral("$"));
    EXPECT_EQ(Edit->Text(), QStringLiteral("$ 9,00"));
}

TEST_F(CurrencyEditFixture, DecimalsSetTheFormatAndRefusedValuesKeepTheOldOnes)
{
    Edit->SetTextAsFloat(1234.5);
    Edit->SetDecimals(0);
    EXPECT_EQ(Edit->FormatString(), QStringLiteral("#,##0"));
    EXPECT_EQ(Edit->Text(), QStringLiteral("1.235"));
    // Dropping the decimals rounds the value itself, 1234.5 to 1235, and not just the shown text.
    EXPECT_DOUBLE_EQ(Edit->TextAsFloat(), 1235);
    EXPECT_FALSE(Edit->IsEmpty());
    Enter();
    EXPECT_EQ(Caret(), 5);
    TypeKeys(Edit->EditWidget(), QStringLiteral("B"));
    EXPECT_EQ(Edit->Text(), QStringLiteral("123"));
    Leave();

    Edit->SetDecimals(3);
    EXPECT_EQ(Edit->Text(), QStringLiteral("123,000"));
    // 14 decimals against a MaxLength of 15 are refused silently, unlike the two settings below,
    // which raise.
    Edit->SetDecimals(Edit->MaxLength() - 1);
    EXPECT_EQ(Edit->Decimals(), 3);

    EXPECT_THROW(Edit->SetMaxLength(0), EComponentError);
    EXPECT_EQ(Edit->MaxLength(), 15);
    // Ordinal 0 is the empty set, which would allow no number at all.
    EXPECT_THROW(SetOrdProp(*Edit, QStringLiteral("NumberValues"), 0), EComponentError);
    EXPECT_EQ(Edit->NumberValues(), TNumberValues{TNumberValue::nvPositive});
    EXPECT_EQ(GetOrdProp(*Edit, QStringLiteral("MaxLength")), 15);
}

// A pasted text is read as a number at once: only digits, signs and
// separators count, and a text without any reads 0.
TEST_F(CurrencyEditFixture, PastedTextIsFilteredToANumber)
{
    struct TCase
    {
        const char* Clipboard;
        const char* Text;
    };
    const TCase cases[] = {
        {"1.234,5", "1.234,50"},
        {"EUR 77,1 circa", "77,10"},
        {"abc", "0,00"},
        {"", "0,00"},
        {"1,2,3", "1,23"},
        {"-5", "5,00"},
    };
    for (const TCase& c : cases) {
        Leave();
        Edit->SetTextAsFloat(0);
        Enter();
        Edit->SelectAll();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.Clipboard));
        QTest::keyClick(Edit->EditWidget(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Edit->Text(), QString::fromLatin1(c.Text)) << c.Clipboard;
        // The next key works on the number, it does not raise.
        QString next = QString::fromLatin1(c.Text);
        // Replaces the first decimal digit: "E,1" moves from the end to the decimals and
        // overwrites there, so 1.234,50 becomes 1.234,10.
        next[next.size() - 2] = u'1';
        TypeKeys(Edit->EditWidget(), QStringLiteral("E,1"));
        EXPECT_EQ(Edit->Text(), next) << c.Clipboard;
    }
    // An assigned text that is no number reformats to 0 instead of raising.
    Edit->SetText(QStringLiteral("n/a"));
    EXPECT_NO_THROW(Edit->Reformat());
    EXPECT_EQ(Edit->Text(), QStringLiteral("0,00"));
    // A minus inside the text moves to the front, the second comma is dropped and so is the x.
    EXPECT_EQ(FilterNumberText(QStringLiteral("1-2,3,4x")), QStringLiteral("-12,34"));
}

} // namespace
