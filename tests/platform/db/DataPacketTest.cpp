/*
 * Checks the packets in which a client data set saves its records, field definitions, index
 * definitions and pending changes: UTF-8 XML, 1252 XML and binary. FillAllTypes builds the richest
 * data set; the main check saves it, loads the bytes into a second set and expects that set to
 * save to the same bytes. Hand-written packets then test the reader by itself, with accepted and
 * refused forms. Where a set or file already has content, a failed load or save must leave it as
 * it was.
 */
#include "DbTestSupport.h"

#include "CodePage1252.h"
#include "DataPacket.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "Streams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// TAVORIN_TEST_DATA has to be a macro for a string literal, because it is joined to the text
// beside it at compile time.
QString DataFile(const char* name)
{
    return QStringLiteral(TAVORIN_TEST_DATA "/db/") + QString::fromLatin1(name);
}

// Every type a packet holds, with nulls, text outside Windows-1252 and a
// pending change log (an insert, two modifications of one row, a delete).
void FillAllTypes(TClientDataSet& ds)
{
    // The size counts characters or bytes for text and byte fields, but digits after the point for
    // BCD and FMT, whose values below have 4 and 6 of them.
    struct Def { const char* name; TFieldType type; int size; };
    const Def defs[] = {
        {"S", TFieldType::ftString, 12},        {"FC", TFieldType::ftFixedChar, 3},
        {"W", TFieldType::ftWideString, 12},    {"FW", TFieldType::ftFixedWideChar, 2},
        {"G", TFieldType::ftGuid, 38},          {"I2", TFieldType::ftSmallint, 0},
        {"I4", TFieldType::ftInteger, 0},       {"AI", TFieldType::ftAutoInc, 0},
        {"I8", TFieldType::ftLargeint, 0},      {"I1", TFieldType::ftShortint, 0},
        {"U1", TFieldType::ftByte, 0},          {"U2", TFieldType::ftWord, 0},
        {"U4", TFieldType::ftLongWord, 0},      {"B", TFieldType::ftBoolean, 0},
        {"F", TFieldType::ftFloat, 0},          {"C", TFieldType::ftCurrency, 0},
        {"X", TFieldType::ftExtended, 0},       {"R4", TFieldType::ftSingle, 0},
        {"BCD", TFieldType::ftBCD, 4},          {"FMT", TFieldType::ftFMTBcd, 6},
        {"D", TFieldType::ftDate, 0},           {"T", TFieldType::ftTime, 0},
        {"DT", TFieldType::ftDateTime, 0},      {"TS", TFieldType::ftTimeStamp, 0},
        {"BY", TFieldType::ftBytes, 3},         {"VB", TFieldType::ftVarBytes, 5},
        {"BL", TFieldType::ftBlob, 0},          {"M", TFieldType::ftMemo, 0},
        {"GR", TFieldType::ftGraphic, 0},       {"FM", TFieldType::ftFmtMemo, 0},
        {"WM", TFieldType::ftWideMemo, 0},      {"OC", TFieldType::ftOraClob, 0},
        {"OI", TFieldType::ftOraInterval, 8},
    };
    // I4 alone gets true as the last argument, and each row posted here gives it a value.
    for (const Def& d : defs)
        ds.FieldDefs().Add(QString::fromLatin1(d.name), d.type, d.size, std::string(d.name) == "I4");
    // Precision counts the digits on both sides of the point and has to be set before
    // CreateDataSet builds the fields. The BCD value below needs 16 of its 18 digits, the FMT
    // value 26 of 30.
    ds.FieldDefs().Items(ds.FieldDefs().IndexOf(QStringLiteral("BCD")))->SetPrecision(18);
    ds.FieldDefs().Items(ds.FieldDefs().IndexOf(QStringLiteral("FMT")))->SetPrecision(30);
    ds.CreateDataSet();
    auto set = [&](const char* f, const QString& v) { ds.FieldByName(QString::fromLatin1(f))->SetAsString(v); };
    ds.Append();
    set("S", QStringLiteral("città <&>\"'"));
    set("FC", QStringLiteral("abc"));
    set("W", QStringLiteral("Łódź 日本 😀"));
    set("FW", QStringLiteral("€ł"));
    set("G", QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
    // Several integers sit at the edge of their type: -32768 and -128 are the lowest signed 16-bit
    // and 8-bit values, 255 and 65535 the highest unsigned ones.
    ds.FieldByName(QStringLiteral("I2"))->SetAsInteger(-32768);
    ds.FieldByName(QStringLiteral("I4"))->SetAsInteger(1);
    ds.FieldByName(QStringLiteral("AI"))->SetAsInteger(7);
    // This is -(2^53 + 1), which a double cannot represent, so a detour through floating point
    // would change the last digit.
    ds.FieldByName(QStringLiteral("I8"))->SetAsLargeInt(-9007199254740993LL);
    ds.FieldByName(QStringLiteral("I1"))->SetAsInteger(-128);
    ds.FieldByName(QStringLiteral("U1"))->SetAsInteger(255);
    ds.FieldByName(QStringLiteral("U2"))->SetAsInteger(65535);
    ds.FieldByName(QStringLiteral("U4"))->SetAsLargeInt(4294967295LL);
    ds.FieldByName(QStringLiteral("B"))->SetAsBoolean(true);
    // 0.1 has no exact binary form, so its written text has to carry enough digits to give the
    // same double back.
    ds.FieldByName(QStringLiteral("F"))->SetAsFloat(0.1);
    ds.FieldByName(QStringLiteral("C"))->SetAsFloat(1234.5678);
    ds.FieldByName(QStringLiteral("X"))->SetAsFloat(1e300);
    ds.FieldByName(QStringLiteral("R4"))->SetAsFloat(0.25);
    set("BCD", QStringLiteral("-922337203685.4775"));
    set("FMT", QStringLiteral("12345678901234567890.123456"));
    ds.FieldByName(QStringLiteral("D"))->SetAsDateTime(EncodeDate(1, 1, 1));
    ds.FieldByName(QStringLiteral("T"))->SetAsDateTime(EncodeTime(23, 59, 59, 999));
    // Day zero is 30 December 1899, so this is day -1, and the 6 hours add 0.25 to the magnitude:
    // -1.25, not -0.75.
    ds.FieldByName(QStringLiteral("DT"))->SetAsDateTime(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0));
    ds.FieldByName(QStringLiteral("TS"))->SetAsDateTime(EncodeDateTime(2024, 2, 29, 12, 30, 0, 5));
    // The explicit length matters: without it the array would end at the first zero byte and come
    // out empty.
    ds.FieldByName(QStringLiteral("BY"))->SetAsBytes(QByteArray("\x00\xff\x10", 3));
    ds.FieldByName(QStringLiteral("VB"))->SetAsBytes(QByteArray("\x01\x02", 2));
    ds.FieldByName(QStringLiteral("BL"))->SetAsBytes(QByteArray("\x00\x01\x02\xfe", 4));
    set("M", QStringLiteral("line 1\r\nline 2\ttab ł"));
    ds.FieldByName(QStringLiteral("GR"))->SetAsBytes(QByteArray("GIF89a", 6));
    set("FM", QStringLiteral("{\\rtf1 x}"));
    set("WM", QStringLiteral("Ελληνικά\n"));
    set("OC", QStringLiteral("clob"));
    set("OI", QStringLiteral("+01 02"));
    ds.Post();
    // A second row: nulls everywhere but the key.
    ds.Append();
    ds.FieldByName(QStringLiteral("I4"))->SetAsInteger(2);
    ds.Post();
    ds.Append();
    ds.FieldByName(QStringLiteral("I4"))->SetAsInteger(3);
    set("S", QStringLiteral("gone"));
    ds.Post();
    // Merging makes the three rows the baseline. Without it their inserts would still be in the
    // log and the count would not be 4.
    ds.MergeChangeLog();
    // Pending: modify row 1 twice, delete row 3, insert row 4.
    ds.First();
    ds.Edit();
    set("S", QStringLiteral("changed"));
    // Each Post on this row is logged separately: two modifications, a delete and an insert make 4
    // pending changes.
    ds.Post();
    ds.Edit();
    set("M", QString());
    ds.Post();
    ds.Last();
    // The deleted row leaves the view but stays in the log, so CancelUpdates can bring "gone" back
    // even in a loaded copy.
    ds.Delete();
    ds.Append();
    ds.FieldByName(QStringLiteral("I4"))->SetAsInteger(4);
    set("W", QStringLiteral("new ✓"));
    ds.Post();
}

