#pragma once

#include "Alignment.h"
#include "Component.h"
#include "Currency.h"
#include "DateTime.h"
#include "FieldTypes.h"
#include "Object.h"
#include "Set.h"
#include "Variant.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class TDataSet;
class TField;

// One record buffer of a data set: a block of bytes whose layout the data set
// chooses. Each field value travels in the field's native form (below).
using TRecordBuffer = uint8_t*;

using TFieldNotifyEvent = std::function<void(TField* sender)>;
using TFieldGetTextEvent = std::function<void(TField* sender, QString& text, bool displayText)>;
using TFieldSetTextEvent = std::function<void(TField* sender, const QString& text)>;

// A column of a data set. A field holds no value of its own: it reads and
// writes the current record of its data set through GetFieldData and
// SetFieldData, in its native form:
//
//   string kinds      UTF-16 code units, zero-terminated, Size + 1 units
//   Smallint/Word     16 bits        Shortint/Byte   8 bits
//   Integer/AutoInc   32 bits        LongWord        32 bits unsigned
//   Largeint          64 bits        Boolean         16 bits (0 false)
//   Float/Currency/Extended          a double;  Single a float
//   BCD               a Currency (64-bit ten-thousandths)
//   FMTBcd            the decimal text in ASCII, zero-terminated (40 bytes)
//   Date              32-bit day number, day 1 = 1 January 0001 (value + 693594)
//   Time              32-bit milliseconds since midnight
//   DateTime          a double: day number * 86400000 + milliseconds
//   TimeStamp         a TDateTime (double)
//   Bytes             Size bytes;  VarBytes a 16-bit length, then Size bytes
//   blob kinds        no slot: read and written through blob streams
class TField : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TField(TComponent* owner = nullptr);
    ~TField() override;

    TDataSet* DataSet() const { return FDataSet; }
    // Moves the field into the Fields of `dataSet` (out of its old data set);
    // the data set must be closed.
    void SetDataSet(TDataSet* dataSet);

    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& name);
    TFieldType DataType() const { return FDataType; }
    int Size() const { return FSize; }
    void SetSize(int size);
    int DataSize() const { return GetDataSize(); }
    TFieldKind FieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind kind);
    bool Calculated() const { return FFieldKind == TFieldKind::fkCalculated; }
    bool Lookup() const { return FFieldKind == TFieldKind::fkLookup; }
    // 1-based number of the field's definition; 0 for calculated fields.
    int FieldNo() const { return FFieldNo; }
    // Position in the data set's Fields.
    int Index() const;
    void SetIndex(int index);
    // Offset of the value in the calculated-field area of a record buffer
    // (the byte at Offset is the not-null flag, the value follows).
    int Offset() const { return FOffset; }

    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString& label);
    QString DisplayName() const { return DisplayLabel(); }
    // Where the field's value comes from ("TABLE.COLUMN"); free text kept for its users.
    const QString& Origin() const { return FOrigin; }
    void SetOrigin(const QString& origin) { FOrigin = origin; }
    int DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : GetDefaultWidth(); }
    void SetDisplayWidth(int width);
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    bool Required() const { return FRequired; }
    void SetRequired(bool required) { FRequired = required; }
    // How the field's text is aligned where it is shown: left, numbers right.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value) { FAlignment = value; }
    const QString& EditMask() const { return FEditMask; }
    void SetEditMask(const QString& mask) { FEditMask = mask; }
    const TCharSet& ValidChars() const { return FValidChars; }
    void SetValidChars(const TCharSet& chars) { FValidChars = chars; }
    TProviderFlags ProviderFlags() const { return FProviderFlags; }
    void SetProviderFlags(TProviderFlags flags) { FProviderFlags = flags; }
    bool IsIndexField() const { return FIsIndexField; }
    void SetIsIndexField(bool value) { FIsIndexField = value; }

    // Lookup fields: KeyFields of this data set matched with LookupKeyFields
    // of LookupDataSet give LookupResultField.
    TDataSet* LookupDataSet() const { return FLookupDataSet; }
    void SetLookupDataSet(TDataSet* dataSet) { FLookupDataSet = dataSet; }
    const QString& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const QString& v) { FKeyFields = v; }
    const QString& LookupKeyFields() const { return FLookupKeyFields; }
    void SetLookupKeyFields(const QString& v) { FLookupKeyFields = v; }
    const QString& LookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const QString& v) { FLookupResultField = v; }

    virtual bool IsBlob() const { return false; }
    bool CanModify() const;
    bool IsNull() const;
    virtual void Clear();

    QString AsString() const { return GetAsString(); }
    virtual void SetAsString(const QString& value);
    int AsInteger() const { return GetAsInteger(); }
    virtual void SetAsInteger(int value);
    int64_t AsLargeInt() const { return GetAsLargeInt(); }
    virtual void SetAsLargeInt(int64_t value);
    double AsFloat() const { return GetAsFloat(); }
    virtual void SetAsFloat(double value);
    Currency AsCurrency() const { return GetAsCurrency(); }
    virtual void SetAsCurrency(Currency value);
    bool AsBoolean() const { return GetAsBoolean(); }
    virtual void SetAsBoolean(bool value);
    TDateTime AsDateTime() const { return GetAsDateTime(); }
    virtual void SetAsDateTime(TDateTime value);
    QByteArray AsBytes() const { return GetAsBytes(); }
    virtual void SetAsBytes(const QByteArray& value);
    // The value as a Variant of the field's kind; Null for a null field.
    Variant AsVariant() const { return GetAsVariant(); }
    // Null and Empty clear the field; other values convert to its kind.
    virtual void SetAsVariant(const Variant& value);
    Variant Value() const { return GetAsVariant(); }
    void SetValue(const Variant& value) { SetAsVariant(value); }
    // The value before the pending changes of the record, and the value the
    // record has now (the data set decides what "before" means).
    Variant OldValue() const;
    Variant NewValue() const;

    // Edit text and display text; OnGetText decides when assigned.
    QString Text() const;
    QString DisplayText() const;
    // Sets the field from an edit text: OnSetText when assigned, else AsString.
    virtual void SetText(const QString& text);

    virtual bool IsValidChar(QChar c) const;

    // Reads the value of the active record in native form; false for null.
    // `buffer` may be nullptr to ask only whether the value is null.
    bool GetData(void* buffer) const;
    // Writes the value in native form (nullptr: null) into the active record.
    void SetData(const void* buffer);
    // OnValidate, before a new value is stored.
    virtual void Validate(const void* buffer);
    // OnChange, after a value was stored.
    virtual void Change();
    // The data set raises the field's "must have a value" error.
    void CheckRequired();
    void FocusControl();
    // Tells the data set's controls that a property of the field changed;
    // with layoutAffected they lay themselves out again.
    void PropertyChanged(bool layoutAffected);

    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

