/*
 * Checks edit masks, written as a body, a flag for saving literals and a blank character,
 * separated by semicolons. FormatMaskText and TEditMask::Format lay a value out over the mask,
 * Unformat takes it back to the field text, and FirstInvalidPosition tells where an edit text
 * breaks the mask. Date and time separators in a mask are replaced by those of the format
 * settings, passed in or currently in force.
 */
#include "FormatSettings.h"
#include "MaskUtils.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TFormatSettings withSeparators(QChar date, QChar time)
{
    TFormatSettings s = TFormatSettings::Invariant();
    s.DateSeparator = date;
    s.TimeSeparator = time;
    return s;
}

// value -> FormatMaskText -> formatted; formatted is also the edit text whose
// field text (Unformat) is `unformatted`.
struct MaskCase
{
    QString mask;
    QString value;
    QString formatted;
    QString unformatted;
};

TEST(FormatMaskText, MasksOfTheFieldClassesAndEditors)
{
    // Without "!" a short value fills from the left and with it from the right: 555 gives "555-
    // ", while 1234 gives "   -1234". A separator in the value closes its group, so 1/2/2024
    // becomes " 1/ 2/2024". ">" and "<" switch to upper and lower case and "<>" leaves the case
    // alone, which turns abCDeF into ABcdeF.
    const std::vector<MaskCase> cases = {
        // Colour integers: six hexadecimal digits, upper case.
        {">aaaaaa;1; ", "ff00aa", "FF00AA", "FF00AA"},
        {">aaaaaa;1; ", "0000FF", "0000FF", "0000FF"},
        {">aaaaaa;1; ", "12", "12    ", "12    "},
        {">aaaaaa;1; ", "", "      ", "      "},
        // Dates.
        {"!99/99/9999;1; ", "15/01/2024", "15/01/2024", "15/01/2024"},
        {"!99/99/9999;1; ", "", "  /  /    ", "  /  /    "},
        {"!99/99/9999;1; ", "1/2/2024", " 1/ 2/2024", " 1/ 2/2024"},
        {"!99/99/9999;1; ", "15012024", "15/01/2024", "15/01/2024"},
        // Times.
        {"!99:99;1; ", "10:30", "10:30", "10:30"},
        {"!99:99;1; ", "", "  :  ", "  :  "},
        {"!99:99:99;1; ", "00:00:00", "00:00:00", "00:00:00"},
        {"!99:99:99;1; ", "", "  :  :  ", "  :  :  "},
        // Date and time.
        {"!99/99/9999 99:99;1; ", "15/01/2024 10:30", "15/01/2024 10:30", "15/01/2024 10:30"},
        {"!99/99/9999 99:99;1; ", "15/01/2024", "15/01/2024   :  ", "15/01/2024   :  "},
        {"!99/99/9999 99:99;1; ", "", "  /  /       :  ", "  /  /       :  "},
        {"!99/99/9999 99:99:99;1; ", "15/01/2024 10:30:05", "15/01/2024 10:30:05", "15/01/2024 10:30:05"},
        // Literals not saved: the value holds only the entered characters.
        {"000-0000;0;_", "5551234", "555-1234", "5551234"},
        {"000-0000;0;_", "555", "555-    ", "555    "},
        {"!000-0000;0;_", "1234", "   -1234", "   1234"},
        {"(999) 000;0; ", "12345", "(123) 45 ", "12345 "},
        // Escapes, the literal blank, case switches, no fields at all.
        {"\\9\\A-99;0", "12", "9A-12", "12"},
        {"99_99;1; ", "12 34", "12 34", "12 34"},
        {">ll<ll<>ll;0; ", "abCDeF", "ABcdeF", "ABcdeF"},
        {"LL-00", "ab-12", "ab-12", "ab-12"},
        {"", "anything", "anything", "anything"},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE((c.mask + " | " + c.value).toStdString());
        EXPECT_EQ(FormatMaskText(c.mask, c.value), c.formatted);
        const TEditMask mask(c.mask);
        // With flag 1 the literals stay in the field text, with 0 they are dropped, but blanks at
        // unfilled places remain in both cases: "555-    " gives "555    ". Those blanks keep the
        // later digits in their places.
        EXPECT_EQ(mask.Unformat(c.formatted), c.unformatted);
        // Formatting the field text again must give the same edit text, or a value would shift
        // each time it is loaded and saved.
        EXPECT_EQ(mask.Format(mask.Unformat(c.formatted)), c.formatted);
    }
}

