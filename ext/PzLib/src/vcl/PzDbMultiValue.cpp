/*
 * Edits a list of values kept in one text field, separated by semicolons. Loading splits the
 * field's text, converts each part to a value and keeps its display form in FValues, from which
 * the list box is filled. The add and delete commands first ask for the edit state, then change
 * FValues, refill the box and write the joined stored forms back to the field. The content type
 * decides every conversion between stored text, value and display text, so a change of type needs
 * a reload. The data link forwards the data set's events to the control, and buttons, menu items
 * and keys lead to the same commands.
 */
#include "PzDbMultiValue.h"

#include "DataSet.h"
#include "DataSource.h"
#include "DateTime.h"
#include "DateUtils.h"
#include "Fields.h"
#include "Format.h"
#include "FormatSettings.h"
#include "Forms.h"
#include "Numbers.h"
#include "PzCommonMessages.h"
#include "PzFields.h"
#include "PzLibMessages.h"
#include "PzStrUtils.h"
#include "Reflection.h"
#include "Strings.h"

#include <QPushButton>
#include <QUuid>

#include <cmath>

using namespace PzCommonMessages;
using namespace PzLibMessages;

namespace {

// One input function serves all controls of the program. Being a local static, it is made on first
// use and so does not depend on the initialisation order of other units.
TMultiValueInput& InputHook()
{
    static TMultiValueInput hook;
    return hook;
}

// Joins a reference's id to its description. AddValue writes it, StoredText and RefreshList cut at
// it, so all three must use this same text.
const QString& ReferenceSeparator()
{
    static const QString separator = QStringLiteral(": ");
    return separator;
}

// Accepts 32 hexadecimal digits without punctuation, or a form in braces that QUuid can read. The
// dashed form without braces is not accepted, nor is the null GUID in braces.
bool IsGuidText(const QString& id)
{
    if (id.size() == 32) {
        // isxdigit is defined only for the values of an unsigned char, so characters beyond ASCII
        // are passed as 0, which is no digit.
        for (QChar c : id)
            if (!std::isxdigit(c.unicode() < 128 ? int(c.unicode()) : 0))
                return false;
        return true;
    }
    return id.startsWith(QLatin1Char('{')) && !QUuid::fromString(id).isNull();
}

// Prepares formatted input for TryStrToCurr: with a comma as thousands separator, "1,234.50"
// becomes "1234.50". A null separator means that none is set, and the text stays as it is.
QString WithoutThousands(const QString& text)
{
    QString result = text;
    if (!FormatSettings.ThousandSeparator.isNull())
        result.remove(FormatSettings.ThousandSeparator);
    return result;
}

} // namespace

void SetMultiValueInput(TMultiValueInput input)
{
    InputHook() = std::move(input);
}

const TMultiValueInput& MultiValueInput()
{
    return InputHook();
}

// --- TPzMultiDataLink -----------------------------------------------------

TPzMultiDataLink::TPzMultiDataLink(TPzDbMultiValue* control) : FMultiValue(control)
{
    SetControl(control);
}

void TPzMultiDataLink::ActiveChanged()
{
    // In each of these overrides the base link handles the event first, so the control is told
    // only after the link has done its own update.
    TFieldDataLink::ActiveChanged();
    FMultiValue->DataLinkActiveChanged();
}

void TPzMultiDataLink::DataSetChanged()
{
    TFieldDataLink::DataSetChanged();
    FMultiValue->DataLinkDataSetChanged();
}

void TPzMultiDataLink::EditingChanged()
{
    TFieldDataLink::EditingChanged();
    FMultiValue->DataLinkEditingChanged();
}

void TPzMultiDataLink::LayoutChanged()
{
    TFieldDataLink::LayoutChanged();
    FMultiValue->DataLinkLayoutChanged();
}

void TPzMultiDataLink::RecordChanged(TField* field)
{
    TFieldDataLink::RecordChanged(field);
    // A null field stands for a change not tied to one field and is passed on; a change of some
    // other field of the record is ignored.
    if (!field || field == Field())
        FMultiValue->DataLinkRecordChanged();
}

// --- TMultiValueViewerPopUpMenu -------------------------------------------

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TMultiValueViewerPopUpMenu, TPopupMenu)