// Reads without text translation, so CR LF stays two bytes. A file that cannot be opened gives an
// empty array, which a comparison then reports as a difference.
QByteArray ReadFile(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

} // namespace

TEST(DataPacket, EveryTypeRoundTripsByteIdenticallyInBothXmlForms)
{
    TClientDataSet ds;
    FillAllTypes(ds);
    ASSERT_EQ(ds.ChangeCount(), 4);
    for (TDataPacketFormat format : {TDataPacketFormat::dfXMLUTF8, TDataPacketFormat::dfXML, TDataPacketFormat::dfBinary}) {
        const QByteArray first = ds.SaveToBytes(format);
        TClientDataSet copy;
        copy.LoadFromBytes(first, QStringLiteral("first"));
        EXPECT_EQ(copy.ChangeCount(), 4) << EnumName(format).toStdString();
        // Equal bytes after a second save show that the load lost and reordered nothing the writer
        // puts out; the field checks below catch an error that reader and writer share.
        EXPECT_EQ(copy.SaveToBytes(format), first) << EnumName(format).toStdString();
        // The copy holds the same values and can still undo the pending changes.
        copy.First();
        EXPECT_EQ(copy.FieldByName(QStringLiteral("S"))->AsString(), QStringLiteral("changed"));
        EXPECT_EQ(copy.FieldByName(QStringLiteral("W"))->AsString(), QStringLiteral("Łódź 日本 😀"));
        EXPECT_EQ(copy.FieldByName(QStringLiteral("FW"))->AsString(), QStringLiteral("€ł"));
        // Currency stores ten-thousandths, so -922337203685.4775 is the raw integer
        // -9223372036854775.
        EXPECT_EQ(copy.FieldByName(QStringLiteral("BCD"))->AsCurrency(), Currency::FromRaw(-9223372036854775));
        EXPECT_EQ(copy.FieldByName(QStringLiteral("FMT"))->AsString(), QStringLiteral("12345678901234567890.123456"));
        EXPECT_EQ(copy.FieldByName(QStringLiteral("DT"))->AsDateTime(), -1.25);
        EXPECT_EQ(copy.FieldByName(QStringLiteral("TS"))->AsDateTime(), EncodeDateTime(2024, 2, 29, 12, 30, 0, 5));
        EXPECT_EQ(copy.FieldByName(QStringLiteral("BL"))->AsBytes(), QByteArray("\x00\x01\x02\xfe", 4));
        EXPECT_TRUE(copy.FieldByName(QStringLiteral("M"))->IsNull());
        // The second modification emptied M, so its old value has to come from the log.
        EXPECT_EQ(copy.FieldByName(QStringLiteral("M"))->OldValue().ToString(), QStringLiteral("line 1\r\nline 2\ttab ł"));
        copy.Next();
        EXPECT_TRUE(copy.FieldByName(QStringLiteral("I2"))->IsNull());
        EXPECT_TRUE(copy.FieldByName(QStringLiteral("S"))->IsNull());
        // Cancelling drops row 4, restores row 3 and undoes both modifications of row 1, which
        // leaves the three merged rows.
        copy.CancelUpdates();
        EXPECT_EQ(copy.RecordCount(), 3);
        copy.First();
        EXPECT_EQ(copy.FieldByName(QStringLiteral("S"))->AsString(), QStringLiteral("città <&>\"'"));
        copy.Last();
        EXPECT_EQ(copy.FieldByName(QStringLiteral("S"))->AsString(), QStringLiteral("gone"));
    }
}

