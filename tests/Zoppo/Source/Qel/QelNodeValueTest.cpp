/*
 * Checks how a node stores a value, which data type it reports and how the value reads back as
 * text, numbers, dates, lists, pairs or objects. An unlocked node takes its type from the value
 * last stored, while a locked one keeps its type and reads the stored value through it. Further
 * tests cover change notification and equality. The last ones address nodes by paths with slashes,
 * where setters create what is missing and getters fall back on a default.
 */
#include "QelTree.h"

#include "DateTime.h"
#include "ObjectHandles.h"

#include <gtest/gtest.h>

namespace {

// Counts the calls of the change hook, which shows which assignments the node treats as changes.
class CountingNode : public TQelNode
{
public:
    int Changes = 0;
    void ValueChanged(const Variant&, const Variant&) override { ++Changes; }
};

QString typeOf(TQelNode& n)
{
    return n.DataType()->GetTypeName();
}

} // namespace

TEST(QelNodeValue, DataTypeFollowsTheStoredValue)
{
    TQelNode node(QStringLiteral("n"));
    EXPECT_EQ(typeOf(node), QStringLiteral("String"));
    node.SetValue(Variant(5));
    EXPECT_EQ(typeOf(node), QStringLiteral("Integer"));
    node.SetAsString(QStringLiteral("5"));
    EXPECT_EQ(typeOf(node), QStringLiteral("String"));
    // The type follows the parts of the number: 43000 has no time and is a Date, 0.5 has no day
    // and is a Time, 43000.25 has both. Zero has neither and counts as a Date, even when set as a
    // time.
    node.SetAsDateTime(43000.0);
    EXPECT_EQ(typeOf(node), QStringLiteral("Date"));
    node.SetAsTime(0.5);
    EXPECT_EQ(typeOf(node), QStringLiteral("Time"));
    node.SetAsTime(0);
    EXPECT_EQ(typeOf(node), QStringLiteral("Date"));
    node.SetAsDateTime(43000.25);
    EXPECT_EQ(typeOf(node), QStringLiteral("DateTime"));
    // A decimal set this way reports Float; the setter does not choose the Decimal type.
    node.SetAsDecimal(1.25);
    EXPECT_EQ(typeOf(node), QStringLiteral("Float"));
    node.SetAsCurrency(Currency::FromDouble(2.5));
    EXPECT_EQ(typeOf(node), QStringLiteral("Currency"));
    node.SetAsBoolean(true);
    EXPECT_EQ(typeOf(node), QStringLiteral("Boolean"));
    node.SetAsBytes(QByteArray("ab"));
    EXPECT_EQ(typeOf(node), QStringLiteral("Blob"));
}

TEST(QelNodeValue, LockedDataTypeStays)
{
    TQelNode node(QStringLiteral("n"));
    node.SetDataType(DataTypeFactory()->GetDataType(QStringLiteral("Date")));
    // Without the lock, storing a text would turn the type into String. Unlocking returns 0 once
    // the only lock is released.
    node.LockDataType();
    node.SetAsString(QStringLiteral("2012-03-04"));
    EXPECT_EQ(typeOf(node), QStringLiteral("Date"));
    EXPECT_EQ(node.AsDate(), QDateToDays(QDate(2012, 3, 4)));
    EXPECT_EQ(node.UnlockDataType(), 0);
}

TEST(QelNodeValue, NullNodesReadAsNeutralValues)
{
    TQelNode node(QStringLiteral("n"));
    // The getters below do not raise on null, so only IsNull tells a null node from one that holds
    // 0 or an empty text.
    EXPECT_TRUE(node.IsNull());
    EXPECT_EQ(node.AsInteger(), 0);
    EXPECT_EQ(node.AsString(), QString());
    EXPECT_FALSE(node.AsBoolean());
    EXPECT_EQ(node.AsDate(), 0);
    EXPECT_EQ(node.AsObject(), nullptr);
}

