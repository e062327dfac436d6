/*
 * Pins down the field type enumeration and the field class that belongs to each type. One test
 * compares chosen types with their stored numbers and converts their names in both directions. The
 * other asks for the default class of a type, creates an object from it and finds the same class
 * again by name. Both are driven by tables, so covering another type takes one more row.
 */
#include "DataSet.h"
#include "FieldTypes.h"
#include "Fields.h"

#include <gtest/gtest.h>

// The data dictionary stores field types by ordinal: the numbers are a format.
TEST(FieldTypes, OrdinalsAndNamesKeepTheStoredNumbering)
{
    struct Case { TFieldType type; int ordinal; const char* name; };
    const Case cases[] = {
        {TFieldType::ftUnknown, 0, "ftUnknown"},     {TFieldType::ftString, 1, "ftString"},
        {TFieldType::ftBoolean, 5, "ftBoolean"},     {TFieldType::ftBCD, 8, "ftBCD"},
        {TFieldType::ftDateTime, 11, "ftDateTime"},  {TFieldType::ftAutoInc, 14, "ftAutoInc"},
        {TFieldType::ftMemo, 16, "ftMemo"},          {TFieldType::ftCursor, 22, "ftCursor"},
        {TFieldType::ftWideString, 24, "ftWideString"}, {TFieldType::ftLargeint, 25, "ftLargeint"},
        {TFieldType::ftDataSet, 29, "ftDataSet"},    {TFieldType::ftGuid, 35, "ftGuid"},
        {TFieldType::ftTimeStamp, 36, "ftTimeStamp"}, {TFieldType::ftFMTBcd, 37, "ftFMTBcd"},
        {TFieldType::ftWideMemo, 39, "ftWideMemo"},  {TFieldType::ftOraInterval, 41, "ftOraInterval"},
        {TFieldType::ftLongWord, 42, "ftLongWord"},  {TFieldType::ftExtended, 45, "ftExtended"},
        {TFieldType::ftTimeStampOffset, 49, "ftTimeStampOffset"}, {TFieldType::ftSingle, 51, "ftSingle"},
    };
    // The highest ordinal in the table is 51 and counting starts at 0, which gives 52 values.
    // Adding a type changes this number even if the listed ordinals stay as they are.
    EXPECT_EQ(EnumCount<TFieldType>(), 52u);
    for (const Case& c : cases) {
        EXPECT_EQ(int(c.type), c.ordinal) << c.name;
        EXPECT_EQ(EnumName(c.type), QString::fromLatin1(c.name));
        // Starts as ftUnknown, the type with ordinal 0. For the ftUnknown row the comparison below
        // would therefore hold without any lookup, and only the returned true shows that the name
        // was found.
        TFieldType back{};
        // The name is looked up in capitals, such as FTSTRING for ftString, to show that case does
        // not matter.
        ASSERT_TRUE(EnumFromName(QString::fromLatin1(c.name).toUpper(), back));
        EXPECT_EQ(back, c.type);
    }
}

TEST(FieldTypes, DefaultFieldClassesCoverTheTypeTable)
{
    struct Case { TFieldType type; const char* className; };
    // Several types may share a class: ftString, ftFixedChar and ftOraInterval all give
    // TStringField. The class therefore does not lead back to a single type.
    const Case cases[] = {
        {TFieldType::ftString, "TStringField"},       {TFieldType::ftFixedChar, "TStringField"},
        {TFieldType::ftOraInterval, "TStringField"},  {TFieldType::ftWideString, "TWideStringField"},
        {TFieldType::ftSmallint, "TSmallintField"},   {TFieldType::ftInteger, "TIntegerField"},
        {TFieldType::ftWord, "TWordField"},           {TFieldType::ftBoolean, "TBooleanField"},
        {TFieldType::ftFloat, "TFloatField"},         {TFieldType::ftCurrency, "TCurrencyField"},
        {TFieldType::ftBCD, "TBCDField"},             {TFieldType::ftDate, "TDateField"},
        {TFieldType::ftTime, "TTimeField"},           {TFieldType::ftDateTime, "TDateTimeField"},
        {TFieldType::ftBytes, "TBytesField"},         {TFieldType::ftVarBytes, "TVarBytesField"},
        {TFieldType::ftAutoInc, "TAutoIncField"},     {TFieldType::ftBlob, "TBlobField"},
        {TFieldType::ftMemo, "TMemoField"},           {TFieldType::ftFmtMemo, "TMemoField"},
        {TFieldType::ftGraphic, "TGraphicField"},     {TFieldType::ftTypedBinary, "TBlobField"},
        {TFieldType::ftLargeint, "TLargeintField"},   {TFieldType::ftDataSet, "TDataSetField"},
        {TFieldType::ftOraClob, "TWideMemoField"},    {TFieldType::ftWideMemo, "TWideMemoField"},
        {TFieldType::ftGuid, "TGuidField"},           {TFieldType::ftTimeStamp, "TSQLTimeStampField"},
        {TFieldType::ftOraTimeStamp, "TSQLTimeStampField"}, {TFieldType::ftFMTBcd, "TFMTBCDField"},
        {TFieldType::ftLongWord, "TLongWordField"},   {TFieldType::ftShortint, "TShortintField"},
        {TFieldType::ftByte, "TByteField"},           {TFieldType::ftExtended, "TExtendedField"},
    };
    for (const Case& c : cases) {
        TFieldClass cls = DefaultFieldClass(c.type);
        // Stops the test here, because the following lines use the pointer.
        ASSERT_NE(cls, nullptr) << EnumName(c.type).toStdString();
        EXPECT_EQ(cls->Name(), QString::fromLatin1(c.className));
        EXPECT_TRUE(cls->InheritsFrom(TField::ClassInfo()));
        // The field is created without a data set, and the smart pointer frees it at the end of
        // the round.
        std::unique_ptr<TObject> made(cls->Create());
        auto* field = dynamic_cast<TField*>(made.get());
        ASSERT_NE(field, nullptr);
        // The class must also be registered under its own name, so that it can be found from text
        // alone.
        EXPECT_EQ(GetClass(QString::fromLatin1(c.className)).Name(), cls->Name());
    }
    // These types have no field class and the answer is null, not an exception. Code that asks for
    // a class has to test for it.
    for (TFieldType none : {TFieldType::ftUnknown, TFieldType::ftCursor, TFieldType::ftConnection,
                            TFieldType::ftParams, TFieldType::ftStream, TFieldType::ftTimeStampOffset,
                            TFieldType::ftObject})
        EXPECT_EQ(DefaultFieldClass(none), nullptr) << EnumName(none).toStdString();
}
