/*
 * Edits rich text in a window with menus, a format bar and a ruler for the indents, either as a
 * file editor or, through EditRichTextContent, as a dialog for one string. Format buttons, font
 * boxes and ruler markers write to the selection or paragraph of Editor, and SelectionChange
 * carries the other direction, from the text at the caret back to these controls. FUpdating
 * separates the two: while it is set, the handlers of the controls return without touching the
 * text. File commands go through TFileCommands, which takes the form and, where needed, a lambda
 * that clears or saves the editor.
 */
#include "FRichEditor.h"

#include "EditorFileCommands.h"

#include "DPzXActionResourcesVCL.h"
#include "FTextEditor.h"
#include "PzXMessage.h"

#include "Canvas.h"
#include "FileUtils.h"
#include "Format.h"
#include "Numbers.h"
#include "PzCommonMessages.h"
#include "PzLibMessages.h"
#include "PzMultiLanguage.h"
#include "Reflection.h"
#include "StringList.h"

#include <QFileInfo>
#include <QPainter>
#include <QPolygon>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>

// Defines a function and not a constant, so the text is looked up at each call. The #Id turns the
// function's name into the lookup key, so renaming a message changes its key too.
#define FRICHEDITOR_MESSAGE(Id, ItalianText, EnglishText)                                          \
    QString Id()                                                                                  \
    {                                                                                             \
        return GetMsgMultiLanguage(QStringLiteral("FRichEditEditor"), QStringLiteral(#Id),        \
                                   QStringLiteral(ItalianText), QStringLiteral(EnglishText));     \
    }

namespace FRichEditor {
// The %s places take a file name. The two %3d take line and column, in this order in both
// languages, and pad them to three places.
FRICHEDITOR_MESSAGE(DEFAULTFILENAME, "Senza titolo.rtf", "Untitled.rtf")
FRICHEDITOR_MESSAGE(SALVARE_MODIFICHE, "Salvare le modifiche a %s?", "Save the changes in %s?")
FRICHEDITOR_MESSAGE(CONFERMA_SOVRASCRIVERE, "Confermi sovrascrittura di %s", "Confirm overwriting of %s?")
FRICHEDITOR_MESSAGE(LINEA_COLONNA, "Linea: %3d   Colonna: %3d", "Row: %3d  Column: %3d")
FRICHEDITOR_MESSAGE(MODIFICATO, "Modificato", "Modified")
} // namespace FRichEditor

using namespace PzCommonMessages;
using namespace PzLibMessages;
using namespace FRichEditor;

using namespace EditorWindowParts;

namespace {

// Hands this editor's own texts to the shared file commands as a template parameter; the names of
// the three functions are what ties them together.
struct TFileTexts
{
    static QString DefaultFileName() { return DEFAULTFILENAME(); }
    static QString SaveChanges() { return SALVARE_MODIFICHE(); }
    static QString ConfirmOverwrite() { return CONFERMA_SOVRASCRIVERE(); }
};

} // namespace

using TFileCommands = TEditorFileCommands<TfmRichEditor, TFileTexts>;

namespace {

// Ruler pixels per indent point: 4/3, applied as "× 4 ÷ 3" and "× 3 ÷ 4"
// so that whole multiples stay whole.
int ToRuler(int points)
{
    // The fraction is cut toward zero: 12 points give 16 pixels, 10 points give 13.
    return int(std::trunc(points * 4.0 / 3.0));
}

int FromRuler(int pixels)
{
    // The way back for ToRuler: 16 pixels give 12 points.
    return int(std::trunc(pixels * 3.0 / 4.0));
}

// Adds a button that stays pressed. A click switches Down before OnClick runs, so the handlers
// read Down() as the new state.
TToolButton* NewCheckButton(TToolBar* bar, const QString& name, const QString& hint, const QString& image,
                            TNotifyEvent onClick)
{
    TToolButton* button = NewToolButton(bar, nullptr, TToolButtonStyle::tbsCheck);
    button->SetName(name);
    button->SetHint(hint);
    // The picture can be found by name only in an SVG icon list; with another kind of list, or
    // none, the button keeps its default image index.
    if (auto* images = dynamic_cast<TSvgIconImageList*>(bar->Images()))
        button->SetImageIndex(images->IconIndex(image));
    button->OnClick = std::move(onClick);
    return button;
}

// A marker of the ruler: a label whose caption names its glyph in the
// symbol font the markers were designed with ("ê" the arrow down of the
// first line, "é" the arrow up of the others). That font is not found
// everywhere, and a stand-in shows the letters, so the marker draws the
// arrow head itself, in its font's colour, on a box as wide as the
// designed glyph: 9 pixels, so that half of it (4) brings a marker that is
// clicked and let go without moving back to the indent it came from.
class TRulerMarker : public TLabel
{
public:
    static constexpr int MarkerWidth = 9;
    static constexpr int MarkerHeight = 12;

    TRulerMarker(TComponent* owner, bool pointsDown) : TLabel(owner), FPointsDown(pointsDown)
    {
        SetAutoSize(false);
        SetWidth(MarkerWidth);
        SetHeight(MarkerHeight);
    }
    // The caption is kept and never drawn as text.
    void SetText(const QString& value) override { TControl::SetText(value); }

protected:
    bool HasPaint() const override { return true; }
    void Paint(TCanvas* canvas) override
    {
        QPainter* painter = canvas->Painter();
        if (!painter)
            return;
        // A head 9 wide and 5 high, its point on the middle column: the
        // first-line marker (at the ruler's top) points down onto the line,
        // the others (below it) point up to it.
        const int half = MarkerWidth / 2;
        // With the height of 12 the downward head covers rows 5 to 9 and the upward one rows 7 to
        // 11. On the ruler the first-line marker stands at top 2, so its point is at row 11, just
        // above the line that starts at 12. The others stand at 14 with their point at 21, just
        // below the line's last row, 20.
        const int top = FPointsDown ? Height() - 3 - half : Height() - 1 - half;
        QPolygon head;
        if (FPointsDown)
            head << QPoint(0, top) << QPoint(MarkerWidth - 1, top) << QPoint(half, top + half);
        else
            head << QPoint(half, top) << QPoint(MarkerWidth - 1, top + half) << QPoint(0, top + half);
        // Pen, brush and render hint are put back afterwards, since the painter belongs to the
        // canvas.
        painter->save();
        // Without smoothing the small head keeps sharp edges.
        painter->setRenderHint(QPainter::Antialiasing, false);
        const QColor colour = ColorToQColor(Font()->Color());
        painter->setPen(colour);
        painter->setBrush(colour);
        painter->drawPolygon(head);
        painter->restore();
    }

private:
    bool FPointsDown;
};

// The glyph decides the direction: only the "ê" makes a marker that points down. The parent needs
// its final height before this call, as the top is taken from it: 28 - 14 = 14.
TLabel* NewMarker(TComponent* owner, TWinControl* parent, const QString& name, const QString& glyph)
{
    auto* marker = new TRulerMarker(owner, glyph == QStringLiteral("\u00ea"));
    marker->SetName(name);
    marker->SetParent(parent);
    marker->Font()->SetName(QStringLiteral("Wingdings"));
    marker->SetCaption(glyph);
    marker->SetTop(parent->Height() - 14);
    return marker;
}

} // namespace

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfmRichEditor, TForm)

