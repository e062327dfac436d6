#pragma once

#include "ActnList.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "SpinButton.h"
#include "StdCtrls.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QObject;
class QWidget;

namespace FTextEditor {
QString DEFAULTFILENAME();
QString SALVARE_MODIFICHE();
QString CONFERMA_SOVRASCRIVERE();
QString MODIFICATO();
} // namespace FTextEditor

// A small plain-text editor: new, open, save, save as and print text
// files, asking before unsaved changes are lost; or, in content-editing
// mode, the editor of one text that Save hands back.
class TfmTextEditor : public TForm
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmTextEditor(TComponent* owner);
    ~TfmTextEditor() override;

    // Stores the name and shows it in the caption with the program's title.
    void SetFileName(const QString& fileName);
    const QString& FileName() const { return FFileName; }
    bool ContendEditing() const { return FContendEditing; }
    // Content-editing mode, chosen before the form is shown.
    void SetContendEditing(bool value);
    void PrintMemo();
    // Opens `fileName` when it names an existing file, in file mode only:
    // in content-editing mode it would replace the text being edited.
    void OpenCommandLineFile(const QString& fileName);
    // The first local file among dropped URLs is opened, after the
    // question about unsaved changes; true when one was found.
    bool DropFiles(const QList<QUrl>& urls);

    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void FormCloseQuery(TObject* sender, bool& canClose);
    void FormResize(TObject* sender);
    void FormPaint(TObject* sender);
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
    void EditChange(TObject* sender);
    void FontNameChange(TObject* sender);
    void FontSizeChange(TObject* sender);
    void SpinButton1UpClick(TObject* sender);
    void SpinButton1DownClick(TObject* sender);

    TPanel* TopPanel = nullptr;
    TToolBar* toFile = nullptr;
    TPanel* FontPanel = nullptr;
    TComboBox* FontName = nullptr;
    TEdit* FontSize = nullptr;
    TSpinButton* SpinButton1 = nullptr;
    TToolBar* FontToolBar = nullptr;
    TMemo* Editor = nullptr;
    TStatusBar* StatusBar = nullptr;
    TPanel* paBottom = nullptr;
    TButton* btGetContent = nullptr;
    TButton* btClose = nullptr;
    TMainMenu* MainMenu = nullptr;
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

private:
    template <class, class>
    friend struct TEditorFileCommands;

    // Cancel raises the silent abort; Yes saves, and a save that did not
    // happen (its dialog cancelled) aborts as well, so nothing unsaved is
    // lost; No goes on.
    void CheckFileSave();
    void LoadFile(const QString& fileName);
    void SaveFile(const QString& fileName);
    void ShowModified();
    void SetMargins();

    bool FContendEditing = false;
    QString FFileName;
    bool FUpdating = false;
    QObject* FDropFilter = nullptr;
};

// Edits `text` in the editor form, modally, under `caption`. A non-empty
// filter and option sets replace those of the file dialogs. True, with the
// edited text (each line followed by CR LF), when the user saved; else the
// text is left as it was.
bool EditTextContent(QString& text, const TFont* font, const QString& caption, const QString& dialogFilter,
                     const TOpenOptions& openOptions, const TOpenOptions& saveOptions);

// Lets `window` and `view` take dropped files: a drop holding a local file
// hands its URLs to `dropped`. The filter belongs to `window`.
QObject* InstallFileDropHandler(QWidget* window, QWidget* view, std::function<bool(const QList<QUrl>&)> dropped);
