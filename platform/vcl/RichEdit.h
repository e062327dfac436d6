#pragma once

#include "StdCtrls.h"

#include "RichText.h"
#include "Streams.h"

#include <QByteArray>
#include <QFont>
#include <memory>

class QTextEdit;
class QTextDocument;
class QTextCursor;
class TCustomRichEdit;

enum class TNumberingStyle { nsNone, nsBullet };
TAVORIN_ENUM_NAMES(TNumberingStyle, "nsNone", "nsBullet");

// Character attributes of a rich edit: of the selection (or of the text
// typed next when nothing is selected), or the control's default ones,
// which every text without a format of its own shows.
class TTextAttributes
{
public:
    enum class TKind { Selected, Default };
    TTextAttributes(TCustomRichEdit* owner, TKind kind) : FOwner(owner), FKind(kind) {}

    QString Name() const;
    void SetName(const QString& value);
    // Points.
    int Size() const;
    void SetSize(int value);
    // Negative: the character height in pixels at 96 pixels per inch.
    int Height() const;
    void SetHeight(int value);
    TFontStyles Style() const;
    void SetStyle(const TFontStyles& value);
    TColor Color() const;
    void SetColor(TColor value);
    // Takes name, size, style and colour of the font.
    void Assign(const TFont* font);
    void AssignTo(TFont* font) const;

private:
    TCustomRichEdit* FOwner;
    TKind FKind;
};

// Paragraph attributes of the paragraphs the selection touches, in points:
// FirstIndent is where the first line starts, LeftIndent where the other
// lines start relative to it, RightIndent the gap at the right.
class TParaAttributes
{
public:
    explicit TParaAttributes(TCustomRichEdit* owner) : FOwner(owner) {}

    TAlignment Alignment() const;
    void SetAlignment(TAlignment value);
    int FirstIndent() const;
    void SetFirstIndent(int value);
    int LeftIndent() const;
    void SetLeftIndent(int value);
    int RightIndent() const;
    void SetRightIndent(int value);
    TNumberingStyle Numbering() const;
    void SetNumbering(TNumberingStyle value);

private:
    TCustomRichEdit* FOwner;
};

// The rich edit: formatted text in paragraphs. Its content reads and writes
// as rich text (or as plain text when PlainText is set or the loaded bytes
// are no rich text). Only formatting is ever taken in: pasted or loaded
// pictures, objects, fields and links are dropped, and the control loads
// nothing from files or the network by itself.
class TCustomRichEdit : public TCustomEdit
{
    TAVORIN_CLASS_INFO

public:
    explicit TCustomRichEdit(TComponent* owner);
    ~TCustomRichEdit() override;

    // The text's lines, as plain text; writing them replaces the content
    // by unformatted text.
    TStrings* Lines() const { return FLines.get(); }
    void SetLines(TStrings* value) { FLines->Assign(value); }
    TTextAttributes* SelAttributes() const { return FSelAttributes.get(); }
    TTextAttributes* DefAttributes() const { return FDefAttributes.get(); }
    TParaAttributes* Paragraph() const { return FParagraph.get(); }
    bool PlainText() const { return FPlainText; }
    void SetPlainText(bool value) { FPlainText = value; }
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool value);
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool value) { FWantReturns = value; }
    bool WantsReturn() const override { return FWantReturns; }
    void SetReadOnly(bool value) override;

    // The whole content as a document, and replaced by one.
    TRichTextDocument Document() const;
    void SetDocument(const TRichTextDocument& document);
    // The content as rich text, and replaced by rich text or, for bytes
    // that are no rich text, by plain text. A text that does not read
    // raises ERichTextError and leaves the content as it was.
    QByteArray RichText() const;
    void SetRichText(const QByteArray& bytes);
    // Rich text as a string (its characters are Windows-1252 codes); any
    // other string is taken as plain text.
    QString RichTextString() const;
    void SetRichTextString(const QString& text);

    // Stream and file reading and writing: rich text, or plain text when
    // PlainText is set (UTF-8 without BOM). Reading always tells rich from
    // plain text by the "{\rtf" mark. A file error or a text that does not
    // read raises an error naming the file; the content stays as it was.
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;

    // Prints the content on the program's printer under `title`.
    void Print(const QString& title);

    int SelStart() const override;
    void SetSelStart(int value) override;
    int SelLength() const override;
    void SetSelLength(int value) override;
    QString SelText() const override;
    void SelectAll() override;
    void ClearSelection() override;
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    void Undo() override;
    bool CanUndo() const override;
    bool CanPaste() const;
    void Clear() override;

    // The line (paragraph) that holds the character at `charIndex`, and the
    // index of a line's first character (-1 past the last line).
    int LineFromChar(int charIndex) const;
    int LineIndex(int line) const;

    TNotifyEvent OnSelectionChange;
    QTextEdit* RichWidget() const;

public:
    QString GetText() const override;
    void SetText(const QString& value) override;

private:
    friend class TTextAttributes;
    friend class TParaAttributes;
    void LinesChanged();
    void ContentChanged();
    void LoadDocument(const TRichTextDocument& document);

    std::unique_ptr<TStringList> FLines;
    std::unique_ptr<TTextAttributes> FSelAttributes;
    std::unique_ptr<TTextAttributes> FDefAttributes;
    std::unique_ptr<TParaAttributes> FParagraph;
    bool FPlainText = false;
    TScrollStyle FScrollBars = TScrollStyle::ssNone;
    bool FWordWrap = true;
    bool FWantTabs = false;
    bool FWantReturns = true;
    bool FSyncing = false;
    QFont FKnownFont;
};

class TRichEdit : public TCustomRichEdit
{
    TAVORIN_CLASS_INFO

public:
    explicit TRichEdit(TComponent* owner);
};

// The document between two positions (the whole when `to` < 0), and a
// document inserted at a cursor; used by the rich edit and its clipboard.
TRichTextDocument RichTextOfDocument(const QTextDocument* document, int from = 0, int to = -1);
void InsertRichText(QTextCursor& cursor, const TRichTextDocument& document);
