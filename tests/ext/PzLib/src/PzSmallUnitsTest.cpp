/*
 * Checks conversion between colours and hex text, reading of a file's version numbers, access to
 * string properties by name, and widening of the year in the short date format. The property test
 * runs on a local class that registers its members in a class-info table, where the lookups by
 * name find them. The date test works on the process-wide format settings, so it has to install
 * its own under a scope guard before the call.
 */
#include "PzClasses.h"
#include "PzDateTimeUtils.h"
#include "PzTypInfo.h"

#include "Exceptions.h"
#include "FormatSettings.h"
#include "Reflection.h"
#include "StringList.h"

#include <gtest/gtest.h>

namespace {

// Offers a writable string, a read-only string and an integer, one for each way the access by name
// can end.
class TPropHolder : public TObject
{
    TAVORIN_CLASS_INFO
public:
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& v) { FCaption = v; }
    QString Fixed() const { return QStringLiteral("fixed"); }
    int Count() const { return FCount; }
    void SetCount(int v) { FCount = v; }

private:
    QString FCaption = QStringLiteral("cap");
    int FCount = 3;
};

const TClassInfo& TPropHolder::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPropHolder>("TPropHolder")
                                     .Parent<TObject>()
                                     .Property("Caption", &TPropHolder::Caption, &TPropHolder::SetCaption)
                                     .Property("Fixed", &TPropHolder::Fixed)
                                     .Property("Count", &TPropHolder::Count, &TPropHolder::SetCount));
    return info;
}

} // namespace

TEST(PzClassesTest, Colours)
{
    // The lowest byte is red and comes first in the text: 0x112233 has red 0x33, so it reads
    // 332211.
    EXPECT_EQ(ColorToHexRGB(0x112233), QStringLiteral("332211"));
    EXPECT_EQ(ColorToHexRGB(255), QStringLiteral("FF0000"));
    EXPECT_EQ(ColorToHexRGB(int(0xFF000000u)), QStringLiteral("000000"));
    EXPECT_EQ(HexRGBToColor("FF0000"), 255);
    EXPECT_EQ(HexRGBToColor("abcd12"), 0x12CDAB);
    // A length other than six gives 0, the same value as black; six characters that are not hex
    // raise an error.
    EXPECT_EQ(HexRGBToColor("abcd1"), 0);
    EXPECT_EQ(HexRGBToColor("abcd123"), 0);
    EXPECT_EQ(HexRGBToColor(""), 0);
    EXPECT_THROW(HexRGBToColor("GG0000"), EConvertError);
    for (int c : {0, 1, 0x123456, 0xFFFFFF})
        EXPECT_EQ(HexRGBToColor(ColorToHexRGB(c)), c);
}

TEST(PzClassesTest, NoVersionResourceGivesZerosAndLeavesInfo)
{
    TStringList info;
    info.Add("kept");
    // Starting at 1 shows that the zeros are written, not left over.
    int major = 1, minor = 1, release = 1, build = 1;
    ReadFileVersionInfo(QStringLiteral("/bin/sh"), major, minor, release, build, &info);
    EXPECT_EQ(major + minor + release + build, 0);
    EXPECT_EQ(info.Count(), 1);
}

TEST(PzTypInfoTest, StringPropertiesByName)
{
    TPropHolder holder;
    EXPECT_EQ(GetStrPropIfExists(holder, "caption"), QStringLiteral("cap"));
    EXPECT_EQ(GetStrPropIfExists(holder, "Count"), QString()) << "an integer property reads as empty";
    EXPECT_EQ(GetStrPropIfExists(holder, "Missing"), QString());
    SetStrPropIfExists(holder, "CAPTION", "new");
    EXPECT_EQ(holder.Caption(), QStringLiteral("new"));
    SetStrPropIfExists(holder, "Count", "9");
    EXPECT_EQ(holder.Count(), 3);
    // Fixed is registered without a setter, so the write is dropped without an error.
    SetStrPropIfExists(holder, "Fixed", "x");
    SetStrPropIfExists(holder, "Missing", "x");
    EXPECT_EQ(holder.Fixed(), QStringLiteral("fixed"));
}

TEST(PzDateTimeUtilsTest, ShortDateYearWidened)
{
    // The results fit a total of four year letters, capitals counted: Y/MM/y has two and gains two
    // at the last one.
    struct Case { const char *In, *Out; } cases[] = {
        {"dd/MM/yy", "dd/MM/yyyy"}, {"yy-MM-dd", "yyyy-MM-dd"}, {"d.M.y", "d.M.yyyy"},
        {"dd/MM/yyyy", "dd/MM/yyyy"}, {"dd/MM", "dd/MM"}, {"Y/MM/y", "Y/MM/yyy"}, {"yyy", "yyyy"},
        {"yyyyy", "yyyyy"},
    };
    for (const Case& c : cases) {
        TFormatSettings settings = TFormatSettings::Invariant();
        settings.ShortDateFormat = QString::fromLatin1(c.In);
        ScopedFormatSettings guard(settings);
        FixShortDateFormatYear();
        EXPECT_EQ(FormatSettings.ShortDateFormat, QString::fromLatin1(c.Out)) << c.In;
    }
}
