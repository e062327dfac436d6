/*
 * Checks blob, memo and graphic attributes as byte holders with a change flag, in memory and
 * without a database. The first tests set, read and overwrite bytes or text and watch the flag,
 * calling Unchanged() beforehand where a later change must be told from an earlier one. Further
 * tests pass values through the object stream, between attributes and to and from pictures. The
 * picture tests depend on the framework's start-up, which their fixture runs before each test and
 * undoes afterwards.
 */
#include "PersaBlob.h"
#include "PersaTestBroker.h"

#include "Graphics.h"
#include "PersaPersistence.h"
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
    // The arguments are buffer, offset and count. Offset 2 of "abcdef" already holds "cd", so
    // nothing is written and the result is 0.
    EXPECT_EQ(blob.WriteBuffer("cd", 2, 2), 0);
    EXPECT_TRUE(blob.IsChanged()) << "a change not yet stored is not forgotten";
    blob.Unchanged();
    EXPECT_EQ(blob.WriteBuffer("cd", 2, 2), 0);
    EXPECT_FALSE(blob.IsChanged());
    // Offset 5 is the last of six bytes: the write replaces "f" and extends the value to eight
    // bytes.
    EXPECT_EQ(blob.WriteBuffer("XYZ", 5, 3), 3);
    EXPECT_EQ(blob.Bytes(), QByteArray("abcdeXYZ"));
    EXPECT_TRUE(blob.IsChanged());
    char buffer[4] = {};
    // Four bytes are requested but only two lie beyond offset 6, so the count returned is cut to
    // 2.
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
    // The size counts UTF-8 bytes, not characters: "caffè" has five characters, but its last one
    // takes two bytes, giving 6.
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
    // The memo is never handed a connector, so it learns of the Unicode setting only through the
    // default one; this must come before the value is set.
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
    // The explicit length is needed because the first byte is zero, where a plain C string would
    // end.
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
        // No names are passed, so the attributes must be read in the order they were written.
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

// A 2 x 3 PNG file.
QByteArray pngFile()
{
    return QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000002000000030802000000368849d6000000104944"
                               "4154789c63f8cfc000440c28140044d005fba4cfde800000000049454e44ae426082");
}

// The graphic classes for each picture format are registered by the
// framework's start-up.
class PersaBlobPictureTest : public ::testing::Test
{
protected:
    void SetUp() override { PersaPersistenceStartup(); }
    void TearDown() override { PersaPersistenceShutdown(); }
};

TEST_F(PersaBlobPictureTest, PicturesAndBlobsExchangeTheImageBytes)
{
    TPersaGraphic graphic;
    graphic.SetBytes(pngFile());
    TPicture picture;
    graphic.AssignToPicture(&picture);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->ClassName(), "TPngImage");
    EXPECT_EQ(picture.Width(), 2);
    EXPECT_EQ(picture.Height(), 3);

    // Assigning the attribute to a picture goes the same way.
    TPicture other;
    other.Assign(&graphic);
    EXPECT_TRUE(other.Graphic() && other.Graphic()->Equals(picture.Graphic()));

    TPersaBlob blob;
    blob.AssignPicture(&picture);
    EXPECT_EQ(blob.Bytes(), pngFile());
    EXPECT_TRUE(blob.IsChanged());
    blob.Unchanged();
    TPicture empty;
    blob.AssignPicture(&empty);
    EXPECT_EQ(blob.Size(), 0);
    EXPECT_TRUE(blob.IsChanged());

    // An empty attribute clears the picture's graphic.
    blob.AssignToPicture(&picture);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_TRUE(picture.Graphic()->Empty());
}

TEST_F(PersaBlobPictureTest, OnlyKnownPictureFormatsWithAGraphicClassLoad)
{
    // A bitmap behind an 8-byte header of older databases: 01 00 00 01 and
    // the length of what follows.
    QByteArray bitmap(14 + 40 + 4, '\0');
    bitmap[0] = 'B';
    bitmap[1] = 'M';
    bitmap[2] = char(bitmap.size());
    bitmap[10] = 54;
    bitmap[14] = 40;
    bitmap[18] = 1;
    bitmap[22] = 1;
    QByteArray wrapped = QByteArray::fromHex("01000001") + QByteArray(4, '\0') + bitmap;
    // The length 58 fits in the lowest byte, so the other three length bytes stay zero.
    wrapped[4] = char(bitmap.size());

    // A case sets either graphicClass or error; a null graphicClass selects the branch that
    // expects an exception.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* graphicClass;
        const char* error;
    } cases[] = {
        {"wrapped bitmap", wrapped, "TBitmap", nullptr},
        {"text", "just some text, no picture", nullptr, "Formato file grafico non supportato"},
        {"TIFF", QByteArray::fromHex("49492a00080000000000"), nullptr, "Classe grafica non supportata"},
        {"PCX", QByteArray::fromHex("0a050108000000000000"), nullptr, "Classe grafica non supportata"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPersaGraphic graphic;
        graphic.SetBytes(c.bytes);
        TPicture picture;
        if (c.graphicClass) {
            graphic.AssignToPicture(&picture);
            ASSERT_NE(picture.Graphic(), nullptr);
            EXPECT_EQ(picture.Graphic()->ClassName(), c.graphicClass);
            // The picture receives the 58 bytes after the wrapper, while the attribute still holds
            // all 66.
            EXPECT_EQ(picture.Graphic()->Data(), bitmap);
        } else {
            try {
                graphic.AssignToPicture(&picture);
                ADD_FAILURE() << "no exception";
            } catch (const EPersaError& e) {
                EXPECT_EQ(e.Message(), QString::fromLatin1(c.error));
            }
            EXPECT_EQ(picture.Graphic(), nullptr);
        }
        EXPECT_EQ(graphic.Bytes(), c.bytes) << "the attribute keeps its bytes";
    }
}

} // namespace
