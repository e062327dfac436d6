#pragma once

#include "Collection.h"
#include "Currency.h"
#include "DateTime.h"
#include "FieldTypes.h"
#include "Variant.h"

#include <QList>
#include <QString>

class TField;
class TParams;
class TStream;

// A named parameter of a command: its type, direction and value.
class TParam : public TCollectionItem
{
    TAVORIN_CLASS_INFO

public:
    explicit TParam(TCollection* collection = nullptr);
    TParam(TParams* params, TParamType paramType);

    const QString& Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType type);
    TParamType ParamType() const { return FParamType; }
    void SetParamType(TParamType type) { FParamType = type; }
    int Size() const { return FSize; }
    void SetSize(int size) { FSize = size; }
    int Precision() const { return FPrecision; }
    void SetPrecision(int value) { FPrecision = value; }
    int NumericScale() const { return FNumericScale; }
    void SetNumericScale(int value) { FNumericScale = value; }
    // A value was given (also Null).
    bool Bound() const { return FBound; }
    void SetBound(bool value) { FBound = value; }

    const Variant& Value() const { return FValue; }
    // Takes the value; an untyped parameter takes its type from it.
    void SetValue(const Variant& value);
    bool IsNull() const { return FValue.IsNull() || FValue.IsEmpty(); }
    void Clear();

    QString AsString() const { return IsNull() ? QString() : FValue.ToString(); }
    void SetAsString(const QString& v) { SetTyped(TFieldType::ftString, Variant(v)); }
    int AsInteger() const { return IsNull() ? 0 : FValue.ToInteger(); }
    void SetAsInteger(int v) { SetTyped(TFieldType::ftInteger, Variant(v)); }
    int64_t AsLargeInt() const { return IsNull() ? 0 : FValue.ToInt64(); }
    void SetAsLargeInt(int64_t v) { SetTyped(TFieldType::ftLargeint, Variant(v)); }
    double AsFloat() const { return IsNull() ? 0.0 : FValue.ToDouble(); }
    void SetAsFloat(double v) { SetTyped(TFieldType::ftFloat, Variant(v)); }
    Currency AsCurrency() const { return IsNull() ? Currency() : FValue.ToCurrency(); }
    void SetAsCurrency(Currency v) { SetTyped(TFieldType::ftCurrency, Variant(v)); }
    bool AsBoolean() const { return !IsNull() && FValue.ToBoolean(); }
    void SetAsBoolean(bool v) { SetTyped(TFieldType::ftBoolean, Variant(v)); }
    TDateTime AsDateTime() const { return IsNull() ? 0.0 : FValue.ToDateTime(); }
    void SetAsDateTime(TDateTime v) { SetTyped(TFieldType::ftDateTime, Variant::FromDateTime(v)); }
    TDateTime AsDate() const { return AsDateTime(); }
    void SetAsDate(TDateTime v) { SetTyped(TFieldType::ftDate, Variant::FromDateTime(v)); }
    TDateTime AsTime() const { return AsDateTime(); }
    void SetAsTime(TDateTime v) { SetTyped(TFieldType::ftTime, Variant::FromDateTime(v)); }
    // Decimals travel as doubles, as the fields' AsFloat gives them.
    double AsFMTBCD() const { return AsFloat(); }
    void SetAsFMTBCD(double v) { SetTyped(TFieldType::ftFMTBcd, Variant(v)); }
    // Takes the whole of `stream`, from its start, as a byte array of the
    // blob type given.
    void LoadFromStream(TStream& stream, TFieldType blobType);

    // Copies a parameter (everything) or a field (name, type, size, value).
    void Assign(const TPersistent* source) override;
    void AssignField(const TField* field);
    void AssignFieldValue(const TField* field, const Variant& value);

protected:
    QString GetDisplayName() const override { return FName.isEmpty() ? TCollectionItem::GetDisplayName() : FName; }

private:
    void SetTyped(TFieldType type, const Variant& value);

    QString FName;
    TFieldType FDataType = TFieldType::ftUnknown;
    TParamType FParamType = TParamType::ptUnknown;
    int FSize = 0;
    int FPrecision = 0;
    int FNumericScale = 0;
    bool FBound = false;
    Variant FValue;
};

// The parameters of a command, in order; names are compared ignoring case.
class TParams : public TCollection
{
    TAVORIN_CLASS_INFO

public:
    explicit TParams(TPersistent* owner = nullptr);

    TPersistent* GetOwner() const override { return FOwner; }
    TParam* Params(int index) const { return static_cast<TParam*>(Items(index)); }
    TParam* operator[](int index) const { return Params(index); }
    // nullptr when no parameter has that name.
    TParam* FindParam(const QString& name) const;
    // EDatabaseError "Parameter '%s' not found" when absent.
    TParam* ParamByName(const QString& name) const;
    TParam* CreateParam(TFieldType type, const QString& name, TParamType paramType);
    void AddParam(TParam* param);
    void RemoveParam(TParam* param);
    // Copies the values of the same-named parameters of `source`.
    void AssignValues(const TParams& source);
    bool IsEqual(const TParams& other) const;
    // The parameters named in a ";"-separated list.
    void GetParamList(QList<TParam*>& list, const QString& names) const;
    // One Variant, or an array for several ";"-separated names.
    Variant ParamValues(const QString& names) const;
    void SetParamValues(const QString& names, const Variant& value);

private:
    TPersistent* FOwner;
};
