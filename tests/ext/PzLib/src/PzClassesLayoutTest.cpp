/*
 * Pins the text form of a layout: how lines parse into items, how items are written back, and how
 * a layout is generated from a dataset's fields. Two local field classes publish EditCaption
 * through their class info, AddField attaches them to a client dataset, and the layout looks the
 * property up by name. A written line holds name, width, top, left, height, quoted caption,
 * caption position, caption width and alignment, whereas AddLayoutInfo takes top and left before
 * width. The tests at the end follow the lifetime of objects held in object lists and the parsing
 * of label positions.
 */
#include "PzClasses.h"

#include "ClientDataSet.h"
#include "Exceptions.h"
#include "Fields.h"
#include "PzMultiLanguage.h"
#include "Reflection.h"

#include <gtest/gtest.h>

namespace {

// A string field with the caption property that the library's own field
// classes publish.
class TCaptionedStringField : public TStringField
{
    // The macro has to declare ClassInfo, which is defined outside the class below.
    TAVORIN_CLASS_INFO

public:
    const QString& EditCaption() const { return FEditCaption; }
    void SetEditCaption(const QString& v) { FEditCaption = v; }

private:
    QString FEditCaption;
};

const TClassInfo& TCaptionedStringField::ClassInfo()
{
    // Built once, on the first call, so the returned reference stays valid for later callers. The
    // property name must match the text the tests pass to the layout, or the caption falls back to
    // DisplayLabel.
    static const TClassInfo info(TClassInfoBuilder<TCaptionedStringField>("TCaptionedStringField")
                                     .Parent<TStringField>()
                                     .Property("EditCaption", &TCaptionedStringField::EditCaption,
                                               &TCaptionedStringField::SetEditCaption));
    return info;
}

// Boolean counterpart with the same property. It is needed because generated layouts with top
// labels place boolean fields on a different row from string fields.
class TCaptionedBooleanField : public TBooleanField
{
    TAVORIN_CLASS_INFO

public:
    const QString& EditCaption() const { return FEditCaption; }
    void SetEditCaption(const QString& v) { FEditCaption = v; }

private:
    QString FEditCaption;
};

const TClassInfo& TCaptionedBooleanField::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TCaptionedBooleanField>("TCaptionedBooleanField")
                                     .Parent<TBooleanField>()
                                     .Property("EditCaption", &TCaptionedBooleanField::EditCaption,
                                               &TCaptionedBooleanField::SetEditCaption));
    return info;
}

// Creates a field of class F, names it, then attaches it to the dataset. The order of the calls is
// the order in which CreateLayoutFromDataSet meets the fields.
template <class F>
void AddField(TDataSet& ds, const QString& name, const QString& caption = QStringLiteral("Caption"))
{
    auto* field = new F;
    field->SetFieldName(name);
    // A plain TBooleanField has no SetEditCaption, so the call must be discarded at compile time;
    // an ordinary if would not compile for that class. TCaptionedBooleanField is a different type
    // and still gets its caption.
    if constexpr (!std::is_same_v<F, TBooleanField>)
        field->SetEditCaption(caption);
    field->SetDataSet(&ds);
}

class PzLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The module must be running before the language is chosen. English is fixed because the
        // tests compare error messages word for word.
        StartPzMultiLanguage();
        SetCurrentLanguage(TAppLanguage::mlEnglish);
    }
    void TearDown() override { FinishPzMultiLanguage(); }
};

// Ends each line with CR LF, the last one included, since Text() ends its last line the same way.
QString Lines(std::initializer_list<const char*> lines)
{
    QString text;
    for (const char* line : lines)
        text += QString::fromLatin1(line) + QStringLiteral("\r\n");
    return text;
}

} // namespace

