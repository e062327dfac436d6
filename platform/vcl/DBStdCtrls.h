#pragma once

#include "ExtCtrls.h"
#include "RichEdit.h"
#include "StdCtrls.h"

#include "DataSource.h"
#include "FieldDataLink.h"

#include <memory>

class TField;

// The link plumbing every data-aware control shares: the field data link
// that serves the control, its events wired to the control's handlers, the
// data source it is bound to (forgotten when the source goes away) and the
// name of the field.
template <class TBase>
class TDBLinked : public TBase
{
public:
    explicit TDBLinked(TComponent* owner) : TBase(owner), FDataLink(std::make_unique<TFieldDataLink>())
    {
        FDataLink->SetControl(this);
        FDataLink->OnDataChange = [this](TObject*) { DataChange(); };
        FDataLink->OnEditingChange = [this](TObject*) { EditingChange(); };
        FDataLink->OnUpdateData = [this](TObject*) { UpdateData(); };
    }
    ~TDBLinked() override { FDataLink.reset(); }

    TField* Field() const { return FDataLink ? FDataLink->Field() : nullptr; }
    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* value)
    {
        if (value == FDataLink->DataSource())
            return;
        if (FDataLink->DataSource())
            FDataLink->DataSource()->RemoveFreeNotification(this);
        FDataLink->SetDataSource(value);
        if (value)
            value->FreeNotification(this);
    }
    QString DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const QString& value) { FDataLink->SetFieldName(value); }
    TFieldDataLink* DataLink() const { return FDataLink.get(); }
    TObject* ActionTarget() override { return DataSource(); }

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        TBase::Notification(component, operation);
        if (operation == TOperation::opRemove && FDataLink && component == FDataLink->DataSource())
            SetDataSource(nullptr);
    }
    // True while the control is being designed.
    bool Designing() const { return this->ComponentState().Contains(TComponentStateFlag::csDesigning); }

    // The field's value is to be shown again.
    virtual void DataChange() {}
    // The data set entered or left edit mode.
    virtual void EditingChange() {}
    // The record is being written: the control's value goes to the field.
    virtual void UpdateData() {}

    // `show` runs with FShowingField set: the changes it makes to the
    // control are not the user's.
    template <class F>
    void ShowField(const F& show)
    {
        FShowingField = true;
        try {
            show();
        } catch (...) {
            FShowingField = false;
            throw;
        }
        FShowingField = false;
    }
    // The text to show: what `text` makes of the field; without one, the
    // control's name while designing, else nothing.
    template <class F>
    QString ShownText(const F& text) const
    {
        if (TField* field = Field())
            return text(field);
        return NoFieldText();
    }
    QString NoFieldText() const { return Designing() ? this->Name() : QString(); }
    // The user changed the choice that `get` reads: the data set goes into
    // edit mode and the choice is kept (`set` puts it back when entering
    // edit mode showed the field again); false when the data set refuses,
    // and the field's value is shown again.
    template <class Get, class Set>
    bool EditKeepingChoice(const Get& get, const Set& set)
    {
        const auto chosen = get();
        if (!FDataLink->Edit()) {
            FDataLink->Reset();
            return false;
        }
        if (get() != chosen)
            ShowField([&] { set(chosen); });
        FDataLink->Modified();
        return true;
    }

    // The text controls (memo, rich edit) are read-only unless the data set
    // is editing, and a change made while editing is written back.
    void SetTextReadOnly(bool value)
    {
        FDataLink->SetReadOnly(value);
        TBase::SetReadOnly(value || !FDataLink->Editing());
    }
    void FollowEditing() { TBase::SetReadOnly(!FDataLink->Editing()); }
    void TextChanged()
    {
        if (!FShowingField && FDataLink && FDataLink->Editing())
            FDataLink->Modified();
    }

    std::unique_ptr<TFieldDataLink> FDataLink;
    // Set while the control shows the field's value.
    bool FShowingField = false;
};

// The data-aware combo box: shows the field's text; a choice or a typed
// text puts the data set into edit mode and is written on leaving.
class TDBComboBox : public TDBLinked<TCustomComboBox>
{
    TAVORIN_CLASS_INFO

public:
    explicit TDBComboBox(TComponent* owner);

    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink->SetReadOnly(value); }

protected:
    void DataChange() override;
    void UpdateData() override;
    // The user chose an item or typed: edit mode, else the field's value back.
    virtual void UserChange();
    void DoExit() override;
    void KeyPress(QChar& key) override;
};

// The data-aware list box: the item equal to the field's text is selected.
class TDBListBox : public TDBLinked<TCustomListBox>
{
    TAVORIN_CLASS_INFO

public:
    explicit TDBListBox(TComponent* owner);

    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink->SetReadOnly(value); }

protected:
    void DataChange() override;
    void UpdateData() override;
    void Click() override;
    void DoExit() override;
};

// The data-aware memo: the field's whole text; typing puts the data set
// into edit mode, leaving writes the text to the record.
class TDBMemo : public TDBLinked<TCustomMemo>
{
    TAVORIN_CLASS_INFO

public:
    explicit TDBMemo(TComponent* owner);

    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool value) override;

protected:
    void DataChange() override;
    void EditingChange() override;
    void UpdateData() override;
    void Change() override;
    void DoExit() override;
    void KeyPress(QChar& key) override;
};

