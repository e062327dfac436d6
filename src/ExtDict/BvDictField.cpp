/*
 * Models one column of a dictionary table, with a generic definition and separate type, length,
 * decimals and precision for Oracle, DB2 and Firebird. Setters validate their input and blank the
 * attributes that the column's type does not use; changing the generic definition then
 * recalculates each dialect whose default flag is set. A recalculation copies the generic values
 * first and afterwards replaces types that the database should store differently. Because the size
 * setters look at the type already stored, the type has to be set before length, decimals and
 * precision. The finished definition is handed on through field definitions, and it can be loaded
 * from XML attribute by attribute.
 */
#include "BvDictField.h"

#include "BvDictTable.h"
#include "FieldDefs.h"
#include "Format.h"
#include "Reflection.h"
#include "Strings.h"

using namespace DictGlobal;
using namespace BvFieldType;

// ---- Field-type sets ---------------------------------------------------------------------------------------

namespace BvFieldSets {

namespace {

// A linear search over a short literal list, which lets the predicates below state their sets
// directly as field-type constants.
bool in(int value, std::initializer_list<int> set)
{
    for (int member : set)
        if (member == value)
            return true;
    return false;
}

} // namespace

// The types a column may be given. SetDialectType refuses the others for the generic column and
// for the dialects alike.
bool IsAllowedType(int t)
{
    return in(t, {ftString, ftSmallint, ftInteger, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate, ftTime,
                  ftDateTime, ftBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftXML, ftFixedChar, ftWideString,
                  ftHugeClob, ftSQLTimeStamp});
}
// Types for which the user enters a length. For the remaining types the stored length is forced to
// 0.
bool IsLengthInput(int t)
{
    return in(t, {ftString, ftBytes, ftFixedChar, ftWideString});
}
// Kept as a separate question from length input, although the answer is the same today:
// FillFieldDef uses it to decide whether Size carries the length. ftBCD is not in the set, because
// its Size carries the decimals.
bool IsSizeType(int t)
{
    return IsLengthInput(t);
}
// Numeric types that may have a lower and an upper bound. Changing the generic column to a type
// outside this set erases its bounds.
bool IsMinMaxInput(int t)
{
    return in(t, {ftSmallint, ftInteger, ftFloat, ftCurrency, ftBCD});
}
// ftFloat is not included even though SetDialectType gives it a precision: that value is not one
// the user can enter.
bool IsPrecisionInput(int t)
{
    return t == ftBCD;
}
bool IsDecimalsInput(int t)
{
    return t == ftBCD;
}
// The value 3, which FieldKindOf returns for a missing kind, lies outside this range and is
// therefore refused.
bool IsAllowedKind(int k)
{
    return k == 0 || k == 1 || k == 2;
}

} // namespace BvFieldSets

using namespace BvFieldSets;

// ---- Lookup classes ----------------------------------------------------------------------------------------

const TClassInfo& TBvDictFieldType::ClassInfo()
{
    using C = TBvDictFieldType;
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictFieldType")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Descriz", &C::_Descriz)
                                     .Property("Descriz", &C::Descriz, &C::SetDescriz));
    return info;
}

TBvDictFieldType* TBvDictFieldType::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                             TPersaConnector* connector, TPersaAbstractObjectData* objectData)
{
    return static_cast<TBvDictFieldType*>(
        TBvPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

// Static and taking a pointer so that callers can pass an unset reference: null gives 0. Otherwise
// the type's Id is the text that is converted, so the Id must be a field-type name.
int TBvDictFieldType::FieldTypeOf(const TBvDictFieldType* type)
{
    return type ? StrToFieldType(type->Id()) : 0;
}

// Goes through the numeric type and back to text, so the result is the converter's spelling and
// not necessarily that of the stored Id.
QString TBvDictFieldType::FieldTypeStr() const
{
    return FieldTypeToStr(FieldType());
}

const TClassInfo& TBvDictFieldKind::ClassInfo()
{
    using C = TBvDictFieldKind;
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictFieldKind")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Descriz", &C::_Descriz)
                                     .Property("Descriz", &C::Descriz, &C::SetDescriz));
    return info;
}

