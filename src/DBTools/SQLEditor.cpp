#include "SQLEditor.h"

#include "Reflection.h"

#include <Qsci/qsciscintilla.h>
#include <Qsci/qscilexersql.h>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

#include <functional>

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TSQLEditor, TWinControl)

namespace {
constexpr int RightEdgeColumn = 120;
// A marker of its own, drawn as nothing, below the folding markers.
constexpr int CaretLineMarker = 24;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The editor reports a caret move only when it next paints; keys and clicks
// are followed at once, so the line left is trimmed before anything reads
// the text.
class TSqlScintilla : public QsciScintilla
{
public:
    TSqlScintilla(QWidget* parent, std::function<void()> caretMoved)
        : QsciScintilla(parent), FCaretMoved(std::move(caretMoved))
    {
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        QsciScintilla::keyPressEvent(e);
        FCaretMoved();
    }
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        QsciScintilla::inputMethodEvent(e);
        FCaretMoved();
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        QsciScintilla::mousePressEvent(e);
        FCaretMoved();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QsciScintilla::mouseReleaseEvent(e);
        FCaretMoved();
    }

private:
    std::function<void()> FCaretMoved;
};
} // namespace

// The editor lives inside a plain container: the scroll area's focus proxy
// would send the form's tab chain round in a loop.
TSQLEditor::TSQLEditor(TComponent* owner) : TWinControl(owner, new TControlWidget<QWidget>(this))
{
    SetBoundsInternal(0, 0, 400, 200);
    Widget()->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(Widget());
    layout->setContentsMargins(0, 0, 0, 0);
    FEditor = new TSqlScintilla(Widget(), [this] { FollowCaret(); });
    layout->addWidget(FEditor);
    QsciScintilla* e = FEditor;
    auto* lexer = new QsciLexerSQL(e);
    e->setLexer(lexer);
    e->setUtf8(true);
    e->setMarginType(0, QsciScintilla::NumberMargin);
    e->setMarginLineNumbers(0, true);
    e->setMarginWidth(0, QStringLiteral("00000"));
    e->setEdgeMode(QsciScintilla::EdgeLine);
    e->setEdgeColumn(RightEdgeColumn);
    e->setIndentationsUseTabs(false);
    e->setTabWidth(2);
    e->setAutoIndent(true);
    e->setBackspaceUnindents(true);
    e->SendScintilla(QsciScintillaBase::SCI_SETVIRTUALSPACEOPTIONS,
                     QsciScintillaBase::SCVS_RECTANGULARSELECTION | QsciScintillaBase::SCVS_USERACCESSIBLE);
    e->SendScintilla(QsciScintillaBase::SCI_MARKERDEFINE, CaretLineMarker, QsciScintillaBase::SC_MARK_EMPTY);
    ResetCaretLine();
    // Other caret moves (undo, the edit actions) are seen when the editor
    // paints; the text is not changed while it paints.
    QObject::connect(e, &QsciScintilla::cursorPositionChanged, e, [this] {
        QMetaObject::invokeMethod(FEditor, [this] { FollowCaret(); }, Qt::QueuedConnection);
    });

    FScrollHint = new QLabel(e, Qt::ToolTip);
    FScrollHint->setObjectName(QStringLiteral("ScrollHint"));
    FScrollHint->setForegroundRole(QPalette::ToolTipText);
    FScrollHint->setBackgroundRole(QPalette::ToolTipBase);
    FScrollHint->setAutoFillBackground(true);
    FScrollHint->setMargin(2);
    FScrollHint->setFrameStyle(QFrame::Box | QFrame::Plain);
    QScrollBar* bar = e->verticalScrollBar();
    // Connected after the editor's own handler, so the editor has scrolled
    // when the hint reads its top line.
    QObject::connect(bar, &QScrollBar::sliderPressed, e, [this] { UpdateScrollHint(); });
    QObject::connect(bar, &QScrollBar::valueChanged, e, [this] {
        if (FEditor->verticalScrollBar()->isSliderDown())
            UpdateScrollHint();
    });
    QObject::connect(bar, &QScrollBar::sliderReleased, e, [this] { FScrollHint->hide(); });
}

QRect ScrollBarThumbRect(const QScrollBar* bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
}

QLabel* TSQLEditor::ScrollHint() const
{
    return FScrollHint;
}