TMultiValueViewerPopUpMenu::TMultiValueViewerPopUpMenu(TComponent* owner) : TPopupMenu(owner) {}

// --- TPzDbMultiValue ------------------------------------------------------

const TClassInfo& TPzDbMultiValue::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzDbMultiValue>("TPzDbMultiValue")
            .Parent<TCustomPanel>()
            .Factory<TComponent*>()
            .Property("BoundCaption", [](const TPzDbMultiValue& c) { return c.BoundCaption(); },
                      [](TPzDbMultiValue& c, const QString& v) { c.SetBoundCaption(v); })
            .Property("BoundLabel", [](const TPzDbMultiValue& c) { return c.BoundLabel(); })
            .Property("DataField", [](const TPzDbMultiValue& c) { return c.DataField(); },
                      [](TPzDbMultiValue& c, const QString& v) { c.SetDataField(v); })
            .Property("ReadOnly", [](const TPzDbMultiValue& c) { return c.ReadOnly(); },
                      [](TPzDbMultiValue& c, bool v) { c.SetReadOnly(v); })
            .Default(false)
            .Property("ShortCut", [](const TPzDbMultiValue& c) { return int(c.ShortCut()); },
                      [](TPzDbMultiValue& c, int v) { c.SetShortCut(TShortCut(v)); })
            .Default(114)
            .Property("ContentType", &TPzDbMultiValue::ContentType, &TPzDbMultiValue::SetContentType)
            .Default(TMultiValueContentType::mcReference)
            .Property("Sorted", &TPzDbMultiValue::Sorted, &TPzDbMultiValue::SetSorted)
            .Default(true)
            .Property("OnButtonClick", &TPzDbMultiValue::OnButtonClick, &TPzDbMultiValue::OnButtonClick));
    return info;
}

TPzDbMultiValue::TPzDbMultiValue(TComponent* owner)
    : TPzXBoundWinHost(owner), FValues(std::make_unique<TStringList>()),
      FDataLink(std::make_unique<TPzMultiDataLink>(this))
{
    SetCaption(QString());
    SetShowCaption(false);
    FMultiValuePopUpMenu = new TMultiValueViewerPopUpMenu(this);
    // Takes the command as a member pointer, so each menu item calls the same method as its
    // button.
    auto addItem = [this](const QString& caption, void (TPzDbMultiValue::*handler)()) {
        auto* item = new TMenuItem(this);
        item->SetCaption(caption);
        item->OnClick = [this, handler](TObject*) { (this->*handler)(); };
        FMultiValuePopUpMenu->Items()->Add(item);
        return item;
    };
    FAddMenuItem = addItem(ADD_ELEMENT(), &TPzDbMultiValue::AddValueClick);
    FDeleteMenuItem = addItem(REMOVE_ELEMENT(), &TPzDbMultiValue::DeleteValueClick);
    FLookupMenuItem = addItem(OPEN_SELECTION(), &TPzDbMultiValue::LookupClick);
    FDeleteAllMenuItem = addItem(DELETE_ALL(), &TPzDbMultiValue::DeleteAllClick);
    if (FBoundLabel)
        FBoundLabel->TopOffSet = 22;

    FButtonsPanel = new TPzXPanel(this);
    FButtonsPanel->SetParent(this);
    FButtonsPanel->SetBevelOuter(TBevelCut::bvNone);
    FButtonsPanel->SetShowCaption(false);
    FButtonsPanel->SetParentBackground(true);
    FButtonsPanel->SetHeight(22);
    FButtonsPanel->SetAlign(TAlign::alTop);
    FAddButton = CreateButton(ADD_ELEMENT(), QStringLiteral("BTN_PLUS"), [this](TObject*) { AddValueClick(); });
    FDeleteButton =
        CreateButton(REMOVE_ELEMENT(), QStringLiteral("BTN_MINUS"), [this](TObject*) { DeleteValueClick(); });
    FLookupButton =
        CreateButton(OPEN_SELECTION(), QStringLiteral("BTN_ELLIPSIS"), [this](TObject*) { LookupClick(); });
    FDeleteAllButton =
        CreateButton(DELETE_ALL(), QStringLiteral("BTN_CLEAN"), [this](TObject*) { DeleteAllClick(); });
    FButtonsPanel->OnResize = [this](TObject*) { ArrangeButtons(); };

    FListBox = new TPzXListBox(this);
    FListBox->SetParent(this);
    FListBox->SetAlign(TAlign::alClient);
    // Removing needs a selected row, so each click in the list has to bring the buttons up to
    // date.
    FListBox->OnClick = [this](TObject*) {
        if (!ComponentState().Contains(TComponentStateFlag::csDesigning))
            UpdateButtons();
    };
    // The focus is normally in the list box, so its keys are handed to the control; without this
    // the shortcut, plus and minus would not work there.
    FListBox->OnKeyDown = [this](TObject*, TWord& key, TShiftState shift) { KeyDown(key, shift); };
    FListBox->OnKeyPress = [this](TObject*, QChar& key) { KeyPress(key); };

    SetParentColor(true);
    SetBevelOuter(TBevelCut::bvNone);
    SetTabStop(true);
    SetPopupMenu(FMultiValuePopUpMenu);
    ArrangeButtons();
    UpdateButtons();
}

