#pragma once

#include "Controls.h"

#include "DataModule.h"
#include "StringList.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <type_traits>

class QEventLoop;
class TMainMenu;
class TButton;

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
TAVORIN_ENUM_NAMES(TFormBorderStyle, "bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow",
                   "bsSizeToolWin");
enum class TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
TAVORIN_ENUM_NAMES(TBorderIcon, "biSystemMenu", "biMinimize", "biMaximize", "biHelp");
using TBorderIcons = TSet<TBorderIcon>;
enum class TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
                       poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
TAVORIN_ENUM_NAMES(TPosition, "poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                   "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter");
enum class TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
TAVORIN_ENUM_NAMES(TFormStyle, "fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop");
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
TAVORIN_ENUM_NAMES(TWindowState, "wsNormal", "wsMinimized", "wsMaximized");
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
TAVORIN_ENUM_NAMES(TCloseAction, "caNone", "caHide", "caFree", "caMinimize");

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;
using TMonitorDpiChangedEvent = std::function<void(TObject* sender, int oldDPI, int newDPI)>;

// A top-level window. Built in code: each class level creates its
// components in its constructor and then calls ReadState with the level's
// stored name; AfterConstruction (run by CreateForm and NewForm) tells every
// component Loaded and fires OnCreate.
class TCustomForm : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    virtual void AfterConstruction();
    virtual void ReadState(const QString& name);

    void Show();
    void Hide() { SetVisible(false); }
    // Shows the window without taking the focus from the active window.
    void ShowWithoutActivation();
    // Runs the window modally in a loop of its own until ModalResult is set
    // (and CloseQuery allows it) or the window is closed (mrCancel).
    virtual TModalResult ShowModal();
    // CloseQuery, then OnClose; the action taken follows OnClose's answer.
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the events being handled are done.
    void Release();

    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value);
    bool IsModal() const { return FModalLoop != nullptr; }

    TControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TControl* control);
    bool Active() const;

    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool value) { FKeyPreview = value; }
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value);
    const TBorderIcons& BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(const TBorderIcons& value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition value) { FPosition = value; }
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle value);
    TWindowState WindowState() const;
    void SetWindowState(TWindowState value);
    TMainMenu* Menu() const { return FMenu; }
    void SetMenu(TMainMenu* value);
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int value) { FPixelsPerInch = value; }
    // The resolution of the monitor that shows the form.
    int CurrentPPI() const;

    // Kept for the callers that change a tab order; Tab itself reads the
    // controls' tab lists (FocusNextControl).
    void UpdateTabOrder();
    // Moves the focus to the next (or previous) control in tab order that
    // can take it, wrapping around; false when no control can.
    bool FocusNextControl(bool forward);
    // Updates the actions of this form's action lists and of its controls.
    void UpdateActions();

    QRect ClientRect() const override;
    void SetVisible(bool value) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TMonitorDpiChangedEvent OnBeforeMonitorDpiChanged;
    TMonitorDpiChangedEvent OnAfterMonitorDpiChanged;

    bool HandleFormEvent(QEvent* e, const std::function<bool(QEvent*)>& base);

protected:
    TCustomForm(TComponent* owner, QWidget* widget);
public:
    QString GetText() const override;
    void SetText(const QString& value) override;
protected:
    void UpdateWidgetGeometry() override;
    // The menu bar spans the window at every size.
    void Resize() override;
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    // The form now lies on another monitor. Runs after the monitor-DPI events
    // (which fire only when the logical resolution differs); both figures are
    // logical pixels per inch, which Qt's own scaling keeps equal between
    // monitors of different pixel ratios.
    virtual void MonitorChanged(int oldPPI, int newPPI);
    void Notification(TComponent* component, TOperation operation) override;
    // A form without a parent takes the application's mode.
    bool InheritedBiDiMode(TBiDiMode& mode) const override;

