#pragma once

#include "PzXLayoutBase.h"

#include "PzClasses.h"

#include "Colors.h"
#include "Set.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class TClassInfo;
class TControl;
class TCustomImageList;
class TField;
class TPzXGroupBox;
class TPzXMenuItem;
class TPzXPopupMenu;
class TWinControl;

// How the edit panel places its controls: by the stored layout, in rows
// that wrap at the panel's width, in columns that wrap at its height, in
// one row or in one column.
enum class TPzXMultiEditLayout { meCustomLayout, meHorizontal, meVertical, meSingleLine, meSingleColumn };
TAVORIN_ENUM_NAMES(TPzXMultiEditLayout, "meCustomLayout", "meHorizontal", "meVertical", "meSingleLine",
                   "meSingleColumn");

// The numeric fields that get a number box instead of a currency edit.
enum class TNumberBoxEditorOption { nbInteger, nbSmallInt, nbCurrency, nbFloat };
TAVORIN_ENUM_NAMES(TNumberBoxEditorOption, "nbInteger", "nbSmallInt", "nbCurrency", "nbFloat");
using TNumberBoxEditorOptions = TSet<TNumberBoxEditorOption>;

using TControlFieldNotifyEvent = std::function<void(TObject* sender, TField* field)>;
using TControlFieldGetRefDescEvent =
    std::function<void(TObject* sender, TField* field, const QString& id, QString& description)>;
using TPzCustomLayoutEvent = std::function<void(TObject* sender, QString& layoutText)>;
using TSetFlagFieldEvent = std::function<void(TObject* sender, TField* field, bool& flag)>;
using TControlFieldEvent = std::function<void(TObject* sender, TControl* control, TField* relatedField)>;

// Unit-wide defaults that every new panel copies.
extern TColor DefaultRequiredFieldColor;
extern TColor DefaultEditFieldColor;
extern TColor DefaultReadOnlyFieldColor;
extern bool DefaultUseReferenceButtons;
extern TNumberBoxEditorOptions DefaultNumberBoxEditorOptions;

class TPzXDBCustomMultiEdit;

// The class of the control the panel builds for a field (the first rule
// that matches); nullptr without a field. `layoutItem` may be nullptr.
const TClassInfo* GetEditControlClass(TField* field, TPzXDBCustomMultiEdit* panel, const TPzLayoutInfo* layoutItem,
                                      const TNumberBoxEditorOptions& numberBoxEditorOptions);

