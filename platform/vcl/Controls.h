#pragma once

#include "Colors.h"
#include "Font.h"
#include "Keys.h"

#include "Alignment.h"
#include "Component.h"
#include "Exceptions.h"

#include <QEvent>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class TControl;
class TWinControl;
class TCustomForm;
class TPopupMenu;
class TBasicAction;
class TCustomAction;
class TActionLink;
class TCanvas;

using TNotifyEvent = std::function<void(TObject* sender)>;
using TKeyEvent = std::function<void(TObject* sender, TWord& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, QChar& key)>;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
TAVORIN_ENUM_NAMES(TMouseButton, "mbLeft", "mbRight", "mbMiddle");
using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
TAVORIN_ENUM_NAMES(TAlign, "alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom");

enum class TAnchorKind { akLeft, akTop, akRight, akBottom };
TAVORIN_ENUM_NAMES(TAnchorKind, "akLeft", "akTop", "akRight", "akBottom");
using TAnchors = TSet<TAnchorKind>;

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
TAVORIN_ENUM_NAMES(TBevelCut, "bvNone", "bvLowered", "bvRaised", "bvSpace");
enum class TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
TAVORIN_ENUM_NAMES(TBevelKind, "bkNone", "bkTile", "bkSoft", "bkFlat");
enum class TBevelEdge { beLeft, beTop, beRight, beBottom };
TAVORIN_ENUM_NAMES(TBevelEdge, "beLeft", "beTop", "beRight", "beBottom");
using TBevelEdges = TSet<TBevelEdge>;
enum class TBorderStyle { bsNone, bsSingle };
TAVORIN_ENUM_NAMES(TBorderStyle, "bsNone", "bsSingle");

// The parts of a control that the active style paints: its font colour,
// its inside and its border.
enum class TStyleElement { seFont, seClient, seBorder };
TAVORIN_ENUM_NAMES(TStyleElement, "seFont", "seClient", "seBorder");
using TStyleElements = TSet<TStyleElement>;

// The bidirectional mode of a control. bdRightToLeft reads text from the
// right and mirrors the control (Qt's right-to-left layout direction: left
// alignment stands at the right, the scroll bar at the left);
// bdRightToLeftNoAlign reads from the right and puts the scroll bar at the
// left but keeps the alignment; bdRightToLeftReadingOnly only reads from
// the right. The last two keep the left-to-right layout direction.
enum class TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
TAVORIN_ENUM_NAMES(TBiDiMode, "bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly");

// Left alignment becomes right alignment and back; centred text stays.
void ChangeBiDiModeAlignment(TAlignment& alignment);

enum class TTextLayout { tlTop, tlCenter, tlBottom };
TAVORIN_ENUM_NAMES(TTextLayout, "tlTop", "tlCenter", "tlBottom");

// The result a modal form or message dialog ends with.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;
inline constexpr TModalResult mrHelp = 9;
inline constexpr TModalResult mrAll = 12;
inline constexpr TModalResult mrNoToAll = 13;
inline constexpr TModalResult mrYesToAll = 14;

// Mouse cursors; negative values are the built-in ones.
using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
Qt::CursorShape CursorToQtShape(TCursor cursor);

TAVORIN_DECLARE_EXCEPTION(EInvalidOperation, Exception);

