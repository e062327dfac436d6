#pragma once

// The attribute base of persistent objects and the simple attributes, which
// hold one scalar or text value: conversions between the value kinds,
// defaults from the metadata, null/default/empty/changed state, display text
// and the attribute's entry in the binary object stream.

#include "Currency.h"
#include "DateTime.h"
#include "PersaPersistence.h"
#include "Variant.h"

#include <QString>

class TPersaAttribute : public TPersaAbstractAttribute
{
    TAVORIN_CLASS_INFO

public:
    TPersaAttribute(TPersaAbstractObject* owner, TCollectionItem* metadata);
    ~TPersaAttribute() override;

    // The attribute type that the class stands for.
    virtual TPersaAttributeType GetAttributeType() const = 0;

    TPersaAttributeMetadata* Metadata() const;
    // EPersaError "Disallineamento dei metadata..." for a metadata of another
    // attribute type; then Initialize runs again.
    void SetMetadata(TCollectionItem* metadata) override;
    QString Name() const;
    TPersaObject* Owner() const { return GetOwner(); }
    void CheckHasMetadata() const;

    bool IsDescription() const;
    bool IsIndexed() const;
    bool IsRequired() const;
    bool IsUnique() const;
    bool IsPrimaryKey() const;
    bool IsMandatory() const { return GetIsMandatory(); }
    bool IsChanged() const { return GetIsChanged(); }
    void SetIsChanged(bool value) { DoSetIsChanged(value); }
    bool IsDefault() const { return GetIsDefault(); }
    bool IsNull() const { return GetIsNull(); }
    bool IsEmpty() const { return GetIsEmpty(); }
    QString DisplayText() const { return GetDisplayText(); }
    bool WasNull() const { return FWasNull; }
    void SetWasNull(bool value) { FWasNull = value; }

    bool AsBoolean() const { return GetAsBoolean(); }
    Currency AsCurrency() const { return GetAsCurrency(); }
    TDateTime AsDateTime() const { return GetAsDateTime(); }
    TDateTime AsDate() const { return GetAsDate(); }
    TDateTime AsTime() const { return GetAsTime(); }
    double AsFloat() const { return GetAsFloat(); }
    int AsInteger() const { return GetAsInteger(); }
    TPersaObject* AsObject() const { return GetAsObject(); }
    QString AsString() const { return GetAsString(); }
    Variant AsVariant() const { return GetAsVariant(); }
    Variant Value() const { return GetAsVariant(); }
    void SetValue(const Variant& value) { SetAsVariant(value); }

    virtual bool GetAsBoolean() const;
    virtual Currency GetAsCurrency() const;
    virtual TDateTime GetAsDateTime() const;
    virtual TDateTime GetAsDate() const;
    virtual TDateTime GetAsTime() const;
    virtual double GetAsFloat() const;
    virtual int GetAsInteger() const;
    virtual TPersaObject* GetAsObject() const;
    virtual QString GetAsString() const;
    virtual Variant GetAsVariant() const;

    virtual QString GetDisplayText() const;
    virtual bool GetIsChanged() const { return FIsChanged; }
    virtual bool GetIsDefault() const;
    virtual bool GetIsNull() const;
    virtual bool GetIsEmpty() const;
    virtual bool GetIsMandatory() const;
    TPersaObject* GetOwner() const override;

    virtual void SetAsBoolean(bool value);
    virtual void SetAsCurrency(Currency value);
    virtual void SetAsDateTime(TDateTime value);
    virtual void SetAsDate(TDateTime value);
    virtual void SetAsTime(TDateTime value);
    virtual void SetAsFloat(double value);
    virtual void SetAsInteger(int value);
    virtual void SetAsObject(TPersaObject* value);
    virtual void SetAsString(const QString& value);
    virtual void SetAsVariant(const Variant& value);

    // True: tells the owner first, unless its changes are disabled, in which
    // case nothing happens at all.
    virtual void DoSetIsChanged(bool value);
    virtual void Validate(const QString& value);
    // Back to the default value, then Changed.
    virtual void Reset();
    virtual void Unchanged() { SetIsChanged(false); }
    void Changed() { SetIsChanged(true); }

