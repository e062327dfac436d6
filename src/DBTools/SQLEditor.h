#pragma once

// The SQL editor of the console: a source editor with the SQL lexer, line
// numbers, a right edge at column 120, spaces for tabs and auto indent. The
// caret may go past the end of a line (typing there fills the gap with
// blanks), the blanks at the end of a line are dropped when the caret leaves
// it, and dragging the vertical scroll bar shows the top line in a hint.

#include "Controls.h"

#include <QRect>
#include <QString>

class QLabel;
class QScrollBar;
class QsciScintilla;

// Where the thumb of a scroll bar stands, in the bar's coordinates.
QRect ScrollBarThumbRect(const QScrollBar* bar);

class TSQLEditor : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TSQLEditor(TComponent* owner);
    ~TSQLEditor() override;

    QString GetText() const override;
    void SetText(const QString& value) override;
    bool SelAvail() const;
    QString SelText() const;
    // Selects from (line, index) to (line, index), 0-based.
    void SetSelection(int lineFrom, int indexFrom, int lineTo, int indexTo);
    int RightEdge() const;

    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    void Undo();
    bool CanUndo() const;
    bool CanPaste() const;

    QsciScintilla* Editor() const;
    // The hint shown beside the vertical scroll bar while its thumb is dragged.
    QLabel* ScrollHint() const;
    void SetFocus() override;

private:
    void FollowCaret();
    void TrimTrailingBlanks(int line);
    void ResetCaretLine();
    void UpdateScrollHint();

    QsciScintilla* FEditor = nullptr;
    QLabel* FScrollHint = nullptr;
    // The caret's line is followed by an invisible marker, which moves with
    // the line when lines above it are added or removed.
    int FCaretMarker = -1;
    bool FTrimming = false;
};
