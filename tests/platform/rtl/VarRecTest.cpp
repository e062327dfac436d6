/*
 * Checks which type tag a TVarRec takes from each kind of C++ argument, and that the matching
 * accessor gives the value back. Arguments reach typeOf by implicit conversion, and a braced list
 * builds a sequence of such records in the same way.
 */
#include "Object.h"
#include "VarRec.h"

#include <gtest/gtest.h>

namespace {

// The TVarRec parameter makes the compiler convert the argument at the call, so a missing or
// ambiguous conversion shows up as a build error here.
TVarRecType typeOf(const TVarRec& v)
{
    return v.VType();
}

class TSample : public TObject
{
};

TEST(TVarRec, ConvertsImplicitlyFromArgumentTypes)
{
    short s = -3;
    unsigned short us = 65535;
    unsigned u = 4000000000u;
    long long ll = -5;
    unsigned long long ull = 18446744073709551615ull;
    TSample sample;
    int local = 0;

    EXPECT_EQ(typeOf(42), TVarRecType::vtInteger);
    EXPECT_EQ(typeOf(s), TVarRecType::vtInteger);
    EXPECT_EQ(typeOf(us), TVarRecType::vtInteger);
    // 4000000000 is above 2147483647, so unsigned needs Int64, while unsigned short (at most
    // 65535) fits Integer.
    EXPECT_EQ(typeOf(u), TVarRecType::vtInt64);
    EXPECT_EQ(typeOf(ll), TVarRecType::vtInt64);
    EXPECT_EQ(typeOf(ull), TVarRecType::vtUInt64);
    EXPECT_EQ(typeOf(true), TVarRecType::vtBoolean);
    EXPECT_EQ(typeOf('x'), TVarRecType::vtChar);
    EXPECT_EQ(typeOf(QChar(u'à')), TVarRecType::vtChar);
    EXPECT_EQ(typeOf(1.5), TVarRecType::vtExtended);
    EXPECT_EQ(typeOf(1.5f), TVarRecType::vtExtended);
    EXPECT_EQ(typeOf(Currency(2)), TVarRecType::vtCurrency);
    EXPECT_EQ(typeOf(QStringLiteral("s")), TVarRecType::vtString);
    EXPECT_EQ(typeOf("città"), TVarRecType::vtString);
    // A pointer to a TObject descendant must be tagged as an object; other pointers, such as
    // &local, get the plain pointer tag.
    EXPECT_EQ(typeOf(&sample), TVarRecType::vtObject);
    EXPECT_EQ(typeOf(&local), TVarRecType::vtPointer);
    EXPECT_EQ(typeOf(nullptr), TVarRecType::vtPointer);

    EXPECT_EQ(TVarRec(u).VInt64(), 4000000000ll);
    EXPECT_EQ(TVarRec(us).VInteger(), 65535);
    EXPECT_EQ(TVarRec(ull).VUInt64(), ull);
    EXPECT_EQ(TVarRec("città").VString(), QString::fromUtf8("città"));
    EXPECT_EQ(TVarRec(&sample).VObject(), &sample);
    EXPECT_EQ(TVarRec(Currency::FromRaw(5)).VCurrency(), Currency::FromRaw(5));
    EXPECT_TRUE(TVarRec(7).IsIntegral());
    EXPECT_FALSE(TVarRec(7.0).IsIntegral());
}

TEST(TVarRec, ListFormsAnArgumentArray)
{
    const std::initializer_list<TVarRec> args = {1, "two", 3.0, true};
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args.begin()[1].VString(), "two");
    EXPECT_EQ(EnumName(args.begin()[3].VType()), "vtBoolean");
}

} // namespace
