#include "PersaBlob.h"
#include "PersaTestBroker.h"

#include "PersaReader.h"
#include "PersaWriter.h"
#include "Streams.h"

#include <gtest/gtest.h>

namespace {

TEST(PersaBlobTest, EmptyBlobIsNullAndBytesReplaceTheContent)
{
    TPersaBlob blob;
    EXPECT_TRUE(blob.IsNull());
    blob.SetBytes(QByteArray("\x01\xAB\xFF", 3));
    EXPECT_EQ(blob.Size(), 3);
    EXPECT_FALSE(blob.IsNull());
    blob.Unchanged();
    blob.SetBytes(QByteArray());
    EXPECT_EQ(blob.Size(), 0);
    EXPECT_TRUE(blob.IsChanged()) << "clearing is a change";
}

TEST(PersaBlobTest, WritingEqualBytesKeepsTheChangeFlag)
{
    TPersaBlob blob;
    blob.SetBytes("abcdef");
    ASSERT_TRUE(blob.IsChanged());
    EXPECT_EQ(blob.WriteBuffer("cd", 2, 2), 0);
    EXPECT_TRUE(blob.IsChanged()) << "a change not yet stored is not forgotten";
    blob.Unchanged();
    EXPECT_EQ(blob.WriteBuffer("cd", 2, 2), 0);
    EXPECT_FALSE(blob.IsChanged());
    EXPECT_EQ(blob.WriteBuffer("XYZ", 5, 3), 3);
    EXPECT_EQ(blob.Bytes(), QByteArray("abcdeXYZ"));
    EXPECT_TRUE(blob.IsChanged());
    char buffer[4] = {};
    EXPECT_EQ(blob.ReadBuffer(buffer, 6, 4), 2);
    EXPECT_EQ(QByteArray(buffer, 2), QByteArray("YZ"));
}

TEST(PersaBlobTest, MemoComparesTextBlobDoesNot)
{
    TPersaMemo memo;
    memo.SetValue("abc");
    memo.Unchanged();
    memo.SetValue("abc");
    EXPECT_FALSE(memo.IsChanged());
    TPersaBlob blob;
    blob.SetValue("abc");
    blob.Unchanged();
    blob.SetValue("abc");
    EXPECT_TRUE(blob.IsChanged());
}

TEST(PersaBlobTest, MemoKeepsEveryCharacter)
{
    struct Case {
        QString text;
        int size;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), 3},
        {QStringLiteral("caffè"), 6},
        {QString::fromUtf8("日本語 ✓ Ω"), int(QString::fromUtf8("日本語 ✓ Ω").toUtf8().size())},
    };
    for (const Case& c : cases) {
        TPersaMemo memo;
        memo.SetValue(c.text);
        EXPECT_EQ(memo.GetValue(), c.text);
        EXPECT_EQ(memo.Size(), c.size) << c.text.toStdString();
    }
}

TEST(PersaBlobTest, UnicodeModeHoldsTwoBytesPerCharacter)
{
    TTestConnector connector;
    connector.SetUseUnicode(true);
    connector.SetIsDefault(true);
    TPersaMemo memo;
    memo.SetValue("abc");
    EXPECT_EQ(memo.Size(), 6);
    EXPECT_EQ(memo.GetValue(), "abc");
    connector.SetIsDefault(false);
}

TEST(PersaBlobTest, EntriesRoundTripThroughTheObjectStream)
{
    TPersaBlob blob;
    blob.SetBytes(QByteArray("\x00\x01\xFE", 3));
    TPersaMemo memo;
    memo.SetValue(QString::fromUtf8("riga uno\r\nriga ✓"));
    TBytesStream stream;
    {
        TPersaWriter writer(stream);
        blob.WriteObject(writer);
        memo.WriteObject(writer);
    }
    stream.SetPosition(0);
    TPersaBlob blobBack;
    TPersaMemo memoBack;
    {
        TPersaReader reader(stream);
        blobBack.ReadObject(reader);
        memoBack.ReadObject(reader);
    }
    EXPECT_EQ(blobBack.Bytes(), blob.Bytes());
    EXPECT_EQ(memoBack.GetValue(), memo.GetValue());
}

TEST(PersaBlobTest, AssignCopiesTheBytes)
{
    TPersaGraphic source;
    source.SetBytes("\x89PNG");
    TPersaBlob target;
    target.Assign(&source);
    EXPECT_EQ(target.Bytes(), source.Bytes());
    EXPECT_TRUE(target.IsChanged());
}

} // namespace