// Defines ClassInfo() of a component class that publishes nothing of its
// own: its name, its parent and a factory taking the owner.
#define TAVORIN_DEFINE_COMPONENT_CLASS_INFO(Name, ParentClass)                \
    const TClassInfo& Name::ClassInfo()                                       \
    {                                                                         \
        static const TClassInfo info(TClassInfoBuilder<Name>(#Name)           \
                                         .Parent<ParentClass>()               \
                                         .Factory<TComponent*>());            \
        return info;                                                          \
    }

// The application's handling of an exception that reached a Qt frame.
void HandleGuardedException(const Exception& e) noexcept;

// Runs `call` so that no exception leaves it: EAbort is dropped silently,
// every other failure goes to the application's exception handling. Every
// call from Qt into component code goes through here.
void GuardedCall(const std::function<void()>& call) noexcept;

// The Qt widget of a control: forwards Qt's events to the control.
class IControlWidget
{
public:
    virtual ~IControlWidget() = default;
    virtual void DetachControl() = 0;
};

template <class W>
class TControlWidget : public W, public IControlWidget
{
public:
    template <class... A>
    explicit TControlWidget(TControl* control, A&&... args) : W(std::forward<A>(args)...), FControl(control)
    {
    }
    void DetachControl() override { FControl = nullptr; }
    // For a widget that makes children in its constructor, while its
    // control is not made yet: detach first, attach when done.
    void AttachControl(TControl* control) { FControl = control; }
    bool BaseEvent(QEvent* e) { return W::event(e); }

protected:
    bool event(QEvent* e) override;

private:
    TControl* FControl;
};

// A visual component: one Qt widget, bounds, alignment, visibility, font,
// colour, hint, help context, pop-up menu and an optional action.
class TControl : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    QWidget* Widget() const { return FWidget.data(); }
    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* parent);
    // The form the control lives on (nullptr without one).
    TCustomForm* GetParentForm() const;

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
    void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
    void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
    void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
    virtual void SetBounds(int left, int top, int width, int height);
    QRect BoundsRect() const { return QRect(FLeft, FTop, FWidth, FHeight); }
    int ClientWidth() const { return ClientRect().width(); }
    int ClientHeight() const { return ClientRect().height(); }
    void SetClientWidth(int value);
    void SetClientHeight(int value);
    virtual QRect ClientRect() const { return QRect(0, 0, FWidth, FHeight); }

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value);
    const TAnchors& Anchors() const { return FAnchors; }
    void SetAnchors(const TAnchors& value) { FAnchors = value; }

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible on the screen: this control and all its parents are shown.
    bool Showing() const;
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool value);

    QString Caption() const { return GetText(); }
    void SetCaption(const QString& value) { SetText(value); }
    QString Text() const { return GetText(); }
    void SetTextProperty(const QString& value) { SetText(value); }
    const QString& Hint() const { return FHint; }
    void SetHint(const QString& value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool value) { FParentShowHint = value; }

    TColor Color() const { return FColor; }
    virtual void SetColor(TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* value) { FFont->Assign(value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool value);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);
    const TStyleElements& StyleElements() const { return FStyleElements; }
    void SetStyleElements(const TStyleElements& value) { FStyleElements = value; }

    TBiDiMode BiDiMode() const { return FBiDiMode; }
    // Setting a mode stops taking the parent's.
    void SetBiDiMode(TBiDiMode value);
    // True (the default) takes the parent's mode at once and on every later
    // change, also when the control is parented; a form without a parent
    // takes the application's.
    bool ParentBiDiMode() const { return FParentBiDiMode; }
    void SetParentBiDiMode(bool value);
    bool IsRightToLeft() const { return FBiDiMode != TBiDiMode::bdLeftToRight; }
    // Left alignment stands at the right (bdRightToLeft).
    virtual bool UseRightToLeftAlignment() const;
    // Text reads from the right (every mode but bdLeftToRight).
    virtual bool UseRightToLeftReading() const;
    // The vertical scroll bar stands at the left (bdRightToLeft,
    // bdRightToLeftNoAlign).
    virtual bool UseRightToLeftScrollBar() const;
    // The Qt text flags (alignment and text flags) to draw the control's
    // text with: under right-to-left alignment left and right alignment
    // change places, under right-to-left reading the text is forced to read
    // from the right. The alignment comes back absolute, so that a painter
    // on a mirrored widget does not change it again.
    int DrawTextBiDiModeFlags(int flags) const;
    // Only the reading flag (0 when the text reads from the left).
    int DrawTextBiDiModeFlagsReadingOnly() const;
    // The parent's mode (or a form's application's) changed: a control that
    // takes it follows, every other one keeps its widget's direction.
    void ParentBiDiModeChanged();

    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }
    const QString& HelpKeyword() const { return FHelpKeyword; }
    void SetHelpKeyword(const QString& value) { FHelpKeyword = value; }

    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* value);

    TBasicAction* Action() const;
    void SetAction(TBasicAction* value);

    // Resolves the control's system colours again after a change of style.
    void StyleChanged();

    // Runs the click: the action when one is linked, else OnClick.
    virtual void Click();
    // A screenshot of the control.
    QImage Grab() const;
    void Repaint();
    void Invalidate();
    void BringToFront();
    void SendToBack();

    // Key handling, as the platform runs it for the focused control; a key
    // set to 0 (or #0) is consumed.
    virtual void KeyDown(TWord& key, const TShiftState& shift);
    virtual void KeyUp(TWord& key, const TShiftState& shift);
    virtual void KeyPress(QChar& key);
    // A dialog key (Enter, Esc) offered to every control of the form, in tab
    // order, when the focused control does not want it; true when taken.
    virtual bool DialogKey(TWord key) { return false; }
    // True for a control that keeps Enter for itself (a multi-line text).
    virtual bool WantsReturn() const { return false; }

    // What an action looks for (a data-aware control answers its data source).
    virtual TObject* ActionTarget() { return this; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    std::function<void(TObject* sender, TCanvas* canvas)> OnPaintCanvas;

    // Called by the widget for every Qt event; `base` runs Qt's own handling.
    bool HandleWidgetEvent(QEvent* e, const std::function<bool(QEvent*)>& base);

protected:
    // A control level that builds its own widget passes it here.
    TControl(TComponent* owner, QWidget* widget);

public:
    // The control's text: its caption or its edited text.
    virtual QString GetText() const { return FText; }
    virtual void SetText(const QString& value);

protected:
    // Moves the widget to the control's bounds.
    virtual void UpdateWidgetGeometry();
    // Before the visibility changes to `FVisible`'s opposite.
    virtual void VisibleChanging() {}
    virtual void FontChanged();
    // The parent's font changed: a control with ParentFont takes it.
    virtual void ParentFontChanged();
    // The bidirectional mode changed: the widget takes its layout direction
    // and the children that take their parent's mode follow.
    virtual void BiDiModeChanged();
    // The mode a control with ParentBiDiMode takes; false when there is
    // none to take (no parent).
    virtual bool InheritedBiDiMode(TBiDiMode& mode) const;
    // The layout direction the control's widget takes for its mode.
    virtual Qt::LayoutDirection BiDiLayoutDirection() const;
    // Gives the widget that direction where it has another (Qt hands a
    // parent's direction on to children that were not given one).
    void ApplyBiDiMode();
    virtual void ColorChanged();
    virtual void Resize();
    virtual void DoEnter();
    virtual void DoExit();
    virtual void MouseDown(TMouseButton button, const TShiftState& shift, int x, int y);
    virtual void MouseUp(TMouseButton button, const TShiftState& shift, int x, int y);
    virtual void Paint(TCanvas* canvas);
    virtual bool HasPaint() const { return bool(OnPaintCanvas); }
    // Copies the linked action's caption, hint, enabled, visible and help context.
    virtual void ActionChange(TCustomAction* action);
    void Notification(TComponent* component, TOperation operation) override;
    // Sets the bounds without asking the parent to align again.
    void SetBoundsInternal(int left, int top, int width, int height);
    void ApplyFont();
    void ApplyColor();
    virtual void ApplyVisible();
    // A widget inside this control's widget that receives keys itself.
    void ForwardKeysOf(QWidget* inner);

    TNotifyEvent OnEnterEvent;
    TNotifyEvent OnExitEvent;

public:
    TNotifyEvent& OnEnter() { return OnEnterEvent; }
    TNotifyEvent& OnExit() { return OnExitEvent; }
    // Tab order among the parent's controls; -1 without a parent.
    int TabOrder() const;
    void SetTabOrder(int value);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value);
    // Whether the control can take the focus now; a control may answer
    // for itself (one whose part holds the focus, say).
    virtual bool CanFocus() const;
    bool Focused() const;
    virtual void SetFocus();

