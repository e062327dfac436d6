#include "SQLEditor.h"

#include "DbWindowsSupport.h"
#include "Forms.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The console's SQL editor on a form of its own, driven with keys and the
// mouse as a user would.
class LeftOutPiecesSQLEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form.reset(NewForm<TForm>(nullptr));
        Editor = new TSQLEditor(Form.get());
        Editor->SetParent(Form.get());
        Editor->SetBounds(0, 0, 400, 200);
        Form->SetClientWidth(400);
        Form->SetClientHeight(200);
        Form->Show();
        Sci()->setFocus(Qt::OtherFocusReason);
    }
    QsciScintilla* Sci() const { return Editor->Editor(); }
    // Each character is typed; the names in braces are keys.
    void Type(const QString& keys)
    {
        for (int i = 0; i < keys.size(); ++i) {
            if (keys[i] == u'{') {
                const int close = keys.indexOf(u'}', i);
                const QString name = keys.mid(i + 1, close - i - 1);
                i = close;
                static const QHash<QString, Qt::Key> named{
                    {QStringLiteral("Up"), Qt::Key_Up},       {QStringLiteral("Down"), Qt::Key_Down},
                    {QStringLiteral("Left"), Qt::Key_Left},   {QStringLiteral("Right"), Qt::Key_Right},
                    {QStringLiteral("Home"), Qt::Key_Home},   {QStringLiteral("End"), Qt::Key_End},
                    {QStringLiteral("Enter"), Qt::Key_Return}, {QStringLiteral("Back"), Qt::Key_Backspace},
                    {QStringLiteral("PgDn"), Qt::Key_PageDown}};
                if (name == QStringLiteral("CtrlHome"))
                    QTest::keyClick(Sci(), Qt::Key_Home, Qt::ControlModifier);
                else
                    QTest::keyClick(Sci(), named.value(name));
            } else {
                QTest::keyClick(Sci(), keys[i].toLatin1());
            }
        }
    }

    std::unique_ptr<TForm> Form;
    TSQLEditor* Editor = nullptr;
};

struct KeyCase
{
    const char* name;
    const char* text;
    const char* keys;
    const char* expected;
};

// The expected texts follow from the keys by hand: past the end of a line
// the caret keeps going right (or keeps its column going up and down), and a
// character typed there is preceded by the blanks up to the caret.
TEST_F(LeftOutPiecesSQLEditor, TheCaretGoesPastTheEndOfALine)
{
    const KeyCase cases[] = {
        {"right past the end", "ab\ncdef", "{End}{Right}{Right}{Right}x", "ab   x\ncdef"},
        {"an empty line", "a\n\nb", "{Down}{Right}{Right}q", "a\n  q\nb"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Editor->SetText(QString::fromLatin1(c.text));
        Type(QString::fromLatin1(c.keys));
        EXPECT_EQ(Editor->GetText(), QString::fromLatin1(c.expected));
    }
}

// The blanks at the end of a line go when the caret leaves the line, not
// before; a text set as a whole keeps its blanks until the caret leaves a
// line. Expected texts derived by hand from the keys.
TEST_F(LeftOutPiecesSQLEditor, TrailingBlanksGoWhenTheCaretLeavesTheLine)
{
    const KeyCase cases[] = {
        {"typed, still on the line", "", "select *   {Home}", "select *   "},
        {"typed, then Enter", "", "select *   {Enter}from T  ", "select *\nfrom T  "},
        {"typed, then Enter and Up", "", "select *   {Enter}from T  {Up}", "select *\nfrom T"},
        {"Enter inside a line", "a  b", "{Right}{Right}{Right}{Enter}", "a\nb"},
        {"a set text keeps its blanks", "a  \nb  \t", "", "a  \nb  \t"},
        {"Down leaves the first line", "a  \nb  \t", "{Down}", "a\nb  \t"},
        {"tabs and blanks", "a \t \nb", "{Down}", "a\nb"},
        {"Ctrl+Home from the last line", "a  \nb  ", "{Down}{End}{CtrlHome}", "a\nb"},
        {"page down", "a  \nb\nc", "{PgDn}", "a\nb\nc"},
        // Joining a line to the one above leaves no line: the line below
        // keeps its blanks although it now has the joined line's number.
        {"a line joined to the line above", "a  \nb  \nc  ", "{Down}{Back}", "ab  \nc  "},
        {"blanks inside a line stay", "a   b\nc", "{Down}", "a   b\nc"},
        {"caret past the end, nothing typed", "ab\ncd", "{End}{Right}{Right}{Down}", "ab\ncd"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Editor->SetText(QString::fromLatin1(c.text));
        Type(QString::fromLatin1(c.keys));
        EXPECT_EQ(Editor->GetText(), QString::fromLatin1(c.expected));
    }
}

TEST_F(LeftOutPiecesSQLEditor, AClickOnAnotherLineTrimsTheLineLeft)
{
    Editor->SetText(QStringLiteral("a  \nb"));
    QTest::keyClick(Sci(), Qt::Key_End);
    const int y = int(Sci()->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L,
                                           Sci()->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1L)));
    const int lineHeight = int(Sci()->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 1L));
    QTest::mouseClick(Sci()->viewport(), Qt::LeftButton, {}, QPoint(200, y + lineHeight / 2));
    int line = -1;
    int index = -1;
    Sci()->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(Editor->GetText(), QStringLiteral("a\nb"));
}

// While the thumb of the vertical scroll bar is dragged, a hint left of the
// bar names the first line in view; letting go hides it.
TEST_F(LeftOutPiecesSQLEditor, DraggingTheScrollBarShowsTheTopLine)
{
    QString text;
    for (int i = 1; i <= 300; ++i)
        text += QStringLiteral("select %1 from RDB$DATABASE;\n").arg(i);
    Editor->SetText(text);
    QApplication::processEvents();
    QScrollBar* bar = Sci()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const QRect thumb = ScrollBarThumbRect(bar);
    ASSERT_FALSE(thumb.isEmpty());
    QLabel* hint = Editor->ScrollHint();
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->isVisible());

    const QPoint grab = thumb.center();
    QTest::mousePress(bar, Qt::LeftButton, {}, grab);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("Top line: 1"));

    const QPoint to = grab + QPoint(0, 60);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(bar->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    const int top = int(Sci()->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE));
    EXPECT_GT(top, 0);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("Top line: %1").arg(top + 1));
    EXPECT_LT(hint->geometry().right(), bar->mapToGlobal(QPoint(0, 0)).x());

    QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
    EXPECT_FALSE(hint->isVisible());
    // Scrolling with the keys or the wheel shows no hint.
    bar->setValue(0);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_FALSE(hint->isVisible());
}

} // namespace