TfmRichEditor::TfmRichEditor(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fmRichEditor"));
    SetBounds(0, 0, 700, 500);
    SetPosition(TPosition::poScreenCenter);
    DmActionResources = TDmActionResources::Singleton();

    // The form's own icon list, drawn from the shared artwork.
    TDmActionResources::Singleton();
    auto* images = new TSvgIconImageList(this);
    images->SetName(QStringLiteral("ImageList"));
    // Wraps a member function into a notify event bound to this form.
    auto bind = [this](void (TfmRichEditor::*handler)(TObject*)) {
        return [this, handler](TObject* sender) { (this->*handler)(sender); };
    };
    // The actions, the tool bar and the font boxes both editors share.
    BuildEditorBars(*this, images, 700);
    // The buttons go on FontToolBar, which BuildEditorBars has just supplied, so they cannot be
    // created before it.
    BoldButton = NewCheckButton(FontToolBar, QStringLiteral("BoldButton"), QStringLiteral("Bold"),
                                QStringLiteral("format-bold"), bind(&TfmRichEditor::BoldButtonClick));
    ItalicButton = NewCheckButton(FontToolBar, QStringLiteral("ItalicButton"), QStringLiteral("Italic"),
                                  QStringLiteral("format-italic"), bind(&TfmRichEditor::ItalicButtonClick));
    UnderlineButton = NewCheckButton(FontToolBar, QStringLiteral("UnderlineButton"), QStringLiteral("Underline"),
                                     QStringLiteral("format-underline"), bind(&TfmRichEditor::UnderlineButtonClick));
    NewToolButton(FontToolBar, nullptr, TToolButtonStyle::tbsDivider);
    LeftAlign = NewCheckButton(FontToolBar, QStringLiteral("LeftAlign"), QStringLiteral("Left justify"),
                               QStringLiteral("format-align-left"), bind(&TfmRichEditor::AlignButtonClick));
    // The tag is the number of the TAlignment value that AlignButtonClick casts it to: left 0,
    // right 1, centre 2. That is not the order of the buttons on the bar, so the centre button
    // carries 2 and the right one 1.
    LeftAlign->SetTag(0);
    CenterAlign = NewCheckButton(FontToolBar, QStringLiteral("CenterAlign"), QStringLiteral("Centered"),
                                 QStringLiteral("format-align-center"), bind(&TfmRichEditor::AlignButtonClick));
    CenterAlign->SetTag(2);
    RightAlign = NewCheckButton(FontToolBar, QStringLiteral("RightAlign"), QStringLiteral("Right justify"),
                                QStringLiteral("format-align-right"), bind(&TfmRichEditor::AlignButtonClick));
    RightAlign->SetTag(1);
    // Grouped check buttons act as a choice of one. The dividers on both sides keep the style
    // buttons and the bullets button out of the group.
    for (TToolButton* button : {LeftAlign, CenterAlign, RightAlign})
        button->SetGrouped(true);
    NewToolButton(FontToolBar, nullptr, TToolButtonStyle::tbsDivider);
    BulletsButton = NewCheckButton(FontToolBar, QStringLiteral("BulletsButton"),
                                   QStringLiteral("Dotted list|Enter dotted list mode"),
                                   QStringLiteral("format-list-bulleted-square"),
                                   bind(&TfmRichEditor::BulletsButtonClick));

    Ruler = new TPanel(this);
    Ruler->SetName(QStringLiteral("Ruler"));
    Ruler->SetParent(this);
    Ruler->SetBevelOuter(TBevelCut::bvNone);
    Ruler->SetAlignment(TAlignment::taLeftJustify);
    Ruler->SetBounds(0, 56, 700, 28);
    Ruler->SetAlign(TAlign::alTop);
    RulerLine = new TBevel(this);
    RulerLine->SetName(QStringLiteral("RulerLine"));
    RulerLine->SetParent(Ruler);
    RulerLine->SetBounds(4, 12, 692, 9);
    FirstInd = NewMarker(this, Ruler, QStringLiteral("FirstInd"), QStringLiteral("\u00ea"));
    // Overrides the place near the bottom edge that NewMarker chose; this marker sits above the
    // line.
    FirstInd->SetTop(2);
    LeftInd = NewMarker(this, Ruler, QStringLiteral("LeftInd"), QStringLiteral("\u00e9"));
    RightInd = NewMarker(this, Ruler, QStringLiteral("RightInd"), QStringLiteral("\u00e9"));
    // Pressing and moving are the same for the three markers. Letting go differs, because each one
    // writes another indent, so OnMouseUp is attached one by one below.
    for (TLabel* marker : {FirstInd, LeftInd, RightInd}) {
        marker->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
            RulerItemMouseDown(s, b, sh, x, y);
        };
        marker->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { RulerItemMouseMove(s, sh, x, y); };
    }
    FirstInd->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        FirstIndMouseUp(s, b, sh, x, y);
    };
    LeftInd->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        LeftIndMouseUp(s, b, sh, x, y);
    };
    RightInd->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        RightIndMouseUp(s, b, sh, x, y);
    };
    Ruler->OnResize = bind(&TfmRichEditor::RulerResize);

    StatusBar = new TStatusBar(this);
    StatusBar->SetName(QStringLiteral("StatusBar"));
    StatusBar->SetParent(this);
    StatusBar->SetAlign(TAlign::alBottom);
    // The panels are addressed by position: 0 shows the caret's line and column, 1 the modified
    // mark.
    StatusBar->Panels()->Add()->SetWidth(120);
    TStatusPanel* modified = StatusBar->Panels()->Add();
    modified->SetWidth(60);
    modified->SetAlignment(TAlignment::taCenter);
    StatusBar->Panels()->Add()->SetWidth(50);

    paBottom = new TPanel(this);
    paBottom->SetName(QStringLiteral("paBottom"));
    paBottom->SetParent(this);
    paBottom->SetShowCaption(false);
    paBottom->SetHeight(36);
    paBottom->SetAlign(TAlign::alBottom);
    // Stays hidden until SetContendEditing turns it on.
    paBottom->SetVisible(false);
    btGetContent = new TButton(this);
    btGetContent->SetName(QStringLiteral("btGetContent"));
    btGetContent->SetParent(paBottom);
    btGetContent->SetBounds(8, 6, 90, 25);
    btClose = new TButton(this);
    btClose->SetName(QStringLiteral("btClose"));
    btClose->SetParent(paBottom);
    btClose->SetBounds(104, 6, 90, 25);

    Editor = new TRichEdit(this);
    Editor->SetName(QStringLiteral("Editor"));
    Editor->SetParent(this);
    Editor->SetAlign(TAlign::alClient);
    Editor->SetScrollBars(TScrollStyle::ssBoth);
    Editor->SetParentFont(false);
    Editor->Font()->SetName(QStringLiteral("Arial"));
    Editor->Font()->SetHeight(-13);
    // From here on changes in the editor call back into the form; the status bar panels and ruler
    // markers these handlers use exist by now.
    Editor->OnChange = bind(&TfmRichEditor::RichEditChange);
    Editor->OnSelectionChange = bind(&TfmRichEditor::SelectionChange);

    MainMenu = new TMainMenu(this);
    MainMenu->SetName(QStringLiteral("MainMenu"));
    TMenuItem* file = NewMenuItem(MainMenu->Items(), QStringLiteral("&File"));
    NewMenuItem(file, QString(), FileNewCmd);
    NewMenuItem(file, QString(), FileOpenCmd);
    NewMenuItem(file, QString(), FileSaveCmd);
    NewMenuItem(file, QString(), FileSaveAsCmd);
    NewMenuItem(file, QStringLiteral("-"));
    PrintItem = NewMenuItem(file, QString(), FilePrintCmd);
    PrintItem->SetShortCut(ShortCut(VK_F12, TShiftState{TShiftStateFlag::ssCtrl, TShiftStateFlag::ssShift}));
    NewMenuItem(file, QStringLiteral("-"));
    NewMenuItem(file, QString(), FileExitCmd);
    TMenuItem* edit = NewMenuItem(MainMenu->Items(), QStringLiteral("&Edit"));
    NewMenuItem(edit, QString(), EditUndoCmd);
    NewMenuItem(edit, QStringLiteral("-"));
    NewMenuItem(edit, QString(), EditCutCmd);
    NewMenuItem(edit, QString(), EditCopyCmd);
    NewMenuItem(edit, QString(), EditPasteCmd);
    NewMenuItem(edit, QStringLiteral("-"));
    // This entry has no action behind it and calls SelectFont directly.
    NewMenuItem(edit, QStringLiteral("&Font..."))->OnClick = bind(&TfmRichEditor::SelectFont);
    SetMenu(MainMenu);

    OpenDialog = new TOpenDialog(this);
    OpenDialog->Filter = QStringLiteral("Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT");
    OpenDialog->Options = TOpenOptions{TOpenOption::ofHideReadOnly, TOpenOption::ofPathMustExist,
                                       TOpenOption::ofFileMustExist, TOpenOption::ofEnableSizing};
    SaveDialog = new TSaveDialog(this);
    SaveDialog->Filter = OpenDialog->Filter;
    SaveDialog->Options = TOpenOptions{TOpenOption::ofOverwritePrompt, TOpenOption::ofHideReadOnly,
                                       TOpenOption::ofPathMustExist, TOpenOption::ofEnableSizing};
    PrintDialog = new TPrintDialog(this);
    FontDialog1 = new TFontDialog(this);

    OnCreate = bind(&TfmRichEditor::FormCreate);
    OnShow = bind(&TfmRichEditor::FormShow);
    OnResize = bind(&TfmRichEditor::FormResize);
    OnCloseQuery = [this](TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
    OnAfterMonitorDpiChanged = [this](TObject* sender, int oldDPI, int newDPI) {
        FormAfterMonitorDpiChanged(sender, oldDPI, newDPI);
    };
}

