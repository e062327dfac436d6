// Integer and decimal columns reach nodes and parameters without losing digits.
#include "QelTree.h"

#include "ClientDataSet.h"
#include "Fields.h"
#include "Params.h"

#include <gtest/gtest.h>

TEST(QelExactValues, WideIntegersAndLongDecimalsKeepEveryDigit)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("L"), TFieldType::ftLargeint, 0);
    // Size 4 gives the column four decimal places, as many as the cases below use.
    ds.FieldDefs().Add(QStringLiteral("D"), TFieldType::ftFMTBcd, 4);
    ds.CreateDataSet();
    // The first integer is 2^53 + 1, too wide for a double. The second is the lowest 64-bit value,
    // written as a subtraction because its positive part alone would overflow the literal. The
    // third row fits the plain 32-bit and double forms.
    struct Case
    {
        qint64 big;
        const char* decimal;
        bool bigIs64;     // the node holds a 64-bit value
        bool decimalText; // the node holds the exact text
    } cases[] = {
        {INT64_C(9007199254740993), "12345678901234.5678", true, true},
        {-INT64_C(9223372036854775807) - 1, "-99999999999999.9999", true, true},
        {42, "1234.5678", false, false},
    };
    TQelNode big(QStringLiteral("L"));
    big.SetDataType(DataTypeFactory()->GetDataType(QStringLiteral("Integer")));
    // Without the lock the type would follow each assigned value instead of staying the declared
    // one.
    big.LockDataType();
    TQelNode decimal(QStringLiteral("D"));
    decimal.SetDataType(DataTypeFactory()->GetDataType(QStringLiteral("Decimal")));
    decimal.LockDataType();
    for (const Case& c : cases) {
        ds.Append();
        ds.FieldByName(QStringLiteral("L"))->SetAsLargeInt(c.big);
        ds.FieldByName(QStringLiteral("D"))->SetAsString(QString::fromLatin1(c.decimal));
        ds.Post();
        big.AssignFieldValue(ds.FieldByName(QStringLiteral("L")));
        decimal.AssignFieldValue(ds.FieldByName(QStringLiteral("D")));
        EXPECT_EQ(big.Value().ToInt64(), c.big);
        EXPECT_EQ(big.Value().VType() == varInt64, c.bigIs64) << c.big;
        // 12345678901234.5678 has 18 significant digits, more than a double can keep, so the node
        // holds it as text; 1234.5678 may stay a number.
        EXPECT_EQ(decimal.Value().VType() == varUString, c.decimalText) << c.decimal;
        if (c.decimalText)
            EXPECT_EQ(decimal.Value().ToString(), QString::fromLatin1(c.decimal));
        else
            EXPECT_DOUBLE_EQ(decimal.AsDecimal(), QString::fromLatin1(c.decimal).toDouble());
        TParams params;
        // Both parameters start as ftUnknown, so the type checked below has to come from
        // AssignValueToParam.
        TParam* bigParam = params.CreateParam(TFieldType::ftUnknown, QStringLiteral("L"), TParamType::ptInput);
        TParam* decimalParam = params.CreateParam(TFieldType::ftUnknown, QStringLiteral("D"), TParamType::ptInput);
        big.AssignValueToParam(bigParam);
        decimal.AssignValueToParam(decimalParam);
        EXPECT_EQ(bigParam->AsLargeInt(), c.big);
        EXPECT_EQ(decimalParam->DataType(), TFieldType::ftFMTBcd);
        if (c.decimalText) {
            EXPECT_EQ(decimalParam->Value().ToString(), QString::fromLatin1(c.decimal));
        }
    }
}
