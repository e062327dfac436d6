/*
 * Checks how fields convert, limit, format and store their values. The fixture creates one table
 * with many kinds of field and leaves a new record open in insert state, so a test can write to
 * fields at once and read them back. Values go in and out as text, numbers, dates, bytes and blob
 * streams, before and after a post. Two tests build tables of their own: one for the rules on
 * field definitions, one for the encoding of memo text.
 */
#include "DbTestSupport.h"

#include "DateUtils.h"
#include "Streams.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

namespace {

class FieldsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DefineTenFields(ds);
        ds.FieldDefs().Add(QStringLiteral("TIMEOF"), TFieldType::ftTime);
        ds.FieldDefs().Add(QStringLiteral("FMT"), TFieldType::ftFMTBcd, 4);
        ds.FieldDefs().Add(QStringLiteral("BYTE"), TFieldType::ftByte);
        ds.FieldDefs().Add(QStringLiteral("VB"), TFieldType::ftVarBytes, 4);
        // The extra definitions have to be in place before this call, which creates the fields
        // from them. The Append after it gives the tests a record they can write to.
        ds.CreateDataSet();
        ds.Append();
    }
    // An unknown name raises an exception instead of giving null, so the result can be used
    // without a check.
    TField* F(const char* name) { return ds.FieldByName(QString::fromLatin1(name)); }
    TClientDataSet ds;
};

} // namespace

// Each kind converts its value to and from text in its own way; a value
// written through a field reads back unchanged.
TEST_F(FieldsTest, TextRoundTripsByKind)
{
    struct Case { const char* field; const char* in; const char* text; };
    // Some values sit at the edge of their type. 9007199254740993 is 2^53 + 1, which a double
    // cannot hold, so BIG must not pass through one. FMT drops zeros that carry no value:
    // -00123.4500 comes back as -123.45.
    const Case cases[] = {
        {"ID", "-42", "-42"},
        {"SMALL", "32767", "32767"},
        {"BIG", "9007199254740993", "9007199254740993"},
        {"FLAG", "true", "True"},
        {"FLAG", "F", "False"},
        {"RATIO", "0.1", "0.1"},
        {"PRICE", "12.5", "12.5"},
        {"AMOUNT", "1234567890123.4567", "1234567890123.4567"},
        {"BORN", "01/02/2024", "01/02/2024"},
        {"STAMP", "01/02/2024 13:45:10", "01/02/2024 13:45:10"},
        {"TIMEOF", "13:45:10", "13:45:10"},
        {"NAME", "città", "città"},
        {"WIDE", "日本語", "日本語"},
        {"NOTES", "line 1\r\nline 2 ✓", "line 1\r\nline 2 ✓"},
        {"FMT", "-00123.4500", "-123.45"},
        {"BYTE", "255", "255"},
    };
    for (const Case& c : cases) {
        F(c.field)->SetAsString(QString::fromUtf8(c.in));
        EXPECT_EQ(F(c.field)->AsString(), QString::fromUtf8(c.text)) << c.field;
    }
    ds.Post();
    // FLAG is written twice, first true and then false. After the post only the second value is
    // left, so its first row could no longer match.
    for (const Case& c : cases)
        if (std::string(c.field) != "FLAG") {
            EXPECT_EQ(F(c.field)->AsString(), QString::fromUtf8(c.text)) << c.field << " after post";
        }
    // The day comes first in the text: 01/02/2024 is the first of February.
    EXPECT_EQ(F("BORN")->AsDateTime(), EncodeDate(2024, 2, 1));
    // Currency counts in ten-thousandths, so 1234567890123.4567 is the raw number
    // 12345678901234567. That is beyond what a double holds exactly, and the check shows that no
    // digit was lost.
    EXPECT_EQ(F("AMOUNT")->AsCurrency(), Currency::FromRaw(12345678901234567));
}

TEST_F(FieldsTest, RefusedValuesLeaveTheFieldAsItWas)
{
    struct Case { const char* field; const char* bad; };
    const Case cases[] = {
        {"ID", "12a"}, {"SMALL", "40000"}, {"BYTE", "-1"}, {"FLAG", "maybe"},
        {"RATIO", "1,2,3"}, {"BORN", "31/02/2024"}, {"FMT", "1e5x"},
    };
    for (const Case& c : cases) {
        // The field is emptied first, so that a null afterwards proves the refused text stored
        // nothing, not even a part such as the 12 of "12a".
        F(c.field)->Clear();
        EXPECT_ANY_THROW(F(c.field)->SetAsString(QString::fromLatin1(c.bad))) << c.field;
        EXPECT_TRUE(F(c.field)->IsNull()) << c.field;
    }
}

