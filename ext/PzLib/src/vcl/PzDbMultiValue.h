#pragma once

#include "PzDbReferenceButtons.h"
#include "PzXBoundHost.h"
#include "PzXCtrls.h"
#include "PzXExtCtrls.h"

#include "ExtCtrls.h"
#include "FieldDataLink.h"
#include "Menus.h"
#include "PzClasses.h"
#include "StringList.h"
#include "Variant.h"

#include <functional>
#include <memory>

class TDataSource;
class TField;
class TPzDbMultiValue;

// Asked for the description of a reference identifier; empty: none.
using TGetReferenceValue = std::function<void(TObject* sender, const QString& id, QString& description)>;

// How the editor asks the user for a value to add: the kind of value, the
// dialog's caption and prompt, and the value (a text upper-cased for a
// reference, a date starting from today, an integer, a number rounded to 2
// or 4 decimals, a text); true when the user confirmed.
using TMultiValueInput = std::function<bool(TMultiValueContentType contentType, const QString& caption,
                                            const QString& prompt, Variant& value)>;
// The input every editor uses (the input-value dialog, set at start-up).
void SetMultiValueInput(TMultiValueInput input);
const TMultiValueInput& MultiValueInput();

class TPzMultiDataLink : public TFieldDataLink
{
public:
    explicit TPzMultiDataLink(TPzDbMultiValue* control);

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;

private:
    TPzDbMultiValue* FMultiValue;
};

class TMultiValueViewerPopUpMenu : public TPopupMenu
{
    TAVORIN_CLASS_INFO

public:
    explicit TMultiValueViewerPopUpMenu(TComponent* owner);
};

// A list of values kept in one string field, joined by ";" in a stored
// form that does not depend on the locale, shown one per line, ordered,
// with buttons and a pop-up menu to add, remove, clear and look up values.
class TPzDbMultiValue : public TPzXBoundWinHost<TCustomPanel, true, false>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzDbMultiValue(TComponent* owner);
    ~TPzDbMultiValue() override;

    TField* Field() const { return FDataLink->Field(); }
    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* value);
    const QString& DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const QString& value);
    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut value) { FShortCut = value; }
    TMultiValueContentType ContentType() const { return FContentType; }
    void SetContentType(TMultiValueContentType value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    const TGetReferenceValue& OnGetReferenceValue() const { return FOnGetReferenceValue; }
    void SetOnGetReferenceValue(TGetReferenceValue value);
    TNotifyEvent OnButtonClick;

    // True without a field or while the field is null.
    bool isEmpty() const;
    // The entries in display form (a reference: its identifier, then ": "
    // and the description when there is one).
    const TStringList& Values() const { return *FValues; }
    TPzXListBox* ListBox() const { return FListBox; }
    TPzXPanel* ButtonsPanel() const { return FButtonsPanel; }
    TPzGlyphButton* AddButton() const { return FAddButton; }
    TPzGlyphButton* DeleteButton() const { return FDeleteButton; }
    TPzGlyphButton* LookupButton() const { return FLookupButton; }
    TPzGlyphButton* DeleteAllButton() const { return FDeleteAllButton; }
    TMenuItem* AddMenuItem() const { return FAddMenuItem; }
    TMenuItem* DeleteMenuItem() const { return FDeleteMenuItem; }
    TMenuItem* LookupMenuItem() const { return FLookupMenuItem; }
    TMenuItem* DeleteAllMenuItem() const { return FDeleteAllMenuItem; }

    // The user's commands; each first puts the data into edit mode
    // (EDatabaseError ERR_NO_EDITING_DATASET when it cannot).
    void AddValueClick();
    void DeleteValueClick();
    void DeleteAllClick();
    void LookupClick();
    // Adds a value the user chose (EComponentError ERR_VALUE_ALREADY_EXISTS
    // for an entry already listed) and stores the list into the field.
    void AddUserValue(const Variant& value);
    // The buttons at the bar's right end, sized for a screen resolution.
    void ArrangeButtons(int dpi);
    void ArrangeButtons();

    // The stored text of a display text, a value of a stored text and the
    // display text of a value, for a content type.
    static QString StoredText(TMultiValueContentType type, const QString& displayText);
    static Variant StoredValue(TMultiValueContentType type, const QString& storedText);
    static QString DisplayText(TMultiValueContentType type, const Variant& value);

protected:
    friend class TPzMultiDataLink;
    virtual void DataLinkLayoutChanged() {}
    virtual void DataLinkRecordChanged() { LoadValues(); }
    virtual void DataLinkDataSetChanged() {}
    virtual void DataLinkActiveChanged() { UpdateButtons(); }
    virtual void DataLinkFurtherChanged() {}
    virtual void DataLinkEditingChanged() { UpdateButtons(); }
    virtual TPzGlyphButton* CreateButton(const QString& hint, const QString& resourceName, TNotifyEvent onClick);

    void KeyDown(TWord& key, const TShiftState& shift) override;
    void KeyPress(QChar& key) override;
    void Resize() override;
    void Click() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void LoadValues();
    void StoreValues();
    void RefreshList();
    void UpdateButtons();
    void EnsureEditing();
    // Inserts the entry in its place; a user's duplicate raises.
    void AddValue(const Variant& value, bool byUser);
    int CompareValues(const Variant& a, const Variant& b) const;

    TShortCut FShortCut = 114;
    TPzXListBox* FListBox = nullptr;
    std::unique_ptr<TStringList> FValues;
    TPzXPanel* FButtonsPanel = nullptr;
    TPzGlyphButton* FAddButton = nullptr;
    TPzGlyphButton* FDeleteButton = nullptr;
    TPzGlyphButton* FLookupButton = nullptr;
    TPzGlyphButton* FDeleteAllButton = nullptr;
    TMenuItem* FAddMenuItem = nullptr;
    TMenuItem* FDeleteMenuItem = nullptr;
    TMenuItem* FLookupMenuItem = nullptr;
    TMenuItem* FDeleteAllMenuItem = nullptr;
    std::unique_ptr<TPzMultiDataLink> FDataLink;
    TMultiValueViewerPopUpMenu* FMultiValuePopUpMenu = nullptr;
    TMultiValueContentType FContentType = TMultiValueContentType::mcReference;
    bool FUpdatingField = false;
    TGetReferenceValue FOnGetReferenceValue;
    bool FSorted = true;
    QString FOldValue;
};