TEST(DataPacket, MatchesTheExpectedFiles)
{
    TClientDataSet ds;
    FillAllTypes(ds);
    const struct { TDataPacketFormat format; const char* file; } cases[] = {
        {TDataPacketFormat::dfXMLUTF8, "AllTypesUtf8.xml"},
        {TDataPacketFormat::dfXML, "AllTypesAnsi.xml"},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = ds.SaveToBytes(c.format);
        // The expected bytes are read before the optional rewrite, so a run that refreshes the
        // files still compares with their earlier content and reports what changed.
        const QByteArray expected = ReadFile(DataFile(c.file));
        if (qEnvironmentVariableIsSet("TAVORIN_WRITE_EXPECTED"))
            SaveBytesToFile(DataFile(c.file), bytes);
        EXPECT_EQ(bytes, expected) << c.file;
    }
    // The ANSI form is 1252: "città" is one byte per letter, "ł" a reference.
    const QByteArray ansi = ds.SaveToBytes(TDataPacketFormat::dfXML);
    // E0 is à in 1252. ł (U+0142 = 322) and the emoji (U+1F600 = 128512) have no byte there and
    // become decimal references; the emoji's two UTF-16 units must give one reference, not two.
    EXPECT_TRUE(ansi.contains("citt\xe0"));
    EXPECT_TRUE(ansi.contains("&#322;"));
    EXPECT_TRUE(ansi.contains("&#128512;"));
    EXPECT_TRUE(ansi.contains("PARAMS CHANGE_LOG"));
}

TEST(DataPacket, FilesSaveOnCloseAndReopen)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("data.xml"));
    {
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 10);
        // With a file name set, Close saves changed data and Open loads it back. The inner scope
        // ends this set before other sets read the file.
        ds.SetFileName(name);
        ds.CreateDataSet();
        ds.Append();
        ds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Rossi"));
        ds.Post();
        ds.Close();
        EXPECT_TRUE(QFile::exists(name));
        ds.Open();
        EXPECT_EQ(ds.RecordCount(), 1);
        EXPECT_FALSE(ds.HasUnsavedChanges());
        const QByteArray before = ReadFile(name);
        ds.Close(); // nothing changed: the file stays as it is
        EXPECT_EQ(ReadFile(name), before);
    }
    EXPECT_TRUE(ReadFile(name).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""));
    const QString binary = dir.filePath(QStringLiteral("data.cds"));
    TClientDataSet ds;
    ds.LoadFromFile(name);
    // No format is given here: the .cds name gives a binary packet, marked by TVDP at its start,
    // while data.xml came out as UTF-8 XML.
    ds.SaveToFile(binary);
    EXPECT_TRUE(ReadFile(binary).startsWith("TVDP"));
    TClientDataSet again;
    again.LoadFromFile(binary);
    EXPECT_EQ(again.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Rossi"));
}

