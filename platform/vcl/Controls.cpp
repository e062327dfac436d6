/*
 * Implements the base of the control hierarchy on top of Qt widgets: each property setter stores a
 * field and then pushes it into the widget. In the other direction Qt events enter
 * HandleWidgetEvent, which runs the overridable methods and event handlers and calls the base
 * callback for Qt's own handling. Font, color, bidirectional mode and 3D look can be inherited, so
 * SetParent reads them again and changes to font, mode and 3D look travel down the tree.
 * TWinControl adds the child lists, the tab order and the layout pass, which bounds, visibility
 * and size changes trigger. A parent deletes its children before its own widget goes.
 */
#include "Controls.h"

#include "ActnList.h"
#include "Canvas.h"
#include "Forms.h"
#include "Menus.h"

#include "Reflection.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "HintWindow.h"
#include <QToolTip>
#include <algorithm>

// Several cursors share a Qt shape, such as crHourGlass and crSQLWait. Unlisted values, crDefault
// among them, give the arrow, though SetCursor deals with crDefault before it gets here.
Qt::CursorShape CursorToQtShape(TCursor cursor)
{
    switch (cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

// Keeps exceptions of event handlers from travelling through Qt's event dispatch, which does not
// support that. EAbort ends the call silently; the others are reported. As the function is
// noexcept, an exception leaving HandleGuardedException itself ends the program.
void GuardedCall(const std::function<void()>& call) noexcept
{
    try {
        call();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        HandleGuardedException(e);
    } catch (const std::exception& e) {
        HandleGuardedException(Exception(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        HandleGuardedException(Exception(QStringLiteral("Unknown error")));
    }
}

namespace {

// Sends the keys of an inner widget (the line edit of a combo box) through
// the control's key handling.
class TKeyForwarder : public QObject
{
public:
    // The inner widget becomes the QObject parent, so the filter is deleted along with it.
    // FControl is a plain pointer and has to stay valid as long as the inner widget can receive
    // keys.
    TKeyForwarder(TControl* control, QObject* parent) : QObject(parent), FControl(control) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
            return false;
        bool passOn = false;
        // This base callback delivers nothing; it just notes that the control left the key to Qt.
        // If a handler sets the key to 0, the callback is not run, passOn stays false and the
        // filter swallows the event.
        FControl->HandleWidgetEvent(e, [&](QEvent*) {
            passOn = true;
            return true;
        });
        return !passOn;
    }

private:
    TControl* FControl;
};

// Buttons other than right and middle, including the extra side buttons, count as mbLeft.
TMouseButton ToMouseButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return TMouseButton::mbRight;
    case Qt::MiddleButton: return TMouseButton::mbMiddle;
    default: return TMouseButton::mbLeft;
    }
}

// buttons() tells which buttons are held after the event, so a left press includes ssLeft while
// the matching release does not.
TShiftState MouseShift(const QMouseEvent* e)
{
    TShiftState shift = ShiftStateFromModifiers(e->modifiers());
    if (e->buttons() & Qt::LeftButton)
        shift.Include(TShiftStateFlag::ssLeft);
    if (e->buttons() & Qt::RightButton)
        shift.Include(TShiftStateFlag::ssRight);
    if (e->buttons() & Qt::MiddleButton)
        shift.Include(TShiftStateFlag::ssMiddle);
    return shift;
}

} // namespace

// --- TControl -------------------------------------------------------------

const TClassInfo& TControl::ClassInfo()
{
    // Built once, on the first call. Default() qualifies the property named just before it, and
    // events pass the same member pointer for reading and writing.
    static const TClassInfo info(TClassInfoBuilder<TControl>("TControl")
                                     .Parent<TComponent>()
                                     .Property("Align", &TControl::Align, &TControl::SetAlign)
                                     .Default(TAlign::alNone)
                                     .Property("Anchors", &TControl::Anchors, &TControl::SetAnchors)
                                     .Property("BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode)
                                     .Default(TBiDiMode::bdLeftToRight)
                                     .Property("Cursor", &TControl::Cursor, &TControl::SetCursor)
                                     .Default(crDefault)
                                     .Property("Enabled", &TControl::Enabled, &TControl::SetEnabled)
                                     .Default(true)
                                     .Property("Font", &TControl::Font, &TControl::SetFont)
                                     .Property("Height", &TControl::Height, &TControl::SetHeight)
                                     .Property("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext)
                                     .Default(0)
                                     .Property("HelpKeyword", &TControl::HelpKeyword, &TControl::SetHelpKeyword)
                                     .Property("Hint", &TControl::Hint, &TControl::SetHint)
                                     .Property("Left", &TControl::Left, &TControl::SetLeft)
                                     .Property("ParentBiDiMode", &TControl::ParentBiDiMode,
                                               &TControl::SetParentBiDiMode)
                                     .Default(true)
                                     .Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor)
                                     .Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont)
                                     .Property("ParentShowHint", &TControl::ParentShowHint,
                                               &TControl::SetParentShowHint)
                                     .Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu)
                                     .Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
                                     .Property("Top", &TControl::Top, &TControl::SetTop)
                                     .Property("Visible", &TControl::Visible, &TControl::SetVisible)
                                     .Default(true)
                                     .Property("Width", &TControl::Width, &TControl::SetWidth)
                                     .Property("Action", &TControl::Action, &TControl::SetAction)
                                     .Property("OnClick", &TControl::OnClick, &TControl::OnClick)
                                     .Property("OnDblClick", &TControl::OnDblClick, &TControl::OnDblClick)
                                     .Property("OnResize", &TControl::OnResize, &TControl::OnResize));
    return info;
}

