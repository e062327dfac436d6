// Class information of the field classes and the default field-class table.
#include "Fields.h"

#include "Reflection.h"

// Each concrete field class has the plain virtual constructor; the data set
// that makes a field takes it into its Fields.
#define TAVORIN_FIELD_CLASS(Cls, Base)                                           \
    const TClassInfo& Cls::ClassInfo()                                           \
    {                                                                            \
        static const TClassInfo info(TClassInfoBuilder<Cls>(#Cls).Parent<Base>().Factory()); \
        return info;                                                             \
    }

// Leaves out Factory(), so the class has a name and a parent but no way to create an object
// through its info. TFieldDef::CreateField calls Create on the class it gets, so a class expanded
// from this macro must stay out of DefaultFieldClass.
#define TAVORIN_ABSTRACT_FIELD_CLASS(Cls, Base)                                  \
    const TClassInfo& Cls::ClassInfo()                                           \
    {                                                                            \
        static const TClassInfo info(TClassInfoBuilder<Cls>(#Cls).Parent<Base>()); \
        return info;                                                             \
    }

// The macros have no place for properties, so this info is written out. It has no Factory() either
// and serves as a parent for the concrete classes.
const TClassInfo& TField::ClassInfo()
{
    // Built on the first call and kept for the rest of the run. Each property ties a text name to
    // a getter and a setter; the text is separate from the method names, so renaming a method
    // leaves the published name as it was.
    static const TClassInfo info(TClassInfoBuilder<TField>("TField")
                                     .Parent<TComponent>()
                                     .Property("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel)
                                     .Property("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth)
                                     .Property("EditMask", &TField::EditMask, &TField::SetEditMask)
                                     .Property("FieldKind", &TField::FieldKind, &TField::SetFieldKind)
                                     .Property("FieldName", &TField::FieldName, &TField::SetFieldName)
                                     .Property("Origin", &TField::Origin, &TField::SetOrigin)
                                     .Property("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly)
                                     .Property("Required", &TField::Required, &TField::SetRequired)
                                     .Property("Visible", &TField::Visible, &TField::SetVisible));
    return info;
}

const TClassInfo& TNumericField::ClassInfo()
{
    // Adds the two formats to what TField publishes. The integer, float and BCD classes below name
    // this info as their parent, directly or through another class.
    static const TClassInfo info(TClassInfoBuilder<TNumericField>("TNumericField")
                                     .Parent<TField>()
                                     .Property("DisplayFormat", &TNumericField::DisplayFormat, &TNumericField::SetDisplayFormat)
                                     .Property("EditFormat", &TNumericField::EditFormat, &TNumericField::SetEditFormat));
    return info;
}

// The second argument is the parent recorded in the info. The order of these lines is free,
// because each expands to a function whose static info is built on its first call. Chains can take
// several steps, as from TWideMemoField to TMemoField, TBlobField and TField.
TAVORIN_FIELD_CLASS(TStringField, TField)
TAVORIN_FIELD_CLASS(TWideStringField, TStringField)
TAVORIN_FIELD_CLASS(TGuidField, TStringField)
TAVORIN_FIELD_CLASS(TIntegerField, TNumericField)
TAVORIN_FIELD_CLASS(TSmallintField, TIntegerField)
TAVORIN_FIELD_CLASS(TShortintField, TIntegerField)
TAVORIN_FIELD_CLASS(TByteField, TIntegerField)
TAVORIN_FIELD_CLASS(TWordField, TIntegerField)
TAVORIN_FIELD_CLASS(TLongWordField, TIntegerField)
TAVORIN_FIELD_CLASS(TAutoIncField, TIntegerField)
TAVORIN_FIELD_CLASS(TLargeintField, TIntegerField)
TAVORIN_FIELD_CLASS(TFloatField, TNumericField)
TAVORIN_FIELD_CLASS(TCurrencyField, TFloatField)
TAVORIN_FIELD_CLASS(TExtendedField, TFloatField)
TAVORIN_FIELD_CLASS(TSingleField, TFloatField)
TAVORIN_FIELD_CLASS(TBCDField, TNumericField)
TAVORIN_FIELD_CLASS(TFMTBCDField, TNumericField)
TAVORIN_FIELD_CLASS(TBooleanField, TField)
TAVORIN_FIELD_CLASS(TDateTimeField, TField)
TAVORIN_FIELD_CLASS(TDateField, TDateTimeField)
TAVORIN_FIELD_CLASS(TTimeField, TDateTimeField)
TAVORIN_FIELD_CLASS(TSQLTimeStampField, TDateTimeField)
TAVORIN_FIELD_CLASS(TBytesField, TField)
TAVORIN_FIELD_CLASS(TVarBytesField, TBytesField)
TAVORIN_FIELD_CLASS(TBlobField, TField)
TAVORIN_FIELD_CLASS(TMemoField, TBlobField)
TAVORIN_FIELD_CLASS(TWideMemoField, TMemoField)
TAVORIN_FIELD_CLASS(TGraphicField, TBlobField)
TAVORIN_ABSTRACT_FIELD_CLASS(TObjectField, TField)
TAVORIN_FIELD_CLASS(TADTField, TObjectField)
TAVORIN_FIELD_CLASS(TArrayField, TObjectField)
TAVORIN_FIELD_CLASS(TReferenceField, TObjectField)
TAVORIN_FIELD_CLASS(TDataSetField, TObjectField)
TAVORIN_FIELD_CLASS(TVariantField, TField)
TAVORIN_FIELD_CLASS(TInterfaceField, TField)
TAVORIN_FIELD_CLASS(TIDispatchField, TInterfaceField)

TFieldClass DefaultFieldClass(TFieldType type)
{
    using enum TFieldType;
    // Several types may share one class, so the class alone does not tell the type. CreateField
    // compares the new field's DataType with the wanted one and sets it when they differ:
    // ftFixedChar gets a TStringField, which is then marked as ftFixedChar.
    switch (type) {
    case ftString: case ftFixedChar: case ftOraInterval: return &TStringField::ClassInfo();
    case ftWideString: case ftFixedWideChar: return &TWideStringField::ClassInfo();
    case ftSmallint: return &TSmallintField::ClassInfo();
    case ftInteger: return &TIntegerField::ClassInfo();
    case ftWord: return &TWordField::ClassInfo();
    case ftBoolean: return &TBooleanField::ClassInfo();
    case ftFloat: return &TFloatField::ClassInfo();
    case ftCurrency: return &TCurrencyField::ClassInfo();
    case ftBCD: return &TBCDField::ClassInfo();
    case ftDate: return &TDateField::ClassInfo();
    case ftTime: return &TTimeField::ClassInfo();
    case ftDateTime: return &TDateTimeField::ClassInfo();
    case ftBytes: return &TBytesField::ClassInfo();
    case ftVarBytes: return &TVarBytesField::ClassInfo();
    case ftAutoInc: return &TAutoIncField::ClassInfo();
    // One class serves all of these. CreateField then records the exact kind with SetBlobType, and
    // it passes no size on to a blob field.
    case ftBlob: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary: case ftOraBlob:
        return &TBlobField::ClassInfo();
    case ftMemo: case ftFmtMemo: return &TMemoField::ClassInfo();
    case ftGraphic: return &TGraphicField::ClassInfo();
    case ftLargeint: return &TLargeintField::ClassInfo();
    // The object types return concrete children of TObjectField, since TObjectField itself has no
    // factory.
    case ftADT: return &TADTField::ClassInfo();
    case ftArray: return &TArrayField::ClassInfo();
    case ftReference: return &TReferenceField::ClassInfo();
    case ftDataSet: return &TDataSetField::ClassInfo();
    // ftOraClob is paired with the wide memo here, while ftMemo and ftFmtMemo get the plain
    // TMemoField.
    case ftOraClob: case ftWideMemo: return &TWideMemoField::ClassInfo();
    case ftVariant: return &TVariantField::ClassInfo();
    case ftInterface: return &TInterfaceField::ClassInfo();
    case ftIDispatch: return &TIDispatchField::ClassInfo();
    case ftGuid: return &TGuidField::ClassInfo();
    case ftTimeStamp: case ftOraTimeStamp: return &TSQLTimeStampField::ClassInfo();
    // ftFMTBcd and ftBCD have separate classes that meet only at TNumericField, so CreateField
    // tests for each of them when it sets the precision.
    case ftFMTBcd: return &TFMTBCDField::ClassInfo();
    case ftLongWord: return &TLongWordField::ClassInfo();
    case ftShortint: return &TShortintField::ClassInfo();
    case ftByte: return &TByteField::ClassInfo();
    case ftExtended: return &TExtendedField::ClassInfo();
    case ftSingle: return &TSingleField::ClassInfo();
    // Covers ftUnknown, the type AddFieldDef gives a new definition; CreateField turns the null
    // into an EDatabaseError. A type added to TFieldType also lands here until it gets a case of
    // its own.
    default: return nullptr;
    }
}

#include "DataSet.h"
#include "DataSource.h"
#include "ClientDataSet.h"
#include "Params.h"
#include "Provider.h"

// Enters the classes into the registry by name. The class infos are function statics, so they do
// not register themselves at program start, and a new class has to be added to this list by hand.
void RegisterPlatformDbClasses()
{
    // Taking the addresses builds all the infos before the first one is registered. The FindClass
    // test keeps an entry that already holds the name, so a second call of this function adds
    // nothing.
    for (const TClassInfo* info : {
             &TField::ClassInfo(), &TStringField::ClassInfo(), &TWideStringField::ClassInfo(),
             &TGuidField::ClassInfo(), &TNumericField::ClassInfo(), &TIntegerField::ClassInfo(),
             &TSmallintField::ClassInfo(), &TShortintField::ClassInfo(), &TByteField::ClassInfo(),
             &TWordField::ClassInfo(), &TLongWordField::ClassInfo(), &TAutoIncField::ClassInfo(),
             &TLargeintField::ClassInfo(), &TFloatField::ClassInfo(), &TCurrencyField::ClassInfo(),
             &TExtendedField::ClassInfo(), &TSingleField::ClassInfo(), &TBCDField::ClassInfo(),
             &TFMTBCDField::ClassInfo(), &TBooleanField::ClassInfo(), &TDateTimeField::ClassInfo(),
             &TDateField::ClassInfo(), &TTimeField::ClassInfo(), &TSQLTimeStampField::ClassInfo(),
             &TBytesField::ClassInfo(), &TVarBytesField::ClassInfo(), &TBlobField::ClassInfo(),
             &TMemoField::ClassInfo(), &TWideMemoField::ClassInfo(), &TGraphicField::ClassInfo(),
             &TObjectField::ClassInfo(), &TADTField::ClassInfo(), &TArrayField::ClassInfo(),
             &TReferenceField::ClassInfo(), &TDataSetField::ClassInfo(), &TVariantField::ClassInfo(),
             &TInterfaceField::ClassInfo(), &TIDispatchField::ClassInfo(), &TDataSet::ClassInfo(),
             &TDataSource::ClassInfo(), &TDataLink::ClassInfo(), &TDetailDataLink::ClassInfo(),
             &TMasterDataLink::ClassInfo(), &TClientDataSet::ClassInfo(), &TParam::ClassInfo(),
             &TParams::ClassInfo(), &TDataSetProvider::ClassInfo(),
             &TFieldDef::ClassInfo(), &TFieldDefs::ClassInfo(), &TIndexDef::ClassInfo(),
             &TIndexDefs::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
}