// A packet that cannot be read names the file and what is wrong; the data
// set keeps what it had.
TEST(DataPacket, BadPacketsLeaveTheDataSetAlone)
{
    // The cases are assembled as head, field definitions, mid, rows and tail, so a case can break
    // one place and keep the rest readable.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    const QByteArray field = "<FIELD attrname=\"N\" fieldtype=\"i2\"/>";
    const QByteArray mid = "</FIELDS></METADATA><ROWDATA>";
    const QByteArray tail = "</ROWDATA></DATAPACKET>";
    // The message is text the error has to contain. Where it is just the file name, the prefix
    // check already covers it and the rest of the wording is left open.
    struct Case { const char* what; QByteArray packet; const char* message; };
    // The value cases go just past a rule: 70000 is above the 16-bit limit of 32767, abc has three
    // characters for a WIDTH of 2, and 30 February does not exist. The binary case passes its
    // length because the bytes contain zeros.
    const Case cases[] = {
        {"not xml", "hello", "bad.xml"},
        {"truncated", head + field + mid + "<ROW N=\"1\"", "bad.xml"},
        {"unknown type", head + "<FIELD attrname=\"N\" fieldtype=\"i3\"/>" + mid + tail, "unknown type \"i3\""},
        {"value too big", head + field + mid + "<ROW N=\"70000\"/>" + tail, "field 'N'"},
        {"not a number", head + field + mid + "<ROW N=\"x\"/>" + tail, "field 'N'"},
        {"unknown field", head + field + mid + "<ROW Q=\"1\"/>" + tail, "unknown field 'Q'"},
        {"text too long", head + "<FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"2\"/>" + mid + "<ROW S=\"abc\"/>" + tail, "field 'S'"},
        {"no width", head + "<FIELD attrname=\"S\" fieldtype=\"string\"/>" + mid + tail, "bad size"},
        {"bad date", head + "<FIELD attrname=\"D\" fieldtype=\"date\"/>" + mid + "<ROW D=\"20240230\"/>" + tail, "field 'D'"},
        {"twice", head + field + field + mid + tail, "defined twice"},
        {"bad log", head + field + "</FIELDS><PARAMS CHANGE_LOG=\"8 1 0 0\"/></METADATA><ROWDATA><ROW N=\"1\"/>" + tail, "CHANGE_LOG"},
        {"dtd", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"b\">]><DATAPACKET/>", "bad.xml"},
        {"bad utf-8", head + field + mid + "<ROW N=\"\xff\"/>" + tail, "UTF-8"},
        {"no fields", head + mid + tail, "no field"},
        {"binary", QByteArray("TVDP\x00\x00", 6), "binary packet is damaged"},
        {"text in a row", head + field + mid + "<ROW N=\"1\">x</ROW>" + tail, "text inside a row"},
        {"undeclared entity", head + field + mid + "<ROW N=\"&x;\"/>" + tail, "bad.xml"},
        {"dtd without entities", "<?xml version=\"1.0\"?><!DOCTYPE DATAPACKET><DATAPACKET/>", "document type"},
        {"junk after the packet", head + field + mid + tail + "<ROW/>", "bad.xml"},
        {"empty", QByteArray(), "bad.xml"},
    };
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("KEEP"), TFieldType::ftInteger);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName(QStringLiteral("KEEP"))->SetAsInteger(42);
    ds.Post();
    for (const Case& c : cases) {
        try {
            ds.LoadFromBytes(c.packet, QStringLiteral("bad.xml"));
            // Reached just when the load accepts the packet. An exception of another type is not
            // caught here and fails the test.
            ADD_FAILURE() << c.what;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("bad.xml: "))) << c.what << ": " << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << c.what << ": " << e.Message().toStdString();
        }
        // Reading KEEP needs an open set, so the test stops here if a refused load has closed it.
        ASSERT_TRUE(ds.Active()) << c.what;
        EXPECT_EQ(ds.FieldByName(QStringLiteral("KEEP"))->AsInteger(), 42) << c.what;
    }
}

// What XML allows around the packet's content reads as the writer's own
// form would: the packets are written by hand from the XML rules (comments,
// processing instructions, references, a namespace declaration, CDATA made
// of blanks, a declared 1252 encoding, a byte-order mark).
TEST(DataPacket, TheXmlFormsAroundTheContentReadAsThePlainForm)
{
    // ROWDATA stays open at the end: each case adds its rows and the closing tags. The XML
    // declaration is kept apart because one case replaces it and another omits it.
    const QByteArray fields = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"S\" fieldtype=\"string\" WIDTH=\"20\"/>"
                              "</FIELDS></METADATA><ROWDATA>";
    const QByteArray utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    struct Case { const char* what; QByteArray packet; QString first; int rows; };
    // The references case writes its line break as references because a literal break inside an
    // attribute is read as a space. In the 1252 case the bytes 80 and E0 are the euro sign and à;
    // after the byte-order mark à is C3 A0, its UTF-8 form.
    const Case cases[] = {
        {"comment and instruction", utf8 + fields + "<!-- a note --><ROW S=\"a\"/><?keep it?><ROW S=\"b\"/></ROWDATA></DATAPACKET>",
         QStringLiteral("a"), 2},
        {"references", utf8 + fields + "<ROW S=\"&lt;&amp;&#233;&#x1F600;&#13;&#10;\"/></ROWDATA></DATAPACKET>",
         QStringLiteral("<&\u00e9\U0001F600\r\n"), 1},
        {"namespace declaration", utf8 + fields + "<ROW xmlns=\"urn:x\" S=\"a\"/></ROWDATA></DATAPACKET>", QStringLiteral("a"), 1},
        {"blank CDATA in a row", utf8 + fields + "<ROW S=\"a\"><![CDATA[  ]]></ROW></ROWDATA></DATAPACKET>", QStringLiteral("a"), 1},
        {"declared 1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + fields + "<ROW S=\"\x80\xe0\"/></ROWDATA></DATAPACKET>",
         QStringLiteral("\u20ac\u00e0"), 1},
        {"byte-order mark", "\xEF\xBB\xBF" + fields + "<ROW S=\"\xC3\xA0\"/></ROWDATA></DATAPACKET>", QStringLiteral("\u00e0"), 1},
        {"attribute order and spacing", utf8 + "\r\n" + fields + "\r\n  <ROW\tS = 'x' />\r\n</ROWDATA></DATAPACKET>\r\n",
         QStringLiteral("x"), 1},
    };
    for (const Case& c : cases) {
        // Each case gets a new set and a failure moves on to the next case, so one bad form does
        // not hide the results of the others.
        TClientDataSet ds;
        try {
            ds.LoadFromBytes(c.packet, QStringLiteral("form.xml"));
        } catch (const Exception& e) {
            ADD_FAILURE() << c.what << ": " << e.Message().toStdString();
            continue;
        }
        EXPECT_EQ(ds.RecordCount(), c.rows) << c.what;
        ds.First();
        EXPECT_EQ(ds.FieldByName(QStringLiteral("S"))->AsString(), c.first) << c.what;
    }
}

