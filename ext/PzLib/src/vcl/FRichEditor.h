#pragma once

#include "ActnList.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "RichEdit.h"
#include "SpinButton.h"
#include "StdCtrls.h"

#include <QList>
#include <QString>
#include <QUrl>

class QObject;
class TDmActionResources;

namespace FRichEditor {
QString DEFAULTFILENAME();
QString SALVARE_MODIFICHE();
QString CONFERMA_SOVRASCRIVERE();
QString LINEA_COLONNA();
QString MODIFICATO();
} // namespace FRichEditor

// The rich-text twin of the text editor: the same files, questions and
// content-editing mode around a rich edit, with a ruler for the paragraph
// indents and buttons for bold, italic, underline, alignment and bullets.
class TfmRichEditor : public TForm
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmRichEditor(TComponent* owner);
    ~TfmRichEditor() override;

    void SetFileName(const QString& fileName);
    const QString& FileName() const { return FFileName; }
    bool ContendEditing() const { return FContendEditing; }
    void SetContendEditing(bool value);
    // Opens `fileName` when it names an existing file, in file mode only.
    void OpenCommandLineFile(const QString& fileName);
    // The first local file among dropped URLs is opened, after the
    // question about unsaved changes; true when one was found.
    bool DropFiles(const QList<QUrl>& urls);
    // The attributes the font and style commands change: the selection's,
    // or the editor's default ones when nothing is selected.
    TTextAttributes* CurrText() const;

    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void FormCloseQuery(TObject* sender, bool& canClose);
    void FormResize(TObject* sender);
    void FormPaint(TObject* sender);
    void FormAfterMonitorDpiChanged(TObject* sender, int oldDPI, int newDPI);
    void FileNew(TObject* sender);
    void FileOpen(TObject* sender);
    void FileSave(TObject* sender);
    void FileSaveAs(TObject* sender);
    void FilePrint(TObject* sender);
    void FileExit(TObject* sender);
    void EditUndo(TObject* sender);
    void EditCut(TObject* sender);
    void EditCopy(TObject* sender);
    void EditPaste(TObject* sender);
    void SelectFont(TObject* sender);
    void FileSaveCmdUpdate(TObject* sender);
    void FileSaveAsCmdUpdate(TObject* sender);
    void ActionList2Update(TBasicAction* action, bool& handled);
    void SelectionChange(TObject* sender);
    void RichEditChange(TObject* sender);
    void FontNameChange(TObject* sender);
    void FontSizeChange(TObject* sender);
    void SpinButton1UpClick(TObject* sender);
    void SpinButton1DownClick(TObject* sender);
    void BoldButtonClick(TObject* sender);
    void ItalicButtonClick(TObject* sender);
    void UnderlineButtonClick(TObject* sender);
    void AlignButtonClick(TObject* sender);
    void BulletsButtonClick(TObject* sender);
    void RulerResize(TObject* sender);
    void RulerItemMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void RulerItemMouseMove(TObject* sender, TShiftState shift, int x, int y);
    void FirstIndMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void LeftIndMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void RightIndMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);

    TPanel* TopPanel = nullptr;
    TToolBar* toFile = nullptr;
    TPanel* FontPanel = nullptr;
    TComboBox* FontName = nullptr;
    TEdit* FontSize = nullptr;
    TSpinButton* SpinButton1 = nullptr;
    TToolBar* FontToolBar = nullptr;
    TToolButton* BoldButton = nullptr;
    TToolButton* ItalicButton = nullptr;
    TToolButton* UnderlineButton = nullptr;
    TToolButton* LeftAlign = nullptr;
    TToolButton* CenterAlign = nullptr;
    TToolButton* RightAlign = nullptr;
    TToolButton* BulletsButton = nullptr;
    TPanel* Ruler = nullptr;
    TLabel* FirstInd = nullptr;
    TLabel* LeftInd = nullptr;
    TLabel* RightInd = nullptr;
    TBevel* RulerLine = nullptr;
    TRichEdit* Editor = nullptr;
    TStatusBar* StatusBar = nullptr;
    TPanel* paBottom = nullptr;
    TButton* btGetContent = nullptr;
    TButton* btClose = nullptr;
    TMainMenu* MainMenu = nullptr;
    TMenuItem* PrintItem = nullptr;
    TOpenDialog* OpenDialog = nullptr;
    TSaveDialog* SaveDialog = nullptr;
    TPrintDialog* PrintDialog = nullptr;
    TFontDialog* FontDialog1 = nullptr;
    TActionList* ActionList1 = nullptr;
    TActionList* ActionList2 = nullptr;
    TAction* FileNewCmd = nullptr;
    TAction* FileOpenCmd = nullptr;
    TAction* FileSaveCmd = nullptr;
    TAction* FileSaveAsCmd = nullptr;
    TAction* FilePrintCmd = nullptr;
    TAction* FileExitCmd = nullptr;
    TAction* EditUndoCmd = nullptr;
    TAction* EditCutCmd = nullptr;
    TAction* EditCopyCmd = nullptr;
    TAction* EditPasteCmd = nullptr;
    TAction* EditFontCmd = nullptr;
    TDmActionResources* DmActionResources = nullptr;

private:
    template <class, class>
    friend struct TEditorFileCommands;

    // As the text editor: Cancel aborts, Yes saves and aborts when nothing
    // was saved, No goes on.
    void CheckFileSave();
    void LoadFile(const QString& fileName);
    void ShowModified();
    void ShowCaretPosition();
    void SetMargins();

    bool FContendEditing = false;
    QString FFileName;
    bool FUpdating = false;
    int FDragOfs = 0;
    bool FDragging = false;
    QObject* FDropFilter = nullptr;
};

// Loads the lines (each followed by CR LF) into the rich edit as a stream:
// lines holding rich text show formatted, any other text as plain text.
void LoadRichEditFromStrings(const TStrings* lines, TCustomRichEdit* editor);

// Edits rich text in the editor form, modally, under `caption`; a
// non-empty filter and option sets replace those of the file dialogs, as
// the text editor does. True, with the edited rich text, when the user
// saved; else the text is left as it was. Text that is no rich text is
// edited as plain text; rich text that does not read raises
// ERichTextError before anything is shown.
bool EditRichTextContent(QString& text, const QString& caption, const QString& dialogFilters,
                         const TOpenOptions& openOptions, const TOpenOptions& saveOptions);
