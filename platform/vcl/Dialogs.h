#pragma once

#include "Controls.h"

#include "StringList.h"

#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
TAVORIN_ENUM_NAMES(TMsgDlgType, "mtWarning", "mtError", "mtInformation", "mtConfirmation", "mtCustom");
enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll,
                        mbHelp, mbClose };
TAVORIN_ENUM_NAMES(TMsgDlgBtn, "mbYes", "mbNo", "mbOK", "mbCancel", "mbAbort", "mbRetry", "mbIgnore", "mbAll",
                   "mbNoToAll", "mbYesToAll", "mbHelp", "mbClose");
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

// The modal result of a dialog button (mbHelp has none: 0).
TModalResult ModalResultOf(TMsgDlgBtn button);

// One message dialog: caption (empty: the caption of its type), text, type,
// buttons, default button, help context and position (-1, -1: centred).
struct TMessageDialogRequest
{
    QString Caption;
    QString Text;
    TMsgDlgType DlgType = TMsgDlgType::mtInformation;
    TMsgDlgButtons Buttons{TMsgDlgBtn::mbOK};
    TMsgDlgBtn DefaultButton = TMsgDlgBtn::mbOK;
    int HelpContext = 0;
    int X = -1;
    int Y = -1;
};

// The caption a dialog of that type shows when none is given.
QString DialogCaption(TMsgDlgType type);

// Shows the message dialog and returns the modal result of the button
// pressed. Esc and the close box give the Cancel button's result, else No's,
// else OK's. A Help button shows the help of the dialog's context and keeps
// the dialog open. An empty button set shows OK.
TModalResult ShowMessageDialogBox(const TMessageDialogRequest& request);

TModalResult MessageDlg(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons, int helpContext);
TModalResult MessageDlgPos(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons, int helpContext,
                           int x, int y);
void ShowMessage(const QString& text);

// Tests answer message dialogs without showing them: while answers are
// queued, each dialog takes the next one. Every dialog, shown or answered,
// is recorded.
class TDialogTestHook
{
public:
    static void QueueAnswers(std::initializer_list<TModalResult> answers);
    static int PendingAnswers();
    static const QList<TMessageDialogRequest>& Recorded();
    // Drops the queued answers and the records.
    static void Reset();
};

// --- Common dialogs -------------------------------------------------------

class TCommonDialog : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TCommonDialog(TComponent* owner);
    // Shows the dialog; true when the user accepted it.
    bool Execute();
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }

    // Tests answer common dialogs through this hook: it gets the dialog and
    // returns what Execute returns, without showing anything.
    static void SetTestHook(std::function<bool(TCommonDialog&)> hook);

    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

protected:
    virtual bool DoExecute() = 0;

private:
    int FHelpContext = 0;
};

enum class TOpenOption { ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp,
                         ofNoValidate, ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist,
                         ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate,
                         ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks,
                         ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent, ofForceShowHidden };
TAVORIN_ENUM_NAMES(TOpenOption, "ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir", "ofShowHelp",
                   "ofNoValidate", "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist",
                   "ofFileMustExist", "ofCreatePrompt", "ofShareAware", "ofNoReadOnlyReturn", "ofNoTestFileCreate",
                   "ofNoNetworkButton", "ofNoLongNames", "ofOldStyleDialog", "ofNoDereferenceLinks",
                   "ofEnableIncludeNotify", "ofEnableSizing", "ofDontAddToRecent", "ofForceShowHidden");
using TOpenOptions = TSet<TOpenOption>;

// The file dialog. Filter holds "description|pattern" pairs joined by "|".
class TOpenDialog : public TCommonDialog
{
    TAVORIN_CLASS_INFO

public:
    explicit TOpenDialog(TComponent* owner);
    ~TOpenDialog() override;

    QString FileName;
    QString Filter;
    int FilterIndex = 1;
    QString InitialDir;
    QString DefaultExt;
    QString Title;
    TOpenOptions Options{TOpenOption::ofHideReadOnly, TOpenOption::ofEnableSizing};
    TStrings* Files() const { return FFiles.get(); }
    // The Qt name filters of Filter ("Text (*.txt)").
    QStringList NameFilters() const;

protected:
    bool DoExecute() override;
    virtual bool IsSave() const { return false; }

private:
    std::unique_ptr<TStringList> FFiles;
};

class TSaveDialog : public TOpenDialog
{
    TAVORIN_CLASS_INFO

public:
    explicit TSaveDialog(TComponent* owner);

protected:
    bool IsSave() const override { return true; }
};

// Picks a folder; the chosen folder in Directory.
class TFolderDialog : public TCommonDialog
{
    TAVORIN_CLASS_INFO

public:
    explicit TFolderDialog(TComponent* owner);
    QString Directory;
    QString Title;

protected:
    bool DoExecute() override;
};

class TColorDialog : public TCommonDialog
{
    TAVORIN_CLASS_INFO

public:
    explicit TColorDialog(TComponent* owner);
    TColor Color = clBlack;
    // "ColorA=RRGGBB" ... "ColorP=RRGGBB": the dialog's sixteen custom colours.
    QStringList CustomColors;

protected:
    bool DoExecute() override;
};

class TFontDialog : public TCommonDialog
{
    TAVORIN_CLASS_INFO

public:
    explicit TFontDialog(TComponent* owner);
    ~TFontDialog() override;
    TFont* Font() const { return FFont.get(); }

protected:
    bool DoExecute() override;

private:
    std::unique_ptr<TFont> FFont;
};

class TPrintDialog : public TCommonDialog
{
    TAVORIN_CLASS_INFO

public:
    explicit TPrintDialog(TComponent* owner);
    int Copies = 1;

protected:
    bool DoExecute() override;
};
