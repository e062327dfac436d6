/*
 * Edits rich text in a QTextEdit and converts between Qt's document and the TRichTextDocument
 * model. RichTextOfDocument and InsertRichText are the two directions of that conversion, and
 * loading, saving as rich text and the clipboard go through them. FLines mirrors the document as
 * plain text: LinesChanged copies it into the document, ContentChanged copies the document back,
 * and FSyncing keeps one from setting off the other. The attribute objects read and write the
 * widget's current formats, with the control's font as the fallback for characters.
 */
#include "RichEdit.h"

#include "Printers.h"

#include "FileUtils.h"
#include "Reflection.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextList>
#include <QUrl>

#include <cmath>

namespace {

// Twips per pixel at 96 pixels per inch; the document lays out in pixels.
constexpr double TwipsPerPixel = 15.0;
// The exact twips of the indents, beside the pixel margins Qt lays out.
constexpr int FirstIndentProperty = QTextFormat::UserProperty + 1;
constexpr int LeftIndentProperty = QTextFormat::UserProperty + 2;
constexpr int RightIndentProperty = QTextFormat::UserProperty + 3;

// The order matters: pasting tries the types from the front, and copying writes only the first.
const QStringList& RichTextMimeTypes()
{
    static const QStringList types{QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
                                   QStringLiteral("text/richtext")};
    return types;
}

// A document that never loads a resource: rich text taken in holds no
// pictures, and nothing is fetched from a file or the network for it.
class TClosedTextDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

// Limits what comes in by paste or drop to rich text read by ReadRichText and to plain text, and
// offers the same two forms for what goes out.
class TRichTextWidget : public TControlWidget<QTextEdit>
{
public:
    explicit TRichTextWidget(TControl* control) : TControlWidget<QTextEdit>(control)
    {
        // The control is still being made: the document's child event must
        // not reach it.
        DetachControl();
        setDocument(new TClosedTextDocument(this));
        // This switches off Qt's own HTML import; the overrides below still take the rich-text
        // types.
        setAcceptRichText(false);
        AttachControl(control);
    }

protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }

    bool canInsertFromMimeData(const QMimeData* source) const override
    {
        for (const QString& type : RichTextMimeTypes())
            if (source->hasFormat(type))
                return true;
        return source->hasText();
    }

    // Rich text is taken through the rich-text reader (its formatting
    // only); everything else as plain text. HTML, pictures and URLs are
    // never interpreted.
    void insertFromMimeData(const QMimeData* source) override
    {
        if (isReadOnly())
            return;
        QTextCursor cursor = textCursor();
        for (const QString& type : RichTextMimeTypes()) {
            if (!source->hasFormat(type))
                continue;
            try {
                // Parsed before the edit block opens, so input that cannot be read leaves the
                // document untouched. The edit block then makes the whole insertion a single undo
                // step.
                const TRichTextDocument document = ReadRichText(source->data(type));
                cursor.beginEditBlock();
                InsertRichText(cursor, document);
                cursor.endEditBlock();
                setTextCursor(cursor);
                return;
            } catch (const ERichTextError&) {
                // Unreadable rich text is not tried under another type; the plain text of the same
                // source is used instead, if there is any.
                break;
            }
        }
        if (source->hasText())
            cursor.insertText(source->text());
        setTextCursor(cursor);
    }

    // Copy, cut and drag get their data here, in both forms, so a target that knows no rich text
    // can still take the plain text. The caller takes ownership of the result.
    QMimeData* createMimeDataFromSelection() const override
    {
        const QTextCursor cursor = textCursor();
        auto* data = new QMimeData;
        data->setText(cursor.selection().toPlainText());
        data->setData(RichTextMimeTypes().first(),
                      WriteRichText(RichTextOfDocument(document(), cursor.selectionStart(), cursor.selectionEnd())));
        return data;
    }
};

// Keeps a run inside its paragraph: line ends become line separators, which do not start a new
// block. The pair "\r\n" goes first, otherwise it would turn into two breaks. Object replacement
// characters, which stand for embedded objects such as pictures, are dropped.
QString CleanRunText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QString(QChar(QChar::LineSeparator)));
    text.replace(QLatin1Char('\r'), QChar(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    text.replace(QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator));
    text.remove(QChar(QChar::ObjectReplacementCharacter));
    return text;
}

