/*
 * Checks that a unit's text survives loading and saving byte for byte, and that a failed load or
 * save reports an error and leaves no damage on disk. The first test writes raw bytes, loads them
 * as text plus a detected encoding, saves both to a second file and compares the bytes. The second
 * provokes failures in a temporary directory and inspects the exception and the files.
 */
#include "PersaCode.h"

#include "FileUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Puts a byte order mark first and then two bytes per QChar, so the letter u (0x0075) becomes 75
// 00 in little-endian order and 00 75 in big-endian order.
QByteArray Utf16(const QString& text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        bytes.append(bigEndian ? hi : lo);
        bytes.append(bigEndian ? lo : hi);
    }
    return bytes;
}

QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// A failed ASSERT_ returns from this helper alone, so the calling test carries on. QFile's
// destructor closes the file, so the bytes can be read back once the call returns.
void WriteAll(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

TEST(PersaCodeModule, UnitFilesKeepTheirBytes)
{
    const QString unit = QStringLiteral("unit A;\r\n{ caf\u00E9 }\r\ninterface\r\nend.\r\n");
    struct Case {
        const char* name;
        QByteArray bytes;
        TTextEncoding encoding;
        QString text;
    };
    // In the cp1252 row E9 is followed by a space, which is not valid UTF-8, and 80 must become
    // U+20AC, which tells the code page from Latin-1.
    const Case cases[] = {
        {"crlf", QByteArray("unit A;\r\nend.\r\n"), TTextEncoding::teUtf8, QStringLiteral("unit A;\r\nend.\r\n")},
        {"lf", QByteArray("unit A;\nend.\n"), TTextEncoding::teUtf8, QStringLiteral("unit A;\nend.\n")},
        {"no final break", QByteArray("unit A;\r\nend."), TTextEncoding::teUtf8, QStringLiteral("unit A;\r\nend.")},
        {"utf8", unit.toUtf8(), TTextEncoding::teUtf8, unit},
        {"utf8 mark", QByteArray("\xEF\xBB\xBF") + unit.toUtf8(), TTextEncoding::teUtf8Bom, unit},
        {"cp1252", QByteArray("unit A;\r\n{ caf\xE9 \x80 }\r\n"), TTextEncoding::teCp1252,
         QStringLiteral("unit A;\r\n{ caf\u00E9 \u20AC }\r\n")},
        {"utf16le", Utf16(unit, false), TTextEncoding::teUtf16LE, unit},
        {"utf16be", Utf16(unit, true), TTextEncoding::teUtf16BE, unit},
        {"empty", QByteArray(), TTextEncoding::teUtf8, QString()},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = dir.filePath(QStringLiteral("source.pas"));
        const QString target = dir.filePath(QStringLiteral("target.pas"));
        WriteAll(source, c.bytes);
        // Starts from a value the case does not expect, so a load that leaves the output untouched
        // fails the check below.
        TTextEncoding encoding = TTextEncoding::teUtf16BE;
        if (c.encoding == TTextEncoding::teUtf16BE)
            encoding = TTextEncoding::teUtf8;
        const QString text = PersaCodeLoadUnitText(source, &encoding);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(encoding, c.encoding);
        PersaCodeSaveUnitText(target, text, encoding);
        EXPECT_EQ(ReadAll(target), c.bytes);
    }
}

TEST(PersaCodeModule, UnitFileErrorsKeepTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fileName = dir.filePath(QStringLiteral("unit.pas"));

    EXPECT_THROW(PersaCodeLoadUnitText(fileName), EFOpenError);

    // A stray byte after UTF-16 text would be lost on saving.
    WriteAll(fileName, Utf16(QStringLiteral("unit A;"), false) + QByteArray("x"));
    try {
        PersaCodeLoadUnitText(fileName);
        FAIL() << "no error";
    } catch (const EPersaCodeError& e) {
        EXPECT_EQ(e.FileName(), fileName);
        EXPECT_TRUE(e.Message().contains(fileName));
    }

    const QByteArray old("unit A;\r\n{ caf\xE9 }\r\n");
    WriteAll(fileName, old);
    try {
        // U+4E2D has no code in cp1252, so this save has to fail.
        PersaCodeSaveUnitText(fileName, QStringLiteral("unit A; { \u4E2D }"), TTextEncoding::teCp1252);
        FAIL() << "no error";
    } catch (const EPersaCodeError& e) {
        EXPECT_EQ(e.FileName(), fileName);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("1252")));
    }
    // The target must not have been truncated before the conversion failed.
    EXPECT_EQ(ReadAll(fileName), old);

    EXPECT_ANY_THROW(PersaCodeSaveUnitText(dir.filePath(QStringLiteral("missing/unit.pas")), QStringLiteral("x"),
                                           TTextEncoding::teUtf8));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing/unit.pas"))));
}
