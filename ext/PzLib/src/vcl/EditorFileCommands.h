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

#include "Controls.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "Format.h"
#include "Forms.h"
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
