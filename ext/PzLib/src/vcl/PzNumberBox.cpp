/*
 * Ties a number box to a field through a TFieldDataLink. Data arrives in DataChange, which shows
 * an editable value while the box has the focus and the display text otherwise. Typing passes
 * through KeyPress and Change, which put the data set into edit mode and mark the link as
 * modified. On leaving, DoExit asks the link to update the record, which comes back to UpdateData
 * and writes the field. FFocused and the field's group steer both directions.
 */
#include "PzNumberBox.h"

#include "DataSet.h"
#include "DataSource.h"
#include "FieldDataLink.h"
#include "Fields.h"
#include "Reflection.h"

#include <QApplication>

namespace {

TAlignment FieldAlignment(const TField* field)
{
    return dynamic_cast<const TNumericField*>(field) ? TAlignment::taRightJustify : TAlignment::taLeftJustify;
}

// The zeros right after the first "." of the field's display format.
int DisplayFormatDecimals(const TField* field)
{
    const auto* numeric = dynamic_cast<const TNumericField*>(field);
    if (!numeric)
        return 0;
    // Counting stops at the first character that is not a zero: "#,##0.00" gives 2, "0.0#" gives 1
    // and "0.##" gives 0.
    const QString& format = numeric->DisplayFormat();
    const int dot = int(format.indexOf(u'.'));
    if (dot < 0)
        return 0;
    int count = 0;
    for (int i = dot + 1; i < format.size() && format[i] == u'0'; ++i)
        ++count;
    return count;
}

} // namespace

// Both reading and writing switch on this result, so a field type moved to another group changes
// in both directions. No field counts as Other.
TNumberBoxFieldGroup NumberBoxFieldGroup(const TField* field)
{
    if (!field)
        return TNumberBoxFieldGroup::Other;
    switch (field->DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftLargeint:
    case TFieldType::ftLongWord:
    case TFieldType::ftShortint:
    case TFieldType::ftByte: return TNumberBoxFieldGroup::Integer;
    // Single precision reads and writes as a float.
    case TFieldType::ftFloat:
    case TFieldType::ftSingle: return TNumberBoxFieldGroup::Float;
    case TFieldType::ftExtended: return TNumberBoxFieldGroup::Extended;
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd: return TNumberBoxFieldGroup::Currency;
    // Byte arrays are no numbers: shown, never written.
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes: return TNumberBoxFieldGroup::Bytes;
    default: return TNumberBoxFieldGroup::Other;
    }
}

const TClassInfo& TCustomDbNumberBox::ClassInfo()
{
    using B = TCustomDbNumberBox;
    static const TClassInfo info(TClassInfoBuilder<B>("TCustomDbNumberBox")
                                     .Parent<TCustomNumberBox>()
                                     .Factory<TComponent*>()
                                     .Property("DataField", &B::DataField, &B::SetDataField)
                                     .Property("DataSource", &B::DataSource, &B::SetDataSource)
                                     .Property("ReadOnly", &B::ReadOnly, &B::SetReadOnly)
                                     .Default(false));
    return info;
}

TCustomDbNumberBox::TCustomDbNumberBox(TComponent* owner)
    : TCustomNumberBox(owner), FDataLink(std::make_unique<TFieldDataLink>())
{
    FDataLink->SetControl(this);
    // The handlers capture this object, so the link must not outlive it.
    FDataLink->OnDataChange = [this](TObject*) { DataChange(); };
    FDataLink->OnEditingChange = [this](TObject*) { EditingChange(); };
    FDataLink->OnUpdateData = [this](TObject*) { UpdateData(); };
}

TCustomDbNumberBox::~TCustomDbNumberBox()
{
    // Released while the rest of the object is still whole, since the link's handlers call into
    // it. The pointer is already null while the link is being deleted, which is what the test in
    // Notification looks at.
    FDataLink.reset();
}

TField* TCustomDbNumberBox::Field() const
{
    return FDataLink->Field();
}

TDataSource* TCustomDbNumberBox::DataSource() const
{
    return FDataLink->DataSource();
}