TEST(FormatMaskText, SeparatorsFollowTheSettings)
{
    const TFormatSettings german = withSeparators(u'.', u':');
    const TFormatSettings dotted = withSeparators(u'-', u'.');
    EXPECT_EQ(FormatMaskText("!99/99/9999;1; ", "15.01.2024", german), "15.01.2024");
    EXPECT_EQ(FormatMaskText("!99/99/9999 99:99;1; ", "", dotted), "  -  -       .  ");
    {
        // No settings are passed in this block, so both calls have to pick up the ones put in
        // force here.
        ScopedFormatSettings scoped(german);
        EXPECT_EQ(TEditMask("!99/99/9999;1; ").EmptyText(), "  .  .    ");
        EXPECT_EQ(FormatMaskText("!99:99;1; ", "9:05"), " 9:05");
    }
}

TEST(TEditMask, FieldsAndPositions)
{
    struct Case { QString mask; QString body; bool save; QChar blank; int length; int inputs; bool reverse; };
    // Missing parts have defaults: literals are saved and the blank is "_". An escaped semicolon
    // belongs to the body and is a literal, so the sixth mask has length 4 but 3 inputs. "!" and
    // ">" take up no position.
    const std::vector<Case> cases = {
        {"!99/99/9999;1; ", "!99/99/9999", true, u' ', 10, 8, true},
        {">aaaaaa;1; ", ">aaaaaa", true, u' ', 6, 6, false},
        {"000;0;_", "000", false, u'_', 3, 3, false},
        {"000;0", "000", false, u'_', 3, 3, false},
        {"000", "000", true, u'_', 3, 3, false},
        {"00\\;0;1;*", "00\\;0", true, u'*', 4, 3, false},
        {"00;1;;", "00", true, u';', 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask.toStdString());
        EXPECT_EQ(MaskGetMaskBody(c.mask), c.body);
        EXPECT_EQ(MaskGetMaskSave(c.mask), c.save);
        EXPECT_EQ(MaskGetMaskBlank(c.mask), c.blank);
        const TEditMask mask(c.mask);
        EXPECT_EQ(mask.Length(), c.length);
        EXPECT_EQ(mask.InputCount(), c.inputs);
        EXPECT_EQ(mask.Reverse(), c.reverse);
        EXPECT_EQ(mask.SaveLiterals(), c.save);
        EXPECT_EQ(mask.Blank(), c.blank);
    }
    const TEditMask mask("!99/99/9999;1;_");
    EXPECT_EQ(mask.EmptyText(mask.Blank()), "__/__/____");
    // The mask's blank is for display. Format fills with it when it is passed in, and Unformat
    // turns it back into spaces.
    EXPECT_EQ(mask.Format("1/2/2024", mask.Blank()), "_1/_2/2024");
    EXPECT_EQ(mask.Unformat("_1/_2/2024"), " 1/ 2/2024");
    EXPECT_FALSE(TEditMask("").IsMasked());
}

TEST(TEditMask, ValidatesEveryPositionKind)
{
    struct Case { QString mask; QString text; int invalidAt; };
    // Positions count from 0 and -1 means valid; a text that is too short fails at its own length,
    // 7 for "555-123". Capital letters and 0 demand a character, while small letters, 9 and # may
    // stay blank. With "_" as blank, C takes a space as a real character but still refuses "_".
    const std::vector<Case> cases = {
        {"000-0000;0;_", "555-1234", -1},
        {"000-0000;0;_", "55_-1234", 2},      // required digit missing
        {"000-0000;0;_", "55 -1234", 2},
        {"000-0000;0;_", "555/1234", 3},      // wrong literal
        {"000-0000;0;_", "555-12a4", 6},
        {"000-0000;0;_", "555-123", 7},       // too short
        {"999;1; ", "   ", -1},               // optional digits may stay blank
        {"999;1; ", "1x ", 1},
        {"#99;1; ", "-12", -1},
        {"#99;1; ", "+1 ", -1},
        {"LLll;1;_", "ab__", -1},
        {"LLll;1;_", "a1__", 1},
        {"LLll;1;_", "ab1_", 2},
        {"LLll;1;_", "àé__", -1},             // letters beyond ASCII
        {"AAaa;1;_", "a1b2", -1},
        {"AAaa;1;_", "a-__", 1},
        {"CCcc;1;_", "- __", -1},             // any character, the blank too
        {"CCcc;1;_", "-___", 1},
        {">aaaaaa;1; ", "FF00AA", -1},
        {">aaaaaa;1; ", "FF 0AA", -1},
        {"!99/99/9999;1; ", "15/01/2024", -1},
        {"!99/99/9999;1; ", "15.01.2024", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.mask + " | " + c.text).toStdString());
        const TEditMask mask(c.mask);
        EXPECT_EQ(mask.FirstInvalidPosition(c.text), c.invalidAt);
        EXPECT_EQ(mask.IsValid(c.text), c.invalidAt < 0);
    }
}

} // namespace