    // Walks the declared annotations of the class; none are declared.
    void Initialize() override;

protected:
    [[noreturn]] void RaiseAccessError(const QString& typeWord) const;
    // EPersaConversionError with the message of the exception being handled.
    [[noreturn]] void RaiseConversionError(const std::exception& e) const;
    [[noreturn]] void RaiseConversionError(const QString& message) const;
    // EPersaError "Valore non valido ..." for a Variant that does not convert.
    [[noreturn]] void RaiseInvalidValue(const Variant& value, const std::exception* e) const;
    // The metadata's UseNull and DefaultValue; false and empty without one.
    bool UseNullFlag() const;
    QString DefaultValueText() const;

    // The name as a name string; the value is the kind's.
    void WriteName(TPersaWriter& writer);

    // The rules the value kinds share, written once.

    // What `convert` gives; an exception of the platform becomes
    // EPersaConversionError.
    template <class F>
    auto Converted(F&& convert) const -> decltype(convert())
    {
        try {
            return convert();
        } catch (const Exception& e) {
            RaiseConversionError(e);
        }
    }
    // The same for a conversion of the Variant `value`: EPersaError "Valore
    // non valido ...".
    template <class F>
    auto ConvertedVariant(const Variant& value, F&& convert) const -> decltype(convert())
    {
        try {
            return convert();
        } catch (const Exception& e) {
            RaiseInvalidValue(value, &e);
        }
    }
    // Whether a number is finite and rounds into the 32-bit range: keeping
    // the low 32 bits of a larger number would store another number.
    static bool InIntegerRange(double value);
    // EPersaConversionError "'<text>' is not a valid integer value".
    [[noreturn]] void RaiseNotAnInteger(const QString& text) const;
    // A new value is stored and reported as a change; one equal to `field`
    // is not. A NaN is never equal, not even to itself: it always counts as
    // a change.
    template <class T>
    void ChangeValue(T& field, const T& value)
    {
        ChangeValue(field, value, value);
    }
    // The same, comparing `value` but storing `stored` (the part of it the
    // kind keeps).
    template <class T>
    void ChangeValue(T& field, const T& value, const T& stored)
    {
        if (value == field)
            return;
        field = stored;
        Changed();
    }
    // Back to the metadata's default (Initialize), without metadata to
    // `cleared`; then Changed.
    template <class T>
    void ResetValue(T& field, const T& cleared)
    {
        if (Metadata())
            Initialize();
        else
            field = cleared;
        Changed();
    }
    // The value of `source` when it is an attribute of class A (this one's
    // class or a base of it).
    template <class A>
    void AssignValueOf(const TPersistent* source)
    {
        if (const auto* other = dynamic_cast<const A*>(source))
            static_cast<A*>(this)->SetValue(other->GetValue());
    }
    // The metadata's edit mask; empty without one.
    QString EditMaskText() const;
    // AsString without an edit mask, else what `format` makes of the mask.
    template <class F>
    QString MaskedText(F&& format) const
    {
        const QString mask = EditMaskText();
        if (mask.isEmpty())
            return AsString();
        return format(mask);
    }

private:
    bool FIsChanged = false;
    bool FWasNull = true;
};

class TPersaSimple : public TPersaAttribute
{
    TAVORIN_CLASS_INFO

public:
    using TPersaAttribute::TPersaAttribute;
    ~TPersaSimple() override;
};

class TPersaNumeric : public TPersaSimple
{
    TAVORIN_CLASS_INFO

public:
    using TPersaSimple::TPersaSimple;
    ~TPersaNumeric() override;

    QString GetDisplayText() const override;
    bool GetIsNull() const override;
    bool GetIsDefault() const override;

protected:
    // The metadata's default as a number ("." as decimal point).
    virtual double DefaultNumber() const = 0;
};