TfmRichEditor::~TfmRichEditor()
{
    // The editor is a component owned by the form and is freed only after this body, so its events
    // are cut first; otherwise a change during its teardown would call into a form that is already
    // half gone.
    Editor->OnSelectionChange = nullptr;
    Editor->OnChange = nullptr;
}

// Gives the attributes that a formatting command has to write: those of the selected text, or
// without a selection the default ones. The commands go through here so that they treat both cases
// alike.
TTextAttributes* TfmRichEditor::CurrText() const
{
    return Editor->SelLength() > 0 ? Editor->SelAttributes() : Editor->DefAttributes();
}

void TfmRichEditor::FormCreate(TObject*)
{
    SetCaption(STR_CAPTION_RTF_EDITOR());
    SetActionText(FileNewCmd, FILE_NEW());
    SetActionText(FileOpenCmd, FILE_OPEN());
    SetActionText(FileSaveCmd, SAVE_CAPTION());
    SetActionText(FileSaveAsCmd, FILE_SAVE_AS());
    SetActionText(FilePrintCmd, FILE_PRINT());
    SetActionText(FileExitCmd, STR_EXIT());
    SetActionText(EditUndoCmd, EDITOR_UNDO());
    SetActionText(EditCutCmd, EDITOR_CUT());
    SetActionText(EditCopyCmd, EDITOR_COPY());
    SetActionText(EditPasteCmd, EDITOR_PASTE());
    SetActionText(EditFontCmd, EDITOR_CHANGE_FONT());
    btGetContent->SetAction(FileSaveCmd);
    btClose->SetAction(FileExitCmd);
    // Both dialogs start in the folder of the running program.
    OpenDialog->InitialDir = ExtractFilePath(ParamStr(0));
    SaveDialog->InitialDir = OpenDialog->InitialDir;
    SetFileName(DEFAULTFILENAME());
    SetMargins();
    // Filling and sorting the box may change its text, and without the flag FontNameChange would
    // write that font into the document.
    FUpdating = true;
    FontName->Items()->Assign(Screen->Fonts());
    FontName->SetSorted(true);
    FUpdating = false;
    QString ticks;
    // One tab and one bar per tick; a hundred of them are meant to fill the ruler, and the caption
    // is simply cut off at its right end.
    for (int i = 0; i < 100; ++i)
        ticks += QStringLiteral("\t|");
    Ruler->SetCaption(ticks);
    SelectionChange(this);
    const TFont defaultFont;
    CurrText()->SetName(defaultFont.Name());
    // Turns the pixel height into points: a height of -12 at 96 pixels per inch gives 12 * 72 / 96
    // = 9.
    CurrText()->SetSize(MulDiv(-defaultFont.Height(), 72, Screen->PixelsPerInch()));
    // Comes last, because setting the default font above may count as a change.
    Editor->SetModified(false);
}