TEST(DataPacket, AFailedSaveKeepsTheFileThatWasThere)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("keep.xml"));
    SaveBytesToFile(name, "old content");
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("S"), TFieldType::ftString, 5);
    ds.CreateDataSet();
    ds.Append();
    // XML 1.0 has no way to write the character U+0001, not even as a reference, so the save must
    // fail.
    ds.FieldByName(QStringLiteral("S"))->SetAsString(QStringLiteral("a\x01"));
    ds.Post();
    EXPECT_THROW(ds.SaveToFile(name, TDataPacketFormat::dfXMLUTF8), EDatabaseError);
    // The old text survives only if the file is left in place until the whole packet could be
    // produced.
    EXPECT_EQ(ReadFile(name), QByteArray("old content"));
    TClientDataSet cursor;
    cursor.FieldDefs().Add(QStringLiteral("C"), TFieldType::ftCursor);
    EXPECT_THROW(cursor.CreateDataSet(), EDatabaseError);
}

// Rewritten packets (one element per line, CR LF, a comment after the
// declaration, as the translation files are kept) read back the same; an
// ANSI packet rewritten as UTF-8 text keeps its characters.
TEST(DataPacket, ReformattedAndRecodedPacketsReadBack)
{
    TClientDataSet ds;
    FillAllTypes(ds);
    for (TDataPacketFormat format : {TDataPacketFormat::dfXMLUTF8, TDataPacketFormat::dfXML}) {
        const QByteArray compact = ds.SaveToBytes(format);
        QByteArray text = compact;
        // Data values sit in attributes and none of them contains this pair, so the breaks land
        // between tags.
        text.replace("><", ">\r\n<");
        // The offset of 2 skips the ?> itself, so the comment follows the declaration, where XML
        // allows one.
        text.insert(text.indexOf("?>") + 2, "\r\n<!--stat:#=3\r\n*=0\r\n:stat-->");
        text.append("\r\n");
        // The bytes turn into UTF-8 while the declaration keeps the text the 1252 writer gave it,
        // so the reader cannot go by the declaration alone.
        if (format == TDataPacketFormat::dfXML)
            text = DecodeCp1252(text).toUtf8(); // what a rewrite as UTF-8 text makes of it
        TClientDataSet copy;
        copy.LoadFromBytes(text, QStringLiteral("reformatted"));
        EXPECT_EQ(copy.SaveToBytes(format), compact) << EnumName(format).toStdString();
    }
}

TEST(DataPacket, AnsiFormNeverPassesForUtf8)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("S"), TFieldType::ftString, 20);
    ds.CreateDataSet();
    ds.Append();
    // In 1252 these two letters are the bytes C3 A9, the UTF-8 form of "é".
    ds.FieldByName(QStringLiteral("S"))->SetAsString(QStringLiteral("Ã©"));
    ds.Post();
    const QByteArray ansi = ds.SaveToBytes(TDataPacketFormat::dfXML);
    TClientDataSet copy;
    // A reader that tries UTF-8 first would take plain C3 A9 for é and lose a letter, so the saved
    // bytes have to rule that out.
    copy.LoadFromBytes(ansi);
    // Holds if the packet is not valid UTF-8 or has no raw C3 byte; either way the two letters
    // cannot be mistaken for one.
    EXPECT_FALSE(IsValidUtf8(ansi) && ansi.contains('\xc3'));
    EXPECT_EQ(copy.FieldByName(QStringLiteral("S"))->AsString(), QStringLiteral("Ã©"));
    EXPECT_EQ(copy.SaveToBytes(TDataPacketFormat::dfXML), ansi);
}