private:
    friend class TWinControl;
    friend class TCustomForm;
    bool HandleKeyPress(QKeyEvent* e, const std::function<bool(QEvent*)>& base);
    void DestroyWidget();
    void TakeParentBiDiMode();

    QPointer<QWidget> FWidget;
    TWinControl* FParent = nullptr;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    TAlign FAlign = TAlign::alNone;
    TAnchors FAnchors{TAnchorKind::akLeft, TAnchorKind::akTop};
    bool FVisible = true;
    bool FEnabled = true;
    bool FTabStop = false;
    QString FText;
    QString FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TColor FColor = clBtnFace;
    bool FParentColor = true;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    TCursor FCursor = crDefault;
    TStyleElements FStyleElements{TStyleElement::seFont, TStyleElement::seClient, TStyleElement::seBorder};
    TBiDiMode FBiDiMode = TBiDiMode::bdLeftToRight;
    bool FParentBiDiMode = true;
    int FHelpContext = 0;
    QString FHelpKeyword;
    TPopupMenu* FPopupMenu = nullptr;
    std::unique_ptr<TActionLink> FActionLink;
    bool FSyncingGeometry = false;
};

// A control that can hold other controls, takes the focus and runs the
// alignment pass over its children.
class TWinControl : public TControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    int ControlCount() const { return int(FControls.size()); }
    TControl* Controls(int index) const { return FControls.at(index); }
    // Children in tab order.
    const QList<TControl*>& TabList() const { return FTabList; }
    // The widget that holds the children's widgets.
    virtual QWidget* ClientWidget() const { return Widget(); }
    // Places the aligned children; runs again on every resize and on every
    // change of a child's bounds, alignment or visibility.
    void Realign();
    void DisableAlign() { ++FAlignLevel; }
    void EnableAlign();
    bool ContainsControl(const TControl* control) const;
    // Depth-first over every child control, this control excluded.
    void ForEachControl(const std::function<void(TControl*)>& visit) const;

    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool value) { FDoubleBuffered = value; }
    bool Ctl3D() const { return FCtl3D; }
    // Setting the switch stops taking the parent's; a change is announced
    // through Ctl3DChanged, to this control and to the children that take
    // their parent's switch.
    void SetCtl3D(bool value);
    bool ParentCtl3D() const { return FParentCtl3D; }
    // True takes the parent's switch at once (and on every later change).
    void SetParentCtl3D(bool value);