TControl::TControl(TComponent* owner) : TControl(owner, new TControlWidget<QWidget>(this)) {}

// Derived classes pass in their own Qt widget here; the control owns it and deletes it in
// DestroyWidget().
TControl::TControl(TComponent* owner, QWidget* widget)
    : TComponent(owner), FWidget(widget), FFont(std::make_unique<TFont>())
{
    // A direct edit of the font ends inheritance from the parent. ApplyFont() takes this handler
    // off while it copies the parent's font, as that copy must not count as such an edit.
    FFont->OnChange = [this](TObject*) {
        FParentFont = false;
        FontChanged();
    };
    // Starts from the widget's own size, so the bounds fields agree with it before the first
    // SetBounds.
    FWidth = widget->width();
    FHeight = widget->height();
    // Closing the widget must not delete it, because the control does that itself.
    widget->setAttribute(Qt::WA_DeleteOnClose, false);
}

// The order matters: the action link goes first so that no action change reaches a half-destroyed
// control, then the parent forgets the child, and the widget is deleted last.
TControl::~TControl()
{
    Destroying();
    FActionLink.reset();
    if (FParent)
        FParent->RemoveChild(this);
    FParent = nullptr;
    DestroyWidget();
}

void TControl::DestroyWidget()
{
    // Cuts the widget's link to the control first, since Qt may still send events while the widget
    // is being deleted and the control is already partly gone. Deleting a null pointer does
    // nothing, so a widget that no longer exists is no problem.
    if (auto* forwarding = dynamic_cast<IControlWidget*>(FWidget.data()))
        forwarding->DetachControl();
    delete FWidget.data();
}

// The search begins with the control itself, so a form returns itself. That is why callers test
// form != this before treating the form as a separate receiver. The result is null for a control
// outside any form.
TCustomForm* TControl::GetParentForm() const
{
    const TControl* c = this;
    while (c) {
        if (auto* form = dynamic_cast<TCustomForm*>(const_cast<TControl*>(c)))
            return form;
        c = c->FParent;
    }
    return nullptr;
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == FParent)
        return;
    if (parent == this)
        throw EInvalidOperation(QStringLiteral("A control cannot have itself as its parent"));
    // Refuses a parent from the control's own subtree, since the loops that climb the parent chain
    // would then not end. Both checks come before the first change, so a refused call leaves the
    // tree as it was.
    if (auto* self = dynamic_cast<TWinControl*>(this); self && parent && self->ContainsControl(parent))
        throw EInvalidOperation(QStringLiteral("A control cannot have one of its children as its parent"));
    if (FParent)
        FParent->RemoveChild(this);
    // Set before AddChild(), which calls ApplyVisible(); without a parent that method would not
    // show the widget.
    FParent = parent;
    if (parent) {
        parent->AddChild(this);
    } else if (FWidget && !dynamic_cast<TCustomForm*>(this)) {
        // Without a parent the widget would count as a window of its own, so it is hidden as well.
        // Forms are left out because they really are windows.
        FWidget->setParent(nullptr);
        FWidget->hide();
    }
    // What the control inherits depends on the new parent, so font, color, 3D look and
    // bidirectional mode are taken again, each subject to its own inherit flag.
    if (FParentFont)
        ApplyFont();
    if (FParentColor)
        ApplyColor();
    if (auto* self = dynamic_cast<TWinControl*>(this))
        self->TakeParentCtl3D();
    TakeParentBiDiMode();
}

bool TControl::Showing() const
{
    // Asks Qt, which also takes the ancestors into account. A control with Visible set to true on
    // a hidden parent is therefore not showing.
    return FWidget && FWidget->isVisible();
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // Compares the stored bounds before and after, so a call that changes nothing, or whose
    // negative size was clamped to what was there already, does not bother the parent.
    const QRect old = BoundsRect();
    SetBoundsInternal(left, top, width, height);
    if (FParent && old != BoundsRect())
        FParent->ChildBoundsChanged(this, old);
}

void TControl::SetBoundsInternal(int left, int top, int width, int height)
{
    if (width < 0)
        width = 0;
    if (height < 0)
        height = 0;
    // Compared after clamping: going from width 0 to -5 is no resize.
    const bool resized = width != FWidth || height != FHeight;
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    UpdateWidgetGeometry();
    // Qt holds resize events back while a widget is hidden: tell it now.
    if (resized)
        Resize();
}

void TControl::UpdateWidgetGeometry()
{
    if (!FWidget)
        return;
    // setGeometry can send move and resize events at once. The flag tells HandleWidgetEvent that
    // they stem from here, which stops it from calling Resize() a second time.
    FSyncingGeometry = true;
    FWidget->setGeometry(FLeft, FTop, FWidth, FHeight);
    FSyncingGeometry = false;
}

void TControl::SetClientWidth(int value)
{
    // Keeps the frame around the client area. With a width of 200 and a client width of 184,
    // asking for 300 sets the width to 200 - 184 + 300 = 316.
    SetWidth(FWidth - ClientRect().width() + value);
}

void TControl::SetClientHeight(int value)
{
    SetHeight(FHeight - ClientRect().height() + value);
}

void TControl::SetAlign(TAlign value)
{
    if (value == FAlign)
        return;
    FAlign = value;
    if (FParent)
        FParent->Realign();
}

void TControl::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    // Runs while FVisible still has its old value, so an override that throws leaves the control
    // unchanged.
    VisibleChanging();
    FVisible = value;
    ApplyVisible();
    // Hidden children take no part in aligning, so the siblings have to move up or make room.
    if (FParent)
        FParent->Realign();
}

