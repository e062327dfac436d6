/*
 * Runs a plain-text editor form around one memo, working on files or, through EditTextContent, on
 * a string handed in by the caller. The constructor creates the controls and wires the events,
 * FormCreate fills in translated texts and starting values, and FormShow clears the modified flag
 * and turns on file drops. The file commands are thin calls into TEditorFileCommands, to which the
 * form supplies the reading, writing and clearing of its memo. The memo's modified flag is shared
 * state: it is reset once the starting text is in place, and the status bar shows it.
 */
#include "FTextEditor.h"

#include "EditorFileCommands.h"

#include "DPzXActionResourcesVCL.h"
#include "PzXMessage.h"

#include "Canvas.h"
#include "Printers.h"

#include "FileUtils.h"
#include "Format.h"
#include "Numbers.h"
#include "PzCommonMessages.h"
#include "PzLibMessages.h"
#include "PzMultiLanguage.h"
#include "Reflection.h"
#include "StringList.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextDocument>

// Defines a function rather than a constant, so the text is looked up at each call. #Id makes the
// function's name the lookup key: renaming a message changes the key as well.
#define FTEXTEDITOR_MESSAGE(Id, ItalianText, EnglishText)                                          \
    QString Id()                                                                                  \
    {                                                                                             \
        return GetMsgMultiLanguage(QStringLiteral("FTextEditor"), QStringLiteral(#Id),            \
                                   QStringLiteral(ItalianText), QStringLiteral(EnglishText));     \
    }

namespace FTextEditor {
FTEXTEDITOR_MESSAGE(DEFAULTFILENAME, "Senza titolo.txt", "Untitled.txt")
FTEXTEDITOR_MESSAGE(SALVARE_MODIFICHE, "Salvare le modifiche a %s?", "Save the changes in %s?")
FTEXTEDITOR_MESSAGE(CONFERMA_SOVRASCRIVERE, "Confermi sovrascrittura di %s", "Confirm overwriting of %s?")
FTEXTEDITOR_MESSAGE(MODIFICATO, "Modificato", "Modified")
} // namespace FTextEditor

using namespace PzCommonMessages;
using namespace PzLibMessages;

using namespace EditorWindowParts;

namespace {

// Dropped files reach the form through this filter on its window and on
// the edit control's view: the first local file of a drop is opened.
class TFileDropFilter : public QObject
{
public:
    TFileDropFilter(QObject* parent, std::function<bool(const QList<QUrl>&)> dropped)
        : QObject(parent), FDropped(std::move(dropped))
    {
    }

protected:
    // Takes over drags and drops that hold a local file; returning true keeps them from the
    // watched widget, where a text view would insert the address as text. Other events go on to
    // the base class, so dragging plain text into the memo still works.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // QDragEnterEvent derives from QDragMoveEvent, so this one cast fits both event types.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (HasLocalFile(drag->mimeData())) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            if (HasLocalFile(drop->mimeData())) {
                drop->acceptProposedAction();
                const QList<QUrl> urls = drop->mimeData()->urls();
                GuardedCall([&] { FDropped(urls); });
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool HasLocalFile(const QMimeData* data)
    {
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                return true;
        return false;
    }

    std::function<bool(const QList<QUrl>&)> FDropped;
};

} // namespace

using namespace FTextEditor;

namespace {

struct TFileTexts
{
    static QString DefaultFileName() { return DEFAULTFILENAME(); }
    static QString SaveChanges() { return SALVARE_MODIFICHE(); }
    static QString ConfirmOverwrite() { return CONFERMA_SOVRASCRIVERE(); }
};

} // namespace

using TFileCommands = TEditorFileCommands<TfmTextEditor, TFileTexts>;

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfmTextEditor, TForm)