TPzDbMultiValue::~TPzDbMultiValue()
{
    // Detached while all members still exist, since the link's events call back into this control.
    FDataLink->SetDataSource(nullptr);
}

TPzGlyphButton* TPzDbMultiValue::CreateButton(const QString& hint, const QString& resourceName, TNotifyEvent onClick)
{
    auto* button = new TPzGlyphButton(this);
    button->SetParent(FButtonsPanel);
    button->SetBounds(0, 0, 22, 22);
    button->SetGlyphName(resourceName);
    button->SetHint(hint);
    button->OnClick = std::move(onClick);
    // Hidden until ArrangeButtons has chosen which three of the four buttons the content type
    // uses.
    button->SetVisible(false);
    button->SetTabStop(false);
    // A click on the button must not take the keyboard focus away from the list.
    button->ButtonWidget()->setFocusPolicy(Qt::NoFocus);
    return button;
}

void TPzDbMultiValue::SetDataSource(TDataSource* value)
{
    if (value == FDataLink->DataSource())
        return;
    // The free notification follows the source: the old one is released before the new one is
    // registered. It lets Notification drop a source that is freed before this control.
    if (FDataLink->DataSource())
        FDataLink->DataSource()->RemoveFreeNotification(this);
    FDataLink->SetDataSource(value);
    if (value)
        value->FreeNotification(this);
}

void TPzDbMultiValue::SetDataField(const QString& value)
{
    FDataLink->SetFieldName(value);
    LoadValues();
}

void TPzDbMultiValue::SetReadOnly(bool value)
{
    FDataLink->SetReadOnly(value);
    UpdateButtons();
}

void TPzDbMultiValue::SetContentType(TMultiValueContentType value)
{
    FContentType = value;
    // The field's text is the same but its entries now read differently; forgetting the old text
    // keeps LoadValues from skipping the reload.
    FOldValue.clear();
    LoadValues();
    ArrangeButtons();
}

void TPzDbMultiValue::SetSorted(bool value)
{
    if (value == FSorted)
        return;
    // Only the order in the list changes here; the field keeps its text until the next
    // StoreValues. Switching sorting off leaves the entries where they are, and later ones go to
    // the end.
    FSorted = value;
    if (value) {
        FValues->Sort();
        RefreshList();
    }
}

void TPzDbMultiValue::SetOnGetReferenceValue(TGetReferenceValue value)
{
    FOnGetReferenceValue = std::move(value);
    // Descriptions are part of the entries in FValues, so they must be built again with the new
    // handler even though the field has not changed.
    FOldValue.clear();
    LoadValues();
}

void TPzDbMultiValue::Notification(TComponent* component, TOperation operation)
{
    TPzXBoundWinHost::Notification(component, operation);
    if (operation == TOperation::opRemove && FDataLink && component == FDataLink->DataSource())
        FDataLink->SetDataSource(nullptr);
}

bool TPzDbMultiValue::isEmpty() const
{
    return !Field() || Field()->IsNull();
}

