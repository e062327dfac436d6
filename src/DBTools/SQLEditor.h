#pragma once

// The SQL editor of the console: a source editor with the SQL lexer, line
// numbers, a right edge at column 120, spaces for tabs and auto indent.

#include "Controls.h"

#include <QString>

class QsciScintilla;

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
    void SetFocus() override;

private:
    QsciScintilla* FEditor = nullptr;
};