void TControl::ApplyVisible()
{
    if (!FWidget)
        return;
    // A control that has no parent yet would open as a separate window if shown; AddChild()
    // applies the visibility later.
    if (FParent || dynamic_cast<TCustomForm*>(this))
        FWidget->setVisible(FVisible);
}

void TControl::SetEnabled(bool value)
{
    // Stores this control's own flag alone. Qt disables the child widgets along with it, but the
    // FEnabled fields of the children keep their values, so CanFocus() has to look at the
    // ancestors too.
    FEnabled = value;
    if (FWidget)
        FWidget->setEnabled(value);
}

void TControl::SetText(const QString& value)
{
    FText = value;
}

void TControl::SetHint(const QString& value)
{
    FHint = value;
    // An empty tool tip text keeps Qt from showing one, so the hint stays in FHint while it is
    // switched off.
    if (FWidget)
        FWidget->setToolTip(FShowHint || FParentShowHint ? value : QString());
}

void TControl::SetShowHint(bool value)
{
    FShowHint = value;
    FParentShowHint = false;
    // Passes the unchanged hint through SetHint() to work out the tool tip anew for the new flags.
    SetHint(FHint);
}

void TControl::SetColor(TColor value)
{
    FColor = value;
    // Has to be cleared before ColorChanged(): ApplyColor() would otherwise replace the new color
    // with the parent's.
    FParentColor = false;
    ColorChanged();
}

void TControl::SetParentColor(bool value)
{
    FParentColor = value;
    if (value)
        ApplyColor();
}

void TControl::ColorChanged()
{
    ApplyColor();
}

void TControl::ApplyColor()
{
    if (!FWidget)
        return;
    if (FParentColor && FParent) {
        FColor = FParent->Color();
    }
    // An inheriting control paints no background, so that of its parent shows through. FColor
    // still holds the parent's color for code that reads it or paints with it.
    if (FParentColor) {
        FWidget->setAutoFillBackground(false);
        return;
    }
    // Begins with the widget's current palette so that the text colors set by ApplyFont() survive.
    // Window, Base and Button are all set because widgets differ in the role they fill their
    // background from.
    QPalette palette = FWidget->palette();
    palette.setColor(QPalette::Window, ColorToQColor(FColor));
    palette.setColor(QPalette::Base, ColorToQColor(FColor));
    palette.setColor(QPalette::Button, ColorToQColor(FColor));
    FWidget->setPalette(palette);
    FWidget->setAutoFillBackground(true);
}

// System colors stand for whatever the current style makes of them, so these have to be resolved
// again. Fixed colors do not depend on the style and are skipped.
void TControl::StyleChanged()
{
    if (!FParentColor && IsSystemColor(FColor))
        ApplyColor();
    if (IsSystemColor(FFont->Color()))
        ApplyFont();
}

void TControl::SetParentFont(bool value)
{
    FParentFont = value;
    if (value)
        ApplyFont();
}

void TControl::FontChanged()
{
    ApplyFont();
}

void TControl::ApplyFont()
{
    if (FParentFont && FParent) {
        // The handler is taken off during the copy. Left in place it would clear FParentFont,
        // ending the inheritance, and call ApplyFont() again from within itself.
        auto handler = std::move(FFont->OnChange);
        FFont->Assign(FParent->Font());
        FFont->OnChange = std::move(handler);
    }
    if (FWidget) {
        FWidget->setFont(FFont->ToQFont());
        // QFont carries no color, so the font's color goes into the three text roles of the
        // palette.
        QPalette palette = FWidget->palette();
        palette.setColor(QPalette::WindowText, ColorToQColor(FFont->Color()));
        palette.setColor(QPalette::Text, ColorToQColor(FFont->Color()));
        palette.setColor(QPalette::ButtonText, ColorToQColor(FFont->Color()));
        FWidget->setPalette(palette);
    }
    // The change moves down level by level. A child with a font of its own ignores it in
    // ParentFontChanged(), which also shields the controls below that child.
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (TControl* child : win->FControls)
            child->ParentFontChanged();
}

void TControl::ParentFontChanged()
{
    if (FParentFont)
        ApplyFont();
}

// --- bidirectional mode ---------------------------------------------------

void ChangeBiDiModeAlignment(TAlignment& alignment)
{
    // Centered text matches neither test and stays as it is.
    if (alignment == TAlignment::taLeftJustify)
        alignment = TAlignment::taRightJustify;
    else if (alignment == TAlignment::taRightJustify)
        alignment = TAlignment::taLeftJustify;
}

void TControl::SetBiDiMode(TBiDiMode value)
{
    // Setting a mode directly ends inheritance even when the value is the current one, so this
    // comes before the comparison.
    FParentBiDiMode = false;
    if (value == FBiDiMode) {
        ApplyBiDiMode();
        return;
    }
    FBiDiMode = value;
    BiDiModeChanged();
}

void TControl::SetParentBiDiMode(bool value)
{
    FParentBiDiMode = value;
    TakeParentBiDiMode();
}

void TControl::TakeParentBiDiMode()
{
    TBiDiMode mode = FBiDiMode;
    // BiDiModeChanged() runs only when the inherited mode really differs, which ends the walk
    // through the children where nothing changes. In the other cases the widget's direction is
    // still brought in line.
    if (FParentBiDiMode && InheritedBiDiMode(mode) && mode != FBiDiMode) {
        FBiDiMode = mode;
        BiDiModeChanged();
        return;
    }
    ApplyBiDiMode();
}

void TControl::ParentBiDiModeChanged()
{
    TakeParentBiDiMode();
}

