#pragma once

#include "Controls.h"

#include "StringList.h"

#include <QString>
#include <memory>

class QLabel;
class QPushButton;
class QCheckBox;
class QRadioButton;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QComboBox;
class QListWidget;

// The label: a caption that can name a control to focus (FocusControl).
class TCustomLabel : public TGraphicControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TCustomLabel(TComponent* owner);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* value);
    QLabel* LabelWidget() const;

protected:
public:
    QString GetText() const override;
    void SetText(const QString& value) override;
protected:
    void FontChanged() override;
    void Notification(TComponent* component, TOperation operation) override;
    bool HasPaint() const override { return bool(OnPaintCanvas); }
    // Fits the bounds to the caption when AutoSize.
    void AdjustBounds();
    // After a change of Alignment.
    virtual void AlignmentChanged() {}
    // A mirrored label writes left-aligned text at its right.
    void BiDiModeChanged() override;

private:
    void ApplyAlignment();

    bool FAutoSize = true;
    TAlignment FAlignment = TAlignment::taLeftJustify;
    TTextLayout FLayout = TTextLayout::tlTop;
    bool FWordWrap = false;
    bool FTransparent = true;
    TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel
{
    TAVORIN_CLASS_INFO

public:
    explicit TLabel(TComponent* owner);
};

class TButtonControl : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TButtonControl(TComponent* owner);

protected:
    TButtonControl(TComponent* owner, QWidget* widget);
};

// A push button: Default takes Enter, Cancel takes Esc; a ModalResult ends
// the modal form it is on.
class TButton : public TButtonControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TButton(TComponent* owner);

    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }

    void Click() override;
    bool DialogKey(TWord key) override;
    QPushButton* ButtonWidget() const;

protected:
public:
    QString GetText() const override;
    void SetText(const QString& value) override;
protected:
    void KeyDown(TWord& key, const TShiftState& shift) override;

private:
    bool FDefault = false;
    bool FCancel = false;
    TModalResult FModalResult = mrNone;
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
TAVORIN_ENUM_NAMES(TCheckBoxState, "cbUnchecked", "cbChecked", "cbGrayed");

class TCheckBox : public TButtonControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TCheckBox(TComponent* owner);

    bool Checked() const { return State() == TCheckBoxState::cbChecked; }
    void SetChecked(bool value) { SetState(value ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked); }
    TCheckBoxState State() const;
    void SetState(TCheckBoxState value);
    bool AllowGrayed() const;
    void SetAllowGrayed(bool value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    QCheckBox* CheckWidget() const;

protected:
public:
    QString GetText() const override;
    void SetText(const QString& value) override;
protected:
    void ActionChange(TCustomAction* action) override;
    // The box stands at the left of the caption for right alignment, at
    // its right for left alignment; a mirrored check box changes the sides.
    Qt::LayoutDirection BiDiLayoutDirection() const override;

private:
    TAlignment FAlignment = TAlignment::taRightJustify;
    bool FSetting = false;
};

class TRadioButton : public TButtonControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TRadioButton(TComponent* owner);

    bool Checked() const;
    void SetChecked(bool value);
    QRadioButton* RadioWidget() const;

protected:
public:
    QString GetText() const override;
    void SetText(const QString& value) override;
protected:

private:
    bool FSetting = false;
};

class TCustomGroupBox : public TCustomControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TCustomGroupBox(TComponent* owner);
    QGroupBox* GroupWidget() const;

protected:
public:
    QString GetText() const override;
    void SetText(const QString& value) override;
protected:
    void AdjustClientRect(QRect& rect) const override;
    bool HasPaint() const override { return bool(OnPaintCanvas); }
};

class TGroupBox : public TCustomGroupBox
{
    TAVORIN_CLASS_INFO

public:
    explicit TGroupBox(TComponent* owner);
};

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
TAVORIN_ENUM_NAMES(TEditCharCase, "ecNormal", "ecUpperCase", "ecLowerCase");