// The hint stands left of the thumb, at its height, and names the first
// line in view (1-based).
void TSQLEditor::UpdateScrollHint()
{
    QScrollBar* bar = FEditor->verticalScrollBar();
    const int top = int(FEditor->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE));
    const int line = int(FEditor->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, top));
    FScrollHint->setText(QStringLiteral("Top line: %1").arg(line + 1));
    FScrollHint->adjustSize();
    const QRect thumb = ScrollBarThumbRect(bar);
    const QPoint at = bar->mapToGlobal(QPoint(0, thumb.center().y()));
    FScrollHint->move(at.x() - FScrollHint->width() - 4, at.y() - FScrollHint->height() / 2);
    FScrollHint->show();
    FScrollHint->raise();
}

void TSQLEditor::ResetCaretLine()
{
    FEditor->SendScintilla(QsciScintillaBase::SCI_MARKERDELETEALL, CaretLineMarker);
    int line = 0;
    int index = 0;
    FEditor->getCursorPosition(&line, &index);
    FCaretMarker = int(FEditor->SendScintilla(QsciScintillaBase::SCI_MARKERADD, line, CaretLineMarker));
}

// When the caret goes to another line, the line it left loses its trailing
// blanks. The line is found by its marker, so an edit that added or removed
// lines above it does not make another line lose its blanks; a line merged
// into the caret's line is not left.
void TSQLEditor::FollowCaret()
{
    if (FTrimming)
        return;
    const long caret = FEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const int line = int(FEditor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, caret));
    const int left = FCaretMarker < 0
        ? -1
        : int(FEditor->SendScintilla(QsciScintillaBase::SCI_MARKERLINEFROMHANDLE, FCaretMarker));
    if (left == line)
        return;
    if (FCaretMarker >= 0)
        FEditor->SendScintilla(QsciScintillaBase::SCI_MARKERDELETEHANDLE, FCaretMarker);
    FCaretMarker = int(FEditor->SendScintilla(QsciScintillaBase::SCI_MARKERADD, line, CaretLineMarker));
    if (left >= 0)
        TrimTrailingBlanks(left);
}

void TSQLEditor::TrimTrailingBlanks(int line)
{
    QsciScintilla* e = FEditor;
    const long start = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const long end = e->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    long from = end;
    while (from > start && IsBlank(char(e->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, from - 1))))
        --from;
    if (from == end || e->isReadOnly())
        return;
    FTrimming = true;
    e->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, from, end);
    e->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, 0UL, "");
    FTrimming = false;
}

TSQLEditor::~TSQLEditor() = default;

QsciScintilla* TSQLEditor::Editor() const
{
    return FEditor;
}

QString TSQLEditor::GetText() const
{
    return Editor()->text();
}

// A text set as a whole keeps its blanks: only lines the caret leaves later
// are trimmed.
void TSQLEditor::SetText(const QString& value)
{
    FTrimming = true;
    Editor()->setText(value);
    FTrimming = false;
    ResetCaretLine();
    // Up and Down start from the new caret's column, not the old one's.
    Editor()->SendScintilla(QsciScintillaBase::SCI_CHOOSECARETX);
}

// The selection is asked of the editor itself: the widget's own flag is
// refreshed only at the next screen update, so right after typing over a
// selection it still reports the selection that the typing emptied.
bool TSQLEditor::SelAvail() const
{
    return !SelText().isEmpty();
}

QString TSQLEditor::SelText() const
{
    const int start = int(Editor()->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
    const int end = int(Editor()->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND));
    return end > start ? Editor()->text(start, end) : QString();
}

void TSQLEditor::SetSelection(int lineFrom, int indexFrom, int lineTo, int indexTo)
{
    Editor()->setSelection(lineFrom, indexFrom, lineTo, indexTo);
}

int TSQLEditor::RightEdge() const
{
    return Editor()->edgeColumn();
}

void TSQLEditor::CutToClipboard()
{
    Editor()->cut();
}

void TSQLEditor::CopyToClipboard()
{
    Editor()->copy();
}

void TSQLEditor::PasteFromClipboard()
{
    Editor()->paste();
}

void TSQLEditor::Undo()
{
    Editor()->undo();
}

bool TSQLEditor::CanUndo() const
{
    return Editor()->isUndoAvailable();
}

bool TSQLEditor::CanPaste() const
{
    return !Editor()->isReadOnly();
}

void TSQLEditor::SetFocus()
{
    TWinControl::SetFocus();
    FEditor->setFocus(Qt::OtherFocusReason);
}