// Seven fields give five lines, because names ending in UpdateTimeStamp are left out whatever
// their case or prefix. Code starts a row with top +1 and left 0, the boolean Active gets +0, and
// Customer.Description gets top -1 and left +1, which puts it beside Customer.Id.
TEST_F(PzLayoutTest, GeneratedExampleWithTopLabels)
{
    TClientDataSet ds;
    AddField<TCaptionedStringField>(ds, QStringLiteral("Code"));
    AddField<TCaptionedBooleanField>(ds, QStringLiteral("Active"));
    AddField<TCaptionedStringField>(ds, QStringLiteral("Customer.Id"));
    AddField<TCaptionedStringField>(ds, QStringLiteral("Customer.Description"));
    AddField<TCaptionedStringField>(ds, QStringLiteral("Notes"));
    AddField<TCaptionedStringField>(ds, QStringLiteral("Customer.UpdateTimeStamp"));
    AddField<TCaptionedStringField>(ds, QStringLiteral("updatetimestamp"));

    TPzCustomLayout layout;
    layout.CreateLayoutFromDataSet(&ds, TPzXLabelPosition::lpTopLeft, QStringLiteral("EditCaption"),
                                   TAlignment::taLeftJustify, 25);
    const QString expected = Lines({
        R"(Code|-1|+1|0|-1|"EditCaption"|TopLeft|25|LeftJustify)",
        R"(Active|-1|+0|0|-1|"EditCaption"|TopLeft|25|LeftJustify)",
        R"(Customer.Id|-1|+1|0|-1|"EditCaption"|TopLeft|25|LeftJustify)",
        R"(Customer.Description|-1|-1|+1|-1|"EditCaption"|TopLeft|25|LeftJustify)",
        R"(Notes|-1|+1|0|-1|"EditCaption"|TopLeft|25|LeftJustify)",
    });
    EXPECT_EQ(layout.Text().toStdString(), expected.toStdString());
    ASSERT_EQ(layout.ItemCount(), 5);

    // Parsed back and written again, the text is the same.
    TPzCustomLayout copy;
    // Top and Left travel as strings, so the sign in "+0" or "+1" survives the round trip; as
    // integers, "+1" and "1" could not be told apart.
    for (int i = 0; i < layout.ItemCount(); ++i) {
        const TPzLayoutInfo* item = layout.GetLayoutItem(i);
        copy.AddLayoutInfo(item->FieldName, item->Top, item->Left, item->Width, item->Height, item->Caption,
                           item->CaptionPosition, item->CaptionWidth, item->CaptionAlignment);
    }
    EXPECT_EQ(copy.Text(), expected);
    // The lookup ignores case. The index it reports counts from one, so the second item has 2,
    // while GetLayoutItem counts from zero.
    const TPzLayoutInfo* active = layout.GetLayoutInfo(QStringLiteral("ACTIVE"));
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->index, 2);
    EXPECT_EQ(active->Top, QStringLiteral("+0"));
    EXPECT_EQ(active->Width, -1);
    EXPECT_EQ(active->CaptionAlignment, TAlignment::taLeftJustify);
}

// With side labels the left position makes room for the caption: 20 for Code, and 2 more for each
// dot in the name, so Customer.Name gets 22.
TEST_F(PzLayoutTest, GeneratedExampleWithSideLabels)
{
    TClientDataSet ds;
    AddField<TCaptionedStringField>(ds, QStringLiteral("Code"));
    AddField<TCaptionedStringField>(ds, QStringLiteral("Customer.Name"));
    AddField<TCaptionedStringField>(ds, QStringLiteral("Customer.Description"));
    AddField<TCaptionedStringField>(ds, QStringLiteral("Order.Customer.Name"));
    AddField<TCaptionedStringField>(ds, QStringLiteral("Plain"), QString());

    TPzCustomLayout layout;
    layout.CreateLayoutFromFieldList(&ds, QStringLiteral("Code;Customer.Name;Customer.Description;Missing"),
                                     QLatin1Char(';'), TPzXLabelPosition::lpLeftTop, QStringLiteral("EditCaption"),
                                     TAlignment::taRightJustify, 20);
    // "Missing" names no field and is dropped without an error. The description keeps an empty
    // caption of width 0. Right justification is the default, so no line ends with it.
    const QString expected = Lines({
        R"(Code|-1|+0|20|-1|"EditCaption"|LeftTop|20)",
        R"(Customer.Name|-1|+0|22|-1|"EditCaption"|LeftTop|20)",
        R"(Customer.Description|-1|-1|+1|-1|""|LeftTop|0)",
    });
    EXPECT_EQ(layout.Text(), expected);

    // Two dots, side labels: caption width + 4; an empty caption property
    // falls back to DisplayLabel.
    layout.CreateLayoutFromFieldList(&ds, QStringLiteral("Code Order.Customer.Name,Plain"), QLatin1Char(','),
                                     TPzXLabelPosition::lpLeftTop, QStringLiteral("EditCaption"),
                                     TAlignment::taRightJustify, 20);
    // The separator was a comma, yet the space after Code split the list as well. The new lines
    // replace those of the call before instead of being added to them.
    EXPECT_EQ(layout.Text(), Lines({R"(Code|-1|+0|20|-1|"EditCaption"|LeftTop|20)",
                                    R"(Order.Customer.Name|-1|+0|24|-1|"EditCaption"|LeftTop|20)",
                                    R"(Plain|-1|+0|20|-1|"DisplayLabel"|LeftTop|20)"}));

    // A list in which no name matches a field empties the layout, unlike a dataset that has no
    // fields at all.
    layout.CreateLayoutFromFieldList(&ds, QStringLiteral("x;y"), QLatin1Char(';'), TPzXLabelPosition::lpLeftTop,
                                     QStringLiteral("EditCaption"), TAlignment::taRightJustify, 20);
    EXPECT_TRUE(layout.isEmpty());
    EXPECT_EQ(layout.Count(), 0);
}

