/*
 * Ties standard controls to one field of a data set. Values come in through DataChange, which
 * shows the field, and go out through UpdateData, which writes the control's content back. A
 * user's change passes through EditKeepingChoice or the key filter first, and leaving an editable
 * control calls UpdateRecord. FShowingField tells display updates from the user's own changes. The
 * two lookup controls add a TDBLookupList, which reads keys and texts from a second data set and
 * calls its control back after rereading them.
 */
#include "DBStdCtrls.h"

#include "DataSet.h"
#include "Fields.h"
#include "Reflection.h"
#include "RichText.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

// The three link properties every data-aware control publishes.
#define TAVORIN_DB_LINK_PROPERTIES(Class)                                                                \
    .Property("DataField", [](const Class& c) { return c.DataField(); },                                 \
              [](Class& c, const QString& v) { c.SetDataField(v); })                                     \
        .Property("DataSource", [](const Class& c) { return c.DataSource(); },                           \
                  [](Class& c, TDataSource* v) { c.SetDataSource(v); })

namespace {

// Whether a key typed into a text control changes its text.
bool IsEditingKey(QChar key)
{
    // Backspace (8), Enter (13) and everything from the space (32) up count as editing. Other
    // control codes do not, so Ctrl+C (3) or Escape (27) never asks for edit mode by this test.
    const ushort c = key.unicode();
    return c == 8 || c == 13 || c >= 32;
}

// The keys a text control takes for its data link: one that changes the
// text (Enter only where `enterEdits`) while the data set cannot go into
// edit mode is dropped, Escape shows the field's value again. True when the
// key was taken.
bool TakeLinkKey(TFieldDataLink& link, QChar& key, bool enterEdits)
{
    // The order of the tests matters: link.Edit() is itself the attempt to enter edit mode, so it
    // must run just for keys that would change the text. For 'A' a failed Edit() clears the key
    // and returns true; a successful one falls through and returns false, leaving the key to the
    // control. With enterEdits false, Enter passes without touching the data set.
    if (IsEditingKey(key) && (enterEdits || key.unicode() != 13) && !link.Edit()) {
        key = QChar();
        return true;
    }
    // Clearing the key as well as returning true keeps Escape from being handled a second time by
    // whoever reads `key` afterwards.
    if (key.unicode() == 27) {
        link.Reset();
        key = QChar();
        return true;
    }
    return false;
}

} // namespace

// --- TDBComboBox -----------------------------------------------------------

const TClassInfo& TDBComboBox::ClassInfo()
{
    // The default of false belongs to ReadOnly, the property just before it.
    static const TClassInfo info(TClassInfoBuilder<TDBComboBox>("TDBComboBox")
                                     .Parent<TCustomComboBox>()
                                     .Factory<TComponent*>() TAVORIN_DB_LINK_PROPERTIES(TDBComboBox)
                                     .Property("ReadOnly", &TDBComboBox::ReadOnly, &TDBComboBox::SetReadOnly)
                                     .Default(false));
    return info;
}

TDBComboBox::TDBComboBox(TComponent* owner) : TDBLinked(owner)
{
    // Qt emits activated for a choice by the user, not when the index is set by code, so this path
    // needs no further test of its origin.
    QObject::connect(ComboWidget(), QOverload<int>::of(&QComboBox::activated), ComboWidget(),
                     [this](int) { GuardedCall([this] { UserChange(); }); });
    QObject::connect(ComboWidget(), &QComboBox::editTextChanged, ComboWidget(), [this](const QString&) {
        // editTextChanged also fires when code sets the text. The line edit's modified flag is set
        // by typing and cleared by setText, which singles out the user's input; lineEdit() is null
        // when the combo box is not editable.
        if (!FShowingField && ComboWidget()->lineEdit() && ComboWidget()->lineEdit()->isModified())
            GuardedCall([this] { UserChange(); });
    });
}