// A single-line text.
class TCustomEdit : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TCustomEdit(TComponent* owner);

    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    bool ReadOnly() const { return FReadOnly; }
    virtual void SetReadOnly(bool value);
    QChar PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(QChar value);
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }
    // 0-based start and length of the selection.
    virtual int SelStart() const;
    virtual void SetSelStart(int value);
    virtual int SelLength() const;
    virtual void SetSelLength(int value);
    virtual QString SelText() const;
    virtual void SelectAll();
    virtual void ClearSelection();
    virtual void CopyToClipboard();
    virtual void CutToClipboard();
    virtual void PasteFromClipboard();
    virtual void Undo();
    virtual bool CanUndo() const;
    virtual void Clear() { SetText(QString()); }

    TNotifyEvent OnChange;
    QLineEdit* EditWidget() const;

protected:
    TCustomEdit(TComponent* owner, QWidget* widget);
public:
    QString GetText() const override;
    void SetText(const QString& value) override;
protected:
    void KeyPress(QChar& key) override;
    virtual void Change();

    bool FSettingText = false;

private:
    int FMaxLength = 0;
    bool FReadOnly = false;
    QChar FPasswordChar;
    TEditCharCase FCharCase = TEditCharCase::ecNormal;
    TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
    bool FModified = false;
};

class TEdit : public TCustomEdit
{
    TAVORIN_CLASS_INFO

public:
    explicit TEdit(TComponent* owner);
};

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
TAVORIN_ENUM_NAMES(TScrollStyle, "ssNone", "ssHorizontal", "ssVertical", "ssBoth");

// A multi-line text; Lines follows the text both ways.
class TCustomMemo : public TCustomEdit
{
    TAVORIN_CLASS_INFO

public:
    explicit TCustomMemo(TComponent* owner);
    ~TCustomMemo() override;

    TStrings* Lines() const { return FLines.get(); }
    void SetLines(TStrings* value) { FLines->Assign(value); }
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool value) { FWantReturns = value; }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool value);
    bool WantsReturn() const override { return FWantReturns; }
    void SetReadOnly(bool value) override;

    int SelStart() const override;
    void SetSelStart(int value) override;
    int SelLength() const override;
    void SetSelLength(int value) override;
    QString SelText() const override;
    void SelectAll() override;
    void ClearSelection() override;
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    void Undo() override;
    bool CanUndo() const override;
    QPlainTextEdit* MemoWidget() const;

protected:
public:
    QString GetText() const override;
    void SetText(const QString& value) override;
protected:

private:
    void LinesChanged();
    void TextEdited();

    std::unique_ptr<TStringList> FLines;
    TScrollStyle FScrollBars = TScrollStyle::ssNone;
    bool FWordWrap = true;
    bool FWantReturns = true;
    bool FWantTabs = false;
    bool FSyncing = false;
};

class TMemo : public TCustomMemo
{
    TAVORIN_CLASS_INFO

public:
    explicit TMemo(TComponent* owner);
};

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
TAVORIN_ENUM_NAMES(TComboBoxStyle, "csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed",
                   "csOwnerDrawVariable");

class TCustomComboBox : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TCustomComboBox(TComponent* owner);
    ~TCustomComboBox() override;

    TStrings* Items() const { return FItems.get(); }
    void SetItems(TStrings* value) { FItems->Assign(value); }
    int ItemIndex() const;
    void SetItemIndex(int value);
    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle value);
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int value);
    bool Sorted() const { return FItems->Sorted(); }
    void SetSorted(bool value) { FItems->SetSorted(value); }
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value) { FCharCase = value; }

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    QComboBox* ComboWidget() const;

protected:
public:
    QString GetText() const override;
    void SetText(const QString& value) override;
protected:
    // The items were changed: the widget's rows are built again.
    virtual void ItemsChanged();

private:

    std::unique_ptr<TStringList> FItems;
    TComboBoxStyle FStyle = TComboBoxStyle::csDropDown;
    int FDropDownCount = 8;
    TEditCharCase FCharCase = TEditCharCase::ecNormal;
    bool FSyncing = false;
};