// --- Stored, value and display forms ---------------------------------------

QString TPzDbMultiValue::StoredText(TMultiValueContentType type, const QString& displayText)
{
    // Converts an entry of FValues to the form the field holds. Text that cannot be read as a date
    // or number gives an empty string, not an exception.
    if (displayText.isEmpty())
        return QString();
    switch (type) {
    case TMultiValueContentType::mcReference: {
        // Keeps only the id: "ab12: Main store" is stored as "AB12". An entry without a
        // description is stored whole, in upper case.
        const QString upper = displayText.toUpper();
        const qsizetype at = upper.indexOf(ReferenceSeparator());
        return at >= 0 ? upper.left(at) : upper;
    }
    case TMultiValueContentType::mcDate: {
        TDateTime date;
        return TryStrToDate(displayText, date) ? VarToDateStamp(VarFromDateTime(date)) : QString();
    }
    case TMultiValueContentType::mcCurrency: {
        Currency value;
        // The stored form has a fixed dot and space instead of the user's separators, so it does
        // not depend on regional settings.
        return TryStrToCurr(WithoutThousands(displayText), value)
                   ? FormatCurrWithSeparators(value, QLatin1Char('.'), QLatin1Char(' '))
                   : QString();
    }
    case TMultiValueContentType::mcFloat: {
        Currency value;
        return TryStrToCurr(WithoutThousands(displayText), value) ? FloatToDotStr(value.ToDouble()) : QString();
    }
    case TMultiValueContentType::mcInteger:
    case TMultiValueContentType::mcString:
        return displayText;
    }
    return displayText;
}

Variant TPzDbMultiValue::StoredValue(TMultiValueContentType type, const QString& storedText)
{
    // The way back from StoredText, giving a value that can be compared and formatted.
    if (storedText.isEmpty())
        return Variant::Null();
    // A part that does not convert becomes null, so one bad part does not stop the rest from
    // loading: as integers, "5;x;7" gives 5, an empty entry and 7.
    try {
        switch (type) {
        case TMultiValueContentType::mcReference:
            return Variant(storedText.toUpper());
        case TMultiValueContentType::mcDate:
            return DateStampToVar(storedText);
        case TMultiValueContentType::mcInteger: {
            int value = 0;
            return TryStrToInt(storedText, value) ? Variant(value) : Variant::Null();
        }
        case TMultiValueContentType::mcCurrency:
            return Variant(DotStrToCurr(storedText));
        case TMultiValueContentType::mcFloat:
            return Variant(DotStrToFloat(storedText));
        case TMultiValueContentType::mcString:
            return Variant(storedText);
        }
    } catch (const Exception&) {
    }
    return Variant::Null();
}

QString TPzDbMultiValue::DisplayText(TMultiValueContentType type, const Variant& value)
{
    // Null gives an empty entry. Otherwise numbers and dates follow the user's settings: currency
    // 1234.5 shows as "1,234.50" where comma and dot are the separators.
    if (value.IsNull() || value.IsEmpty())
        return QString();
    switch (type) {
    case TMultiValueContentType::mcReference: return value.ToString().toUpper();
    case TMultiValueContentType::mcDate: return DateToStr(value.ToDateTime());
    case TMultiValueContentType::mcInteger: return IntToStr(value.ToInteger());
    case TMultiValueContentType::mcCurrency: return FormatCurr(QStringLiteral("#,##0.00"), value.ToCurrency());
    case TMultiValueContentType::mcFloat: return FloatToStr(value.ToDouble());
    case TMultiValueContentType::mcString: return value.ToString();
    }
    return value.ToString();
}

int TPzDbMultiValue::CompareValues(const Variant& a, const Variant& b) const
{
    // Null and empty count as the same and sort before every real value.
    const bool aNull = a.IsNull() || a.IsEmpty();
    const bool bNull = b.IsNull() || b.IsEmpty();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (FContentType) {
    case TMultiValueContentType::mcDate:
    case TMultiValueContentType::mcFloat: return sign(a.ToDouble(), b.ToDouble());
    case TMultiValueContentType::mcInteger: return sign(a.ToInteger(), b.ToInteger());
    // Raw amounts are compared, which avoids a detour through floating point.
    case TMultiValueContentType::mcCurrency: return sign(a.ToCurrency().Raw(), b.ToCurrency().Raw());
    default: return AnsiCompareStr(a.ToString(), b.ToString());
    }
}