// Returns false and leaves mode untouched when there is no parent to ask.
bool TControl::InheritedBiDiMode(TBiDiMode& mode) const
{
    if (!FParent)
        return false;
    mode = FParent->BiDiMode();
    return true;
}

void TControl::BiDiModeChanged()
{
    ApplyBiDiMode();
    // Iterates over a copy of the list, so a child that reacts by changing the parent's list does
    // not disturb the loop.
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (TControl* child : QList<TControl*>(win->FControls))
            child->ParentBiDiModeChanged();
    Invalidate();
}

// The three tests differ by mode: bdRightToLeftNoAlign gives false here but true in
// UseRightToLeftReading() and UseRightToLeftScrollBar().
bool TControl::UseRightToLeftAlignment() const
{
    return FBiDiMode == TBiDiMode::bdRightToLeft;
}

bool TControl::UseRightToLeftReading() const
{
    return FBiDiMode != TBiDiMode::bdLeftToRight;
}

bool TControl::UseRightToLeftScrollBar() const
{
    return FBiDiMode == TBiDiMode::bdRightToLeft || FBiDiMode == TBiDiMode::bdRightToLeftNoAlign;
}

int TControl::DrawTextBiDiModeFlags(int flags) const
{
    if (UseRightToLeftAlignment()) {
        // Isolates the horizontal part so that vertical flags pass through. In bdRightToLeft,
        // AlignLeft with AlignVCenter becomes AlignRight with AlignVCenter, plus the absolute and
        // right-to-left flags added below.
        const int horizontal = flags & (Qt::AlignLeft | Qt::AlignRight);
        if (horizontal == Qt::AlignLeft)
            flags = (flags & ~Qt::AlignLeft) | Qt::AlignRight;
        else if (horizontal == Qt::AlignRight)
            flags = (flags & ~Qt::AlignRight) | Qt::AlignLeft;
    }
    // Qt itself mirrors left and right in a right-to-left layout. AlignAbsolute stops that, as the
    // swap above would otherwise be undone.
    if (flags & (Qt::AlignLeft | Qt::AlignRight))
        flags |= Qt::AlignAbsolute;
    return flags | DrawTextBiDiModeFlagsReadingOnly();
}

int TControl::DrawTextBiDiModeFlagsReadingOnly() const
{
    return UseRightToLeftReading() ? int(Qt::TextForceRightToLeft) : 0;
}

// Follows the alignment test, not the reading test, so a mode that merely reads from right to left
// does not mirror the widget.
Qt::LayoutDirection TControl::BiDiLayoutDirection() const
{
    return UseRightToLeftAlignment() ? Qt::RightToLeft : Qt::LeftToRight;
}

void TControl::ApplyBiDiMode()
{
    if (!FWidget)
        return;
    const Qt::LayoutDirection direction = BiDiLayoutDirection();
    if (FWidget->layoutDirection() != direction)
        FWidget->setLayoutDirection(direction);
}

void TControl::SetCursor(TCursor value)
{
    FCursor = value;
    if (!FWidget)
        return;
    // Unsetting lets the widget show its parent's cursor, whereas setting the arrow would override
    // it.
    if (value == crDefault)
        FWidget->unsetCursor();
    else
        FWidget->setCursor(CursorToQtShape(value));
}

void TControl::SetPopupMenu(TPopupMenu* value)
{
    if (FPopupMenu == value)
        return;
    // The control borrows the menu. It signs up to hear when the menu is freed and signs off from
    // the old one; Notification() then clears the pointer before it can dangle.
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = value;
    if (value)
        value->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FPopupMenu)
        FPopupMenu = nullptr;
}

TBasicAction* TControl::Action() const
{
    return FActionLink ? FActionLink->Action() : nullptr;
}

void TControl::SetAction(TBasicAction* value)
{
    if (!value) {
        FActionLink.reset();
        return;
    }
    // The link is created with the first action and kept for later ones. Its callback leads to the
    // virtual ActionChange(), so derived controls can take over more of the action.
    if (!FActionLink)
        FActionLink = std::make_unique<TActionLink>([this](TCustomAction* a) { ActionChange(a); });
    FActionLink->SetAction(value);
}

void TControl::ActionChange(TCustomAction* action)
{
    if (!action)
        return;
    SetCaption(action->Caption());
    SetEnabled(action->Enabled());
    SetVisible(action->Visible());
    SetHint(action->Hint());
    // A help context of 0 means the action has none, so the control's own value is not
    // overwritten.
    if (action->HelpContext() != 0)
        SetHelpContext(action->HelpContext());
}

void TControl::Click()
{
    // A linked action takes the place of OnClick: the handler is not called from here while the
    // link holds an action.
    if (FActionLink && FActionLink->Action()) {
        FActionLink->Execute();
        return;
    }
    if (OnClick)
        OnClick(this);
}

QImage TControl::Grab() const
{
    return FWidget ? FWidget->grab().toImage() : QImage();
}

// Paints before it returns, while Invalidate() lets Qt schedule the painting and merge several
// requests into one.
void TControl::Repaint()
{
    if (FWidget)
        FWidget->repaint();
}

void TControl::Invalidate()
{
    if (FWidget)
        FWidget->update();
}

// Changes just the stacking of the Qt widgets. FControls keeps its order, so layout and tab order
// are not affected.
void TControl::BringToFront()
{
    if (FWidget)
        FWidget->raise();
}

void TControl::SendToBack()
{
    if (FWidget)
        FWidget->lower();
}