void TDBComboBox::DataChange()
{
    // The text is set inside ShowField, and UserChange does nothing while FShowingField is set, so
    // showing a record does not count as editing it.
    ShowField([this] { SetText(ShownText([](TField* field) { return field->Text(); })); });
}

void TDBComboBox::UpdateData()
{
    if (TField* field = Field())
        field->SetText(Text());
}

void TDBComboBox::UserChange()
{
    // EditKeepingChoice gets one function to read the text and one to set it, so the user's entry
    // can be put back if entering edit mode shows the field's old value.
    if (!FShowingField)
        EditKeepingChoice([this] { return Text(); }, [this](const QString& shown) { SetText(shown); });
}

void TDBComboBox::DoExit()
{
    // The record is updated before the inherited exit handling, so code run from there finds the
    // field up to date. An exception here leaves before the inherited call.
    FDataLink->UpdateRecord();
    TCustomComboBox::DoExit();
}

void TDBComboBox::KeyPress(QChar& key)
{
    // Enter is not an editing key in a one-line control, so it reaches the inherited handler
    // without starting an edit.
    if (!TakeLinkKey(*FDataLink, key, false))
        TCustomComboBox::KeyPress(key);
}

// --- TDBListBox ------------------------------------------------------------

const TClassInfo& TDBListBox::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TDBListBox>("TDBListBox")
                                     .Parent<TCustomListBox>()
                                     .Factory<TComponent*>() TAVORIN_DB_LINK_PROPERTIES(TDBListBox)
                                     .Property("ReadOnly", &TDBListBox::ReadOnly, &TDBListBox::SetReadOnly)
                                     .Default(false));
    return info;
}

TDBListBox::TDBListBox(TComponent* owner) : TDBLinked(owner) {}

void TDBListBox::DataChange()
{
    // The field's text is looked up among the items; without a field the index is -1 and nothing
    // is selected.
    ShowField([this] { SetItemIndex(Field() ? Items()->IndexOf(Field()->Text()) : -1); });
}

void TDBListBox::UpdateData()
{
    // With no item selected an empty string is written, where the lookup list box clears the field
    // instead.
    if (TField* field = Field())
        field->SetText(ItemIndex() >= 0 ? Items()->Get(ItemIndex()) : QString());
}

void TDBListBox::Click()
{
    // A click while the field is being shown goes straight to the inherited handler. A user's
    // click first has to get the data set into edit mode, and if that fails the inherited Click is
    // not run. The index is read and restored through the two functions.
    if (!FShowingField
        && !EditKeepingChoice([this] { return ItemIndex(); }, [this](int chosen) { SetItemIndex(chosen); }))
        return;
    TCustomListBox::Click();
}

void TDBListBox::DoExit()
{
    FDataLink->UpdateRecord();
    TCustomListBox::DoExit();
}

// --- TDBMemo ---------------------------------------------------------------

const TClassInfo& TDBMemo::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TDBMemo>("TDBMemo")
                                     .Parent<TCustomMemo>()
                                     .Factory<TComponent*>() TAVORIN_DB_LINK_PROPERTIES(TDBMemo)
                                     .Property("ReadOnly", &TDBMemo::ReadOnly, &TDBMemo::SetReadOnly)
                                     .Default(false));
    return info;
}

TDBMemo::TDBMemo(TComponent* owner) : TDBLinked(owner)
{
    // The text starts locked and EditingChange adjusts it later. The qualified call goes past
    // TDBMemo::SetReadOnly, so the control's own ReadOnly setting, false by default, is not what
    // changes here.
    TCustomMemo::SetReadOnly(true);
}

void TDBMemo::SetReadOnly(bool value)
{
    SetTextReadOnly(value);
}

void TDBMemo::DataChange()
{
    // Uses AsString, as UpdateData does, so the memo shows and stores the same form of the value;
    // the combo box uses Text for both directions.
    ShowField([this] { SetText(ShownText([](TField* field) { return field->AsString(); })); });
}

