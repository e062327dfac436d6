#pragma once

#include "NumberBox.h"

#include <memory>

class TDataSource;
class TField;
class TFieldDataLink;

// The kinds of field a number box reads and writes in one way.
enum class TNumberBoxFieldGroup { Integer, Float, Extended, Currency, Bytes, Other };
TNumberBoxFieldGroup NumberBoxFieldGroup(const TField* field);

// A number box linked to one field of a data set. While focused (and the
// field can change) it shows the field's value in its own mode; otherwise
// the field's display text.
class TCustomDbNumberBox : public TCustomNumberBox
{
    TAVORIN_CLASS_INFO

public:
    explicit TCustomDbNumberBox(TComponent* owner);
    ~TCustomDbNumberBox() override;

    TField* Field() const;
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    QString DataField() const;
    void SetDataField(const QString& value);
    // Kept in the data link and in the edit.
    bool ReadOnly() const;
    void SetReadOnly(bool value) override;
    // The linked field is null (true without a field).
    bool isEmpty() const;
    QString GetDisplayText() const override;
    TFieldDataLink* DataLink() const { return FDataLink.get(); }
    bool IsFocused() const { return FFocused; }

protected:
    void DataChange();
    void EditingChange();
    void UpdateData();
    void SetFocused(bool value);
    void DoEnter() override;
    void DoExit() override;
    void Change() override;
    void SpinButtonClick(bool up) override;
    void KeyDown(TWord& key, const TShiftState& shift) override;
    void KeyPress(QChar& key) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    std::unique_ptr<TFieldDataLink> FDataLink;
    bool FFocused = false;
};