TEST(DataPacket, StreamsAndXmlDataCarryTheSamePacket)
{
    TClientDataSet ds;
    FillAllTypes(ds);
    for (TDataPacketFormat format : {TDataPacketFormat::dfXMLUTF8, TDataPacketFormat::dfXML, TDataPacketFormat::dfBinary}) {
        // A stream positioned after other content: the packet is written
        // there, and read from the position to the end.
        TMemoryStream stream;
        // Four bytes come first, so the packet starts at offset 4, which the mid and SetPosition
        // calls below use.
        stream.WriteBuffer(QByteArray("head"));
        ds.SaveToStream(stream, format);
        EXPECT_EQ(stream.Data().mid(4), ds.SaveToBytes(format)) << EnumName(format).toStdString();
        stream.SetPosition(4);
        TClientDataSet copy;
        copy.LoadFromStream(stream);
        EXPECT_EQ(copy.SaveToBytes(format), ds.SaveToBytes(format)) << EnumName(format).toStdString();
        EXPECT_EQ(copy.ChangeCount(), 4);
    }
    // XMLData is the UTF-8 packet as text, pending changes included, so once encoded it can be
    // compared with the saved bytes.
    const QString xml = ds.XMLData();
    EXPECT_EQ(xml.toUtf8(), ds.SaveToBytes(TDataPacketFormat::dfXMLUTF8));
    TClientDataSet copy;
    copy.SetXMLData(xml);
    EXPECT_EQ(copy.XMLData(), xml);

    // A damaged packet in a stream or a text leaves the data set as it was.
    TMemoryStream bad;
    bad.WriteBuffer(QByteArray("<DATAPACKET"));
    // Writing leaves the position at the end, and loading starts from the position, so without the
    // rewind the reader would see no bytes.
    bad.SetPosition(0);
    EXPECT_THROW(copy.LoadFromStream(bad), EDatabaseError);
    EXPECT_THROW(copy.SetXMLData(QStringLiteral("<DATAPACKET Version=\"2.0\"><ROWDATA><ROW/>")), EDatabaseError);
    EXPECT_EQ(copy.XMLData(), xml);
}

TEST(DataPacket, IndexDefinitionsTravelWithThePacket)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger, 0, true);
    ds.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
    ds.CreateDataSet();
    ds.AppendRecord({Variant(1), Variant(QStringLiteral("b"))});
    ds.AppendRecord({Variant(2), Variant(QStringLiteral("A"))});
    ds.AddIndex(QStringLiteral("byName"), QStringLiteral("NAME;ID"), {TIndexOption::ixCaseInsensitive},
                QStringLiteral("ID"), QStringLiteral("NAME"));
    ds.AddIndex(QStringLiteral("pk"), QStringLiteral("ID"), {TIndexOption::ixPrimary, TIndexOption::ixUnique});
    const QString xml = ds.XMLData();
    // The definitions follow FIELDS in the order they were added. pk has no descending or
    // case-insensitive fields, and those attributes are left out instead of written empty.
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "</FIELDS><INDEXES><INDEX name=\"byName\" fields=\"NAME;ID\" options=\"ixCaseInsensitive\" descfields=\"ID\" "
        "caseinsfields=\"NAME\"/><INDEX name=\"pk\" fields=\"ID\" options=\"ixPrimary,ixUnique\"/></INDEXES>")))
        << xml.toStdString();
    for (TDataPacketFormat format : {TDataPacketFormat::dfXMLUTF8, TDataPacketFormat::dfXML, TDataPacketFormat::dfBinary}) {
        const QByteArray first = ds.SaveToBytes(format);
        TClientDataSet copy;
        copy.LoadFromBytes(first);
        EXPECT_EQ(copy.SaveToBytes(format), first) << EnumName(format).toStdString();
        ASSERT_EQ(copy.IndexDefs().Count(), 2);
        const TIndexDef* byName = copy.IndexDefs().Find(QStringLiteral("byName"));
        EXPECT_EQ(byName->Fields(), QStringLiteral("NAME;ID"));
        EXPECT_EQ(byName->DescFields(), QStringLiteral("ID"));
        EXPECT_EQ(byName->CaseInsFields(), QStringLiteral("NAME"));
        EXPECT_EQ(byName->Options(), TIndexOptions{TIndexOption::ixCaseInsensitive});
        // The stored rows start with b, so A as the first record shows that the loaded definition
        // really sorts.
        copy.SetIndexName(QStringLiteral("byName"));
        copy.First();
        EXPECT_EQ(copy.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("A"));
    }
    // An index naming a field the packet lacks, or an unknown option, is refused.
    TClientDataSet target;
    target.SetXMLData(xml);
    // Each edit spoils a valid packet in one respect. The first also matches the end of
    // descfields="ID", so byName and pk both name IDX. The third gives pk a name that differs from
    // byName only in case, which counts as a duplicate.
    for (const QString& bad : {QString(xml).replace(QStringLiteral("fields=\"ID\""), QStringLiteral("fields=\"IDX\"")),
                               QString(xml).replace(QStringLiteral("ixPrimary"), QStringLiteral("ixBogus")),
                               QString(xml).replace(QStringLiteral("name=\"pk\""), QStringLiteral("name=\"BYNAME\""))}) {
        EXPECT_THROW(target.SetXMLData(bad), EDatabaseError);
        EXPECT_EQ(target.XMLData(), xml);
    }
}