void TDBMemo::EditingChange()
{
    // Runs when the link enters or leaves edit mode and brings the lock on the text into line with
    // it.
    FollowEditing();
}

void TDBMemo::UpdateData()
{
    if (TField* field = Field())
        field->SetAsString(MemoWidget()->toPlainText());
}

void TDBMemo::Change()
{
    // The link hears of the change before the inherited Change runs, so handlers called from there
    // see it already noted.
    TextChanged();
    TCustomMemo::Change();
}

void TDBMemo::DoExit()
{
    FDataLink->UpdateRecord();
    TCustomMemo::DoExit();
}

void TDBMemo::KeyPress(QChar& key)
{
    // Enter adds a line in a memo, so unlike in the combo box it needs edit mode and is dropped
    // when that is refused.
    if (!TakeLinkKey(*FDataLink, key, true))
        TCustomMemo::KeyPress(key);
}

// --- TDBText ---------------------------------------------------------------

const TClassInfo& TDBText::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TDBText>("TDBText")
                                     .Parent<TCustomLabel>()
                                     .Factory<TComponent*>() TAVORIN_DB_LINK_PROPERTIES(TDBText));
    return info;
}

TDBText::TDBText(TComponent* owner) : TDBLinked(owner)
{
    // The label keeps its size as records with shorter or longer texts go by.
    SetAutoSize(false);
}

void TDBText::DataChange()
{
    // DisplayText is the form meant for reading, which suits a control that never writes back.
    // ShowField is not needed, as there is no user change to tell apart.
    SetText(ShownText([](TField* field) { return field->DisplayText(); }));
}

// --- TDBCheckBox -----------------------------------------------------------

const TClassInfo& TDBCheckBox::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TDBCheckBox>("TDBCheckBox")
            .Parent<TCheckBox>()
            .Factory<TComponent*>() TAVORIN_DB_LINK_PROPERTIES(TDBCheckBox)
            .Property("ReadOnly", &TDBCheckBox::ReadOnly, &TDBCheckBox::SetReadOnly)
            .Default(false)
            .Property("ValueChecked", &TDBCheckBox::ValueChecked, &TDBCheckBox::SetValueChecked)
            .Property("ValueUnchecked", &TDBCheckBox::ValueUnchecked, &TDBCheckBox::SetValueUnchecked));
    return info;
}

TDBCheckBox::TDBCheckBox(TComponent* owner) : TDBLinked(owner)
{
    // Set inside ShowField because Click treats a state change outside it as the user's.
    ShowField([this] { SetState(TCheckBoxState::cbUnchecked); });
}

void TDBCheckBox::SetValueChecked(const QString& value)
{
    FValueCheck = value;
    // The value lists decide how the field maps to a state, so the current record is judged again
    // at once.
    DataChange();
}

void TDBCheckBox::SetValueUnchecked(const QString& value)
{
    FValueUncheck = value;
    DataChange();
}

