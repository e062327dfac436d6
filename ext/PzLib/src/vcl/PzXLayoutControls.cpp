/*
 * Builds an edit control for each field of a data set and places the controls on a grid of
 * font-sized cells. GetEditControlClass picks the class, CreateControls fills FControlList,
 * ArrangeControls turns layout units into pixels, and ApplyFieldState sets colours and read-only
 * state during each arrangement. The layout items come from a given text, the dictionary or the
 * fields themselves. The updating guard makes nested rebuilds and arrangements return at once, so
 * a rebuild must release it before its closing ArrangeControls. The order of FControlList is the
 * order of placement, with a group box ahead of its members.
 */
#include "PzXLayoutControls.h"

#include "FPzXLayoutCampi.h"
#include "PzDBNumberBox.h"
#include "PzDbBlob.h"
#include "PzDbMultiValue.h"
#include "PzDbReferenceButtons.h"
#include "PzXButtonEdit.h"
#include "PzXCtrls.h"
#include "PzXCurrencyEdit.h"
#include "PzXDBCtrls.h"
#include "PzXDBCtrls2.h"
#include "PzXDbImage.h"
#include "PzXMenus.h"
#include "PzXTypInfo.h"
#include "PzXTypes.h"

#include "PzDbLib.h"
#include "PzDictionary.h"
#include "PzFields.h"
#include "PzLibMessages.h"
#include "PzTypInfo.h"

#include "DataSet.h"
#include "DataSource.h"
#include "Exceptions.h"
#include "Fields.h"
#include "Format.h"
#include "ImgList.h"
#include "Numbers.h"
#include "Reflection.h"
#include "Strings.h"
#include "Styles.h"

#include <QCursor>
#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

// Each new panel copies these values in its constructor. The colour getters consult them again
// later: without a style, a panel still holding clWindow as its edit colour follows a
// DefaultEditFieldColor that is changed after the panel was made.
TColor DefaultRequiredFieldColor = clInfoBk;
TColor DefaultEditFieldColor = clWindow;
TColor DefaultReadOnlyFieldColor = clWindow;
bool DefaultUseReferenceButtons = false;
TNumberBoxEditorOptions DefaultNumberBoxEditorOptions;

namespace {

const QString EditCaptionProperty = QStringLiteral("EditCaption");

bool IsPzStringKind(const TField* field)
{
    return dynamic_cast<const TPzStringField*>(field) || dynamic_cast<const TPzWideStringField*>(field);
}

bool IsPzMemoKind(const TField* field)
{
    return dynamic_cast<const TPzMemoField*>(field) || dynamic_cast<const TPzWideMemoField*>(field);
}

const TClassInfo* BlobControlClass()
{
    return &TPzDbBlob::ClassInfo();
}

bool IsBlobControl(const TControl* control)
{
    return dynamic_cast<const TPzDbBlob*>(control) != nullptr;
}

bool IsIntegerOption(const TField* field)
{
    // The 32-bit integer field and its narrower kinds; not 64-bit or unsigned 32-bit.
    return dynamic_cast<const TIntegerField*>(field) && !dynamic_cast<const TLargeintField*>(field)
        && !dynamic_cast<const TLongWordField*>(field);
}

// These controls get three more cells of width in step f of the arrangement. TPzDbReferenceButtons
// is left out because its width is fixed there.
bool NeedsButtonRoom(const TControl* control)
{
    return dynamic_cast<const TPzXDBButtonEdit*>(control) || dynamic_cast<const TCustomComboBox*>(control)
        || dynamic_cast<const TPzDBNumberBox*>(control);
}

// Rests on the order of the enum: every value from lpLeftTop on counts as beside the edit and gets
// a label of fixed width, so a new value must be declared on the right side of lpLeftTop.
bool IsSidePosition(TPzXLabelPosition position)
{
    return int(position) >= int(TPzXLabelPosition::lpLeftTop);
}

TEditCharCase ToEditCharCase(TPzCharCase value)
{
    switch (value) {
    case TPzCharCase::ccUpperCase:
        return TEditCharCase::ecUpperCase;
    case TPzCharCase::ccLowerCase:
        return TEditCharCase::ecLowerCase;
    default:
        return TEditCharCase::ecNormal;
    }
}

int CeilDiv(int value, int divisor)
{
    // Rounds up so that a partly used cell counts whole: 17 pixels over 8 give (17 + 7) / 8 = 3
    // cells, and 16 give 2. A divisor of zero or less returns the value unchanged instead of
    // dividing.
    return divisor <= 0 ? value : (value + divisor - 1) / divisor;
}

// A position text of a layout item: an integer, or a signed number added
// to `relativeBase`.
int LayoutPosition(const QString& text, int relativeBase, const TField* field, const TPzLayoutInfo* item,
                   const char* what)
{
    const QString trimmed = text.trimmed();
    int value = 0;
    bool ok = false;
    // A leading sign always means relative. With a base of 10, "+2" gives 12, "-3" gives 7 and
    // "+0" the base itself, while a plain "10" is absolute. A negative absolute position therefore
    // cannot be written.
    if (trimmed.startsWith(QLatin1Char('+')) || trimmed.startsWith(QLatin1Char('-'))) {
        const QString digits = trimmed.mid(1);
        // A second sign is refused here because the integer parser would accept it: "+-3" would
        // otherwise pass as -3.
        ok = !digits.startsWith(QLatin1Char('+')) && !digits.startsWith(QLatin1Char('-'))
            && TryStrToInt(digits, value);
        if (trimmed.startsWith(QLatin1Char('-')))
            value = -value;
        value += relativeBase;
    } else {
        ok = TryStrToInt(trimmed, value);
    }
    if (!ok)
        throw EConvertError(Format(QStringLiteral("'%s' is not a valid integer value: %s of field %s, layout item %d"),
                                   {text, QString::fromLatin1(what), field->FieldName(), item->index}));
    return value;
}

// Place and size of the control laid out last, in layout units and not pixels. It is zeroed at
// each group box, so a relative position in the group's first item counts from 0.
struct TPlaced
{
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
};

} // namespace

