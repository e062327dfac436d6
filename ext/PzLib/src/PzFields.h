#pragma once

#include "Fields.h"
#include "PzClasses.h"
#include "StringList.h"

#include <memory>

// Editor kind of a string field.
enum class TExtFieldType {
    xftNormal, xftComboBox, xftColorBox, xftRadioGroup, xftImageLink, xftFileName, xftMultiValue, xftDirectory
};
TAVORIN_ENUM_NAMES(TExtFieldType, "xftNormal", "xftComboBox", "xftColorBox", "xftRadioGroup", "xftImageLink",
    "xftFileName", "xftMultiValue", "xftDirectory");

// Editor kind of a memo field.
enum class TExtMemoFieldType { mftText, mftHTML, mftRichText };
TAVORIN_ENUM_NAMES(TExtMemoFieldType, "mftText", "mftHTML", "mftRichText");

// Tells the controls of an open data set that a field's look changed.
void PzNotifyLayoutChange(TField* field);

// Captions for edit panels and grid columns, and the editability flag, on
// top of a platform field class.
template <class Base>
class TPzCaptionedField : public Base
{
public:
    TPzCaptionedField() { FEditable = true; }

    // The stored caption, or DisplayLabel when none is stored.
    QString EditCaption() const { return FEditCaption.isEmpty() ? this->DisplayLabel() : FEditCaption; }
    void SetEditCaption(const QString& value) { SetCaption(FEditCaption, value); }
    QString ColumnTitle() const { return FColumnTitle.isEmpty() ? this->DisplayLabel() : FColumnTitle; }
    void SetColumnTitle(const QString& value) { SetCaption(FColumnTitle, value); }
    // False for a read-only field, whatever is stored.
    bool Editable() const { return FEditable && !this->ReadOnly(); }
    void SetEditable(bool value) { FEditable = value; }

private:
    void SetCaption(QString& stored, const QString& value)
    {
        if (stored == value)
            return;
        stored = value;
        PzNotifyLayoutChange(this);
    }

    QString FEditCaption;
    QString FColumnTitle;
    bool FEditable = true;
};

// Runs the data set's calculated-fields handler when the data set leaves
// automatic calculation off and `field` is a data field.
void PzRunCalcFieldsOnChange(TField* field);

template <class Base>
class TPzCalcField : public TPzCaptionedField<Base>
{
public:
    bool CalcFieldsOnChange() const { return FCalcFieldsOnChange; }
    void SetCalcFieldsOnChange(bool value) { FCalcFieldsOnChange = value; }
    void Change() override
    {
        Base::Change();
        if (FCalcFieldsOnChange)
            PzRunCalcFieldsOnChange(this);
    }

private:
    bool FCalcFieldsOnChange = false;
};

// Default display formats that writing True applies.
template <class Base>
class TPzFormattedField : public TPzCalcField<Base>
{
public:
    bool DefaultFormat() const { return FDefaultFormat; }
    virtual void SetDefaultFormat(bool value)
    {
        FDefaultFormat = value;
        if (value)
            ApplyDefaultFormat();
    }
    // While the field is designed, a new format turns DefaultFormat off.
    void SetDisplayFormat(const QString& format) override
    {
        if (format != this->DisplayFormat()
            && this->ComponentState().Contains(TComponentStateFlag::csDesigning))
            FDefaultFormat = false;
        Base::SetDisplayFormat(format);
    }

protected:
    virtual void ApplyDefaultFormat() {}

private:
    bool FDefaultFormat = true;
};

// The string fields: editor kind, allowed values, character case. Built
// over TStringField and TWideStringField alike.
template <class Base>
class TPzStringFieldBase : public TPzCalcField<Base>
{
public:
    TPzStringFieldBase() = default;
    ~TPzStringFieldBase() override;

    TExtFieldType ExtFieldType() const { return FExtFieldType; }
    void SetExtFieldType(TExtFieldType value) { FExtFieldType = value; }
    bool DefaultFormat() const { return FDefaultFormat; }
    virtual void SetDefaultFormat(bool value) { FDefaultFormat = value; }
    // Created empty on first use, owned by the field.
    TStringList* AllowedValues() const;
    void SetAllowedValues(TStringList* value) { AllowedValues()->Assign(value); }
    TStringList* AllowedValueDescriptions() const;
    void SetAllowedValueDescriptions(TStringList* value) { AllowedValueDescriptions()->Assign(value); }
    bool OnlyAllowed() const { return FOnlyAllowed; }
    void SetOnlyAllowed(bool value) { FOnlyAllowed = value; }
    const QString& DialogFilter() const { return FDialogFilter; }
    void SetDialogFilter(const QString& value) { FDialogFilter = value; }
    TPzCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TPzCharCase value) { FCharCase = value; }
    const QString& ReferenceClassName() const { return FReferenceClassName; }
    void SetReferenceClassName(const QString& value) { FReferenceClassName = value; }
    TMultiValueContentType MultiValueContentType() const { return FMultiValueContentType; }
    void SetMultiValueContentType(TMultiValueContentType value) { FMultiValueContentType = value; }

    // Off by default. On (the object data sets switch it on for their string
    // fields), a text longer than the field's size raises EDatabaseError
    // naming the field and the size, where the field would cut it.
    bool RefusesLongerText() const { return FRefusesLongerText; }
    void SetRefusesLongerText(bool value) { FRefusesLongerText = value; }

    void SetAsString(const QString& value) override;
    void SetAsBoolean(bool value) override;
    // EDatabaseError when `value` is not allowed for a combo-box or radio-group field.
    void ValidateAllowedValue(const QString& value) const;