// Switches between file editor and string dialog; the bottom panel with its two buttons shows only
// in the second.
void TfmRichEditor::SetContendEditing(bool value)
{
    FContendEditing = value;
    paBottom->SetVisible(value);
}

void TfmRichEditor::FormShow(TObject*)
{
    // A change of the margins is no edit: it comes before the flag is cleared.
    SetMargins();
    Editor->SetModified(false);
    ShowCaretPosition();
    // Installed once, however often the form is shown. The viewport is passed beside the form's
    // widget because in a Qt text edit it is the viewport that receives the drops over the text.
    if (!FDropFilter)
        FDropFilter = InstallFileDropHandler(Widget(), Editor->RichWidget()->viewport(),
                                             [this](const QList<QUrl>& urls) { return DropFiles(urls); });
    ShowModified();
    if (Editor->CanFocus())
        Editor->SetFocus();
    // The first command-line argument is taken as a file to open, after the window has its
    // margins, drop handler and focus.
    if (ParamCount() >= 1)
        OpenCommandLineFile(ParamStr(1));
}

void TfmRichEditor::OpenCommandLineFile(const QString& fileName)
{
    TFileCommands::OpenCommandLineFile(*this, fileName);
}

bool TfmRichEditor::DropFiles(const QList<QUrl>& urls)
{
    return TFileCommands::DropFiles(*this, urls);
}