// Sets a property only where the model has a value. What stays unset falls back to the control's
// font, and TTextAttributes relies on that difference when it asks hasProperty.
QTextCharFormat CharFormatOf(const TRichTextCharFormat& format)
{
    QTextCharFormat f;
    if (!format.FontName.isEmpty())
        f.setFontFamilies(QStringList{format.FontName});
    // The model counts in half points, so 21 means 10.5 points; 0 leaves the size unset.
    if (format.HalfPoints > 0)
        f.setFontPointSize(format.HalfPoints / 2.0);
    // A negative colour means none. The value holds red in its high byte and no alpha, so full
    // opacity is added here.
    if (format.Color >= 0)
        f.setForeground(QColor(QRgb(0xFF000000u | uint32_t(format.Color))));
    if (format.Bold)
        f.setFontWeight(QFont::Bold);
    if (format.Italic)
        f.setFontItalic(true);
    if (format.Underline)
        f.setFontUnderline(true);
    if (format.StrikeOut)
        f.setFontStrikeOut(true);
    return f;
}

// The reverse of CharFormatOf; a property that is absent leaves the model's own default for the
// font name, size and colour. Weights below QFont::Bold, such as demi-bold, count as not bold.
TRichTextCharFormat RichFormatOf(const QTextCharFormat& f)
{
    TRichTextCharFormat format;
    if (f.hasProperty(QTextFormat::FontFamilies))
        format.FontName = f.fontFamilies().toStringList().value(0);
    if (f.hasProperty(QTextFormat::FontPointSize))
        format.HalfPoints = std::max(0, int(std::lround(f.fontPointSize() * 2)));
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        format.Color = int(f.foreground().color().rgb() & 0xFFFFFF);
    format.Bold = f.fontWeight() >= QFont::Bold;
    format.Italic = f.fontItalic();
    format.Underline = f.fontUnderline();
    format.StrikeOut = f.fontStrikeOut();
    return format;
}

Qt::Alignment QtAlignmentOf(TRichTextAlignment alignment)
{
    switch (alignment) {
    case TRichTextAlignment::Right: return Qt::AlignRight;
    case TRichTextAlignment::Center: return Qt::AlignHCenter;
    case TRichTextAlignment::Justify: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
    }
}

// Tests single bits, since a Qt alignment can also carry vertical flags; with none of the three
// set the result is Left.
TRichTextAlignment RichAlignmentOf(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return TRichTextAlignment::Right;
    if (alignment & Qt::AlignHCenter)
        return TRichTextAlignment::Center;
    if (alignment & Qt::AlignJustify)
        return TRichTextAlignment::Justify;
    return TRichTextAlignment::Left;
}

// Stores the indent twice: in pixels for the layout and in twips for an exact round trip. 100
// twips are 6.67 pixels, for instance. IndentOf compares the two, so they have to be written
// together.
void SetIndent(QTextBlockFormat& f, int property, int twips)
{
    const double pixels = twips / TwipsPerPixel;
    if (property == FirstIndentProperty)
        f.setTextIndent(pixels);
    else if (property == LeftIndentProperty)
        f.setLeftMargin(pixels);
    else
        f.setRightMargin(pixels);
    f.setProperty(property, twips);
}

int IndentOf(const QTextBlockFormat& f, int property)
{
    const double pixels = property == FirstIndentProperty  ? f.textIndent()
                          : property == LeftIndentProperty ? f.leftMargin()
                                                           : f.rightMargin();
    if (f.hasProperty(property)) {
        const int twips = f.intProperty(property);
        // The stored twips count only while they still match the margin, as something else may
        // have changed it since. 720 twips match 48 pixels; if the margin is now 30 pixels, the
        // result is 450 twips. The tolerance is far below one twip, about 0.067 pixels.
        if (std::abs(twips / TwipsPerPixel - pixels) < 0.01)
            return twips;
    }
    return int(std::lround(pixels * TwipsPerPixel));
}

QTextBlockFormat BlockFormatOf(const TRichTextParagraph& paragraph)
{
    QTextBlockFormat f;
    f.setAlignment(QtAlignmentOf(paragraph.Alignment));
    SetIndent(f, FirstIndentProperty, paragraph.FirstIndent);
    SetIndent(f, LeftIndentProperty, paragraph.LeftIndent);
    SetIndent(f, RightIndentProperty, paragraph.RightIndent);
    return f;
}

// Joins neighbouring text of equal format into one run, so text that the document holds in several
// fragments does not come out in needless pieces.
void AddRun(TRichTextParagraph& paragraph, const QString& text, const TRichTextCharFormat& format)
{
    if (text.isEmpty())
        return;
    if (!paragraph.Runs.isEmpty() && paragraph.Runs.last().Format == format)
        paragraph.Runs.last().Text += text;
    else
        paragraph.Runs.append(TRichTextRun{text, format});
}