// The first matching test wins, so the order of the tests is part of the rule: a lookup field gets
// the lookup combo whatever its type, and a reference is recognised before the extended types and
// the numeric kinds. Panel and layoutItem may be null, which only rules out the choices that need
// them. The result is null for a null field alone.
const TClassInfo* GetEditControlClass(TField* field, TPzXDBCustomMultiEdit* panel, const TPzLayoutInfo* layoutItem,
                                      const TNumberBoxEditorOptions& options)
{
    if (!field)
        return nullptr;
    bool referenceFlag = false;
    // The handler can make a field count as a reference that IsReferenceField does not know. It
    // has no effect on lookup and boolean fields, which are decided before the flag is read.
    if (panel && panel->OnIsReferenceField)
        panel->OnIsReferenceField(panel, field, referenceFlag);
    const TExtFieldType ext = GetFieldExtFieldType(field);
    if (field->Lookup())
        return &TPzXDBLookupComboBox::ClassInfo();
    if (dynamic_cast<TBooleanField*>(field))
        return &TPzXDBCheckBox::ClassInfo();
    if (IsReferenceField(field) || referenceFlag) {
        // An explicit width of 0 asks for buttons without a text part. An automatic width is -1,
        // so it does not match and the field gets the button edit.
        if (layoutItem && layoutItem->Width == 0 && panel && panel->UseReferenceButtons())
            return &TPzDbReferenceButtons::ClassInfo();
        return &TPzXDBButtonEdit::ClassInfo();
    }
    if (ext == TExtFieldType::xftComboBox)
        return &TPzXDBComboBox::ClassInfo();
    if (ext == TExtFieldType::xftRadioGroup)
        return &TPzXDBRadioGroup::ClassInfo();
    if (ext == TExtFieldType::xftColorBox)
        return &TPzXDBComboBox::ClassInfo();
    if (ext == TExtFieldType::xftImageLink)
        return &TPzXDbImageLink::ClassInfo();
    if (IsForColorField(field))
        return &TPzXDBButtonEdit::ClassInfo();
    if (IsMultiValueReferenceField(field))
        return &TPzDbMultiValue::ClassInfo();
    // Must come before the general numeric test below, which would take these fields first. A
    // numeric kind whose option is off falls through to it and gets the currency edit.
    if ((options.Contains(TNumberBoxEditorOption::nbSmallInt) && dynamic_cast<TSmallintField*>(field))
        || (options.Contains(TNumberBoxEditorOption::nbInteger) && IsIntegerOption(field))
        || (options.Contains(TNumberBoxEditorOption::nbCurrency)
            && (dynamic_cast<TCurrencyField*>(field) || dynamic_cast<TBCDField*>(field)
                || dynamic_cast<TFMTBCDField*>(field)))
        || (options.Contains(TNumberBoxEditorOption::nbFloat) && dynamic_cast<TFloatField*>(field)))
        return &TPzDBNumberBox::ClassInfo();
    if (dynamic_cast<TNumericField*>(field))
        return &TPzXDBCurrencyEdit::ClassInfo();
    if (IsDateTypeField(field) || ext == TExtFieldType::xftFileName || ext == TExtFieldType::xftDirectory)
        return &TPzXDBButtonEdit::ClassInfo();
    if (IsPzMemoKind(field)) {
        switch (GetFieldExtMemoFieldType(field)) {
        case TExtMemoFieldType::mftHTML:
            // Without a registered viewer the HTML text is still editable, as plain text in a
            // memo.
            if (TPzDbBlob::IsHTMLViewerRegistered())
                return BlobControlClass();
            return &TPzXDBMemo::ClassInfo();
        case TExtMemoFieldType::mftRichText:
            return &TPzXDBRichEdit::ClassInfo();
        default:
            return &TPzXDBMemo::ClassInfo();
        }
    }
    // A string field becomes a memo only when its layout item asks for more than one row: height 3
    // gives a memo, while 1 or the automatic -1 goes on to the plain edit. Wide memos are kept out
    // of this test and go on to the blob test.
    if ((dynamic_cast<TMemoField*>(field) && !dynamic_cast<TWideMemoField*>(field))
        || (dynamic_cast<TStringField*>(field) && layoutItem && layoutItem->Height > 1))
        return &TPzXDBMemo::ClassInfo();
    if (dynamic_cast<TBlobField*>(field))
        return BlobControlClass();
    return &TPzXDBEdit::ClassInfo();
}

// ---------------------------------------------------------------------------

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzXDBCustomMultiEdit, TPzXDBMultiControls)

TPzXDBCustomMultiEdit::TPzXDBCustomMultiEdit(TComponent* owner)
    : TPzXDBMultiControls(owner), FCustomLayout(std::make_unique<TPzCustomLayout>()),
      FRequiredFieldColor(DefaultRequiredFieldColor), FEditFieldColor(DefaultEditFieldColor),
      FReadOnlyFieldColor(DefaultReadOnlyFieldColor), FNumberBoxEditorOptions(DefaultNumberBoxEditorOptions),
      FUseReferenceButtons(DefaultUseReferenceButtons)
{
    CreateLayoutPopupMenu();
}

TPzXDBCustomMultiEdit::~TPzXDBCustomMultiEdit()
{
    // Has to run in this destructor: BeginDestroy calls the virtual DestroyControls, and once this
    // level is gone the call would reach the empty base version and FControlList would not be
    // emptied.
    BeginDestroy();
}

void TPzXDBCustomMultiEdit::CreateLayoutPopupMenu()
{
    Fpm = new TPzXPopupMenu(this);
    // The place is stored when the menu opens, because by the time the item is clicked the cursor
    // has moved. LayoutMenuItemClick hands it to the layout editor.
    Fpm->OnPopup = [this](TObject*) { FPopupPoint = QCursor::pos(); };
    miLayoutCampi = new TPzXMenuItem(this);
    miLayoutCampi->SetCaption(PzLibMessages::LAYOUT_CAMPI());
    miLayoutCampi->SetShortCut(TShortCut(scCtrl | VK_DELETE));
    miLayoutCampi->OnClick = [this](TObject*) { LayoutMenuItemClick(); };
    Fpm->Items()->Add(miLayoutCampi);
}

// --- Properties ------------------------------------------------------------

void TPzXDBCustomMultiEdit::SetLayout(TPzXMultiEditLayout value)
{
    if (value == FLayout)
        return;
    FLayout = value;
    if (value == TPzXMultiEditLayout::meCustomLayout) {
        ArrangeControls();
    } else {
        // Items left behind would still have an effect: CreateEditControl looks up the layout item
        // in every layout and passes it on, so an old height could still turn a string field into
        // a memo.
        FCustomLayout->Clear();
        RecreateLayout();
    }
}

void TPzXDBCustomMultiEdit::SetCustomLayout(const TPzCustomLayout* value)
{
    QString text = value ? value->Text() : QString();
    // Read before the event runs. A handler that fills in an empty text supplies the items, but
    // FLayout changes only when the caller itself gave a text.
    const bool given = !text.isEmpty();
    if (OnAssignCustomLayout)
        OnAssignCustomLayout(this, text);
    // Parsed apart first: a text that does not parse leaves the layout as it was.
    TPzCustomLayout parsed;
    parsed.SetText(text);
    FCustomLayout->Assign(&parsed);
    if (given)
        FLayout = TPzXMultiEditLayout::meCustomLayout;
    CreateControls();
}

TColor TPzXDBCustomMultiEdit::EditFieldColor() const
{
    // Under a style the panel's own edit colour is not consulted at all, unlike the read-only and
    // required colours, which give way to the theme only while they hold a default.
    if (!Designing() && TStyleManager::Enabled())
        return GetStyledColor(clWindow);
    return FEditFieldColor == clWindow ? DefaultEditFieldColor : FEditFieldColor;
}

TColor TPzXDBCustomMultiEdit::ReadOnlyFieldColor() const
{
    if (!Designing() && TStyleManager::Enabled()) {
        // Only an untouched colour is replaced by the theme's. A colour set on this panel that
        // differs from both clWindow and the library default is kept under a style too.
        if (FReadOnlyFieldColor == clWindow || FReadOnlyFieldColor == DefaultReadOnlyFieldColor) {
            TPzThemeAttribute* attributes = nullptr;
            GetThemeAttributes(TStyleManager::ActiveStyleName(), attributes);
            return attributes->EditReadonlyColor;
        }
        return FReadOnlyFieldColor;
    }
    return FReadOnlyFieldColor == clWindow ? DefaultReadOnlyFieldColor : FReadOnlyFieldColor;
}