void TfmRichEditor::FormCloseQuery(TObject*, bool& canClose)
{
    // The shared code reports through canClose whether the window may go.
    TFileCommands::CloseQuery(*this, canClose);
}

void TfmRichEditor::FormResize(TObject*)
{
    // The right marker is placed from the ruler's right edge, so a new width needs SelectionChange
    // to move it.
    SetMargins();
    SelectionChange(this);
}

void TfmRichEditor::FormPaint(TObject*)
{
    SetMargins();
}

void TfmRichEditor::SetMargins()
{
    // The margin of 6 is the same number by which the ruler code shifts the middle of the indent
    // markers from the left edge; change both together.
    Editor->RichWidget()->document()->setDocumentMargin(6);
}

void TfmRichEditor::FormAfterMonitorDpiChanged(TObject* sender, int oldDPI, int newDPI)
{
    if (DmActionResources)
        DmActionResources->DpiChanged(sender, oldDPI, newDPI);
}

void TfmRichEditor::SetFileName(const QString& fileName)
{
    TFileCommands::SetFileName(*this, fileName);
}

void TfmRichEditor::CheckFileSave()
{
    TFileCommands::CheckFileSave(*this);
}

void TfmRichEditor::LoadFile(const QString& fileName)
{
    // The file is read before its name is taken over, so a failing load leaves the current name in
    // place.
    Editor->LoadFromFile(fileName);
    TFileCommands::Loaded(*this, fileName);
    // Brings buttons and ruler in line with the format at the caret of the new text.
    SelectionChange(this);
}

