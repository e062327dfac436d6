#include "DbTestSupport.h"

#include "Exceptions.h"
#include "Reflection.h"

#include <gtest/gtest.h>

// The client data set publishes IndexFieldNames: what reads and writes it
// by name (a grid sorting on a title click) orders the records, and a
// name the data set refuses leaves the order as it was.
TEST(LeftOutPiecesClientDataSet, IndexFieldNamesIsPublishedAndSortsByName)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("CODE"), TFieldType::ftString, 10);
    ds.FieldDefs().Add(QStringLiteral("QTY"), TFieldType::ftInteger);
    ds.CreateDataSet();
    for (const auto& [code, qty] : {std::pair{"b", 2}, {"c", 1}, {"a", 3}})
        ds.AppendRecord({Variant(QString::fromLatin1(code)), Variant(qty)});
    const auto codes = [&ds] {
        QStringList values;
        for (ds.First(); !ds.Eof(); ds.Next())
            values << ds.FieldByName(QStringLiteral("CODE"))->AsString();
        return values.join(u',');
    };

    ASSERT_TRUE(IsPublishedProp(&ds, QStringLiteral("IndexFieldNames")));
    EXPECT_EQ(GetStrProp(ds, QStringLiteral("IndexFieldNames")), QString());
    struct Case
    {
        const char* names;
        const char* order; // by hand from the three rows above
    };
    for (const Case& c : {Case{"CODE", "a,b,c"}, Case{"QTY", "c,b,a"}, Case{"", "b,c,a"}}) {
        SCOPED_TRACE(c.names);
        SetStrProp(ds, QStringLiteral("IndexFieldNames"), QString::fromLatin1(c.names));
        EXPECT_EQ(ds.IndexFieldNames(), QString::fromLatin1(c.names));
        EXPECT_EQ(GetStrProp(ds, QStringLiteral("IndexFieldNames")), QString::fromLatin1(c.names));
        EXPECT_EQ(codes(), QString::fromLatin1(c.order));
    }

    SetStrProp(ds, QStringLiteral("IndexFieldNames"), QStringLiteral("CODE"));
    EXPECT_THROW(SetStrProp(ds, QStringLiteral("IndexFieldNames"), QStringLiteral("NOSUCH")), EDatabaseError);
    EXPECT_EQ(ds.IndexFieldNames(), QStringLiteral("CODE"));
    EXPECT_EQ(codes(), QStringLiteral("a,b,c"));

    // A made-by-name client data set publishes it too.
    const TClassInfo* info = FindClass(QStringLiteral("TClientDataSet"));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(IsPublishedProp(*info, QStringLiteral("IndexFieldNames")));
}