class TPersaInteger : public TPersaNumeric
{
    TAVORIN_CLASS_INFO

public:
    TPersaInteger(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPersaInteger() override;

    TPersaAttributeType GetAttributeType() const override { return TPersaAttributeType::atInteger; }
    virtual int GetValue() const { return FValue; }
    virtual void SetValue(int value);

    bool GetAsBoolean() const override { return FValue != 0; }
    TDateTime GetAsDateTime() const override { return GetAsFloat(); }
    double GetAsFloat() const override { return FValue; }
    int GetAsInteger() const override { return FValue; }
    QString GetAsString() const override;
    Variant GetAsVariant() const override { return Variant(FValue); }
    void SetAsBoolean(bool value) override { SetValue(value ? 1 : 0); }
    void SetAsDateTime(TDateTime value) override { SetAsFloat(value); }
    // Out of the 32-bit range: EPersaConversionError.
    void SetAsFloat(double value) override;
    void SetAsInteger(int value) override { SetValue(value); }
    void SetAsString(const QString& value) override;
    void SetAsVariant(const Variant& value) override;

    void Assign(const TPersistent* source) override;
    void Initialize() override;
    void Reset() override;
    void ReadObject(TPersaReader& reader) override;
    void WriteObject(TPersaWriter& writer) override;

protected:
    double DefaultNumber() const override;

private:
    int FValue = 0;
};

class TPersaEnum : public TPersaInteger
{
    TAVORIN_CLASS_INFO

public:
    using TPersaInteger::TPersaInteger;
    ~TPersaEnum() override;
};

class TPersaFloat : public TPersaNumeric
{
    TAVORIN_CLASS_INFO

public:
    TPersaFloat(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPersaFloat() override;

    TPersaAttributeType GetAttributeType() const override { return TPersaAttributeType::atFloat; }
    virtual double GetValue() const { return FValue; }
    virtual void SetValue(double value);

    bool GetAsBoolean() const override { return FValue != 0; }
    TDateTime GetAsDateTime() const override { return FValue; }
    double GetAsFloat() const override { return FValue; }
    // Out of the 32-bit range: EPersaConversionError.
    int GetAsInteger() const override;
    QString GetAsString() const override;
    Variant GetAsVariant() const override { return Variant(FValue); }
    void SetAsBoolean(bool value) override { SetValue(value ? 1 : 0); }
    void SetAsDateTime(TDateTime value) override { SetValue(value); }
    void SetAsFloat(double value) override { SetValue(value); }
    void SetAsInteger(int value) override { SetValue(value); }
    void SetAsString(const QString& value) override;
    void SetAsVariant(const Variant& value) override;

    void Assign(const TPersistent* source) override;
    void Initialize() override;
    void Reset() override;
    void ReadObject(TPersaReader& reader) override;
    void WriteObject(TPersaWriter& writer) override;

protected:
    double DefaultNumber() const override;

private:
    double FValue = 0;
};

class TPersaCurrency : public TPersaNumeric
{
    TAVORIN_CLASS_INFO

public:
    TPersaCurrency(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPersaCurrency() override;

    TPersaAttributeType GetAttributeType() const override { return TPersaAttributeType::atCurrency; }
    virtual Currency GetValue() const { return FValue; }
    virtual void SetValue(Currency value);

    bool GetAsBoolean() const override { return FValue != Currency(); }
    Currency GetAsCurrency() const override { return FValue; }
    TDateTime GetAsDateTime() const override { return FValue.ToDouble(); }
    double GetAsFloat() const override { return FValue.ToDouble(); }
    // Out of the 32-bit range: EPersaConversionError.
    int GetAsInteger() const override;
    QString GetAsString() const override;
    Variant GetAsVariant() const override { return Variant(FValue); }
    QString GetDisplayText() const override;
    bool GetIsDefault() const override;
    void SetAsBoolean(bool value) override { SetValue(Currency(value ? 1 : 0)); }
    void SetAsCurrency(Currency value) override { SetValue(value); }
    void SetAsDateTime(TDateTime value) override { SetAsFloat(value); }
    void SetAsFloat(double value) override;
    void SetAsInteger(int value) override { SetValue(Currency(value)); }
    void SetAsString(const QString& value) override;
    void SetAsVariant(const Variant& value) override;

    void Assign(const TPersistent* source) override;
    void Initialize() override;
    void Reset() override;
    void ReadObject(TPersaReader& reader) override;
    void WriteObject(TPersaWriter& writer) override;

protected:
    double DefaultNumber() const override;

private:
    Currency FValue;
};

class TPersaBoolean : public TPersaSimple
{
    TAVORIN_CLASS_INFO

public:
    TPersaBoolean(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPersaBoolean() override;

    TPersaAttributeType GetAttributeType() const override { return TPersaAttributeType::atBoolean; }
    virtual bool GetValue() const { return FValue; }
    virtual void SetValue(bool value);

    bool GetAsBoolean() const override { return FValue; }
    double GetAsFloat() const override { return FValue ? 1 : 0; }
    int GetAsInteger() const override { return FValue ? 1 : 0; }
    QString GetAsString() const override;
    Variant GetAsVariant() const override { return Variant(FValue); }
    bool GetIsNull() const override;
    bool GetIsDefault() const override;
    void SetAsBoolean(bool value) override { SetValue(value); }
    void SetAsFloat(double value) override;
    void SetAsInteger(int value) override { SetValue(value != 0); }
    // "Vero" or "False", any case; anything else EPersaConversionError.
    void SetAsString(const QString& value) override;
    void SetAsVariant(const Variant& value) override;

    void Assign(const TPersistent* source) override;
    void Initialize() override;
    void Reset() override;
    void ReadObject(TPersaReader& reader) override;
    void WriteObject(TPersaWriter& writer) override;

private:
    bool FValue = false;
};

class TPersaString : public TPersaSimple
{
    TAVORIN_CLASS_INFO

public:
    TPersaString(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPersaString() override;

    TPersaAttributeType GetAttributeType() const override { return TPersaAttributeType::atString; }
    virtual QString GetValue() const { return FValue; }
    // Validates first, also a value equal to the current one.
    virtual void SetValue(const QString& value);

    bool GetAsBoolean() const override;
    TDateTime GetAsDateTime() const override;
    double GetAsFloat() const override;
    int GetAsInteger() const override;
    QString GetAsString() const override { return FValue; }
    Variant GetAsVariant() const override { return Variant(FValue); }
    void SetAsBoolean(bool value) override;
    void SetAsDateTime(TDateTime value) override;
    void SetAsFloat(double value) override;
    void SetAsInteger(int value) override;
    void SetAsString(const QString& value) override { SetValue(value); }
    void SetAsVariant(const Variant& value) override;

    void Assign(const TPersistent* source) override;
    void Initialize() override;
    void Reset() override;
    void ReadObject(TPersaReader& reader) override;
    void WriteObject(TPersaWriter& writer) override;

private:
    QString FValue;
};

class TPersaCustomDateTime : public TPersaSimple
{
    TAVORIN_CLASS_INFO

public:
    TPersaCustomDateTime(TPersaAbstractObject* owner, TCollectionItem* metadata);
    ~TPersaCustomDateTime() override;