TColor TPzXDBCustomMultiEdit::RequiredFieldColor() const
{
    if (!Designing() && TStyleManager::Enabled()) {
        // The same rule as for read-only fields, with clInfoBk as the value that stands for "not
        // set".
        if (FRequiredFieldColor == clInfoBk || FRequiredFieldColor == DefaultRequiredFieldColor) {
            TPzThemeAttribute* attributes = nullptr;
            GetThemeAttributes(TStyleManager::ActiveStyleName(), attributes);
            return attributes->EditRequiredColor;
        }
        return FRequiredFieldColor;
    }
    return FRequiredFieldColor == clInfoBk ? DefaultRequiredFieldColor : FRequiredFieldColor;
}

void TPzXDBCustomMultiEdit::SetReadOnly(bool value)
{
    FReadOnly = value;
    // There is no test for an unchanged value, so setting the same one again re-reads the editable
    // state of every field and refreshes the controls.
    ApplyReadOnlyToControls();
}

void TPzXDBCustomMultiEdit::SetNumberBoxEditorOptions(const TNumberBoxEditorOptions& value)
{
    if (value == FNumberBoxEditorOptions)
        return;
    FNumberBoxEditorOptions = value;
    ArrangeControls();
}

void TPzXDBCustomMultiEdit::SetUseReferenceButtons(bool value)
{
    if (value == FUseReferenceButtons)
        return;
    FUseReferenceButtons = value;
    // The switch changes the class that GetEditControlClass returns, so the controls must be made
    // anew; arranging would keep the old ones.
    CreateControls();
}

void TPzXDBCustomMultiEdit::SetIconFontsImageList(TCustomImageList* value)
{
    if (value == FIconFontsImageList)
        return;
    // The old list stops notifying before the new one is watched, so the panel is told only about
    // the list it holds.
    if (FIconFontsImageList)
        FIconFontsImageList->RemoveFreeNotification(this);
    FIconFontsImageList = value;
    if (value)
        value->FreeNotification(this);
    for (TControl* control : FControlList)
        if (auto* blob = dynamic_cast<TPzDbBlob*>(control))
            blob->SetIconFontsImageList(value);
}

void TPzXDBCustomMultiEdit::Notification(TComponent* component, TOperation operation)
{
    TPzXDBMultiControls::Notification(component, operation);
    if (operation != TOperation::opRemove)
        return;
    if (component == FIconFontsImageList) {
        // Cleared directly and not through the setter, which would call RemoveFreeNotification on
        // a list that is already being destroyed.
        FIconFontsImageList = nullptr;
        for (TControl* control : FControlList)
            if (auto* blob = dynamic_cast<TPzDbBlob*>(control); blob && blob->IconFontsImageList() == component)
                blob->SetIconFontsImageList(nullptr);
    }
    // A control freed by someone else leaves the list.
    if (auto* control = dynamic_cast<TControl*>(component))
        FControlList.removeAll(control);
}

void TPzXDBCustomMultiEdit::SetDataSource(TDataSource* value)
{
    TPzXDBMultiControls::SetDataSource(value);
    // Also reached with null from the base Notification when the data source is freed, which takes
    // the edits off it as well. The loop runs even if the base call found the source unchanged.
    for (TControl* control : FControlList) {
        auto edit = PzXEditControl(control);
        if (edit->HasDataSource())
            edit->SetDataSource(value);
    }
}

void TPzXDBCustomMultiEdit::SetOnClick(const TNotifyEvent& handler)
{
    FOnClickHandler = handler;
    // OnClick holds the panel's own step and the caller's handler is kept apart, so a click first
    // brings the focus into an edit and then reaches the handler. An empty handler still leaves
    // the focusing in place.
    OnClick = [this](TObject*) { PanelClick(); };
}

void TPzXDBCustomMultiEdit::SetOnButtonEditClick(const TControlFieldNotifyEvent& handler)
{
    FOnButtonEditClick = handler;
    // Controls built earlier need the hook too, since HookButtonClick installs nothing while no
    // handler is set.
    for (TControl* control : FControlList)
        if (dynamic_cast<TWinControl*>(control))
            HookButtonClick(control);
}

void TPzXDBCustomMultiEdit::PanelClick()
{
    // Passing true ignores tab stops. ApplyFieldState turns them off for read-only fields, so a
    // click can still give the focus to an edit on a panel that is read-only throughout.
    if (!GetFocusedEditControl())
        SetFocusEditControl(0, true);
    if (FOnClickHandler)
        FOnClickHandler(this);
}

// --- Layouts ---------------------------------------------------------------

void TPzXDBCustomMultiEdit::UpdateLayout()
{
    // Only a custom layout without items gets a generated one. With items present, or in a layout
    // that places fields by itself, the existing controls are arranged and the items stay as they
    // are.
    if (FLayout != TPzXMultiEditLayout::meCustomLayout || !FCustomLayout->isEmpty())
        ArrangeControls();
    else
        CreateStandardLayout(TPzXLabelPosition::lpLeftMiddle, TAlignment::taRightJustify, 25);
}

void TPzXDBCustomMultiEdit::CreateStandardLayout(TPzXLabelPosition labelPosition, TAlignment captionAlignment,
                                                 int captionWidth)
{
    if (!DataSource())
        return;
    // A layout stored in the dictionary comes first, and the caption arguments then have no
    // effect. They shape only the layout generated from the data set.
    if (!LoadDictionaryLayout())
        FCustomLayout->CreateLayoutFromDataSet(DataSource()->DataSet(), labelPosition, EditCaptionProperty,
                                               captionAlignment, captionWidth);
    CreateControls();
}

void TPzXDBCustomMultiEdit::CreateStandardLayoutForFields(const QString& fieldList, TPzXLabelPosition labelPosition,
                                                          TAlignment captionAlignment, int captionWidth,
                                                          QChar delimiter)
{
    if (!DataSource())
        return;
    // Here too a stored layout wins, and then the field list is not used either.
    if (!LoadDictionaryLayout())
        FCustomLayout->CreateLayoutFromFieldList(DataSource()->DataSet(), fieldList, delimiter, labelPosition,
                                                 EditCaptionProperty, captionAlignment, captionWidth);
    CreateControls();
}

bool TPzXDBCustomMultiEdit::ResolveDictionaryLayout(QString& className, QString& layoutCode) const
{
    TPzDictionary* dictionary = TPzDictionary::GetDefaultDictionary();
    if (!dictionary)
        return false;
    // At design time the dictionary is dropped and its path checked before each use, so that a
    // changed location is picked up without restarting.
    if (Designing()) {
        dictionary->Disconnect();
        dictionary->CheckPath();
    }
    dictionary->Connect(true);
    TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    // An empty class name goes to AdjustClassName as well, which may change it in place. If it
    // returns false there is no class to look a layout up for, and callers use the generated
    // layout or skip saving.
    className = dataSet ? GetStrPropIfExists(*dataSet, QStringLiteral("PzClassName")) : QString();
    if (!dictionary->AdjustClassName(className))
        return false;
    layoutCode = FLayoutName.isEmpty() ? TPzDictionary::GetCodiceLayoutMappaStd(className) : FLayoutName;
    return true;
}