// A dataset without fields and a null dataset both leave the text alone, so a caller can't rely on
// the call to clear an old layout.
TEST_F(PzLayoutTest, EmptyDataSetKeepsThePreviousLayout)
{
    TClientDataSet empty;
    TPzCustomLayout layout;
    layout.Add(QStringLiteral("Group"));
    layout.CreateLayoutFromDataSet(&empty, TPzXLabelPosition::lpTopLeft, QStringLiteral("EditCaption"),
                                   TAlignment::taLeftJustify, 25);
    layout.CreateLayoutFromDataSet(nullptr, TPzXLabelPosition::lpTopLeft, QStringLiteral("EditCaption"),
                                   TAlignment::taLeftJustify, 25);
    EXPECT_EQ(layout.Text(), QStringLiteral("Group\r\n"));
    EXPECT_EQ(layout.ItemCount(), 1);
}

TEST_F(PzLayoutTest, WritingLines)
{
    struct Case
    {
        const char* FieldName; const char* Top; const char* Left; int Width; int Height; const char* Caption;
        TPzXLabelPosition Position; int CaptionWidth; TAlignment Alignment; const char* Line;
    };
    using enum TPzXLabelPosition;
    using enum TAlignment;
    // With zero sizes and both positions "0" the name stands alone, and caption, position and
    // alignment are lost. The test is on the text, so "+0" is enough to force the long form. A
    // height of 0 is left out, and quotes inside a caption are not doubled. Trailing defaults
    // (TopLeft, -1, RightJustify) are dropped, but a later value that differs brings back those
    // before it: Center alone gives TopLeft|-1|Center.
    const Case cases[] = {
        {"Code", "0", "0", 0, 0, "x", lpRightBottom, 7, taCenter, "Code"},
        {"Code", "+0", "0", 0, 0, "", lpTopLeft, -1, taRightJustify, "Code|0|+0|0|\"\""},
        {"Code", "1", "2", 10, 3, "A \"b\"", lpTopLeft, -1, taRightJustify, "Code|10|1|2|3|\"A \"b\"\""},
        {"Code", "1", "2", 10, 0, "C", lpTopLeft, 5, taRightJustify, "Code|10|1|2|\"C\"|TopLeft|5"},
        {"Code", "1", "2", 10, 0, "C", lpTopLeft, -1, taCenter, "Code|10|1|2|\"C\"|TopLeft|-1|Center"},
        {"Code", "1", "2", 10, 0, "C", lpBottomRight, -1, taRightJustify, "Code|10|1|2|\"C\"|BottomRight"},
    };
    for (const Case& c : cases) {
        // Names the failing row in the test output, as the checks are shared by the whole table.
        SCOPED_TRACE(c.Line);
        TPzCustomLayout layout;
        layout.AddLayoutInfo(c.FieldName, c.Top, c.Left, c.Width, c.Height, c.Caption, c.Position, c.CaptionWidth,
                             c.Alignment);
        EXPECT_EQ(layout.Text(), QString::fromLatin1(c.Line) + QStringLiteral("\r\n"));
    }
}

