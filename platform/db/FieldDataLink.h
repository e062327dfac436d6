#pragma once

#include "DataSource.h"

#include <QString>
#include <functional>

// The link of a control that shows and edits one field. It hears only of
// its own field's changes, of whole-record changes and of scrolls; the
// control answers through the replaceable handlers.
class TFieldDataLink : public TDataLink
{
    TAVORIN_CLASS_INFO

public:
    TFieldDataLink();
    ~TFieldDataLink() override;

    TField* Field() const { return FField; }
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& value);
    // The control the link serves.
    TComponent* Control() const { return FControl; }
    void SetControl(TComponent* value) { FControl = value; }
    // True when the link is not read-only and has a field that can change.
    bool CanModify() const;
    bool Editing() const { return FEditing; }
    // Puts the data set into edit mode when the field can change; true when editing.
    bool Edit();
    // The control changed the value: UpdateRecord will write it.
    void Modified() { FModified = true; }
    bool IsModified() const { return FModified; }
    // Shows the field's value again, dropping the control's change.
    void Reset();

    std::function<void(TObject* sender)> OnDataChange;
    std::function<void(TObject* sender)> OnEditingChange;
    std::function<void(TObject* sender)> OnUpdateData;
    std::function<void(TObject* sender)> OnActiveChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    void UpdateField();
    void SetField(TField* value);
    void SetEditingState(bool value);

    TField* FField = nullptr;
    QString FFieldName;
    TComponent* FControl = nullptr;
    bool FEditing = false;
    bool FModified = false;
};