protected:
    explicit TField(TFieldType dataType, int size = 0);
    void SetDataType(TFieldType type) { FDataType = type; }

    virtual int GetDataSize() const { return 0; }
    virtual int GetDefaultWidth() const { return 10; }
    // Raises when `size` is not allowed for this class.
    virtual void CheckSize(int size) const;
    virtual void GetText(QString& text, bool displayText) const;

    virtual QString GetAsString() const;
    virtual int GetAsInteger() const;
    virtual int64_t GetAsLargeInt() const;
    virtual double GetAsFloat() const;
    virtual Currency GetAsCurrency() const;
    virtual bool GetAsBoolean() const;
    virtual TDateTime GetAsDateTime() const;
    virtual QByteArray GetAsBytes() const;
    virtual Variant GetAsVariant() const;

    [[noreturn]] void AccessError(const QString& typeName) const;
    [[noreturn]] void RangeError(double value, double min, double max) const;
    [[noreturn]] void ConvertError(const QString& text) const;

private:
    friend class TDataSet;
    friend class TFields;
    friend class TFieldDef;

    TDataSet* FDataSet = nullptr;
    QString FFieldName;
    TFieldType FDataType = TFieldType::ftUnknown;
    int FSize = 0;
    TFieldKind FFieldKind = TFieldKind::fkData;
    int FFieldNo = 0;
    int FOffset = 0;
    QString FDisplayLabel;
    QString FOrigin;
    int FDisplayWidth = 0;
    bool FVisible = true;
    bool FReadOnly = false;
    bool FRequired = false;
    TAlignment FAlignment = TAlignment::taLeftJustify;
    bool FIsIndexField = false;
    QString FEditMask;
    TCharSet FValidChars;
    TProviderFlags FProviderFlags{TProviderFlag::pfInUpdate, TProviderFlag::pfInWhere};
    TDataSet* FLookupDataSet = nullptr;
    QString FKeyFields;
    QString FLookupKeyFields;
    QString FLookupResultField;
    bool FValidating = false;
    const void* FValueBuffer = nullptr;
};

