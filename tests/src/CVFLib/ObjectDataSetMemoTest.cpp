#include "ObjectDataSetFixtures.h"

#include "CodePage1252.h"
#include "Fields.h"
#include "PersaBlob.h"

namespace {

const QString Stored = QStringLiteral("Perch\u00e9 \u20ac\r\nselect * from T \U0001F600");
const QString Typed = QStringLiteral("Nuovo \u00e8 \u00ab\u00bb\r\nseconda riga");

} // namespace

// A memo field gets the text of a memo attribute as UTF-16 code units in
// either connector mode; the attribute keeps its own bytes (UTF-8 outside
// Unicode mode, UTF-16 in it), and a picture blob passes through unchanged.
TEST_F(ObjectDataSetTest, MemoFieldsReadAndWriteTheAttributeText)
{
    for (const bool unicode : {false, true}) {
        SCOPED_TRACE(unicode ? "unicode" : "ansi");
        TObjdsStore store;
        store.Connector().SetUseUnicode(unicode);
        auto order = store.NewOrder(QStringLiteral("1"), QStringLiteral("Uno"));
        order->SetNotes(Stored);
        order->_Picture->SetBytes(QByteArray("\x89PNG\0\x01", 6));
        TPersaExposer ds;
        ds.SetSubject(order.get());
        ds.SetUseUnicode(unicode);
        ds.Open();
        TField* notes = ds.FieldByName(QStringLiteral("Notes"));
        ASSERT_TRUE(dynamic_cast<TMemoField*>(notes));
        EXPECT_EQ(notes->DataType(), unicode ? TFieldType::ftWideMemo : TFieldType::ftMemo);
        EXPECT_EQ(notes->AsString(), Stored);
        EXPECT_EQ(notes->AsBytes(), EncodeUtf16Le(Stored));
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Picture"))->AsBytes(), QByteArray("\x89PNG\0\x01", 6));

        ds.Edit();
        notes->SetAsString(Typed);
        ds.Post();
        EXPECT_EQ(order->Notes(), Typed);
        EXPECT_EQ(order->_Notes->Bytes(), unicode ? EncodeUtf16Le(Typed) : Typed.toUtf8());
        EXPECT_EQ(notes->AsString(), Typed);

        // Written through a stream in pieces that split a code unit.
        ds.Edit();
        {
            const QByteArray bytes = EncodeUtf16Le(Stored);
            std::unique_ptr<TStream> stream = ds.CreateBlobStream(notes, TBlobStreamMode::bmWrite);
            stream->WriteBuffer(bytes.left(5));
            stream->WriteBuffer(bytes.mid(5));
            EXPECT_EQ(stream->Size(), bytes.size());
        }
        ds.Post();
        EXPECT_EQ(order->Notes(), Stored);
        EXPECT_EQ(order->_Notes->Bytes(), unicode ? EncodeUtf16Le(Stored) : Stored.toUtf8());

        ds.Edit();
        notes->Clear();
        ds.Post();
        EXPECT_TRUE(order->Notes().isEmpty());
        EXPECT_EQ(order->_Notes->Size(), 0);
        ds.Close();
    }
}

// Older notes written as ANSI bytes still read as their text.
TEST_F(ObjectDataSetTest, MemoFieldReadsOlderAnsiNotes)
{
    TObjdsStore store;
    auto order = store.NewOrder(QStringLiteral("1"), QStringLiteral("Uno"));
    order->_Notes->SetBytes(QByteArray("Perch\xE9 \x80", 8));
    TPersaExposer ds;
    ds.SetSubject(order.get());
    ds.Open();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Notes"))->AsString(), QStringLiteral("Perch\u00e9 \u20ac"));
}

// A blob with content is not null, one without is: copies and exports skip
// null fields.
TEST_F(ObjectDataSetTest, BlobFieldsAreNullExactlyWhenEmpty)
{
    TObjdsStore store;
    auto order = store.NewOrder(QStringLiteral("1"), QStringLiteral("Uno"));
    TPersaExposer ds;
    ds.SetSubject(order.get());
    ds.Open();
    TField* notes = ds.FieldByName(QStringLiteral("Notes"));
    TField* picture = ds.FieldByName(QStringLiteral("Picture"));
    EXPECT_TRUE(notes->IsNull());
    EXPECT_TRUE(picture->IsNull());
    ds.Edit();
    notes->SetAsString(Typed);
    ds.Post();
    EXPECT_FALSE(notes->IsNull());
    EXPECT_EQ(notes->AsString(), Typed);
    order->_Picture->SetBytes(QByteArray("\x89PNG", 4));
    EXPECT_FALSE(picture->IsNull());
    ds.Edit();
    notes->Clear();
    ds.Post();
    EXPECT_TRUE(notes->IsNull());
}