namespace {

// Whether `text` is one of the ";"-separated values, case ignored.
bool InValues(const QString& text, const QString& values)
{
    // Whole entries are compared and blanks are kept: "yes" matches "Yes;True", but "True" does
    // not match "Yes; True", whose second entry begins with a blank.
    for (const QString& v : values.split(QLatin1Char(';')))
        if (v.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// Maps the field to one of three states by tests whose order matters: no field, no record, null,
// boolean, then text. Null has to be caught before the boolean test, or an unknown value would
// show as a plain yes or no.
TCheckBoxState TDBCheckBox::FieldState() const
{
    TField* field = Field();
    if (!field)
        return TCheckBoxState::cbUnchecked;
    // Without a record there is no value to show as unknown.
    if (TDataSet* dataSet = field->DataSet();
        dataSet && dataSet->State() != TDataSetState::dsInsert && (!dataSet->Active() || dataSet->IsEmpty()))
        return TCheckBoxState::cbUnchecked;
    if (field->IsNull())
        return TCheckBoxState::cbGrayed;
    if (field->DataType() == TFieldType::ftBoolean)
        return field->AsBoolean() ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked;
    const QString text = field->Text();
    // The checked list is tried first, so a value found in both lists shows as checked. Text found
    // in neither is grayed.
    if (InValues(text, FValueCheck))
        return TCheckBoxState::cbChecked;
    if (InValues(text, FValueUncheck))
        return TCheckBoxState::cbUnchecked;
    return TCheckBoxState::cbGrayed;
}

void TDBCheckBox::DataChange()
{
    ShowField([this] { SetState(FieldState()); });
}

void TDBCheckBox::UpdateData()
{
    TField* field = Field();
    if (!field)
        return;
    // Grayed stands for null, the reverse of FieldState. It has to come first, since Checked()
    // offers just two outcomes.
    if (State() == TCheckBoxState::cbGrayed) {
        field->Clear();
        return;
    }
    if (field->DataType() == TFieldType::ftBoolean) {
        field->SetAsBoolean(Checked());
        return;
    }
    const QString values = Checked() ? FValueCheck : FValueUncheck;
    // The first entry of the list is the one stored. With "Y;Yes;1" a field holding "yes" shows as
    // checked, but checking the box writes "Y".
    field->SetText(values.section(QLatin1Char(';'), 0, 0));
}

void TDBCheckBox::Click()
{
    // The state is restored as a TCheckBoxState, not as a bool, so a grayed choice survives the
    // switch to edit mode too.
    if (!FShowingField
        && !EditKeepingChoice([this] { return State(); }, [this](TCheckBoxState chosen) { SetState(chosen); }))
        return;
    TCheckBox::Click();
}

void TDBCheckBox::DoExit()
{
    FDataLink->UpdateRecord();
    TCheckBox::DoExit();
}

// --- TDBRadioGroup ---------------------------------------------------------

const TClassInfo& TDBRadioGroup::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TDBRadioGroup>("TDBRadioGroup")
                                     .Parent<TCustomRadioGroup>()
                                     .Factory<TComponent*>() TAVORIN_DB_LINK_PROPERTIES(TDBRadioGroup)
                                     .Property("ReadOnly", &TDBRadioGroup::ReadOnly, &TDBRadioGroup::SetReadOnly)
                                     .Default(false)
                                     .Property("Values", &TDBRadioGroup::Values, &TDBRadioGroup::SetValues));
    return info;
}

TDBRadioGroup::TDBRadioGroup(TComponent* owner) : TDBLinked(owner), FValues(std::make_unique<TStringList>())
{
    // Changing the values can change which button fits the field, so the selection is worked out
    // again on any edit of the list.
    FValues->OnChange = [this](TObject*) { DataChange(); };
}

TDBRadioGroup::~TDBRadioGroup()
{
    // The handler captures `this`, so it is taken off before the group starts to come apart.
    FValues->OnChange = nullptr;
}

QString TDBRadioGroup::ItemValue(int index) const
{
    if (index < 0 || index >= Items()->Count())
        return QString();
    // Values may be shorter than Items; a missing value falls back to the caption. With items Low,
    // Mid, High and values L, M, index 2 gives "High".
    return index < FValues->Count() ? FValues->Get(index) : Items()->Get(index);
}

QString TDBRadioGroup::Value() const
{
    return ItemValue(ItemIndex());
}

void TDBRadioGroup::SetValue(const QString& value)
{
    // The first match wins when values repeat, and the comparison respects case. With no match the
    // index is -1 and no button is selected. This changes the display alone; the field is written
    // by UpdateData.
    int found = -1;
    for (int i = 0; i < Items()->Count() && found < 0; ++i)
        if (ItemValue(i) == value)
            found = i;
    ShowField([this, found] { SetItemIndex(found); });
}

void TDBRadioGroup::DataChange()
{
    SetValue(Field() ? Field()->Text() : QString());
}

void TDBRadioGroup::UpdateData()
{
    // With no button selected, Value() is a null string and that is what the field receives.
    if (TField* field = Field())
        field->SetText(Value());
}

void TDBRadioGroup::Click()
{
    // The index is kept across the switch to edit mode, where DataChange may select the button of
    // the stored value again.
    if (!FShowingField
        && !EditKeepingChoice([this] { return ItemIndex(); }, [this](int chosen) { SetItemIndex(chosen); }))
        return;
    TCustomRadioGroup::Click();
}

void TDBRadioGroup::DoExit()
{
    FDataLink->UpdateRecord();
    TCustomRadioGroup::DoExit();
}

// --- TDBRichEdit -----------------------------------------------------------

const TClassInfo& TDBRichEdit::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TDBRichEdit>("TDBRichEdit")
                                     .Parent<TCustomRichEdit>()
                                     .Factory<TComponent*>() TAVORIN_DB_LINK_PROPERTIES(TDBRichEdit)
                                     .Property("ReadOnly", &TDBRichEdit::ReadOnly, &TDBRichEdit::SetReadOnly)
                                     .Default(false));
    return info;
}