// --- Loading and storing --------------------------------------------------

void TPzDbMultiValue::AddValue(const Variant& value, bool byUser)
{
    // FValues holds display text only; the value itself is not kept. For references the handler's
    // description is appended, so the entry reads "AB12: Main store".
    QString entry = DisplayText(FContentType, value);
    if (FContentType == TMultiValueContentType::mcReference && FOnGetReferenceValue && !entry.isEmpty()) {
        QString description;
        FOnGetReferenceValue(this, entry, description);
        if (!description.isEmpty())
            entry += ReferenceSeparator() + description;
    }
    // A value the user adds must be new; what the field holds is kept as
    // it is, so a stored list with a repeated value still shows.
    if (byUser && FValues->IndexOf(entry) >= 0)
        throw EComponentError(Format(ERR_VALUE_ALREADY_EXISTS(), {entry}));
    // Goes in before the first greater entry, or at the end. Entries are turned back into values
    // for this, so 10 sorts after 9 and references sort by id, not by description. Adding 7 to 3,
    // 7, 9 stops at 9 and inserts at index 2, behind its equal.
    int position = FValues->Count();
    if (FSorted)
        for (int i = 0; i < FValues->Count(); ++i)
            if (CompareValues(StoredValue(FContentType, StoredText(FContentType, FValues->Get(i))), value) > 0) {
                position = i;
                break;
            }
    FValues->Insert(position, entry);
}

void TPzDbMultiValue::LoadValues()
{
    TField* field = Field();
    // A missing field or a closed data set reads as empty text, which clears the list.
    const QString text = field && field->DataSet() && field->DataSet()->Active() ? field->AsString() : QString();
    // Unchanged text is not loaded again, which spares the list and its selection. The comparison
    // is with the text last loaded; StoreValues does not touch FOldValue.
    if (text == FOldValue && !text.isEmpty())
        return;
    if (text.isEmpty() && FOldValue.isEmpty() && FValues->Count() == 0)
        return;
    FValues->Clear();
    // Every stored part is taken, however many there are.
    QStringList parts;
    SplitByChar(QLatin1Char(';'), text, parts);
    for (const QString& part : parts)
        AddValue(StoredValue(FContentType, part), false);
    RefreshList();
    UpdateButtons();
    // Noted only after the list is complete, so if a reference handler throws on the way, the next
    // call tries again.
    FOldValue = text;
}

void TPzDbMultiValue::StoreValues()
{
    // Writing the field can raise data events; a store that arrives during that write is dropped
    // instead of starting a second one.
    if (FUpdatingField)
        return;
    TField* field = Field();
    if (!field || !field->DataSet() || !field->DataSet()->Active())
        return;
    // Goes through StoredText, so descriptions and the user's separators stay out of the field:
    // "AB12: Main store" and "CD34: Depot" are written as "AB12;CD34".
    QString text;
    for (int i = 0; i < FValues->Count(); ++i) {
        if (!text.isEmpty())
            text += QLatin1Char(';');
        text += StoredText(FContentType, FValues->Get(i));
    }
    FUpdatingField = true;
    try {
        field->SetAsString(text);
    } catch (...) {
        // The flag must fall on failure too, or every later store would return at the top and
        // changes would silently never reach the field.
        FUpdatingField = false;
        throw;
    }
    FUpdatingField = false;
}

void TPzDbMultiValue::RefreshList()
{
    // Rows and FValues share order and index, and DeleteValueClick relies on that. Refilling loses
    // the selection, so the commands that need one set it afterwards.
    TStrings* items = FListBox->Items();
    items->BeginUpdate();
    items->Clear();
    for (int i = 0; i < FValues->Count(); ++i) {
        const QString entry = FValues->Get(i);
        QString shown = entry;
        if (FContentType == TMultiValueContentType::mcReference) {
            // An id that is a GUID means nothing to the user, so only the description is shown.
            // Shorter ids such as "AB12" stay visible in front of it.
            const qsizetype at = entry.indexOf(ReferenceSeparator());
            if (at >= 0 && IsGuidText(entry.left(at)))
                shown = entry.mid(at + ReferenceSeparator().size());
        }
        items->Add(shown);
    }
    items->EndUpdate();
}