// Continues the disc list of the paragraph directly above, so that consecutive bulleted paragraphs
// form one list; anything else in between starts a new one.
void AddToBulletList(QTextCursor& cursor)
{
    const QTextBlock previous = cursor.block().previous();
    if (previous.isValid() && previous.textList() &&
        previous.textList()->format().style() == QTextListFormat::ListDisc)
        previous.textList()->add(cursor.block());
    else
        cursor.createList(QTextListFormat::ListDisc);
}

QString JoinLines(const TStrings* lines)
{
    QStringList parts;
    for (int i = 0; i < lines->Count(); ++i)
        parts << lines->Get(i);
    // No newline follows the last line, because setPlainText would make an extra empty paragraph
    // of it.
    return parts.join(QLatin1Char('\n'));
}

// TColor has red in the low byte, the reverse of the model's colour: red 255 with green 128 gives
// 0x80FF.
TColor TColorOf(const QColor& color)
{
    return TColor(color.red() | (color.green() << 8) | (color.blue() << 16));
}

} // namespace

// Covers the positions from "from" up to but not including "to"; a negative "to" stands for the
// end of the document. Paragraphs that are only partly covered keep their full paragraph format.
TRichTextDocument RichTextOfDocument(const QTextDocument* document, int from, int to)
{
    TRichTextDocument result;
    if (to < 0)
        to = document->characterCount();
    for (QTextBlock block = document->findBlock(from); block.isValid(); block = block.next()) {
        // A block that starts exactly at the end is left out, unless the range is empty. With "ab"
        // at 0 and "cd" at 3, the range 0..3 gives only the first paragraph, while 3..3 gives the
        // second one's format without text.
        if (block.position() > to || (block.position() == to && to > from))
            break;
        TRichTextParagraph paragraph;
        const QTextBlockFormat f = block.blockFormat();
        paragraph.Alignment = RichAlignmentOf(f.alignment());
        paragraph.FirstIndent = IndentOf(f, FirstIndentProperty);
        paragraph.LeftIndent = IndentOf(f, LeftIndentProperty);
        paragraph.RightIndent = IndentOf(f, RightIndentProperty);
        // Membership in a list of whatever style is read as a bullet.
        paragraph.Bullet = block.textList() != nullptr;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            // Cuts the fragment to the range: for a fragment at 0 of length 10 and the range 4..7,
            // three characters from offset 4 are taken.
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            if (end <= start)
                continue;
            const QString text = fragment.text().mid(start - fragment.position(), end - start);
            AddRun(paragraph, CleanRunText(text), RichFormatOf(fragment.charFormat()));
        }
        // Paragraphs without text are added too, so blank lines survive.
        result.Paragraphs.append(paragraph);
    }
    return result;
}

// Leaves undo to the caller: pasting wraps the call in an edit block, and LoadDocument switches
// undo off around it.
void InsertRichText(QTextCursor& cursor, const TRichTextDocument& document)
{
    for (qsizetype i = 0; i < document.Paragraphs.size(); ++i) {
        const TRichTextParagraph& paragraph = document.Paragraphs.at(i);
        // The first paragraph flows into the block at the cursor and sets its format only if that
        // block is empty; its length is then 1, the separator alone. Text pasted into the middle
        // of a paragraph thus keeps that paragraph's alignment and indents. Later paragraphs start
        // a new block with a blank character format, so nothing carries over from the last run.
        if (i > 0)
            cursor.insertBlock(BlockFormatOf(paragraph), QTextCharFormat());
        else if (cursor.block().length() <= 1)
            cursor.setBlockFormat(BlockFormatOf(paragraph));
        if (paragraph.Bullet)
            AddToBulletList(cursor);
        for (const TRichTextRun& run : paragraph.Runs)
            cursor.insertText(CleanRunText(run.Text), CharFormatOf(run.Format));
    }
}

// --- TTextAttributes ------------------------------------------------------

namespace {

QTextCharFormat CurrentFormat(const TCustomRichEdit* edit)
{
    return edit->RichWidget()->currentCharFormat();
}

// Changes the selected text, or without a selection the format for text typed next. Only
// properties set in the given format are touched.
void MergeFormat(TCustomRichEdit* edit, const QTextCharFormat& format)
{
    edit->RichWidget()->mergeCurrentCharFormat(format);
}

} // namespace