// The key comes by reference: a handler that sets it to 0 swallows it, and HandleKeyPress() checks
// for that after the call.
void TControl::KeyDown(TWord& key, const TShiftState& shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TControl::KeyUp(TWord& key, const TShiftState& shift)
{
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

void TControl::KeyPress(QChar& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

void TControl::DoEnter()
{
    if (OnEnterEvent)
        OnEnterEvent(this);
}

void TControl::DoExit()
{
    if (OnExitEvent)
        OnExitEvent(this);
}

void TControl::MouseDown(TMouseButton button, const TShiftState& shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, const TShiftState& shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TControl::Paint(TCanvas* canvas)
{
    if (OnPaintCanvas)
        OnPaintCanvas(this, canvas);
}

void TControl::ForwardKeysOf(QWidget* inner)
{
    auto* forwarder = new TKeyForwarder(this, inner);
    inner->installEventFilter(forwarder);
}

int TControl::TabOrder() const
{
    // Gives -1 without a parent. The cast is needed because the list holds pointers to non-const
    // controls.
    return FParent ? int(FParent->FTabList.indexOf(const_cast<TControl*>(this))) : -1;
}

void TControl::SetTabOrder(int value)
{
    if (!FParent)
        return;
    auto& list = FParent->FTabList;
    const int current = int(list.indexOf(this));
    // Returning here for a control missing from the list also guarantees a list with at least one
    // entry, so the upper limit below is not negative. With three entries, a request for 9 becomes
    // 2.
    if (current < 0)
        return;
    value = std::clamp(value, 0, int(list.size()) - 1);
    list.move(current, value);
    if (TCustomForm* form = GetParentForm())
        form->UpdateTabOrder();
}

void TControl::SetTabStop(bool value)
{
    FTabStop = value;
    // A widget that takes no focus at all stays that way. Otherwise, clearing the tab stop removes
    // it from the Tab sequence but still lets a click focus it.
    if (FWidget && FWidget->focusPolicy() != Qt::NoFocus)
        FWidget->setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
    if (TCustomForm* form = GetParentForm())
        form->UpdateTabOrder();
}

bool TControl::CanFocus() const
{
    if (!FWidget || FWidget->focusPolicy() == Qt::NoFocus)
        return false;
    // One hidden or disabled ancestor is enough to refuse the focus. The loop reads the stored
    // flags, so a form that is set visible but not yet on screen does not matter.
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FVisible || !c->FEnabled)
            return false;
    return true;
}

bool TControl::Focused() const
{
    return FWidget && FWidget->hasFocus();
}

void TControl::SetFocus()
{
    if (!CanFocus())
        throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    // Recorded before the Qt call because the focus event that also records it may come later, for
    // example once the window becomes active.
    if (TCustomForm* form = GetParentForm())
        form->FActiveControl = this;
    FWidget->setFocus(Qt::OtherFocusReason);
}

// Offers a key first as a key code and then as a character. At either stage the form comes before
// the control if it previews keys. Returning true without calling base means that the key was used
// up and the widget does not see it.
bool TControl::HandleKeyPress(QKeyEvent* e, const std::function<bool(QEvent*)>& base)
{
    TCustomForm* form = GetParentForm();
    TWord key = QtKeyToVirtualKey(e->key());
    const TShiftState shift = ShiftStateFromModifiers(e->modifiers());
    if (key != 0) {
        if (form && form != this && form->KeyPreview()) {
            form->KeyDown(key, shift);
            if (key == 0)
                return true;
        }
        KeyDown(key, shift);
        if (key == 0)
            return true;
        // Climbs to the nearest control with a help context of its own. If none has one, F1 goes
        // on as an ordinary key.
        if (key == VK_F1 && shift.IsEmpty() && Application) {
            for (const TControl* c = this; c; c = c->FParent)
                if (c->FHelpContext != 0) {
                    Application->HelpContext(c->FHelpContext);
                    return true;
                }
        }
        // Escape and Return act on the dialog unless Ctrl or Alt is held; Shift does not prevent
        // it. The test uses the key as the handlers above left it, so a remapped key counts with
        // its new value.
        const bool plain = !(shift.Contains(TShiftStateFlag::ssCtrl) || shift.Contains(TShiftStateFlag::ssAlt));
        if (form && plain && (key == VK_ESCAPE || (key == VK_RETURN && !WantsReturn()))) {
            if (DialogKey(key))
                return true;
            // The control itself was asked first; now the others that are showing and enabled are
            // asked in tab order. ForEachControl cannot stop early, so this flag makes the
            // remaining visits do nothing once a control has accepted.
            bool taken = false;
            form->ForEachControl([&](TControl* c) {
                if (!taken && c != this && c->Showing() && c->FEnabled)
                    taken = c->DialogKey(key);
            });
            if (taken)
                return true;
        }
    }
    const QString text = e->text();
    // Lets through printable characters, Return, Backspace and Escape. Tab (9) or Ctrl+C (3)
    // produce lower codes and so cause no KeyPress().
    if (text.size() == 1 && (text[0].unicode() >= 32 || text[0] == QLatin1Char('\r') || text[0] == QLatin1Char('\b')
                             || text[0] == QChar(27))) {
        QChar ch = text[0];
        if (form && form != this && form->KeyPreview()) {
            form->KeyPress(ch);
            if (ch.isNull())
                return true;
        }
        KeyPress(ch);
        if (ch.isNull())
            return true;
        // A handler may replace the character, for example a point by a comma. The widget then
        // gets a new event with the same key and modifiers but the new text.
        if (ch != text[0]) {
            QKeyEvent changed(e->type(), e->key(), e->modifiers(), QString(ch));
            return base(&changed);
        }
    }
    return base(e);
}

bool TControl::HandleWidgetEvent(QEvent* e, const std::function<bool(QEvent*)>& base)
{
    // A disabled control takes no input: the clicks and keys that reach its
    // widget anyway (sent to it directly) go to Qt, which drops them.
    if (FWidget && !FWidget->isEnabled()) {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return base(e);
        default:
            break;
        }
    }
    bool result = false;
    // Tells the end of the method whether base still has to run. Most cases below set it straight
    // after their own call of base, so a handler that throws later does not send the event through
    // Qt twice.
    bool handled = false;
    GuardedCall([&] {
        switch (e->type()) {
        case QEvent::KeyPress:
            result = HandleKeyPress(static_cast<QKeyEvent*>(e), base);
            handled = true;
            return;
        case QEvent::KeyRelease: {
            TWord key = QtKeyToVirtualKey(static_cast<QKeyEvent*>(e)->key());
            const TShiftState shift = ShiftStateFromModifiers(static_cast<QKeyEvent*>(e)->modifiers());
            // The form's preview may set the key to 0, in which case the control's own KeyUp() is
            // skipped and the release is consumed.
            if (key != 0) {
                TCustomForm* form = GetParentForm();
                if (form && form != this && form->KeyPreview())
                    form->KeyUp(key, shift);
                if (key != 0)
                    KeyUp(key, shift);
                if (key == 0) {
                    result = true;
                    handled = true;
                    return;
                }
            }
            break;
        }
        case QEvent::FocusIn: {
            result = base(e);
            handled = true;
            // As on the platform, enter and exit follow the focus inside the
            // form: getting it back from another window or a pop-up is no
            // new entry, and leaving for one is no exit.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
            const bool regained = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
            TCustomForm* form = GetParentForm();
            if (form && form != this) {
                form->FActiveControl = this;
                // FEnteredControl counts only while FEnteredWidget is set; otherwise nothing is
                // taken as entered.
                TControl* entered = form->FEnteredWidget ? form->FEnteredControl : nullptr;
                if (entered == this && regained)
                    return;
                // Updated before the exit handler runs. If control A lost the focus to a pop-up,
                // it is still the entered one; should B then get the focus, A gets its DoExit()
                // here and B its DoEnter() afterwards.
                form->FEnteredControl = this;
                form->FEnteredWidget = FWidget.data();
                // Makes sure the earlier control is still on this form before it is called.
                if (entered && entered != this && form->ContainsControl(entered))
                    entered->DoExit();
            }
            DoEnter();
            return;
        }
        case QEvent::FocusOut: {
            result = base(e);
            handled = true;
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
            TCustomForm* form = GetParentForm();
            if (form && form != this && (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) &&
                form->FEnteredWidget && form->FEnteredControl == this)
                return;
            // Cleared before DoExit(), so the focus event of the next control finds nobody to exit
            // and the exit is not reported twice.
            if (form && form->FEnteredControl == this) {
                form->FEnteredControl = nullptr;
                form->FEnteredWidget = nullptr;
            }
            DoExit();
            return;
        }
        case QEvent::Move:
        case QEvent::Resize: {
            result = base(e);
            handled = true;
            // A change that did not start in UpdateWidgetGeometry(), such as the user sizing a
            // window or a Qt container placing a page. The fields follow the widget, and a mere
            // move does not call Resize().
            if (!FSyncingGeometry && FWidget) {
                const QRect g = FWidget->geometry();
                const bool resized = g.width() != FWidth || g.height() != FHeight;
                FLeft = g.x();
                FTop = g.y();
                FWidth = g.width();
                FHeight = g.height();
                if (resized)
                    Resize();
            }
            return;
        }
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            // Qt's handling comes first, so the handler sees the widget as the click has left it.
            // The position is relative to the widget and loses its fraction.
            result = base(e);
            handled = true;
            MouseDown(ToMouseButton(me->button()), MouseShift(me), int(me->position().x()), int(me->position().y()));
            return;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            result = base(e);
            handled = true;
            MouseUp(ToMouseButton(me->button()), MouseShift(me), int(me->position().x()), int(me->position().y()));
            return;
        }
        // Qt sends this event instead of a second press, so the second click arrives here and not
        // in MouseDown().
        case QEvent::MouseButtonDblClick:
            result = base(e);
            handled = true;
            if (OnDblClick)
                OnDblClick(this);
            return;
        case QEvent::ToolTip:
            // There are three ways to show a hint. A custom hint window has the first turn; next
            // comes the application's handler, or suppression when hints are off; otherwise the
            // case breaks and Qt shows the tool tip text set by SetHint().
            if (Application && Application->ShowHint() && !Application->HintWindowClass().isEmpty() &&
                ShowHintThroughWindow(this, static_cast<QHelpEvent*>(e)->globalPos())) {
                result = true;
                handled = true;
                return;
            }
            if (Application && (!Application->ShowHint() || Application->OnShowHint)) {
                auto* help = static_cast<QHelpEvent*>(e);
                // A copy for the handler to rewrite; the control's stored hint does not change.
                // The handler may also reverse canShow.
                QString hintStr = FHint;
                bool canShow = Application->ShowHint() && !FHint.isEmpty();
                THintInfo info;
                info.HintControl = this;
                info.HintStr = FHint;
                if (Application->OnShowHint)
                    Application->OnShowHint(hintStr, canShow, info);
                if (canShow && !hintStr.isEmpty())
                    QToolTip::showText(help->globalPos(), hintStr, FWidget);
                else
                    QToolTip::hideText();
                // Reported as done even when nothing was shown, so that Qt does not add its own
                // tool tip.
                result = true;
                handled = true;
                return;
            }
            break;
        case QEvent::ContextMenu:
            // The nearest control up the parent chain whose menu opens by itself supplies the
            // menu. The popup component is still the control that was clicked, so handlers can
            // tell where the menu was opened.
            for (TControl* c = this; c; c = c->FParent)
                if (c->FPopupMenu && c->FPopupMenu->AutoPopup()) {
                    const QPoint p = static_cast<QContextMenuEvent*>(e)->globalPos();
                    c->FPopupMenu->SetPopupComponent(this);
                    c->FPopupMenu->Popup(p.x(), p.y());
                    result = true;
                    handled = true;
                    return;
                }
            break;
        case QEvent::Paint:
            // The widget paints itself first and Paint() draws over it. The painter lives just for
            // this block, and the canvas declared after it is destroyed before it.
            result = base(e);
            handled = true;
            if (HasPaint() && FWidget) {
                QPainter painter(FWidget);
                TCanvas canvas(&painter);
                // Each painting starts with the control's font and color, so settings left by an
                // earlier Paint() do not carry over.
                canvas.Font()->Assign(FFont.get());
                canvas.Brush().Color = FColor;
                Paint(&canvas);
            }
            return;
        default:
            break;
        }
    });
    if (handled)
        return result;
    return base(e);
}

// --- TWinControl ----------------------------------------------------------

const TClassInfo& TWinControl::ClassInfo()
{
    // Tab order, focus events and key events are stored in TControl but published from this class
    // on. Stored(false) applies to TabOrder, the property just before it.
    static const TClassInfo info(TClassInfoBuilder<TWinControl>("TWinControl")
                                     .Parent<TControl>()
                                     .Property("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D)
                                     .Property("ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D)
                                     .Default(true)
                                     .Property("DoubleBuffered", &TWinControl::DoubleBuffered,
                                               &TWinControl::SetDoubleBuffered)
                                     .Property("TabOrder", &TControl::TabOrder, &TControl::SetTabOrder)
                                     .Stored(false)
                                     .Property("TabStop", &TControl::TabStop, &TControl::SetTabStop)
                                     .Property("OnEnter", &TControl::OnEnterEvent, &TControl::OnEnterEvent)
                                     .Property("OnExit", &TControl::OnExitEvent, &TControl::OnExitEvent)
                                     .Property("OnKeyDown", &TControl::OnKeyDown, &TControl::OnKeyDown)
                                     .Property("OnKeyPress", &TControl::OnKeyPress, &TControl::OnKeyPress)
                                     .Property("OnKeyUp", &TControl::OnKeyUp, &TControl::OnKeyUp));
    return info;
}

TWinControl::TWinControl(TComponent* owner) : TWinControl(owner, new TControlWidget<QWidget>(this)) {}

TWinControl::TWinControl(TComponent* owner, QWidget* widget) : TControl(owner, widget) {}

TWinControl::~TWinControl()
{
    // Marks the control as being destroyed, which keeps RemoveChild() from laying out the
    // remaining children on every pass of the loop.
    Destroying();
    // Children go before this control's widget, whoever owns them.
    while (!FControls.isEmpty()) {
        TControl* child = FControls.last();
        RemoveChild(child);
        // Without this the child's destructor would call RemoveChild() a second time.
        child->FParent = nullptr;
        delete child;
    }
}

void TWinControl::AddChild(TControl* child)
{
    // Two lists hold the same children: this one serves layout and ownership, while FTabList can
    // be reordered through SetTabOrder().
    FControls.append(child);
    FTabList.append(child);
    InsertChildWidget(child);
    // Has to follow InsertChildWidget(), because Qt hides a widget when it gets a new parent.
    child->ApplyVisible();
    Realign();
    if (TCustomForm* form = GetParentForm())
        form->UpdateTabOrder();
}

void TWinControl::InsertChildWidget(TControl* child)
{
    if (!child->Widget() || !ClientWidget())
        return;
    child->Widget()->setParent(ClientWidget());
    // Qt moves a widget to (0, 0) when it gets a new parent, so the stored bounds are applied
    // again.
    child->UpdateWidgetGeometry();
}

// Leaves child->FParent alone; the callers in this code reset it themselves afterwards.
void TWinControl::RemoveChild(TControl* child)
{
    FControls.removeOne(child);
    FTabList.removeOne(child);
    ChildRemoved(child);
    // Keeps the form from pointing to a control that has left it and may be about to be deleted.
    if (TCustomForm* form = GetParentForm(); form && form->FActiveControl == child)
        form->FActiveControl = nullptr;
    if (!ComponentState().Contains(TComponentStateFlag::csDestroying))
        Realign();
}

// A control contains itself, and null gives false.
bool TWinControl::ContainsControl(const TControl* control) const
{
    for (const TControl* c = control; c; c = c->Parent())
        if (c == this)
            return true;
    return false;
}

// Visits a parent before its children, in tab order. The lists are walked without a copy, so visit
// must not add, remove or reorder controls.
void TWinControl::ForEachControl(const std::function<void(TControl*)>& visit) const
{
    for (TControl* child : FTabList) {
        visit(child);
        if (auto* win = dynamic_cast<TWinControl*>(child))
            win->ForEachControl(visit);
    }
}

void TWinControl::ChildBoundsChanged(TControl* child, const QRect& oldBounds)
{
    // The layout pass moves children through SetBounds(), which comes back here; reacting to that
    // would start the layout again from inside itself.
    if (FAligning)
        return;
    if (child->Align() != TAlign::alNone || !child->Visible())
        Realign();
}

void TWinControl::SetCtl3D(bool value)
{
    FParentCtl3D = false;
    if (value == FCtl3D)
        return;
    FCtl3D = value;
    Ctl3DChanged();
}

void TWinControl::SetParentCtl3D(bool value)
{
    FParentCtl3D = value;
    TakeParentCtl3D();
}

void TWinControl::TakeParentCtl3D()
{
    TWinControl* parent = Parent();
    // Stops where the value already matches, so a change runs down only through controls that
    // inherit and really differ.
    if (!FParentCtl3D || !parent || parent->FCtl3D == FCtl3D)
        return;
    FCtl3D = parent->FCtl3D;
    Ctl3DChanged();
}

void TWinControl::Ctl3DChanged()
{
    for (TControl* child : QList<TControl*>(FControls))
        if (auto* win = dynamic_cast<TWinControl*>(child))
            win->TakeParentCtl3D();
}

void TWinControl::EnableAlign()
{
    if (FAlignLevel > 0)
        --FAlignLevel;
    // Calls nest: at level 2 the first call just lowers the count, and the second reaches 0 and
    // makes up for the layout requested meanwhile.
    if (FAlignLevel == 0 && FAlignPending)
        Realign();
}

void TWinControl::Realign()
{
    if (ComponentState().Contains(TComponentStateFlag::csDestroying))
        return;
    // A request made while aligning is disabled is remembered for EnableAlign(). One that comes
    // from within a running layout is dropped.
    if (FAlignLevel > 0 || FAligning) {
        FAlignPending = FAlignLevel > 0;
        return;
    }
    FAlignPending = false;
    QRect rect = ClientRect();
    AdjustClientRect(rect);
    FAligning = true;
    try {
        AlignControls(rect);
    } catch (...) {
        // SetBounds() can run handlers that throw. Were the flag to stay set, later calls of
        // Realign() would return without doing anything.
        FAligning = false;
        throw;
    }
    FAligning = false;
}

// Hands out the client area from the outside in: top, bottom, left, right, then the rest. In an
// area of 300 by 200 with a top child 30 high and a left child 80 wide, the left one gets (0, 30,
// 80, 170) and a client child (80, 30, 220, 170).
void TWinControl::AlignControls(QRect rect)
{
    int left = rect.x();
    int top = rect.y();
    int right = rect.x() + rect.width();
    int bottom = rect.y() + rect.height();

    auto aligned = [this](TAlign align) {
        QList<TControl*> list;
        for (TControl* c : FControls)
            if (c->Align() == align && c->Visible())
                list.append(c);
        // Puts the child nearest to its edge first, so the present positions decide the order
        // along an edge. The stable sort keeps children at equal positions in the order of
        // FControls instead of letting them swap.
        std::stable_sort(list.begin(), list.end(), [align](TControl* a, TControl* b) {
            switch (align) {
            case TAlign::alTop: return a->Top() < b->Top();
            case TAlign::alBottom: return a->Top() + a->Height() > b->Top() + b->Height();
            case TAlign::alLeft: return a->Left() < b->Left();
            case TAlign::alRight: return a->Left() + a->Width() > b->Left() + b->Width();
            default: return false;
            }
        });
        return list;
    };

    for (TControl* c : aligned(TAlign::alTop)) {
        c->SetBounds(left, top, right - left, c->Height());
        top += c->Height();
    }
    for (TControl* c : aligned(TAlign::alBottom)) {
        c->SetBounds(left, bottom - c->Height(), right - left, c->Height());
        bottom -= c->Height();
    }
    for (TControl* c : aligned(TAlign::alLeft)) {
        // When top and bottom children use up more than the height, the difference is negative and
        // the height becomes 0.
        c->SetBounds(left, top, c->Width(), std::max(0, bottom - top));
        left += c->Width();
    }
    for (TControl* c : aligned(TAlign::alRight)) {
        c->SetBounds(right - c->Width(), top, c->Width(), std::max(0, bottom - top));
        right -= c->Width();
    }
    for (TControl* c : aligned(TAlign::alClient))
        c->SetBounds(left, top, std::max(0, right - left), std::max(0, bottom - top));

    // Anchored children keep their distance to the right and bottom edges.
    const QSize size = ClientRect().size();
    // The first pass has no earlier size to compare with, so it merely records one and anchored
    // children stay where they are.
    if (FLastClientSize.isValid()) {
        const int dx = size.width() - FLastClientSize.width();
        const int dy = size.height() - FLastClientSize.height();
        if (dx != 0 || dy != 0)
            for (TControl* c : FControls) {
                if (c->Align() != TAlign::alNone)
                    continue;
                const TAnchors& a = c->Anchors();
                int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
                // With a width growing from 300 to 340, dx is 40. A child anchored left and right
                // grows from 100 to 140; one anchored right alone moves from 200 to 240. Without
                // akRight it keeps its place.
                if (a.Contains(TAnchorKind::akRight)) {
                    if (a.Contains(TAnchorKind::akLeft))
                        w += dx;
                    else
                        l += dx;
                }
                // Works the same way for the height, with akTop deciding between growing and
                // moving.
                if (a.Contains(TAnchorKind::akBottom)) {
                    if (a.Contains(TAnchorKind::akTop))
                        h += dy;
                    else
                        t += dy;
                }
                c->SetBounds(l, t, w, h);
            }
    }
    // Stored at the end of each pass, so the next difference counts from this size and is not
    // applied twice.
    FLastClientSize = size;
}

void TWinControl::Resize()
{
    // Children are placed before the OnResize handler runs, so the handler can rely on their new
    // bounds.
    Realign();
    TControl::Resize();
}

// --- TCustomControl, TGraphicControl ---------------------------------------

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TCustomControl, TWinControl)
TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TGraphicControl, TControl)

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}

// Gets a plain QWidget from the TControl constructor like other controls; what sets it apart from
// TCustomControl is that it cannot hold children.
TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}