TDBRichEdit::TDBRichEdit(TComponent* owner) : TDBLinked(owner)
{
    // Starts locked, as the memo does, through the inherited setter so that the control's own
    // ReadOnly setting stays out of it.
    TCustomRichEdit::SetReadOnly(true);
}

void TDBRichEdit::SetReadOnly(bool value)
{
    SetTextReadOnly(value);
}

void TDBRichEdit::DataChange()
{
    ShowField([this] {
        TField* field = Field();
        if (!field) {
            SetText(NoFieldText());
            return;
        }
        // Rich text is tried first. A value that is refused with ERichTextError is shown as plain
        // text, so a field filled by other means still displays; other exceptions pass through to
        // the caller.
        try {
            SetRichTextString(field->AsString());
        } catch (const ERichTextError&) {
            SetText(field->AsString());
        }
    });
}

void TDBRichEdit::EditingChange()
{
    FollowEditing();
}

void TDBRichEdit::UpdateData()
{
    // Writes the rich form, the one DataChange tries first, so formatting survives the round trip.
    if (TField* field = Field())
        field->SetAsString(RichTextString());
}

void TDBRichEdit::Change()
{
    // Noted with the link first, then passed on, in the same order as in the memo.
    TextChanged();
    TCustomRichEdit::Change();
}

void TDBRichEdit::DoExit()
{
    FDataLink->UpdateRecord();
    TCustomRichEdit::DoExit();
}

void TDBRichEdit::KeyPress(QChar& key)
{
    // Enter counts as an edit here, since it adds a paragraph.
    if (!TakeLinkKey(*FDataLink, key, true))
        TCustomRichEdit::KeyPress(key);
}

// --- TDBImage --------------------------------------------------------------

const TClassInfo& TDBImage::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TDBImage>("TDBImage")
                                     .Parent<TImage>()
                                     .Factory<TComponent*>() TAVORIN_DB_LINK_PROPERTIES(TDBImage));
    return info;
}

TDBImage::TDBImage(TComponent* owner) : TDBLinked(owner) {}

void TDBImage::DataChange()
{
    // Starts as a null image, so a missing field, a null value or bytes that Qt cannot decode
    // clear the picture of the record shown before. No format is given, so Qt detects it from the
    // data.
    QImage image;
    if (TField* field = Field(); field && !field->IsNull())
        if (!image.loadFromData(field->AsBytes()))
            image = QImage();
    SetImage(image);
}

// --- TDBLookupList ---------------------------------------------------------