// The selection's own font family wins; without one, the control's font shows through. The other
// getters follow the same pattern.
QString TTextAttributes::Name() const
{
    if (FKind == TKind::Selected) {
        const QTextCharFormat f = CurrentFormat(FOwner);
        if (f.hasProperty(QTextFormat::FontFamilies))
            return f.fontFamilies().toStringList().value(0);
    }
    return FOwner->Font()->Name();
}

void TTextAttributes::SetName(const QString& value)
{
    if (FKind == TKind::Default) {
        FOwner->Font()->SetName(value);
        return;
    }
    QTextCharFormat f;
    f.setFontFamilies(QStringList{value});
    MergeFormat(FOwner, f);
}

int TTextAttributes::Size() const
{
    if (FKind == TKind::Selected) {
        const QTextCharFormat f = CurrentFormat(FOwner);
        // Whole points only, with halves rounded away from zero: 10.5 reads as 11.
        if (f.hasProperty(QTextFormat::FontPointSize))
            return int(std::lround(f.fontPointSize()));
    }
    return FOwner->Font()->Size();
}

void TTextAttributes::SetSize(int value)
{
    if (FKind == TKind::Default) {
        FOwner->Font()->SetSize(value);
        return;
    }
    // A size of 0 or less is ignored for the selection; for the default attributes it has already
    // gone to the control's font above.
    if (value <= 0)
        return;
    QTextCharFormat f;
    f.setFontPointSize(value);
    MergeFormat(FOwner, f);
}

// A negative font height in pixels at 96 per inch: size 12 gives -16. SetHeight reverses it, so
// -16 gives 12, while a positive height becomes a negative size.
int TTextAttributes::Height() const
{
    return -MulDiv(Size(), 96, 72);
}

void TTextAttributes::SetHeight(int value)
{
    SetSize(-MulDiv(value, 72, 96));
}

TFontStyles TTextAttributes::Style() const
{
    if (FKind == TKind::Default)
        return FOwner->Font()->Style();
    const QTextCharFormat f = CurrentFormat(FOwner);
    const TFontStyles base = FOwner->Font()->Style();
    TFontStyles style;
    // A property present in the format decides, even when it switches the style off; otherwise the
    // control's font does. A selection set to normal weight is therefore not bold under a bold
    // control font.
    auto take = [&](QTextFormat::Property property, bool value, TFontStyle flag) {
        if (f.hasProperty(property) ? value : base.Contains(flag))
            style.Include(flag);
    };
    take(QTextFormat::FontWeight, f.fontWeight() >= QFont::Bold, TFontStyle::fsBold);
    take(QTextFormat::FontItalic, f.fontItalic(), TFontStyle::fsItalic);
    // setFontUnderline stores its value under TextUnderlineStyle, so that is the property to ask
    // for.
    take(QTextFormat::TextUnderlineStyle, f.fontUnderline(), TFontStyle::fsUnderline);
    take(QTextFormat::FontStrikeOut, f.fontStrikeOut(), TFontStyle::fsStrikeOut);
    return style;
}

void TTextAttributes::SetStyle(const TFontStyles& value)
{
    if (FKind == TKind::Default) {
        FOwner->Font()->SetStyle(value);
        return;
    }
    // The styles that are off are written as well, since a missing property would let the
    // control's font show through in Style.
    QTextCharFormat f;
    f.setFontWeight(value.Contains(TFontStyle::fsBold) ? QFont::Bold : QFont::Normal);
    f.setFontItalic(value.Contains(TFontStyle::fsItalic));
    f.setFontUnderline(value.Contains(TFontStyle::fsUnderline));
    f.setFontStrikeOut(value.Contains(TFontStyle::fsStrikeOut));
    MergeFormat(FOwner, f);
}

TColor TTextAttributes::Color() const
{
    if (FKind == TKind::Selected) {
        const QTextCharFormat f = CurrentFormat(FOwner);
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            return TColorOf(f.foreground().color());
    }
    return FOwner->Font()->Color();
}

void TTextAttributes::SetColor(TColor value)
{
    if (FKind == TKind::Default) {
        FOwner->Font()->SetColor(value);
        return;
    }
    QTextCharFormat f;
    f.setForeground(ColorToQColor(value));
    MergeFormat(FOwner, f);
}

// Works through the setters, so the kind decides whether the selection or the control's font
// changes. A null font is ignored, also in AssignTo, which hands out the values with the fallbacks
// already applied.
void TTextAttributes::Assign(const TFont* font)
{
    if (!font)
        return;
    SetName(font->Name());
    SetSize(font->Size());
    SetStyle(font->Style());
    SetColor(font->Color());
}

