// Inheritance of fields and layouts from the parent class's table, and the
// help numbers a table hands down to its parts.

#include "DictModel.h"

#include "GryGlobal.h"
#include "PersaConnector.h"
#include "PersaObjectReference.h"
#include "Strings.h"

#include <limits>

using namespace GryGlobal;

namespace {

// The help number `base` x 10000 + `offset` when it fits in 32 bits.
bool partHelpNumber(int base, int offset, int& result)
{
    // Widening before the multiplication keeps the product from overflowing int. Base 12 with
    // offset 901 gives 120901; base 214748 fits with offset 3647 but not with 3648. On false
    // `result` is left untouched, so callers must test the return value before using it.
    const qint64 value = qint64(base) * 10000 + offset;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return false;
    result = int(value);
    return true;
}

// Runs `body`; an error gets the field and the class it was met on appended
// to its message and passes on with its own type.
template <class F>
void namingFieldAndClass(const QString& className, const QString& fieldName, F&& body)
{
    // Catching by reference and using a bare throw keeps the original exception object and its
    // type, now with a suffix such as " [TCustomer.Name]". Exceptions not derived from Exception
    // pass through unchanged.
    try {
        body();
    } catch (Exception& e) {
        e.SetMessage(e.Message() + QStringLiteral(" [") + className + QLatin1Char('.') + fieldName +
                     QLatin1Char(']'));
        throw;
    }
}

} // namespace

// ---- Fields ---------------------------------------------------------------------------------------

TDictField* TDictTable::AddField(const QString& phName, const QString& lgName, const QString& description,
                                 int len, bool inherited)
{
    // The smart pointer frees the field if one of the setters raises. It gives up ownership just
    // before the field joins _DictFields, so the returned pointer refers to the field in the list
    // and must not be deleted by the caller.
    TPersaObjectPtr<TDictField> field(TPersaObject::Create<TDictField>(ConnectorOrNull()));
    field->SetFldLgName(lgName);
    field->SetFldPhName(phName);
    field->SetFldLen(len);
    field->SetDescription(description);
    field->SetFldRqd(true);
    field->SetFldInherited(inherited);
    TDictField* result = field.release();
    _DictFields->Add(result);
    return result;
}

// Compares logical names exactly, including case. A null parent or field counts as not inherited.
bool TDictTable::IsInheritedField(const TDictTable* parent, const TDictField* field) const
{
    if (!parent || !field)
        return false;
    for (int i = 0; i < parent->DictFieldCount(); ++i)
        if (const TDictField* own = parent->GetDictFields(i); own && own->FldLgName() == field->FldLgName())
            return true;
    return false;
}

// Brings the table's fields in line with its parent class: shared fields are updated, missing ones
// are added, and the inherited flags are then worked out afresh. Fields found only in this table
// are kept.
void TDictTable::InheritParentFields()
{
    // The root class has no parent to copy from, so it gets its two basic fields here, and only
    // while it has no fields at all. Id is flagged as inherited, Description is not.
    if (SameText(TabLgName(), QLatin1String("TPzPersaObject"))) {
        if (DictFieldCount() == 0) {
            namingFieldAndClass(TabLgName(), QStringLiteral("Id"),
                                [&] { AddField(QStringLiteral("ID"), QStringLiteral("Id"), STR_CODICE(), 32, true); });
            namingFieldAndClass(TabLgName(), QStringLiteral("Description"), [&] {
                AddField(QStringLiteral("DX"), QStringLiteral("Description"), QStringLiteral("Description"), 200,
                         false);
            });
        }
        return;
    }
    if (ParentClassName().isEmpty())
        return;
    TPersaObjectPtr<TDictTable> parent(TDictTable::Retrieve(ParentClassName(), false, false, ConnectorOrNull()));
    // A class naming itself as parent is skipped; otherwise the loop would copy the table's fields
    // onto themselves.
    if (!parent || parent.get() == this)
        return;
    for (int i = 0; i < parent->DictFieldCount(); ++i) {
        const TDictField* source = parent->GetDictFields(i);
        if (!source)
            continue;
        namingFieldAndClass(TabLgName(), source->FldLgName(), [&] {
            if (TDictField* own = GetFieldByLgName(source->FldLgName())) {
                // A field the table already has gets the partial copy, which leaves its own
                // captions, notes, required and read-only settings alone.
                own->CopyFrom(source, false);
                return;
            }
            TPersaObjectPtr<TDictField> made(TPersaObject::Create<TDictField>(ConnectorOrNull()));
            TDictField* field = made.release();
            const int position = source->FldNumFld();
            // Positions count from 1. In a table with 5 fields, position 2 inserts at index 1,
            // while 6, 9 or 0 append at the end, so Insert only ever receives an index of an
            // existing entry.
            if (position == DictFieldCount() + 1 || position - 1 > DictFieldCount() || position < 1)
                _DictFields->Add(field);
            else
                _DictFields->Insert(position - 1, field);
            field->CopyFrom(source, true);
        });
    }
    // CopyFrom flags what it touches as inherited. This pass settles the flag for all fields,
    // clearing it on those the parent does not have or no longer has.
    for (int i = 0; i < DictFieldCount(); ++i)
        if (TDictField* field = GetDictFields(i))
            field->SetFldInherited(IsInheritedField(parent.get(), field));
}