// Zeros would normally shorten the line to its name; without a name it is written in full, and
// reading that line back raises.
TEST_F(PzLayoutTest, AnEmptyFieldNameIsWrittenInFullAndDoesNotReadBack)
{
    TPzCustomLayout layout;
    layout.Add(QStringLiteral("A"));
    EXPECT_THROW(layout.AddLayoutInfo(QString(), QStringLiteral("0"), QStringLiteral("0"), 0, 0, QStringLiteral("x"),
                                      TPzXLabelPosition::lpTopLeft, -1, TAlignment::taRightJustify),
                 EPropertyError);
    // The rejected line stays in the text although it has no item, so after this error the text
    // holds two lines and the list one item.
    EXPECT_EQ(layout.Text(), QStringLiteral("A\r\n|0|0|0|\"x\"\r\n"));
    EXPECT_EQ(layout.ItemCount(), 1);
}

TEST_F(PzLayoutTest, ReadingLines)
{
    struct Case
    {
        const char* Line; const char* FieldName; const char* Top; const char* Left; int Width; int Height;
        const char* Caption; TPzXLabelPosition Position; int CaptionWidth; TAlignment Alignment; bool Group;
    };
    using enum TPzXLabelPosition;
    using enum TAlignment;
    // Quoting marks the caption, so it may follow the width directly, as in Code|5|"Cap", and top
    // and left stay empty. Bars split even inside quotes: "C|D" breaks in two and the caption is
    // lost. Numbers may have spaces around them, names of positions ignore case, and surplus parts
    // are ignored. An unknown alignment becomes LeftJustify, while a missing one is RightJustify.
    const Case cases[] = {
        {"Title", "Title", "", "", 0, 0, "", lpTopLeft, -1, taRightJustify, true},
        {"Code|0|0|0", "Code", "0", "0", 0, 0, "", lpTopLeft, -1, taRightJustify, true},
        {"Code|0|+1|0", "Code", "+1", "0", 0, 0, "", lpTopLeft, -1, taRightJustify, false},
        {"Code|0|+0|00", "Code", "+0", "00", 0, 0, "", lpTopLeft, -1, taRightJustify, true},
        {"Code|5|\"Cap\"", "Code", "", "", 5, 0, "Cap", lpTopLeft, -1, taRightJustify, false},
        {"Code| 5 |1|2| 3 |\"C|D\"", "Code", "1", "2", 5, 3, "", lpTopLeft, -1, taRightJustify, false},
        {"Code|5|1|2|\"C\"|leftmiddle| 9 |center|extra", "Code", "1", "2", 5, 0, "C", lpLeftMiddle, 9, taCenter,
         false},
        {"Code|5|1|2|\"C\"|Nowhere|9|Sideways", "Code", "1", "2", 5, 0, "C", lpTopLeft, 9, taLeftJustify, false},
        {"Code|5|1|2|\"C\"|RightTop", "Code", "1", "2", 5, 0, "C", lpRightTop, -1, taRightJustify, false},
        {"Code|5|1|2|3|\"", "Code", "1", "2", 5, 3, "", lpTopLeft, -1, taRightJustify, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        TPzLayoutInfo item(4, QString::fromLatin1(c.Line));
        EXPECT_EQ(item.index, 4);
        EXPECT_EQ(item.FieldName, QString::fromLatin1(c.FieldName));
        EXPECT_EQ(item.Top, QString::fromLatin1(c.Top));
        EXPECT_EQ(item.Left, QString::fromLatin1(c.Left));
        EXPECT_EQ(item.Width, c.Width);
        EXPECT_EQ(item.Height, c.Height);
        EXPECT_EQ(item.Caption, QString::fromLatin1(c.Caption));
        EXPECT_EQ(item.CaptionPosition, c.Position);
        EXPECT_EQ(item.CaptionWidth, c.CaptionWidth);
        EXPECT_EQ(item.CaptionAlignment, c.Alignment);
        // Here the zeros are compared as numbers, so "+0" and "00" still make a group line,
        // although the writer treats "+0" as a reason for the long form.
        EXPECT_EQ(item.IsGroupLine(), c.Group);
    }
}

TEST_F(PzLayoutTest, BadLinesRaise)
{
    // The name may not be empty, and at most one number, the height, may stand between left and
    // the caption. In Code|5|1|2|3|4 the 4 stands where a quoted caption is expected.
    const char* definitionErrors[] = {"", "|5|1|2|\"C\"", "Code|5|1|2|3|4", "Code|5|1|2|3|4|\"C\""};
    for (const char* line : definitionErrors) {
        SCOPED_TRACE(line);
        try {
            TPzLayoutInfo item(1, QString::fromLatin1(line));
            // FAIL records the failure and returns from the test; it doesn't throw, so the handler
            // below can't mistake it for the expected error.
            FAIL() << "no error";
        } catch (const EPropertyError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Error in layouts field definition"));
        }
    }
    // A part that should be a number raises the conversion error, not the definition error, so
    // callers have to handle both classes.
    EXPECT_THROW(TPzLayoutInfo(1, QStringLiteral("Code|wide|1|2")), EConvertError);
    EXPECT_THROW(TPzLayoutInfo(1, QStringLiteral("Code|5|1|2|tall")), EConvertError);
    EXPECT_THROW(TPzLayoutInfo(1, QStringLiteral("Code|5|\"C\"|TopLeft|x")), EConvertError);
    // Top is kept as text, and a value that is no number has raised by the time IsGroupLine is
    // done.
    EXPECT_THROW(TPzLayoutInfo(1, QStringLiteral("Code|0|top|0")).IsGroupLine(), EConvertError);
    // Eight parts plus 93 make 101, the longest line accepted; one more part makes 102 and raises.
    QString tooMany = QStringLiteral("Code|1|2|3|\"C\"|TopLeft|5|Center");
    for (int i = 0; i < 93; ++i)
        tooMany += QStringLiteral("|x");
    EXPECT_NO_THROW(TPzLayoutInfo(1, tooMany));
    EXPECT_THROW(TPzLayoutInfo(1, tooMany + QStringLiteral("|x")), EPropertyError);
}

TEST_F(PzLayoutTest, ABadTextRaisesWithItsLineAndKeepsTheItemsBeforeIt)
{
    TPzCustomLayout layout;
    try {
        layout.SetText(QStringLiteral("A\r\n\r\nB|5|\"x\"\r\n|bad\r\nC\r\n"));
        FAIL() << "no error";
    } catch (const EPropertyError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error in layouts field definition (line 4: |bad)"));
    }
    // Parsing stops at the bad line: A and B remain, and C after it is never turned into an item.
    EXPECT_EQ(layout.ItemCount(), 2);
    EXPECT_EQ(layout.GetLayoutItem(1)->FieldName, QStringLiteral("B"));

    try {
        layout.SetText(QStringLiteral("A|x|1|1\r\n"));
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        // The class of the error is kept when the line is added to it. Just the ending is
        // compared, since the start is the conversion's own text.
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral(" (line 1: A|x|1|1)"))) << e.Message().toStdString();
    }
}