void TCustomDbNumberBox::SetDataSource(TDataSource* value)
{
    if (value == FDataLink->DataSource())
        return;
    // The free notification moves along with the link: the old source no longer reports its end to
    // this box, and the new one does.
    if (FDataLink->DataSource())
        FDataLink->DataSource()->RemoveFreeNotification(this);
    FDataLink->SetDataSource(value);
    if (value)
        value->FreeNotification(this);
}

QString TCustomDbNumberBox::DataField() const
{
    return FDataLink->FieldName();
}

void TCustomDbNumberBox::SetDataField(const QString& value)
{
    FDataLink->SetFieldName(value);
}

bool TCustomDbNumberBox::ReadOnly() const
{
    return FDataLink->ReadOnly();
}

void TCustomDbNumberBox::SetReadOnly(bool value)
{
    // The link keeps the lasting setting, which ReadOnly returns. EditingChange and DoEnter later
    // switch only the edit's own flag, by calling the base class directly.
    FDataLink->SetReadOnly(value);
    TCustomNumberBox::SetReadOnly(value);
}

bool TCustomDbNumberBox::isEmpty() const
{
    return !Field() || Field()->IsNull();
}

QString TCustomDbNumberBox::GetDisplayText() const
{
    return Field() ? Field()->DisplayText() : Text();
}

void TCustomDbNumberBox::Notification(TComponent* component, TOperation operation)
{
    TCustomNumberBox::Notification(component, operation);
    // A data source that is being destroyed is let go here, so the link never keeps a dangling
    // pointer.
    if (operation == TOperation::opRemove && FDataLink && component == FDataLink->DataSource())
        SetDataSource(nullptr);
}

void TCustomDbNumberBox::DataChange()
{
    TField* field = Field();

    if (!field) {
        SetAlignment(TAlignment::taLeftJustify);
        // In the designer an unlinked box shows its own name; at run time it is empty.
        SetText(ComponentState().Contains(TComponentStateFlag::csDesigning) ? Name() : QString());
        return;
    }
    if (Alignment() != FieldAlignment(field)) {
        SetValueInt(0);
        SetAlignment(FieldAlignment(field));
    }
    const TNumberBoxFieldGroup group = NumberBoxFieldGroup(field);
    // The editing view sets just the value. Mode and decimals were set by the display branch
    // below, which runs while the box is not focused. Byte arrays stay in the display branch even
    // with the focus.
    if (FFocused && FDataLink->CanModify() && group != TNumberBoxFieldGroup::Bytes) {
        switch (group) {
        case TNumberBoxFieldGroup::Integer: SetValueInt(field->AsLargeInt()); break;
        case TNumberBoxFieldGroup::Float: SetValueFloat(field->AsFloat()); break;
        case TNumberBoxFieldGroup::Extended: SetValue(field->AsFloat()); break;
        case TNumberBoxFieldGroup::Currency: SetValueCurrency(field->AsCurrency()); break;
        default: SetValue(0); break;
        }
        return;
    }
    auto applyDecimals = [this, field] {
        // A format without fixed decimals leaves the current number of decimals as it is.
        if (const int decimals = DisplayFormatDecimals(field); decimals > 0)
            SetDecimal(decimals);
    };
    switch (group) {
    case TNumberBoxFieldGroup::Integer:
        SetMode(TNumberBoxMode::nbmInteger);
        SetDecimal(0);
        break;
    case TNumberBoxFieldGroup::Float:
    case TNumberBoxFieldGroup::Extended:
        SetMode(TNumberBoxMode::nbmFloat);
        applyDecimals();
        break;
    case TNumberBoxFieldGroup::Currency:
        SetMode(TNumberBoxMode::nbmCurrency);
        applyDecimals();
        break;
    default: break;
    }
    SetText(field->DisplayText());
    // UpdateData skips a box that is not modified, so text put in while the data set is being
    // edited must count as a change.
    if (FDataLink->Editing() && group != TNumberBoxFieldGroup::Bytes)
        SetModified(true);
}

void TCustomDbNumberBox::EditingChange()
{
    const bool bytes = NumberBoxFieldGroup(Field()) == TNumberBoxFieldGroup::Bytes;
    // The box accepts typing only while the data set is being edited, and byte fields stay locked
    // even then.
    TCustomNumberBox::SetReadOnly(bytes || !FDataLink->Editing());
}