void TTextAttributes::AssignTo(TFont* font) const
{
    if (!font)
        return;
    font->SetName(Name());
    font->SetSize(Size());
    font->SetStyle(Style());
    font->SetColor(Color());
}

// --- TParaAttributes ------------------------------------------------------

namespace {

// With several paragraphs selected, this is the format of the one holding the cursor's moving end,
// whereas MergeBlockFormat changes them all.
QTextBlockFormat CurrentBlockFormat(const TCustomRichEdit* edit)
{
    return edit->RichWidget()->textCursor().blockFormat();
}

void MergeBlockFormat(TCustomRichEdit* edit, const QTextBlockFormat& format)
{
    // This is a copy of the widget's cursor, but its edits go to the shared document, so it need
    // not be set back.
    QTextCursor cursor = edit->RichWidget()->textCursor();
    cursor.mergeBlockFormat(format);
}

// 20 twips make a point, and the fraction is cut off: 390 twips give 19.
int PointsOf(int twips)
{
    return twips / 20;
}

} // namespace

TAlignment TParaAttributes::Alignment() const
{
    switch (RichAlignmentOf(CurrentBlockFormat(FOwner).alignment())) {
    case TRichTextAlignment::Right: return TAlignment::taRightJustify;
    case TRichTextAlignment::Center: return TAlignment::taCenter;
    // TAlignment is given no justified value here, so justified text reads as left-aligned.
    default: return TAlignment::taLeftJustify;
    }
}

void TParaAttributes::SetAlignment(TAlignment value)
{
    QTextBlockFormat f;
    f.setAlignment(value == TAlignment::taRightJustify ? Qt::AlignRight
                   : value == TAlignment::taCenter     ? Qt::AlignHCenter
                                                       : Qt::AlignLeft);
    MergeBlockFormat(FOwner, f);
}

// The document keeps the rich-text model: the left margin of the lines
// after the first and the first line's offset from it.
int TParaAttributes::FirstIndent() const
{
    // With a left margin of 720 twips and a first-line offset of -360, the first line starts at
    // 360 twips, which is 18 points.
    const QTextBlockFormat f = CurrentBlockFormat(FOwner);
    return PointsOf(IndentOf(f, LeftIndentProperty) + IndentOf(f, FirstIndentProperty));
}

void TParaAttributes::SetFirstIndent(int value)
{
    // Moves the whole paragraph and keeps the distance between its first line and the rest. With
    // an offset of -360 twips, a value of 36 gives a left margin of 1080, and the first line
    // starts at 720.
    const int offset = -IndentOf(CurrentBlockFormat(FOwner), FirstIndentProperty);
    QTextBlockFormat f;
    SetIndent(f, LeftIndentProperty, value * 20 + offset);
    SetIndent(f, FirstIndentProperty, -offset);
    MergeBlockFormat(FOwner, f);
}

int TParaAttributes::LeftIndent() const
{
    return PointsOf(-IndentOf(CurrentBlockFormat(FOwner), FirstIndentProperty));
}

void TParaAttributes::SetLeftIndent(int value)
{
    const QTextBlockFormat current = CurrentBlockFormat(FOwner);
    // The first line has to stay where it is while the others move. If it starts at 360 twips, a
    // value of 36 sets the left margin to 1080 and the offset to -720, which again makes 360.
    const int first = IndentOf(current, LeftIndentProperty) + IndentOf(current, FirstIndentProperty);
    QTextBlockFormat f;
    SetIndent(f, LeftIndentProperty, first + value * 20);
    SetIndent(f, FirstIndentProperty, -value * 20);
    MergeBlockFormat(FOwner, f);
}

int TParaAttributes::RightIndent() const
{
    return PointsOf(IndentOf(CurrentBlockFormat(FOwner), RightIndentProperty));
}

void TParaAttributes::SetRightIndent(int value)
{
    QTextBlockFormat f;
    SetIndent(f, RightIndentProperty, value * 20);
    MergeBlockFormat(FOwner, f);
}

TNumberingStyle TParaAttributes::Numbering() const
{
    return FOwner->RichWidget()->textCursor().currentList() ? TNumberingStyle::nsBullet : TNumberingStyle::nsNone;
}