using TFieldClass = const TClassInfo*;

class TStringField : public TField
{
    TAVORIN_CLASS_INFO

public:
    TStringField();
    void SetAsString(const QString& value) override;
    void SetAsInteger(int value) override;
    void SetAsLargeInt(int64_t value) override;
    void SetAsFloat(double value) override;
    void SetAsCurrency(Currency value) override;
    void SetAsBoolean(bool value) override;
    bool FixedChar() const { return DataType() == TFieldType::ftFixedChar; }

protected:
    explicit TStringField(TFieldType type, int size);
    int GetDataSize() const override { return (Size() + 1) * 2; }
    int GetDefaultWidth() const override { return Size(); }
    void CheckSize(int size) const override;
    QString GetAsString() const override;
    int GetAsInteger() const override;
    int64_t GetAsLargeInt() const override;
    double GetAsFloat() const override;
    Currency GetAsCurrency() const override;
    bool GetAsBoolean() const override;
    TDateTime GetAsDateTime() const override;
};

class TWideStringField : public TStringField
{
    TAVORIN_CLASS_INFO

public:
    TWideStringField();

protected:
    explicit TWideStringField(TFieldType type, int size) : TStringField(type, size) {}
};

class TGuidField : public TStringField
{
    TAVORIN_CLASS_INFO

public:
    TGuidField();

protected:
    void CheckSize(int size) const override;
};

// Base of the numeric fields: display and edit formats.
class TNumericField : public TField
{
    TAVORIN_CLASS_INFO

public:
    const QString& DisplayFormat() const { return FDisplayFormat; }
    virtual void SetDisplayFormat(const QString& format) { FDisplayFormat = format; }
    const QString& EditFormat() const { return FEditFormat; }
    void SetEditFormat(const QString& format) { FEditFormat = format; }
    bool IsValidChar(QChar c) const override;

protected:
    TNumericField(TFieldType type, int size = 0) : TField(type, size) { SetAlignment(TAlignment::taRightJustify); }

private:
    QString FDisplayFormat;
    QString FEditFormat;
};

// The integer kinds share one implementation over a 64-bit value with a
// range per class.
class TIntegerField : public TNumericField
{
    TAVORIN_CLASS_INFO

public:
    TIntegerField();
    int64_t MinValue() const { return FMinValue; }
    int64_t MaxValue() const { return FMaxValue; }
    void SetMinValue(int64_t v) { FMinValue = v; }
    void SetMaxValue(int64_t v) { FMaxValue = v; }
    void SetAsString(const QString& value) override;
    void SetAsInteger(int value) override;
    void SetAsLargeInt(int64_t value) override;
    void SetAsFloat(double value) override;
    void SetAsCurrency(Currency value) override;
    void SetAsBoolean(bool value) override;

protected:
    TIntegerField(TFieldType type, int dataSize, int64_t minValue, int64_t maxValue);
    int GetDataSize() const override { return FDataSize; }
    int GetDefaultWidth() const override;
    void GetText(QString& text, bool displayText) const override;
    QString GetAsString() const override;
    int GetAsInteger() const override;
    int64_t GetAsLargeInt() const override;
    double GetAsFloat() const override;
    Currency GetAsCurrency() const override;
    bool GetAsBoolean() const override;
    bool GetValue(int64_t& value) const;
    void SetValue(int64_t value);

private:
    int FDataSize;
    int64_t FMinValue;
    int64_t FMaxValue;
    int64_t FTypeMin;
    int64_t FTypeMax;
};

class TSmallintField : public TIntegerField
{
    TAVORIN_CLASS_INFO
public:
    TSmallintField();
};