    virtual TDateTime GetValue() const { return FValue; }
    virtual void SetValue(TDateTime value);

    TDateTime GetAsDateTime() const override { return FValue; }
    QString GetAsString() const override;
    Variant GetAsVariant() const override { return Variant::FromDateTime(FValue); }
    QString GetDisplayText() const override;
    bool GetIsNull() const override;
    bool GetIsDefault() const override;
    void SetAsDateTime(TDateTime value) override { SetValue(value); }
    void SetAsString(const QString& value) override;
    void SetAsVariant(const Variant& value) override;

    // The default of the metadata at this moment: 0, "NOW", "DATE", "TIME"
    // or a stamp.
    TDateTime DefaultDateTime() const;

    void Assign(const TPersistent* source) override;
    void Initialize() override;
    void Reset() override;
    void ReadObject(TPersaReader& reader) override;
    void WriteObject(TPersaWriter& writer) override;

protected:
    TDateTime FValue = 0;
};

class TPersaDateTime : public TPersaCustomDateTime
{
    TAVORIN_CLASS_INFO

public:
    TPersaDateTime(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPersaDateTime() override;

    TPersaAttributeType GetAttributeType() const override { return TPersaAttributeType::atDateTime; }
    TDateTime GetAsDate() const override;
    TDateTime GetAsTime() const override;
    void SetAsDate(TDateTime value) override;
    void SetAsTime(TDateTime value) override;
};

class TPersaDate : public TPersaCustomDateTime
{
    TAVORIN_CLASS_INFO

public:
    TPersaDate(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPersaDate() override;

    TPersaAttributeType GetAttributeType() const override { return TPersaAttributeType::atDate; }
    void SetValue(TDateTime value) override;
    TDateTime GetAsDate() const override { return FValue; }
    void SetAsDate(TDateTime value) override;
};

class TPersaTime : public TPersaCustomDateTime
{
    TAVORIN_CLASS_INFO

public:
    TPersaTime(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPersaTime() override;

    TPersaAttributeType GetAttributeType() const override { return TPersaAttributeType::atTime; }
    void SetValue(TDateTime value) override;
    TDateTime GetAsTime() const override { return FValue; }
    QString GetAsString() const override;
    void SetAsTime(TDateTime value) override;
};

// Registers the attribute classes and the persistent object base.
void RegisterPersaAttributeClasses();
