#pragma once

#include "Mask.h"

#include <memory>

class TDataSource;
class TField;
class TFieldDataLink;

// The data-aware single-line edit: shows its field's display text, and
// while focused (with a field that can change) the field's edit text under
// the field's edit mask. Typing puts the data set into edit mode; leaving
// the edit writes the value to the record.
class TDBEdit : public TCustomMaskEdit
{
    TAVORIN_CLASS_INFO

public:
    explicit TDBEdit(TComponent* owner);
    ~TDBEdit() override;

    TField* Field() const;
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    QString DataField() const;
    void SetDataField(const QString& value);
    // Kept in the data link and in the edit.
    bool ReadOnly() const;
    void SetReadOnly(bool value) override;
    TFieldDataLink* DataLink() const { return FDataLink.get(); }
    TObject* ActionTarget() override;
    // Checks the text against the edit mask before it is written.
    virtual void ValidateEdit();

protected:
    virtual void DataChange();
    virtual void EditingChange();
    virtual void UpdateData();
    void SetFocused(bool value);
    bool IsFocusedForEditing() const { return FFocused; }
    void DoEnter() override;
    void DoExit() override;
    void Change() override;
    void KeyDown(TWord& key, const TShiftState& shift) override;
    void KeyPress(QChar& key) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    std::unique_ptr<TFieldDataLink> FDataLink;
    bool FFocused = false;
};
