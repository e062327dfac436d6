/*
 * Tests the modal input dialogs for text, numbers and dates by simulated key presses and clicks. A
 * test first queues a step with Answer and then calls an input function, which blocks in its
 * dialog until the step has closed it. Afterwards it checks the returned answer and the variable
 * passed by reference, which may change only when the dialog was accepted.
 */
#include "FPzXInputValueVCL.h"

#include "DateUtils.h"
#include "Forms.h"
#include "FormatSettings.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Answers the next input dialog by keyboard once it waits.
void Answer(std::function<void(TfmInputValue*)> step)
{
    // A zero timer fires once an event loop runs, here the dialog's own, so Answer must be called
    // before the blocking call. The step is moved into the timer's function because it runs after
    // Answer has returned.
    QTimer::singleShot(0, [step = std::move(step)] {
        auto* dialog = dynamic_cast<TfmInputValue*>(Screen->ActiveForm());
        if (!dialog) {
            ADD_FAILURE() << "the input dialog is not open";
            // Without closing the window the input function would not return and the test would
            // hang instead of failing.
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        // Key presses go to the focused widget, so the dialog is activated and pending events are
        // handled before the step runs.
        QApplication::setActiveWindow(dialog->Widget());
        QCoreApplication::processEvents();
        step(dialog);
    });
}

QWidget* Focused()
{
    return QApplication::focusWidget();
}

TEST(InputValueTest, TextTypedInCapitalsAndOnlyOkWritesIt)
{
    Answer([](TfmInputValue* dialog) {
        EXPECT_TRUE(dialog->MaskEdit->Visible());
        EXPECT_FALSE(dialog->MoneyEdit->Visible());
        EXPECT_FALSE(dialog->EditSearch->Visible());
        EXPECT_EQ(dialog->MaskEdit->BoundCaption(), QStringLiteral("Code"));
        EXPECT_EQ(dialog->Caption(), QStringLiteral("New code"));
        EXPECT_TRUE(dialog->MaskEdit->Focused());
        // Selects "old", so that the typed text replaces it instead of being added to it.
        dialog->MaskEdit->SelectAll();
        QTest::keyClicks(Focused(), QStringLiteral("abc"));
        QTest::keyClick(Focused(), Qt::Key_Return);
    });
    QString value = QStringLiteral("old");
    EXPECT_TRUE(InputStringValue(QStringLiteral("New code"), QStringLiteral("Code"), value, QString(), true));
    EXPECT_EQ(value, QStringLiteral("ABC"));

    // Text typed before Escape must be dropped: the value stays "ABC".
    Answer([](TfmInputValue*) {
        QTest::keyClicks(Focused(), QStringLiteral("zz"));
        QTest::keyClick(Focused(), Qt::Key_Escape);
    });
    EXPECT_FALSE(InputStringValue(QStringLiteral("New code"), QStringLiteral("Code"), value, QString(), false));
    EXPECT_EQ(value, QStringLiteral("ABC"));
}

TEST(InputValueTest, NumbersComeBackFromTheCurrencyEdit)
{
    Answer([](TfmInputValue* dialog) {
        EXPECT_TRUE(dialog->MoneyEdit->Visible());
        EXPECT_TRUE(dialog->MoneyEdit->Focused());
        EXPECT_EQ(dialog->MoneyEdit->Decimals(), 0);
        EXPECT_EQ(dialog->MoneyEdit->MaxLength(), 11);
        EXPECT_TRUE(dialog->MoneyEdit->Sigla().isEmpty());
        QTest::keyClick(Focused(), Qt::Key_Return);
    });
    int count = 4321;
    EXPECT_TRUE(InputIntegerValue(QStringLiteral("Count"), QStringLiteral("How many"), count));
    EXPECT_EQ(count, 4321);

    Answer([](TfmInputValue* dialog) {
        EXPECT_EQ(dialog->MoneyEdit->Decimals(), 3);
        QTest::keyClick(Focused(), Qt::Key_Return);
    });
    // Has exactly three decimals and an exact binary form, so an edit with three decimals must
    // return it unchanged.
    double amount = -12.625;
    EXPECT_TRUE(InputFloatValue(QStringLiteral("Amount"), QStringLiteral("Value"), amount, 3));
    EXPECT_DOUBLE_EQ(amount, -12.625);

    // Closing the window counts as cancelling, so the amount keeps its third decimal although this
    // dialog has two.
    Answer([](TfmInputValue* dialog) { dialog->Close(); });
    EXPECT_FALSE(InputFloatValue(QStringLiteral("Amount"), QStringLiteral("Value"), amount, 2));
    EXPECT_DOUBLE_EQ(amount, -12.625);
}

TEST(InputValueTest, ADateShowsInTheLocaleFormatAndABadOneRaisesAfterOk)
{
    // The whole part of a TDateTime is the day and the fraction the time; the fraction is cut off
    // because the dialog returns a day alone.
    const TDateTime today = std::floor(Now());
    Answer([today](TfmInputValue* dialog) {
        EXPECT_TRUE(dialog->EditSearch->Visible());
        EXPECT_TRUE(dialog->EditSearch->Focused());
        EXPECT_EQ(dialog->EditSearch->Text(), DateToStr(today));
        QTest::keyClick(Focused(), Qt::Key_Return);
    });
    TDateTime value = today;
    EXPECT_TRUE(InputDateValue(QStringLiteral("Date"), QStringLiteral("Day"), value));
    EXPECT_DOUBLE_EQ(value, today);

    // The bad text is reported once, by the routine's conversion error.
    QStringList reported;
    // The handler is shared by the application and the new one refers to a local list, so the old
    // one is put back before the test ends.
    const TExceptionEvent saved = Application->OnException;
    Application->OnException = [&](TObject*, const Exception& e) { reported << e.ClassName(); };
    Answer([](TfmInputValue* dialog) {
        dialog->EditSearch->SetText(QStringLiteral("99/99/9999"));
        dialog->bbOK->Click();
    });
    // The error must reach the caller and leave the value alone; the list checked below shows that
    // it did not also go to the application's handler.
    EXPECT_THROW(InputDateValue(QStringLiteral("Date"), QStringLiteral("Day"), value), EConvertError);
    Application->OnException = saved;
    EXPECT_DOUBLE_EQ(value, today);
    EXPECT_TRUE(reported.isEmpty()) << reported.join(QLatin1Char(',')).toStdString();

    // Escape leaves the value as it was.
    Answer([](TfmInputValue*) { QTest::keyClick(Focused(), Qt::Key_Escape); });
    EXPECT_FALSE(InputDateValue(QStringLiteral("Date"), QStringLiteral("Day"), value));
    EXPECT_DOUBLE_EQ(value, today);
}

} // namespace