TEST_F(PzLayoutTest, ItemsFollowEveryChangeOfTheText)
{
    TPzCustomLayout layout;
    layout.SetText(QStringLiteral("A\r\n\r\nb|1|2|3|\"x\"\r\nB\r\n"));
    EXPECT_EQ(layout.Count(), 4);
    ASSERT_EQ(layout.ItemCount(), 3);
    // B is on the fourth line but is the third item: index counts items, not lines, so blank lines
    // shift the two apart.
    EXPECT_EQ(layout.GetLayoutItem(2)->index, 3);
    // Names "b" and "B" are equal for the lookup, and the later one wins: the first has index 2,
    // the result has 3.
    EXPECT_EQ(layout.GetLayoutInfo(QStringLiteral("b"))->index, 3);
    // One past the end gives null, while a negative position raises, so a caller may loop until
    // null but must not go below zero.
    EXPECT_EQ(layout.GetLayoutItem(3), nullptr);
    EXPECT_THROW(layout.GetLayoutItem(-1), EListError);
    EXPECT_EQ(layout.GetLayoutInfo(QStringLiteral("none")), nullptr);

    // The items must be current even inside an update block: after Delete(0), "A" is already gone
    // from the count before EndUpdate runs.
    layout.BeginUpdate();
    layout.Delete(0);
    EXPECT_EQ(layout.ItemCount(), 2);
    layout.Insert(0, QStringLiteral("Z"));
    layout.EndUpdate();
    EXPECT_EQ(layout.GetLayoutItem(0)->FieldName, QStringLiteral("Z"));
    layout.SetStrings(0, QStringLiteral("Y"));
    EXPECT_EQ(layout.GetLayoutItem(0)->FieldName, QStringLiteral("Y"));

    TStringList source;
    source.Add(QStringLiteral("Q"));
    source.Add(QStringLiteral("R|1|2|3"));
    // Assign replaces the old lines. For "R|1|2|3" the parts after the name are width 1, top 2 and
    // left 3.
    layout.Assign(&source);
    ASSERT_EQ(layout.ItemCount(), 2);
    EXPECT_EQ(layout.GetLayoutItem(1)->Left, QStringLiteral("3"));
    layout.Clear();
    EXPECT_TRUE(layout.isEmpty());
}

