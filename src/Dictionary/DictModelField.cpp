// Dictionary fields and the four lookup classes.

#include "DictModel.h"
#include "DictModelPrivate.h"

#include "Format.h"
#include "GryGlobal.h"
#include "PersaConnector.h"
#include "PzDbLib.h"
#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"

#include <array>
#include <optional>
#include <unordered_map>

using namespace GryGlobal;

// ---- Lookup classes -------------------------------------------------------------------------------

#define TAVORIN_DICT_LOOKUP_CLASS(Class)                                                                               \
    const TClassInfo& Class::ClassInfo()                                                                               \
    {                                                                                                                  \
        static const TClassInfo info(                                                                                  \
            TClassInfoBuilder<Class>(#Class).Parent<TPzPersaObject>().Factory<TPersaConnector*>());                    \
        return info;                                                                                                   \
    }                                                                                                                  \
    Class* Class::Retrieve(const QString& objectId, bool createIfMissing, bool refresh, TPersaConnector* connector,   \
                           TPersaAbstractObjectData* objectData)                                                       \
    {                                                                                                                  \
        return static_cast<Class*>(                                                                                    \
            TPzPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));         \
    }

// Describes one field of a dictionary table and the four lookup classes it draws on. A table of
// type ordinals, folded into bit masks, decides which settings a field type can carry, and the
// setters use it to clear what a new type rules out. Getters that derive a value, such as the
// owner's name or a lookup's description, also mirror it into the stored attribute. A new field
// gets its default type and kind in AfterCreate, which an open TDictFieldDefaultsScope lets many
// fields share. The type should be set before decimals and precision, because those setters test
// it.
TAVORIN_DICT_LOOKUP_CLASS(TDictFieldType)
TAVORIN_DICT_LOOKUP_CLASS(TDictFieldKind)
TAVORIN_DICT_LOOKUP_CLASS(TDictTriggerType)
TAVORIN_DICT_LOOKUP_CLASS(TDictScriptType)

int TDictFieldType::FieldType() const
{
    // The object id is the type's ordinal written as text, so "6" gives 6. An id that is not a
    // number gives 0, which is in none of the capability sets.
    return Id().toInt();
}

int TDictFieldKind::FieldKind() const
{
    // A non-numeric id gives 0 here, and 0 is one of the two allowed kinds.
    return Id().toInt();
}

// ---- Capability sets ----------------------------------------------------------------------------------

namespace {

using TCap = TDictFieldCapability;

// One capability with the type ordinals that have it. The initializer_list does not own its
// numbers; they live as long as CapabilityRows because the rows are initialised in place.
struct TCapabilityRow
{
    // The enum value is also the index into the mask array, so the order of the rows does not
    // matter.
    TCap Capability;
    // Must stay between 0 and 63, because each ordinal becomes a bit position in a 64-bit mask.
    std::initializer_list<int> Ordinals;
};

// Which field-type ordinals each set holds. The sets also hold some
// ordinals that are no allowed type.
const TCapabilityRow CapabilityRows[] = {
    {TCap::fcAllowed, {1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 15, 16, 17, 18, 25, 27, 28, 29, 30, 31, 39}},
    {TCap::fcLength, {1, 12, 13, 17, 27, 30, 31}},
    {TCap::fcMinMax, {2, 3, 6, 7, 8}},
    {TCap::fcDecimals, {6, 7, 8}},
    {TCap::fcPrecision, {8}},
    {TCap::fcLocalizable, {1, 16, 17, 18, 23, 24, 27, 30, 31, 39}},
    {TCap::fcDisplayWidth, {1, 2, 3, 4, 6, 13, 15, 16, 17, 18, 23, 25, 27, 30, 31, 39}},
    {TCap::fcLookup, {13, 28, 29}},
    {TCap::fcContainer, {28, 29}},
    {TCap::fcCharCase, {1, 16, 18, 23, 27, 39}},
    {TCap::fcEditMask, {1, 9, 10, 11, 36}},
    {TCap::fcValidChars, {1, 16, 23, 27, 39}},
};

// One 64-bit mask per capability.
const std::array<quint64, 12>& capabilityMasks()
{
    // Built on the first call and kept from then on. The array has twelve places, so a further
    // capability needs a larger array as well as a row.
    static const std::array<quint64, 12> masks = [] {
        // The braces zero the masks, which the OR below relies on. For fcMinMax the ordinals 2, 3,
        // 6, 7 and 8 add up to 4 + 8 + 64 + 128 + 256 = 460.
        std::array<quint64, 12> result{};
        for (const TCapabilityRow& row : CapabilityRows)
            for (int ordinal : row.Ordinals)
                result[std::size_t(row.Capability)] |= quint64(1) << ordinal;
        return result;
    }();
    return masks;
}

// Gives a type a readable form for error messages. An ordinal outside the platform's range is
// shown as its number, so that a bad value can still be reported.
QString fieldTypeName(int fieldType)
{
    // The platform's field types are the ordinals 0 to 51.
    if (fieldType >= 0 && fieldType <= 51)
        return GetFieldTypeDescription(TFieldType(fieldType));
    return QString::number(fieldType);
}

QString fieldKindName(int fieldKind)
{
    // The range is tested before the cast, so that FieldKindToStr receives only values up to
    // fkAggregate.
    if (fieldKind >= 0 && fieldKind <= int(TFieldKind::fkAggregate))
        return PzDbLib::FieldKindToStr(TFieldKind(fieldKind));
    return QString::number(fieldKind);
}

} // namespace

// Tells whether a type ordinal is in a capability's set. With the fcMinMax mask 460, type 6 gives
// 460 >> 6 = 7, whose low bit is set, while type 5 gives 14, whose low bit is clear. The
// capability itself is not range-checked.
bool DictFieldTypeHas(int fieldType, TDictFieldCapability capability)
{
    // Shifting a 64-bit value by a negative count or by 64 and more is undefined in C++, so such
    // ordinals are answered before the shift.
    if (fieldType < 0 || fieldType >= 64)
        return false;
    return (capabilityMasks()[std::size_t(capability)] >> fieldType) & 1;
}

// Being in another set does not make a type allowed: 8 has decimals and precision but is missing
// from fcAllowed, so SetFldType refuses it.
bool IsAllowedFieldType(int fieldType)
{
    return DictFieldTypeHas(fieldType, TDictFieldCapability::fcAllowed);
}

bool IsAllowedFieldKind(int fieldKind)
{
    // The value 3, which FieldKind() gives for a field without a kind, is not accepted here.
    return fieldKind == 0 || fieldKind == 1;
}

// ---- TDictField -----------------------------------------------------------------------------------

const TClassInfo& TDictField::ClassInfo()
{
    using C = TDictField;
    // Built once, on first use. The names are string literals, so renaming a member does not
    // change the name it is registered under. TranslatedDescription is registered without a setter
    // and is therefore read-only.
    static const TClassInfo info(
        TClassInfoBuilder<C>("TDictField")
            .Parent<TPzPersaObject>()
            .Factory<TPersaConnector*>()
            .Field("_FldLgTab", &C::_FldLgTab)
            .Field("_FldLgName", &C::_FldLgName)
            .Field("_Id_help", &C::_Id_help)
            .Field("_FldNumFld", &C::_FldNumFld)
            .Field("_FldKind", &C::_FldKind)
            .Field("_FldType", &C::_FldType)
            .Field("_FldLen", &C::_FldLen)
            .Field("_FldDec", &C::_FldDec)
            .Field("_FldEdtMask", &C::_FldEdtMask)
            .Field("_FldDspFmt", &C::_FldDspFmt)
            .Field("_FldRdOnly", &C::_FldRdOnly)
            .Field("_FldPrcsn", &C::_FldPrcsn)
            .Field("_FldRqd", &C::_FldRqd)
            .Field("_FldRqdVal", &C::_FldRqdVal)
            .Field("_FldDflVal", &C::_FldDflVal)
            .Field("_FldMinVal", &C::_FldMinVal)
            .Field("_FldMaxVal", &C::_FldMaxVal)
            .Field("_Note", &C::_Note)
            .Field("_FldPhName", &C::_FldPhName)
            .Field("_FldHidden", &C::_FldHidden)
            .Field("_FldLocalized", &C::_FldLocalized)
            .Field("_FldEditCap", &C::_FldEditCap)
            .Field("_FldColTit", &C::_FldColTit)
            .Field("_Description2", &C::_Description2)
            .Field("_FldEditCap2", &C::_FldEditCap2)
            .Field("_FldColTit2", &C::_FldColTit2)
            .Field("_FldDispWidth", &C::_FldDispWidth)
            .Field("_FldContentType", &C::_FldContentType)
            .Field("_FldCharCase", &C::_FldCharCase)
            .Field("_FldContainer", &C::_FldContainer)
            .Field("_DesType", &C::_DesType)
            .Field("_DesKind", &C::_DesKind)
            .Field("_FldLkTable", &C::_FldLkTable)
            .Field("_FldLkClass", &C::_FldLkClass)
            .Field("_FldInherited", &C::_FldInherited)
            .Field("_FldNoSerialize", &C::_FldNoSerialize)
            .Field("_FldSkipBuild", &C::_FldSkipBuild)
            .Field("_IsPrimaryKey", &C::_IsPrimaryKey)
            .Field("_IsDescription", &C::_IsDescription)
            .Field("_ForeignKeys", &C::_ForeignKeys)
            .Field("_FldJSONName", &C::_FldJSONName)
            .Property("FldLgTab", &C::FldLgTab, &C::SetFldLgTab)
            .Property("FldLgName", &C::FldLgName, &C::SetFldLgName)
            .Property("Id_help", &C::Id_help, &C::SetId_help)
            .Property("FldNumFld", &C::FldNumFld, &C::SetFldNumFld)
            .Property("FldKind", &C::FldKind, &C::SetFldKind)
            .Property("FldType", &C::FldType, &C::SetFldType)
            .Property("FldLen", &C::FldLen, &C::SetFldLen)
            .Property("FldDec", &C::FldDec, &C::SetFldDec)
            .Property("FldEdtMask", &C::FldEdtMask, &C::SetFldEdtMask)
            .Property("FldDspFmt", &C::FldDspFmt, &C::SetFldDspFmt)
            .Property("FldRdOnly", &C::FldRdOnly, &C::SetFldRdOnly)
            .Property("FldPrcsn", &C::FldPrcsn, &C::SetFldPrcsn)
            .Property("FldRqd", &C::FldRqd, &C::SetFldRqd)
            .Property("FldRqdVal", &C::FldRqdVal, &C::SetFldRqdVal)
            .Property("FldDflVal", &C::FldDflVal, &C::SetFldDflVal)
            .Property("FldMinVal", &C::FldMinVal, &C::SetFldMinVal)
            .Property("FldMaxVal", &C::FldMaxVal, &C::SetFldMaxVal)
            .Property("Note", &C::Note, &C::SetNote)
            .Property("FldPhName", &C::FldPhName, &C::SetFldPhName)
            .Property("FldHidden", &C::FldHidden, &C::SetFldHidden)
            .Property("FldLocalized", &C::FldLocalized, &C::SetFldLocalized)
            .Property("FldEditCap", &C::FldEditCap, &C::SetFldEditCap)
            .Property("FldColTit", &C::FldColTit, &C::SetFldColTit)
            .Property("Description2", &C::Description2, &C::SetDescription2)
            .Property("FldEditCap2", &C::FldEditCap2, &C::SetFldEditCap2)
            .Property("FldColTit2", &C::FldColTit2, &C::SetFldColTit2)
            .Property("FldDispWidth", &C::FldDispWidth, &C::SetFldDispWidth)
            .Property("FldContentType", &C::FldContentType, &C::SetFldContentType)
            .Property("FldCharCase", &C::FldCharCase, &C::SetFldCharCase)
            .Property("FldContainer", &C::FldContainer, &C::SetFldContainer)
            .Property("DesType", &C::DesType, &C::SetDesType)
            .Property("DesKind", &C::DesKind, &C::SetDesKind)
            .Property("FldLkTable", &C::FldLkTable, &C::SetFldLkTable)
            .Property("FldLkClass", &C::FldLkClass, &C::SetFldLkClass)
            .Property("FldInherited", &C::FldInherited, &C::SetFldInherited)
            .Property("FldNoSerialize", &C::FldNoSerialize, &C::SetFldNoSerialize)
            .Property("FldSkipBuild", &C::FldSkipBuild, &C::SetFldSkipBuild)
            .Property("IsPrimaryKey", &C::IsPrimaryKey, &C::SetIsPrimaryKey)
            .Property("IsDescription", &C::IsDescription, &C::SetIsDescription)
            .Property("ForeignKeys", &C::ForeignKeys, &C::SetForeignKeys)
            .Property("FldJSONName", &C::FldJSONName, &C::SetFldJSONName)
            .Property("TranslatedDescription", &C::TranslatedDescription));
    return info;
}

TDictField* TDictField::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                 TPersaConnector* connector, TPersaAbstractObjectData* objectData)
{
    // The static_cast makes no run-time check, so the class info passed along has to be that of
    // TDictField.
    return static_cast<TDictField*>(
        TPzPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

// Null when the field has no owner or the owner is not a TDictTable; callers have to test the
// result.
TDictTable* TDictField::OwnerTable() const
{
    return dynamic_cast<TDictTable*>(Owner());
}

namespace {

// Writes only on a real difference, so that a getter mirroring its value leaves an attribute that
// is already right untouched.
void setIfDifferent(TPersaString* attribute, const QString& value)
{
    if (attribute->GetValue() != value)
        attribute->SetValue(value);
}

void setIfDifferent(TPersaInteger* attribute, int value)
{
    if (attribute->GetValue() != value)
        attribute->SetValue(value);
}

} // namespace

// The owner table is the source of this value, not the stored attribute, which is overwritten when
// it differs. A field without a table gives an empty name. The method can be const because only
// the object behind the pointer changes.
QString TDictField::FldLgTab() const
{
    const TDictTable* table = OwnerTable();
    const QString value = table ? table->TabLgName() : QString();
    setIfDifferent(_FldLgTab, value);
    return value;
}

// The position in the owner's list counted from 1, worked out on each read: index 4 gives 5.
// Moving a field in the list therefore changes its number without a call to a setter.
int TDictField::FldNumFld() const
{
    // Also the answer for a field that has no table or is not in its table's list, where IndexOf
    // gives a negative index.
    int value = 1;
    if (TDictTable* table = OwnerTable()) {
        // The const_cast only lets the pointer be used as a search key in this const method.
        const int index = table->_DictFields->IndexOf(const_cast<TDictField*>(this));
        if (index >= 0)
            value = index + 1;
    }
    setIfDifferent(_FldNumFld, value);
    return value;
}

TDictFieldKind* TDictField::FldKind() const
{
    // Null without a reference, and also when the referenced object is not a TDictFieldKind.
    // FieldKind() can still give a number then, since it reads the id alone.
    return _FldKind->HasReference() ? dynamic_cast<TDictFieldKind*>(_FldKind->Value()) : nullptr;
}

TDictFieldType* TDictField::FldType() const
{
    return _FldType->HasReference() ? dynamic_cast<TDictFieldType*>(_FldType->Value()) : nullptr;
}

namespace {

// The stored copy of a lookup's description is written in the language of
// the session that set the lookup; a later session in another language shows
// its own text but leaves the copy alone until the lookup itself changes, so
// that reading a dictionary, or storing an unrelated edit, rewrites nothing.
// `describedId` is the lookup the copy describes: the stored one when first
// seen.
void refreshLookupCopy(TPersaString* copy, TPersaReference* lookup, const QString& description,
                       std::optional<QString>& describedId)
{
    // A field still being read may not have its lookup yet: nothing is
    // known about the copy then.
    if (!lookup->HasReference())
        return;
    // Comparing ids rather than texts is what tells a changed lookup from the same lookup in
    // another language.
    const QString id = lookup->ObjectId();
    if (!describedId)
        describedId = id;
    // If the copy describes "1" and the lookup is now "6", the copy is replaced. If the id is
    // still "1" and only the language differs, the copy stays. An empty copy is filled in either
    // case.
    if (*describedId != id || copy->GetValue().isEmpty())
        setIfDifferent(copy, description);
    // From here on the copy counts as describing this lookup, so the next read with the same id
    // leaves it alone.
    describedId = id;
}

} // namespace

// Returns the description of the current type object and refreshes the stored copy on the way. The
// two can differ, since the copy may keep the language of an earlier session.
QString TDictField::DesType() const
{
    const TDictFieldType* type = FldType();
    const QString value = type ? type->Description() : QString();
    // Tested here as well as in refreshLookupCopy, because evaluating the last argument would
    // already allocate the DescribedLookups record for a field without a type.
    if (_FldType->HasReference())
        refreshLookupCopy(_DesType, _FldType, value, DescribedLookups().Type);
    return value;
}

QString TDictField::DesKind() const
{
    const TDictFieldKind* kind = FldKind();
    const QString value = kind ? kind->Description() : QString();
    if (_FldKind->HasReference())
        refreshLookupCopy(_DesKind, _FldKind, value, DescribedLookups().Kind);
    return value;
}

// Creates the record on first demand, so that fields whose lookups are never described or changed
// carry only an empty pointer.
TDictField::TDescribedLookups& TDictField::DescribedLookups() const
{
    if (!FDescribedLookups)
        FDescribedLookups = std::make_unique<TDescribedLookups>();
    return *FDescribedLookups;
}

// Chooses by the session language without a fallback: outside Italian an empty Description2 is
// returned as empty.
QString TDictField::TranslatedDescription() const
{
    return IsCurrentLanguageItalian() ? Description() : Description2();
}

// Reads the ordinal from the reference's id, so the lookup object need not be available. Without a
// type the result is 0, and the capability tests all answer no.
int TDictField::FieldType() const
{
    return _FldType->HasReference() ? _FldType->ObjectId().toInt() : 0;
}

// Without a kind the result is 3, so that a missing kind is not mistaken for kind 0 or 1.
int TDictField::FieldKind() const
{
    return _FldKind->HasReference() ? _FldKind->ObjectId().toInt() : 3;
}

bool TDictField::HasLength() const
{
    return DictFieldTypeHas(FieldType(), TCap::fcLength);
}

bool TDictField::HasMinMax() const
{
    return DictFieldTypeHas(FieldType(), TCap::fcMinMax);
}

bool TDictField::HasDecimals() const
{
    return DictFieldTypeHas(FieldType(), TCap::fcDecimals);
}

bool TDictField::HasPrecision() const
{
    return DictFieldTypeHas(FieldType(), TCap::fcPrecision);
}

bool TDictField::IsLocalizable() const
{
    return DictFieldTypeHas(FieldType(), TCap::fcLocalizable);
}

bool TDictField::HasDisplayWidth() const
{
    return DictFieldTypeHas(FieldType(), TCap::fcDisplayWidth);
}

bool TDictField::AllowsLookup() const
{
    return AllowsLookupOf(FieldType());
}

// Takes the type as an argument so that SetFldType can pass the value it has already read. Types
// 13, 28 and 29 allow a lookup by themselves; for other types the answer depends on the field's
// role and on the module of its table.
bool TDictField::AllowsLookupOf(int fieldType) const
{
    if (DictFieldTypeHas(fieldType, TCap::fcLookup))
        return true;
    // Key and description fields are ruled out before the module is fetched, which saves the
    // search for them.
    if (IsPrimaryKey() || IsDescription())
        return false;
    TPersaConnector* connector = ConnectorOrNull();
    if (!connector || !OwnerTable())
        return false;
    try {
        // The holder keeps the module only for this test. A table without a module gives a null
        // pointer, and the answer is then no.
        TPersaObjectPtr<TDictModule> module(GetModuleOfTable(connector, FldLgTab()));
        return module && module->UsePrimaryKey();
    } catch (const EPersaError&) {
        // A connector that reaches no store knows no module.
        return false;
    }
}

bool TDictField::AllowsContainer() const
{
    return DictFieldTypeHas(FieldType(), TCap::fcContainer);
}

bool TDictField::HasCharCase() const
{
    return DictFieldTypeHas(FieldType(), TCap::fcCharCase);
}

bool TDictField::HasEditMask() const
{
    return DictFieldTypeHas(FieldType(), TCap::fcEditMask);
}

bool TDictField::HasValidChars() const
{
    return DictFieldTypeHas(FieldType(), TCap::fcValidChars);
}

bool TDictField::IsMultiValue() const
{
    return FieldType() == DictFieldTypes::MultiValue;
}

bool TDictField::IsPictureField() const
{
    return FieldType() == DictFieldTypes::PictureLink;
}

bool TDictField::IsCurrencyField() const
{
    return FieldType() == DictFieldTypes::Currency;
}

bool TDictField::IsContainerField() const
{
    return FieldType() == DictFieldTypes::Container;
}

// A container whose kind is set to 1. A container without a kind does not count, as FieldKind()
// gives 3 for it.
bool TDictField::IsVirtualContainer() const
{
    return FieldType() == DictFieldTypes::Container && _FldKind->HasReference() && FieldKind() == 1;
}

// The answer is the `cached` flag that GetTableInfo fills in for the lookup class; its other
// outputs are ignored. No connector, no class name or a store error gives false.
bool TDictField::LookupClassIsEmbedded() const
{
    TPersaConnector* connector = ConnectorOrNull();
    if (!connector || FldLkClass().isEmpty())
        return false;
    int idHelp = 0;
    QString description, lgName;
    bool cached = false;
    try {
        // The order matters: && evaluates the call first, so `cached` is read only after a
        // successful call has had the chance to set it.
        return GetTableInfo(connector, FldLkClass(), idHelp, description, lgName, cached, false) && cached;
    } catch (const EPersaError&) {
        // A connector that reaches no store knows no table.
        return false;
    }
}

// Because LookupClassIsEmbedded answers false when it cannot find out, a reference field counts as
// pointing to a stored class in that case.
bool TDictField::IsReferenceToStoredClass() const
{
    return FieldType() == DictFieldTypes::Reference && !LookupClassIsEmbedded();
}

bool TDictField::IsAutoContainerReference() const
{
    // The embedded test comes last since it may have to ask the store; the tests before it use the
    // field's own values.
    return FieldType() == DictFieldTypes::Reference && !FldContainer().isEmpty() && !IsVirtualContainer() &&
           !LookupClassIsEmbedded();
}

// ---- Writers ------------------------------------------------------------------------------------------

void TDictField::SetFldType(TDictFieldType* value)
{
    // Refused before anything is changed, so a rejected type leaves the field as it was. Null
    // passes and clears the type.
    if (value && !IsAllowedFieldType(value->FieldType()))
        RaisePersaErrorFmt(ERR_TIPO_CAMPO_NON_AMMESSO(), {fieldTypeName(value->FieldType())});
    // The stored description belongs to the type the field has until now.
    if (!(FDescribedLookups && FDescribedLookups->Type) && _FldType->HasReference())
        DescribedLookups().Type = _FldType->ObjectId();
    // The id recorded above is still the old one, so the next DesType() sees two different ids and
    // replaces the stored description.
    _FldType->SetValue(value);
    // Clearing the type keeps length, decimals and the other settings; they are adjusted only when
    // a real type is set.
    if (!value)
        return;
    // Read once: none of the settings below changes the type.
    const int type = FieldType();
    // From here settings the new type cannot carry are reset. For type 6, length, precision,
    // localisation and container are cleared, while limits, decimals and display width are kept
    // because 6 is in those sets.
    if (!DictFieldTypeHas(type, TCap::fcLength))
        SetFldLen(0);
    if (!DictFieldTypeHas(type, TCap::fcMinMax)) {
        SetFldMinVal(0);
        SetFldMaxVal(0);
    }
    // A zero as SetFldDec and SetFldPrcsn write it, whatever the type.
    if (!DictFieldTypeHas(type, TCap::fcDecimals))
        _FldDec->SetValue(0);
    if (!DictFieldTypeHas(type, TCap::fcPrecision))
        _FldPrcsn->SetValue(0);
    if (!DictFieldTypeHas(type, TCap::fcLocalizable))
        SetFldLocalized(false);
    if (!DictFieldTypeHas(type, TCap::fcDisplayWidth))
        SetFldDispWidth(0);
    // Can reach the module through the connector, so for types outside the lookup set the result
    // depends on more than the type.
    if (!AllowsLookupOf(type)) {
        SetFldLkClass(QString());
        SetFldLkTable(QString());
    }
    if (!DictFieldTypeHas(type, TCap::fcContainer))
        SetFldContainer(QString());
    // The defaults have to follow the resets: SetFldLen also sets the display width, and a later
    // reset could wipe it again. A picture link gets length 100 whatever it had before.
    if (type == DictFieldTypes::PictureLink)
        SetFldLen(100);
    // Only a zero is replaced, so decimals already chosen for the field survive.
    if (type == DictFieldTypes::Currency && FldDec() == 0)
        SetFldDec(2);
    // SetFldLen turns the change from 0 to 3 into a display width of 4.
    if (type == DictFieldTypes::SmallInt && FldLen() == 0)
        SetFldLen(3);
    // Here the change from 0 to 10 gives a display width of 8, by the integer rule in SetFldLen.
    if ((type == DictFieldTypes::Integer || type == DictFieldTypes::Colour) && FldLen() == 0)
        SetFldLen(10);
}

void TDictField::SetFldKind(TDictFieldKind* value)
{
    if (value && !IsAllowedFieldKind(value->FieldKind()))
        RaisePersaErrorFmt(ERR_TIPOLOGIA_CAMPO_NON_AMMESSA(), {fieldKindName(value->FieldKind())});
    // Notes which kind the stored description belongs to before the reference changes. Without it
    // DesKind() would first see the new id, take the old text for its description and keep it. An
    // id already noted is not overwritten.
    if (!(FDescribedLookups && FDescribedLookups->Kind) && _FldKind->HasReference())
        DescribedLookups().Kind = _FldKind->ObjectId();
    _FldKind->SetValue(value);
}

void TDictField::SetFldLen(int value)
{
    if (value < 0)
        RaisePersaError(ERR_LEN_CAMPO_MINORE_DI_ZERO());
    // Read before the write, since afterwards the old length is gone and a change could not be
    // detected.
    const int previous = FldLen();
    _FldLen->SetValue(value);
    // The display width follows only a real change to a positive length. Going from 20 to 30 sets
    // the width to 30 for an ordinary type, while writing 30 again keeps a width the user has
    // adjusted.
    if (value != previous && value > 0) {
        const int type = FieldType();
        if (type == DictFieldTypes::SmallInt)
            SetFldDispWidth(4);
        else if (type == DictFieldTypes::Integer || type == DictFieldTypes::Colour)
            SetFldDispWidth(8);
        else
            SetFldDispWidth(value);
    }
}

void TDictField::SetFldDec(int value)
{
    if (value < 0)
        RaisePersaError(ERR_DEC_CAMPO_MINORE_DI_ZERO());
    // Tests the type the field has now, so a value given before the type is set is stored as 0. A
    // negative value raises even for a type without decimals.
    _FldDec->SetValue(HasDecimals() ? value : 0);
}

void TDictField::SetFldPrcsn(int value)
{
    if (value < 0)
        RaisePersaError(ERR_PREC_CAMPO_MINORE_DI_ZERO());
    // Like the decimals, this depends on the current type and stores 0 when the type has no
    // precision.
    _FldPrcsn->SetValue(HasPrecision() ? value : 0);
}

void TDictField::SetFldLgName(const QString& value)
{
    // The name must be unique within the table. The comparison is exact, including case, and skips
    // the field itself so that its own name can be set again. A field without a table is not
    // checked.
    if (TDictTable* table = OwnerTable())
        for (int i = 0; i < table->DictFieldCount(); ++i) {
            TDictField* other = table->GetDictFields(i);
            if (other && other != this && other->FldLgName() == value)
                RaisePersaErrorFmt(ERR_NOME_CAMPO_RIUTILIZZATO(), {value});
        }
    // Written only after the search, so a clash leaves the old name in place.
    _FldLgName->SetValue(value);
    // An empty name has nothing to offer for the values derived below.
    if (value.isEmpty())
        return;
    // Only an empty physical name is derived; renaming a field later does not rename its column.
    if (FldPhName().isEmpty()) {
        const QString derived = StorageUpperCase && StorageWithUnderscores ? CamelToPhysicalName(value) : value;
        // A logical name may give no valid physical name (a blank in it):
        // the user then names the column.
        if (IsValidObjectName(derived))
            SetFldPhName(derived);
    }
    if (Description().isEmpty()) {
        // A copy is needed because QString::replace changes the string in place and `value` is
        // const.
        QString words = value;
        // Turns "order_date" into "order date" when SpacedFieldDescription is off. The attribute
        // is written directly, so the caption handling in SetDescription does not run; the two
        // tests below fill the captions instead.
        _Description->SetValue(SpacedFieldDescription ? CamelToWords(value) : words.replace(QLatin1Char('_'), QLatin1Char(' ')));
    }
    if (FldColTit().isEmpty())
        SetFldColTit(Description());
    if (FldEditCap().isEmpty())
        SetFldEditCap(Description());
}

void TDictField::SetFldPhName(const QString& value)
{
    // Physical names go into SQL statements.
    if (!IsValidObjectName(value))
        RaisePersaErrorFmt(ERR_NOME_NON_VALIDO(), {value});
    // The name is checked as it was given and turned to upper case only when stored, so reading it
    // back can give a different case.
    _FldPhName->SetValue(StorageUpperCase ? value.toUpper() : value);
}

void TDictField::SetDescription(const QString& value)
{
    // Kept before the base class overwrites it, because the captions are compared with the old
    // text below.
    const QString previous = Description();
    TDictPersaObject::SetDescription(value);
    // The base class may set a description while this class's attributes do not exist yet; the
    // captions are then left out.
    if (!_FldColTit || !_FldEditCap)
        return;
    // Captions take at most the first 30 characters of the description.
    const QString caption = Description().left(30);
    // A title that is empty or equal to the old description is replaced; one with its own wording
    // stays. With "Name" changed to "Full name", the title "Name" becomes "Full name" but "N." is
    // kept.
    if (FldColTit().isEmpty() || FldColTit() == previous)
        SetFldColTit(caption);
    if (FldEditCap().isEmpty() || FldEditCap() == previous)
        SetFldEditCap(caption);
}

// Applies the caption rule of SetDescription to the second set of texts.
void TDictField::SetDescription2(const QString& value)
{
    const QString previous = Description2();
    _Description2->SetValue(value);
    const QString caption = value.left(30);
    if (FldColTit2().isEmpty() || FldColTit2() == previous)
        SetFldColTit2(caption);
    if (FldEditCap2().isEmpty() || FldEditCap2() == previous)
        SetFldEditCap2(caption);
}

void TDictField::SetFldLkClass(const QString& value)
{
    if (!value.isEmpty()) {
        // Looked up without creating, so an unknown class name is reported instead of producing a
        // new table entry.
        TPersaObjectPtr<TDictTable> table(TDictTable::Retrieve(value, false, false, ConnectorOrNull()));
        if (!table)
            RaiseDictionaryErrorFmt(ERR_CLASSE_NON_TROVATA(), {value});
        // The physical table name is derived from the class, which keeps the pair in step. An
        // unknown class raises before either value is written.
        SetFldLkTable(table->TabPhName());
    } else
        SetFldLkTable(QString());
    _FldLkClass->SetValue(value);
}

void TDictField::SetFldContentType(int value)
{
    _FldContentType->SetValue(value);
    // A content type and a lookup exclude each other, so a non-zero value clears both lookup
    // attributes. Going back to 0 does not restore them.
    if (value != 0) {
        _FldLkTable->SetValue(QString());
        _FldLkClass->SetValue(QString());
    }
}

void TDictField::SetIsPrimaryKey(bool value)
{
    _IsPrimaryKey->SetValue(value);
    // A key field has to be filled in. Taking the key mark away leaves the field required.
    if (value)
        SetFldRqd(true);
}

void TDictField::CheckValues(TStringList* errorList)
{
    TDictPersaObject::CheckValues(errorList);
    // Whether these three are required depends on the type, so the flags are renewed before
    // CheckAttributes reads the attributes.
    _FldLen->SetRequired(HasLength());
    _FldDec->SetRequired(HasDecimals());
    _FldPrcsn->SetRequired(HasPrecision());
    CheckAttributes(errorList,
                    {_Description2, _FldColTit, _FldColTit2, _FldContainer, _FldDec,     _DesKind,    _DesType,
                     _FldDflVal,    _FldDispWidth, _FldDspFmt, _FldEditCap, _FldEditCap2, _FldEdtMask, _FldHidden,
                     _FldKind,      _FldLen,    _FldLgName,  _FldLgTab,    _FldLkTable,  _FldLocalized,
                     _FldInherited, _FldMaxVal, _FldMinVal,  _FldNumFld,   _FldPhName,   _FldPrcsn,   _FldRdOnly,
                     _FldRqd,       _FldRqdVal, _FldType,    _Id_help,     _Note});
    // The default goes into the database's statements: a stored one that
    // is not of a form they accept still opens, but cannot be posted.
    if (!IsAllowedFieldDefault(TFieldType(FieldType()), FldDflVal()))
        errorList->AddObject(Format(PzDbLibMessages::ERR_DEFAULT_CAMPO_NON_AMMESSO(), {FldDflVal(), FldLgName()}), this);
}

namespace {

// The default type and kind shared by the fields created on one connector while a scope is open.
// Fetched without Failed but with null pointers means that the store answered and had no such
// lookups.
struct TFieldDefaults
{
    // Number of open scopes on the connector; the entry is removed when it reaches zero.
    int Depth = 0;
    // Set after the first attempt, whether or not it succeeded, so that the retrieve is tried once
    // per entry.
    bool Fetched = false;
    // Remembers that the store could not be reached, so that later fields start without type and
    // kind straight away.
    bool Failed = false;
    // Holds a reference of its own, which keeps the object alive between one field and the next.
    TPersaObjectPtr<TDictFieldType> Type;
    TPersaObjectPtr<TDictFieldKind> Kind;
};

// Keyed by connector. Only the scope's constructor adds an entry; AfterCreate uses find, so
// outside a scope nothing is kept.
std::unordered_map<TPersaConnector*, TFieldDefaults>& fieldDefaults()
{
    static std::unordered_map<TPersaConnector*, TFieldDefaults> defaults;
    return defaults;
}

} // namespace

// Scopes can be nested: the first creates the entry with depth 1, an inner one raises it to 2. A
// null connector makes the scope do nothing.
TDictFieldDefaultsScope::TDictFieldDefaultsScope(TPersaConnector* connector) : FConnector(connector)
{
    if (FConnector)
        ++fieldDefaults()[FConnector].Depth;
}

TDictFieldDefaultsScope::~TDictFieldDefaultsScope()
{
    if (!FConnector)
        return;
    auto found = fieldDefaults().find(FConnector);
    // Counts down and stops while outer scopes remain: 2 becomes 1 and returns, 1 becomes 0 and
    // goes on to remove the entry.
    if (found == fieldDefaults().end() || --found->second.Depth > 0)
        return;
    // Taken out first: letting the objects go may read or free others.
    TFieldDefaults done = std::move(found->second);
    // `done` still holds the objects here and lets them go at the end of the function, when the
    // map no longer has the entry.
    fieldDefaults().erase(found);
}

void TDictField::AfterCreate()
{
    TDictPersaObject::AfterCreate();
    TPersaConnector* connector = ConnectorOrNull();
    if (!connector)
        return;
    // A field may be made on a connector that reaches no store (the model
    // synchroniser's): it then starts without type and kind, as it does
    // before the lookups are seeded.
    TPersaObjectPtr<TDictFieldType> type;
    TPersaObjectPtr<TDictFieldKind> kind;
    // Without an open scope there is no entry, and the field retrieves its own defaults below.
    const auto shared = fieldDefaults().find(connector);
    if (shared != fieldDefaults().end() && shared->second.Fetched) {
        // An earlier field has already failed on this connector, so the store is not asked again.
        if (shared->second.Failed)
            return;
        // Taken first: setting them may read other tables, which changes the map.
        TDictFieldType* sharedType = shared->second.Type.get();
        TDictFieldKind* sharedKind = shared->second.Kind.get();
        // Null when the store held no such type; the field then starts without one.
        if (sharedType)
            SetFldType(sharedType);
        if (sharedKind)
            SetFldKind(sharedKind);
        return;
    }
    try {
        // Type "1" and kind "0" are the defaults, and both pass the checks in the setters. They
        // are not created when missing.
        type.reset(TDictFieldType::Retrieve(QStringLiteral("1"), false, false, connector));
        kind.reset(TDictFieldKind::Retrieve(QStringLiteral("0"), false, false, connector));
    } catch (const EPersaError&) {
        const auto scope = fieldDefaults().find(connector);
        if (scope != fieldDefaults().end()) {
            // Both flags are needed: Fetched leads the next field into the shared branch, and
            // Failed makes it return there.
            scope->second.Fetched = true;
            scope->second.Failed = true;
        }
        return;
    }
    // Looked up again: the retrieves may have read other tables.
    const auto scope = fieldDefaults().find(connector);
    if (scope != fieldDefaults().end()) {
        scope->second.Fetched = true;
        // The local holder and the shared entry each release one reference, so the entry needs an
        // extra one; otherwise the same reference would be given back twice.
        if (type)
            type->AddRef();
        scope->second.Type.reset(type.get());
        if (kind)
            kind->AddRef();
        scope->second.Kind.reset(kind.get());
    }
    // The local holders keep the objects alive during the setters, with or without a scope.
    if (type)
        SetFldType(type.get());
    if (kind)
        SetFldKind(kind.get());
}

void TDictField::AfterCreateAttributes()
{
    TDictPersaObject::AfterCreateAttributes();
    // These four are required whatever the type, unlike length, decimals and precision, which
    // CheckValues decides each time.
    _FldPhName->SetRequired(true);
    _FldLgName->SetRequired(true);
    _FldType->SetRequired(true);
    _FldKind->SetRequired(true);
}

TDictField::~TDictField()
{
    // Gives back the attributes made in BeforeCreateAttributes, through the same list.
    OwnAttributes(TOwnAttributes::Free);
}

// One list serves both making and freeing, so an attribute named here cannot be made without also
// being freed.
void TDictField::OwnAttributes(TOwnAttributes action)
{
    MakeOrFree(action, _FldLgTab, _FldLgName, _Id_help, _FldNumFld, _FldKind, _FldType, _FldLen, _FldDec, _FldEdtMask,
               _FldDspFmt, _FldRdOnly, _FldPrcsn, _FldRqd, _FldRqdVal, _FldDflVal, _FldMinVal, _FldMaxVal, _Note,
               _FldPhName, _FldHidden, _FldLocalized, _FldEditCap, _FldColTit, _Description2, _FldEditCap2, _FldColTit2,
               _FldDispWidth, _FldContainer, _DesType, _DesKind, _FldLkTable, _FldInherited);
}

void TDictField::BeforeCreateAttributes()
{
    // The attributes must exist before AfterCreateAttributes, which dereferences them to set their
    // required flags.
    OwnAttributes(TOwnAttributes::Make);
    TDictPersaObject::BeforeCreateAttributes();
}

void TDictField::BeforeStore()
{
    TDictPersaObject::BeforeStore();
    // Fills in a missing display width from the length, so length 20 gives width 20. A field named
    // "Id", in whatever case, keeps its zero.
    if (HasDisplayWidth() && FldDispWidth() == 0 && FldLen() != 0 && !SameText(FldLgName(), QLatin1String("Id")))
        SetFldDispWidth(FldLen());
    if (IsMultiValue()) {
        // With content type 0 a multi-value field must name both a lookup table and a lookup
        // class, or storing is refused.
        if (FldContentType() == 0) {
            if (FldLkTable().isEmpty() || FldLkClass().isEmpty())
                RaiseDictionaryError(ERR_REFERENCE_REQUIRED());
        } else {
            // With a content type the lookup has no meaning, so any left over is dropped before
            // the field is stored.
            _FldLkTable->SetValue(QString());
            _FldLkClass->SetValue(QString());
        }
    }
    SetUpdateTimeStamp(0);
}

QString TDictField::GetCaption() const
{
    // Joins the logical name and the description, as in "CustName|Customer name". The bar stays
    // even when one side is empty.
    return FldLgName() + QLatin1Char('|') + Description();
}