void TDictTable::InheritParentLayouts()
{
    // Layouts are taken over only as a whole and only by a table that has none, so existing
    // layouts are never mixed with the parent's or overwritten.
    if (DictLayoutCount() != 0 || ParentClassName().isEmpty())
        return;
    TPersaObjectPtr<TDictTable> parent(TDictTable::Retrieve(ParentClassName(), false, false, ConnectorOrNull()));
    if (!parent || parent.get() == this || parent->DictLayoutCount() == 0)
        return;
    _DictLayouts->Assign(parent->_DictLayouts);
    // Standard layout names depend on the table, so those carrying the parent's standard name are
    // renamed for this one. Layouts with names of their own keep them.
    for (int i = 0; i < DictLayoutCount(); ++i)
        if (TDictLayout* layout = GetDictLayouts(i);
            layout && SameText(layout->LayLgName(), StandardLayoutName(parent.get(), layout->LayObject())))
            layout->SetLayLgName(StandardLayoutName(this, layout->LayObject()));
}

// Names, type, formats, length and limits are copied in both modes. With `full`, texts, lookup
// settings and flags such as required and hidden follow too, which suits a newly made field but
// would overwrite local choices on an existing one.
void TDictField::CopyFrom(const TDictField* source, bool full)
{
    SetFldPhName(source->FldPhName());
    if (full) {
        SetDescription2(source->Description2());
        SetFldEditCap(source->FldEditCap());
        SetFldEditCap2(source->FldEditCap2());
        SetFldColTit(source->FldColTit());
        SetFldColTit2(source->FldColTit2());
        SetDescription(source->Description());
        SetNote(source->Note());
        SetFldLkClass(source->FldLkClass());
        SetFldLkTable(source->FldLkTable());
    }
    SetFldLgName(source->FldLgName());

    // Fields live on their table's connector.
    TPersaConnector* connector = ConnectorOrNull();
    // The type is fetched again by id through this field's connector instead of sharing the
    // source's object. If it cannot be found there, the present type stays.
    if (source->_FldType->HasReference()) {
        TPersaObjectPtr<TDictFieldType> type(
            TDictFieldType::Retrieve(source->_FldType->ObjectId(), false, false, connector));
        if (type)
            SetFldType(type.get());
    }
    if (source->_FldKind->HasReference()) {
        TPersaObjectPtr<TDictFieldKind> kind(
            TDictFieldKind::Retrieve(source->_FldKind->ObjectId(), false, false, connector));
        if (kind)
            SetFldKind(kind.get());
    }

    SetFldDec(source->FldDec());
    SetFldPrcsn(source->FldPrcsn());
    SetFldDflVal(source->FldDflVal());
    SetFldDspFmt(source->FldDspFmt());
    SetFldEdtMask(source->FldEdtMask());
    if (TDictFieldKind* kind = source->FldKind())
        SetFldKind(kind);

    // Must be worked out before SetFldLen, because it compares the width with the old length. With
    // length and width 30 and a source of length 50 and width 30, the length becomes 50 and the
    // width is set to 30 again.
    const bool keepWidth = FldDispWidth() == FldLen() && FldDispWidth() == source->FldDispWidth();
    SetFldLen(source->FldLen());
    if (keepWidth)
        SetFldDispWidth(source->FldDispWidth());

    SetFldMaxVal(source->FldMaxVal());
    SetFldMinVal(source->FldMinVal());
    if (full) {
        SetFldContainer(source->FldContainer());
        SetFldRdOnly(source->FldRdOnly());
        SetFldRqd(source->FldRqd());
        SetFldRqdVal(source->FldRqdVal());
        SetFldHidden(source->FldHidden());
        SetFldLocalized(source->FldLocalized());
    }
    SetFldInherited(true);
}

// ---- Help numbers ---------------------------------------------------------------------------------

void TDictField::RefreshHelpAndDescriptions()
{
    // Table number 12 and field number 3 give 120003. If the table has no number, or the result
    // does not fit, the field keeps the number it has.
    if (const TDictTable* table = OwnerTable(); table && table->Id_help() != 0) {
        int number = 0;
        if (partHelpNumber(table->Id_help(), FldNumFld(), number))
            SetId_help(number);
    }
    DesKind();
    DesType();
}

void TDictTable::CalcIdHelp()
{
    // Fields come before the zero test because their kind and type descriptions are refreshed even
    // when the table has no help number.
    for (int i = 0; i < DictFieldCount(); ++i)
        if (TDictField* field = GetDictFields(i))
            field->RefreshHelpAndDescriptions();
    if (Id_help() == 0)
        return;
    int number = 0;
    // Offsets separate the kinds of parts: for table 12 the first index gets 120900, the first
    // relation 120950 and the first trigger 129900. They follow list position, so removing or
    // reordering parts changes the numbers at the next run. `number` is read only after
    // partHelpNumber returned true.
    for (int i = 0; i < DictIndexeCount(); ++i)
        if (TDictIndex* index = GetDictIndexes(i); index && partHelpNumber(Id_help(), 900 + i, number))
            index->SetId_Help(number);
    for (int i = 0; i < DictRelationCount(); ++i)
        if (TDictRelation* relation = GetDictRelations(i); relation && partHelpNumber(Id_help(), 950 + i, number))
            relation->SetId_Help(number);
    for (int i = 0; i < DictTriggerCount(); ++i)
        if (TDictTrigger* trigger = GetDictTriggers(i); trigger && partHelpNumber(Id_help(), 9900 + i, number))
            trigger->SetId_Help(number);
}
