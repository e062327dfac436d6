/*
 * Puts Qt widgets behind labels, buttons, edits, memos, combo boxes and list boxes that publish
 * their properties through ClassInfo. Controls create their widget in the constructor and connect
 * its signals to Click, Change or the event handlers. Flags such as FSetting, FSettingText and
 * FSyncing are raised around changes whose signals must not be reported as user input. Memo, combo
 * box and list box keep their lines in a string list whose OnChange rebuilds the widget, and the
 * memo also copies typed text back into its list. Many methods test the widget for null before
 * they use it.
 */
#include "StdCtrls.h"

#include "ActnList.h"
#include "Canvas.h"
#include "Forms.h"

#include "Keys.h"
#include "Reflection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QMouseEvent>
#include <QStyle>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>

namespace {

// Puts a newline between lines but none after the last: the lines a and b give "a", newline, "b".
// An empty list gives an empty string.
QString JoinLines(const TStrings* lines)
{
    QStringList parts;
    for (int i = 0; i < lines->Count(); ++i)
        parts << lines->Get(i);
    return parts.join(QLatin1Char('\n'));
}

// Replaces the list's content with the lines of the text. Empty text gives no lines at all, not
// one empty line, while text that ends in a newline gives an empty last line. It splits at line
// feeds and drops a carriage return before them, so both common line endings work.
void FillLines(TStringList* lines, const QString& text)
{
    // The clear and all the adds form one update; the matching EndUpdate must be reached on every
    // path, so there is no early return for empty text.
    lines->BeginUpdate();
    lines->Clear();
    if (!text.isEmpty()) {
        QStringList parts = text.split(QLatin1Char('\n'));
        for (QString& p : parts) {
            if (p.endsWith(QLatin1Char('\r')))
                p.chop(1);
            lines->Add(p);
        }
    }
    lines->EndUpdate();
}

// Converts a whole text, for values set in code. Typed characters are converted one at a time in
// TCustomEdit::KeyPress.
QString ApplyCharCase(const QString& text, TEditCharCase charCase)
{
    switch (charCase) {
    case TEditCharCase::ecUpperCase: return text.toUpper();
    case TEditCharCase::ecLowerCase: return text.toLower();
    default: return text;
    }
}

} // namespace

// --- TCustomLabel ---------------------------------------------------------

const TClassInfo& TCustomLabel::ClassInfo()
{
    // A function-local static, so the table is built once, at the first call, and the same object
    // is returned from then on. A Default belongs to the Property just before it.
    static const TClassInfo info(
        TClassInfoBuilder<TCustomLabel>("TCustomLabel")
            .Parent<TGraphicControl>()
            .Factory<TComponent*>()
            .Property("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment)
            .Default(TAlignment::taLeftJustify)
            .Property("AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize)
            .Default(true)
            .Property("Caption", &TControl::Caption, &TControl::SetCaption)
            .Property("Color", &TControl::Color, &TControl::SetColor)
            .Property("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl)
            .Property("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout)
            .Default(TTextLayout::tlTop)
            .Property("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent)
            .Property("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap)
            .Default(false));
    return info;
}

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner, new TControlWidget<QLabel>(this))
{
    LabelWidget()->setFocusPolicy(Qt::NoFocus);
    SetBoundsInternal(0, 0, 65, 17);
    // Qt's label starts out vertically centred, so the control's own alignment and layout are
    // applied at once.
    ApplyAlignment();
}

QLabel* TCustomLabel::LabelWidget() const
{
    return static_cast<QLabel*>(Widget());
}

QString TCustomLabel::GetText() const
{
    return LabelWidget() ? TControl::GetText() : QString();
}

// The text goes to the base class as well as to the QLabel. The bounds come last because the size
// hint depends on the new text.
void TCustomLabel::SetText(const QString& value)
{
    TControl::SetText(value);
    if (LabelWidget())
        LabelWidget()->setText(value);
    AdjustBounds();
}

void TCustomLabel::FontChanged()
{
    TControl::FontChanged();
    AdjustBounds();
}

// Fits the label to its text when auto-size is on. A word-wrapped label is left alone, since its
// height depends on the width it is given.
void TCustomLabel::AdjustBounds()
{
    if (!FAutoSize || !LabelWidget() || FWordWrap)
        return;
    const QSize hint = LabelWidget()->sizeHint();
    int left = Left();
    // The side the text stands at keeps its place: the right one for right
    // alignment, or for left alignment when mirrored.
    TAlignment alignment = FAlignment;
    // Works on the local copy, so the alignment stored in FAlignment stays as it was set.
    if (UseRightToLeftAlignment())
        ChangeBiDiModeAlignment(alignment);
    // With left 100, width 65 and a hint of 80, left becomes 100 + 65 - 80 = 85, and the right
    // edge stays at 165. Centred text is not treated here: such a label keeps its left edge.
    if (alignment == TAlignment::taRightJustify)
        left = Left() + Width() - hint.width();
    SetBounds(left, Top(), hint.width(), hint.height());
}

void TCustomLabel::SetAutoSize(bool value)
{
    FAutoSize = value;
    AdjustBounds();
}

// Combines the horizontal and vertical settings into one Qt flag set. It has to run again whenever
// alignment, layout or reading direction changes, which is why three other methods call it.
void TCustomLabel::ApplyAlignment()
{
    Qt::Alignment a;
    switch (FAlignment) {
    case TAlignment::taRightJustify: a = Qt::AlignRight; break;
    case TAlignment::taCenter: a = Qt::AlignHCenter; break;
    default: a = Qt::AlignLeft; break;
    }
    switch (FLayout) {
    case TTextLayout::tlCenter: a |= Qt::AlignVCenter; break;
    case TTextLayout::tlBottom: a |= Qt::AlignBottom; break;
    default: a |= Qt::AlignTop; break;
    }
    // A mirrored label writes left-aligned text at its right, whatever the
    // text's own direction (which is what Qt's label would follow).
    if (UseRightToLeftAlignment())
        a = Qt::Alignment(DrawTextBiDiModeFlags(int(a)) & ~int(Qt::TextForceRightToLeft));
    LabelWidget()->setAlignment(a);
}

// The base class goes first, so that ApplyAlignment sees the new direction.
void TCustomLabel::BiDiModeChanged()
{
    TGraphicControl::BiDiModeChanged();
    ApplyAlignment();
}

void TCustomLabel::SetAlignment(TAlignment value)
{
    FAlignment = value;
    ApplyAlignment();
    AlignmentChanged();
}

void TCustomLabel::SetLayout(TTextLayout value)
{
    FLayout = value;
    ApplyAlignment();
}

// Turning wrapping on leaves the bounds as they are, because AdjustBounds returns early. Turning
// it off lets an auto-sized label shrink or grow to its text again.
void TCustomLabel::SetWordWrap(bool value)
{
    FWordWrap = value;
    LabelWidget()->setWordWrap(value);
    AdjustBounds();
}

void TCustomLabel::SetTransparent(bool value)
{
    FTransparent = value;
    if (value)
        SetParentColor(true);
    else
        LabelWidget()->setAutoFillBackground(true);
}

// Sets the control that gets the focus through the label's mnemonic, which Qt handles by way of
// the buddy. The label registers for the control's removal, so that Notification can drop the
// pointer in time.
void TCustomLabel::SetFocusControl(TWinControl* value)
{
    // The old control is released before the pointer is overwritten; afterwards there would be no
    // way to reach it.
    if (FFocusControl)
        FFocusControl->RemoveFreeNotification(this);
    FFocusControl = value;
    if (value) {
        value->FreeNotification(this);
        LabelWidget()->setBuddy(value->Widget());
    } else {
        LabelWidget()->setBuddy(nullptr);
    }
}

// Forgets the focus control when it is being removed. Without this, FFocusControl would dangle and
// the next SetFocusControl would call into a destroyed object.
void TCustomLabel::Notification(TComponent* component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FFocusControl) {
        FFocusControl = nullptr;
        if (LabelWidget())
            LabelWidget()->setBuddy(nullptr);
    }
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TLabel, TCustomLabel)

TLabel::TLabel(TComponent* owner) : TCustomLabel(owner) {}

// --- Buttons --------------------------------------------------------------

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TButtonControl, TWinControl)

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {}

// For subclasses that bring their own widget. Buttons made this way take part in the Tab order
// from the start.
TButtonControl::TButtonControl(TComponent* owner, QWidget* widget) : TWinControl(owner, widget)
{
    SetTabStop(true);
}

const TClassInfo& TButton::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TButton>("TButton")
                                     .Parent<TButtonControl>()
                                     .Factory<TComponent*>()
                                     .Property("Cancel", &TButton::Cancel, &TButton::SetCancel)
                                     .Default(false)
                                     .Property("Caption", &TControl::Caption, &TControl::SetCaption)
                                     .Property("Default", &TButton::Default, &TButton::SetDefault)
                                     .Default(false)
                                     .Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult)
                                     .Default(mrNone));
    return info;
}