class TShortintField : public TIntegerField
{
    TAVORIN_CLASS_INFO
public:
    TShortintField();
};

class TByteField : public TIntegerField
{
    TAVORIN_CLASS_INFO
public:
    TByteField();
};

class TWordField : public TIntegerField
{
    TAVORIN_CLASS_INFO
public:
    TWordField();
};

class TLongWordField : public TIntegerField
{
    TAVORIN_CLASS_INFO
public:
    TLongWordField();
};

class TAutoIncField : public TIntegerField
{
    TAVORIN_CLASS_INFO
public:
    TAutoIncField();
};

class TLargeintField : public TIntegerField
{
    TAVORIN_CLASS_INFO
public:
    TLargeintField();
};

class TFloatField : public TNumericField
{
    TAVORIN_CLASS_INFO

public:
    TFloatField();
    // Shown as money (ffCurrency) when no display format is set.
    bool CurrencyFormat() const { return FCurrency; }
    void SetCurrency(bool value) { FCurrency = value; }
    int Precision() const { return FPrecision; }
    void SetPrecision(int value) { FPrecision = value < 2 ? 2 : (value > 15 ? 15 : value); }
    double MinValue() const { return FMinValue; }
    double MaxValue() const { return FMaxValue; }
    void SetMinValue(double v) { FMinValue = v; }
    void SetMaxValue(double v) { FMaxValue = v; }
    void SetAsString(const QString& value) override;
    void SetAsInteger(int value) override { SetAsFloat(value); }
    void SetAsLargeInt(int64_t value) override { SetAsFloat(double(value)); }
    void SetAsFloat(double value) override;
    void SetAsCurrency(Currency value) override { SetAsFloat(value.ToDouble()); }

protected:
    TFloatField(TFieldType type);
    int GetDataSize() const override { return DataType() == TFieldType::ftSingle ? 4 : 8; }
    void GetText(QString& text, bool displayText) const override;
    QString GetAsString() const override;
    int GetAsInteger() const override;
    int64_t GetAsLargeInt() const override;
    double GetAsFloat() const override;
    Currency GetAsCurrency() const override;
    bool GetValue(double& value) const;

private:
    bool FCurrency = false;
    int FPrecision = 15;
    double FMinValue = 0;
    double FMaxValue = 0;
};

class TCurrencyField : public TFloatField
{
    TAVORIN_CLASS_INFO
public:
    TCurrencyField();
};

class TExtendedField : public TFloatField
{
    TAVORIN_CLASS_INFO
public:
    TExtendedField();
};

class TSingleField : public TFloatField
{
    TAVORIN_CLASS_INFO
public:
    TSingleField();
};

// Exact decimal of up to 18 digits with Size (0..4) decimals, held as Currency.
class TBCDField : public TNumericField
{
    TAVORIN_CLASS_INFO

public:
    TBCDField();
    bool CurrencyFormat() const { return FCurrency; }
    void SetCurrency(bool value) { FCurrency = value; }
    int Precision() const { return FPrecision; }
    void SetPrecision(int value) { FPrecision = value; }
    void SetAsString(const QString& value) override;
    void SetAsInteger(int value) override { SetAsCurrency(Currency(value)); }
    void SetAsLargeInt(int64_t value) override { SetAsCurrency(Currency::FromInt64(value)); }
    void SetAsFloat(double value) override { SetAsCurrency(Currency::FromDouble(value)); }
    void SetAsCurrency(Currency value) override;

protected:
    int GetDataSize() const override { return 8; }
    void CheckSize(int size) const override;
    void GetText(QString& text, bool displayText) const override;
    QString GetAsString() const override;
    int GetAsInteger() const override;
    int64_t GetAsLargeInt() const override;
    double GetAsFloat() const override;
    Currency GetAsCurrency() const override;
    bool GetValue(Currency& value) const;

private:
    bool FCurrency = false;
    int FPrecision = 0;
};