class TDBLookupList::TListLink : public TDataLink
{
public:
    explicit TListLink(TDBLookupList* owner) : FOwner(owner) {}

protected:
    void ActiveChanged() override { FOwner->Reload(); }
    void DataSetChanged() override { FOwner->Reload(); }
    void DataSetScrolled(int) override {}
    void LayoutChanged() override { FOwner->Reload(); }

private:
    TDBLookupList* FOwner;
};

TDBLookupList::TDBLookupList(std::function<void()> changed)
    : FLink(std::make_unique<TListLink>(this)), FChanged(std::move(changed))
{
}

TDBLookupList::~TDBLookupList()
{
    // Cleared first, because unlinking can lead to Reload, which would otherwise call back into a
    // control that is being destroyed.
    FChanged = nullptr;
    FLink->SetDataSource(nullptr);
}

TDataSource* TDBLookupList::ListSource() const
{
    return FLink->DataSource();
}

void TDBLookupList::SetListSource(TDataSource* value)
{
    FLink->SetDataSource(value);
    Reload();
}

void TDBLookupList::Notification(TComponent* component, TOperation operation)
{
    // Works on behalf of the control that holds this list and forwards its notifications here.
    if (operation == TOperation::opRemove && component == ListSource())
        SetListSource(nullptr);
}

void TDBLookupList::SetKeyField(const QString& value)
{
    FKeyField = value;
    Reload();
}

void TDBLookupList::SetListField(const QString& value)
{
    FListField = value;
    Reload();
}

// Rereads the whole list into FKeys and FTexts, which run in parallel: entry i of both comes from
// the same row. The data set's own cursor is used for this, so it is marked before the loop and
// moved back after it.
void TDBLookupList::Reload()
{
    // Moving the cursor raises events that lead back here. The flag is shared by the lookup lists
    // of a thread, so while one is reading, a Reload of another returns at once as well.
    static thread_local bool reloading = false;
    if (reloading)
        return;
    FKeys.clear();
    FTexts.clear();
    TDataSet* ds = FLink->DataSet();
    // Just the first of several list fields is shown: "Name; City" gives "Name". When none is
    // named, the key field serves as the text.
    const QString listName = FListField.section(QLatin1Char(';'), 0, 0).trimmed();
    if (ds && ds->Active() && !FKeyField.isEmpty()) {
        // The fields are looked up before the flag is set and controls are disabled, so an
        // exception here leaves nothing to undo.
        TField* key = ds->FieldByName(FKeyField);
        TField* list = listName.isEmpty() ? key : ds->FieldByName(listName);
        reloading = true;
        const TBookmark mark = ds->Bookmark();
        ds->DisableControls();
        try {
            for (ds->First(); !ds->Eof(); ds->Next()) {
                FKeys << key->AsString();
                FTexts << list->DisplayText();
            }
            // An empty or outdated bookmark is skipped, and the cursor then stays where the loop
            // ended.
            if (!mark.isEmpty() && ds->BookmarkValid(mark))
                ds->GotoBookmark(mark);
        } catch (...) {
            // Controls and flag are restored before the exception goes on; a flag left set would
            // block later reloads on this thread.
            ds->EnableControls();
            reloading = false;
            throw;
        }
        // The flag is still set here so that events raised by EnableControls are dropped. Clearing
        // it first would let them start the next Reload, which would end the same way.
        ds->EnableControls();
        reloading = false;
    }
    // Also called when the list came out empty, so the control drops its old rows.
    if (FChanged)
        FChanged();
}

namespace {

void SetListSourceOf(TComponent* control, TDBLookupList* lookup, TDataSource* value)
{
    // The control, not the lookup list, registers for the source's removal, as it is the component
    // that gets notified. The old source is released before the lookup forgets it.
    if (lookup->ListSource())
        lookup->ListSource()->RemoveFreeNotification(control);
    lookup->SetListSource(value);
    if (value)
        value->FreeNotification(control);
}

} // namespace