TEST_F(FieldsTest, StringsAreCutToTheirSizeAndNullIsDistinct)
{
    F("NAME")->SetAsString(QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    // The size of NAME is 20, so the 26 letters end at t.
    EXPECT_EQ(F("NAME")->AsString(), QStringLiteral("abcdefghijklmnopqrst"));
    // A character of two UTF-16 units is kept whole or left out whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // 19 letters and the two units of the emoji make 21, one too many. A plain cut at 20 would
    // keep half of the pair, so the whole character goes. With 18 letters the total is exactly 20
    // and it stays.
    F("NAME")->SetAsString(QString(19, u'a') + emoji);
    EXPECT_EQ(F("NAME")->AsString(), QString(19, u'a'));
    F("NAME")->SetAsString(QString(18, u'a') + emoji);
    EXPECT_EQ(F("NAME")->AsString(), QString(18, u'a') + emoji);
    EXPECT_TRUE(F("SMALL")->IsNull());
    // A null number reads as 0, so only IsNull tells it from a stored 0. Writing 0 below makes the
    // field not null.
    EXPECT_EQ(F("SMALL")->AsInteger(), 0);
    EXPECT_EQ(F("SMALL")->AsString(), QString());
    EXPECT_TRUE(F("SMALL")->AsVariant().IsNull());
    F("SMALL")->SetAsInteger(0);
    EXPECT_FALSE(F("SMALL")->IsNull());
    // The length is given because the second byte is zero, which would otherwise end the literal
    // after one byte.
    F("VB")->SetAsBytes(QByteArray("\x01\x00\x02", 3));
    EXPECT_EQ(F("VB")->AsBytes(), QByteArray("\x01\x00\x02", 3));
}

TEST_F(FieldsTest, DisplayTextFollowsFormatsAndHandlers)
{
    // The cast relies on ftFloat giving a TFloatField, as the default field classes do.
    auto* ratio = static_cast<TFloatField*>(F("RATIO"));
    ratio->SetAsFloat(1234.5);
    ratio->SetDisplayFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(ratio->DisplayText(), QStringLiteral("1,234.50"));
    // The display format does not touch Text, the form used for editing.
    EXPECT_EQ(ratio->Text(), QStringLiteral("1234.5"));
    auto* id = F("ID");
    id->SetAsInteger(7);
    id->OnGetText = [](TField* f, QString& text, bool display) {
        // The flag tells display from editing, and only the displayed text gets the "#".
        text = display ? QStringLiteral("#") + f->AsString() : f->AsString();
    };
    EXPECT_EQ(id->DisplayText(), QStringLiteral("#7"));
    // Drops the first character, so "#9" becomes 9. SetAsString stores the value directly and does
    // not come back to this handler.
    id->OnSetText = [](TField* f, const QString& text) { f->SetAsString(text.mid(1)); };
    id->SetText(QStringLiteral("#9"));
    EXPECT_EQ(id->AsInteger(), 9);
    auto* born = static_cast<TDateTimeField*>(F("BORN"));
    born->SetAsDateTime(EncodeDate(2024, 12, 25));
    born->SetDisplayFormat(QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(born->DisplayText(), QStringLiteral("2024-12-25"));
    // The case of the letters carries meaning: "(Memo)" stands for a null memo, "(MEMO)" for one
    // that holds text.
    EXPECT_EQ(F("NOTES")->DisplayText(), QStringLiteral("(Memo)"));
    F("NOTES")->SetAsString(QStringLiteral("x"));
    EXPECT_EQ(F("NOTES")->DisplayText(), QStringLiteral("(MEMO)"));
    // Until a label is set, the field name serves as one.
    EXPECT_EQ(F("NAME")->DisplayLabel(), QStringLiteral("NAME"));
    F("NAME")->SetDisplayLabel(QStringLiteral("Name"));
    EXPECT_EQ(F("NAME")->DisplayName(), QStringLiteral("Name"));
}

TEST_F(FieldsTest, DatesBeforeTheEpochKeepTheirTimeOfDay)
{
    // The whole part counts days from 30 December 1899 and the fraction is the time of day,
    // counted forward even when the number is negative. So -1.25 is one day back at a quarter of a
    // day, not a day and a quarter back.
    const TDateTime moment = -1.25; // 29 December 1899, 06:00
    F("STAMP")->SetAsDateTime(moment);
    EXPECT_DOUBLE_EQ(F("STAMP")->AsDateTime(), moment);
    F("STAMP")->SetAsDateTime(45000.75);
    EXPECT_DOUBLE_EQ(F("STAMP")->AsDateTime(), 45000.75);
    F("TIMEOF")->SetAsDateTime(0.5);
    EXPECT_DOUBLE_EQ(F("TIMEOF")->AsDateTime(), 0.5);
}

TEST(FieldDefs, CreateFieldsWithTheirSizesAndFlags)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("A"), TFieldType::ftString, 7, true);
    ds.FieldDefs().Add(QStringLiteral("B"), TFieldType::ftBCD, 2);
    // Names are compared without regard to case, so "a" is a duplicate of "A".
    EXPECT_THROW(ds.FieldDefs().Add(QStringLiteral("a"), TFieldType::ftInteger), EDatabaseError);
    EXPECT_THROW(ds.FieldDefs().Add(QString(), TFieldType::ftInteger), EDatabaseError);
    ds.CreateDataSet();
    // The two refused definitions left nothing behind. The count also guards the indexes used
    // below.
    ASSERT_EQ(ds.FieldCount(), 2);
    EXPECT_EQ(ds.Fields()[0]->Size(), 7);
    EXPECT_TRUE(ds.Fields()[0]->Required());
    // FieldNo counts from 1, while the position in Fields() counts from 0.
    EXPECT_EQ(ds.Fields()[0]->FieldNo(), 1);
    EXPECT_EQ(ds.Fields()[1]->Size(), 2);
    EXPECT_EQ(ds.FieldDefs().Find(QStringLiteral("b"))->DataType(), TFieldType::ftBCD);
    EXPECT_THROW(ds.FieldDefs().Find(QStringLiteral("C")), EDatabaseError);
    EXPECT_THROW(ds.FieldByName(QStringLiteral("C")), EDatabaseError);
}