// --- Commands -------------------------------------------------------------

void TPzDbMultiValue::EnsureEditing()
{
    // Called by the commands before they touch FValues, so a refused edit leaves list and field in
    // step.
    if (!FDataLink->Edit())
        throw EDatabaseError(ERR_NO_EDITING_DATASET());
}

void TPzDbMultiValue::AddValueClick()
{
    EnsureEditing();
    QString prompt;
    // Only these two field classes carry an edit caption; for other fields the prompt is empty.
    if (auto* text = dynamic_cast<TPzStringField*>(Field()))
        prompt = text->EditCaption();
    else if (auto* wide = dynamic_cast<TPzWideStringField*>(Field()))
        prompt = wide->EditCaption();
    Variant value;
    // A date starts as today without the time: truncating 45000.75 leaves 45000.
    if (FContentType == TMultiValueContentType::mcDate)
        value = VarFromDateTime(std::trunc(Now()));
    const TMultiValueInput& input = MultiValueInput();
    // Without an input function, or when it answers false, the list stays as it was, though the
    // data set is already in edit state.
    if (!input || !input(FContentType, INPUT_VALUE_CAPTION(), prompt, value))
        return;
    AddUserValue(value);
}

void TPzDbMultiValue::AddUserValue(const Variant& value)
{
    Variant taken = value;
    if (FContentType == TMultiValueContentType::mcReference)
        taken = Variant(value.ToString().toUpper());
    // Raises for a value already listed, before the list box or the field has been changed.
    AddValue(taken, true);
    // The new row is found by its stored form, because sorting decides its place and its entry may
    // carry a description: "AB12" and "AB12: Main store" both give "AB12".
    const QString stored = StoredText(FContentType, DisplayText(FContentType, taken));
    RefreshList();
    StoreValues();
    for (int i = 0; i < FValues->Count(); ++i)
        if (StoredText(FContentType, FValues->Get(i)) == stored) {
            FListBox->SetItemIndex(i);
            break;
        }
    if (FListBox->CanFocus())
        FListBox->SetFocus();
    UpdateButtons();
}

void TPzDbMultiValue::DeleteValueClick()
{
    EnsureEditing();
    // Read before RefreshList, which empties the box. It is -1 when nothing is selected, and then
    // nothing is deleted.
    const int index = FListBox->ItemIndex();
    if (index < 0 || index >= FValues->Count())
        return;
    FValues->Delete(index);
    RefreshList();
    StoreValues();
    // Selects the entry that moved up into the gap, or the new last one: after deleting index 2 of
    // three entries, index 1 is selected.
    if (FValues->Count() > 0)
        FListBox->SetItemIndex(std::min(index, FValues->Count() - 1));
    if (FListBox->CanFocus())
        FListBox->SetFocus();
    UpdateButtons();
}

void TPzDbMultiValue::DeleteAllClick()
{
    EnsureEditing();
    FValues->Clear();
    RefreshList();
    // With no entries left, this writes an empty text to the field.
    StoreValues();
    UpdateButtons();
}

void TPzDbMultiValue::LookupClick()
{
    // The control adds nothing itself here; choosing a reference is left to the OnButtonClick
    // handler. Without one, or when disabled or read-only, the command does nothing.
    if (Enabled() && !ReadOnly() && OnButtonClick)
        OnButtonClick(this);
}