// Goes through the paragraphs the selection touches, the first and last included even if only
// partly selected. The edit block makes it one undo step.
void TParaAttributes::SetNumbering(TNumberingStyle value)
{
    const QTextCursor selection = FOwner->RichWidget()->textCursor();
    QTextDocument* document = FOwner->RichWidget()->document();
    const QTextBlock first = document->findBlock(selection.selectionStart());
    const QTextBlock last = document->findBlock(selection.selectionEnd());
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    QTextList* list = nullptr;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        cursor.setPosition(block.position());
        if (value == TNumberingStyle::nsBullet) {
            if (!block.textList()) {
                if (list)
                    list->add(block);
                else
                    list = cursor.createList(QTextListFormat::ListDisc);
            } else {
                // Following paragraphs without a bullet join this list. If only the second of
                // three has one, the first starts a list of its own and the third joins the
                // second's.
                list = block.textList();
            }
        } else if (QTextList* current = block.textList()) {
            current->remove(block);
            // Read after the removal, because QTextList::remove passes the list's indent on to the
            // block; without the reset the text would stay indented.
            QTextBlockFormat f = cursor.blockFormat();
            f.setIndent(0);
            cursor.setBlockFormat(f);
        }
        if (block == last)
            break;
    }
    cursor.endEditBlock();
}

// --- TCustomRichEdit ------------------------------------------------------

const TClassInfo& TCustomRichEdit::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TCustomRichEdit>("TCustomRichEdit")
            .Parent<TCustomEdit>()
            .Factory<TComponent*>()
            .Property("Lines", &TCustomRichEdit::Lines, &TCustomRichEdit::SetLines)
            .Property("PlainText", &TCustomRichEdit::PlainText, &TCustomRichEdit::SetPlainText)
            .Default(false)
            .Property("ScrollBars", &TCustomRichEdit::ScrollBars, &TCustomRichEdit::SetScrollBars)
            .Default(TScrollStyle::ssNone)
            .Property("WantReturns", &TCustomRichEdit::WantReturns, &TCustomRichEdit::SetWantReturns)
            .Default(true)
            .Property("WantTabs", &TCustomRichEdit::WantTabs, &TCustomRichEdit::SetWantTabs)
            .Default(false)
            .Property("WordWrap", &TCustomRichEdit::WordWrap, &TCustomRichEdit::SetWordWrap)
            .Default(true));
    return info;
}

TCustomRichEdit::TCustomRichEdit(TComponent* owner)
    : TCustomEdit(owner, new TRichTextWidget(this)), FLines(std::make_unique<TStringList>()),
      FSelAttributes(std::make_unique<TTextAttributes>(this, TTextAttributes::TKind::Selected)),
      FDefAttributes(std::make_unique<TTextAttributes>(this, TTextAttributes::TKind::Default)),
      FParagraph(std::make_unique<TParaAttributes>(this))
{
    SetBoundsInternal(0, 0, 185, 89);
    // Matches WantTabs being false at the start; SetWantTabs keeps the two opposite.
    RichWidget()->setTabChangesFocus(true);
    FLines->OnChange = [this](TObject*) { LinesChanged(); };
    // Bound to the document the widget has now. LoadDocument clears and refills that same
    // document, so the connection holds; putting in another one would need a new connection.
    QObject::connect(RichWidget()->document(), &QTextDocument::contentsChanged, RichWidget(),
                     [this] { GuardedCall([this] { ContentChanged(); }); });
    auto selectionChanged = [this] {
        GuardedCall([this] {
            if (OnSelectionChange)
                OnSelectionChange(this);
        });
    };
    // Qt can emit both signals for one move of the selection, so OnSelectionChange may run twice
    // for it.
    QObject::connect(RichWidget(), &QTextEdit::cursorPositionChanged, RichWidget(), selectionChanged);
    QObject::connect(RichWidget(), &QTextEdit::selectionChanged, RichWidget(), selectionChanged);
}

TCustomRichEdit::~TCustomRichEdit()
{
    // The callbacks capture this control, so the lines and the document are cut off before the
    // members go away.
    FLines->OnChange = nullptr;
    if (RichWidget())
        QObject::disconnect(RichWidget()->document(), nullptr, RichWidget(), nullptr);
}

QTextEdit* TCustomRichEdit::RichWidget() const
{
    return dynamic_cast<QTextEdit*>(Widget());
}

// Runs when the lines are changed directly. setPlainText drops all formatting, and the flag keeps
// the resulting contentsChanged from rebuilding FLines. The new text counts as unmodified and
// cannot be undone.
void TCustomRichEdit::LinesChanged()
{
    if (FSyncing || !RichWidget())
        return;
    FSyncing = true;
    RichWidget()->setPlainText(JoinLines(FLines.get()));
    RichWidget()->document()->clearUndoRedoStacks();
    FSyncing = false;
    SetModified(false);
    Change();
}

