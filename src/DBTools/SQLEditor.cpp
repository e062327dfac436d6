#include "SQLEditor.h"

#include "Reflection.h"

#include <Qsci/qsciscintilla.h>
#include <Qsci/qscilexersql.h>
#include <QVBoxLayout>

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TSQLEditor, TWinControl)

namespace {
constexpr int RightEdgeColumn = 120;
} // namespace

// The editor lives inside a plain container: the scroll area's focus proxy
// would send the form's tab chain round in a loop.
TSQLEditor::TSQLEditor(TComponent* owner) : TWinControl(owner, new TControlWidget<QWidget>(this))
{
    SetBoundsInternal(0, 0, 400, 200);
    Widget()->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(Widget());
    layout->setContentsMargins(0, 0, 0, 0);
    FEditor = new QsciScintilla(Widget());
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

void TSQLEditor::SetText(const QString& value)
{
    Editor()->setText(value);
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