void TPzDbMultiValue::UpdateButtons()
{
    if (!FAddButton || !FListBox)
        return;
    // Must run again whenever the link's state, the selection, the number of entries or the
    // content type changes, since all four enter the conditions below. Adding by hand and looking
    // up exclude each other: references use the lookup, all other types the input.
    const bool canModify = FDataLink->Active() && FDataLink->CanModify();
    const bool reference = FContentType == TMultiValueContentType::mcReference;
    FAddButton->SetEnabled(canModify && !reference);
    FDeleteButton->SetEnabled(canModify && FListBox->ItemIndex() >= 0);
    FLookupButton->SetEnabled(canModify && reference);
    FDeleteAllButton->SetEnabled(canModify && FValues->Count() > 0);
    // The menu copies the buttons' state, so both ways to a command are open or closed together.
    FAddMenuItem->SetEnabled(FAddButton->Enabled());
    FDeleteMenuItem->SetEnabled(FDeleteButton->Enabled());
    FLookupMenuItem->SetEnabled(FLookupButton->Enabled());
    FDeleteAllMenuItem->SetEnabled(FDeleteAllButton->Enabled());
}

void TPzDbMultiValue::ArrangeButtons()
{
    TCustomForm* form = GetParentForm();
    // Without a parent or a form there is no resolution to ask for, so the unscaled 96 is used.
    ArrangeButtons(Parent() && form ? form->CurrentPPI() : 96);
}

void TPzDbMultiValue::ArrangeButtons(int dpi)
{
    if (!FButtonsPanel || !FDeleteAllButton)
        return;
    // The side grows in whole steps of 22 only: 120 dpi gives 1.25, rounded to 1 and 22 pixels;
    // 192 dpi gives 2 and 44 pixels. The lower bound of 1 keeps the buttons from vanishing.
    const int s = 22 * std::max(1, int(std::nearbyint(dpi / 96.0)));
    const bool reference = FContentType == TMultiValueContentType::mcReference;
    // The third place from the right belongs to lookup for references and to add for all other
    // types.
    TPzGlyphButton* third = reference ? FLookupButton : FAddButton;
    TPzGlyphButton* hidden = reference ? FAddButton : FLookupButton;
    auto* onResize = &FButtonsPanel->OnResize;
    // The panel's resize handler calls this method again, so it is set aside while the height
    // changes and put back before the buttons are placed.
    const TNotifyEvent saved = std::move(*onResize);
    FButtonsPanel->SetHeight(s);
    *onResize = saved;
    const int w = FButtonsPanel->Width();
    // Placed from the right edge: for width 200 and side 22 the left edges are 179, 157 and 135.
    FDeleteAllButton->SetBounds(w - s + 1, 0, s, s);
    FDeleteButton->SetBounds(w - 2 * s + 1, 0, s, s);
    third->SetBounds(w - 3 * s + 1, 0, s, s);
    for (TPzGlyphButton* button : {FDeleteAllButton, FDeleteButton, third})
        button->SetVisible(true);
    hidden->SetVisible(false);
    hidden->SetBounds(0, 0, 0, 0);
    // The menu offers the same three commands as the buttons, so this has to follow the visibility
    // set above.
    FAddMenuItem->SetVisible(FAddButton->Visible());
    FDeleteMenuItem->SetVisible(FDeleteButton->Visible());
    FLookupMenuItem->SetVisible(FLookupButton->Visible());
    FDeleteAllMenuItem->SetVisible(FDeleteAllButton->Visible());
}

void TPzDbMultiValue::Resize()
{
    TPzXBoundWinHost::Resize();
}

void TPzDbMultiValue::Click()
{
    TPzXBoundWinHost::Click();
    // Picks up a field text that has changed since the last load; otherwise LoadValues returns at
    // once.
    LoadValues();
}

void TPzDbMultiValue::KeyDown(TWord& key, const TShiftState& shift)
{
    TPzXBoundWinHost::KeyDown(key, shift);
    // The base class may already have used the key and set it to 0. The global ShortCut function
    // needs the leading colons because the member of the same name hides it.
    if (key != 0 && ::ShortCut(key, shift) == FShortCut) {
        EnsureEditing();
        LookupClick();
        // Marks the key as used, so nothing further acts on it.
        key = 0;
    }
}

void TPzDbMultiValue::KeyPress(QChar& key)
{
    TPzXBoundWinHost::KeyPress(key);
    if (key == QLatin1Char('+')) {
        // Cleared before the command runs, so the character is used up even when the command
        // raises an exception.
        key = QChar();
        AddValueClick();
    } else if (key == QLatin1Char('-')) {
        key = QChar();
        DeleteValueClick();
    }
}