// --- TDBLookupListBox ------------------------------------------------------

const TClassInfo& TDBLookupListBox::ClassInfo()
{
    // The lookup properties are reached through Lookup(); ListSource goes through SetListSourceOf
    // because setting it on the lookup alone would leave the control without removal notices.
    static const TClassInfo info(
        TClassInfoBuilder<TDBLookupListBox>("TDBLookupListBox")
            .Parent<TCustomListBox>()
            .Factory<TComponent*>() TAVORIN_DB_LINK_PROPERTIES(TDBLookupListBox)
            .Property("ReadOnly", &TDBLookupListBox::ReadOnly, &TDBLookupListBox::SetReadOnly)
            .Default(false)
            .Property("ListSource", [](const TDBLookupListBox& c) { return c.Lookup()->ListSource(); },
                      [](TDBLookupListBox& c, TDataSource* v) { SetListSourceOf(&c, c.Lookup(), v); })
            .Property("KeyField", [](const TDBLookupListBox& c) { return c.Lookup()->KeyField(); },
                      [](TDBLookupListBox& c, const QString& v) { c.Lookup()->SetKeyField(v); })
            .Property("ListField", [](const TDBLookupListBox& c) { return c.Lookup()->ListField(); },
                      [](TDBLookupListBox& c, const QString& v) { c.Lookup()->SetListField(v); }));
    return info;
}

TDBLookupListBox::TDBLookupListBox(TComponent* owner)
    : TDBLinked(owner), FLookup(std::make_unique<TDBLookupList>([this] { ListChanged(); }))
{
}

QString TDBLookupListBox::KeyValue() const
{
    return FLookup->KeyAt(ItemIndex());
}

void TDBLookupListBox::ListChanged()
{
    // Item i must remain the text of key i, since keys and items are matched by position. That
    // needs texts of a single line, because the line break separates the items.
    ShowField([this] { Items()->SetText(FLookup->Texts().join(QLatin1Char('\n'))); });
    // Replacing the items can lose the selection, so it is derived again from the field.
    DataChange();
}

void TDBLookupListBox::DataChange()
{
    // Both sides are compared as AsString, the form in which Reload stored the keys. The field
    // holds the key, while the list shows the text beside it.
    ShowField([this] { SetItemIndex(Field() ? FLookup->IndexOfKey(Field()->AsString()) : -1); });
}

void TDBLookupListBox::UpdateData()
{
    if (TField* field = Field()) {
        const QString key = KeyValue();
        // No selected row means null. A selected row whose key is empty is still written as a
        // string, which is why the index is tested too.
        if (key.isEmpty() && ItemIndex() < 0)
            field->Clear();
        else
            field->SetAsString(key);
    }
}

void TDBLookupListBox::Click()
{
    // If edit mode is refused, the click ends here and the inherited handler does not run.
    if (!FShowingField
        && !EditKeepingChoice([this] { return ItemIndex(); }, [this](int chosen) { SetItemIndex(chosen); }))
        return;
    TCustomListBox::Click();
}

void TDBLookupListBox::DoExit()
{
    FDataLink->UpdateRecord();
    TCustomListBox::DoExit();
}

void TDBLookupListBox::Notification(TComponent* component, TOperation operation)
{
    // The base handles the edited data source and the lookup handles the list source; one
    // component may be both, so the two are told.
    TDBLinked::Notification(component, operation);
    if (FLookup)
        FLookup->Notification(component, operation);
}

// --- TDBLookupComboBox -----------------------------------------------------