bool TPzXDBCustomMultiEdit::LoadDictionaryLayout()
{
    QString className;
    QString layoutCode;
    if (!ResolveDictionaryLayout(className, layoutCode))
        return false;
    QString text;
    if (!TPzDictionary::GetDefaultDictionary()->GetStandardLayout(className, layoutCode, text))
        return false;
    // Parsed into a separate object, so a stored text that fails to parse leaves FCustomLayout
    // untouched.
    TPzCustomLayout parsed;
    const QString where = Format(QStringLiteral(" (layout %s of class %s)"), {layoutCode, className});
    try {
        parsed.SetText(text);
    } catch (const EPropertyError& e) {
        // Rethrown with the layout and class added. The two types are caught apart so that the
        // caller still receives the type that was raised.
        throw EPropertyError(e.Message() + where);
    } catch (const EConvertError& e) {
        throw EConvertError(e.Message() + where);
    }
    FCustomLayout->Assign(&parsed);
    return true;
}

void TPzXDBCustomMultiEdit::SaveDictionaryLayout()
{
    QString className;
    QString layoutCode;
    if (!ResolveDictionaryLayout(className, layoutCode))
        return;
    TPzDictionary::GetDefaultDictionary()->SaveStandardLayout(className, layoutCode, FCustomLayout->Text(),
                                                              QStringLiteral("M"));
}

void TPzXDBCustomMultiEdit::ClearLayoutAndControls()
{
    ClearEditControls();
    FCustomLayout->Clear();
}

// --- Focus and lookups -----------------------------------------------------

TField* TPzXDBCustomMultiEdit::GetControlField(TControl* control) const
{
    TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!dataSet || !control)
        return nullptr;
    // The field is looked up by name on each call instead of being kept with the control, so no
    // field pointer goes stale when the data set rebuilds its fields.
    const QString name = GetDataField(control);
    return name.isEmpty() ? nullptr : dataSet->FindField(name);
}

bool TPzXDBCustomMultiEdit::SetFocusByField(TField* field)
{
    if (!field)
        return false;
    bool result = false;
    // Walks the components the panel owns and goes on after a match, so with two controls on the
    // same field the last one able to take the focus keeps it. Names are compared without regard
    // to case.
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* control = dynamic_cast<TWinControl*>(Components(i));
        if (!control)
            continue;
        auto edit = PzXEditControl(control);
        if (edit->HasDataField() && SameText(edit->DataField(), field->FieldName()) && control->CanFocus()) {
            control->SetFocus();
            result = true;
        }
    }
    return result;
}

bool TPzXDBCustomMultiEdit::SetFocusByFieldName(const QString& fieldName)
{
    TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    return dataSet && SetFocusByField(dataSet->FindField(fieldName));
}

bool TPzXDBCustomMultiEdit::SetFocusEdit()
{
    for (int i = 0; i < EditControlCount(); ++i)
        if (SetFocusEditControl(i, false))
            return true;
    return false;
}

bool TPzXDBCustomMultiEdit::SetFocusEditControl(int firstControlPos, bool noTabStop)
{
    for (int i = std::max(0, firstControlPos); i < EditControlCount(); ++i) {
        auto* control = dynamic_cast<TWinControl*>(FControlList.at(i));
        // Group boxes are in the list but are no edits. With noTabStop false, read-only fields are
        // passed over as well, so SetFocusEdit lands on the first field that can be changed.
        if (control && !dynamic_cast<TPzXGroupBox*>(control) && control->CanFocus() && control->Visible()
            && (noTabStop || control->TabStop())) {
            control->SetFocus();
            return true;
        }
    }
    return false;
}

TWinControl* TPzXDBCustomMultiEdit::GetFocusedEditControl() const
{
    for (TControl* control : FControlList)
        if (auto* win = dynamic_cast<TWinControl*>(control); win && !dynamic_cast<TPzXGroupBox*>(win) && win->Focused())
            return win;
    return nullptr;
}

TField* TPzXDBCustomMultiEdit::GetFocusedField() const
{
    return GetControlField(GetFocusedEditControl());
}

TControl* TPzXDBCustomMultiEdit::GetEditControl(int pos) const
{
    return pos >= 0 && pos < EditControlCount() ? FControlList.at(pos) : nullptr;
}

TControl* TPzXDBCustomMultiEdit::GetEditControlByField(const TField* field) const
{
    if (!field)
        return nullptr;
    for (TControl* control : FControlList)
        if (!dynamic_cast<TPzXGroupBox*>(control) && SameText(GetDataField(control), field->FieldName()))
            return control;
    return nullptr;
}

TControl* TPzXDBCustomMultiEdit::GetEditControlByFieldName(const QString& fieldName) const
{
    TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    return dataSet ? GetEditControlByField(dataSet->FindField(fieldName)) : nullptr;
}

void TPzXDBCustomMultiEdit::SetEditColorByField(const TField* field, TColor bgColor)
{
    if (TControl* control = GetEditControlByField(field))
        control->SetColor(bgColor);
}

void TPzXDBCustomMultiEdit::SetEditColorByFieldName(const QString& fieldName, TColor bgColor)
{
    if (TControl* control = GetEditControlByFieldName(fieldName))
        control->SetColor(bgColor);
}

void TPzXDBCustomMultiEdit::SetEditReadOnly(TControl* editControl, bool isReadOnly)
{
    auto edit = PzXEditControl(editControl);
    if (edit->HasReadOnly())
        edit->SetReadOnly(isReadOnly);
}

void TPzXDBCustomMultiEdit::SetEditReadOnlyByFieldName(const QString& fieldName, bool isReadOnly)
{
    if (TControl* control = GetEditControlByFieldName(fieldName))
        SetEditReadOnly(control, isReadOnly);
}

void TPzXDBCustomMultiEdit::GetEditAreaDimension(int& areaWidth, int& areaHeight) const
{
    // The stored extent already starts from the left and top margins, so one more margin closes
    // the far side: a right edge at 300 with a margin of 8 gives 308.
    areaWidth = FMargin + FEditAreaWidth;
    areaHeight = FMargin + FEditAreaHeight;
}

void TPzXDBCustomMultiEdit::SetBounds(int left, int top, int width, int height)
{
    TPzXDBMultiControls::SetBounds(left, top, width, height);
    if (UpdatingControls())
        return;
    // Only these two layouts wrap at the panel's size. Comparing with the last size keeps a mere
    // move from arranging everything again. A resize seen under the guard is not remembered, so
    // the next call still counts it as a change.
    if (FLayout == TPzXMultiEditLayout::meHorizontal || FLayout == TPzXMultiEditLayout::meVertical) {
        if (width != FLastWidth || height != FLastHeight) {
            FLastWidth = width;
            FLastHeight = height;
            ArrangeControls();
        }
    }
}

// --- Building --------------------------------------------------------------

void TPzXDBCustomMultiEdit::RestoreVisible(bool visible)
{
    if (Visible() != visible)
        SetVisible(visible);
}

void TPzXDBCustomMultiEdit::DestroyControls()
{
    if (UpdatingControls())
        return;
    const bool visible = Visible();
    // Set before the first control is freed, so that events raised by the freeing cannot start a
    // rebuild or an arrangement over a half-emptied list.
    SetUpdatingControls(true);
    SetVisible(false);
    try {
        // Taken from the end because a group box stands before the edits it owns: they are freed
        // first, not along with the box. Each pointer leaves the list before the delete, so
        // Notification finds nothing more to remove.
        while (!FControlList.isEmpty())
            delete FControlList.takeLast();
    } catch (...) {
        SetUpdatingControls(false);
        RestoreVisible(visible);
        throw;
    }
    SetUpdatingControls(false);
    RestoreVisible(visible);
}