private:
    friend class TControl;
    friend class TWinControl;
    friend class TApplication;
    void ApplyWindowFlags();
    void PlaceOnShow();
    void WatchScreen();
    void ScreenChanged();
    bool CloseModal();

    TControl* FActiveControl = nullptr;
    // The control that was entered last and has not been exited; a window
    // switch or a pop-up keeps it (its widget tells whether it still lives).
    TControl* FEnteredControl = nullptr;
    QPointer<QWidget> FEnteredWidget;
    bool FKeyPreview = false;
    TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
    TBorderIcons FBorderIcons{TBorderIcon::biSystemMenu, TBorderIcon::biMinimize, TBorderIcon::biMaximize};
    TPosition FPosition = TPosition::poDesigned;
    TFormStyle FFormStyle = TFormStyle::fsNormal;
    TMainMenu* FMenu = nullptr;
    TModalResult FModalResult = mrNone;
    QEventLoop* FModalLoop = nullptr;
    int FPixelsPerInch = 96;
    int FLastDpi = 0;
    bool FCreated = false;
    bool FShownOnce = false;
    bool FScreenWatched = false;
    bool FClosing = false;
};

class TForm : public TCustomForm
{
    TAVORIN_CLASS_INFO

public:
    explicit TForm(TComponent* owner);

protected:
    TForm(TComponent* owner, QWidget* widget) : TCustomForm(owner, widget) {}
};

// Creates a form or data module of class T and runs its AfterConstruction.
template <class T>
T* NewForm(TComponent* owner)
{
    T* form = new T(owner);
    try {
        form->AfterConstruction();
    } catch (...) {
        delete form;
        throw;
    }
    return form;
}

using TExceptionEvent = std::function<void(TObject* sender, const Exception& e)>;
using TIdleEvent = std::function<void(TObject* sender, bool& done)>;

struct THintInfo
{
    TControl* HintControl = nullptr;
    QString HintStr;
    int HideTimeout = 0;
    // What the show-hint handler hands to the hint window (a control).
    TObject* HintData = nullptr;
};
using TShowHintEvent = std::function<void(QString& hintStr, bool& canShow, THintInfo& hintInfo)>;

// The application object over QApplication: title, forms, the message
// loop, exception handling, help and the idle pass that updates actions.
class TApplication : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TApplication(TComponent* owner = nullptr);
    ~TApplication() override;

    QString Title() const { return FTitle; }
    void SetTitle(const QString& value);
    TCustomForm* MainForm() const { return FMainForm; }
    bool MainFormOnTaskBar() const { return FMainFormOnTaskBar; }
    void SetMainFormOnTaskBar(bool value) { FMainFormOnTaskBar = value; }
    QString ExeName() const;

    // The version numbers the program start hands over.
    void SetAppVersion(int major, int minor, int release, int build);
    int AppVersionMajor() const { return FVersion[0]; }
    int AppVersionMinor() const { return FVersion[1]; }
    int AppVersionRelease() const { return FVersion[2]; }
    int AppVersionBuild() const { return FVersion[3]; }

    // Creates a form (or data module) owned by the application, runs its
    // AfterConstruction and stores it in `reference`; the first form
    // created becomes MainForm.
    template <class T>
    void CreateForm(T*& reference)
    {
        T* instance = new T(this);
        reference = instance;
        try {
            instance->AfterConstruction();
        } catch (...) {
            reference = nullptr;
            delete instance;
            throw;
        }
        if constexpr (std::is_base_of_v<TCustomForm, T>)
            if (!FMainForm)
                FMainForm = instance;
    }

    // Runs the message loop until the main form closes or Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Handles the events waiting in the queue, then returns.
    void ProcessMessages();

    // OnException, or ShowException when none is set.
    void HandleException(const Exception& e);
    // The error dialog: the message, with the application's title as caption.
    void ShowException(const Exception& e);
    TExceptionEvent OnException;

    QString HelpFile() const;
    void SetHelpFile(const QString& value);
    // Help by context number, keyword or topic through the help manager;
    // true when a viewer showed it.
    bool HelpContext(int context);
    bool HelpKeyword(const QString& keyword);
    bool HelpShowTableOfContents();
    bool HelpTopic(const QString& topic);

    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value) { FShowHint = value; }
    // The bidirectional mode of the forms that take their parent's mode and
    // have no parent (left-to-right by default); bdRightToLeft also turns
    // Qt's own windows (its dialogs) right-to-left.
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode value);
    const QString& HintWindowClass() const { return FHintWindowClass; }
    void SetHintWindowClass(const QString& className) { FHintWindowClass = className; }
    TShowHintEvent OnShowHint;

    // Milliseconds between two idle passes (0: every time the loop idles).
    int ActionUpdateDelay() const { return FActionUpdateDelay; }
    void SetActionUpdateDelay(int value) { FActionUpdateDelay = value; }
    // The idle pass: OnIdle, then the actions of every visible form and of
    // every data module.
    void UpdateActions();
    TIdleEvent OnIdle;
    TNotifyEvent OnActivate;