TEST(QelNodeValue, TextViews)
{
    TQelNode node(QStringLiteral("n"));
    // KB stands for 1024 and MB for 1024 * 1024, so 10MB is 10 * 1048576 = 10485760. The suffix
    // must be in capitals: 2kb raises.
    struct Case
    {
        const char* text;
        int value;
    } sizes[] = {{"10MB", 10485760}, {"2KB", 2048}, {"17", 17}};
    for (const Case& c : sizes) {
        node.SetAsString(QString::fromLatin1(c.text));
        EXPECT_EQ(node.AsInteger(), c.value) << c.text;
    }
    node.SetAsString(QStringLiteral("2kb"));
    EXPECT_THROW(node.AsInteger(), EVariantError);
    // Sizes beyond the range of an integer are refused, not wrapped round.
    node.SetAsString(QStringLiteral("-2048MB"));
    // -2048 * 1048576 is -2147483648, exactly the lowest 32-bit integer, so it is still accepted.
    EXPECT_EQ(node.AsInteger(), INT32_MIN);
    // 2048MB is 2147483648, one above the highest 32-bit integer, and 3000000KB is 3072000000.
    for (const char* text : {"2048MB", "3000000KB", "-2049MB"}) {
        node.SetAsString(QString::fromLatin1(text));
        EXPECT_THROW(node.AsInteger(), EConvertError) << text;
    }

    // Each blank separates, so two in a row give an empty item between them.
    node.SetAsString(QStringLiteral("a b  c"));
    EXPECT_EQ(node.AsStringArray(), (QStringList{"a", "b", "", "c"}));
    node.SetAsStringArray({"x", "y"});
    EXPECT_EQ(node.AsString(), QStringLiteral("x y"));
    // A part is split only if it has exactly one equals sign; z=2=3 is kept whole as a name with
    // an empty value.
    node.SetAsString(QStringLiteral("x=1 y z=2=3"));
    EXPECT_EQ(node.AsPairs(), (TQelPairs{{"x", "1"}, {"y", ""}, {"z=2=3", ""}}));
    node.SetAsString(QStringLiteral("abc"));
    EXPECT_EQ(node.AsChar(), QChar(u'a'));
    // The null character makes the node null; it is not stored as a text of one character.
    node.SetAsChar(QChar());
    EXPECT_TRUE(node.IsNull());

    TQelNode date(QStringLiteral("d"));
    date.SetDataType(DataTypeFactory()->GetDataType(QStringLiteral("Date")));
    date.LockDataType();
    date.SetValue(Variant(QStringLiteral("2012-03-04")));
    EXPECT_EQ(date.AsDate(), QDateToDays(QDate(2012, 3, 4)));
    EXPECT_EQ(date.AsString(), QStringLiteral("2012-03-04"));
}

TEST(QelNodeValue, ObjectsTravelAsHandlesNeverAsAddresses)
{
    auto object = std::make_unique<TObject>();
    TQelNode node(QStringLiteral("n"));
    node.SetAsObject(object.get());
    EXPECT_EQ(node.AsObject(), object.get());
    EXPECT_EQ(typeOf(node), QStringLiteral("Integer")); // the handle is a 64-bit integer
    // The value read must not be the object's address cut down to an integer.
    EXPECT_NE(node.AsInteger(), int(reinterpret_cast<quintptr>(object.get())));
    node.SetAsObject(nullptr);
    EXPECT_TRUE(node.IsNull());
    EXPECT_EQ(node.AsObject(), nullptr);

    node.SetAsObject(object.get());
    // The node still holds the handle after the object is destroyed; reading it has to raise, not
    // return a dangling pointer.
    object.reset();
    EXPECT_THROW(node.AsObject(), EInvalidObjectHandle); // the object is gone
    EXPECT_THROW(DataTypeFactory()->GetDataType(QStringLiteral("Object"))->ValueToObject(Variant(123456789)),
                 EInvalidObjectHandle);
}

TEST(QelNodeValue, ChangeNotification)
{
    CountingNode node;
    node.SetValue(Variant(1));
    // Storing an equal value again does not notify, but going from the number 1 to the text "1"
    // does.
    node.SetValue(Variant(1));
    EXPECT_EQ(node.Changes, 1);
    node.SetValue(Variant(QStringLiteral("1")));
    EXPECT_EQ(node.Changes, 2);
    node.SetToNull(false);
    EXPECT_EQ(node.Changes, 3);
    node.SetToNull(false);
    EXPECT_EQ(node.Changes, 3);
    // Passing true notifies even though the node is already null.
    node.SetToNull(true);
    EXPECT_EQ(node.Changes, 4);
}