void TfmRichEditor::FileNew(TObject*)
{
    // The shared command decides whether and when the lambda runs; it only empties the editor.
    TFileCommands::FileNew(*this, [this] { Editor->Clear(); });
}

void TfmRichEditor::FileOpen(TObject*)
{
    TFileCommands::FileOpen(*this);
}

void TfmRichEditor::FileSave(TObject* sender)
{
    // The sender is passed on too, unlike in FileSaveAs. The lambda does the writing, to whatever
    // name the command settles on.
    TFileCommands::FileSave(*this, sender, [this](const QString& fileName) { Editor->SaveToFile(fileName); });
}

void TfmRichEditor::FileSaveAs(TObject*)
{
    TFileCommands::FileSaveAs(*this, [this](const QString& fileName) { Editor->SaveToFile(fileName); });
}

void TfmRichEditor::FilePrint(TObject*)
{
    // The file name serves as the title of the print job; cancelling the dialog prints nothing.
    if (PrintDialog->Execute())
        Editor->Print(FFileName);
}

void TfmRichEditor::FileExit(TObject*)
{
    Close();
}

void TfmRichEditor::EditUndo(TObject*)
{
    Editor->Undo();
}

void TfmRichEditor::EditCut(TObject*)
{
    Editor->CutToClipboard();
}

void TfmRichEditor::EditCopy(TObject*)
{
    Editor->CopyToClipboard();
}

void TfmRichEditor::EditPaste(TObject*)
{
    Editor->PasteFromClipboard();
}

void TfmRichEditor::SelectFont(TObject*)
{
    // The dialog opens with the font of the selected text. The answer is written through CurrText,
    // so without a selection it becomes the default font.
    Editor->SelAttributes()->AssignTo(FontDialog1->Font());
    if (FontDialog1->Execute())
        CurrText()->Assign(FontDialog1->Font());
    // Runs after a cancel as well, which does no harm, as it only reads the editor again.
    SelectionChange(this);
    if (Editor->CanFocus())
        Editor->SetFocus();
}

void TfmRichEditor::FileSaveCmdUpdate(TObject*)
{
    // A read-only text cannot be saved; the same rule holds for saving under another name.
    FileSaveCmd->SetEnabled(!Editor->ReadOnly());
}

void TfmRichEditor::FileSaveAsCmdUpdate(TObject*)
{
    FileSaveAsCmd->SetEnabled(!Editor->ReadOnly());
}

void TfmRichEditor::ActionList2Update(TBasicAction*, bool&)
{
    EditPasteCmd->SetEnabled(Editor->CanPaste());
    EditUndoCmd->SetEnabled(Editor->CanUndo());
    EditCutCmd->SetEnabled(Editor->SelLength() > 0);
    // Copying has the same condition as cutting, a selection, so it takes over the state set one
    // line earlier.
    EditCopyCmd->SetEnabled(EditCutCmd->Enabled());
}