// Each value form a packet may hold, read and written back: the writer's
// forms, the other forms the number conversions take (a sign, blanks, ".5")
// and what does not fit. The written forms follow the packet rules by hand
// (integers in decimal, floats shortest with ".", decimals exact, dates
// "yyyymmdd", times "hh:nn:ss[.zzz]"); a null `written` means refused.
TEST(DataPacket, EachValueFormReadsAsItsWrittenForm)
{
    // The field text is the tail of a FIELD element, from its type onward. The value is pasted
    // unescaped between quotes, so a case can use references and raw UTF-8 bytes.
    struct Case { const char* field; const char* value; const char* written; };
    // Integers refuse what is out of range, as 32768 for i2, and also empty text, which is not
    // read as null. Floats refuse overflow and also 1e-400, which would otherwise become 0.
    // Decimals are stricter: a plus sign, a bare point or, in fixedFMT, spare zeros as in 0.50 are
    // refused. Text width counts UTF-16 units, so the emoji with ab makes 2 + 2 = 4 and exceeds 3.
    // AAE= holds two bytes and fits a width of 2; AAEC holds three. Two GUIDs make 76 characters,
    // below WIDTH 100 but above 38.
    const Case cases[] = {
        {"fieldtype=\"i2\"", "-32768", "-32768"},
        {"fieldtype=\"i2\"", "32768", nullptr},
        {"fieldtype=\"i2\"", "+12", "12"},
        {"fieldtype=\"i2\"", " 0012 ", "12"},
        {"fieldtype=\"i2\"", "1 2", nullptr},
        {"fieldtype=\"i2\"", "", nullptr},
        {"fieldtype=\"i2\"", "-", nullptr},
        {"fieldtype=\"i4\"", "-2147483648", "-2147483648"},
        {"fieldtype=\"i4\"", "2147483648", nullptr},
        {"fieldtype=\"i4\"", "1,000", nullptr},
        {"fieldtype=\"i4\"", "\xD9\xA5", nullptr}, // an Arabic-Indic five
        {"fieldtype=\"i1\"", "-129", nullptr},
        {"fieldtype=\"ui1\"", "255", "255"},
        {"fieldtype=\"ui1\"", "256", nullptr},
        {"fieldtype=\"ui1\"", "+7", "7"},
        {"fieldtype=\"ui1\"", "-0", nullptr},
        {"fieldtype=\"ui2\"", "65536", nullptr},
        {"fieldtype=\"ui4\"", "4294967295", "4294967295"},
        {"fieldtype=\"ui4\"", "4294967296", nullptr},
        {"fieldtype=\"i8\"", "123456789012345678", "123456789012345678"},
        {"fieldtype=\"i8\"", "-9223372036854775808", "-9223372036854775808"},
        {"fieldtype=\"i8\"", "9223372036854775808", nullptr},
        {"fieldtype=\"boolean\"", "TRUE", "TRUE"},
        {"fieldtype=\"boolean\"", "FALSE", "FALSE"},
        {"fieldtype=\"boolean\"", "true", nullptr},
        {"fieldtype=\"r8\"", "0.1", "0.1"},
        {"fieldtype=\"r8\"", "-2.50", "-2.5"},
        {"fieldtype=\"r8\"", ".5", "0.5"},
        {"fieldtype=\"r8\"", "1.5E3", "1500"},
        {"fieldtype=\"r8\"", "1e400", nullptr},
        {"fieldtype=\"r8\"", "1e-400", nullptr},
        {"fieldtype=\"r8\"", "inf", nullptr},
        {"fieldtype=\"r8\"", "nan", nullptr},
        {"fieldtype=\"r8\"", "0x10", nullptr},
        {"fieldtype=\"r4\"", "0.25", "0.25"},
        {"fieldtype=\"r4\"", "1e39", nullptr},
        {"fieldtype=\"r4\"", "1e-50", nullptr},
        {"fieldtype=\"fixed\" WIDTH=\"18\" DECIMALS=\"4\"", "-12.5", "-12.5"},
        {"fieldtype=\"fixed\" WIDTH=\"18\" DECIMALS=\"4\"", "1.23456", nullptr},
        {"fieldtype=\"fixed\" WIDTH=\"18\" DECIMALS=\"4\"", "1.", nullptr},
        {"fieldtype=\"fixed\" WIDTH=\"18\" DECIMALS=\"4\"", "+1", nullptr},
        {"fieldtype=\"fixedFMT\" WIDTH=\"30\" DECIMALS=\"6\"", "10.05", "10.05"},
        {"fieldtype=\"fixedFMT\" WIDTH=\"30\" DECIMALS=\"6\"", "-0", nullptr},
        {"fieldtype=\"fixedFMT\" WIDTH=\"30\" DECIMALS=\"6\"", "0.50", nullptr},
        {"fieldtype=\"fixedFMT\" WIDTH=\"30\" DECIMALS=\"6\"", "012", nullptr},
        {"fieldtype=\"fixedFMT\" WIDTH=\"30\" DECIMALS=\"6\"", "12&#10;", nullptr},
        {"fieldtype=\"date\"", "20240229", "20240229"},
        {"fieldtype=\"date\"", "20230229", nullptr},
        {"fieldtype=\"date\"", "2024022", nullptr},
        {"fieldtype=\"time\"", "23:59:59.999", "23:59:59.999"},
        {"fieldtype=\"time\"", "07:05:00", "07:05:00"},
        {"fieldtype=\"time\"", "24:00:00", nullptr},
        {"fieldtype=\"time\"", "12:00:00.5", nullptr},
        {"fieldtype=\"time\"", "12:00:00&#10;", nullptr},
        {"fieldtype=\"dateTime\"", "20240229T12:30:00", "20240229T12:30:00"},
        {"fieldtype=\"dateTime\"", "20240229 12:30:00", nullptr},
        {"fieldtype=\"string\" WIDTH=\"3\"", "abc", "abc"},
        {"fieldtype=\"string\" WIDTH=\"3\"", "abcd", nullptr},
        {"fieldtype=\"string\" WIDTH=\"3\"", "\xF0\x9F\x98\x80" "a", "\xF0\x9F\x98\x80" "a"}, // two UTF-16 units and one
        {"fieldtype=\"string\" WIDTH=\"3\"", "\xF0\x9F\x98\x80" "ab", nullptr},
        // A leading U+FEFF is a character of the value like any other.
        {"fieldtype=\"string\" WIDTH=\"3\"", "&#xFEFF;ab", "\xEF\xBB\xBF" "ab"},
        {"fieldtype=\"bin.hex\" SUBTYPE=\"Text\"", "&#xFEFF;x", "\xEF\xBB\xBF" "x"},
        {"fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"", "AAE=", "AAE="},
        {"fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"", "AA\xC3\xA9", nullptr},
        {"fieldtype=\"bytes\" WIDTH=\"2\"", "AAE=", "AAE="},
        {"fieldtype=\"bytes\" WIDTH=\"2\"", "AAEC", nullptr},
        // A GUID's room is 38 characters whatever WIDTH says.
        {"fieldtype=\"string\" SUBTYPE=\"Guid\" WIDTH=\"100\"",
         "{6F9619FF-8B86-D011-B42D-00C04FC964FF}{6F9619FF-8B86-D011-B42D-00C04FC964FF}", nullptr},
    };
    for (const Case& c : cases) {
        const QByteArray packet = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\">"
                                             "<METADATA><FIELDS><FIELD attrname=\"V\" ")
            + c.field + "/></FIELDS></METADATA><ROWDATA><ROW V=\"" + c.value + "\"/></ROWDATA></DATAPACKET>";
        const std::string what = std::string(c.field) + " " + c.value;
        TClientDataSet ds;
        // The refusal has to blame the value: an error about the field definition or the XML would
        // not contain the text looked for.
        if (!c.written) {
            try {
                ds.LoadFromBytes(packet, QStringLiteral("value.xml"));
                ADD_FAILURE() << what << " was read";
            } catch (const EDatabaseError& e) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("does not fit field 'V'"))) << what << ": " << e.Message().toStdString();
            }
            continue;
        }
        try {
            ds.LoadFromBytes(packet, QStringLiteral("value.xml"));
        } catch (const Exception& e) {
            ADD_FAILURE() << what << ": " << e.Message().toStdString();
            continue;
        }
        const QByteArray written = ds.SaveToBytes(TDataPacketFormat::dfXMLUTF8);
        // The match runs from the opening tag through the closing quote, so leftover blanks, signs
        // or digits in the value would make it fail.
        EXPECT_TRUE(written.contains(QByteArray("<ROW V=\"") + c.written + "\"/>")) << what << ": " << written.toStdString();
    }
}

