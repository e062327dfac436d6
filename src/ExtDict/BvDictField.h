/*
 * Declares persistent dictionary objects whose values sit in separate attribute objects reached
 * through pointers, with a getter and setter over each. Types and kinds are referenced as objects
 * and turned into integer ordinals by FieldTypeOf and FieldKindOf; the sets in BvFieldSets answer
 * questions about such ordinals. Methods of TBvDictField that take a TDBType work on one dialect's
 * column, and the private selectors at the end give the attribute that holds each part of it. A
 * finished column leaves the object as a plain TBvDictFieldDef or through a TFieldDef.
 */
#pragma once

// Fields of the external dictionary's tables, the two lookup classes of
// their types and kinds, and the plain column description used to compare
// and export columns.
//
// A field holds its column once for the generic dialect (which also serves
// MS SQL Server) and once for each of Oracle, DB2 and Firebird. A dialect
// whose "default" flag is set takes its column from the generic one at each
// change of the generic type, length, decimals or precision.

#include "BvPersaObject.h"
#include "PersaAttribute.h"
#include "PersaBlob.h"
#include "PersaComplex.h"

// Only pointers to these two classes appear below, so a declaration is enough here. Code that
// dereferences them needs the full definitions.
class TBvDictTable;
class TFieldDef;

// The field-type sets of the model.
namespace BvFieldSets {
// Types and kinds are both plain int, so the compiler accepts a kind where a type is expected.
// Pass these six a type ordinal, as FieldTypeOf returns it.
bool IsAllowedType(int fieldType);
bool IsLengthInput(int fieldType);
bool IsSizeType(int fieldType);
bool IsMinMaxInput(int fieldType);
bool IsPrecisionInput(int fieldType);
bool IsDecimalsInput(int fieldType);
// Takes a kind ordinal, as FieldKindOf returns it, not a type ordinal.
bool IsAllowedKind(int fieldKind);
} // namespace BvFieldSets

// Lookup entry for a field type. The ordinal is not stored as an attribute: it is worked out from
// the Id, so changing an Id changes the type that every field referring to the entry reports.
class TBvDictFieldType : public TBvPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TBvDictFieldType(TPersaConnector* connector = nullptr) : TBvPersaObject(connector) {}
    // Both flags default to false, so a call with the Id alone asks neither for creation nor for a
    // refresh.
    static TBvDictFieldType* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                                      TPersaConnector* connector = nullptr,
                                      TPersaAbstractObjectData* objectData = nullptr);

    // Null until the attribute object is assigned, and the accessors below dereference it without
    // a check.
    TPersaString* _Descriz = nullptr;

    QString Descriz() const { return _Descriz->GetValue(); }
    void SetDescriz(const QString& value) { _Descriz->SetValue(value); }

    // The ordinal of the type named by the Id; 0 on no object.
    static int FieldTypeOf(const TBvDictFieldType* type);
    // Needs a live object. For a reference that may be empty, call the static FieldTypeOf, which
    // accepts a null pointer and returns 0.
    int FieldType() const { return FieldTypeOf(this); }
    QString FieldTypeStr() const;
};

// Lookup entry for a field kind, built like TBvDictFieldType, with the ordinal again derived from
// the Id. The fallback differs: a missing kind reads as 3, not 0, so the number alone can't tell
// an empty reference from a stored InternalCalc.
class TBvDictFieldKind : public TBvPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TBvDictFieldKind(TPersaConnector* connector = nullptr) : TBvPersaObject(connector) {}
    static TBvDictFieldKind* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                                      TPersaConnector* connector = nullptr,
                                      TPersaAbstractObjectData* objectData = nullptr);

    TPersaString* _Descriz = nullptr;

    QString Descriz() const { return _Descriz->GetValue(); }
    void SetDescriz(const QString& value) { _Descriz->SetValue(value); }

    // The ordinal of the kind named by the Id; 3 (InternalCalc) on no object.
    static int FieldKindOf(const TBvDictFieldKind* kind);
    // As with FieldType, use the static form when the pointer may be null.
    int FieldKind() const { return FieldKindOf(this); }
    QString FieldKindStr() const;
};

// One column for one dialect.
struct TBvDictFieldDef
{
    // A new struct has an empty name and zeros. The struct declares no operator==, so a comparison
    // has to go member by member, and a member added here must be added there too.
    QString Name;
    int DataType = 0;
    int Size = 0;
    int Precision = 0;
};