TEST_F(FieldsTest, BlobStreamsReadAndWriteTheActiveRecord)
{
    TField* notes = F("NOTES");
    {
        // The inner block destroys the stream before the field is read, so the check sees the
        // finished value.
        std::unique_ptr<TStream> s = ds.CreateBlobStream(notes, TBlobStreamMode::bmWrite);
        const QString text = QStringLiteral("ab");
        // The length is in bytes: two characters of two bytes each.
        s->WriteBuffer(text.utf16(), 4);
    }
    EXPECT_EQ(notes->AsString(), QStringLiteral("ab"));
    {
        std::unique_ptr<TStream> s = ds.CreateBlobStream(notes, TBlobStreamMode::bmReadWrite);
        // This mode keeps the existing text, so writing at the end appends to it. Without the seek
        // the new character would not land behind "ab".
        s->Seek(0, TSeekOrigin::soEnd);
        s->WriteBuffer(QStringLiteral("c").utf16(), 2);
    }
    EXPECT_EQ(notes->AsString(), QStringLiteral("abc"));
    F("ID")->SetAsInteger(1);
    ds.Post();
    {
        std::unique_ptr<TStream> s = ds.CreateBlobStream(notes, TBlobStreamMode::bmRead);
        // Three characters at two bytes each. Reading works after the post, while writing needs
        // edit or insert mode.
        EXPECT_EQ(s->Size(), 6);
        EXPECT_THROW(s->Write("x", 1), EWriteError);
    }
    // Caught by hand because the message is compared as well as the type.
    try {
        ds.CreateBlobStream(notes, TBlobStreamMode::bmWrite);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Dataset not in edit or insert mode"));
    }
    ds.Edit();
    notes->SetReadOnly(true);
    // The data set is in edit mode here, so the refusal comes from the read-only field alone.
    EXPECT_THROW(ds.CreateBlobStream(notes, TBlobStreamMode::bmWrite), EDatabaseError);
    notes->SetReadOnly(false);
    notes->Clear();
    EXPECT_TRUE(notes->IsNull());
    ds.Cancel();
    // Cancelling the edit also takes back the cleared memo.
    EXPECT_EQ(notes->AsString(), QStringLiteral("abc"));
}

// Memo and wide memo fields hold their text as UTF-16 code units, the form
// every data set hands text blobs over in; the text survives the data
// packets in both formats.
TEST(MemoFieldsTest, TextIsHeldAsUtf16CodeUnits)
{
    const QString text = QStringLiteral("Perch\u00e9 \u20ac\r\nselect 1 \U0001F600");
    QByteArray units;
    for (QChar c : text) {
        // Low byte first: the euro sign, U+20AC, becomes AC 20. The emoji takes two units and so
        // four bytes.
        units.append(char(c.unicode() & 0xFF));
        units.append(char(c.unicode() >> 8));
    }
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("MEMO"), TFieldType::ftMemo);
    ds.FieldDefs().Add(QStringLiteral("WIDE"), TFieldType::ftWideMemo);
    ds.CreateDataSet();
    TField* memo = ds.FieldByName(QStringLiteral("MEMO"));
    TField* wide = ds.FieldByName(QStringLiteral("WIDE"));
    EXPECT_TRUE(dynamic_cast<TMemoField*>(memo) && !dynamic_cast<TWideMemoField*>(memo));
    EXPECT_TRUE(dynamic_cast<TWideMemoField*>(wide));
    ds.Append();
    // One field is written as bytes and read as text, the other the opposite way, so both
    // conversions are checked against the same data.
    memo->SetAsBytes(units);
    wide->SetAsString(text);
    EXPECT_EQ(memo->AsString(), text);
    EXPECT_EQ(wide->AsBytes(), units);
    EXPECT_EQ(memo->AsVariant().ToString(), text);
    ds.Post();
    for (const TDataPacketFormat format : {TDataPacketFormat::dfBinary, TDataPacketFormat::dfXMLUTF8}) {
        TClientDataSet copy;
        // The copy has no definitions of its own and takes its fields from the packet.
        copy.LoadFromBytes(ds.SaveToBytes(format));
        EXPECT_EQ(copy.FieldByName(QStringLiteral("MEMO"))->AsString(), text) << int(format);
        EXPECT_EQ(copy.FieldByName(QStringLiteral("WIDE"))->AsBytes(), units) << int(format);
    }
}