void TPzXDBCustomMultiEdit::ClearEditControls()
{
    if (!UpdatingControls())
        DestroyControls();
}

void TPzXDBCustomMultiEdit::CreateControls()
{
    if (Loading() || UpdatingControls())
        return;
    // The base version destroys the old controls. It must run before the guard is set, since
    // DestroyControls does nothing while the guard is held.
    TPzXDBMultiControls::CreateControls();
    const bool visible = Visible();
    SetVisible(false);
    SetUpdatingControls(true);
    // The order matters: ArrangeControls returns at once under the guard, so the guard goes first,
    // and the panel is shown again only when everything is in place.
    auto finish = [this, visible] {
        SetUpdatingControls(false);
        ArrangeControls();
        RestoreVisible(visible);
    };
    TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    // Without fields nothing is built, but the guard and the visibility still have to be restored.
    if (!dataSet || dataSet->Fields().Count() == 0) {
        finish();
        return;
    }
    try {
        FExcludedFields.clear();
        TWinControl* parent = this;
        if (FLayout == TPzXMultiEditLayout::meCustomLayout) {
            int groupTop = 1;
            for (int i = 0; i < FCustomLayout->ItemCount(); ++i) {
                const TPzLayoutInfo* item = FCustomLayout->GetLayoutItem(i);
                // The field test comes first, so a line becomes a group only if its text names no
                // field. A line that is neither is skipped. Controls made after a group line go
                // into that box until the next one.
                if (TField* field = dataSet->FindField(item->FieldName)) {
                    CreateEditControl(field, parent);
                } else if (item->IsGroupLine()) {
                    parent = CreateGroupBox(item->FieldName, groupTop);
                    // Provisional tops: boxes of 100 pixels start at 1, 102 and 203, which keeps
                    // the top-aligned boxes stacked in layout order until ArrangeControls sizes
                    // them.
                    groupTop += parent->Height() + 1;
                }
            }
        } else {
            // A copy: building may not change the field list, but a handler could.
            const QList<TField*> fields(dataSet->Fields().begin(), dataSet->Fields().end());
            for (TField* field : fields)
                CreateEditControl(field, this);
        }
    } catch (...) {
        // An error must not leave the panel hidden and locked. The controls made so far are kept
        // and arranged before it goes on to the caller.
        finish();
        throw;
    }
    finish();
}

TPzXGroupBox* TPzXDBCustomMultiEdit::CreateGroupBox(const QString& caption, int top)
{
    auto* box = new TPzXGroupBox(this);
    box->SetParent(this);
    box->SetBounds(0, top, Width(), 100);
    box->SetAlign(TAlign::alTop);
    box->SetCaption(caption);
    // The box leaves the panel's font before its own copy turns bold, so the bold style stays on
    // the box.
    box->SetParentFont(false);
    box->Font()->Assign(Font());
    TFontStyles style = box->Font()->Style();
    style.Include(TFontStyle::fsBold);
    box->Font()->SetStyle(style);
    // Appended before its members are made. ArrangeControls relies on this order to know which
    // edits belong to the box.
    FControlList.append(box);
    return box;
}

void TPzXDBCustomMultiEdit::CreateEditControl(TField* field, TWinControl* parent)
{
    const bool custom = FLayout == TPzXMultiEditLayout::meCustomLayout;
    const TPzLayoutInfo* item = FCustomLayout->GetLayoutInfo(field->FieldName());
    // In a custom layout a field without an item gets no control. The other layouts take every
    // field and need no item.
    const TClassInfo* controlClass = (custom && !item) ? nullptr
                                                       : GetEditControlClass(field, this, item, FNumberBoxEditorOptions);
    if (!controlClass) {
        // Every name ends with a semicolon, as in "CODE;NOTE;". The layout editor receives the
        // text in LayoutMenuItemClick.
        FExcludedFields += field->FieldName() + QLatin1Char(';');
        return;
    }
    // The parent is also the owner, so a group box owns the edits inside it.
    TObject* made = controlClass->CreateWith<TComponent*>(parent);
    auto* control = dynamic_cast<TControl*>(made);
    if (!control) {
        delete made;
        throw EComponentError(Format(QStringLiteral("Class %s is not a control (field %s)"),
                                     {controlClass->Name(), field->FieldName()}));
    }
    try {
        // Stays hidden until ArrangeControls has a place for it, so it does not flash at the
        // origin.
        control->SetVisible(false);
        control->SetParent(parent);
        if (dynamic_cast<TWinControl*>(control))
            HookControlEvents(control);
        control->SetHint(field->DisplayName());
        auto edit = PzXEditControl(control);
        edit->SetDataField(field->FieldName());
        edit->SetDataSource(DataSource());
        control->SetWidth(0);
        control->SetEnabled(true);

        const int displayWidth = field->DisplayWidth();
        if (auto* buttonEdit = dynamic_cast<TPzXDBButtonEdit*>(control)) {
            // The masks are compared exactly, and only three of them select a special style. A
            // time field gets the time style even without a mask, and anything else, such as a
            // date with a different mask, gets the plain date style.
            if (IsDateTypeField(field)) {
                const QString mask = field->EditMask();
                if (mask == QStringLiteral("!99/99/9999 99:99;1; "))
                    buttonEdit->SetButtonEditStyle(TButtonEditStyle::besDateHHMM);
                else if (mask == QStringLiteral("!99/99/9999 99:99:99;1; "))
                    buttonEdit->SetButtonEditStyle(TButtonEditStyle::besDateHHMMSS);
                else if (mask == QStringLiteral("!99:99;1; ") || dynamic_cast<TTimeField*>(field))
                    buttonEdit->SetButtonEditStyle(TButtonEditStyle::besTime);
                else
                    buttonEdit->SetButtonEditStyle(TButtonEditStyle::besDate);
            } else if (IsForColorField(field)) {
                buttonEdit->SetButtonEditStyle(TButtonEditStyle::besColor);
            } else if (IsFileNameField(field)) {
                buttonEdit->SetButtonEditStyle(TButtonEditStyle::besFile);
            } else if (IsDirectoryField(field)) {
                buttonEdit->SetButtonEditStyle(TButtonEditStyle::besFolder);
            } else {
                // What is left are the reference fields. Their two styles are the ones
                // HookButtonClick connects to the panel's event.
                buttonEdit->SetButtonEditStyle(field->Required() ? TButtonEditStyle::besFind
                                                                 : TButtonEditStyle::besEllipsis);
                buttonEdit->SetMaxLength(displayWidth);
            }
            // Called after the style is set, because HookButtonClick reads the style to decide
            // whether to connect the event.
            HookButtonClick(control);
        } else if (auto* currency = dynamic_cast<TPzXDBCurrencyEdit*>(control)) {
            // A display width of 10 allows 11 characters. A width of 0 leaves the control's own
            // limit in place.
            if (displayWidth != 0)
                currency->SetMaxLength(displayWidth + 1);
            currency->SetNumberValues(TNumberValues{TNumberValue::nvNegative, TNumberValue::nvPositive});
        } else if (auto* plain = dynamic_cast<TPzXDBEdit*>(control)) {
            if (IsIdField(field))
                plain->SetMaxLength(displayWidth);
            if (IsPasswordField(field))
                plain->SetPasswordChar(QLatin1Char('*'));
            if (displayWidth != 0)
                plain->SetMaxLength(displayWidth);
        } else if (dynamic_cast<TPzDbReferenceButtons*>(control) || dynamic_cast<TCustomComboBox*>(control)) {
            HookButtonClick(control);
        } else if (auto* multi = dynamic_cast<TPzDbMultiValue*>(control)) {
            multi->SetContentType(GetFieldMultiValueContentType(field));
            HookButtonClick(control);
        } else if (auto* memo = dynamic_cast<TPzXDBMemo*>(control)) {
            memo->SetScrollBars(TScrollStyle::ssVertical);
        } else if (auto* image = dynamic_cast<TPzXDBImage*>(control)) {
            image->SetCenter(true);
            image->SetStretch(false);
        }
        // The handler sees the control with its field and source set but before it is in the list,
        // so lookups such as GetEditControlByField do not find it yet. If the handler raises, the
        // control is freed below.
        if (OnAfterSetupControl)
            OnAfterSetupControl(this, control, field);
        FControlList.append(control);
    } catch (...) {
        FControlList.removeAll(control);
        delete control;
        throw;
    }
}