protected:
    bool GetAsBoolean() const override;

private:
    bool FDefaultFormat = true;
    TExtFieldType FExtFieldType = TExtFieldType::xftNormal;
    TMultiValueContentType FMultiValueContentType = TMultiValueContentType::mcString;
    mutable std::unique_ptr<TStringList> FAllowedValues;
    mutable std::unique_ptr<TStringList> FAllowedValueDescriptions;
    bool FOnlyAllowed = true;
    QString FReferenceClassName;
    QString FDialogFilter;
    TPzCharCase FCharCase = TPzCharCase::ccNormal;
    bool FRefusesLongerText = false;
};

class TPzStringField : public TPzStringFieldBase<TStringField>
{
    TAVORIN_CLASS_INFO
};

class TPzWideStringField : public TPzStringFieldBase<TWideStringField>
{
    TAVORIN_CLASS_INFO
};

class TPzSmallintField : public TPzFormattedField<TSmallintField>
{
    TAVORIN_CLASS_INFO

public:
    TPzSmallintField();
    void SetAsString(const QString& value) override;
    void SetAsBoolean(bool value) override;

protected:
    void ApplyDefaultFormat() override;
    bool GetAsBoolean() const override;
};

// Integers, optionally holding a colour shown as six hexadecimal digits.
template <class Base>
class TPzColorIntegerField : public TPzFormattedField<Base>
{
public:
    bool ForColor() const { return FForColor; }
    void SetForColor(bool value)
    {
        if (value == FForColor)
            return;
        FForColor = value;
        this->SetDefaultFormat(true);
    }

protected:
    bool FForColor = false;
};

class TPzIntegerField : public TPzColorIntegerField<TIntegerField>
{
    TAVORIN_CLASS_INFO

public:
    TPzIntegerField();
    void SetAsString(const QString& value) override;
    void SetAsBoolean(bool value) override;

protected:
    void ApplyDefaultFormat() override;
    void GetText(QString& text, bool displayText) const override;
    bool GetAsBoolean() const override;
};

class TPzLargeIntField : public TPzColorIntegerField<TLargeintField>
{
    TAVORIN_CLASS_INFO

public:
    TPzLargeIntField();
    void SetAsString(const QString& value) override;
    void SetAsBoolean(bool value) override;

protected:
    void ApplyDefaultFormat() override;
    void GetText(QString& text, bool displayText) const override;
    bool GetAsBoolean() const override;
};

class TPzWordField : public TPzFormattedField<TWordField>
{
    TAVORIN_CLASS_INFO

public:
    TPzWordField();

protected:
    void ApplyDefaultFormat() override;
};

class TPzBooleanField : public TPzCalcField<TBooleanField>
{
    TAVORIN_CLASS_INFO

public:
    TPzBooleanField();
    bool DefaultFormat() const { return FDefaultFormat; }
    virtual void SetDefaultFormat(bool value) { FDefaultFormat = value; }

protected:
    void GetText(QString& text, bool displayText) const override;

private:
    bool FDefaultFormat = true;
};

class TPzFloatField : public TPzFormattedField<TFloatField>
{
    TAVORIN_CLASS_INFO

public:
    TPzFloatField();
    void SetAsString(const QString& value) override;
    void SetAsBoolean(bool value) override;

protected:
    void ApplyDefaultFormat() override;
    bool GetAsBoolean() const override;
};

class TPzCurrencyField : public TPzFormattedField<TCurrencyField>
{
    TAVORIN_CLASS_INFO

public:
    TPzCurrencyField();
    void SetAsString(const QString& value) override;

protected:
    void ApplyDefaultFormat() override;
};

class TPzBCDField : public TPzFormattedField<TBCDField>
{
    TAVORIN_CLASS_INFO

public:
    TPzBCDField();
    void SetAsString(const QString& value) override;

protected:
    void ApplyDefaultFormat() override;
    bool GetAsBoolean() const override;
};

class TPzDateField : public TPzCalcField<TDateField>
{
    TAVORIN_CLASS_INFO
};

class TPzTimeField : public TPzCalcField<TTimeField>
{
    TAVORIN_CLASS_INFO
};

class TPzDateTimeField : public TPzFormattedField<TDateTimeField>
{
    TAVORIN_CLASS_INFO

public:
    TPzDateTimeField();
    void SetAsString(const QString& value) override;

protected:
    void ApplyDefaultFormat() override;
    void GetText(QString& text, bool displayText) const override;
};