// The edit panel: one labelled edit control for every field of its data
// set (or of its custom layout), coloured by the field's state, placed by
// the layout or by one of four flowing arrangements. It rebuilds itself
// when its data set opens with new fields and re-arranges itself when a
// size, margin, colour or caption setting changes.
//
// Hosts use: SetDataSource, Layout / CustomLayout / LayoutName,
// RecreateLayout (build) and RefreshLayout (place again), the focus and
// lookup helpers, and Fpm, the pop-up menu with the fields-layout item
// (not attached: a host that wants it sets it as PopupMenu).
class TPzXDBCustomMultiEdit : public TPzXDBMultiControls
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXDBCustomMultiEdit(TComponent* owner);
    ~TPzXDBCustomMultiEdit() override;

    TPzXMultiEditLayout Layout() const { return FLayout; }
    void SetLayout(TPzXMultiEditLayout value);
    TPzCustomLayout* CustomLayout() const { return FCustomLayout.get(); }
    // Copies the text (through OnAssignCustomLayout), switches to
    // meCustomLayout when that text is not empty, then builds the controls.
    void SetCustomLayout(const TPzCustomLayout* value);
    const QString& LayoutName() const { return FLayoutName; }
    void SetLayoutName(const QString& value) { FLayoutName = value; }
    bool DisplayCaptions() const { return FDisplayCaptions; }
    void SetDisplayCaptions(bool value) { SetAndArrange(FDisplayCaptions, value); }
    int MinOffsetWidth() const { return FMinOffsetWidth; }
    void SetMinOffsetWidth(int value) { SetAndArrange(FMinOffsetWidth, value); }
    int MaxEditControlWidth() const { return FMaxEditControlWidth; }
    void SetMaxEditControlWidth(int value) { SetAndArrange(FMaxEditControlWidth, value); }
    int Margin() const { return FMargin; }
    void SetMargin(int value) { SetAndArrange(FMargin, value); }
    int InnerMargin() const { return FInnerMargin; }
    void SetInnerMargin(int value) { SetAndArrange(FInnerMargin, value); }
    int VertPixelSpacing() const { return FVertPixelSpacing; }
    void SetVertPixelSpacing(int value) { SetAndArrange(FVertPixelSpacing, value); }
    // The colour getters resolve the values through the active style.
    TColor RequiredFieldColor() const;
    void SetRequiredFieldColor(TColor value) { SetAndArrange(FRequiredFieldColor, value); }
    TColor EditFieldColor() const;
    void SetEditFieldColor(TColor value) { SetAndArrange(FEditFieldColor, value); }
    TColor ReadOnlyFieldColor() const;
    void SetReadOnlyFieldColor(TColor value) { SetAndArrange(FReadOnlyFieldColor, value); }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    const TNumberBoxEditorOptions& NumberBoxEditorOptions() const { return FNumberBoxEditorOptions; }
    void SetNumberBoxEditorOptions(const TNumberBoxEditorOptions& value);
    bool UseReferenceButtons() const { return FUseReferenceButtons; }
    void SetUseReferenceButtons(bool value);
    TCustomImageList* IconFontsImageList() const { return FIconFontsImageList; }
    void SetIconFontsImageList(TCustomImageList* value);
    const QString& BackgroundBitmapfileName() const { return FBackgroundBitmapfileName; }
    void SetBackgroundBitmapfileName(const QString& value) { FBackgroundBitmapfileName = value; }

    // The edit controls and group boxes, in building order.
    const QList<TControl*>& ControlList() const { return FControlList; }
    int EditAreaWidth() const { return FMargin + FEditAreaWidth; }
    int EditAreaHeight() const { return FMargin + FEditAreaHeight; }
    void GetEditAreaDimension(int& areaWidth, int& areaHeight) const;
    // The fields without a control, joined by ";".
    const QString& ExcludedFields() const { return FExcludedFields; }

    void SetDataSource(TDataSource* value) override;
    // The panel's own click: a handler assigned here runs after the first
    // control that can take the focus got it (when no control had it).
    void SetOnClick(const TNotifyEvent& handler);
    // Re-hooks the button clicks of every control.
    void SetOnButtonEditClick(const TControlFieldNotifyEvent& handler);

    void RecreateLayout() { CreateControls(); }
    void RefreshLayout() { ArrangeControls(); }
    // Places the controls, or builds the standard layout first when the
    // panel is in custom mode without any layout item.
    void UpdateLayout();
    void CreateStandardLayout(TPzXLabelPosition labelPosition, TAlignment captionAlignment, int captionWidth);
    void CreateStandardLayoutForFields(const QString& fieldList, TPzXLabelPosition labelPosition,
                                       TAlignment captionAlignment, int captionWidth, QChar delimiter);
    // The layout stored in the default dictionary for the data set's class
    // (kind "M"); false when there is none. A stored text that does not
    // parse raises, naming its line, the layout code and the class, and
    // the panel keeps its layout.
    bool LoadDictionaryLayout();
    void SaveDictionaryLayout();
    void ClearLayoutAndControls();

    bool SetFocusByField(TField* field) override;
    bool SetFocusByFieldName(const QString& fieldName);
    bool SetFocusEdit();
    bool SetFocusEditControl(int firstControlPos, bool noTabStop);
    TWinControl* GetFocusedEditControl() const;
    TField* GetFocusedField() const;
    TControl* GetEditControl(int pos) const;
    int EditControlCount() const { return int(FControlList.size()); }
    TControl* GetEditControlByField(const TField* field) const;
    TControl* GetEditControlByFieldName(const QString& fieldName) const;
    void SetEditColorByField(const TField* field, TColor bgColor);
    void SetEditColorByFieldName(const QString& fieldName, TColor bgColor);
    void SetEditReadOnly(TControl* editControl, bool isReadOnly);
    void SetEditReadOnlyByFieldName(const QString& fieldName, bool isReadOnly);
    TScrollBox* ScrollBox() { return this; }
    TScrollBox* InternalScrollBox() { return this; }
    // The field a control edits (its DataField in the data set).
    TField* GetControlField(TControl* control) const;

    void SetBounds(int left, int top, int width, int height) override;

    void CreateControls() override;
    void DestroyControls() override;
    void ArrangeControls() override;
    void ActiveChanged(bool active) override;
    void ClearEditControls() override;

    // The fields-layout menu item: the dialog on the data set, then a
    // rebuild when it ended with OK.
    void LayoutMenuItemClick();

    TControlFieldNotifyEvent OnButtonEditClick() const { return FOnButtonEditClick; }
    TControlFieldGetRefDescEvent OnGetReferenceDesc;
    TControlFieldNotifyEvent OnControlEnter;
    TControlFieldNotifyEvent OnControlExit;
    TNotifyEvent BeforeArrangeControls;
    TNotifyEvent AfterArrangeControls;
    TPzCustomLayoutEvent OnAssignCustomLayout;
    TSetFlagFieldEvent OnIsReferenceField;
    TControlFieldEvent OnAfterSetupControl;
    TControlFieldEvent OnSetControlAttributes;

    TPzXPopupMenu* Fpm = nullptr;
    TPzXMenuItem* miLayoutCampi = nullptr;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    template <class T>
    void SetAndArrange(T& member, const T& value)
    {
        if (member == value)
            return;
        member = value;
        ArrangeControls();
    }
    void CreateLayoutPopupMenu();
    bool ResolveDictionaryLayout(QString& className, QString& layoutCode) const;
    TPzXGroupBox* CreateGroupBox(const QString& caption, int top);
    void CreateEditControl(TField* field, TWinControl* parent);
    void HookControlEvents(TControl* control);
    void HookButtonClick(TControl* control);
    void ApplyFieldState(TControl* control, TField* field, TColor textColor);
    void ApplyReadOnlyToControls();
    void PanelClick();
    // Hides the panel for a rebuild; the host's own visibility comes back.
    void RestoreVisible(bool visible);

    TPzXMultiEditLayout FLayout = TPzXMultiEditLayout::meCustomLayout;
    std::unique_ptr<TPzCustomLayout> FCustomLayout;
    QString FLayoutName;
    bool FDisplayCaptions = true;
    int FMinOffsetWidth = 2;
    int FMaxEditControlWidth = 80;
    int FMargin = 8;
    int FInnerMargin = 4;
    int FVertPixelSpacing = 1;
    TColor FRequiredFieldColor;
    TColor FEditFieldColor;
    TColor FReadOnlyFieldColor;
    bool FReadOnly = false;
    TNumberBoxEditorOptions FNumberBoxEditorOptions;
    bool FUseReferenceButtons = false;
    TCustomImageList* FIconFontsImageList = nullptr;
    QString FBackgroundBitmapfileName;
    QList<TControl*> FControlList;
    QString FExcludedFields;
    int FLastWidth = -1;
    int FLastHeight = -1;
    int FEditAreaWidth = 0;
    int FEditAreaHeight = 0;
    QPoint FPopupPoint;
    TControlFieldNotifyEvent FOnButtonEditClick;
    TNotifyEvent FOnClickHandler;
};

// The published form of the edit panel.
class TPzXDBMultiEdit : public TPzXDBCustomMultiEdit
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXDBMultiEdit(TComponent* owner);
};