// The widget is the context object of the connection, so the connection ends when the widget is
// destroyed.
TButton::TButton(TComponent* owner) : TButtonControl(owner, new TControlWidget<QPushButton>(this))
{
    SetBoundsInternal(0, 0, 75, 25);
    ButtonWidget()->setFocusPolicy(Qt::StrongFocus);
    // With auto-default on, Qt would let a focused button in a dialog take over the default role.
    // Here SetDefault alone decides that.
    ButtonWidget()->setAutoDefault(false);
    QObject::connect(ButtonWidget(), &QPushButton::clicked, ButtonWidget(), [this] {
        GuardedCall([this] { Click(); });
    });
}

QPushButton* TButton::ButtonWidget() const
{
    return static_cast<QPushButton*>(Widget());
}

QString TButton::GetText() const
{
    return ButtonWidget() ? ButtonWidget()->text() : QString();
}

void TButton::SetText(const QString& value)
{
    if (ButtonWidget())
        ButtonWidget()->setText(value);
}

void TButton::SetDefault(bool value)
{
    FDefault = value;
    ButtonWidget()->setDefault(value);
}

// Common end of a mouse click, of Enter on the focused button and of the dialog keys handled in
// DialogKey.
void TButton::Click()
{
    // The form gets its modal result before the inherited Click runs, so code called from there
    // already finds it set. A button without a parent form, or with mrNone, leaves the form alone.
    if (TCustomForm* form = GetParentForm(); form && FModalResult != mrNone)
        form->SetModalResult(FModalResult);
    TButtonControl::Click();
}

// Lets the button answer Enter as the default button or Escape as the cancel button without having
// the focus. It returns true when the key was used, and a button that cannot be focused declines
// both keys.
bool TButton::DialogKey(TWord key)
{
    if (!CanFocus())
        return false;
    if ((key == VK_RETURN && FDefault) || (key == VK_ESCAPE && FCancel)) {
        Click();
        return true;
    }
    return false;
}

// The base class sees the key first and may change it; the test below looks at what is left. Enter
// together with a modifier is not taken.
void TButton::KeyDown(TWord& key, const TShiftState& shift)
{
    TButtonControl::KeyDown(key, shift);
    // The focused button takes Enter itself.
    if (key == VK_RETURN && shift.IsEmpty()) {
        // The key is marked as used before Click, so it counts as consumed whatever the click sets
        // off.
        key = 0;
        Click();
    }
}

// --- TCheckBox ------------------------------------------------------------

const TClassInfo& TCheckBox::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TCheckBox>("TCheckBox")
                                     .Parent<TButtonControl>()
                                     .Factory<TComponent*>()
                                     .Property("Alignment", &TCheckBox::Alignment, &TCheckBox::SetAlignment)
                                     .Property("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed)
                                     .Default(false)
                                     .Property("Caption", &TControl::Caption, &TControl::SetCaption)
                                     .Property("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked)
                                     .Default(false)
                                     .Property("State", &TCheckBox::State, &TCheckBox::SetState)
                                     .Default(TCheckBoxState::cbUnchecked));
    return info;
}

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner, new TControlWidget<QCheckBox>(this))
{
    SetBoundsInternal(0, 0, 97, 17);
    // Reacts to every change of state, by the user or by SetState. FSetting keeps out the one case
    // that is no click, the copying of an action's state.
    QObject::connect(CheckWidget(), &QCheckBox::stateChanged, CheckWidget(), [this](int) {
        if (!FSetting)
            GuardedCall([this] { Click(); });
    });
}