TEST(QelNodeValue, Equality)
{
    // The values are equal, but names are compared with their case, so the nodes differ.
    TQelNode a(QStringLiteral("Name"), Variant(1)), b(QStringLiteral("name"), Variant(1));
    EXPECT_FALSE(a.EqualsNode(&b));
    TQelNode c(QStringLiteral("x")), d(QStringLiteral("x"));
    EXPECT_TRUE(c.EqualsNode(&d));
    EXPECT_FALSE(c.EqualsNode(nullptr));
    EXPECT_TRUE(a.EqualsValue(Variant(1.0)));
}

TEST(QelNodeValue, PathGettersAndSetters)
{
    TQelTree tree;
    EXPECT_EQ(tree.GetString(QStringLiteral("missing"), QStringLiteral("def")), QStringLiteral("def"));
    // Creates a and b on the way to c; these stay null and have the String type.
    TQelNode* c = tree.SetString(QStringLiteral("a/b/c"), QStringLiteral("x"));
    EXPECT_EQ(c->GetPath(), QStringLiteral("a/b/c"));
    TQelNode* a = tree.FindNode(QStringLiteral("a"));
    EXPECT_TRUE(a->IsNull());
    EXPECT_EQ(typeOf(*a), QStringLiteral("String"));
    // The default applies only when the node is missing; a node that exists but is null gives an
    // empty text.
    EXPECT_EQ(tree.GetString(QStringLiteral("a"), QStringLiteral("def")), QString());
    // The getter resolves the translation form, so the marks do not reach the caller.
    tree.SetString(QStringLiteral("t"), QStringLiteral("_(Hello)"));
    EXPECT_EQ(tree.GetString(QStringLiteral("t")), QStringLiteral("Hello"));
    // Written out by hand because the message is checked too; the empty path leaves two blanks in
    // it. FAIL is reached only when nothing was raised.
    try {
        tree.SetString(QString(), QStringLiteral("x"));
        FAIL();
    } catch (const EQelError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Node  not found."));
    }
    tree.SetInteger(QStringLiteral("i"), 7);
    tree.SetBoolean(QStringLiteral("b"), true);
    tree.SetFloat(QStringLiteral("f"), 1.5);
    EXPECT_EQ(tree.GetInteger(QStringLiteral("i")), 7);
    EXPECT_TRUE(tree.GetBoolean(QStringLiteral("b")));
    EXPECT_EQ(tree.GetFloat(QStringLiteral("f")), 1.5);
    EXPECT_EQ(tree.GetInteger(QStringLiteral("none"), -3), -3);
}

TEST(QelNodeValue, ChildrenAsStrings)
{
    TQelTree tree;
    TStringList input;
    // The entry y= has no value but still becomes a child, one with an empty text.
    input.SetText(QStringLiteral("x=1\r\ny=\r\n"));
    tree.SetChildrenAsStrings(QStringLiteral("list"), &input);
    TQelNode* list = tree.FindNode(QStringLiteral("list"));
    ASSERT_EQ(list->ChildCount(), 2);
    EXPECT_EQ(typeOf(*list->Children(0)), QStringLiteral("String"));
    EXPECT_EQ(list->Children(0)->AsString(), QStringLiteral("1"));
    EXPECT_EQ(list->Children(1)->AsString(), QString());
    EXPECT_EQ(tree.GetChildrenAsStrings(QStringLiteral("list"), QStringLiteral(";"), QStringLiteral(":")),
              QStringLiteral("x:1;y:"));
    TStringList lines;
    EXPECT_EQ(tree.GetChildrenAsStrings(QStringLiteral("list"), &lines), 2);
    EXPECT_EQ(lines.ToStringList(), (QStringList{"x=1", "y="}));
    EXPECT_EQ(list->GetChildValues(&lines), 2);
    EXPECT_EQ(lines.ToStringList(), (QStringList{"1", ""}));
    // A missing path also empties the list passed in, so no lines of an earlier call are left in
    // it.
    EXPECT_EQ(tree.GetChildrenAsStrings(QStringLiteral("missing"), &lines), 0);
    EXPECT_EQ(lines.Count(), 0);
    EXPECT_EQ(tree.GetChildrenAsPairs(QStringLiteral("list")), (TQelPairs{{"x", "1"}, {"y", ""}}));
    TStringList bad;
    // A line without an equals sign is refused by an assertion and not stored as a name without a
    // value.
    bad.Add(QStringLiteral("novalue"));
    EXPECT_THROW(list->SetChildStrings(&bad), EAssertionFailed);
    EXPECT_THROW(list->SetChildStrings(nullptr), EAssertionFailed);
}