// Shows the format at the caret in the controls. Setting them fires their change events, so
// FUpdating is held throughout and released on an exception too; left set, it would silence the
// format controls for good.
void TfmRichEditor::SelectionChange(TObject*)
{
    FUpdating = true;
    try {
        TParaAttributes* paragraph = Editor->Paragraph();
        const int first = paragraph->FirstIndent();
        // The extra 2 puts the marker's middle, 4 pixels in, at 6 plus the indent: a first indent
        // of 12 points gives 16 + 2 = 18.
        FirstInd->SetLeft(ToRuler(first) + 2);
        // The left indent counts from the first one, so the two are added before scaling: 6 after
        // a first indent of 12 gives ToRuler(18) + 2 = 26.
        LeftInd->SetLeft(ToRuler(paragraph->LeftIndent() + first) + 2);
        // Measured from the right edge: on a ruler 700 wide an indent of 12 gives 700 -
        // ToRuler(18) - 6 = 670. RightIndMouseUp undoes exactly this sum.
        RightInd->SetLeft(Ruler->ClientWidth() - ToRuler(paragraph->RightIndent() + 6) - 6);
        const TFontStyles style = Editor->SelAttributes()->Style();
        BoldButton->SetDown(style.Contains(TFontStyle::fsBold));
        ItalicButton->SetDown(style.Contains(TFontStyle::fsItalic));
        UnderlineButton->SetDown(style.Contains(TFontStyle::fsUnderline));
        BulletsButton->SetDown(paragraph->Numbering() == TNumberingStyle::nsBullet);
        FontSize->SetText(IntToStr(Editor->SelAttributes()->Size()));
        FontName->SetText(Editor->SelAttributes()->Name());
        const TAlignment alignment = paragraph->Alignment();
        LeftAlign->SetDown(alignment == TAlignment::taLeftJustify);
        RightAlign->SetDown(alignment == TAlignment::taRightJustify);
        CenterAlign->SetDown(alignment == TAlignment::taCenter);
        ShowCaretPosition();
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

void TfmRichEditor::ShowCaretPosition()
{
    const int line = Editor->LineFromChar(Editor->SelStart());
    const int column = Editor->SelStart() - Editor->LineIndex(line);
    StatusBar->Panels()->Items(0)->SetText(Format(LINEA_COLONNA(), {line + 1, column + 1}));
}

void TfmRichEditor::RichEditChange(TObject*)
{
    ShowModified();
}

void TfmRichEditor::ShowModified()
{
    // An unmodified text clears the panel.
    StatusBar->Panels()->Items(1)->SetText(Editor->Modified() ? MODIFICATO() : QString());
}

void TfmRichEditor::FontNameChange(TObject*)
{
    // The name was put in by SelectionChange or FormCreate, not by the user.
    if (FUpdating)
        return;
    const int index = FontName->ItemIndex();
    // A typed name that is no entry of the list has index -1 and is taken from the box's text.
    CurrText()->SetName(index >= 0 ? FontName->Items()->Get(index) : FontName->Text());
}

void TfmRichEditor::FontSizeChange(TObject*)
{
    // Stops SelectionChange from writing the size it has just read back into the text.
    if (FUpdating)
        return;
    CurrText()->SetSize(StrToInt(FontSize->Text()));
}

void TfmRichEditor::SpinButton1UpClick(TObject*)
{
    // Changes only the text of the size box, not the attributes. The floor of 6 holds upward too:
    // from 3 the next value is 6, not 4.
    FontSize->SetText(IntToStr(std::max(6, StrToInt(FontSize->Text()) + 1)));
}

void TfmRichEditor::SpinButton1DownClick(TObject*)
{
    // At 6 the value stays 6.
    FontSize->SetText(IntToStr(std::max(6, StrToInt(FontSize->Text()) - 1)));
}

namespace {

void ToggleStyle(TTextAttributes* attributes, TFontStyle flag, bool on)
{
    // The whole set is read, one flag changed and the set written back, so that switching bold
    // leaves italic and underline as they are.
    TFontStyles style = attributes->Style();
    if (on)
        style.Include(flag);
    else
        style.Exclude(flag);
    attributes->SetStyle(style);
}

} // namespace

void TfmRichEditor::BoldButtonClick(TObject*)
{
    if (!FUpdating)
        ToggleStyle(CurrText(), TFontStyle::fsBold, BoldButton->Down());
}

void TfmRichEditor::ItalicButtonClick(TObject*)
{
    if (!FUpdating)
        ToggleStyle(CurrText(), TFontStyle::fsItalic, ItalicButton->Down());
}

void TfmRichEditor::UnderlineButtonClick(TObject*)
{
    if (!FUpdating)
        ToggleStyle(CurrText(), TFontStyle::fsUnderline, UnderlineButton->Down());
}

void TfmRichEditor::AlignButtonClick(TObject* sender)
{
    // The buttons' state is being set from the text, so the paragraph already has this alignment.
    if (FUpdating)
        return;
    auto* button = dynamic_cast<TToolButton*>(sender);
    if (!button)
        return;
    // The tags given in the constructor are TAlignment numbers, so a new button of this group
    // needs a matching one.
    Editor->Paragraph()->SetAlignment(TAlignment(button->Tag()));
    FUpdating = true;
    // Exactly the clicked button ends up pressed, even when it was pressed before and the click
    // had released it.
    for (TToolButton* other : {LeftAlign, CenterAlign, RightAlign})
        other->SetDown(other == button);
    FUpdating = false;
}

void TfmRichEditor::BulletsButtonClick(TObject*)
{
    // The released button takes the bullets away; the other paragraph settings are not touched
    // here.
    if (!FUpdating)
        Editor->Paragraph()->SetNumbering(BulletsButton->Down() ? TNumberingStyle::nsBullet
                                                                : TNumberingStyle::nsNone);
}

void TfmRichEditor::RulerResize(TObject*)
{
    // Keeps the same gap on both sides: with a left of 4 a ruler 700 wide gives a line of 692.
    RulerLine->SetWidth(Ruler->ClientWidth() - 2 * RulerLine->Left());
}

void TfmRichEditor::RulerItemMouseDown(TObject* sender, TMouseButton, TShiftState, int x, int)
{
    auto* marker = dynamic_cast<TControl*>(sender);
    if (!marker)
        return;
    // Half the marker's width, 9 / 2 = 4. It is also used on mouse up to get from the left edge to
    // the middle, so it must be set before a drag ends.
    FDragOfs = marker->Width() / 2;
    // Jumps so that the middle lies under the pointer: a marker at 18 clicked at its x of 7 moves
    // to 21, and its middle to 25, where the pointer is.
    marker->SetLeft(marker->Left() + x - FDragOfs);
    FDragging = true;
}

void TfmRichEditor::RulerItemMouseMove(TObject* sender, TShiftState, int x, int)
{
    auto* marker = dynamic_cast<TControl*>(sender);
    // The x is relative to the marker, so adding Left gives the pointer's place on the ruler.
    // Moves without a pressed button are ignored through FDragging.
    if (FDragging && marker)
        marker->SetLeft(marker->Left() + x - FDragOfs);
}

void TfmRichEditor::FirstIndMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)
{
    FDragging = false;
    // The reverse of the placing in SelectionChange: a marker at 18 gives 18 + 4 - 6 = 16 pixels,
    // which are 12 points.
    Editor->Paragraph()->SetFirstIndent(FromRuler(FirstInd->Left() + FDragOfs - 6));
    // The left indent is relative to the first one, so it has to be worked out again from its own
    // marker once the first has changed. That call also refreshes the ruler.
    LeftIndMouseUp(sender, button, shift, x, y);
}

void TfmRichEditor::LeftIndMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    FDragging = false;
    TParaAttributes* paragraph = Editor->Paragraph();
    // With the left marker at 26 and a first indent of 12 this gives FromRuler(24) - 12 = 6. A
    // marker left of the first-line one gives a negative value, which is valid here as an offset.
    paragraph->SetLeftIndent(FromRuler(LeftInd->Left() + FDragOfs - 6) - paragraph->FirstIndent());
    // Puts the markers where the stored indents belong, because the scaling cuts off fractions.
    SelectionChange(this);
}