QCheckBox* TCheckBox::CheckWidget() const
{
    return static_cast<QCheckBox*>(Widget());
}

// The widget is the only store of the state, so there is no field that could disagree with it.
TCheckBoxState TCheckBox::State() const
{
    switch (CheckWidget()->checkState()) {
    case Qt::Checked: return TCheckBoxState::cbChecked;
    case Qt::PartiallyChecked: return TCheckBoxState::cbGrayed;
    default: return TCheckBoxState::cbUnchecked;
    }
}

void TCheckBox::SetState(TCheckBoxState value)
{
    // An unchanged state returns here, so it causes no click.
    if (value == State())
        return;
    const Qt::CheckState s = value == TCheckBoxState::cbChecked ? Qt::Checked
                             : value == TCheckBoxState::cbGrayed ? Qt::PartiallyChecked
                                                                 : Qt::Unchecked;
    // Setting the state in code clicks too, as the platform's check box does.
    CheckWidget()->setCheckState(s);
}

bool TCheckBox::AllowGrayed() const
{
    return CheckWidget()->isTristate();
}

void TCheckBox::SetAllowGrayed(bool value)
{
    CheckWidget()->setTristate(value);
}

void TCheckBox::SetAlignment(TAlignment value)
{
    FAlignment = value;
    ApplyBiDiMode();
}

// Places the box by the layout direction, since Qt draws it at the leading edge. Left-justified
// text has the box at its right, which is right-to-left; mirroring swaps the result. So
// left-justified and mirrored gives true != true, hence left-to-right with the box at the left.
Qt::LayoutDirection TCheckBox::BiDiLayoutDirection() const
{
    return (FAlignment == TAlignment::taLeftJustify) != UseRightToLeftAlignment() ? Qt::RightToLeft : Qt::LeftToRight;
}

QString TCheckBox::GetText() const
{
    return CheckWidget() ? CheckWidget()->text() : QString();
}

void TCheckBox::SetText(const QString& value)
{
    if (CheckWidget())
        CheckWidget()->setText(value);
}

// Takes over the checked state of the action. A null action leaves the box unchanged.
void TCheckBox::ActionChange(TCustomAction* action)
{
    TButtonControl::ActionChange(action);
    if (action) {
        // setChecked raises stateChanged at once, inside the call; without the flag, this copying
        // would run Click.
        FSetting = true;
        CheckWidget()->setChecked(action->Checked());
        FSetting = false;
    }
}

// --- TRadioButton ---------------------------------------------------------

const TClassInfo& TRadioButton::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TRadioButton>("TRadioButton")
                                     .Parent<TButtonControl>()
                                     .Factory<TComponent*>()
                                     .Property("Caption", &TControl::Caption, &TControl::SetCaption)
                                     .Property("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked)
                                     .Default(false));
    return info;
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner, new TControlWidget<QRadioButton>(this))
{
    SetBoundsInternal(0, 0, 113, 17);
    // Qt raises toggled both for the button switched on and for the one that loses its mark.
    // Testing for on gives one click per choice, from the newly chosen button.
    QObject::connect(RadioWidget(), &QRadioButton::toggled, RadioWidget(), [this](bool on) {
        if (on && !FSetting)
            GuardedCall([this] { Click(); });
    });
}

QRadioButton* TRadioButton::RadioWidget() const
{
    return static_cast<QRadioButton*>(Widget());
}

bool TRadioButton::Checked() const
{
    return RadioWidget()->isChecked();
}

// Checking an unchecked button in code clicks it through the toggled signal. Clearing it, or
// setting the value it already has, does not.
void TRadioButton::SetChecked(bool value)
{
    RadioWidget()->setChecked(value);
}

QString TRadioButton::GetText() const
{
    return RadioWidget() ? RadioWidget()->text() : QString();
}

void TRadioButton::SetText(const QString& value)
{
    if (RadioWidget())
        RadioWidget()->setText(value);
}

// --- TGroupBox ------------------------------------------------------------

const TClassInfo& TCustomGroupBox::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TCustomGroupBox>("TCustomGroupBox")
                                     .Parent<TCustomControl>()
                                     .Factory<TComponent*>()
                                     .Property("Caption", &TControl::Caption, &TControl::SetCaption)
                                     .Property("Color", &TControl::Color, &TControl::SetColor));
    return info;
}

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner, new TControlWidget<QGroupBox>(this))
{
    SetBoundsInternal(0, 0, 185, 105);
}

QGroupBox* TCustomGroupBox::GroupWidget() const
{
    return static_cast<QGroupBox*>(Widget());
}

QString TCustomGroupBox::GetText() const
{
    return GroupWidget() ? GroupWidget()->title() : QString();
}

void TCustomGroupBox::SetText(const QString& value)
{
    if (GroupWidget())
        GroupWidget()->setTitle(value);
}

// Keeps child controls clear of the caption and the frame. With a font height of 15, a rectangle
// of 185 by 105 at 0,0 becomes 181 by 88 at 2,15.
void TCustomGroupBox::AdjustClientRect(QRect& rect) const
{
    // The caption's height follows the widget's font; 15 stands in while there is no widget.
    const int top = GroupWidget() ? GroupWidget()->fontMetrics().height() : 15;
    rect.adjust(2, top, -2, -2);
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TGroupBox, TCustomGroupBox)

TGroupBox::TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}

// --- TCustomEdit ----------------------------------------------------------

const TClassInfo& TCustomEdit::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TCustomEdit>("TCustomEdit")
            .Parent<TWinControl>()
            .Factory<TComponent*>()
            .Property("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle)
            .Default(TBorderStyle::bsSingle)
            .Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase)
            .Default(TEditCharCase::ecNormal)
            .Property("Color", &TControl::Color, &TControl::SetColor)
            .Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength)
            .Default(0)
            .Property("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar)
            .Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly)
            .Default(false)
            .Property("Text", &TControl::Text, &TControl::SetTextProperty)
            .Property("OnChange", &TCustomEdit::OnChange, &TCustomEdit::OnChange));
    return info;
}