class TComboBox : public TCustomComboBox
{
    TAVORIN_CLASS_INFO

public:
    explicit TComboBox(TComponent* owner);
};

enum class TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
TAVORIN_ENUM_NAMES(TListBoxStyle, "lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable");
enum class TOwnerDrawStateFlag { odSelected, odGrayed, odDisabled, odChecked, odFocused };
TAVORIN_ENUM_NAMES(TOwnerDrawStateFlag, "odSelected", "odGrayed", "odDisabled", "odChecked", "odFocused");
using TOwnerDrawState = TSet<TOwnerDrawStateFlag>;
class TCanvas;
class TWinControl;
using TDrawItemEvent = std::function<void(TWinControl* control, int index, const QRect& rect, TOwnerDrawState state)>;

class TCustomListBox : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TCustomListBox(TComponent* owner);
    ~TCustomListBox() override;

    // Owner-drawn styles paint every item through DrawItem.
    TListBoxStyle Style() const { return FStyle; }
    void SetStyle(TListBoxStyle value);
    // The canvas of the item being drawn; nullptr outside the drawing.
    TCanvas* Canvas() const { return FCanvas; }
    void SetCanvas(TCanvas* canvas) { FCanvas = canvas; }
    // OnDrawItem when assigned, otherwise the platform's drawing: the item's
    // background (highlighted when selected) and its text.
    virtual void DrawItem(int index, const QRect& rect, TOwnerDrawState state);
    TDrawItemEvent OnDrawItem;

    TStrings* Items() const { return FItems.get(); }
    void SetItems(TStrings* value) { FItems->Assign(value); }
    int ItemIndex() const;
    void SetItemIndex(int value);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool value);
    bool Selected(int index) const;
    void SetSelected(int index, bool value);
    int SelCount() const;
    bool Sorted() const { return FItems->Sorted(); }
    void SetSorted(bool value) { FItems->SetSorted(value); }
    int Count() const { return FItems->Count(); }
    void Clear() { FItems->Clear(); }

    TNotifyEvent OnChange;
    QListWidget* ListWidget() const;

protected:
    // The items were changed: the widget's rows are built again.
    virtual void ItemsChanged();

private:
    std::unique_ptr<TStringList> FItems;
    TListBoxStyle FStyle = TListBoxStyle::lbStandard;
    TCanvas* FCanvas = nullptr;
    bool FMultiSelect = false;
    bool FSyncing = false;
};

class TListBox : public TCustomListBox
{
    TAVORIN_CLASS_INFO

public:
    explicit TListBox(TComponent* owner);
};

// A list box whose items carry a check mark (at their right when mirrored).
// A left press on an enabled item's check box and the Space key on the
// current item toggle it.
class TCheckListBox : public TCustomListBox
{
    TAVORIN_CLASS_INFO

public:
    explicit TCheckListBox(TComponent* owner);
    ~TCheckListBox() override;

    bool Checked(int index) const;
    void SetChecked(int index, bool value);
    bool ItemEnabled(int index) const;
    void SetItemEnabled(int index, bool value);
    // The width of the check box at the start of every item.
    int CheckWidth() const;
    // The item's rectangle in the control's client coordinates; empty when
    // there is no such item.
    QRect ItemRect(int index) const;
    // The item at a client point; -1 for none.
    int ItemAtPos(int x, int y) const;
    // Whether a client x lies on the item's check box: its first CheckWidth
    // pixels, or its last ones under right-to-left alignment.
    bool OnCheckBox(int index, int x) const;

    // After the user toggled a check mark.
    TNotifyEvent OnClickCheck;

protected:
    void ItemsChanged() override;
    void KeyPress(QChar& key) override;
    // A mouse press on the items, before the list sees it; false drops it.
    virtual bool ItemMouseDown(TMouseButton button, const TShiftState& shift, int x, int y);
    virtual void ClickCheck();

private:
    void Toggle(int index);
    class TPressFilter;
    TPressFilter* FPressFilter = nullptr;
    QList<bool> FChecked;
    QList<bool> FEnabled;
};
