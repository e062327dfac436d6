/*
 * Binds a masked line edit to one field through a field data link. The link calls in through three
 * callbacks: DataChange loads mask and text, EditingChange locks or unlocks the edit, and
 * UpdateData checks the text and hands it to the field. In the other direction, keys ask the link
 * for edit mode before they may alter the text, Change marks the link as modified, and DoExit has
 * the link write the record. FFocused chooses between edit text and display text, so SetFocused
 * resets the link whenever it flips.
 */
#include "DBCtrls.h"

#include "DataSet.h"
#include "DataSource.h"
#include "FieldDataLink.h"
#include "Fields.h"
#include "MaskUtils.h"
#include "Reflection.h"

#include <QApplication>
#include <QLineEdit>

const TClassInfo& TDBEdit::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TDBEdit>("TDBEdit")
                                     .Parent<TCustomMaskEdit>()
                                     .Factory<TComponent*>()
                                     .Property("DataField", &TDBEdit::DataField, &TDBEdit::SetDataField)
                                     .Property("DataSource", &TDBEdit::DataSource, &TDBEdit::SetDataSource)
                                     .Property("ReadOnly", &TDBEdit::ReadOnly, &TDBEdit::SetReadOnly)
                                     .Default(false));
    return info;
}

TDBEdit::TDBEdit(TComponent* owner) : TCustomMaskEdit(owner), FDataLink(std::make_unique<TFieldDataLink>())
{
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = [this](TObject*) { DataChange(); };
    FDataLink->OnEditingChange = [this](TObject*) { EditingChange(); };
    FDataLink->OnUpdateData = [this](TObject*) { UpdateData(); };
    // The edit starts locked, since nothing is being edited yet; EditingChange unlocks it later.
    // The qualified call passes over TDBEdit::SetReadOnly, which would set the link as well.
    TCustomEdit::SetReadOnly(true);
}

TDBEdit::~TDBEdit()
{
    // The link goes while the rest of the edit still exists. Field, Change and Notification test
    // for a null link because they can be reached after this point.
    FDataLink.reset();
}

TField* TDBEdit::Field() const
{
    return FDataLink ? FDataLink->Field() : nullptr;
}

TDataSource* TDBEdit::DataSource() const
{
    return FDataLink->DataSource();
}

void TDBEdit::SetDataSource(TDataSource* value)
{
    if (value == FDataLink->DataSource())
        return;
    if (FDataLink->DataSource())
        FDataLink->DataSource()->RemoveFreeNotification(this);
    FDataLink->SetDataSource(value);
    if (value)
        value->FreeNotification(this);
}

QString TDBEdit::DataField() const
{
    return FDataLink->FieldName();
}

void TDBEdit::SetDataField(const QString& value)
{
    FDataLink->SetFieldName(value);
}

bool TDBEdit::ReadOnly() const
{
    return FDataLink->ReadOnly();
}

void TDBEdit::SetReadOnly(bool value)
{
    FDataLink->SetReadOnly(value);
    // The edit accepts text only when both sides agree: with value false but the link not editing,
    // it stays read-only until EditingChange reports edit mode.
    TCustomMaskEdit::SetReadOnly(value || !FDataLink->Editing());
}

TObject* TDBEdit::ActionTarget()
{
    return DataSource();
}

void TDBEdit::Notification(TComponent* component, TOperation operation)
{
    TCustomMaskEdit::Notification(component, operation);
    if (operation == TOperation::opRemove && FDataLink && component == FDataLink->DataSource())
        SetDataSource(nullptr);
}

void TDBEdit::ValidateEdit()
{
    if (!IsMasked())
        return;
    // Every required position must be filled.
    const TEditMask mask(EditMask());
    const QString shown = EditText();
    const QList<TMaskPosition>& positions = mask.Positions();
    for (int i = 0; i < positions.size(); ++i) {
        if (positions.at(i).IsLiteral || !positions.at(i).IsRequired())
            continue;
        // With three required positions, blank '_' and the text "12_", position 2 fails: the caret
        // goes to 2 and the exception stops UpdateData before the field is touched. A text shorter
        // than the mask fails the same way.
        if (i >= shown.size() || shown.at(i) == mask.Blank() || shown.at(i) == u' ') {
            SetSelStart(i);
            throw EDatabaseError(QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
        }
    }
}

void TDBEdit::DataChange()
{
    TField* field = Field();
    if (!field) {
        SetEditMask(QString());
        SetText(ComponentState().Contains(TComponentStateFlag::csDesigning) ? Name() : QString());
        return;
    }
    // The mask goes in before the text, so the new text is not laid out under the previous field's
    // mask.
    SetEditMask(field->EditMask());
    // Setting the limit again would move the caret.
    if ((field->DataType() == TFieldType::ftString || field->DataType() == TFieldType::ftWideString)
        && MaxLength() != field->Size())
        TCustomEdit::SetMaxLength(field->Size());
    if (FFocused && FDataLink->CanModify())
        SetText(field->Text());
    else
        SetEditText(field->DisplayText());
}

void TDBEdit::EditingChange()
{
    TCustomMaskEdit::SetReadOnly(!FDataLink->Editing());
}

void TDBEdit::UpdateData()
{
    ValidateEdit();
    if (TField* field = Field())
        field->SetText(Text());
}

void TDBEdit::SetFocused(bool value)
{
    if (FFocused == value)
        return;
    FFocused = value;
    FDataLink->Reset();
}

void TDBEdit::DoEnter()
{
    SetFocused(true);
    TCustomMaskEdit::DoEnter();
    if (FDataLink->CanModify() && FDataLink->Editing())
        TCustomMaskEdit::SetReadOnly(false);
}

void TDBEdit::DoExit()
{
    try {
        // The record is updated while FFocused is still true. If that throws, SetFocused(false) is
        // not reached, and the edit keeps the rejected text, all selected, in its editing form.
        FDataLink->UpdateRecord();
    } catch (...) {
        SelectAll();
        throw;
    }
    SetFocused(false);
    TCustomMaskEdit::DoExit();
}

void TDBEdit::Change()
{
    if (FDataLink)
        FDataLink->Modified();
    TCustomMaskEdit::Change();
}

void TDBEdit::KeyDown(TWord& key, const TShiftState& shift)
{
    TCustomMaskEdit::KeyDown(key, shift);
    const bool shiftOnly = shift.Contains(TShiftStateFlag::ssShift) && !shift.Contains(TShiftStateFlag::ssCtrl);
    // Delete and Shift+Insert alter the text without a character for KeyPress to check, so edit
    // mode is requested here; a refusal swallows the key.
    if (key == VK_DELETE || (key == VK_INSERT && shiftOnly))
        if (!FDataLink->Edit())
            key = 0;
}

void TDBEdit::KeyPress(QChar& key)
{
    const ushort c = key.unicode();
    // Control characters skip the field's own test, so Backspace and Escape reach the branches
    // below even for a field that accepts digits alone.
    if (c >= 32 && Field() && !Field()->IsValidChar(key)) {
        QApplication::beep();
        key = QChar();
        return;
    }
    if (c == 8 || c >= 32) {
        if (!FDataLink->Edit()) {
            key = QChar();
            return;
        }
    } else if (c == 27) {
        FDataLink->Reset();
        SelectAll();
        key = QChar();
        return;
    }
    TCustomMaskEdit::KeyPress(key);
}