TBvDictFieldKind* TBvDictFieldKind::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                             TPersaConnector* connector, TPersaAbstractObjectData* objectData)
{
    return static_cast<TBvDictFieldKind*>(
        TBvPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

// A missing kind gives 3 and not 0, because 0 is itself an allowed kind and would hide that
// nothing was set.
int TBvDictFieldKind::FieldKindOf(const TBvDictFieldKind* kind)
{
    return kind ? StrToFieldKind(kind->Id()) : 3;
}

QString TBvDictFieldKind::FieldKindStr() const
{
    return FieldKindToStr(FieldKind());
}

// ---- Field -------------------------------------------------------------------------------------------------

const TClassInfo& TBvDictField::ClassInfo()
{
    using C = TBvDictField;
    // The kind and the four types are references and are registered as fields without a property.
    // A new attribute has to be added here, and also to the list in LoadFromXMLNode if it is to be
    // read from XML.
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictField")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_FldLgTab", &C::_FldLgTab)
                                     .Field("_FldNumFld", &C::_FldNumFld)
                                     .Field("_FldLgName", &C::_FldLgName)
                                     .Field("_Id_help", &C::_Id_help)
                                     .Field("_FldKind", &C::_FldKind)
                                     .Field("_FldType", &C::_FldType)
                                     .Field("_FldTypeORACLE", &C::_FldTypeORACLE)
                                     .Field("_FldTypeDB2", &C::_FldTypeDB2)
                                     .Field("_FldTypeFIREBIRD", &C::_FldTypeFIREBIRD)
                                     .Field("_FldLen", &C::_FldLen)
                                     .Field("_FldLenORACLE", &C::_FldLenORACLE)
                                     .Field("_FldLenDB2", &C::_FldLenDB2)
                                     .Field("_FldLenFIREBIRD", &C::_FldLenFIREBIRD)
                                     .Field("_FldDec", &C::_FldDec)
                                     .Field("_FldDecORACLE", &C::_FldDecORACLE)
                                     .Field("_FldDecDB2", &C::_FldDecDB2)
                                     .Field("_FldDecFIREBIRD", &C::_FldDecFIREBIRD)
                                     .Field("_FldDesc", &C::_FldDesc)
                                     .Field("_FldDescITA", &C::_FldDescITA)
                                     .Field("_FldDescENG", &C::_FldDescENG)
                                     .Field("_FldDescDEU", &C::_FldDescDEU)
                                     .Field("_FldDescESP", &C::_FldDescESP)
                                     .Field("_FldDescFRA", &C::_FldDescFRA)
                                     .Field("_FldDescPTG", &C::_FldDescPTG)
                                     .Field("_FldDescRUS", &C::_FldDescRUS)
                                     .Field("_FldDescJPN", &C::_FldDescJPN)
                                     .Field("_FldDescROM", &C::_FldDescROM)
                                     .Field("_FldDescUKR", &C::_FldDescUKR)
                                     .Field("_FldEdtMask", &C::_FldEdtMask)
                                     .Field("_FldDflFmt", &C::_FldDflFmt)
                                     .Field("_FldDspFmt", &C::_FldDspFmt)
                                     .Field("_FldRdOnly", &C::_FldRdOnly)
                                     .Field("_FldPrcsn", &C::_FldPrcsn)
                                     .Field("_FldPrcsnORACLE", &C::_FldPrcsnORACLE)
                                     .Field("_FldPrcsnDB2", &C::_FldPrcsnDB2)
                                     .Field("_FldPrcsnFIREBIRD", &C::_FldPrcsnFIREBIRD)
                                     .Field("_FldRqd", &C::_FldRqd)
                                     .Field("_FldRqdVal", &C::_FldRqdVal)
                                     .Field("_FldDflVal", &C::_FldDflVal)
                                     .Field("_FldMinVal", &C::_FldMinVal)
                                     .Field("_FldMaxVal", &C::_FldMaxVal)
                                     .Field("_Note", &C::_Note)
                                     .Field("_OracleDefault", &C::_OracleDefault)
                                     .Field("_DB2Default", &C::_DB2Default)
                                     .Field("_FirebirdDefault", &C::_FirebirdDefault)
                                     .Property("FldLgTab", &C::FldLgTab, &C::SetFldLgTab)
                                     .Property("FldNumFld", &C::FldNumFld, &C::SetFldNumFld)
                                     .Property("FldLgName", &C::FldLgName, &C::SetFldLgName)
                                     .Property("Id_help", &C::Id_help, &C::SetId_help)
                                     .Property("FldLen", &C::FldLen, &C::SetFldLen)
                                     .Property("FldLenORACLE", &C::FldLenORACLE, &C::SetFldLenORACLE)
                                     .Property("FldLenDB2", &C::FldLenDB2, &C::SetFldLenDB2)
                                     .Property("FldLenFIREBIRD", &C::FldLenFIREBIRD, &C::SetFldLenFIREBIRD)
                                     .Property("FldDec", &C::FldDec, &C::SetFldDec)
                                     .Property("FldDecORACLE", &C::FldDecORACLE, &C::SetFldDecORACLE)
                                     .Property("FldDecDB2", &C::FldDecDB2, &C::SetFldDecDB2)
                                     .Property("FldDecFIREBIRD", &C::FldDecFIREBIRD, &C::SetFldDecFIREBIRD)
                                     .Property("FldDesc", &C::FldDesc, &C::SetFldDesc)
                                     .Property("FldDescITA", &C::FldDescITA, &C::SetFldDescITA)
                                     .Property("FldDescENG", &C::FldDescENG, &C::SetFldDescENG)
                                     .Property("FldDescDEU", &C::FldDescDEU, &C::SetFldDescDEU)
                                     .Property("FldDescESP", &C::FldDescESP, &C::SetFldDescESP)
                                     .Property("FldDescFRA", &C::FldDescFRA, &C::SetFldDescFRA)
                                     .Property("FldDescPTG", &C::FldDescPTG, &C::SetFldDescPTG)
                                     .Property("FldDescRUS", &C::FldDescRUS, &C::SetFldDescRUS)
                                     .Property("FldDescJPN", &C::FldDescJPN, &C::SetFldDescJPN)
                                     .Property("FldDescROM", &C::FldDescROM, &C::SetFldDescROM)
                                     .Property("FldDescUKR", &C::FldDescUKR, &C::SetFldDescUKR)
                                     .Property("FldEdtMask", &C::FldEdtMask, &C::SetFldEdtMask)
                                     .Property("FldDflFmt", &C::FldDflFmt, &C::SetFldDflFmt)
                                     .Property("FldDspFmt", &C::FldDspFmt, &C::SetFldDspFmt)
                                     .Property("FldRdOnly", &C::FldRdOnly, &C::SetFldRdOnly)
                                     .Property("FldPrcsn", &C::FldPrcsn, &C::SetFldPrcsn)
                                     .Property("FldPrcsnORACLE", &C::FldPrcsnORACLE, &C::SetFldPrcsnORACLE)
                                     .Property("FldPrcsnDB2", &C::FldPrcsnDB2, &C::SetFldPrcsnDB2)
                                     .Property("FldPrcsnFIREBIRD", &C::FldPrcsnFIREBIRD, &C::SetFldPrcsnFIREBIRD)
                                     .Property("FldRqd", &C::FldRqd, &C::SetFldRqd)
                                     .Property("FldRqdVal", &C::FldRqdVal, &C::SetFldRqdVal)
                                     .Property("FldDflVal", &C::FldDflVal, &C::SetFldDflVal)
                                     .Property("FldMinVal", &C::FldMinVal, &C::SetFldMinVal)
                                     .Property("FldMaxVal", &C::FldMaxVal, &C::SetFldMaxVal)
                                     .Property("Note", &C::Note, &C::SetNote)
                                     .Property("OracleDefault", &C::OracleDefault, &C::SetOracleDefault)
                                     .Property("DB2Default", &C::DB2Default, &C::SetDB2Default)
                                     .Property("FirebirdDefault", &C::FirebirdDefault, &C::SetFirebirdDefault));
    return info;
}

