/*
 * Implements forms, the application object and the screen object on top of Qt windows. A form's
 * widget sends its events to HandleFormEvent, which turns them into form handlers such as OnShow
 * and OnActivate, while closing runs through Close or, for a modal form, CloseModal. Forms enter
 * themselves in Screen's list when constructed and leave it when destroyed; the application walks
 * that list for idle updates and reading direction. FLastActive on the screen is shared state:
 * forms write it when shown or activated, and ActiveForm falls back on it.
 */
#include "Forms.h"

#include "ActnList.h"
#include "Dialogs.h"
#include "Menus.h"

#include "ErrorHook.h"
#include "HelpIntfs.h"
#include "Reflection.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>

// Both globals start as null, and a form can be built while they still are, so the code tests them
// before use.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

// Being noexcept, this must not let a failing handler escape: that would end the program. A second
// exception is therefore reduced to a warning carrying the first one's message, and without an
// application the message is only logged.
void HandleGuardedExceptionOf(TApplication* application, const Exception& e) noexcept
{
    try {
        if (application)
            application->HandleException(e);
        else
            qWarning("%s", qPrintable(e.Message()));
    } catch (...) {
        qWarning("An exception handler failed while handling: %s", qPrintable(e.Message()));
    }
}

} // namespace

void HandleGuardedException(const Exception& e) noexcept
{
    HandleGuardedExceptionOf(Application, e);
}

namespace {

// The top-level window behind a form. It passes events on to the form until DetachControl clears
// the pointer; after that it behaves as a plain QWidget, which matters while the form is being
// torn down.
class TFormWidget : public QWidget, public IControlWidget
{
public:
    explicit TFormWidget(TCustomForm* form) : QWidget(nullptr, Qt::Window), FForm(form) {}
    void DetachControl() override { FForm = nullptr; }

protected:
    bool event(QEvent* e) override
    {
        if (!FForm)
            return QWidget::event(e);
        // QWidget::event is protected, so the form receives it as a callback and decides when, or
        // whether, the default handling runs.
        return FForm->HandleFormEvent(e, [this](QEvent* ev) { return QWidget::event(ev); });
    }
    // Tab and Backtab follow the form's own tab order rather than Qt's
    // focus chain.
    bool focusNextPrevChild(bool next) override
    {
        // Qt's own focus chain is used only when the form finds no control to stop at.
        if (FForm && FForm->FocusNextControl(next))
            return true;
        return QWidget::focusNextPrevChild(next);
    }

private:
    TCustomForm* FForm;
};

} // namespace

// --- TCustomForm ----------------------------------------------------------

const TClassInfo& TCustomForm::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TCustomForm>("TCustomForm")
            .Parent<TWinControl>()
            .Factory<TComponent*>()
            .Property("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl)
            .Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
            .Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
            .Default(TFormBorderStyle::bsSizeable)
            .Property("Caption", &TControl::Caption, &TControl::SetCaption)
            .Property("ClientHeight", &TControl::ClientHeight, &TControl::SetClientHeight)
            .Property("ClientWidth", &TControl::ClientWidth, &TControl::SetClientWidth)
            .Property("Color", &TControl::Color, &TControl::SetColor)
            .Property("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle)
            .Default(TFormStyle::fsNormal)
            .Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview)
            .Default(false)
            .Property("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu)
            .Property("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch)
            .Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition)
            .Default(TPosition::poDesigned)
            .Property("OnActivate", &TCustomForm::OnActivate, &TCustomForm::OnActivate)
            .Property("OnClose", &TCustomForm::OnClose, &TCustomForm::OnClose)
            .Property("OnCloseQuery", &TCustomForm::OnCloseQuery, &TCustomForm::OnCloseQuery)
            .Property("OnCreate", &TCustomForm::OnCreate, &TCustomForm::OnCreate)
            .Property("OnDeactivate", &TCustomForm::OnDeactivate, &TCustomForm::OnDeactivate)
            .Property("OnDestroy", &TCustomForm::OnDestroy, &TCustomForm::OnDestroy)
            .Property("OnHide", &TCustomForm::OnHide, &TCustomForm::OnHide)
            .Property("OnShow", &TCustomForm::OnShow, &TCustomForm::OnShow)
            .Property("OnBeforeMonitorDpiChanged", &TCustomForm::OnBeforeMonitorDpiChanged,
                      &TCustomForm::OnBeforeMonitorDpiChanged)
            .Property("OnAfterMonitorDpiChanged", &TCustomForm::OnAfterMonitorDpiChanged,
                      &TCustomForm::OnAfterMonitorDpiChanged));
    return info;
}