namespace {

// Counts its living instances in a variable of the caller, which must outlive them because the
// destructor writes to it.
class TCounted : public TObject
{
public:
    explicit TCounted(int& alive) : FAlive(alive) { ++FAlive; }
    ~TCounted() override { --FAlive; }

private:
    int& FAlive;
};

} // namespace

TEST(PzObjectLists, OwnAndFreeTheirObjects)
{
    int alive = 0;
    {
        TPzObjectList list;
        list.Add(new TCounted(alive));
        auto* kept = new TCounted(alive);
        list.Add(kept);
        // Delete takes the object out without freeing it, so the caller must. Of the two objects
        // one is left, and the next Add makes it two again.
        list.Delete(1);
        delete kept;
        list.Add(new TCounted(alive));
        EXPECT_EQ(alive, 2);
        list.Clear();
        EXPECT_EQ(alive, 0);
        // Left in the list on purpose, so that the count after the block shows the destructor
        // freeing it.
        list.Add(new TCounted(alive));
    }
    EXPECT_EQ(alive, 0);
    {
        TPzObjectStringList list;
        // Sorted before anything is added, so "a" goes in front of "b" although it comes second.
        // FindObject goes by the text and gives null for an unknown one.
        list.SetSorted(true);
        list.AddObject(QStringLiteral("b"), new TCounted(alive));
        auto* a = new TCounted(alive);
        list.AddObject(QStringLiteral("a"), a);
        EXPECT_EQ(list.FindObject(QStringLiteral("a")), a);
        EXPECT_EQ(list.FindObject(QStringLiteral("c")), nullptr);
    }
    EXPECT_EQ(alive, 0);
    // A plain string list doesn't free its objects, so the helper does it and also empties the
    // list. It copes with an entry that has no object, and with a null list.
    TStringList plain;
    plain.AddObject(QStringLiteral("x"), new TCounted(alive));
    plain.Add(QStringLiteral("y"));
    FreeStringsObjects(&plain);
    FreeStringsObjects(nullptr);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(plain.Count(), 0);
}

TEST(PzLabelPositions, Groups)
{
    using enum TPzXLabelPosition;
    EXPECT_TRUE(IsTopLabelPosition(lpTopRight));
    EXPECT_FALSE(IsTopLabelPosition(lpBottomLeft));
    EXPECT_TRUE(IsBottomLabelPosition(lpBottomRight));
    EXPECT_FALSE(IsTopOrBottomLabelPosition(lpLeftTop));
    EXPECT_EQ(StrToLabelPosition(QStringLiteral("RIGHTBOTTOM")), lpRightBottom);
    EXPECT_EQ(StrToCaptionAlignment(QStringLiteral("rightjustify")), TAlignment::taRightJustify);
}

// A string field in first place would start at +1. The plain boolean class has no EditCaption, so
// the caption falls back to DisplayLabel, and the caption width of -1 and right justification are
// left out.
TEST_F(PzLayoutTest, ABooleanFieldFirstWithTopLabelsStaysOnRowZero)
{
    TClientDataSet ds;
    AddField<TBooleanField>(ds, QStringLiteral("Active"));
    TPzCustomLayout layout;
    layout.CreateLayoutFromDataSet(&ds, TPzXLabelPosition::lpTopCenter, QStringLiteral("EditCaption"),
                                   TAlignment::taRightJustify, -1);
    EXPECT_EQ(layout.Text(), QStringLiteral("Active|-1|+0|0|-1|\"DisplayLabel\"|TopCenter\r\n"));
}