void TfmRichEditor::RightIndMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    FDragging = false;
    // For a marker at 670 on a ruler 700 wide: 700 - 670 + 4 - 2 = 32 pixels are 24 points, less
    // 12 gives the indent of 12 that SelectionChange started from.
    Editor->Paragraph()->SetRightIndent(
        FromRuler(Ruler->ClientWidth() - RightInd->Left() + FDragOfs - 2) - 12);
    SelectionChange(this);
}

void LoadRichEditFromStrings(const TStrings* lines, TCustomRichEdit* editor)
{
    QString text;
    for (int i = 0; i < lines->Count(); ++i)
        text += lines->Get(i) + QStringLiteral("\r\n");
    // Rich text is a text of Windows-1252 codes; plain text keeps every
    // character as UTF-8.
    const QByteArray bytes = text.startsWith(QLatin1String("{\\rtf")) ? EncodeCp1252(text) : text.toUtf8();
    TMemoryStream stream;
    stream.WriteBuffer(bytes);
    // Writing leaves the stream at its end, so it is wound back, or nothing would be read.
    stream.SetPosition(0);
    editor->LoadFromStream(stream);
}

bool EditRichTextContent(QString& text, const QString& caption, const QString& dialogFilters,
                         const TOpenOptions& openOptions, const TOpenOptions& saveOptions)
{
    // The form has an owner, but the unique_ptr frees it on leaving this function, after the text
    // has been read from it.
    std::unique_ptr<TfmRichEditor> form(NewForm<TfmRichEditor>(Application));
    // Must follow the creation, since FormCreate sets a caption of its own.
    form->SetCaption(caption);
    form->SetContendEditing(true);
    form->Editor->SetRichTextString(text);
    // An empty filter or option set means "keep the default", that is, what the constructor put
    // into the dialogs.
    if (!dialogFilters.isEmpty()) {
        form->OpenDialog->Filter = dialogFilters;
        form->SaveDialog->Filter = dialogFilters;
    }
    if (!openOptions.IsEmpty())
        form->OpenDialog->Options = openOptions;
    if (!saveOptions.IsEmpty())
        form->SaveDialog->Options = saveOptions;
    // On any other result the caller's text stays as it was.
    if (form->ShowModal() != mrOk)
        return false;
    text = form->Editor->RichTextString();
    return true;
}