// One dictionary field. Type, length, decimals and precision exist four times, once per dialect;
// the kind, descriptions, formats, limits and required flags exist once and are shared by all
// dialects.
class TBvDictField : public TBvPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TBvDictField(TPersaConnector* connector = nullptr) : TBvPersaObject(connector) {}
    static TBvDictField* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                                  TPersaConnector* connector = nullptr,
                                  TPersaAbstractObjectData* objectData = nullptr);

    // These initialisers run after the base constructor, so a pointer assigned there would be
    // reset to null. The attributes must be assigned later, and before any accessor is called.
    // They are public, so code can write to one directly and bypass its setter.
    TPersaString* _FldLgTab = nullptr;
    TPersaInteger* _FldNumFld = nullptr;
    TPersaString* _FldLgName = nullptr;
    TPersaInteger* _Id_help = nullptr;
    TPersaReference* _FldKind = nullptr;
    TPersaReference* _FldType = nullptr;
    // A further dialect would need its own type, length, decimals and precision attributes, a
    // default flag, and an answer from each of the four private selectors.
    TPersaReference* _FldTypeORACLE = nullptr;
    TPersaReference* _FldTypeDB2 = nullptr;
    TPersaReference* _FldTypeFIREBIRD = nullptr;
    TPersaInteger* _FldLen = nullptr;
    TPersaInteger* _FldLenORACLE = nullptr;
    TPersaInteger* _FldLenDB2 = nullptr;
    TPersaInteger* _FldLenFIREBIRD = nullptr;
    TPersaInteger* _FldDec = nullptr;
    TPersaInteger* _FldDecORACLE = nullptr;
    TPersaInteger* _FldDecDB2 = nullptr;
    TPersaInteger* _FldDecFIREBIRD = nullptr;
    // The general description and the ten language versions are independent attributes. Setting
    // one through its setter leaves the others as they were.
    TPersaString* _FldDesc = nullptr;
    TPersaString* _FldDescITA = nullptr;
    TPersaString* _FldDescENG = nullptr;
    TPersaString* _FldDescDEU = nullptr;
    TPersaString* _FldDescESP = nullptr;
    TPersaString* _FldDescFRA = nullptr;
    TPersaString* _FldDescPTG = nullptr;
    TPersaString* _FldDescRUS = nullptr;
    TPersaString* _FldDescJPN = nullptr;
    TPersaString* _FldDescROM = nullptr;
    TPersaString* _FldDescUKR = nullptr;
    TPersaString* _FldEdtMask = nullptr;
    TPersaBoolean* _FldDflFmt = nullptr;
    TPersaString* _FldDspFmt = nullptr;
    TPersaBoolean* _FldRdOnly = nullptr;
    TPersaInteger* _FldPrcsn = nullptr;
    TPersaInteger* _FldPrcsnORACLE = nullptr;
    TPersaInteger* _FldPrcsnDB2 = nullptr;
    TPersaInteger* _FldPrcsnFIREBIRD = nullptr;
    TPersaBoolean* _FldRqd = nullptr;
    TPersaBoolean* _FldRqdVal = nullptr;
    TPersaString* _FldDflVal = nullptr;
    TPersaFloat* _FldMinVal = nullptr;
    TPersaFloat* _FldMaxVal = nullptr;
    TPersaMemo* _Note = nullptr;
    // There is no such flag for the generic column, since that is the one the others are derived
    // from.
    TPersaBoolean* _OracleDefault = nullptr;
    TPersaBoolean* _DB2Default = nullptr;
    TPersaBoolean* _FirebirdDefault = nullptr;

    // Getters return values, not references, so changing the returned string doesn't change the
    // field; use the setter.
    QString FldLgTab() const { return _FldLgTab->GetValue(); }
    void SetFldLgTab(const QString& value);
    int FldNumFld() const { return _FldNumFld->GetValue(); }
    void SetFldNumFld(int value);
    QString FldLgName() const { return _FldLgName->GetValue(); }
    void SetFldLgName(const QString& value);
    int Id_help() const { return _Id_help->GetValue(); }
    // A setter with its body in this header writes its attribute and does nothing else at this
    // level. Setters that are only declared here can do more, so don't replace them with a direct
    // SetValue on the attribute.
    void SetId_help(int value) { _Id_help->SetValue(value); }
    int FldLen() const { return _FldLen->GetValue(); }
    // A change of the generic length also reaches each dialect whose default flag is set. Writing
    // through _FldLen directly would skip that step. The same holds for the generic decimals,
    // precision and type.
    void SetFldLen(int value);
    int FldLenORACLE() const { return _FldLenORACLE->GetValue(); }
    void SetFldLenORACLE(int value);
    int FldLenDB2() const { return _FldLenDB2->GetValue(); }
    void SetFldLenDB2(int value);
    int FldLenFIREBIRD() const { return _FldLenFIREBIRD->GetValue(); }
    void SetFldLenFIREBIRD(int value);
    int FldDec() const { return _FldDec->GetValue(); }
    void SetFldDec(int value);
    int FldDecORACLE() const { return _FldDecORACLE->GetValue(); }
    void SetFldDecORACLE(int value);
    int FldDecDB2() const { return _FldDecDB2->GetValue(); }
    void SetFldDecDB2(int value);
    int FldDecFIREBIRD() const { return _FldDecFIREBIRD->GetValue(); }
    void SetFldDecFIREBIRD(int value);
    QString FldDesc() const { return _FldDesc->GetValue(); }
    void SetFldDesc(const QString& value) { _FldDesc->SetValue(value); }
    QString FldDescITA() const { return _FldDescITA->GetValue(); }
    void SetFldDescITA(const QString& value) { _FldDescITA->SetValue(value); }
    QString FldDescENG() const { return _FldDescENG->GetValue(); }
    void SetFldDescENG(const QString& value) { _FldDescENG->SetValue(value); }
    QString FldDescDEU() const { return _FldDescDEU->GetValue(); }
    void SetFldDescDEU(const QString& value) { _FldDescDEU->SetValue(value); }
    QString FldDescESP() const { return _FldDescESP->GetValue(); }
    void SetFldDescESP(const QString& value) { _FldDescESP->SetValue(value); }
    QString FldDescFRA() const { return _FldDescFRA->GetValue(); }
    void SetFldDescFRA(const QString& value) { _FldDescFRA->SetValue(value); }
    QString FldDescPTG() const { return _FldDescPTG->GetValue(); }
    void SetFldDescPTG(const QString& value) { _FldDescPTG->SetValue(value); }
    QString FldDescRUS() const { return _FldDescRUS->GetValue(); }
    void SetFldDescRUS(const QString& value) { _FldDescRUS->SetValue(value); }
    QString FldDescJPN() const { return _FldDescJPN->GetValue(); }
    void SetFldDescJPN(const QString& value) { _FldDescJPN->SetValue(value); }
    QString FldDescROM() const { return _FldDescROM->GetValue(); }
    void SetFldDescROM(const QString& value) { _FldDescROM->SetValue(value); }
    QString FldDescUKR() const { return _FldDescUKR->GetValue(); }
    void SetFldDescUKR(const QString& value) { _FldDescUKR->SetValue(value); }
    QString FldEdtMask() const { return _FldEdtMask->GetValue(); }
    void SetFldEdtMask(const QString& value) { _FldEdtMask->SetValue(value); }
    bool FldDflFmt() const { return _FldDflFmt->GetValue(); }
    void SetFldDflFmt(bool value) { _FldDflFmt->SetValue(value); }
    QString FldDspFmt() const { return _FldDspFmt->GetValue(); }
    void SetFldDspFmt(const QString& value) { _FldDspFmt->SetValue(value); }
    bool FldRdOnly() const { return _FldRdOnly->GetValue(); }
    void SetFldRdOnly(bool value) { _FldRdOnly->SetValue(value); }
    int FldPrcsn() const { return _FldPrcsn->GetValue(); }
    void SetFldPrcsn(int value);
    int FldPrcsnORACLE() const { return _FldPrcsnORACLE->GetValue(); }
    void SetFldPrcsnORACLE(int value);
    int FldPrcsnDB2() const { return _FldPrcsnDB2->GetValue(); }
    void SetFldPrcsnDB2(int value);
    int FldPrcsnFIREBIRD() const { return _FldPrcsnFIREBIRD->GetValue(); }
    void SetFldPrcsnFIREBIRD(int value);
    bool FldRqd() const { return _FldRqd->GetValue(); }
    void SetFldRqd(bool value) { _FldRqd->SetValue(value); }
    bool FldRqdVal() const { return _FldRqdVal->GetValue(); }
    void SetFldRqdVal(bool value) { _FldRqdVal->SetValue(value); }
    QString FldDflVal() const { return _FldDflVal->GetValue(); }
    void SetFldDflVal(const QString& value) { _FldDflVal->SetValue(value); }
    double FldMinVal() const { return _FldMinVal->GetValue(); }
    void SetFldMinVal(double value) { _FldMinVal->SetValue(value); }
    double FldMaxVal() const { return _FldMaxVal->GetValue(); }
    void SetFldMaxVal(double value) { _FldMaxVal->SetValue(value); }
    QString Note() const { return _Note->GetValue(); }
    void SetNote(const QString& value) { _Note->SetValue(value); }
    bool OracleDefault() const { return _OracleDefault->GetValue(); }
    void SetOracleDefault(bool value);
    bool DB2Default() const { return _DB2Default->GetValue(); }
    void SetDB2Default(bool value);
    bool FirebirdDefault() const { return _FirebirdDefault->GetValue(); }
    void SetFirebirdDefault(bool value);

    TBvDictFieldKind* FldKind() const;
    void SetFldKind(TBvDictFieldKind* value);
    TBvDictFieldType* FldType() const;
    void SetFldType(TBvDictFieldType* value);
    TBvDictFieldType* FldTypeORACLE() const;
    void SetFldTypeORACLE(TBvDictFieldType* value);
    TBvDictFieldType* FldTypeDB2() const;
    void SetFldTypeDB2(TBvDictFieldType* value);
    TBvDictFieldType* FldTypeFIREBIRD() const;
    void SetFldTypeFIREBIRD(TBvDictFieldType* value);

    // The table whose parts hold the field, or nullptr.
    TBvDictTable* OwnerTable() const;

    // Without an argument this reads the generic column, because TDbMSSQL shares it.
    int FieldType(TDBType dbType = TDBType::TDbMSSQL) const;
    // Takes no dialect because a field has a single kind reference.
    int FieldKind() const;
    int GetFldLength(TDBType dbType) const;
    int GetFldDecimals(TDBType dbType) const;
    int GetFldPrecision(TDBType dbType) const;
    bool isLengthInput(TDBType dbType) const;
    // The limits themselves are shared by all dialects, but the answer is asked per dialect
    // because each has its own type.
    bool isMinMaxInput(TDBType dbType) const;
    bool isDecimalsInput(TDBType dbType) const;
    bool isPrecisionInput(TDBType dbType) const;
    bool isCurrencyField(TDBType dbType) const;
    bool isDefaultInput(TDBType dbType) const;
    bool IsCampoChiave() const;

    void CalcIdHelp();
    void CalcFieldNumber();
    // The result goes into the caller's struct, passed by reference, so the caller owns it.
    void FillFieldDef(TDBType dbType, TBvDictFieldDef& def) const;
    void UpdateFieldDef(TDBType dbType, TFieldDef* fieldDef) const;
    void CheckPKFieldAsRequired();
    void CheckBooleanFieldAsRequired();
    void ClearComments();

    // These four choose the dialect at run time, for callers that hold a TDBType instead of naming
    // a particular setter.
    void SetDialectType(TDBType dbType, TBvDictFieldType* value);
    void SetDialectLength(TDBType dbType, int value);
    void SetDialectDecimals(TDBType dbType, int value);
    void SetDialectPrecision(TDBType dbType, int value);
    // The stored type object named by the ordinal, through the field's
    // connector; EBvPersaError when the dictionary has none.
    void SetDialectFieldTypeByName(TDBType dbType, int typeOrdinal);
    // The update methods take no values and work from what the object already holds, so the
    // generic column has to be written before they are called.
    void UpdateDialectTypes();
    void UpdateOracleType();
    void UpdateDB2Type();
    void UpdateFirebirdType();

    // Sets the attributes from the element, directly and unchecked.
    void LoadFromXMLNode(const TBvXMLNode& node);

    QString GetCaption() const override;

protected:
    // Protected, so outside code can't call it through a TBvDictField.
    void BeforeStore() override;

private:
    // The selectors are const yet return non-const attributes, so getters and setters can share
    // them. Const protects only the pointers held here: the compiler won't stop a const method
    // from changing a value through the result.
    TPersaReference* typeAttribute(TDBType dbType) const;
    TPersaInteger* lengthAttribute(TDBType dbType) const;
    TPersaInteger* decimalsAttribute(TDBType dbType) const;
    TPersaInteger* precisionAttribute(TDBType dbType) const;
    // Meant for Oracle, DB2 or Firebird, the dialects that have a default flag; the generic column
    // is the source.
    void deriveDialect(TDBType dbType);
};
