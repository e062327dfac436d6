/*
 * Checks the conversions of TGUID between braced text, a 32-digit hexadecimal form in memory order
 * and 16 raw bytes. A fixed value with distinct bytes pins down the order in each form, generated
 * values test the round trips, and malformed input must raise EConvertError.
 */
#include "Guid.h"

#include "Exceptions.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(Guid, BothTextualByteOrders)
{
    const TGUID g = StringToGUID("{00112233-4455-6677-8899-AABBCCDDEEFF}");
    EXPECT_EQ(g.D1, 0x00112233u);
    EXPECT_EQ(g.D2, 0x4455);
    EXPECT_EQ(g.D3, 0x6677);
    EXPECT_EQ(g.D4[0], 0x88);
    // The eight D4 bytes stand in the same order in text and in memory; in D1 to D3 the bytes turn
    // round, so 00112233 becomes 33221100.
    EXPECT_EQ(g.D4[7], 0xFF);
    EXPECT_EQ(GUIDToString(g), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
    // Memory order: the first three fields little-endian.
    EXPECT_EQ(GUIDToMemoryHex(g), "33221100554477668899AABBCCDDEEFF");
    EXPECT_EQ(g.ToBytes().toHex(), "33221100554477668899aabbccddeeff");
    EXPECT_EQ(MemoryHexToGUID("33221100554477668899aabbccddeeff"), g);
    EXPECT_EQ(TGUID::FromBytes(g.ToBytes()), g);
    EXPECT_EQ(StringToGUID("{00112233-4455-6677-8899-aabbccddeeff}"), g);
}

TEST(Guid, NewGuidsRoundTripAndDiffer)
{
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        const TGUID g = CreateGUID();
        EXPECT_FALSE(g.IsEmpty());
        // The version is the top four bits of D3, hence the shift by 12.
        EXPECT_EQ((g.D3 >> 12), 4); // random version
        const QString text = GUIDToString(g);
        EXPECT_EQ(StringToGUID(text), g);
        const QString hex = GUIDToMemoryHex(g);
        EXPECT_EQ(hex.size(), 32);
        EXPECT_EQ(hex, hex.toUpper());
        EXPECT_EQ(MemoryHexToGUID(hex), g);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 100);
    EXPECT_EQ(GUIDToString(TGUID()), "{00000000-0000-0000-0000-000000000000}");
}

TEST(Guid, BadTextRaisesConvertError)
{
    // The last text has the right length of 38 and the right four hyphens, but in the wrong
    // places, so counting characters is not enough to refuse it.
    for (const char* text : {"", "00112233-4455-6677-8899-AABBCCDDEEFF",
                             "{00112233-4455-6677-8899-AABBCCDDEEF}",
                             "{00112233-4455-6677-8899-AABBCCDDEEFG}",
                             "{00112233+4455-6677-8899-AABBCCDDEEFF}",
                             "{0011223344556677-8899-AABBCCDDEEFF--}"}) {
        SCOPED_TRACE(text);
        try {
            StringToGUID(text);
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QString("'%1' is not a valid GUID value").arg(text));
        }
    }
    EXPECT_THROW(MemoryHexToGUID("33221100"), EConvertError);
    // This one has the full 32 characters and fails on the final X, while the one before is merely
    // too short.
    EXPECT_THROW(MemoryHexToGUID("33221100554477668899AABBCCDDEEFX"), EConvertError);
    EXPECT_THROW(TGUID::FromBytes("short"), EConvertError);
}

} // namespace