TfmTextEditor::TfmTextEditor(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fmTextEditor"));
    SetBounds(0, 0, 640, 480);
    SetPosition(TPosition::poScreenCenter);

    // The form's own icon list, drawn from the shared artwork.
    TDmActionResources::Singleton();
    auto* images = new TSvgIconImageList(this);
    images->SetName(QStringLiteral("ImageList"));
    auto bind = [this](void (TfmTextEditor::*handler)(TObject*)) {
        return [this, handler](TObject* sender) { (this->*handler)(sender); };
    };
    // The actions, the tool bar and the font boxes both editors share.
    BuildEditorBars(*this, images, 640);

    StatusBar = new TStatusBar(this);
    StatusBar->SetName(QStringLiteral("StatusBar"));
    StatusBar->SetParent(this);
    StatusBar->SetAlign(TAlign::alBottom);
    // The order of the panels matters: ShowModified writes to the one at index 1, the centred
    // panel.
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
    paBottom->SetVisible(false);
    btGetContent = new TButton(this);
    btGetContent->SetName(QStringLiteral("btGetContent"));
    btGetContent->SetParent(paBottom);
    btGetContent->SetBounds(8, 6, 90, 25);
    btClose = new TButton(this);
    btClose->SetName(QStringLiteral("btClose"));
    btClose->SetParent(paBottom);
    btClose->SetBounds(104, 6, 90, 25);

    Editor = new TMemo(this);
    Editor->SetName(QStringLiteral("Editor"));
    Editor->SetParent(this);
    Editor->SetAlign(TAlign::alClient);
    Editor->SetScrollBars(TScrollStyle::ssBoth);
    Editor->SetWordWrap(false);
    Editor->SetParentFont(false);
    Editor->Font()->SetName(QStringLiteral("Arial"));
    // A negative height measures the characters without internal leading: 13 pixels at 96 per inch
    // are about 10 points (13 * 72 / 96 = 9.75). FormCreate later replaces the font name but not
    // this height.
    Editor->Font()->SetHeight(-13);
    Editor->OnChange = bind(&TfmTextEditor::EditChange);

    MainMenu = new TMainMenu(this);
    MainMenu->SetName(QStringLiteral("MainMenu"));
    TMenuItem* file = NewMenuItem(MainMenu->Items(), QStringLiteral("&File"));
    // The items tied to actions get no caption here, because FormCreate puts the translated texts
    // on the actions. The actions must already exist, so BuildEditorBars has to run before the
    // menu is built.
    NewMenuItem(file, QString(), FileNewCmd);
    NewMenuItem(file, QString(), FileOpenCmd);
    NewMenuItem(file, QString(), FileSaveCmd);
    NewMenuItem(file, QString(), FileSaveAsCmd);
    NewMenuItem(file, QStringLiteral("-"));
    NewMenuItem(file, QString(), FilePrintCmd);
    NewMenuItem(file, QStringLiteral("-"));
    NewMenuItem(file, QString(), FileExitCmd);
    TMenuItem* edit = NewMenuItem(MainMenu->Items(), QStringLiteral("&Edit"));
    NewMenuItem(edit, QString(), EditUndoCmd);
    NewMenuItem(edit, QStringLiteral("-"));
    NewMenuItem(edit, QString(), EditCutCmd);
    NewMenuItem(edit, QString(), EditCopyCmd);
    NewMenuItem(edit, QString(), EditPasteCmd);
    NewMenuItem(edit, QStringLiteral("-"));
    NewMenuItem(edit, QStringLiteral("&Font..."))->OnClick = bind(&TfmTextEditor::SelectFont);
    SetMenu(MainMenu);

    OpenDialog = new TOpenDialog(this);
    OpenDialog->Filter = QStringLiteral("Text Files (*.txt)|*.txt");
    OpenDialog->Options = TOpenOptions{TOpenOption::ofHideReadOnly, TOpenOption::ofPathMustExist,
                                       TOpenOption::ofFileMustExist, TOpenOption::ofEnableSizing};
    SaveDialog = new TSaveDialog(this);
    SaveDialog->Filter = OpenDialog->Filter;
    SaveDialog->Options = TOpenOptions{TOpenOption::ofOverwritePrompt, TOpenOption::ofHideReadOnly,
                                       TOpenOption::ofPathMustExist, TOpenOption::ofEnableSizing};
    PrintDialog = new TPrintDialog(this);
    FontDialog1 = new TFontDialog(this);

    OnCreate = bind(&TfmTextEditor::FormCreate);
    OnShow = bind(&TfmTextEditor::FormShow);
    OnResize = bind(&TfmTextEditor::FormResize);
    OnCloseQuery = [this](TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
}

TfmTextEditor::~TfmTextEditor() = default;

// Fills in what depends on the language and the machine. The modified flag is cleared last, after
// the margin and font changes, so that none of them makes a new form look edited.
void TfmTextEditor::FormCreate(TObject*)
{
    SetCaption(STR_CAPTION_TEXT_EDITOR());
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
    OpenDialog->InitialDir = ExtractFilePath(ParamStr(0));
    SaveDialog->InitialDir = OpenDialog->InitialDir;
    SetFileName(DEFAULTFILENAME());
    SetMargins();
    FontName->Items()->Assign(Screen->Fonts());
    FontName->SetSorted(true);
    FontName->SetText(QStringLiteral("Consolas"));
    Editor->Font()->SetName(FontName->Text());
    Editor->SetModified(false);
}

void TfmTextEditor::SetContendEditing(bool value)
{
    FContendEditing = value;
    paBottom->SetVisible(value);
}

// Runs after the caller has filled the memo, so a text given by EditTextContent counts as
// unmodified. The file named on the command line comes last, when the flag, the drop filter and
// the focus are settled.
void TfmTextEditor::FormShow(TObject*)
{
    // A change of the margins is no edit: it comes before the flag is cleared.
    SetMargins();
    Editor->SetModified(false);
    ShowModified();
    // The test keeps a form that is shown again from collecting further filters. The memo's
    // viewport is watched too, because drags over the text arrive there and not at the form.
    if (!FDropFilter)
        FDropFilter = InstallFileDropHandler(Widget(), Editor->MemoWidget()->viewport(),
                                             [this](const QList<QUrl>& urls) { return DropFiles(urls); });
    if (Editor->CanFocus())
        Editor->SetFocus();
    if (ParamCount() >= 1)
        OpenCommandLineFile(ParamStr(1));
}

void TfmTextEditor::OpenCommandLineFile(const QString& fileName)
{
    TFileCommands::OpenCommandLineFile(*this, fileName);
}

bool TfmTextEditor::DropFiles(const QList<QUrl>& urls)
{
    return TFileCommands::DropFiles(*this, urls);
}

void TfmTextEditor::FormCloseQuery(TObject*, bool& canClose)
{
    TFileCommands::CloseQuery(*this, canClose);
}

void TfmTextEditor::FormResize(TObject*)
{
    SetMargins();
}

void TfmTextEditor::FormPaint(TObject*)
{
    SetMargins();
}

void TfmTextEditor::SetMargins()
{
    // The text keeps 6 pixels from the left and the right edge.
    Editor->MemoWidget()->document()->setDocumentMargin(6);
}

void TfmTextEditor::SetFileName(const QString& fileName)
{
    TFileCommands::SetFileName(*this, fileName);
}

void TfmTextEditor::CheckFileSave()
{
    TFileCommands::CheckFileSave(*this);
}

// Reads into a separate list first: if reading throws, the memo still holds its old text and
// Loaded is not reached. Loaded must follow the assignment, when the new lines are in place.
void TfmTextEditor::LoadFile(const QString& fileName)
{
    TStringList lines;
    lines.LoadFromFile(fileName);
    Editor->Lines()->Assign(&lines);
    TFileCommands::Loaded(*this, fileName);
}

void TfmTextEditor::SaveFile(const QString& fileName)
{
    Editor->Lines()->SaveToFile(fileName);
}

// Emptying the memo is passed in as a callable, so the shared command decides whether and when it
// happens.
void TfmTextEditor::FileNew(TObject*)
{
    TFileCommands::FileNew(*this, [this] { Editor->Lines()->Clear(); });
}

void TfmTextEditor::FileOpen(TObject*)
{
    TFileCommands::FileOpen(*this);
}

void TfmTextEditor::FileSave(TObject* sender)
{
    TFileCommands::FileSave(*this, sender, [this](const QString& fileName) { SaveFile(fileName); });
}

void TfmTextEditor::FileSaveAs(TObject*)
{
    TFileCommands::FileSaveAs(*this, [this](const QString& fileName) { SaveFile(fileName); });
}

void TfmTextEditor::FilePrint(TObject*)
{
    if (PrintDialog->Execute())
        PrintMemo();
}

// Prints the memo line by line in the memo's own font. Lines are not wrapped: each is drawn by one
// TextOut from the left edge. If drawing throws, the job is aborted and the exception passed on,
// so EndDoc is reached only after a complete run.
void TfmTextEditor::PrintMemo()
{
    TPrinter* printer = Printer();
    printer->Title = FFileName;
    printer->BeginDoc();
    try {
        TCanvas* canvas = printer->Canvas();
        canvas->Font()->Assign(Editor->Font());
        // Measured after the font is assigned, since it depends on it. The minimum of 1 makes y
        // advance even if the measured height is 0.
        const int lineHeight = std::max(1, canvas->TextHeight(QStringLiteral("Wg")));
        int y = 0;
        for (int i = 0; i < Editor->Lines()->Count(); ++i) {
            // Starts a new page when the line would not fit whole. With a page height of 100 and
            // lines of 30, three lines go to 0, 30 and 60; the fourth would end at 120 and moves
            // to the next page. The y > 0 test keeps a first line taller than the page from
            // leaving a blank page before it.
            if (y + lineHeight > printer->PageHeight() && y > 0) {
                printer->NewPage();
                y = 0;
            }
            canvas->TextOut(0, y, Editor->Lines()->Get(i));
            y += lineHeight;
        }
    } catch (...) {
        printer->Abort();
        throw;
    }
    printer->EndDoc();
}

// Goes through Close instead of ending the form directly, so FormCloseQuery can still refuse.
void TfmTextEditor::FileExit(TObject*)
{
    Close();
}

void TfmTextEditor::EditUndo(TObject*)
{
    Editor->Undo();
}

void TfmTextEditor::EditCut(TObject*)
{
    Editor->CutToClipboard();
}

void TfmTextEditor::EditCopy(TObject*)
{
    Editor->CopyToClipboard();
}

void TfmTextEditor::EditPaste(TObject*)
{
    Editor->PasteFromClipboard();
}

// The dialog gets a copy of the memo's font, so Cancel leaves the memo as it was. The focus
// returns to the memo either way.
void TfmTextEditor::SelectFont(TObject*)
{
    FontDialog1->Font()->Assign(Editor->Font());
    if (FontDialog1->Execute())
        Editor->Font()->Assign(FontDialog1->Font());
    if (Editor->CanFocus())
        Editor->SetFocus();
}

void TfmTextEditor::FileSaveCmdUpdate(TObject*)
{
    FileSaveCmd->SetEnabled(!Editor->ReadOnly());
}

void TfmTextEditor::FileSaveAsCmdUpdate(TObject*)
{
    FileSaveAsCmd->SetEnabled(!Editor->ReadOnly());
}

// Copy takes its state from cut, so cut has to be set first.
void TfmTextEditor::ActionList2Update(TBasicAction*, bool&)
{
    EditCutCmd->SetEnabled(Editor->SelLength() > 0);
    EditCopyCmd->SetEnabled(EditCutCmd->Enabled());
    EditUndoCmd->SetEnabled(Editor->CanUndo());
    // Paste: when there is text to paste into a writable text.
    EditPasteCmd->SetEnabled(!Editor->ReadOnly() && !QGuiApplication::clipboard()->text().isEmpty());
}

void TfmTextEditor::EditChange(TObject*)
{
    ShowModified();
    if (FontName->Text() != Editor->Font()->Name()) {
        FontName->SetText(Editor->Font()->Name());
        FontSize->SetText(IntToStr(Editor->Font()->Size()));
    }
}

void TfmTextEditor::ShowModified()
{
    StatusBar->Panels()->Items(1)->SetText(Editor->Modified() ? MODIFICATO() : QString());
}

// An index of -1 means that no list entry is chosen; the text in the box is then used as the font
// name.
void TfmTextEditor::FontNameChange(TObject*)
{
    if (FUpdating)
        return;
    const int index = FontName->ItemIndex();
    Editor->Font()->SetName(index >= 0 ? FontName->Items()->Get(index) : FontName->Text());
}

void TfmTextEditor::FontSizeChange(TObject*)
{
    if (FUpdating)
        return;
    Editor->Font()->SetSize(StrToInt(FontSize->Text()));
}

// Changes only the number in the box; FontSizeChange is what carries a size to the memo. The
// result is at least 6: from 3, one step up gives 4, which becomes 6.
void TfmTextEditor::SpinButton1UpClick(TObject*)
{
    FontSize->SetText(IntToStr(std::max(6, StrToInt(FontSize->Text()) + 1)));
}

void TfmTextEditor::SpinButton1DownClick(TObject*)
{
    FontSize->SetText(IntToStr(std::max(6, StrToInt(FontSize->Text()) - 1)));
}

// Prepares the form completely before ShowModal. The unique_ptr destroys the form on every way
// out, exceptions included, so the edited text has to be read before the return. A null font
// leaves the memo with its own.
bool EditTextContent(QString& text, const TFont* font, const QString& caption, const QString& dialogFilter,
                     const TOpenOptions& openOptions, const TOpenOptions& saveOptions)
{
    std::unique_ptr<TfmTextEditor> form(NewForm<TfmTextEditor>(Application));
    // Has to come after the form is built, because FormCreate sets a caption of its own.
    form->SetCaption(caption);
    form->SetContendEditing(true);
    if (font)
        form->Editor->Font()->Assign(font);
    form->Editor->SetText(text);
    form->SetWindowState(TWindowState::wsNormal);
    if (!dialogFilter.isEmpty()) {
        form->OpenDialog->Filter = dialogFilter;
        form->SaveDialog->Filter = dialogFilter;
    }
    if (!openOptions.IsEmpty())
        form->OpenDialog->Options = openOptions;
    if (!saveOptions.IsEmpty())
        form->SaveDialog->Options = saveOptions;
    if (form->ShowModal() != mrOk)
        return false;
    text = form->Editor->Lines()->Text();
    return true;
}

// The window owns the filter and with it the callback, so whatever the callback captures must live
// as long as the window. The view gets the filter as well, since a text view accepts drags itself
// and would not pass them up to the window.
QObject* InstallFileDropHandler(QWidget* window, QWidget* view, std::function<bool(const QList<QUrl>&)> dropped)
{
    auto* filter = new TFileDropFilter(window, std::move(dropped));
    window->setAcceptDrops(true);
    window->installEventFilter(filter);
    view->installEventFilter(filter);
    return filter;
}