private:
    friend class TCustomForm;
    void Idle();
    bool ShowHintFor(QObject* watched, QEvent* e);

    QString FTitle;
    TCustomForm* FMainForm = nullptr;
    bool FMainFormOnTaskBar = false;
    bool FTerminated = false;
    bool FShowHint = true;
    TBiDiMode FBiDiMode = TBiDiMode::bdLeftToRight;
    QString FHintWindowClass;
    int FActionUpdateDelay = 0;
    int FVersion[4] = {0, 0, 0, 0};
    bool FInIdle = false;
    QElapsedTimer FLastIdle;
    std::unique_ptr<QObject> FHelper;
    std::unique_ptr<std::function<void(const Exception&)>> FPreviousErrorHook;
};

class TMonitor
{
public:
    int MonitorNum = 0;
    bool Primary = false;
    QRect BoundsRect;
    QRect WorkareaRect;
    int PixelsPerInch = 96;
};

// The screen: forms, the active form and control, the cursor, fonts and monitors.
class TScreen : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TScreen(TComponent* owner = nullptr);
    ~TScreen() override;

    int FormCount() const { return int(FForms.size()); }
    TCustomForm* Forms(int index) const { return FForms.at(index); }
    int CustomFormCount() const { return FormCount(); }
    TCustomForm* CustomForms(int index) const { return Forms(index); }
    int DataModuleCount() const { return int(DataModules().size()); }
    TDataModule* DataModuleAt(int index) const { return DataModules().at(index); }
    TCustomForm* ActiveForm() const;
    TCustomForm* ActiveCustomForm() const { return ActiveForm(); }
    TControl* ActiveControl() const;

    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);

    // Font families installed, sorted.
    TStrings* Fonts();
    TFont* IconFont() { return FIconFont.get(); }
    TFont* MenuFont() { return FMenuFont.get(); }
    TFont* HintFont() { return FHintFont.get(); }
    TFont* MessageFont() { return FMessageFont.get(); }
    TFont* CaptionFont() { return FCaptionFont.get(); }

    int PixelsPerInch() const;
    int Width() const;
    int Height() const;
    int MonitorCount() const;
    TMonitor Monitors(int index) const;
    TMonitor MonitorFromWidget(const QWidget* widget) const;

private:
    friend class TCustomForm;
    friend class TApplication;
    QList<TCustomForm*> FForms;
    TCustomForm* FLastActive = nullptr;
    TCursor FCursor = crDefault;
    std::unique_ptr<TStringList> FFonts;
    std::unique_ptr<TFont> FIconFont;
    std::unique_ptr<TFont> FMenuFont;
    std::unique_ptr<TFont> FHintFont;
    std::unique_ptr<TFont> FMessageFont;
    std::unique_ptr<TFont> FCaptionFont;
};

// Sets the screen cursor for the life of the guard and restores the one
// it found.
class TCursorGuard
{
public:
    explicit TCursorGuard(TCursor cursor = crHourGlass);
    ~TCursorGuard();
    TCursorGuard(const TCursorGuard&) = delete;
    TCursorGuard& operator=(const TCursorGuard&) = delete;

private:
    TCursor FSaved;
};

// The application and screen objects, made by RegisterPlatformVclClasses
// once a QApplication exists.
extern TApplication* Application;
extern TScreen* Screen;