// Decimal of up to 32 digits, held as its canonical text ("-123.4500" keeps
// no trailing zeros: "-123.45").
class TFMTBCDField : public TNumericField
{
    TAVORIN_CLASS_INFO

public:
    static constexpr int MaxTextLength = 39;
    TFMTBCDField();
    int Precision() const { return FPrecision; }
    void SetPrecision(int value) { FPrecision = value; }
    void SetAsString(const QString& value) override;
    void SetAsInteger(int value) override;
    void SetAsLargeInt(int64_t value) override;
    void SetAsFloat(double value) override;
    void SetAsCurrency(Currency value) override;

protected:
    int GetDataSize() const override { return MaxTextLength + 1; }
    void CheckSize(int size) const override;
    void GetText(QString& text, bool displayText) const override;
    QString GetAsString() const override;
    int GetAsInteger() const override;
    int64_t GetAsLargeInt() const override;
    double GetAsFloat() const override;
    Currency GetAsCurrency() const override;

private:
    int FPrecision = 15;
};

class TBooleanField : public TField
{
    TAVORIN_CLASS_INFO

public:
    TBooleanField();
    // "true text;false text", "True;False" by default.
    const QString& DisplayValues() const { return FDisplayValues; }
    void SetDisplayValues(const QString& values);
    void SetAsString(const QString& value) override;
    void SetAsBoolean(bool value) override;
    void SetAsInteger(int value) override { SetAsBoolean(value != 0); }

protected:
    int GetDataSize() const override { return 2; }
    int GetDefaultWidth() const override;
    void GetText(QString& text, bool displayText) const override;
    QString GetAsString() const override;
    bool GetAsBoolean() const override;
    int GetAsInteger() const override;

private:
    QString FDisplayValues;
    QString FTextTrue;
    QString FTextFalse;
};

class TDateTimeField : public TField
{
    TAVORIN_CLASS_INFO

public:
    TDateTimeField();
    const QString& DisplayFormat() const { return FDisplayFormat; }
    virtual void SetDisplayFormat(const QString& format) { FDisplayFormat = format; }
    void SetAsDateTime(TDateTime value) override;
    void SetAsFloat(double value) override { SetAsDateTime(value); }
    void SetAsString(const QString& value) override;

protected:
    explicit TDateTimeField(TFieldType type);
    int GetDataSize() const override;
    int GetDefaultWidth() const override { return 18; }
    void GetText(QString& text, bool displayText) const override;
    QString GetAsString() const override;
    TDateTime GetAsDateTime() const override;
    double GetAsFloat() const override { return GetAsDateTime(); }
    bool GetValue(TDateTime& value) const;

private:
    QString FDisplayFormat;
};

class TDateField : public TDateTimeField
{
    TAVORIN_CLASS_INFO
public:
    TDateField();
protected:
    int GetDefaultWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField
{
    TAVORIN_CLASS_INFO
public:
    TTimeField();
protected:
    int GetDefaultWidth() const override { return 10; }
};

class TSQLTimeStampField : public TDateTimeField
{
    TAVORIN_CLASS_INFO
public:
    TSQLTimeStampField();
};

class TBytesField : public TField
{
    TAVORIN_CLASS_INFO

public:
    TBytesField();
    void SetAsBytes(const QByteArray& value) override;
    void SetAsString(const QString& value) override;

protected:
    explicit TBytesField(TFieldType type, int size);
    int GetDataSize() const override { return Size(); }
    void CheckSize(int size) const override;
    QByteArray GetAsBytes() const override;
    QString GetAsString() const override;
};

class TVarBytesField : public TBytesField
{
    TAVORIN_CLASS_INFO

public:
    TVarBytesField();
    void SetAsBytes(const QByteArray& value) override;

protected:
    int GetDataSize() const override { return Size() + 2; }
    QByteArray GetAsBytes() const override;
};

// The blob kinds. The value lives outside the record buffer; the data set
// hands it over through GetBlobData/SetBlobData.
class TBlobField : public TField
{
    TAVORIN_CLASS_INFO

public:
    TBlobField();
    bool IsBlob() const override { return true; }
    TFieldType BlobType() const { return DataType(); }
    void SetBlobType(TFieldType type);
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }
    void SetAsBytes(const QByteArray& value) override;
    void SetAsString(const QString& value) override;
    void Clear() override;
    int BlobSize() const;

protected:
    explicit TBlobField(TFieldType type);
    int GetDefaultWidth() const override { return 10; }
    void CheckSize(int) const override {}
    void GetText(QString& text, bool displayText) const override;
    QByteArray GetAsBytes() const override;
    QString GetAsString() const override;

private:
    bool FModified = false;
};