// Builds on the other constructor and adds the connection that only a QLineEdit has. TCustomMemo
// uses the other constructor directly and makes its own connection.
TCustomEdit::TCustomEdit(TComponent* owner) : TCustomEdit(owner, new TControlWidget<QLineEdit>(this))
{
    // Only user edits get through: SetText raises FSettingText and calls Change by itself, so
    // either way the change is reported once.
    QObject::connect(EditWidget(), &QLineEdit::textChanged, EditWidget(), [this](const QString&) {
        if (!FSettingText)
            GuardedCall([this] {
                FModified = true;
                Change();
            });
    });
}

TCustomEdit::TCustomEdit(TComponent* owner, QWidget* widget) : TWinControl(owner, widget)
{
    SetBoundsInternal(0, 0, 121, 23);
    SetTabStop(true);
    widget->setFocusPolicy(Qt::StrongFocus);
    // The edit stops following its parent's color before it takes the window color of its own.
    SetParentColor(false);
    SetColor(clWindow);
}

// Uses a dynamic cast because a subclass may have another kind of widget: for TCustomMemo this is
// null. That is why the methods below test it, and why the memo overrides those it needs.
QLineEdit* TCustomEdit::EditWidget() const
{
    return dynamic_cast<QLineEdit*>(Widget());
}

QString TCustomEdit::GetText() const
{
    return EditWidget() ? EditWidget()->text() : QString();
}

// Sets the text from code, after applying the character case. It clears the modified mark and
// reports one Change.
void TCustomEdit::SetText(const QString& value)
{
    if (!EditWidget())
        return;
    const QString text = ApplyCharCase(value, FCharCase);
    // Compared after the case conversion: with upper case set, "abc" over an existing "ABC"
    // changes nothing. Such a call raises no Change and leaves FModified as it was.
    if (text == EditWidget()->text())
        return;
    // Without the flag the textChanged handler would set FModified and call Change a second time.
    FSettingText = true;
    EditWidget()->setText(text);
    FSettingText = false;
    FModified = false;
    Change();
}

void TCustomEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

// The base class runs first, so the case conversion applies to whatever character it leaves in
// key.
void TCustomEdit::KeyPress(QChar& key)
{
    TWinControl::KeyPress(key);
    if (FCharCase == TEditCharCase::ecUpperCase)
        key = key.toUpper();
    else if (FCharCase == TEditCharCase::ecLowerCase)
        key = key.toLower();
}

// Zero or less means no limit of the control's own; the widget then gets 32767, the usual maximum
// of a QLineEdit.
void TCustomEdit::SetMaxLength(int value)
{
    FMaxLength = value;
    if (EditWidget())
        EditWidget()->setMaxLength(value > 0 ? value : 32767);
}

void TCustomEdit::SetReadOnly(bool value)
{
    FReadOnly = value;
    if (EditWidget())
        EditWidget()->setReadOnly(value);
}