// The data-aware label: the field's display text, read-only.
class TDBText : public TDBLinked<TCustomLabel>
{
    TAVORIN_CLASS_INFO

public:
    explicit TDBText(TComponent* owner);

protected:
    void DataChange() override;
};

// The data-aware check box. A Boolean field shows checked for true; other
// fields compare their text with ValueChecked / ValueUnchecked (each may
// hold several values separated by ";", the first is written). A Null
// shows grayed.
class TDBCheckBox : public TDBLinked<TCheckBox>
{
    TAVORIN_CLASS_INFO

public:
    explicit TDBCheckBox(TComponent* owner);

    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink->SetReadOnly(value); }
    const QString& ValueChecked() const { return FValueCheck; }
    void SetValueChecked(const QString& value);
    const QString& ValueUnchecked() const { return FValueUncheck; }
    void SetValueUnchecked(const QString& value);
    // The state the field's value gives.
    TCheckBoxState FieldState() const;

protected:
    void DataChange() override;
    void UpdateData() override;
    // A click toggles: edit mode, else the field's value back.
    void Click() override;
    void DoExit() override;

private:
    QString FValueCheck = QStringLiteral("True");
    QString FValueUncheck = QStringLiteral("False");
};

// The data-aware radio group: the button whose value equals the field's
// text is checked. Values (one per item, optional) are what is stored;
// without a value the item's caption is.
class TDBRadioGroup : public TDBLinked<TCustomRadioGroup>
{
    TAVORIN_CLASS_INFO

public:
    explicit TDBRadioGroup(TComponent* owner);
    ~TDBRadioGroup() override;

    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink->SetReadOnly(value); }
    TStrings* Values() const { return FValues.get(); }
    void SetValues(TStrings* value) { FValues->Assign(value); }
    // The value of the checked button ("" without one).
    QString Value() const;
    void SetValue(const QString& value);

protected:
    void DataChange() override;
    void UpdateData() override;
    void Click() override;
    void DoExit() override;

private:
    QString ItemValue(int index) const;

    std::unique_ptr<TStringList> FValues;
};

// The data-aware rich edit: the field holds the rich text; typing puts the
// data set into edit mode, leaving writes the rich text to the record. A
// field whose text is no readable rich text is shown as plain text.
class TDBRichEdit : public TDBLinked<TCustomRichEdit>
{
    TAVORIN_CLASS_INFO

public:
    explicit TDBRichEdit(TComponent* owner);

    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool value) override;

protected:
    void DataChange() override;
    void EditingChange() override;
    void UpdateData() override;
    void Change() override;
    void DoExit() override;
    void KeyPress(QChar& key) override;
};

// The data-aware image: the picture the field's bytes hold; bytes no
// reader decodes show nothing.
class TDBImage : public TDBLinked<TImage>
{
    TAVORIN_CLASS_INFO

public:
    explicit TDBImage(TComponent* owner);

protected:
    void DataChange() override;
};

// What the two lookup controls share: the list data source, the key field
// (stored into the data field) and the list field (shown; the first of a
// ";"-separated list). The list is read again when the list data set opens,
// closes or changes, keeping its current record.
class TDBLookupList
{
public:
    explicit TDBLookupList(std::function<void()> changed);
    ~TDBLookupList();

    TDataSource* ListSource() const;
    void SetListSource(TDataSource* value);
    const QString& KeyField() const { return FKeyField; }
    void SetKeyField(const QString& value);
    const QString& ListField() const { return FListField; }
    void SetListField(const QString& value);
    const QStringList& Keys() const { return FKeys; }
    const QStringList& Texts() const { return FTexts; }
    // The row of a key, -1 when absent.
    int IndexOfKey(const QString& key) const { return int(FKeys.indexOf(key)); }
    // The key of a row ("" for no row).
    QString KeyAt(int index) const { return index >= 0 && index < FKeys.size() ? FKeys.at(index) : QString(); }
    // The list source is forgotten when it goes away.
    void Notification(TComponent* component, TOperation operation);
    void Reload();

private:
    class TListLink;
    std::unique_ptr<TListLink> FLink;
    std::function<void()> FChanged;
    QString FKeyField;
    QString FListField;
    QStringList FKeys;
    QStringList FTexts;
};

class TDBLookupListBox : public TDBLinked<TCustomListBox>
{
    TAVORIN_CLASS_INFO

public:
    explicit TDBLookupListBox(TComponent* owner);

    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink->SetReadOnly(value); }
    TDBLookupList* Lookup() const { return FLookup.get(); }
    // The key of the chosen row ("" without one).
    QString KeyValue() const;

protected:
    void DataChange() override;
    void UpdateData() override;
    void Click() override;
    void DoExit() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void ListChanged();
    std::unique_ptr<TDBLookupList> FLookup;
};

class TDBLookupComboBox : public TDBLinked<TCustomComboBox>
{
    TAVORIN_CLASS_INFO

public:
    explicit TDBLookupComboBox(TComponent* owner);

    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink->SetReadOnly(value); }
    TDBLookupList* Lookup() const { return FLookup.get(); }
    int DropDownRows() const { return DropDownCount(); }
    void SetDropDownRows(int value) { SetDropDownCount(value); }
    QString KeyValue() const;

protected:
    void DataChange() override;
    void UpdateData() override;
    void DoExit() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void ListChanged();
    void UserChoice();
    std::unique_ptr<TDBLookupList> FLookup;
};

void RegisterPlatformVclDBClasses();
