#pragma once

// The file commands the text editor and the rich-text editor share: the
// question before unsaved changes are lost, new, open, save and save as
// (an existing file is overwritten only when the user agrees), opening a
// dropped or named file, and the caption with the file's name.
//
// `Form` has Editor (Modified, SetModified, SetReadOnly, CanFocus,
// SetFocus), OpenDialog, SaveDialog, FFileName, FContendEditing, LoadFile,
// ShowModified, FileSave and FileSaveAs, and befriends this template;
// `Texts` gives its catalogue's DefaultFileName, SaveChanges (with the file
// name) and ConfirmOverwrite (with the file name).

#include "ActnList.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "ExtCtrls.h"
#include "FileUtils.h"
#include "Format.h"
#include "Forms.h"
#include "ImgList.h"
#include "Menus.h"
#include "SpinButton.h"
#include "StdCtrls.h"
#include "PzXMessage.h"

#include <QFileInfo>
#include <QList>
#include <QString>
#include <QUrl>

template <class Form, class Texts>
struct TEditorFileCommands
{
    static void SetFileName(Form& form, const QString& fileName)
    {
        form.FFileName = fileName;
        form.SetCaption(Format(QStringLiteral("%s - %s"), {ExtractFileName(fileName), Application->Title()}));
    }

    // Cancel raises the silent abort; Yes saves, and a save that did not
    // happen (its dialog cancelled) aborts as well, so nothing unsaved is
    // lost; No goes on.
    static void CheckFileSave(Form& form)
    {
        if (!form.Editor->Modified())
            return;
        const int answer =
            MessageDialog(Format(Texts::SaveChanges(), {form.FFileName}), TMsgDlgType::mtConfirmation,
                          TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel});
        if (answer == mrCancel)
            throw EAbort();
        if (answer == mrYes) {
            form.FileSave(&form);
            if (form.Editor->Modified())
                throw EAbort();
        }
    }

    static void CloseQuery(Form& form, bool& canClose)
    {
        try {
            CheckFileSave(form);
        } catch (const EAbort&) {
            canClose = false;
        }
    }

    // In file mode only: in content-editing mode a file would replace the
    // text being edited.
    static void OpenCommandLineFile(Form& form, const QString& fileName)
    {
        if (!form.FContendEditing && !fileName.isEmpty() && QFileInfo(fileName).isFile())
            form.LoadFile(fileName);
    }

    static bool DropFiles(Form& form, const QList<QUrl>& urls)
    {
        for (const QUrl& url : urls) {
            if (!url.isLocalFile())
                continue;
            CheckFileSave(form);
            form.LoadFile(url.toLocalFile());
            return true;
        }
        return false;
    }

    // After the editor read `fileName`: its name, the focus, no changes.
    static void Loaded(Form& form, const QString& fileName)
    {
        SetFileName(form, fileName);
        if (form.Visible() && form.Editor->CanFocus())
            form.Editor->SetFocus();
        Unmodified(form);
    }

    template <class Clear>
    static void FileNew(Form& form, const Clear& clear)
    {
        CheckFileSave(form);
        SetFileName(form, Texts::DefaultFileName());
        clear();
        Unmodified(form);
    }

    static void FileOpen(Form& form)
    {
        CheckFileSave(form);
        if (!form.OpenDialog->Execute())
            return;
        form.LoadFile(form.OpenDialog->FileName);
        form.Editor->SetReadOnly(form.OpenDialog->Options.Contains(TOpenOption::ofReadOnly));
    }

    // In content-editing mode Save hands the text back (the modal result
    // is OK); a file still without a name is saved as.
    template <class Save>
    static void FileSave(Form& form, TObject* sender, const Save& save)
    {
        if (form.FContendEditing) {
            Unmodified(form);
            form.SetModalResult(mrOk);
            return;
        }
        if (form.FFileName != Texts::DefaultFileName()) {
            save(form.FFileName);
            Unmodified(form);
        } else {
            form.FileSaveAs(sender);
        }
    }

    template <class Save>
    static void FileSaveAs(Form& form, const Save& save)
    {
        if (!form.SaveDialog->Execute())
            return;
        const QString fileName = form.SaveDialog->FileName;
        if (FileExists(fileName) &&
            MessageDialog(Format(Texts::ConfirmOverwrite(), {fileName}), TMsgDlgType::mtConfirmation,
                          TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}) != mrYes)
            return;
        save(fileName);
        SetFileName(form, fileName);
        Unmodified(form);
    }