// Rows may name their fields in any order, and a packet may have many
// more fields than a row has attributes in common with the one before.
TEST(DataPacket, RowsNameTheirFieldsInAnyOrder)
{
    const int fields = 300;
    QByteArray packet = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    for (int i = 1; i <= fields; ++i)
        packet += "<FIELD attrname=\"F" + QByteArray::number(i) + "\" fieldtype=\"i4\"/>";
    packet += "</FIELDS></METADATA><ROWDATA>";
    // Row 1 every field in order, row 2 in reverse, row 3 only the odd ones
    // and in lower case (names are matched as field names are).
    for (int row = 1; row <= 3; ++row) {
        packet += "<ROW";
        for (int k = 1; k <= fields; ++k) {
            // Row 2 counts down: k = 1 names F300 and k = 300 names F1.
            const int i = row == 2 ? fields + 1 - k : k;
            if (row == 3 && i % 2 == 0)
                continue;
            // i * 10 + row differs for each field and row, so a value stored in the wrong place is
            // noticed: F7 in row 2 holds 72.
            packet += (row == 3 ? " f" : " F") + QByteArray::number(i) + "=\"" + QByteArray::number(i * 10 + row) + "\"";
        }
        packet += "/>";
    }
    packet += "</ROWDATA></DATAPACKET>";
    TClientDataSet ds;
    ds.LoadFromBytes(packet, QStringLiteral("wide.xml"));
    ASSERT_EQ(ds.RecordCount(), 3);
    ds.First();
    for (int row = 1; row <= 3; ++row, ds.Next())
        for (int i = 1; i <= fields; ++i) {
            // The lookup uses an upper-case F although row 3 wrote f. A field without an attribute
            // in its row, such as the even ones of row 3, has to be null.
            TField* field = ds.FieldByName(QStringLiteral("F%1").arg(i));
            if (row == 3 && i % 2 == 0)
                EXPECT_TRUE(field->IsNull()) << row << " " << i;
            else
                EXPECT_EQ(field->AsInteger(), i * 10 + row) << row << " " << i;
        }
}