// Any character but the null one switches the widget to password display. The character itself is
// only stored; Qt chooses the mark that is drawn.
void TCustomEdit::SetPasswordChar(QChar value)
{
    FPasswordChar = value;
    if (EditWidget())
        EditWidget()->setEchoMode(value.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

// Going to upper or lower case converts the existing text at once, through SetText. Going back to
// normal leaves the text alone, as the earlier spelling is not kept.
void TCustomEdit::SetCharCase(TEditCharCase value)
{
    FCharCase = value;
    if (value != TEditCharCase::ecNormal)
        SetText(GetText());
}

void TCustomEdit::SetBorderStyle(TBorderStyle value)
{
    FBorderStyle = value;
    if (EditWidget())
        EditWidget()->setFrame(value == TBorderStyle::bsSingle);
}

// Qt reports -1 as the selection start when nothing is selected, so the cursor position is used
// then.
int TCustomEdit::SelStart() const
{
    const QLineEdit* e = EditWidget();
    return e ? (e->hasSelectedText() ? e->selectionStart() : e->cursorPosition()) : 0;
}

// Moving the cursor also removes the selection, so the start has to be set before the length.
void TCustomEdit::SetSelStart(int value)
{
    if (EditWidget())
        EditWidget()->setCursorPosition(value);
}

int TCustomEdit::SelLength() const
{
    return EditWidget() ? int(EditWidget()->selectedText().size()) : 0;
}

// Keeps the start and changes only the length: with characters 3 to 5 selected, a value of 4
// selects from 3 up to 7.
void TCustomEdit::SetSelLength(int value)
{
    if (EditWidget())
        EditWidget()->setSelection(SelStart(), value);
}

QString TCustomEdit::SelText() const
{
    return EditWidget() ? EditWidget()->selectedText() : QString();
}

void TCustomEdit::SelectAll()
{
    if (EditWidget())
        EditWidget()->selectAll();
}

void TCustomEdit::ClearSelection()
{
    if (EditWidget())
        EditWidget()->del();
}

void TCustomEdit::CopyToClipboard()
{
    if (EditWidget())
        EditWidget()->copy();
}

void TCustomEdit::CutToClipboard()
{
    if (EditWidget())
        EditWidget()->cut();
}

void TCustomEdit::PasteFromClipboard()
{
    if (EditWidget())
        EditWidget()->paste();
}

void TCustomEdit::Undo()
{
    if (EditWidget())
        EditWidget()->undo();
}

bool TCustomEdit::CanUndo() const
{
    return EditWidget() && EditWidget()->isUndoAvailable();
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TEdit, TCustomEdit)

TEdit::TEdit(TComponent* owner) : TCustomEdit(owner) {}

// --- TCustomMemo ----------------------------------------------------------

const TClassInfo& TCustomMemo::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TCustomMemo>("TCustomMemo")
                                     .Parent<TCustomEdit>()
                                     .Factory<TComponent*>()
                                     .Property("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines)
                                     .Property("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars)
                                     .Default(TScrollStyle::ssNone)
                                     .Property("WantReturns", &TCustomMemo::WantReturns,
                                               &TCustomMemo::SetWantReturns)
                                     .Default(true)
                                     .Property("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs)
                                     .Default(false)
                                     .Property("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap)
                                     .Default(true));
    return info;
}

// The memo keeps its text twice, in FLines and in the widget. LinesChanged copies from the list to
// the widget, TextEdited copies the other way, and FSyncing stops one from setting off the other.
TCustomMemo::TCustomMemo(TComponent* owner)
    : TCustomEdit(owner, new TControlWidget<QPlainTextEdit>(this)), FLines(std::make_unique<TStringList>())
{
    SetBoundsInternal(0, 0, 185, 89);
    // Tab moves the focus on until SetWantTabs gives the key to the memo.
    MemoWidget()->setTabChangesFocus(true);
    FLines->OnChange = [this](TObject*) { LinesChanged(); };
    QObject::connect(MemoWidget(), &QPlainTextEdit::textChanged, MemoWidget(), [this] {
        GuardedCall([this] { TextEdited(); });
    });
}

TCustomMemo::~TCustomMemo()
{
    // The handler holds a pointer to this control, and the list outlives the destructor's body.
    // Clearing it keeps the list from calling into a control that is being taken down.
    FLines->OnChange = nullptr;
}

QPlainTextEdit* TCustomMemo::MemoWidget() const
{
    return dynamic_cast<QPlainTextEdit*>(Widget());
}

// Runs after a change to the list made in code. It reports Change but does not set the modified
// mark, which is kept for edits in the widget.
void TCustomMemo::LinesChanged()
{
    if (FSyncing || !MemoWidget())
        return;
    FSyncing = true;
    // setPlainText raises textChanged, which leads to TextEdited; FSyncing makes that return at
    // once.
    MemoWidget()->setPlainText(JoinLines(FLines.get()));
    FSyncing = false;
    Change();
}

// Runs after an edit in the widget and rebuilds the whole list from its text.
void TCustomMemo::TextEdited()
{
    if (FSyncing)
        return;
    // Filling the list triggers LinesChanged. Without the flag that would write the text back into
    // the widget, losing the cursor position and the undo history while the user types.
    FSyncing = true;
    FillLines(FLines.get(), MemoWidget()->toPlainText());
    FSyncing = false;
    SetModified(true);
    Change();
}

QString TCustomMemo::GetText() const
{
    return FLines->Text();
}

// Only the list is filled here; its OnChange brings the text to the widget through LinesChanged.
void TCustomMemo::SetText(const QString& value)
{
    FillLines(FLines.get(), value);
}

// A bar that is asked for is shown at all times. One that is not asked for still appears when the
// text needs it.
void TCustomMemo::SetScrollBars(TScrollStyle value)
{
    FScrollBars = value;
    const bool h = value == TScrollStyle::ssHorizontal || value == TScrollStyle::ssBoth;
    const bool v = value == TScrollStyle::ssVertical || value == TScrollStyle::ssBoth;
    MemoWidget()->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    MemoWidget()->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

void TCustomMemo::SetWordWrap(bool value)
{
    FWordWrap = value;
    MemoWidget()->setLineWrapMode(value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// The two settings are opposites: a memo that wants tabs must not let Tab move the focus.
void TCustomMemo::SetWantTabs(bool value)
{
    FWantTabs = value;
    MemoWidget()->setTabChangesFocus(!value);
}

// The base class stores the value but finds no QLineEdit to pass it to, so the memo's widget is
// set here.
void TCustomMemo::SetReadOnly(bool value)
{
    TCustomEdit::SetReadOnly(value);
    MemoWidget()->setReadOnly(value);
}

// With nothing selected, a text cursor's selection start is its position, so the memo needs no
// special case as the single-line edit does.
int TCustomMemo::SelStart() const
{
    return MemoWidget()->textCursor().selectionStart();
}

// textCursor returns a copy; the move takes effect only when the cursor is handed back with
// setTextCursor.
void TCustomMemo::SetSelStart(int value)
{
    QTextCursor c = MemoWidget()->textCursor();
    c.setPosition(value);
    MemoWidget()->setTextCursor(c);
}

int TCustomMemo::SelLength() const
{
    const QTextCursor c = MemoWidget()->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

// Selects the given number of characters from the present start. With 10 to 12 selected, a value
// of 5 selects 10 to 15.
void TCustomMemo::SetSelLength(int value)
{
    QTextCursor c = MemoWidget()->textCursor();
    const int start = c.selectionStart();
    // Drops the old selection and puts the anchor at its start; the next move keeps that anchor
    // and so spans the new range.
    c.setPosition(start);
    c.setPosition(start + value, QTextCursor::KeepAnchor);
    MemoWidget()->setTextCursor(c);
}

// Qt separates the paragraphs of a selection with U+2029; they are turned into newlines, as in the
// memo's own text.
QString TCustomMemo::SelText() const
{
    return MemoWidget()->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n'));
}

void TCustomMemo::SelectAll()
{
    MemoWidget()->selectAll();
}

void TCustomMemo::ClearSelection()
{
    MemoWidget()->textCursor().removeSelectedText();
}

void TCustomMemo::CopyToClipboard()
{
    MemoWidget()->copy();
}

void TCustomMemo::CutToClipboard()
{
    MemoWidget()->cut();
}

void TCustomMemo::PasteFromClipboard()
{
    MemoWidget()->paste();
}

void TCustomMemo::Undo()
{
    MemoWidget()->undo();
}

bool TCustomMemo::CanUndo() const
{
    return MemoWidget()->document()->isUndoAvailable();
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TMemo, TCustomMemo)

TMemo::TMemo(TComponent* owner) : TCustomMemo(owner) {}

// --- TCustomComboBox ------------------------------------------------------

const TClassInfo& TCustomComboBox::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TCustomComboBox>("TCustomComboBox")
            .Parent<TWinControl>()
            .Factory<TComponent*>()
            .Property("Color", &TControl::Color, &TControl::SetColor)
            .Property("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount)
            .Default(8)
            .Property("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex)
            .Property("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems)
            .Property("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted)
            .Default(false)
            .Property("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle)
            .Default(TComboBoxStyle::csDropDown)
            .Property("Text", &TControl::Text, &TControl::SetTextProperty)
            .Property("OnChange", &TCustomComboBox::OnChange, &TCustomComboBox::OnChange)
            .Property("OnSelect", &TCustomComboBox::OnSelect, &TCustomComboBox::OnSelect));
    return info;
}

// The items live in FItems, and the widget's entries are a copy rebuilt by ItemsChanged. Code has
// to change the list, not the widget.
TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner, new TControlWidget<QComboBox>(this)), FItems(std::make_unique<TStringList>())
{
    SetBoundsInternal(0, 0, 145, 23);
    SetTabStop(true);
    ComboWidget()->setFocusPolicy(Qt::StrongFocus);
    // A new QComboBox is not editable, so this call creates the line edit and hooks up its keys.
    SetStyle(TComboBoxStyle::csDropDown);
    FItems->OnChange = [this](TObject*) { ItemsChanged(); };
    // Qt raises activated only when the user picks an entry, even the one already chosen, so index
    // changes made in code do not get here. OnSelect comes before OnChange.
    QObject::connect(ComboWidget(), QOverload<int>::of(&QComboBox::activated), ComboWidget(), [this](int) {
        GuardedCall([this] {
            if (OnSelect)
                OnSelect(this);
            if (OnChange)
                OnChange(this);
        });
    });
    // Reports typing only. Text set by code or by picking an entry leaves the line edit
    // unmodified, so a pick is not reported twice, and FSyncing covers the control's own updates.
    QObject::connect(ComboWidget(), &QComboBox::editTextChanged, ComboWidget(), [this](const QString&) {
        if (!FSyncing && ComboWidget()->lineEdit() && ComboWidget()->lineEdit()->isModified())
            GuardedCall([this] {
                if (OnChange)
                    OnChange(this);
            });
    });
}

TCustomComboBox::~TCustomComboBox()
{
    // The handler refers to this control and must not run while the control is being destroyed.
    FItems->OnChange = nullptr;
}

QComboBox* TCustomComboBox::ComboWidget() const
{
    return static_cast<QComboBox*>(Widget());
}

// Rebuilds all entries after any change of the list. An editable box keeps its text; a plain
// drop-down list ends up with nothing chosen.
void TCustomComboBox::ItemsChanged()
{
    if (!ComboWidget())
        return;
    FSyncing = true;
    // Has to be read before clear. Filling an empty combo box makes Qt select its first entry, so
    // the text is put back at the end, or the index set to -1.
    const QString text = ComboWidget()->currentText();
    ComboWidget()->clear();
    for (int i = 0; i < FItems->Count(); ++i)
        ComboWidget()->addItem(FItems->Get(i));
    if (FStyle == TComboBoxStyle::csDropDownList)
        ComboWidget()->setCurrentIndex(-1);
    else
        ComboWidget()->setEditText(text);
    FSyncing = false;
}

// In an editable box Qt's current index can stay on an entry while the text says something else.
// With entry 0 being "a" and the text "x", this returns -1.
int TCustomComboBox::ItemIndex() const
{
    const int index = ComboWidget()->currentIndex();
    if (FStyle != TComboBoxStyle::csDropDownList && index >= 0
        && ComboWidget()->itemText(index) != ComboWidget()->currentText())
        return -1;
    return index;
}

// An index outside the list counts as no choice. The flag is raised, so a change made in code does
// not run OnChange.
void TCustomComboBox::SetItemIndex(int value)
{
    FSyncing = true;
    ComboWidget()->setCurrentIndex(value >= 0 && value < FItems->Count() ? value : -1);
    // Without an entry there is no text to show, so whatever was typed before is cleared too.
    if (value < 0 && ComboWidget()->isEditable())
        ComboWidget()->setEditText(QString());
    FSyncing = false;
}

// Two of the styles have a text field to type in; the others do not.
void TCustomComboBox::SetStyle(TComboBoxStyle value)
{
    FStyle = value;
    const bool editable = value == TComboBoxStyle::csDropDown || value == TComboBoxStyle::csSimple;
    // The widget is touched only when editability really changes. Qt creates a new line edit each
    // time it is switched on, so the key forwarding has to be set up again for that one.
    if (editable != ComboWidget()->isEditable()) {
        ComboWidget()->setEditable(editable);
        if (editable && ComboWidget()->lineEdit())
            ForwardKeysOf(ComboWidget()->lineEdit());
    }
}

// The stored value is kept as given, but the widget always gets at least one visible row.
void TCustomComboBox::SetDropDownCount(int value)
{
    FDropDownCount = value;
    ComboWidget()->setMaxVisibleItems(value > 0 ? value : 1);
}

QString TCustomComboBox::GetText() const
{
    return ComboWidget() ? ComboWidget()->currentText() : QString();
}

// An editable box takes any text and also selects the entry that equals it. A plain drop-down list
// can only show one of its entries, so an unknown text leaves nothing chosen.
void TCustomComboBox::SetText(const QString& value)
{
    FSyncing = true;
    if (ComboWidget()->isEditable()) {
        ComboWidget()->setEditText(value);
        const int index = FItems->IndexOf(value);
        // The entry counts only if it equals the value exactly. Should IndexOf find "abc" for
        // "ABC", the index is left alone and the text stays as given.
        if (index >= 0 && ComboWidget()->itemText(index) == value)
            ComboWidget()->setCurrentIndex(index);
        ComboWidget()->setEditText(value);
    } else {
        ComboWidget()->setCurrentIndex(FItems->IndexOf(value));
    }
    FSyncing = false;
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TComboBox, TCustomComboBox)

TComboBox::TComboBox(TComponent* owner) : TCustomComboBox(owner) {}

// --- TCustomListBox -------------------------------------------------------

const TClassInfo& TCustomListBox::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TCustomListBox>("TCustomListBox")
            .Parent<TWinControl>()
            .Factory<TComponent*>()
            .Property("Color", &TControl::Color, &TControl::SetColor)
            .Property("ItemIndex", &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex)
            .Property("Items", &TCustomListBox::Items, &TCustomListBox::SetItems)
            .Property("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect)
            .Default(false)
            .Property("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted)
            .Default(false)
            .Property("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle)
            .Default(TListBoxStyle::lbStandard)
            .Property("OnChange", &TCustomListBox::OnChange, &TCustomListBox::OnChange));
    return info;
}

namespace {

// Hands the painting of owner-drawn list items to the control.
class TListBoxItemDelegate : public QStyledItemDelegate
{
public:
    // The parent matters: Qt's setItemDelegate does not take ownership, so the delegate is deleted
    // as a child of the list widget.
    TListBoxItemDelegate(TCustomListBox* owner, QObject* parent) : QStyledItemDelegate(parent), FOwner(owner) {}
    // Not owned. The control's destructor sets it to null, and painting then falls back to Qt's
    // own.
    TCustomListBox* FOwner;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The style is read at every paint, so SetStyle needs only to ask for a repaint.
        if (!FOwner || FOwner->Style() == TListBoxStyle::lbStandard) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        TOwnerDrawState state;
        if (option.state & QStyle::State_Selected)
            state.Include(TOwnerDrawStateFlag::odSelected);
        if (option.state & QStyle::State_HasFocus)
            state.Include(TOwnerDrawStateFlag::odFocused);
        if (!(option.state & QStyle::State_Enabled))
            state.Include(TOwnerDrawStateFlag::odDisabled);
        // Qt goes on using this painter for the other rows, so whatever a handler sets on it is
        // undone by the restore below.
        painter->save();
        TCanvas canvas(painter);
        canvas.Font()->Assign(FOwner->Font());
        // The canvas exists only during this call. The control has it while DrawItem runs and
        // loses it right after, so drawing outside a paint finds no canvas.
        FOwner->SetCanvas(&canvas);
        TCustomListBox* owner = FOwner;
        const int row = index.row();
        const QRect rect = option.rect;
        GuardedCall([&] { owner->DrawItem(row, rect, state); });
        owner->SetCanvas(nullptr);
        painter->restore();
    }
};

} // namespace

void TCustomListBox::SetStyle(TListBoxStyle value)
{
    FStyle = value;
    if (ListWidget())
        ListWidget()->viewport()->update();
}

// An OnDrawItem handler replaces the default drawing completely, background included. Otherwise
// the row is filled and its text written in the colors that fit its selection.
void TCustomListBox::DrawItem(int index, const QRect& rect, TOwnerDrawState state)
{
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    // Stops when there is no canvas, that is outside a paint, or when the row has no string in the
    // list.
    if (!FCanvas || index < 0 || index >= FItems->Count())
        return;
    const bool selected = state.Contains(TOwnerDrawStateFlag::odSelected);
    FCanvas->Brush().Color = selected ? clHighlight : Color();
    FCanvas->FillRect(rect);
    FCanvas->Font()->SetColor(selected ? clHighlightText : clWindowText);
    // The background is already filled, so the text is written with a clear brush. The brush is
    // solid again afterwards for the next fill.
    FCanvas->Brush().Style = TBrushStyle::bsClear;
    FCanvas->TextOut(rect.left() + 2, rect.top(), FItems->Get(index));
    FCanvas->Brush().Style = TBrushStyle::bsSolid;
}

// As in the combo box, FItems holds the strings and the widget's rows are a copy rebuilt by
// ItemsChanged.
TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner, new TControlWidget<QListWidget>(this)), FItems(std::make_unique<TStringList>())
{
    SetBoundsInternal(0, 0, 121, 97);
    SetTabStop(true);
    ListWidget()->setFocusPolicy(Qt::StrongFocus);
    ListWidget()->setItemDelegate(new TListBoxItemDelegate(this, ListWidget()));
    FItems->OnChange = [this](TObject*) { ItemsChanged(); };
    // Moving to another row, by mouse or keyboard, runs OnChange and then Click. FSyncing keeps
    // rebuilds and SetItemIndex silent.
    QObject::connect(ListWidget(), &QListWidget::currentRowChanged, ListWidget(), [this](int) {
        if (!FSyncing)
            GuardedCall([this] {
                if (OnChange)
                    OnChange(this);
                Click();
            });
    });
}

TCustomListBox::~TCustomListBox()
{
    // The widget and its delegate still exist at this point, so the delegate must forget the
    // control before a late paint could reach it.
    if (ListWidget())
        if (auto* delegate = dynamic_cast<TListBoxItemDelegate*>(ListWidget()->itemDelegate()))
            delegate->FOwner = nullptr;
    FItems->OnChange = nullptr;
}

QListWidget* TCustomListBox::ListWidget() const
{
    return static_cast<QListWidget*>(Widget());
}

// Rebuilds all rows after any change of the list, without raising OnChange.
void TCustomListBox::ItemsChanged()
{
    if (!ListWidget())
        return;
    FSyncing = true;
    // Read before clear, which resets the current row.
    const int index = ListWidget()->currentRow();
    ListWidget()->clear();
    for (int i = 0; i < FItems->Count(); ++i)
        ListWidget()->addItem(FItems->Get(i));
    // The position is kept, not the string: row 1 stays current even if it now shows another text.
    // If row 4 was current and only three rows are left, none is.
    ListWidget()->setCurrentRow(index < FItems->Count() ? index : -1);
    FSyncing = false;
}

int TCustomListBox::ItemIndex() const
{
    return ListWidget()->currentRow();
}

// An index outside the list, such as -1, clears the current row. No OnChange or Click follows.
void TCustomListBox::SetItemIndex(int value)
{
    FSyncing = true;
    ListWidget()->setCurrentRow(value >= 0 && value < FItems->Count() ? value : -1);
    FSyncing = false;
}

void TCustomListBox::SetMultiSelect(bool value)
{
    FMultiSelect = value;
    ListWidget()->setSelectionMode(value ? QAbstractItemView::ExtendedSelection
                                         : QAbstractItemView::SingleSelection);
}

// Qt returns no item for an index out of range, and that becomes an EListError. SetSelected
// follows the same rule.
bool TCustomListBox::Selected(int index) const
{
    const QListWidgetItem* item = ListWidget()->item(index);
    if (!item)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return item->isSelected();
}

void TCustomListBox::SetSelected(int index, bool value)
{
    QListWidgetItem* item = ListWidget()->item(index);
    if (!item)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    item->setSelected(value);
}

int TCustomListBox::SelCount() const
{
    return int(ListWidget()->selectedItems().size());
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TListBox, TCustomListBox)

TListBox::TListBox(TComponent* owner) : TCustomListBox(owner) {}

// --- TCheckListBox --------------------------------------------------------

// Mouse presses land on the list's viewport, not on the list itself: they
// are shown to the control first, which may drop them.
class TCheckListBox::TPressFilter : public QObject
{
public:
    explicit TPressFilter(TCheckListBox* owner) : FOwner(owner) {}
    // Not owned; set to null by the control's destructor, after which events pass through
    // untouched.
    TCheckListBox* FOwner;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // All other events go on to the list unchanged.
        if (!FOwner || (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick))
            return false;
        auto* me = static_cast<QMouseEvent*>(e);
        TMouseButton button = TMouseButton::mbLeft;
        if (me->button() == Qt::RightButton)
            button = TMouseButton::mbRight;
        else if (me->button() == Qt::MiddleButton)
            button = TMouseButton::mbMiddle;
        const TShiftState shift = ShiftStateFromModifiers(me->modifiers());
        // Starts as true, so a press is held back only if ItemMouseDown returned false.
        bool pass = true;
        GuardedCall([&] {
            // A double click on the box toggles it a second time, as two presses would.
            pass = FOwner->ItemMouseDown(button, shift, int(me->position().x()), int(me->position().y()));
        });
        // For Qt, true means that the event is used up, hence the negation.
        return !pass;
    }
};

// Adds only the check event; the item properties come from the parent class.
const TClassInfo& TCheckListBox::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TCheckListBox>("TCheckListBox")
                                     .Parent<TCustomListBox>()
                                     .Factory<TComponent*>()
                                     .Property("OnClickCheck", &TCheckListBox::OnClickCheck,
                                               &TCheckListBox::OnClickCheck));
    return info;
}

TCheckListBox::TCheckListBox(TComponent* owner) : TCustomListBox(owner), FPressFilter(new TPressFilter(this))
{
    // The list widget becomes the filter's parent and deletes it. The filter is installed on the
    // viewport, so the coordinates it passes on are the viewport's, as ItemAtPos expects.
    FPressFilter->setParent(ListWidget());
    ListWidget()->viewport()->installEventFilter(FPressFilter);
}

TCheckListBox::~TCheckListBox()
{
    // The filter can outlive this object for as long as the widget does, so its pointer back is
    // cleared.
    if (FPressFilter)
        FPressFilter->FOwner = nullptr;
}

void TCheckListBox::ItemsChanged()
{
    // Check marks and enabled states stay with the item positions.
    TCustomListBox::ItemsChanged();
    // Marks of rows beyond the new count are lost, and new rows start unchecked and enabled. With
    // marks on rows 0 and 2 of three, deleting the first string leaves two rows, and row 0 is
    // still marked.
    const int count = Items()->Count();
    FChecked.resize(count, false);
    FEnabled.resize(count, true);
    if (!ListWidget())
        return;
    // The base class has just created new widget items, so every flag and mark has to be applied
    // again. The flags leave out user checking, so Qt does not flip a box by itself and Toggle
    // stays in charge.
    for (int i = 0; i < count; ++i)
        if (QListWidgetItem* item = ListWidget()->item(i)) {
            item->setFlags(FEnabled.at(i) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags);
            item->setCheckState(FChecked.at(i) ? Qt::Checked : Qt::Unchecked);
        }
}

// An index out of range reads as unchecked, whereas SetChecked throws for it.
bool TCheckListBox::Checked(int index) const
{
    return index >= 0 && index < FChecked.size() && FChecked.at(index);
}

// Stores the mark and shows it, without raising OnClickCheck; that event belongs to Toggle.
void TCheckListBox::SetChecked(int index, bool value)
{
    if (index < 0 || index >= Items()->Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    FChecked[index] = value;
    if (QListWidgetItem* item = ListWidget()->item(index))
        item->setCheckState(value ? Qt::Checked : Qt::Unchecked);
}

// Returns false for -1, so the mouse and key handlers can pass on "no item" without a test of
// their own.
bool TCheckListBox::ItemEnabled(int index) const
{
    return index >= 0 && index < FEnabled.size() && FEnabled.at(index);
}

void TCheckListBox::SetItemEnabled(int index, bool value)
{
    if (index < 0 || index >= Items()->Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    FEnabled[index] = value;
    if (QListWidgetItem* item = ListWidget()->item(index))
        item->setFlags(value ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags);
}

// Width of the strip that counts as the box: the indicator plus a margin on both sides. With an
// indicator of 13 and a focus margin of 2, that is 13 + 2 * 3 = 19.
int TCheckListBox::CheckWidth() const
{
    QStyle* style = ListWidget()->style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListWidget()) + 1;
    return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, ListWidget()) + 2 * margin;
}

// In viewport coordinates, so it moves with scrolling. An index without an item gives an empty
// rectangle.
QRect TCheckListBox::ItemRect(int index) const
{
    QListWidgetItem* item = ListWidget()->item(index);
    return item ? ListWidget()->visualItemRect(item) : QRect();
}

int TCheckListBox::ItemAtPos(int x, int y) const
{
    QListWidgetItem* item = ListWidget()->itemAt(x, y);
    return item ? ListWidget()->row(item) : -1;
}

// Tells whether x lies in the box strip of the item, at its left or, when mirrored, at its right.
// For an item from 0 to 99 and a strip of 19, that is 0 to 18, or 81 to 99 when mirrored.
bool TCheckListBox::OnCheckBox(int index, int x) const
{
    const QRect item = ItemRect(index);
    if (item.isEmpty())
        return false;
    // Uses left plus width because QRect's right() is one less than the true edge.
    if (UseRightToLeftAlignment())
        return x >= item.left() + item.width() - CheckWidth() && x < item.left() + item.width();
    return x >= item.left() && x - item.left() < CheckWidth();
}

// Space toggles the current item. The base class sees the key first and can take it away by
// changing it.
void TCheckListBox::KeyPress(QChar& key)
{
    TCustomListBox::KeyPress(key);
    if (key == QLatin1Char(' ')) {
        const int index = ItemIndex();
        if (ItemEnabled(index))
            Toggle(index);
        // Space is used up even when nothing was toggled, as on a disabled item or with no current
        // row.
        key = QChar(0);
    }
}

// Toggles an enabled item when the left button is pressed on its box. It returns true in all
// cases, so the list also handles the press and can select the row.
bool TCheckListBox::ItemMouseDown(TMouseButton button, const TShiftState&, int x, int y)
{
    const int index = ItemAtPos(x, y);
    if (button == TMouseButton::mbLeft && ItemEnabled(index) && OnCheckBox(index, x))
        Toggle(index);
    return true;
}

// The one way by which user input changes a mark: the state is stored first, so an OnClickCheck
// handler already reads the new value.
void TCheckListBox::Toggle(int index)
{
    SetChecked(index, !Checked(index));
    ClickCheck();
}

void TCheckListBox::ClickCheck()
{
    if (OnClickCheck)
        OnClickCheck(this);
}