// Text blobs: the bytes are the UTF-16 code units of the text (wide memos)
// or, for the ANSI kinds, of the text as well: no conversion loses a character.
// Every data set hands its text blobs over in this form, whatever it keeps
// underneath (the object data sets convert their attributes' bytes).
class TMemoField : public TBlobField
{
    TAVORIN_CLASS_INFO

public:
    TMemoField();
    void SetAsString(const QString& value) override;

protected:
    explicit TMemoField(TFieldType type) : TBlobField(type) {}
    QString GetAsString() const override;
};

class TWideMemoField : public TMemoField
{
    TAVORIN_CLASS_INFO
public:
    TWideMemoField();
};

class TGraphicField : public TBlobField
{
    TAVORIN_CLASS_INFO
public:
    TGraphicField();
};

// Fields that only complete the type table: they hold no value here.
class TObjectField : public TField
{
    TAVORIN_CLASS_INFO
protected:
    explicit TObjectField(TFieldType type) : TField(type) {}
};

class TADTField : public TObjectField
{
    TAVORIN_CLASS_INFO
public:
    TADTField();
};

class TArrayField : public TObjectField
{
    TAVORIN_CLASS_INFO
public:
    TArrayField();
};

class TReferenceField : public TObjectField
{
    TAVORIN_CLASS_INFO
public:
    TReferenceField();
};

// A field whose value is a nested data set (the detail records of the row).
class TDataSetField : public TObjectField
{
    TAVORIN_CLASS_INFO
public:
    TDataSetField();
    // The nested data set closes and lets go of the field.
    ~TDataSetField() override;
    // Closes the nested data set and unlinks it from the field and from the
    // field's data set (before the field leaves its data set).
    void ReleaseNestedDataSet() noexcept;
    // The nested data set, made by the field's data set on first use.
    TDataSet* NestedDataSet();
    TDataSet* NestedDataSetIfAny() const { return FNestedDataSet; }
    void SetNestedDataSet(TDataSet* dataSet) { FNestedDataSet = dataSet; }

private:
    TDataSet* FNestedDataSet = nullptr;
};

class TVariantField : public TField
{
    TAVORIN_CLASS_INFO
public:
    TVariantField();
};

class TInterfaceField : public TField
{
    TAVORIN_CLASS_INFO
public:
    TInterfaceField();
};

class TIDispatchField : public TInterfaceField
{
    TAVORIN_CLASS_INFO
public:
    TIDispatchField();
};

// The field class the platform creates for each type (nullptr where none).
TFieldClass DefaultFieldClass(TFieldType type);

// The fields of one data set, in column order; the list owns them.
class TFields
{
public:
    explicit TFields(TDataSet* dataSet) : FDataSet(dataSet) {}
    ~TFields();
    TFields(const TFields&) = delete;
    TFields& operator=(const TFields&) = delete;

    TDataSet* DataSet() const { return FDataSet; }
    int Count() const { return int(FList.size()); }
    TField* Fields(int index) const;
    TField* operator[](int index) const { return Fields(index); }
    // nullptr when no field has that name (ASCII case ignored).
    TField* FindField(const QString& name) const;
    // EDatabaseError "Field '%s' not found" when absent.
    TField* FieldByName(const QString& name) const;
    TField* FieldByNumber(int fieldNo) const;
    int IndexOf(const TField* field) const { return int(FList.indexOf(const_cast<TField*>(field))); }
    void GetFieldNames(QStringList& names) const;
    // Frees every field.
    void Clear();
    // Takes the field out of the list without freeing it: it still reads
    // its data set's record, and the data set frees it when it is freed.
    // A field of another data set is left alone.
    void Remove(TField* field);

    auto begin() const { return FList.begin(); }
    auto end() const { return FList.end(); }

private:
    friend class TField;
    void Add(TField* field);
    // Forgets a field that is being freed or moved to another data set.
    void Detach(TField* field);
    void Move(int from, int to);
    static void FreeField(TField* field);

    TDataSet* FDataSet;
    QList<TField*> FList;
    QList<TField*> FRemoved;
};