TCustomForm::TCustomForm(TComponent* owner) : TCustomForm(owner, new TFormWidget(this)) {}

TCustomForm::TCustomForm(TComponent* owner, QWidget* widget) : TWinControl(owner, widget)
{
    SetBoundsInternal(0, 0, 320, 240);
    SetParentColor(false);
    SetColor(clBtnFace);
    // A form starts hidden and has to be shown explicitly; ShowModal refuses one that is already
    // visible.
    TControl::SetVisible(false);
    widget->hide();
    // Only forms in this list get idle action updates and can be found by ActiveForm. A form built
    // before Screen exists is not entered later.
    if (Screen)
        Screen->FForms.append(this);
    if (Screen)
        FPixelsPerInch = Screen->PixelsPerInch();
    ParentBiDiModeChanged();
}

bool TCustomForm::InheritedBiDiMode(TBiDiMode& mode) const
{
    // A form placed inside a parent inherits the reading direction like any other control; a
    // top-level form takes it from the application. With neither, the result is false and mode is
    // left untouched.
    if (Parent())
        return TWinControl::InheritedBiDiMode(mode);
    if (!Application)
        return false;
    mode = Application->BiDiMode();
    return true;
}

TCustomForm::~TCustomForm()
{
    Destroying();
    // OnDestroy runs only if AfterConstruction got as far as setting FCreated, so a form whose
    // construction failed earlier does not receive it.
    if (FCreated) {
        try {
            DoDestroy();
        } catch (...) {
            // Nothing may leave a destructor.
        }
    }
    if (FModalLoop)
        FModalLoop->quit();
    // Screen and Application hold plain pointers to forms, so every one that refers to this form
    // is cleared here; ActiveForm and Run would otherwise use a deleted object.
    if (Screen) {
        Screen->FForms.removeOne(this);
        if (Screen->FLastActive == this)
            Screen->FLastActive = nullptr;
    }
    if (Application && Application->FMainForm == this)
        Application->FMainForm = nullptr;
    if (FMenu)
        FMenu->RemoveFreeNotification(this);
    // From here on the object is no form any more: events the widget gets
    // while the controls below free their children go to the widget itself.
    if (auto* forwarding = dynamic_cast<IControlWidget*>(Widget()))
        forwarding->DetachControl();
}

void TCustomForm::ReadState(const QString& name)
{
    // The form enters the reading state first and leaves it last, with its components inside that
    // span, so the name is set while all of them are marked as reading.
    BeginReading();
    for (int i = 0; i < ComponentCount(); ++i)
        Components(i)->BeginReading();
    SetName(UniqueComponentName(Owner(), name, this));
    for (int i = 0; i < ComponentCount(); ++i)
        Components(i)->EndReading();
    EndReading();
}

void TCustomForm::AfterConstruction()
{
    NotifyLoaded(this);
    Realign();
    // Set before DoCreate, so that a form whose OnCreate throws still gets its OnDestroy when it
    // is deleted. Loading and alignment come earlier, which lets OnCreate work with controls
    // already in place.
    FCreated = true;
    DoCreate();
}

void TCustomForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::DoDestroy()
{
    if (OnDestroy)
        OnDestroy(this);
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

// The caption is kept only as the widget's window title; without a widget it reads as empty and
// setting it does nothing.
QString TCustomForm::GetText() const
{
    return Widget() ? Widget()->windowTitle() : QString();
}

void TCustomForm::SetText(const QString& value)
{
    if (Widget())
        Widget()->setWindowTitle(value);
}

void TCustomForm::UpdateWidgetGeometry()
{
    TWinControl::UpdateWidgetGeometry();
    // The menu bar is not a laid-out control, so its place is set by hand here and again in
    // Resize: full width, at the top, with the height it asks for.
    if (FMenu && FMenu->MenuBar())
        FMenu->MenuBar()->setGeometry(0, 0, Width(), FMenu->MenuBar()->sizeHint().height());
}

void TCustomForm::Resize()
{
    if (FMenu && FMenu->MenuBar())
        FMenu->MenuBar()->setGeometry(0, 0, Width(), FMenu->MenuBar()->sizeHint().height());
    TWinControl::Resize();
}

QRect TCustomForm::ClientRect() const
{
    QRect r(0, 0, Width(), Height());
    // Moving the top edge leaves the bottom where it is, so the area shrinks: a 320 by 240 form
    // with a bar 20 high leaves 220 for the controls.
    if (FMenu && FMenu->MenuBar())
        r.setTop(FMenu->MenuBar()->sizeHint().height());
    return r;
}

void TCustomForm::SetMenu(TMainMenu* value)
{
    if (value == FMenu)
        return;
    if (FMenu) {
        // The old menu outlives this call. Its free notification is withdrawn, and its bar is
        // taken off the form's widget, because Qt deletes child widgets together with their
        // parent.
        FMenu->RemoveFreeNotification(this);
        if (FMenu->MenuBar()) {
            FMenu->MenuBar()->hide();
            FMenu->MenuBar()->setParent(nullptr);
        }
    }
    FMenu = value;
    if (value) {
        value->FreeNotification(this);
        if (QMenuBar* bar = value->MenuBar(); bar && Widget()) {
            bar->setParent(Widget());
            bar->show();
        }
    }
    // The bar must be positioned and the controls realigned even when the menu is set to null,
    // since the client area then grows back to the full height.
    UpdateWidgetGeometry();
    Realign();
}

void TCustomForm::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation != TOperation::opRemove)
        return;
    // The menu and the active control are not owned through these pointers, so removal of either
    // has to clear them before later focus or geometry code uses them.
    if (component == FMenu)
        FMenu = nullptr;
    if (static_cast<TComponent*>(FActiveControl) == component)
        FActiveControl = nullptr;
}