TBvDictField* TBvDictField::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                     TPersaConnector* connector, TPersaAbstractObjectData* objectData)
{
    return static_cast<TBvDictField*>(
        TBvPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

namespace {

// Reads a reference attribute as the class T. An unset reference gives null without asking for its
// value, and a target of the wrong class raises an error instead of being used as something it is
// not.
template <class T>
T* referenced(TPersaReference* attribute)
{
    if (!attribute->HasReference())
        return nullptr;
    TPersaObject* object = attribute->Value();
    if (object && !dynamic_cast<T*>(object))
        RaiseInvalidCast(*object, T::ClassInfo());
    return static_cast<T*>(object);
}

} // namespace

TBvDictFieldKind* TBvDictField::FldKind() const
{
    return referenced<TBvDictFieldKind>(_FldKind);
}

TBvDictFieldType* TBvDictField::FldType() const
{
    return referenced<TBvDictFieldType>(_FldType);
}

TBvDictFieldType* TBvDictField::FldTypeORACLE() const
{
    return referenced<TBvDictFieldType>(_FldTypeORACLE);
}

TBvDictFieldType* TBvDictField::FldTypeDB2() const
{
    return referenced<TBvDictFieldType>(_FldTypeDB2);
}

TBvDictFieldType* TBvDictField::FldTypeFIREBIRD() const
{
    return referenced<TBvDictFieldType>(_FldTypeFIREBIRD);
}

// Gives null both for a field without an owner and for one owned by something other than a table,
// so callers need a single test. The pointer is the owner itself and carries no extra reference to
// give back.
TBvDictTable* TBvDictField::OwnerTable() const
{
    return dynamic_cast<TBvDictTable*>(Owner());
}

// Maps a database type to the attribute that stores its column type; Firebird shares the INTERBASE
// value. Any database type without a branch of its own, SQL Server included, ends at the generic
// attribute. The three methods after this one use the same mapping, and all four must change
// together when a dialect is added.
TPersaReference* TBvDictField::typeAttribute(TDBType dbType) const
{
    switch (dbType) {
    case TDBType::TDbINTERBASE: return _FldTypeFIREBIRD;
    case TDBType::TDbOracle: return _FldTypeORACLE;
    case TDBType::TDbDB2: return _FldTypeDB2;
    default: return _FldType;
    }
}

TPersaInteger* TBvDictField::lengthAttribute(TDBType dbType) const
{
    switch (dbType) {
    case TDBType::TDbINTERBASE: return _FldLenFIREBIRD;
    case TDBType::TDbOracle: return _FldLenORACLE;
    case TDBType::TDbDB2: return _FldLenDB2;
    default: return _FldLen;
    }
}

TPersaInteger* TBvDictField::decimalsAttribute(TDBType dbType) const
{
    switch (dbType) {
    case TDBType::TDbINTERBASE: return _FldDecFIREBIRD;
    case TDBType::TDbOracle: return _FldDecORACLE;
    case TDBType::TDbDB2: return _FldDecDB2;
    default: return _FldDec;
    }
}

TPersaInteger* TBvDictField::precisionAttribute(TDBType dbType) const
{
    switch (dbType) {
    case TDBType::TDbINTERBASE: return _FldPrcsnFIREBIRD;
    case TDBType::TDbOracle: return _FldPrcsnORACLE;
    case TDBType::TDbDB2: return _FldPrcsnDB2;
    default: return _FldPrcsn;
    }
}

// The type stored for that database, or 0 when none is set. The dialect's own attribute is read
// with no fallback to the generic one.
int TBvDictField::FieldType(TDBType dbType) const
{
    return TBvDictFieldType::FieldTypeOf(referenced<TBvDictFieldType>(typeAttribute(dbType)));
}

int TBvDictField::FieldKind() const
{
    return TBvDictFieldKind::FieldKindOf(FldKind());
}

int TBvDictField::GetFldLength(TDBType dbType) const
{
    return lengthAttribute(dbType)->GetValue();
}

int TBvDictField::GetFldDecimals(TDBType dbType) const
{
    return decimalsAttribute(dbType)->GetValue();
}

int TBvDictField::GetFldPrecision(TDBType dbType) const
{
    return precisionAttribute(dbType)->GetValue();
}

// This and the next predicates test the type stored for the given dialect, which can differ from
// the generic type. A generic ftWideString turned into ftMemo for Oracle takes a length in general
// but not for Oracle.
bool TBvDictField::isLengthInput(TDBType dbType) const
{
    return IsLengthInput(FieldType(dbType));
}

bool TBvDictField::isMinMaxInput(TDBType dbType) const
{
    return IsMinMaxInput(FieldType(dbType));
}

bool TBvDictField::isDecimalsInput(TDBType dbType) const
{
    return IsDecimalsInput(FieldType(dbType));
}

bool TBvDictField::isPrecisionInput(TDBType dbType) const
{
    return IsPrecisionInput(FieldType(dbType));
}

bool TBvDictField::isCurrencyField(TDBType dbType) const
{
    return FieldType(dbType) == ftCurrency;
}

// Tells whether the dialect's column follows the generic definition. The generic column has
// nothing to follow, so the answer for it is false.
bool TBvDictField::isDefaultInput(TDBType dbType) const
{
    switch (dbType) {
    case TDBType::TDbINTERBASE: return FirebirdDefault();
    case TDBType::TDbOracle: return OracleDefault();
    case TDBType::TDbDB2: return DB2Default();
    default: return false;
    }
}

// The key belongs to the table, so the field asks its owner by name; a field outside a table is
// not a key field.
bool TBvDictField::IsCampoChiave() const
{
    const TBvDictTable* table = OwnerTable();
    return table && table->IsCampoChiave(FldLgName());
}

QString TBvDictField::GetCaption() const
{
    return FldLgName() + QLatin1Char('|') + FldDesc();
}

// ---- Property rules ----------------------------------------------------------------------------------------

void TBvDictField::SetFldLgTab(const QString& value)
{
    _FldLgTab->SetValue(value);
}

// Stores the name in upper case after checking it against the table's name and the sibling fields.
// All checks come before the assignment, so a refused name leaves the old one in place.
void TBvDictField::SetFldLgName(const QString& value)
{
    if (value.isEmpty())
        RaiseBvError(CAMPO_OBBLIGATORIO());
    const QString name = UpperCase(value);
    const TBvDictTable* owner = OwnerTable();
    // A field not yet added to a table still gets its name checked, using the table name recorded
    // in the field itself.
    const QString tableName = owner ? owner->TabLgName() : FldLgTab();
    CheckAsBvError([&] { CheckTableSubName(tableName, name); });
    if (const TBvDictTable* table = OwnerTable())
        for (int i = 0; i < table->DictFieldCount(); ++i) {
            const TBvDictField* other = table->GeTBvDictFields(i);
            // The field skips itself, so giving it the name it already has is accepted. Without an
            // owner table there are no siblings and no duplicate check.
            if (other && other != this && SameText(other->FldLgName(), name))
                RaiseBvErrorFmt(NOME_CAMPO_ESISTENTE(), {other->FldLgName()});
        }
    _FldLgName->SetValue(name);
}

// Numbers start at 1 and must be unique within the owner table. Assigning the field its current
// number again is allowed, because the comparison skips the field itself.
void TBvDictField::SetFldNumFld(int value)
{
    if (value <= 0)
        RaiseBvError(NUMERO_CAMPO_MINORE_UGUALE_ZERO());
    if (const TBvDictTable* table = OwnerTable())
        for (int i = 0; i < table->DictFieldCount(); ++i) {
            const TBvDictField* other = table->GeTBvDictFields(i);
            if (other && other != this && other->FldNumFld() == value)
                RaiseBvErrorFmt(NUMERO_CAMPO_ESISTENTE(), {value});
        }
    _FldNumFld->SetValue(value);
}

void TBvDictField::SetFldKind(TBvDictFieldKind* value)
{
    if (!value)
        RaiseBvError(CAMPO_OBBLIGATORIO());
    // The null test has to come first, since the kind is dereferenced here and again for the
    // message.
    if (!IsAllowedKind(value->FieldKind()))
        RaiseBvErrorFmt(TIPOLOGIA_CAMPO_NON_AMMESSA(), {value->FieldKindStr()});
    _FldKind->SetValue(value);
}

void TBvDictField::SetFldType(TBvDictFieldType* value)
{
    // The SQL Server value selects the generic attributes through the default branch of the
    // mapping. The dialects are recalculated afterwards because they copy from what has just been
    // stored.
    SetDialectType(TDBType::TDbMSSQL, value);
    UpdateDialectTypes();
}

// Sets the Oracle type alone. The default flag is not touched, so while it is on, the next
// recalculation replaces the type chosen here. The DB2 and Firebird setters behave alike.
void TBvDictField::SetFldTypeORACLE(TBvDictFieldType* value)
{
    SetDialectType(TDBType::TDbOracle, value);
}

void TBvDictField::SetFldTypeDB2(TBvDictFieldType* value)
{
    SetDialectType(TDBType::TDbDB2, value);
}

void TBvDictField::SetFldTypeFIREBIRD(TBvDictFieldType* value)
{
    SetDialectType(TDBType::TDbINTERBASE, value);
}

// Generates the setters of the generic sizes. Each stores its value and then recalculates the
// dialects, while the setters from the second macro touch one dialect and recalculate nothing.
#define TAVORIN_BV_GENERIC_SETTER(Name, Setter)                                                                      \
    void TBvDictField::Set##Name(int value)                                                                          \
    {                                                                                                                \
        Setter(TDBType::TDbMSSQL, value);                                                                            \
        UpdateDialectTypes();                                                                                        \
    }
TAVORIN_BV_GENERIC_SETTER(FldLen, SetDialectLength)
TAVORIN_BV_GENERIC_SETTER(FldDec, SetDialectDecimals)
TAVORIN_BV_GENERIC_SETTER(FldPrcsn, SetDialectPrecision)
#undef TAVORIN_BV_GENERIC_SETTER

#define TAVORIN_BV_DIALECT_SETTER(Name, Setter, Dialect)                                                             \
    void TBvDictField::Set##Name(int value) { Setter(TDBType::Dialect, value); }
TAVORIN_BV_DIALECT_SETTER(FldLenORACLE, SetDialectLength, TDbOracle)
TAVORIN_BV_DIALECT_SETTER(FldLenDB2, SetDialectLength, TDbDB2)
TAVORIN_BV_DIALECT_SETTER(FldLenFIREBIRD, SetDialectLength, TDbINTERBASE)
TAVORIN_BV_DIALECT_SETTER(FldDecORACLE, SetDialectDecimals, TDbOracle)
TAVORIN_BV_DIALECT_SETTER(FldDecDB2, SetDialectDecimals, TDbDB2)
TAVORIN_BV_DIALECT_SETTER(FldDecFIREBIRD, SetDialectDecimals, TDbINTERBASE)
TAVORIN_BV_DIALECT_SETTER(FldPrcsnORACLE, SetDialectPrecision, TDbOracle)
TAVORIN_BV_DIALECT_SETTER(FldPrcsnDB2, SetDialectPrecision, TDbDB2)
TAVORIN_BV_DIALECT_SETTER(FldPrcsnFIREBIRD, SetDialectPrecision, TDbINTERBASE)
#undef TAVORIN_BV_DIALECT_SETTER

void TBvDictField::SetOracleDefault(bool value)
{
    // The flag must be stored before the update, which reads it. Switching it on overwrites the
    // Oracle columns at once; switching it off leaves the current values in place as a starting
    // point for manual changes.
    _OracleDefault->SetValue(value);
    UpdateOracleType();
}

void TBvDictField::SetDB2Default(bool value)
{
    _DB2Default->SetValue(value);
    UpdateDB2Type();
}

void TBvDictField::SetFirebirdDefault(bool value)
{
    _FirebirdDefault->SetValue(value);
    UpdateFirebirdType();
}

// A negative length raises an error for any type. A valid one is stored if the dialect's current
// type takes a length and becomes 0 otherwise: 40 stays 40 for ftString but turns into 0 for
// ftInteger.
void TBvDictField::SetDialectLength(TDBType dbType, int value)
{
    if (value < 0)
        RaiseBvError(LEN_CAMPO_MINORE_DI_ZERO());
    lengthAttribute(dbType)->SetValue(isLengthInput(dbType) ? value : 0);
}

// Works like the length setter, with ftBCD as the one type that keeps its decimals. Called before
// the type is set to ftBCD, it would store 0 and lose the value.
void TBvDictField::SetDialectDecimals(TDBType dbType, int value)
{
    if (value < 0)
        RaiseBvError(DEC_CAMPO_MINORE_DI_ZERO());
    decimalsAttribute(dbType)->SetValue(isDecimalsInput(dbType) ? value : 0);
}

// Stores 0 for ftFloat, so the precision of 15 that SetDialectType gives that type does not
// survive a later call of this setter.
void TBvDictField::SetDialectPrecision(TDBType dbType, int value)
{
    if (value < 0)
        RaiseBvError(PREC_CAMPO_MINORE_DI_ZERO());
    precisionAttribute(dbType)->SetValue(isPrecisionInput(dbType) ? value : 0);
}

// Assigns a type and brings the other attributes into line with it. A null type is allowed: it
// counts as 0 and leaves the sizes blank. Going from ftBCD with precision 12 and 2 decimals to
// ftFloat keeps the 12 but sets the decimals to 0; going on to ftInteger clears the precision too.
void TBvDictField::SetDialectType(TDBType dbType, TBvDictFieldType* value)
{
    const int type = TBvDictFieldType::FieldTypeOf(value);
    if (value && !IsAllowedType(type))
        RaiseBvErrorFmt(TIPO_CAMPO_NON_AMMESSO(), {value->FieldTypeStr()});
    // The type has to be stored before the default precision is filled in, because
    // SetDialectPrecision consults the stored type and would otherwise write 0.
    typeAttribute(dbType)->SetValue(value);
    // Defaults are filled in for a precision of 0, so one already entered is kept. The value for
    // ftFloat is written straight to the attribute because SetDialectPrecision would turn it into
    // 0; ftBCD can use the setter.
    if (value && GetFldPrecision(dbType) == 0) {
        if (type == ftFloat)
            precisionAttribute(dbType)->SetValue(15);
        else if (type == ftBCD)
            SetDialectPrecision(dbType, 28);
    }
    // The bounds belong to the generic column: only its type clears them.
    const bool generic = dbType == TDBType::TDbMSSQL || dbType == TDBType::TDbUNKNOW;
    // A change from one numeric type to another keeps the bounds, for example from ftSmallint to
    // ftInteger.
    if (generic && !IsMinMaxInput(type)) {
        _FldMinVal->SetValue(0.0);
        _FldMaxVal->SetValue(0.0);
    }
    if (!IsLengthInput(type))
        lengthAttribute(dbType)->SetValue(0);
    if (!IsDecimalsInput(type))
        decimalsAttribute(dbType)->SetValue(0);
    // ftFloat is exempted so that the precision assigned a few lines above is not wiped out again.
    if (!IsPrecisionInput(type) && type != ftFloat)
        precisionAttribute(dbType)->SetValue(0);
}

// Looks up the type object by the name of the given field type. The lookup does not create a
// missing one, so a dictionary without that type raises an error and the column stays unchanged.
void TBvDictField::SetDialectFieldTypeByName(TDBType dbType, int typeOrdinal)
{
    // The smart pointer holds the retrieved type during the assignment and gives its reference
    // back on leaving, also when SetDialectType raises.
    TPersaObjectPtr<TBvDictFieldType> type(
        TBvDictFieldType::Retrieve(FieldTypeToStr(typeOrdinal), false, false, Connector()));
    if (!type)
        RaiseBvErrorFmt(DictGlobal::STR_NESSUN_TIPO_DI_CAMPO(), {FieldTypeToStr(typeOrdinal)});
    SetDialectType(dbType, type.get());
}

// Copies the generic definition into one dialect. The type goes first because the three size
// setters test the dialect's type: with the old type still in place, a new length of 40 could be
// stored as 0.
void TBvDictField::deriveDialect(TDBType dbType)
{
    SetDialectType(dbType, FldType());
    SetDialectLength(dbType, FldLen());
    SetDialectDecimals(dbType, FldDec());
    SetDialectPrecision(dbType, FldPrcsn());
}

namespace {

// Whether an exact generic column is wider than the exact type that
// replaces Currency.
bool widerThanCurrency(const TBvDictField& field)
{
    // The comparison is strict, so a column that matches both limits exactly still fits. Exceeding
    // one of the two is enough to count as wider.
    return field.FldPrcsn() > CurrencyPrecision || field.FldDec() > CurrencyDecimals;
}

} // namespace

// The order of the three calls does not matter: each reads the generic column, writes its own
// dialect and does nothing when that dialect's default flag is off.
void TBvDictField::UpdateDialectTypes()
{
    UpdateOracleType();
    UpdateDB2Type();
    UpdateFirebirdType();
}

namespace {

// Makes the dialect's column an exact number. Switching to ftBCD first is required for the
// decimals and the precision to be accepted, and the final call replaces the precision of 28 that
// the type change may have filled in.
void becomeExact(TBvDictField& field, TDBType dbType, int precision, int decimals)
{
    field.SetDialectFieldTypeByName(dbType, ftBCD);
    field.SetDialectLength(dbType, 0);
    field.SetDialectDecimals(dbType, decimals);
    field.SetDialectPrecision(dbType, precision);
}

// Makes the dialect's column a floating-point number without sizes. The last call also clears the
// precision of 15 that the type change supplies or the earlier one that it keeps.
void becomeFloat(TBvDictField& field, TDBType dbType)
{
    field.SetDialectFieldTypeByName(dbType, ftFloat);
    field.SetDialectLength(dbType, 0);
    field.SetDialectDecimals(dbType, 0);
    field.SetDialectPrecision(dbType, 0);
}

// Turns long wide strings into memo columns when the dialect's setting asks for it. The limit is
// inclusive: length 255 stays a string and 256 becomes a memo. Type and length come from the
// generic column, so ftString columns are not affected.
void becomeMemoWhenLong(TBvDictField& field, TDBType dbType, bool setting)
{
    if (field.FieldType() == ftWideString && setting && field.FldLen() >= 256) {
        field.SetDialectFieldTypeByName(dbType, ftMemo);
        field.SetDialectLength(dbType, 0);
    }
}

} // namespace

// Rebuilds the Oracle column from the generic one. The copy at the start discards any earlier
// replacement, so a column that was a memo at length 300 becomes a string again when shortened to
// 100. The switch then handles the types that are stored differently in Oracle; the others keep
// the copied values.
void TBvDictField::UpdateOracleType()
{
    if (!OracleDefault())
        return;
    const TDBType d = TDBType::TDbOracle;
    deriveDialect(d);
    switch (FieldType()) {
    case ftBCD:
        // An exact column within the currency limits keeps its own precision and decimals from the
        // copy; a wider one becomes floating point.
        if (widerThanCurrency(*this))
            becomeFloat(*this, d);
        break;
    case ftInteger: becomeExact(*this, d, 9, 0); break;
    // Five digits are enough for the largest small integer, 32767.
    case ftSmallint: becomeExact(*this, d, 5, 0); break;
    case ftCurrency: becomeExact(*this, d, CurrencyPrecision, CurrencyDecimals); break;
    // A boolean is kept as a number of one digit without decimals.
    case ftBoolean: becomeExact(*this, d, 1, 0); break;
    case ftGraphic:
        SetDialectFieldTypeByName(d, ftBlob);
        SetDialectLength(d, 0);
        SetDialectDecimals(d, 0);
        SetDialectPrecision(d, 0);
        break;
    // Oracle's DATE type holds day and time together, so both partial types are mapped to the
    // combined one.
    case ftDate:
    case ftTime: SetDialectFieldTypeByName(d, ftDateTime); break;
    default: becomeMemoWhenLong(*this, d, OracleLongStringsAsMemo); break;
    }
}

// The DB2 counterpart differs from Oracle in what it leaves alone: ftInteger, ftSmallint and
// ftGraphic keep the copied type. A boolean becomes a small integer, for which the copy has
// already left the sizes at 0.
void TBvDictField::UpdateDB2Type()
{
    if (!DB2Default())
        return;
    const TDBType d = TDBType::TDbDB2;
    deriveDialect(d);
    switch (FieldType()) {
    case ftBCD:
        if (widerThanCurrency(*this))
            becomeFloat(*this, d);
        break;
    case ftCurrency: becomeExact(*this, d, CurrencyPrecision, CurrencyDecimals); break;
    case ftBoolean: SetDialectFieldTypeByName(d, ftSmallint); break;
    case ftDate:
    case ftTime: SetDialectFieldTypeByName(d, ftDateTime); break;
    default: becomeMemoWhenLong(*this, d, DB2LongStringsAsMemo); break;
    }
}

// Does the same for Firebird, but works in three steps: wide exact columns first, then the switch,
// then the memo rule.
void TBvDictField::UpdateFirebirdType()
{
    if (!FirebirdDefault())
        return;
    const TDBType d = TDBType::TDbINTERBASE;
    deriveDialect(d);
    if (FieldType() == ftBCD && widerThanCurrency(*this))
        becomeFloat(*this, d);
    // Unlike the two methods above, this switch looks at the dialect's type, which is still the
    // copied one unless the step before has changed it to ftFloat. In that case no branch applies
    // and the change stands.
    switch (FieldType(d)) {
    case ftBoolean: SetDialectFieldTypeByName(d, ftSmallint); break;
    case ftDate:
    case ftTime: SetDialectFieldTypeByName(d, ftDateTime); break;
    // Firebird 3 keeps DECIMAL(p,s) exact: money stays an exact column.
    case ftCurrency: becomeExact(*this, d, CurrencyPrecision, CurrencyDecimals); break;
    default: break;
    }
    // Placed after the switch and not in its default branch. That is harmless for the other types,
    // because the rule acts on generic ftWideString columns alone and the switch leaves those as
    // they are.
    becomeMemoWhenLong(*this, d, FirebirdLongStringsAsMemo);
}

// ---- Operations --------------------------------------------------------------------------------------------

void TBvDictField::CalcIdHelp()
{
    const TBvDictTable* table = OwnerTable();
    if (SkipDictChecks || !table)
        return;
    // With table help number 5000, field 7 gets 5007. The field number must be assigned first,
    // since a field still at 0 would get the table's own number. A table without a help number
    // gives 0.
    _Id_help->SetValue(table->Id_help() != 0 ? table->Id_help() + FldNumFld() : 0);
}

void TBvDictField::CalcFieldNumber()
{
    const TBvDictTable* table = OwnerTable();
    // A number already assigned is kept. The new one goes through the setter, so it is still
    // checked against the other fields; without an owner table the number stays 0.
    if (FldNumFld() == 0 && table)
        SetFldNumFld(table->GetLastFieldNumber() + 1);
}

// Translates the column of one dialect into a plain definition. A string of length 40 gives Size
// 40 and Precision 0, while an ftBCD column with precision 12 and 2 decimals gives Precision 12
// and Size 2.
void TBvDictField::FillFieldDef(TDBType dbType, TBvDictFieldDef& def) const
{
    def.Name = FldLgName();
    def.DataType = FieldType(dbType);
    def.Size = IsSizeType(def.DataType) ? GetFldLength(dbType) : 0;
    def.Precision = IsPrecisionInput(def.DataType) ? GetFldPrecision(dbType) : 0;
    // For exact numbers Size means the digits after the decimal point, so it replaces the 0
    // assigned above.
    if (IsDecimalsInput(def.DataType))
        def.Size = GetFldDecimals(dbType);
}

void TBvDictField::UpdateFieldDef(TDBType dbType, TFieldDef* fieldDef) const
{
    TBvDictFieldDef def;
    FillFieldDef(dbType, def);
    fieldDef->SetName(def.Name);
    fieldDef->SetDataType(TFieldType(def.DataType));
    fieldDef->SetSize(def.Size);
    fieldDef->SetPrecision(def.Precision);
    // Starts from the attributes already present and adds to them. A flag set earlier on the same
    // definition is therefore not removed when the field is no longer read-only or required.
    TFieldAttributes attributes = fieldDef->Attributes();
    if (FldRdOnly())
        attributes.Include(TFieldAttribute::faReadonly);
    if (FldRqd())
        attributes.Include(TFieldAttribute::faRequired);
    fieldDef->SetAttributes(attributes);
}

// A key column must have a value, so it is marked as required. The flag is not cleared here when a
// field leaves the key.
void TBvDictField::CheckPKFieldAsRequired()
{
    if (!FldRqd() && IsCampoChiave())
        SetFldRqd(true);
}

void TBvDictField::CheckBooleanFieldAsRequired()
{
    // The default value is considered only when this call makes the field required. A boolean that
    // was already required keeps an empty default, and a default that is present is not
    // overwritten.
    if (!FldRqd() && FieldType() == ftBoolean) {
        SetFldRqd(true);
        if (FldDflVal().isEmpty())
            SetFldDflVal(BooleanDefaultValue);
    }
}

// Cleans the note and the description in each language. A text is written back only when
// CleanCommentText returns true, so the shared buffer is not read after a call that returned
// false. A description in a further language has to be added to this list.
void TBvDictField::ClearComments()
{
    QString cleaned;
    if (CleanCommentText(Note(), cleaned, true, QStringLiteral("\\par")))
        SetNote(cleaned);
    for (TPersaString* attribute : {_FldDesc, _FldDescITA, _FldDescENG, _FldDescDEU, _FldDescESP, _FldDescFRA,
                                    _FldDescPTG, _FldDescRUS, _FldDescJPN, _FldDescROM, _FldDescUKR})
        if (CleanCommentText(attribute->GetValue(), cleaned, false, QStringLiteral("\\par")))
            attribute->SetValue(cleaned);
}

void TBvDictField::BeforeStore()
{
    TBvPersaObject::BeforeStore();
    // Cleaning at this point covers texts however they got into the field, including those that
    // were loaded without passing through a setter.
    ClearComments();
}

// Hands the attributes themselves to the loaders instead of calling the setters of this class. The
// values therefore do not depend on their order in the list: a length read before its type is not
// reset to 0 by SetFldLen, and no dialect is recalculated from a half-loaded column.
void TBvDictField::LoadFromXMLNode(const TBvXMLNode& node)
{
    // The list type is spelled out because the attributes belong to several classes, and a bare
    // braced list of mixed pointer types cannot be deduced.
    for (TPersaAttribute* attribute :
         std::initializer_list<TPersaAttribute*>{_DB2Default, _FirebirdDefault, _FldDec, _FldDecORACLE, _FldDecDB2,
                                                 _FldDecFIREBIRD, _FldDesc, _FldDescITA, _FldDescENG, _FldDescDEU,
                                                 _FldDescESP, _FldDescFRA, _FldDescPTG, _FldDescRUS, _FldDescJPN,
                                                 _FldDescROM, _FldDescUKR, _FldDflFmt, _FldDflVal, _FldDspFmt,
                                                 _FldEdtMask, _FldLen, _FldLenORACLE, _FldLenDB2, _FldLenFIREBIRD,
                                                 _FldLgName, _FldLgTab, _FldMaxVal, _FldMinVal, _FldNumFld, _FldPrcsn,
                                                 _FldPrcsnORACLE, _FldPrcsnDB2, _FldPrcsnFIREBIRD, _FldRdOnly, _FldRqd,
                                                 _FldRqdVal, _Id_help, _Note, _OracleDefault})
        LoadSimpleFromXML(node, attribute);
    // The types and the kind are separate objects, so they need their class and the field's
    // connector in order to be resolved.
    for (TPersaReference* reference : {_FldType, _FldTypeORACLE, _FldTypeDB2, _FldTypeFIREBIRD})
        LoadReferenceFromXML(node, reference, TBvDictFieldType::ClassInfo(), Connector());
    LoadReferenceFromXML(node, _FldKind, TBvDictFieldKind::ClassInfo(), Connector());
}