void TCustomRichEdit::ContentChanged()
{
    if (FSyncing)
        return;
    // A new control font lays the text out again; that is no edit.
    const QFont font = RichWidget()->document()->defaultFont();
    if (font != FKnownFont) {
        FKnownFont = font;
        QStringList lines;
        for (int i = 0; i < FLines->Count(); ++i)
            lines << FLines->Get(i);
        // Returns only if the text is also the same; a new font together with changed text still
        // goes on as an edit.
        if (RichWidget()->document()->toPlainText() == lines.join(QLatin1Char('\n')))
            return;
    }
    // Without the flag, filling FLines would call LinesChanged, which would write plain text back
    // and lose the formatting.
    FSyncing = true;
    FLines->BeginUpdate();
    FLines->Clear();
    // toPlainText turns line separators into newlines as well as paragraph ends, so a paragraph
    // with one line break gives two lines.
    const QString text = RichWidget()->document()->toPlainText();
    // Splitting an empty text would give one empty line; an empty document is to have none.
    if (!text.isEmpty())
        for (const QString& line : text.split(QLatin1Char('\n')))
            FLines->Add(line);
    FLines->EndUpdate();
    // Reset only after EndUpdate, so that a change it reports still finds the flag set.
    FSyncing = false;
    SetModified(true);
    Change();
}

void TCustomRichEdit::LoadDocument(const TRichTextDocument& document)
{
    QTextDocument* doc = RichWidget()->document();
    // Holds back ContentChanged while the document is cleared and filled piece by piece; the
    // explicit call below then brings FLines up to date once.
    FSyncing = true;
    // Switching undo off also drops the history, so the user cannot undo back into the previous
    // document.
    doc->setUndoRedoEnabled(false);
    doc->clear();
    QTextCursor cursor(doc);
    InsertRichText(cursor, document);
    doc->setUndoRedoEnabled(true);
    RichWidget()->moveCursor(QTextCursor::Start);
    FSyncing = false;
    ContentChanged();
    // Comes after ContentChanged, which marks the text as modified.
    SetModified(false);
}

TRichTextDocument TCustomRichEdit::Document() const
{
    return RichTextOfDocument(RichWidget()->document());
}

void TCustomRichEdit::SetDocument(const TRichTextDocument& document)
{
    LoadDocument(document);
}

QByteArray TCustomRichEdit::RichText() const
{
    return WriteRichText(Document());
}

// The bytes are read before LoadDocument clears anything, so an exception from the reader leaves
// the present text in place.
void TCustomRichEdit::SetRichText(const QByteArray& bytes)
{
    LoadDocument(ReadRichOrPlainText(bytes));
}

QString TCustomRichEdit::RichTextString() const
{
    return QString::fromLatin1(RichText());
}

void TCustomRichEdit::SetRichTextString(const QString& text)
{
    // Only text with the rich-text opening goes to the reader, which takes bytes; everything else
    // is loaded literally as plain text.
    if (text.startsWith(QLatin1String("{\\rtf")))
        LoadDocument(ReadRichText(EncodeCp1252(text)));
    else
        LoadDocument(PlainTextToRichText(text));
}

void TCustomRichEdit::LoadFromStream(TStream& stream)
{
    // Takes the rest of the stream, not all of it: at position 40 of 100, 60 bytes. At the end, an
    // empty document is loaded.
    const int64_t count = stream.Size() - stream.Position();
    SetRichText(count > 0 ? stream.ReadBytes(count) : QByteArray());
}

void TCustomRichEdit::SaveToStream(TStream& stream) const
{
    // PlainText affects saving only; loading goes by the content of the bytes.
    stream.WriteBuffer(FPlainText ? FLines->Text().toUtf8() : RichText());
}

void TCustomRichEdit::LoadFromFile(const QString& fileName)
{
    const QByteArray bytes = LoadBytesFromFile(fileName);
    TRichTextDocument document;
    try {
        document = ReadRichOrPlainText(bytes);
    } catch (const ERichTextError& e) {
        // Raises the same error type again with the file name added. The document shown is still
        // unchanged at this point.
        throw ERichTextError(QStringLiteral("Cannot read \"%1\": %2").arg(fileName, e.Message()));
    }
    LoadDocument(document);
}

void TCustomRichEdit::SaveToFile(const QString& fileName) const
{
    SaveBytesToFile(fileName, FPlainText ? FLines->Text().toUtf8() : RichText());
}