class TPzBytesField : public TPzCalcField<TBytesField>
{
    TAVORIN_CLASS_INFO
};

class TPzVarBytesField : public TPzCalcField<TVarBytesField>
{
    TAVORIN_CLASS_INFO
};

class TPzAutoIncField : public TPzFormattedField<TAutoIncField>
{
    TAVORIN_CLASS_INFO

public:
    TPzAutoIncField();

protected:
    void ApplyDefaultFormat() override;
};

class TPzBlobField : public TPzCalcField<TBlobField>
{
    TAVORIN_CLASS_INFO

protected:
    Variant GetAsVariant() const override;
    void GetText(QString& text, bool displayText) const override;
};

template <class Base>
class TPzMemoFieldBase : public TPzCalcField<Base>
{
public:
    TExtMemoFieldType ExtMemoFieldType() const { return FExtMemoFieldType; }
    void SetExtMemoFieldType(TExtMemoFieldType value) { FExtMemoFieldType = value; }
    TPzCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TPzCharCase value) { FCharCase = value; }
    void SetAsString(const QString& value) override;

protected:
    Variant GetAsVariant() const override;
    void GetText(QString& text, bool displayText) const override;

private:
    TExtMemoFieldType FExtMemoFieldType = TExtMemoFieldType::mftText;
    TPzCharCase FCharCase = TPzCharCase::ccNormal;
};

class TPzMemoField : public TPzMemoFieldBase<TMemoField>
{
    TAVORIN_CLASS_INFO
};

class TPzWideMemoField : public TPzMemoFieldBase<TWideMemoField>
{
    TAVORIN_CLASS_INFO
};

class TPzGraphicField : public TPzCalcField<TGraphicField>
{
    TAVORIN_CLASS_INFO
};

class TPzSQLTimeStampField : public TPzFormattedField<TSQLTimeStampField>
{
    TAVORIN_CLASS_INFO

public:
    TPzSQLTimeStampField();
    void SetAsString(const QString& value) override;

protected:
    void ApplyDefaultFormat() override;
    void GetText(QString& text, bool displayText) const override;
};

class TPzFMTBCDField : public TPzCaptionedField<TFMTBCDField>
{
    TAVORIN_CLASS_INFO

public:
    void SetAsString(const QString& value) override;
};

// These only complete the type table.
class TPzADTField : public TADTField { TAVORIN_CLASS_INFO };
class TPzArrayField : public TArrayField { TAVORIN_CLASS_INFO };
class TPzReferenceField : public TReferenceField { TAVORIN_CLASS_INFO };
class TPzDataSetField : public TDataSetField { TAVORIN_CLASS_INFO };
class TPzVariantField : public TVariantField { TAVORIN_CLASS_INFO };
class TPzInterfaceField : public TInterfaceField { TAVORIN_CLASS_INFO };
class TPzIDispatchField : public TIDispatchField { TAVORIN_CLASS_INFO };
class TPzGuidField : public TGuidField { TAVORIN_CLASS_INFO };

// The field class a library data set makes for each field type (nullptr
// where none).
TFieldClass PzFieldClasses(TFieldType type);

// The first `maxLength` characters of a field's text with each CR LF shown as
// `lineBreak`, and "..." when the text was longer.
QString GetBlobTextPreview(const TField* field, int maxLength, const QString& lineBreak);

// Registers the field classes of the library; part of RegisterPzLibClasses.
void RegisterPzFieldsClasses();

// Questions about any field, whether of the library's classes or not; a
// field that lacks a property gets the neutral answer, and so does nullptr.
bool IsFieldEditable(const TField* field);
void SetFieldEditable(TField* field, bool value);
bool IsPzStringField(const TField* field);
TExtFieldType GetFieldExtFieldType(const TField* field);
TStringList* GetFieldAllowedValues(const TField* field);
TStringList* GetFieldAllowedValueDescriptions(const TField* field);
QString GetFieldDialogFilter(const TField* field);
void SetFieldDialogFilter(TField* field, const QString& value);
QString GetFieldReferenceClassName(const TField* field);
void SetFieldReferenceClassName(TField* field, const QString& value);
TMultiValueContentType GetFieldMultiValueContentType(const TField* field);
bool IsMultiValueField(const TField* field);
bool IsComboBoxField(const TField* field);
bool IsColorBoxField(const TField* field);
bool IsRadioGroupField(const TField* field);
bool IsImageLinkField(const TField* field);
bool IsFileNameField(const TField* field);
bool IsDirectoryField(const TField* field);
TExtMemoFieldType GetFieldExtMemoFieldType(const TField* field);
TPzCharCase GetFieldCharCase(const TField* field);
bool IsForColorField(const TField* field);
bool IsReferenceField(const TField* field);
bool IsMultiValueReferenceField(const TField* field);
QString GetFieldNameRoot(const TField* field);
bool IsIdField(const TField* field);
bool IsDescriptionPathField(const TField* field);
bool IsPasswordField(const TField* field);
bool IsDateTypeField(const TField* field);