private:
    static void Unmodified(Form& form)
    {
        form.Editor->SetModified(false);
        form.ShowModified();
    }
};

// The parts of the two editors' windows that are alike: the helpers that
// make actions, tool buttons and menu items, and the actions, the tool bar
// and the font boxes, built in the same order for either form (their names
// are the forms' published names).
namespace EditorWindowParts {

inline TAction* NewAction(TComponent* owner, TActionList* list, const QString& name, TShortCut shortCut,
                          const QString& image, TNotifyEvent onExecute)
{
    auto* action = new TAction(owner);
    action->SetName(name);
    action->SetActionList(list);
    action->SetShortCut(shortCut);
    if (auto* images = dynamic_cast<TSvgIconImageList*>(list->Images()); images && !image.isEmpty())
        action->SetImageIndex(images->IconIndex(image));
    action->OnExecute = std::move(onExecute);
    return action;
}

inline TToolButton* NewToolButton(TToolBar* bar, TBasicAction* action,
                                  TToolButtonStyle style = TToolButtonStyle::tbsButton)
{
    auto* button = new TToolButton(bar->Owner());
    button->SetStyle(style);
    button->SetParent(bar);
    if (action)
        button->SetAction(action);
    return button;
}

inline TMenuItem* NewMenuItem(TMenuItem* parent, const QString& caption, TBasicAction* action = nullptr)
{
    auto* item = new TMenuItem(parent->Owner());
    item->SetCaption(caption);
    parent->Add(item);
    if (action)
        item->SetAction(action);
    return item;
}

inline void SetActionText(TAction* action, const QString& text)
{
    action->SetCaption(text);
    action->SetHint(text);
}

// The file and edit actions, the tool bar over them and the font panel up to
// its (empty) tool bar; `width` is the form's design width.
template <class Form>
void BuildEditorBars(Form& form, TSvgIconImageList* images, int width)
{
    Form* self = &form;
    auto bind = [self](void (Form::*handler)(TObject*)) {
        return [self, handler](TObject* sender) { (self->*handler)(sender); };
    };
    self->ActionList1 = new TActionList(self);
    self->ActionList1->SetImages(images);
    self->ActionList2 = new TActionList(self);
    self->ActionList2->SetImages(images);
    self->ActionList2->OnUpdate = [self](TBasicAction* a, bool& handled) { self->ActionList2Update(a, handled); };
    self->FileNewCmd = NewAction(self, self->ActionList1, QStringLiteral("FileNewCmd"), ShortCut('N', {TShiftStateFlag::ssCtrl}),
                           QStringLiteral("note-text"), bind(&Form::FileNew));
    self->FileOpenCmd = NewAction(self, self->ActionList1, QStringLiteral("FileOpenCmd"), ShortCut('O', {TShiftStateFlag::ssCtrl}),
                            QStringLiteral("folder-download"), bind(&Form::FileOpen));
    self->FileSaveCmd = NewAction(self, self->ActionList1, QStringLiteral("FileSaveCmd"), ShortCut('S', {TShiftStateFlag::ssCtrl}),
                            QStringLiteral("content-save"), bind(&Form::FileSave));
    self->FileSaveCmd->OnUpdate = bind(&Form::FileSaveCmdUpdate);
    self->FileSaveAsCmd = NewAction(self, self->ActionList1, QStringLiteral("FileSaveAsCmd"), scNone, QString(),
                              bind(&Form::FileSaveAs));
    self->FileSaveAsCmd->OnUpdate = bind(&Form::FileSaveAsCmdUpdate);
    self->FilePrintCmd = NewAction(self, self->ActionList1, QStringLiteral("FilePrintCmd"), ShortCut('P', {TShiftStateFlag::ssCtrl}),
                             QStringLiteral("printer"), bind(&Form::FilePrint));
    self->FileExitCmd = NewAction(self, self->ActionList1, QStringLiteral("FileExitCmd"), ShortCut('X', {TShiftStateFlag::ssAlt}),
                            QStringLiteral("door"), bind(&Form::FileExit));
    self->EditUndoCmd = NewAction(self, self->ActionList2, QStringLiteral("EditUndoCmd"), ShortCut('Z', {TShiftStateFlag::ssCtrl}),
                            QStringLiteral("undo"), bind(&Form::EditUndo));
    self->EditCutCmd = NewAction(self, self->ActionList2, QStringLiteral("EditCutCmd"), ShortCut('X', {TShiftStateFlag::ssCtrl}),
                           QStringLiteral("content-cut"), bind(&Form::EditCut));
    self->EditCopyCmd = NewAction(self, self->ActionList2, QStringLiteral("EditCopyCmd"), ShortCut('C', {TShiftStateFlag::ssCtrl}),
                            QStringLiteral("content-copy"), bind(&Form::EditCopy));
    self->EditPasteCmd = NewAction(self, self->ActionList2, QStringLiteral("EditPasteCmd"), ShortCut('V', {TShiftStateFlag::ssCtrl}),
                             QStringLiteral("content-paste"), bind(&Form::EditPaste));
    self->EditFontCmd = NewAction(self, self->ActionList2, QStringLiteral("EditFontCmd"), scNone,
                            QStringLiteral("case-sensitive-alt"), bind(&Form::SelectFont));

    self->TopPanel = new TPanel(self);
    self->TopPanel->SetName(QStringLiteral("TopPanel"));
    self->TopPanel->SetParent(self);
    self->TopPanel->SetBevelOuter(TBevelCut::bvNone);
    self->TopPanel->SetShowCaption(false);
    self->TopPanel->SetHeight(28);
    self->TopPanel->SetAlign(TAlign::alTop);
    self->toFile = new TToolBar(self);
    self->toFile->SetName(QStringLiteral("toFile"));
    self->toFile->SetParent(self->TopPanel);
    self->toFile->SetImages(images);
    self->toFile->SetAlign(TAlign::alClient);
    for (TAction* action : {self->FileNewCmd, self->FileOpenCmd, self->FileSaveCmd, self->FilePrintCmd, self->FileExitCmd})
        NewToolButton(self->toFile, action);
    NewToolButton(self->toFile, nullptr, TToolButtonStyle::tbsSeparator);
    for (TAction* action : {self->EditCutCmd, self->EditCopyCmd, self->EditPasteCmd, self->EditUndoCmd})
        NewToolButton(self->toFile, action);
    NewToolButton(self->toFile, nullptr, TToolButtonStyle::tbsSeparator);

    self->FontPanel = new TPanel(self);
    self->FontPanel->SetName(QStringLiteral("FontPanel"));
    self->FontPanel->SetParent(self);
    self->FontPanel->SetBevelOuter(TBevelCut::bvNone);
    self->FontPanel->SetShowCaption(false);
    self->FontPanel->SetBounds(0, 28, width, 28);
    self->FontPanel->SetAlign(TAlign::alTop);
    self->FontName = new TComboBox(self);
    self->FontName->SetName(QStringLiteral("FontName"));
    self->FontName->SetParent(self->FontPanel);
    self->FontName->SetBounds(4, 2, 180, 23);
    self->FontName->SetHint(QStringLiteral("Font name|Select font name and type"));
    self->FontName->SetDropDownCount(10);
    self->FontName->OnChange = bind(&Form::FontNameChange);
    self->FontSize = new TEdit(self);
    self->FontSize->SetName(QStringLiteral("FontSize"));
    self->FontSize->SetParent(self->FontPanel);
    self->FontSize->SetBounds(188, 2, 36, 23);
    self->FontSize->SetHint(QStringLiteral("Font size|Select font size"));
    self->FontSize->SetText(QStringLiteral("10"));
    self->FontSize->OnChange = bind(&Form::FontSizeChange);
    // Numbers only.
    self->FontSize->OnKeyPress = [](TObject*, QChar& key) {
        if (key.unicode() >= 32 && !key.isDigit())
            key = QChar();
    };
    self->SpinButton1 = new TSpinButton(self);
    self->SpinButton1->SetName(QStringLiteral("SpinButton1"));
    self->SpinButton1->SetParent(self->FontPanel);
    self->SpinButton1->SetBounds(224, 2, 18, 23);
    self->SpinButton1->SetFocusControl(self->FontSize);
    self->SpinButton1->OnUpClick = bind(&Form::SpinButton1UpClick);
    self->SpinButton1->OnDownClick = bind(&Form::SpinButton1DownClick);
    self->FontToolBar = new TToolBar(self);
    self->FontToolBar->SetName(QStringLiteral("FontToolBar"));
    self->FontToolBar->SetParent(self->FontPanel);
    self->FontToolBar->SetImages(images);
    // Beside the font boxes, not over them.
    self->FontToolBar->SetAlign(TAlign::alNone);
    self->FontToolBar->SetBounds(248, 2, 300, 24);
}

} // namespace EditorWindowParts