void TCustomForm::SetActiveControl(TControl* control)
{
    // The check comes before the assignment, so a control from elsewhere throws and leaves the old
    // choice in place. Null is accepted and clears the choice.
    if (control && !ContainsControl(control))
        throw EInvalidOperation(QStringLiteral("Invalid active control"));
    FActiveControl = control;
    // On a form that is not showing, the choice is only remembered; SetVisible gives it the focus
    // later.
    if (control && Showing() && control->CanFocus())
        control->Widget()->setFocus(Qt::OtherFocusReason);
}

bool TCustomForm::Active() const
{
    return Screen && Screen->ActiveForm() == this;
}

void TCustomForm::ApplyWindowFlags()
{
    QWidget* w = Widget();
    if (!w)
        return;
    // Flags are rebuilt from scratch from border style, icons and form style, so each of the three
    // setters can simply call this method. Dialog and tool styles replace the base value instead
    // of adding to it, since those Qt types already include the window bit.
    Qt::WindowFlags flags = Qt::Window;
    switch (FBorderStyle) {
    case TFormBorderStyle::bsNone: flags |= Qt::FramelessWindowHint; break;
    case TFormBorderStyle::bsDialog: flags = Qt::Dialog; break;
    case TFormBorderStyle::bsToolWindow:
    case TFormBorderStyle::bsSizeToolWin: flags = Qt::Tool; break;
    default: break;
    }
    if (FBorderStyle != TFormBorderStyle::bsNone) {
        flags |= Qt::WindowTitleHint;
        if (FBorderIcons.Contains(TBorderIcon::biSystemMenu))
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        // A dialog gets no minimize or maximize button, whatever FBorderIcons says.
        if (FBorderIcons.Contains(TBorderIcon::biMinimize) && FBorderStyle != TFormBorderStyle::bsDialog)
            flags |= Qt::WindowMinimizeButtonHint;
        if (FBorderIcons.Contains(TBorderIcon::biMaximize) && FBorderStyle != TFormBorderStyle::bsDialog)
            flags |= Qt::WindowMaximizeButtonHint;
        if (FBorderIcons.Contains(TBorderIcon::biHelp))
            flags |= Qt::WindowContextHelpButtonHint;
        // Tells Qt to show just the title bar parts listed above rather than its defaults for the
        // window type.
        flags |= Qt::CustomizeWindowHint;
    }
    if (FFormStyle == TFormStyle::fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    // Qt hides a window when its flags change, so one that was visible has to be shown again.
    const bool visible = w->isVisible();
    w->setWindowFlags(flags);
    if (visible)
        w->show();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value)
{
    FBorderStyle = value;
    ApplyWindowFlags();
}

void TCustomForm::SetBorderIcons(const TBorderIcons& value)
{
    FBorderIcons = value;
    ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle value)
{
    FFormStyle = value;
    ApplyWindowFlags();
}

TWindowState TCustomForm::WindowState() const
{
    if (!Widget())
        return TWindowState::wsNormal;
    // Minimized is tested first because a maximized window that is then minimized carries both
    // states.
    if (Widget()->isMinimized())
        return TWindowState::wsMinimized;
    if (Widget()->isMaximized())
        return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

void TCustomForm::SetWindowState(TWindowState value)
{
    if (!Widget())
        return;
    switch (value) {
    case TWindowState::wsMinimized: Widget()->setWindowState(Qt::WindowMinimized); break;
    case TWindowState::wsMaximized: Widget()->setWindowState(Qt::WindowMaximized); break;
    default: Widget()->setWindowState(Qt::WindowNoState); break;
    }
}

int TCustomForm::CurrentPPI() const
{
    // Prefers the screen the window is on, then the primary screen's value, then 96. The result
    // can therefore change when the window moves.
    if (Widget() && Widget()->screen())
        return qRound(Widget()->screen()->logicalDotsPerInch());
    return Screen ? Screen->PixelsPerInch() : 96;
}

void TCustomForm::PlaceOnShow()
{
    // Placement happens on the first show only, so a form that was moved and hidden comes back
    // where it was left.
    if (FShownOnce)
        return;
    FShownOnce = true;
    QRect area;
    switch (FPosition) {
    case TPosition::poScreenCenter:
    case TPosition::poDesktopCenter:
        if (QScreen* s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
        break;
    case TPosition::poMainFormCenter:
        // The main form cannot be centred on itself, so it falls back to the primary screen, as
        // does any form shown while no main form exists.
        if (Application && Application->MainForm() && Application->MainForm() != this)
            area = Application->MainForm()->BoundsRect();
        else if (QScreen* s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
        break;
    case TPosition::poOwnerFormCenter:
        if (auto* ownerForm = dynamic_cast<TCustomForm*>(Owner()))
            area = ownerForm->BoundsRect();
        else if (QScreen* s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
        break;
    default: break;
    }
    // The area stays invalid for the designed position, which keeps the bounds as they are. In an
    // area of 1920 by 1040 at the origin, a 320 by 240 form goes to (800, 400). A form larger than
    // the area gets an offset before the area's start.
    if (area.isValid())
        SetBounds(area.x() + (area.width() - Width()) / 2, area.y() + (area.height() - Height()) / 2, Width(),
                  Height());
}

void TCustomForm::SetVisible(bool value)
{
    if (value == Visible()) {
        // The form may count as visible while its widget is hidden; showing the widget brings the
        // two back in step.
        if (value && Widget() && !Widget()->isVisible())
            Widget()->show();
        return;
    }
    if (value) {
        // Done before the widget appears, so the form does not open in one place and jump to
        // another.
        PlaceOnShow();
        UpdateTabOrder();
    }
    TControl::SetVisible(value);
    if (value) {
        // Recorded at once, because the window system may report activation later or not at all. A
        // form shown without activation must not take this role.
        if (Screen && !Widget()->testAttribute(Qt::WA_ShowWithoutActivating))
            Screen->FLastActive = this;
        // The native window handle may not exist before the widget is shown, so watching starts
        // only now.
        WatchScreen();
        if (FActiveControl && FActiveControl->CanFocus())
            FActiveControl->Widget()->setFocus(Qt::OtherFocusReason);
    }
}

void TCustomForm::Show()
{
    SetVisible(true);
    if (Widget() && QGuiApplication::platformName() != QLatin1String("offscreen"))
        Widget()->raise();
}

void TCustomForm::ShowWithoutActivation()
{
    // The attribute is set just around this one call, so a later Show activates the form as usual.
    // SetVisible also reads it to leave FLastActive alone.
    if (Widget())
        Widget()->setAttribute(Qt::WA_ShowWithoutActivating, true);
    SetVisible(true);
    if (Widget())
        Widget()->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void TCustomForm::WatchScreen()
{
    // Called on each show, but connects once; until a window handle exists it returns without
    // setting the flag, so the next call tries again. Using the widget as context object ends the
    // connection when the widget is destroyed.
    if (FScreenWatched || !Widget() || !Widget()->windowHandle())
        return;
    FScreenWatched = true;
    FLastDpi = CurrentPPI();
    QObject::connect(Widget()->windowHandle(), &QWindow::screenChanged, Widget(),
                     [this](QScreen*) { GuardedCall([this] { ScreenChanged(); }); });
}

void TCustomForm::ScreenChanged()
{
    const int newDpi = CurrentPPI();
    const int oldDpi = FLastDpi;
    if (newDpi != oldDpi) {
        // The first handler still sees the old PixelsPerInch and the second sees the new one.
        // Moving from a 96 to a 144 dpi screen passes 96 and 144 to both. MonitorChanged is called
        // even when the two are equal.
        if (OnBeforeMonitorDpiChanged)
            OnBeforeMonitorDpiChanged(this, oldDpi, newDpi);
        FLastDpi = newDpi;
        FPixelsPerInch = newDpi;
        if (OnAfterMonitorDpiChanged)
            OnAfterMonitorDpiChanged(this, oldDpi, newDpi);
    }
    MonitorChanged(oldDpi, newDpi);
}

void TCustomForm::MonitorChanged(int, int) {}

TModalResult TCustomForm::ShowModal()
{
    // Checked before any state changes, so a refused call leaves the form as it was. A nested call
    // on the same form is refused too, as FModalLoop is then still set.
    if (FModalLoop || Visible())
        throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    FModalResult = mrNone;
    Widget()->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // FModalLoop points at a local variable, so both the normal path and the catch block must
    // clear it before this method ends.
    FModalLoop = &loop;
    TCustomForm* previous = Screen ? Screen->FLastActive : nullptr;
    try {
        Show();
        // A handler run by Show may already have set a result. Quitting a loop that has not
        // started has no effect, so exec must be skipped here once CloseModal agrees. If closing
        // is refused, the result is back at mrNone and the loop runs.
        if (FModalResult == mrNone || !CloseModal())
            loop.exec();
    } catch (...) {
        FModalLoop = nullptr;
        Widget()->setWindowModality(Qt::NonModal);
        Hide();
        throw;
    }
    FModalLoop = nullptr;
    if (!ComponentState().Contains(TComponentStateFlag::csDestroying)) {
        Hide();
        Widget()->setWindowModality(Qt::NonModal);
    }
    // The form that was active before may have been destroyed during the loop, so it is looked up
    // in the list before becoming the last active one again.
    if (Screen && previous && Screen->FForms.contains(previous))
        Screen->FLastActive = previous;
    return FModalResult;
}

bool TCustomForm::CloseModal()
{
    // A refusal, here or through caNone, resets the result to mrNone. The modal loop then keeps
    // running, and the next SetModalResult starts a new attempt.
    if (!CloseQuery()) {
        FModalResult = mrNone;
        return false;
    }
    TCloseAction action = TCloseAction::caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == TCloseAction::caNone) {
        FModalResult = mrNone;
        return false;
    }
    if (FModalLoop)
        FModalLoop->quit();
    return true;
}

void TCustomForm::SetModalResult(TModalResult value)
{
    FModalResult = value;
    // Outside a modal run the value is merely stored. Inside one, any value but mrNone tries to
    // close the form at once.
    if (FModalLoop && value != mrNone)
        CloseModal();
}

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close()
{
    // A modal form closes through its result, so closing the window yields mrCancel and the
    // questions are asked in CloseModal instead of here.
    if (FModalLoop) {
        SetModalResult(mrCancel);
        return;
    }
    // FClosing is set by Release; a form already waiting for deletion does not ask its handlers
    // again.
    if (FClosing || !CloseQuery())
        return;
    TCloseAction action = TCloseAction::caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == TCloseAction::caNone)
        return;
    // Closing the main form ends the application, whichever action the handler chose, except
    // caNone, which has already returned above.
    if (Application && Application->MainForm() == this) {
        Hide();
        Application->Terminate();
        return;
    }
    switch (action) {
    case TCloseAction::caHide: Hide(); break;
    case TCloseAction::caMinimize: SetWindowState(TWindowState::wsMinimized); break;
    case TCloseAction::caFree: Release(); break;
    default: break;
    }
}

void TCustomForm::Release()
{
    Hide();
    FClosing = true;
    // Deletion waits for the event loop, because the caller is often one of the form's own event
    // handlers, which still needs the object on its way back. With the widget as context, the
    // timer call is dropped if the widget is destroyed first.
    QPointer<QWidget> widget = Widget();
    QTimer::singleShot(0, widget.data(), [this] { delete this; });
}

void TCustomForm::UpdateTabOrder()
{
    // Nothing to rebuild: Tab walks the controls' tab lists when pressed
    // (FocusNextControl). Reordering Qt's own focus chain pairwise across
    // nested and compound widgets (a tab widget hands its focus to its tab
    // bar) can close the chain into a ring that leaves widgets out, and
    // Qt's walk of such a ring never ends.
}

bool TCustomForm::FocusNextControl(bool forward)
{
    if (!Widget() || ComponentState().Contains(TComponentStateFlag::csDestroying))
        return false;
    // Collects the stops afresh on each key press, in the order ForEachControl visits them, so
    // changes to enabled state, visibility or tab stops count immediately. Visibility is judged
    // relative to the form, which leaves out controls on a hidden page.
    QList<QWidget*> stops;
    ForEachControl([&](TControl* c) {
        QWidget* w = c->Widget();
        if (w && c->TabStop() && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(Widget()))
            stops.append(w);
    });
    if (stops.isEmpty())
        return false;
    // The control holding the focus is the innermost one whose widget holds
    // the focus widget.
    QWidget* focus = QApplication::focusWidget();
    int current = -1;
    // Focus may sit in an inner widget of a compound control, so ancestors count as well. When a
    // container and a control inside it both match, the inner one wins; otherwise Tab would move
    // on from the container.
    for (int i = 0; i < stops.size(); ++i)
        if (focus && (stops[i] == focus || stops[i]->isAncestorOf(focus))) {
            if (current < 0 || stops[current]->isAncestorOf(stops[i]))
                current = i;
        }
    const int count = int(stops.size());
    // Without a current stop, Tab starts at the first and Backtab at the last. Otherwise the index
    // wraps; adding count keeps it from going negative: from stop 0 of 3 backwards, (-1 % 3 + 3) %
    // 3 is 2.
    int next;
    if (current < 0)
        next = forward ? 0 : count - 1;
    else
        next = ((current + (forward ? 1 : -1)) % count + count) % count;
    stops[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void TCustomForm::UpdateActions()
{
    // Hidden forms are skipped, so their action lists are not refreshed until they show again.
    if (!Showing())
        return;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* list = dynamic_cast<TCustomActionList*>(Components(i)))
            list->UpdateActions();
    ForEachControl([](TControl* c) {
        if (c->Visible() && c->FActionLink)
            c->FActionLink->Update();
    });
}

bool TCustomForm::HandleFormEvent(QEvent* e, const std::function<bool(QEvent*)>& base)
{
    switch (e->type()) {
    case QEvent::Close:
        // An accepted close event would let Qt hide the window itself. Ignoring it leaves the
        // decision to Close, which may keep, hide, minimize or free the form.
        e->ignore();
        GuardedCall([this] { Close(); });
        return true;
    case QEvent::Show: {
        // The widget's default handling runs before the form's handler, here and in the cases
        // below, so OnShow and the others find the widget already updated.
        const bool result = HandleWidgetEvent(e, base);
        GuardedCall([this] {
            WatchScreen();
            DoShow();
        });
        return result;
    }
    case QEvent::Hide: {
        const bool result = HandleWidgetEvent(e, base);
        GuardedCall([this] { DoHide(); });
        return result;
    }
    case QEvent::WindowActivate: {
        const bool result = HandleWidgetEvent(e, base);
        // Set before OnActivate runs, so the fallback in ActiveForm already names this form.
        if (Screen)
            Screen->FLastActive = this;
        GuardedCall([this] {
            if (OnActivate)
                OnActivate(this);
        });
        return result;
    }
    case QEvent::WindowDeactivate: {
        const bool result = HandleWidgetEvent(e, base);
        GuardedCall([this] {
            if (OnDeactivate)
                OnDeactivate(this);
        });
        return result;
    }
    default: return HandleWidgetEvent(e, base);
    }
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TForm, TCustomForm)

TForm::TForm(TComponent* owner) : TCustomForm(owner) {}

// --- TApplication ---------------------------------------------------------

const TClassInfo& TApplication::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TApplication>("TApplication")
                                     .Parent<TComponent>()
                                     .Property("Title", &TApplication::Title, &TApplication::SetTitle)
                                     .Property("HelpFile", &TApplication::HelpFile, &TApplication::SetHelpFile));
    return info;
}

TApplication::TApplication(TComponent* owner) : TComponent(owner), FHelper(std::make_unique<QObject>())
{
    if (QCoreApplication::instance())
        FTitle = QCoreApplication::applicationName();
    // The dispatcher emits this signal each time the event loop runs out of work and is about to
    // wait, which makes it the source of idle processing. FHelper serves as context, so the
    // connection lasts only as long as it does.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, FHelper.get(), [this] { Idle(); });
    // Failures that headless code cannot raise come here too.
    FPreviousErrorHook = std::make_unique<TErrorHook>(
        SetErrorHook([this](const Exception& e) { HandleGuardedExceptionOf(this, e); }));
}

TApplication::~TApplication()
{
    Destroying();
    // The installed hook captures this object, so the earlier hook has to be put back before the
    // object goes. Resetting FHelper then cuts the idle connection for the same reason.
    if (FPreviousErrorHook)
        SetErrorHook(*FPreviousErrorHook);
    FHelper.reset();
}

void TApplication::SetBiDiMode(TBiDiMode value)
{
    if (value == FBiDiMode)
        return;
    FBiDiMode = value;
    QGuiApplication::setLayoutDirection(value == TBiDiMode::bdRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // Goes through a copy of the list, so a form added or removed during the calls does not
    // disturb the loop.
    if (Screen)
        for (TCustomForm* form : QList<TCustomForm*>(Screen->FForms))
            form->ParentBiDiModeChanged();
}

void TApplication::SetTitle(const QString& value)
{
    // Only the title: a display name would be added by the platform to
    // every window's caption, repeating what the main window already shows.
    FTitle = value;
}

QString TApplication::ExeName() const
{
    return QCoreApplication::applicationFilePath();
}

void TApplication::SetAppVersion(int major, int minor, int release, int build)
{
    FVersion[0] = major;
    FVersion[1] = minor;
    FVersion[2] = release;
    FVersion[3] = build;
}

void TApplication::Run()
{
    FTerminated = false;
    if (FMainForm && !FMainForm->Visible())
        FMainForm->Show();
    // Something other than Terminate may quit Qt's loop; it is then entered again as long as the
    // main form is visible. Hiding or deleting that form ends the run, and without a main form Run
    // returns immediately.
    while (!FTerminated && FMainForm && FMainForm->Visible())
        QApplication::exec();
}

void TApplication::Terminate()
{
    // The flag must accompany quit, since Run would otherwise start the loop again while the main
    // form is visible.
    FTerminated = true;
    QCoreApplication::quit();
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // processEvents leaves deferred deletions queued, so objects passed to deleteLater would pile
    // up in a long-running loop without this step.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TApplication::HandleException(const Exception& e)
{
    // EAbort ends an operation silently: neither OnException nor a dialog hears of it. For other
    // exceptions, an assigned OnException replaces the dialog.
    if (dynamic_cast<const EAbort*>(&e))
        return;
    if (OnException)
        OnException(this, e);
    else
        ShowException(e);
}

void TApplication::ShowException(const Exception& e)
{
    QString message = e.Message();
    // "Disk full" is shown as "Disk full."; an empty message stays empty.
    if (!message.isEmpty() && !message.endsWith(QLatin1Char('.')))
        message += QLatin1Char('.');
    TMessageDialogRequest request;
    request.Caption = FTitle;
    request.Text = message;
    request.DlgType = TMsgDlgType::mtError;
    request.Buttons = TMsgDlgButtons{TMsgDlgBtn::mbOK};
    request.DefaultButton = TMsgDlgBtn::mbOK;
    request.HelpContext = e.HelpContext();
    ShowMessageDialogBox(request);
}

QString TApplication::HelpFile() const
{
    // The help file name is kept by the help manager alone, so this property has no copy of its
    // own that could fall out of step.
    return HelpManager().GetHelpFile();
}

void TApplication::SetHelpFile(const QString& value)
{
    HelpManager().SetHelpFile(value);
}

bool TApplication::HelpContext(int context)
{
    return HelpManager().ShowContextHelp(context);
}

bool TApplication::HelpKeyword(const QString& keyword)
{
    return HelpManager().ShowHelp(keyword);
}

bool TApplication::HelpShowTableOfContents()
{
    return HelpManager().ShowTableOfContents();
}

bool TApplication::HelpTopic(const QString& topic)
{
    return HelpManager().ShowTopicHelp(topic);
}

void TApplication::Idle()
{
    // A handler that processes messages can make the dispatcher signal idle again; the flag stops
    // that from recursing.
    if (FInIdle)
        return;
    // Limits how often actions are refreshed. With a delay of 100, an idle signal 40 ms after the
    // last pass is skipped. The first pass always runs because the timer is not yet valid, and a
    // delay of 0 turns the limit off.
    if (FActionUpdateDelay > 0 && FLastIdle.isValid() && FLastIdle.elapsed() < FActionUpdateDelay)
        return;
    FInIdle = true;
    FLastIdle.restart();
    GuardedCall([this] { UpdateActions(); });
    FInIdle = false;
}

void TApplication::UpdateActions()
{
    bool done = true;
    if (OnIdle)
        OnIdle(this, done);
    if (Screen) {
        // Handlers may free or create forms, so the loop runs over a snapshot and checks each form
        // against the live list before touching it. Data modules get the same treatment below.
        const QList<TCustomForm*> forms = Screen->FForms;
        for (TCustomForm* form : forms)
            if (Screen->FForms.contains(form))
                form->UpdateActions();
    }
    const QList<TDataModule*> modules = DataModules();
    for (TDataModule* module : modules) {
        if (!DataModules().contains(module))
            continue;
        for (int i = 0; i < module->ComponentCount(); ++i)
            if (auto* list = dynamic_cast<TCustomActionList*>(module->Components(i)))
                list->UpdateActions();
    }
}

// --- TScreen --------------------------------------------------------------

const TClassInfo& TScreen::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TScreen>("TScreen").Parent<TComponent>());
    return info;
}

TScreen::TScreen(TComponent* owner)
    : TComponent(owner), FIconFont(std::make_unique<TFont>()), FMenuFont(std::make_unique<TFont>()),
      FHintFont(std::make_unique<TFont>()), FMessageFont(std::make_unique<TFont>()),
      FCaptionFont(std::make_unique<TFont>())
{
    // Links a font to the Qt widget classes that should use it: each change sets the application
    // font for those classes. Nothing is sent to Qt until a font first changes. The icon and
    // caption fonts have empty lists, so changing them affects no widget class.
    auto perClass = [](TFont* font, std::initializer_list<const char*> classes) {
        font->OnChange = [font, classes = std::vector<const char*>(classes)](TObject*) {
            for (const char* c : classes)
                QApplication::setFont(font->ToQFont(), c);
        };
    };
    perClass(FMenuFont.get(), {"QMenu", "QMenuBar"});
    perClass(FHintFont.get(), {"QToolTip"});
    perClass(FMessageFont.get(), {"QMessageBox"});
    perClass(FIconFont.get(), {});
    perClass(FCaptionFont.get(), {});
}

TScreen::~TScreen()
{
    Destroying();
}

TCustomForm* TScreen::ActiveForm() const
{
    // Qt's active window comes first. If there is none, or it belongs to no form, the last active
    // form is used, provided it is still showing.
    if (QWidget* active = QApplication::activeWindow())
        for (TCustomForm* f : FForms)
            if (f->Widget() == active)
                return f;
    if (FLastActive && FLastActive->Showing())
        return FLastActive;
    return nullptr;
}

TControl* TScreen::ActiveControl() const
{
    TCustomForm* form = ActiveForm();
    return form ? form->ActiveControl() : nullptr;
}

void TScreen::SetCursor(TCursor value)
{
    if (value == FCursor)
        return;
    // Qt stacks override cursors. Removing the previous one before setting the next keeps at most
    // one entry from here, so returning to crDefault uncovers the normal cursor in one step.
    if (FCursor != crDefault)
        QApplication::restoreOverrideCursor();
    FCursor = value;
    if (value != crDefault)
        QApplication::setOverrideCursor(QCursor(CursorToQtShape(value)));
}

TStrings* TScreen::Fonts()
{
    // The list is built on first use and kept, so fonts installed later do not appear in it. It
    // belongs to the screen object, and callers must not delete it.
    if (!FFonts) {
        FFonts = std::make_unique<TStringList>();
        QStringList families = QFontDatabase::families();
        families.sort();
        for (const QString& f : families)
            FFonts->Add(f);
    }
    return FFonts.get();
}

int TScreen::PixelsPerInch() const
{
    if (QScreen* s = QGuiApplication::primaryScreen())
        return qRound(s->logicalDotsPerInch());
    return 96;
}

int TScreen::Width() const
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int TScreen::Height() const
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

int TScreen::MonitorCount() const
{
    return int(QGuiApplication::screens().size());
}

namespace {

TMonitor MonitorOf(QScreen* s, int index)
{
    TMonitor m;
    m.MonitorNum = index;
    m.Primary = s == QGuiApplication::primaryScreen();
    m.BoundsRect = s->geometry();
    // The work area leaves out space reserved by the system, such as a taskbar, whereas BoundsRect
    // covers the whole screen.
    m.WorkareaRect = s->availableGeometry();
    m.PixelsPerInch = qRound(s->logicalDotsPerInch());
    return m;
}

} // namespace

TMonitor TScreen::Monitors(int index) const
{
    const auto screens = QGuiApplication::screens();
    if (index < 0 || index >= screens.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return MonitorOf(screens[index], index);
}

TMonitor TScreen::MonitorFromWidget(const QWidget* widget) const
{
    // A null widget, or one without a screen, counts as being on the primary screen.
    QScreen* s = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return MonitorOf(s, int(QGuiApplication::screens().indexOf(s)));
}

// --- TCursorGuard ---------------------------------------------------------

TCursorGuard::TCursorGuard(TCursor cursor) : FSaved(Screen ? Screen->Cursor() : crDefault)
{
    if (Screen)
        Screen->SetCursor(cursor);
}

TCursorGuard::~TCursorGuard()
{
    // Puts back the cursor found at construction rather than crDefault, so nested guards unwind
    // correctly: the inner one restores the outer one's cursor.
    if (Screen)
        Screen->SetCursor(FSaved);
}