void TCustomRichEdit::Print(const QString& title)
{
    TPrinter* printer = Printer();
    QPrinter* qtPrinter = printer->QtPrinter();
    qtPrinter->setDocName(title);
    if (!printer->OutputFileName.isEmpty()) {
        qtPrinter->setOutputFormat(QPrinter::PdfFormat);
        qtPrinter->setOutputFileName(printer->OutputFileName);
    }
    // QTextDocument::print opens its own painter and breaks the pages itself, so TPrinter's
    // BeginDoc and EndDoc take no part.
    RichWidget()->document()->print(qtPrinter);
}

QString TCustomRichEdit::GetText() const
{
    return FLines->Text();
}

// Counts as loading, not editing: formatting and undo history are gone and Modified is false
// afterwards.
void TCustomRichEdit::SetText(const QString& value)
{
    LoadDocument(PlainTextToRichText(value));
}

void TCustomRichEdit::SetScrollBars(TScrollStyle value)
{
    FScrollBars = value;
    const bool h = value == TScrollStyle::ssHorizontal || value == TScrollStyle::ssBoth;
    const bool v = value == TScrollStyle::ssVertical || value == TScrollStyle::ssBoth;
    // A direction that is not asked for still gets its bar when the text does not fit.
    RichWidget()->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    RichWidget()->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

void TCustomRichEdit::SetWordWrap(bool value)
{
    FWordWrap = value;
    RichWidget()->setLineWrapMode(value ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void TCustomRichEdit::SetWantTabs(bool value)
{
    FWantTabs = value;
    RichWidget()->setTabChangesFocus(!value);
}

void TCustomRichEdit::SetReadOnly(bool value)
{
    TCustomEdit::SetReadOnly(value);
    RichWidget()->setReadOnly(value);
}

int TCustomRichEdit::SelStart() const
{
    return RichWidget()->textCursor().selectionStart();
}

void TCustomRichEdit::SetSelStart(int value)
{
    QTextCursor c = RichWidget()->textCursor();
    // characterCount includes the final paragraph separator, so the last cursor position is one
    // less: "abc" counts 4 and allows 0 to 3. Moving the cursor this way also drops the selection.
    c.setPosition(std::clamp(value, 0, RichWidget()->document()->characterCount() - 1));
    RichWidget()->setTextCursor(c);
}

int TCustomRichEdit::SelLength() const
{
    const QTextCursor c = RichWidget()->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TCustomRichEdit::SetSelLength(int value)
{
    QTextCursor c = RichWidget()->textCursor();
    const int start = c.selectionStart();
    c.setPosition(start);
    // The anchor stays at the start while the end is clamped to the text: in "abc", start 2 and
    // length 10 select one character. A negative length selects backwards from the start.
    c.setPosition(std::clamp(start + value, 0, RichWidget()->document()->characterCount() - 1),
                  QTextCursor::KeepAnchor);
    RichWidget()->setTextCursor(c);
}

QString TCustomRichEdit::SelText() const
{
    // Qt separates selected paragraphs with U+2029; replacing it one for one keeps the length
    // equal to SelLength.
    return RichWidget()->textCursor().selectedText().replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
}

void TCustomRichEdit::SelectAll()
{
    RichWidget()->selectAll();
}

void TCustomRichEdit::ClearSelection()
{
    RichWidget()->textCursor().removeSelectedText();
}

void TCustomRichEdit::CopyToClipboard()
{
    RichWidget()->copy();
}

void TCustomRichEdit::CutToClipboard()
{
    RichWidget()->cut();
}

void TCustomRichEdit::PasteFromClipboard()
{
    // Ends in insertFromMimeData, so the clipboard is treated just like a drop.
    RichWidget()->paste();
}

void TCustomRichEdit::Undo()
{
    RichWidget()->undo();
}

bool TCustomRichEdit::CanUndo() const
{
    return RichWidget()->document()->isUndoAvailable();
}

bool TCustomRichEdit::CanPaste() const
{
    return !ReadOnly() && RichWidget()->canPaste();
}

void TCustomRichEdit::Clear()
{
    LoadDocument(TRichTextDocument());
}

// Counts paragraphs, not the lines shown by wrapping. A negative index is taken as 0, and one past
// the end gives the last paragraph.
int TCustomRichEdit::LineFromChar(int charIndex) const
{
    const QTextBlock block = RichWidget()->document()->findBlock(std::max(0, charIndex));
    return block.isValid() ? block.blockNumber() : RichWidget()->document()->blockCount() - 1;
}

int TCustomRichEdit::LineIndex(int line) const
{
    const QTextBlock block = RichWidget()->document()->findBlockByNumber(line);
    return block.isValid() ? block.position() : -1;
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TRichEdit, TCustomRichEdit)

TRichEdit::TRichEdit(TComponent* owner) : TCustomRichEdit(owner) {}