void TPzXDBCustomMultiEdit::HookControlEvents(TControl* control)
{
    // Blob panels, image links and rich edits keep their own enter and exit.
    if (IsBlobControl(control) || dynamic_cast<TPzXDbImageLink*>(control) || dynamic_cast<TPzXDBRichEdit*>(control))
        return;
    // The event is read when the focus arrives, so an OnControlEnter assigned after the controls
    // were built still works. The field is looked up then too and may be null.
    control->OnEnter() = [this, control](TObject*) {
        if (OnControlEnter)
            OnControlEnter(control, GetControlField(control));
    };
    control->OnExit() = [this, control](TObject*) {
        if (OnControlExit)
            OnControlExit(control, GetControlField(control));
    };
}

void TPzXDBCustomMultiEdit::HookButtonClick(TControl* control)
{
    if (!FOnButtonEditClick)
        return;
    auto click = [this, control](TObject*) {
        // Tested again at the click: once the handler is cleared, HookButtonClick returns early
        // and leaves this closure on the control.
        if (FOnButtonEditClick)
            FOnButtonEditClick(control, GetControlField(control));
    };
    if (auto* buttonEdit = dynamic_cast<TPzXDBButtonEdit*>(control)) {
        const TButtonEditStyle style = buttonEdit->ButtonEditStyle();
        // The date, time, colour, file and folder styles get no panel handler. Assigning null also
        // removes one left from an earlier style.
        if (style == TButtonEditStyle::besEllipsis || style == TButtonEditStyle::besFind)
            buttonEdit->OnButtonEditClick = click;
        else
            buttonEdit->OnButtonEditClick = nullptr;
    } else if (auto* buttons = dynamic_cast<TPzDbReferenceButtons*>(control)) {
        buttons->OnLookupButtonClick = click;
    } else if (auto* combo = dynamic_cast<TCustomComboBox*>(control)) {
        combo->OnClick = click;
    } else if (auto* multi = dynamic_cast<TPzDbMultiValue*>(control)) {
        multi->OnButtonClick = click;
        multi->SetOnGetReferenceValue([this, control](TObject*, const QString& id, QString& description) {
            if (OnGetReferenceDesc)
                OnGetReferenceDesc(control, GetControlField(control), id, description);
        });
    }
}

// --- Field state -----------------------------------------------------------

void TPzXDBCustomMultiEdit::ApplyFieldState(TControl* control, TField* field, TColor textColor)
{
    if (!field)
        return;
    auto edit = PzXEditControl(control);
    // Either side is enough: a read-only panel locks every field, and a field that cannot be
    // edited stays locked on a writable panel.
    const bool isReadOnly = FReadOnly || !IsFieldEditable(field);
    if (edit->HasReadOnly())
        edit->SetReadOnly(isReadOnly);
    // The Tab key passes over locked fields, and SetFocusEdit relies on the same flag.
    control->SetTabStop(!isReadOnly);
    auto* checkBox = dynamic_cast<TPzXDBCheckBox*>(control);
    if (!checkBox) {
        const bool styled = TStyleManager::Enabled();
        // Under a style the control's border alone is the style's; its
        // colours are the panel's.
        if (styled)
            control->SetStyleElements({TStyleElement::seBorder});
        if (TPzXBoundLabel* label = edit->BoundLabel()) {
            if (!styled || StyleElements().Contains(TStyleElement::seFont)) {
                label->SetParentFont(true);
            } else {
                // The panel keeps the style's font colour away: the label
                // keeps its own font, in the panel's font colour.
                TStyleElements elements = label->StyleElements();
                elements.Exclude(TStyleElement::seFont);
                label->SetStyleElements(elements);
                label->Font()->SetColor(Font()->Color());
            }
            TFontStyles style = label->Font()->Style();
            // Both branches are needed because this runs on every arrangement, and a field that is
            // no longer required must lose its bold caption.
            if (field->Required())
                style.Include(TFontStyle::fsBold);
            else
                style.Exclude(TFontStyle::fsBold);
            label->Font()->SetStyle(style);
        }
    }
    // Read-only comes before required, so a required field on a read-only panel shows the
    // read-only colour.
    const TColor background = isReadOnly ? ReadOnlyFieldColor()
                                         : field->Required() ? RequiredFieldColor() : EditFieldColor();
    if (checkBox) {
        // The field's alignment, which a layout item has set (see the
        // arrangement); centred reads as right.
        TAlignment alignment = field->Alignment();
        if (alignment == TAlignment::taCenter)
            alignment = TAlignment::taRightJustify;
        checkBox->SetAlignment(alignment);
    } else {
        control->SetColor(background);
        // The value clDefault means that the font colour stays as it is. ApplyReadOnlyToControls
        // passes it so that a read-only change leaves text colours alone.
        if (textColor != clDefault)
            control->Font()->SetColor(textColor);
    }
    if (auto* combo = dynamic_cast<TPzXDBComboBox*>(control); combo && IsPzStringKind(field)) {
        combo->SetStyle(TComboBoxStyle::csDropDown);
        TStringList* values = GetFieldAllowedValues(field);
        TStringList* descriptions = GetFieldAllowedValueDescriptions(field);
        combo->SetValues(values);
        // Descriptions are paired with values by position, so they are shown only when the counts
        // agree: three values with two descriptions show the values themselves.
        if (descriptions && descriptions->Count() > 0 && descriptions->Count() == values->Count())
            combo->Items()->Assign(descriptions);
        else
            combo->Items()->Assign(values);
    }
    if (auto* radio = dynamic_cast<TDBRadioGroup*>(control); radio && IsPzStringKind(field)) {
        TStringList* values = GetFieldAllowedValues(field);
        radio->Items()->Assign(values);
        // The group's values become positions: for three allowed values the buttons show the texts
        // while Values holds 0, 1 and 2.
        TStringList positions;
        for (int i = 0; i < values->Count(); ++i)
            positions.Add(QString::number(i));
        radio->Values()->Assign(&positions);
    }
    if (edit->HasCharCase())
        edit->SetCharCase(ToEditCharCase(GetFieldCharCase(field)));
    // Comes last so that the handler can override everything set above. It runs at every
    // arrangement and every read-only change, so it has to bear being repeated.
    if (OnSetControlAttributes)
        OnSetControlAttributes(this, control, field);
}

void TPzXDBCustomMultiEdit::ApplyReadOnlyToControls()
{
    for (TControl* control : FControlList)
        if (!dynamic_cast<TPzXGroupBox*>(control))
            ApplyFieldState(control, GetControlField(control), clDefault);
}