const TClassInfo& TDBLookupComboBox::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TDBLookupComboBox>("TDBLookupComboBox")
            .Parent<TCustomComboBox>()
            .Factory<TComponent*>() TAVORIN_DB_LINK_PROPERTIES(TDBLookupComboBox)
            .Property("ReadOnly", &TDBLookupComboBox::ReadOnly, &TDBLookupComboBox::SetReadOnly)
            .Default(false)
            .Property("DropDownRows", &TDBLookupComboBox::DropDownRows, &TDBLookupComboBox::SetDropDownRows)
            .Property("ListSource", [](const TDBLookupComboBox& c) { return c.Lookup()->ListSource(); },
                      [](TDBLookupComboBox& c, TDataSource* v) { SetListSourceOf(&c, c.Lookup(), v); })
            .Property("KeyField", [](const TDBLookupComboBox& c) { return c.Lookup()->KeyField(); },
                      [](TDBLookupComboBox& c, const QString& v) { c.Lookup()->SetKeyField(v); })
            .Property("ListField", [](const TDBLookupComboBox& c) { return c.Lookup()->ListField(); },
                      [](TDBLookupComboBox& c, const QString& v) { c.Lookup()->SetListField(v); }));
    return info;
}

TDBLookupComboBox::TDBLookupComboBox(TComponent* owner)
    : TDBLinked(owner), FLookup(std::make_unique<TDBLookupList>([this] { ListChanged(); }))
{
    // Entries can be picked but not typed, so the text always belongs to a row of the list, and a
    // key can be found by position.
    SetStyle(TComboBoxStyle::csDropDownList);
    QObject::connect(ComboWidget(), QOverload<int>::of(&QComboBox::activated), ComboWidget(),
                     [this](int) { GuardedCall([this] { UserChoice(); }); });
}

QString TDBLookupComboBox::KeyValue() const
{
    return FLookup->KeyAt(ItemIndex());
}

void TDBLookupComboBox::ListChanged()
{
    // Items are replaced inside ShowField, and UserChoice ignores what happens while FShowingField
    // is set, so a reload of the list does not edit the record.
    ShowField([this] { Items()->SetText(FLookup->Texts().join(QLatin1Char('\n'))); });
    DataChange();
}

void TDBLookupComboBox::DataChange()
{
    ShowField([this] { SetItemIndex(Field() ? FLookup->IndexOfKey(Field()->AsString()) : -1); });
}

void TDBLookupComboBox::UpdateData()
{
    if (TField* field = Field()) {
        // The index alone decides here: below 0 the field is cleared, otherwise the row's key is
        // stored, even if it is empty.
        if (ItemIndex() < 0)
            field->Clear();
        else
            field->SetAsString(KeyValue());
    }
}

void TDBLookupComboBox::UserChoice()
{
    // Reads and restores the index rather than the text, so rows with equal texts but different
    // keys stay apart.
    if (!FShowingField)
        EditKeepingChoice([this] { return ItemIndex(); }, [this](int chosen) { SetItemIndex(chosen); });
}

void TDBLookupComboBox::DoExit()
{
    // The chosen key is passed on before the inherited exit handling runs.
    FDataLink->UpdateRecord();
    TCustomComboBox::DoExit();
}

void TDBLookupComboBox::Notification(TComponent* component, TOperation operation)
{
    TDBLinked::Notification(component, operation);
    if (FLookup)
        FLookup->Notification(component, operation);
}

void RegisterPlatformVclNavigatorClass();

void RegisterPlatformVclDBClasses()
{
    RegisterPlatformVclNavigatorClass();
    // Calling ClassInfo() builds the descriptions on first use. They are statics, so the pointers
    // kept in this list remain valid, and classes whose names are already registered are skipped,
    // which allows repeated calls.
    for (const TClassInfo* info : {&TDBComboBox::ClassInfo(), &TDBListBox::ClassInfo(), &TDBMemo::ClassInfo(),
                                   &TDBText::ClassInfo(), &TDBCheckBox::ClassInfo(), &TDBRadioGroup::ClassInfo(),
                                   &TDBRichEdit::ClassInfo(), &TDBImage::ClassInfo(), &TDBLookupListBox::ClassInfo(),
                                   &TDBLookupComboBox::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
}