protected:
    TWinControl(TComponent* owner, QWidget* widget);
    // The part of the client area that aligned children share.
    virtual void AdjustClientRect(QRect& rect) const {}
    virtual void AlignControls(QRect rect);
    // Inserts a child's widget into this control's widget.
    virtual void InsertChildWidget(TControl* child);
    virtual void ChildRemoved(TControl* child) {}
    void Resize() override;
    // The 3-D switch changed; the default passes it on to the children.
    virtual void Ctl3DChanged();

private:
    friend class TControl;
    void AddChild(TControl* child);
    void RemoveChild(TControl* child);
    void ChildBoundsChanged(TControl* child, const QRect& oldBounds);
    void TakeParentCtl3D();

    QList<TControl*> FControls;
    QList<TControl*> FTabList;
    int FAlignLevel = 0;
    bool FAligning = false;
    bool FAlignPending = false;
    bool FDoubleBuffered = false;
    bool FCtl3D = true;
    bool FParentCtl3D = true;
    QSize FLastClientSize;
};

// A windowed control that paints itself through its canvas.
class TCustomControl : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TCustomControl(TComponent* owner);

protected:
    TCustomControl(TComponent* owner, QWidget* widget) : TWinControl(owner, widget) {}
    bool HasPaint() const override { return true; }
};

// A control without a window of its own that paints itself (a label, a bevel).
class TGraphicControl : public TControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TGraphicControl(TComponent* owner);

protected:
    TGraphicControl(TComponent* owner, QWidget* widget) : TControl(owner, widget) {}
    bool HasPaint() const override { return true; }
};

template <class W>
bool TControlWidget<W>::event(QEvent* e)
{
    if (!FControl)
        return W::event(e);
    return FControl->HandleWidgetEvent(e, [this](QEvent* ev) { return W::event(ev); });
}

void RegisterPlatformVclClasses();