// --- Arranging -------------------------------------------------------------

void TPzXDBCustomMultiEdit::ArrangeControls()
{
    if (Loading() || UpdatingControls() || !DataSource() || !DataSource()->DataSet())
        return;
    // Runs before the font is measured and the guard is set, so the settings it changes count in
    // this pass.
    if (BeforeArrangeControls)
        BeforeArrangeControls(this);
    int cw = 0;
    int rh = 0;
    // Yields the cell width cw and the row height rh in pixels. All layout units below are
    // multiplied by these two.
    GetFontEditMetrics(Font(), Ctl3D(), cw, rh);
    FEditAreaWidth = 0;
    FEditAreaHeight = 0;
    SetUpdatingControls(true);
    const bool visible = Visible();
    auto* area = static_cast<QScrollArea*>(Widget());
    auto finish = [this, area, visible] {
        area->horizontalScrollBar()->setValue(0);
        area->verticalScrollBar()->setValue(0);
        SetAutoScroll(true);
        SetUpdatingControls(false);
        RestoreVisible(visible);
    };
    try {
        // Hidden and without automatic scrolling, the panel shows no
        // intermediate state; with an edit control focused it stays shown.
        if (!GetFocusedEditControl()) {
            SetVisible(false);
            SetAutoScroll(false);
        }
        // Positions are counted from the panel's origin, so a panel scrolled down would place its
        // controls shifted.
        area->horizontalScrollBar()->setValue(0);
        area->verticalScrollBar()->setValue(0);

        const bool custom = FLayout == TPzXMultiEditLayout::meCustomLayout;
        // One row is kept above each automatically placed edit while captions are shown. This is
        // why the first one starts at row 1 and not 0.
        const int C = FDisplayCaptions ? 1 : 0;
        int X = 0;
        int Y = C;
        int hMax = 0;
        int wMax = 0;
        bool first = true;
        TPlaced previous;
        int G = 0;
        int T = 0;
        TPzXGroupBox* group = nullptr;
        int groupTop = 1;
        int n = 0;
        TControl* lastPlaced = nullptr;
        const TColor textColor = !TStyleManager::Enabled() || !TStyleManager::IsCustomStyleActive()
            ? clDefault
            : StyleServicesGetSystemColor(clWindowText);

        // Sizes the current group once its members are placed: the bottom of the last one plus one
        // text height. A last edit at 60 with height 21 and G of 16 gives 97, and the next group
        // starts 97 lower. A group with no visible member is hidden and takes no room.
        auto closeGroup = [&] {
            if (!group)
                return;
            const bool shown = n > 0;
            group->SetVisible(shown);
            if (shown) {
                const int height = lastPlaced ? lastPlaced->Top() + lastPlaced->Height() + G : G;
                group->SetBounds(group->Left(), groupTop, group->Width(), height);
                T += height;
                groupTop += height;
            }
        };

        // Walks a copy, since the handlers called from ApplyFieldState may change FControlList
        // during the loop.
        for (TControl* control : QList<TControl*>(FControlList)) {
            if (auto* box = dynamic_cast<TPzXGroupBox*>(control)) {
                G = QFontMetrics(box->Font()->ToQFont()).height();
                // The previous group is closed before n, lastPlaced and group are reset, because
                // closeGroup works from them.
                closeGroup();
                n = 0;
                first = true;
                group = box;
                group->SetTop(groupTop);
                previous = TPlaced();
                lastPlaced = nullptr;
                X = 0;
                Y = C;
                hMax = 0;
                wMax = 0;
                continue;
            }
            TField* field = GetControlField(control);
            // A control without a field stays visible. A hidden one is skipped before it counts
            // for the group or becomes the previous control, so a relative position refers to the
            // last visible control.
            control->SetVisible(field ? field->Visible() : true);
            if (!control->Visible())
                continue;
            ++n;
            auto edit = PzXEditControl(control);
            auto* checkBox = dynamic_cast<TPzXDBCheckBox*>(control);
            const TPzLayoutInfo* item = (custom && field) ? FCustomLayout->GetLayoutInfo(field->FieldName()) : nullptr;

            // a. Size and position in layout units.
            int x = X;
            int y = Y;
            int w = 0;
            int h = 1;
            bool explicitWidth = false;
            if (item) {
                // Left counts from the right edge of the previous control and Top from its bottom.
                // After a control at row 3 with height 1, a Top of "+0" gives row 4 and "-1" gives
                // row 3 again, which keeps the next one on the same line.
                x = LayoutPosition(item->Left, previous.X + previous.W, field, item, "Left");
                y = LayoutPosition(item->Top, previous.Y + previous.H, field, item, "Top");
                int fieldW = 0;
                int fieldH = 0;
                GetFieldLayoutSize(field, fieldW, fieldH);
                // A size of -1 means "take it from the field". A width of 0 is a real value that
                // asks for the button alone, so the two must not be mixed up.
                w = item->Width == -1 ? fieldW : item->Width;
                h = item->Height == -1 ? fieldH : item->Height;
                explicitWidth = item->Width != -1;
                if (checkBox)
                    field->SetAlignment(item->CaptionAlignment);
            } else if (field) {
                GetFieldLayoutSize(field, w, h);
            }
            // b. Room for the edit's frame, within the largest width.
            if (!explicitWidth) {
                // A width of 0 stays 0, because step f recognises a collapsed button edit by it.
                // The cap comes after the extra room, so an automatic width starts out within
                // FMaxEditControlWidth.
                if (w != 0)
                    w += FMinOffsetWidth;
                w = std::min(w, FMaxEditControlWidth);
            }
            // c, d. Captions.
            const QString caption = field ? GetFieldCaption(field, item, EditCaptionProperty) : QString();
            if (!FDisplayCaptions || checkBox) {
                // A check box shows its caption itself, so a bound label would repeat it.
                edit->SetBoundCaption(QString());
                if (checkBox)
                    checkBox->SetCaption(caption);
            } else {
                const QString text = (item || !field) ? caption : field->DisplayLabel();
                if (TPzXBoundLabel* label = edit->BoundLabel()) {
                    edit->SetBoundCaption(text);
                    if (custom) {
                        if (item) {
                            label->SetLabelPosition(item->CaptionPosition);
                            if (item->CaptionWidth >= 0) {
                                if (IsSidePosition(item->CaptionPosition)) {
                                    label->SetAutoSize(false);
                                    // The spacing of one cell takes back the cell removed here: a
                                    // caption width of 25 at 7 pixels gives a label of 24 * 7 =
                                    // 168 plus 7, again 25 cells, so the captions of a column line
                                    // up.
                                    label->SetWidth(std::max(0, item->CaptionWidth - 1) * cw);
                                    label->SetLabelSpacing(cw);
                                } else {
                                    label->SetLabelSpacing(1);
                                }
                                label->SetAlignment(item->CaptionAlignment);
                            } else {
                                label->SetAlignment(TAlignment::taLeftJustify);
                            }
                        }
                    } else {
                        label->SetAlignment(TAlignment::taLeftJustify);
                        label->SetParentColor(true);
                        label->SetLabelSpacing(1);
                        label->SetLabelPosition(TPzXLabelPosition::lpTopLeft);
                        // The edit is at least as wide as the caption above it, or that caption
                        // would run into the next one. A label of 95 pixels at 8 per cell needs 12
                        // cells.
                        w = std::max(w, CeilDiv(label->Width(), cw));
                    }
                } else {
                    edit->SetCaption(text);
                }
            }
            // e. A check box sized by its caption.
            if (checkBox && item && item->Width == -1) {
                checkBox->SetAutoSize(true);
                // The box first sizes itself to its caption, and two pixels of slack are added
                // before rounding up to cells. This replaces the width worked out from the field.
                w = std::min(CeilDiv(checkBox->Width() + 2, cw), FMaxEditControlWidth);
            }
            // f. Room for the button.
            auto* buttonEdit = dynamic_cast<TPzXDBButtonEdit*>(control);
            if (dynamic_cast<TPzDbReferenceButtons*>(control)) {
                w = 6;
            } else if (NeedsButtonRoom(control) && !(explicitWidth && w != 0)) {
                // An explicit width already includes the button, while an automatic one grows by
                // three cells. If the width was 0, exactly 3 remain, and a button edit then
                // collapses to its button.
                w += 3;
                if (buttonEdit && w == 3)
                    buttonEdit->SetCollapsed(true);
            }
            // g. Colours and state.
            ApplyFieldState(control, field, textColor);
            // h. Wrapping.
            if (!custom && !first) {
                if (FLayout == TPzXMultiEditLayout::meHorizontal
                    && ((X + w + 4) * cw > Width() || IsMultiRowField(field) || IsReferenceField(field))) {
                    // With 8 pixels per cell and a panel of 400, a control of 18 cells at X = 30
                    // needs (30 + 18 + 4) * 8 = 416 and goes to the next row, below the tallest
                    // control of this one. Multi-row and reference fields always start a new row.
                    X = 0;
                    Y += hMax + C;
                    hMax = 0;
                } else if (FLayout == TPzXMultiEditLayout::meVertical && (Y + h + C + 1) * rh > Height()) {
                    Y = C;
                    // A new column starts one cell past the widest control of the column just
                    // filled.
                    X += wMax + 1;
                    wMax = 0;
                }
            }
            // Read again because the wrapping above may have moved the cursor since x and y were
            // first set.
            if (!item) {
                x = X;
                y = Y;
            }
            // i. Pixels.
            const int left = FMargin + x * cw;
            // With a margin of 8, rows of 21 and a spacing of 2, row 2 starts at 8 + 2 * 23 = 54.
            // Inside a group the title's height is added. A height of three rows is 3 * 23 - 2 =
            // 67, which covers the two gaps between its rows but not the one below.
            const int top = FMargin + y * (rh + FVertPixelSpacing) + (group ? G : 0);
            const int width = w * cw;
            // A stored item without a height (0) takes one row rather than none.
            const int height = h <= 1 ? rh : h * (rh + FVertPixelSpacing) - FVertPixelSpacing;
            // The inner margin comes off both sides, so the cells keep their width and the gap
            // appears between neighbours.
            control->SetBounds(left + FInnerMargin, top, width - 2 * FInnerMargin, height);
            // j. Relative positions and the extent.
            previous = TPlaced{x, y, w, h};
            lastPlaced = control;
            FEditAreaWidth = std::max(FEditAreaWidth, control->Left() + control->Width());
            // Top is relative to the group box, so T adds the heights of the groups closed before
            // this one.
            FEditAreaHeight = std::max(FEditAreaHeight, control->Top() + control->Height() + T);
            // k. The cursor moves on.
            if (!custom) {
                wMax = std::max(wMax, w);
                hMax = std::max(hMax, h);
                // A single line moves on just like the horizontal layout but is not tested for
                // wrapping, so it grows to the right without limit. The horizontal layout keeps
                // hMax for its next wrap.
                if (FLayout == TPzXMultiEditLayout::meHorizontal || FLayout == TPzXMultiEditLayout::meSingleLine) {
                    X += w + 1;
                    wMax = 0;
                } else {
                    // The next control goes below this one, with the caption row between them. The
                    // column's wMax is kept until the column is full.
                    Y += h + C;
                    hMax = 0;
                }
                first = false;
            }
        }
        // The last group has no following box that would close it.
        closeGroup();
        // Still under the guard: the positions and the extent are final, and a rebuild or
        // arrangement requested by the handler does nothing.
        if (AfterArrangeControls)
            AfterArrangeControls(this);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// --- Data link -------------------------------------------------------------

void TPzXDBCustomMultiEdit::ActiveChanged(bool active)
{
    TDataSet* dataSet = DataLink()->DataSet();
    if (!dataSet) {
        // With no data set left, the layout items belong to nothing and go together with the
        // controls.
        ClearLayoutAndControls();
        return;
    }
    if (!UpdatingControls()) {
        // Closing the data set alone does not free the controls: they go only when its fields are
        // gone too, so persistent fields keep their edits while it is closed.
        if (active && FControlList.isEmpty())
            CreateControls();
        else if (!active && dataSet->Fields().Count() == 0)
            DestroyControls();
    }
    // Also while a host holds the guard: the standard layout is made then,
    // and its RecreateLayout builds the controls from it.
    if (active)
        UpdateLayout();
}

void TPzXDBCustomMultiEdit::LayoutMenuItemClick()
{
    TDataSet* dataSet = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!dataSet)
        return;
    // Pending changes are posted before the layout editor opens. If Post raises an error, the
    // editor does not open.
    if (dataSet->State() == TDataSetState::dsEdit || dataSet->State() == TDataSetState::dsInsert)
        dataSet->Post();
    // The editor may close the data set. It is opened again only if it was open before, and ahead
    // of CreateControls, which needs its fields.
    const bool wasActive = dataSet->Active();
    if (!EditFieldsLayout(dataSet, FPopupPoint.x(), FPopupPoint.y(), FExcludedFields))
        return;
    if (wasActive && !dataSet->Active())
        dataSet->Open();
    CreateControls();
    if (AfterLayoutChanged)
        AfterLayoutChanged(this);
}

// ---------------------------------------------------------------------------

const TClassInfo& TPzXDBMultiEdit::ClassInfo()
{
    using C = TPzXDBMultiEdit;
    // Built on the first call and shared afterwards. The parent entry links to the class info of
    // the custom panel, and the names given here are the ones by which the properties are found,
    // so renaming one breaks whatever refers to it by name.
    static const TClassInfo info(
        TClassInfoBuilder<C>("TPzXDBMultiEdit")
            .Parent<TPzXDBCustomMultiEdit>()
            .Factory<TComponent*>()
            .Property("DisplayCaptions", &C::DisplayCaptions, &C::SetDisplayCaptions)
            .Property("LayoutName", &C::LayoutName, &C::SetLayoutName)
            .Property("MaxEditControlWidth", &C::MaxEditControlWidth, &C::SetMaxEditControlWidth)
            .Property("Margin", &C::Margin, &C::SetMargin)
            .Property("InnerMargin", &C::InnerMargin, &C::SetInnerMargin)
            .Property("VertPixelSpacing", &C::VertPixelSpacing, &C::SetVertPixelSpacing)
            .Property("ReadOnly", &C::ReadOnly, &C::SetReadOnly)
            .Property("UseReferenceButtons", &C::UseReferenceButtons, &C::SetUseReferenceButtons));
    return info;
}

TPzXDBMultiEdit::TPzXDBMultiEdit(TComponent* owner) : TPzXDBCustomMultiEdit(owner) {}