void TCustomDbNumberBox::UpdateData()
{
    TField* field = Field();
    // An unmodified box writes nothing, so merely passing through it leaves the field untouched.
    if (!field || !Modified())
        return;
    switch (NumberBoxFieldGroup(field)) {
    case TNumberBoxFieldGroup::Integer: field->SetAsLargeInt(ValueInt()); break;
    case TNumberBoxFieldGroup::Float: field->SetAsFloat(ValueFloat()); break;
    case TNumberBoxFieldGroup::Extended: field->SetAsFloat(Value()); break;
    case TNumberBoxFieldGroup::Currency: field->SetAsCurrency(ValueCurrency()); break;
    case TNumberBoxFieldGroup::Bytes: break;
    // A field of any other kind is set to null instead of receiving a number.
    case TNumberBoxFieldGroup::Other: field->Clear(); break;
    }
}

void TCustomDbNumberBox::SetFocused(bool value)
{
    if (FFocused == value)
        return;
    // The flag must change before Reset, because Reset makes the link call DataChange, which reads
    // it to choose between value and display text.
    FFocused = value;
    if (Alignment() != TAlignment::taLeftJustify)
        Invalidate();
    FDataLink->Reset();
}

void TCustomDbNumberBox::DoEnter()
{
    SetFocused(true);
    TCustomNumberBox::DoEnter();
    // EditingChange has locked the edit while the data set is only browsed. It is opened here so
    // that the first key can arrive and start the editing.
    if (FDataLink->CanModify() && NumberBoxFieldGroup(Field()) != TNumberBoxFieldGroup::Bytes)
        TCustomNumberBox::SetReadOnly(false);
}

void TCustomDbNumberBox::DoExit()
{
    try {
        // The typed value must be written before the focus flag is cleared, since clearing it
        // reloads the box from the field. If the write fails, the box still returns to its display
        // state and the exception goes on to the caller, without the inherited exit handling.
        FDataLink->UpdateRecord();
    } catch (...) {
        SetFocused(false);
        throw;
    }
    // Once written, the box shows the field's display text again.
    SetFocused(false);
    // The display text of a linked field is no number to read back.
    if (Field())
        TCustomEdit::DoExit();
    else
        TCustomNumberBox::DoExit();
}

void TCustomDbNumberBox::Change()
{
    // Without this mark the link would see nothing to write when the box is left.
    FDataLink->Modified();
    TCustomNumberBox::Change();
}

void TCustomDbNumberBox::SpinButtonClick(bool up)
{
    if (!FDataLink->Edit())
        return;
    // The step runs only after the data set has agreed to be edited, and it is marked as a change
    // so that UpdateData writes it.
    Step(up, false);
    SetModified(true);
}

void TCustomDbNumberBox::KeyDown(TWord& key, const TShiftState& shift)
{
    // The inherited handler may change key, so the tests after it use this copy.
    const TWord pressed = key;
    const bool stepKey = pressed == VK_UP || pressed == VK_DOWN || pressed == VK_PRIOR || pressed == VK_NEXT;
    const bool spin = stepKey && UseUpDownKeys() && !ReadOnly() && FDataLink->Edit();
    if (FDataLink->Edit())
        TCustomNumberBox::KeyDown(key, shift);
    // Escape reloads the field's value even when the data set refuses editing.
    if (pressed == VK_ESCAPE)
        FDataLink->Reset();
    else if (spin)
        SetModified(true);
}

void TCustomDbNumberBox::KeyPress(QChar& key)
{
    TCustomNumberBox::KeyPress(key);
    // A null key was already used up by the inherited handler.
    if (key.isNull())
        return;
    // Control characters pass this test, as the field judges only printable ones.
    if (key.unicode() >= 32 && Field() && !Field()->IsValidChar(key)) {
        QApplication::beep();
        key = QChar();
        return;
    }
    const ushort c = key.unicode();
    // Backspace, paste, cut and printable characters alter the text. If the data set cannot be
    // edited, the key is swallowed and the text stays as it was.
    if (c == 8 || c == 0x16 || c == 0x18 || c >= 32) {
        if (!FDataLink->Edit())
            key = QChar();
    } else if (c == 27) {
        FDataLink->Reset();
        SelectAll();
        key = QChar();
    } else if (c == 1) {
        SelectAll();
        key = QChar();
    }
}
