/*
 * Checks how a string of permitted characters becomes a validator and how several validators
 * combine into one verdict. The character-set tests share a fixture that puts the validator class
 * into the factory before a test and takes it out afterwards; its single metadata object carries
 * the string a validator is built from. The list test does without the factory and fills a list
 * with stubs whose verdict and text are fixed in advance.
 */
#include "PersaMetadata.h"
#include "PersaStandardValidators.h"
#include "PersaValidation.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class PersaCharSetValidatorTest : public ::testing::Test
{
protected:
    void SetUp() override { PersaValidatorFactory()->AddValidatorClass(TPersaCharSetValidator::ClassInfo()); }
    void TearDown() override { PersaValidatorFactory()->RemoveValidatorClass(TPersaCharSetValidator::ClassInfo()); }

    // The string has to be set before the creation call, which is handed only the class and the
    // metadata. The caller owns the result. The cast is valid because the class info passed is
    // that of the target type, and a null result stays null, as the null string case expects.
    std::unique_ptr<TPersaCharSetValidator> validatorFor(const QString& chars)
    {
        FMetadata.SetValidCharsString(chars);
        return std::unique_ptr<TPersaCharSetValidator>(static_cast<TPersaCharSetValidator*>(
            TPersaValidator::CreateValidator(TPersaCharSetValidator::ClassInfo(), &FMetadata)));
    }

    TPersaAttributeMetadata FMetadata;
};

TEST_F(PersaCharSetValidatorTest, ParsesPiecesAndRanges)
{
    // The first expected piece gathers the loose characters, led by backspace, line feed and
    // carriage return; ranges follow in written order. "a..c..e" uses its middle letter in two
    // ranges, "z..a" is turned round, and "..." leaves one loose full stop.
    struct Case {
        QString chars;
        QStringList pieces;
    } cases[] = {
        {QStringLiteral("a..zA..Z_"), {QStringLiteral("\b\n\r_"), QStringLiteral("a..z"), QStringLiteral("A..Z")}},
        {QStringLiteral("0..9.,"), {QStringLiteral("\b\n\r.,"), QStringLiteral("0..9")}},
        {QStringLiteral("a..c..e"), {QStringLiteral("\b\n\r"), QStringLiteral("a..c"), QStringLiteral("c..e")}},
        {QStringLiteral("z..a"), {QStringLiteral("\b\n\r"), QStringLiteral("a..z")}},
        {QStringLiteral("..."), {QStringLiteral("\b\n\r.")}},
        {QStringLiteral("a.b"), {QStringLiteral("\b\n\ra.b")}},
    };
    for (const Case& c : cases) {
        auto validator = validatorFor(c.chars);
        ASSERT_TRUE(validator);
        QStringList pieces;
        for (int i = 0; i < validator->PieceCount(); ++i)
            pieces << validator->Pieces(i)->ValidCharsAsString();
        EXPECT_EQ(pieces, c.pieces) << c.chars.toStdString();
    }
    EXPECT_FALSE(validatorFor(QString()));
}

TEST_F(PersaCharSetValidatorTest, ChecksEveryCharacter)
{
    // Line breaks pass under "0..9" because they belong to the loose characters of the set. The
    // Greek cases test a range beyond Latin-1.
    struct Case {
        QString chars;
        QString value;
        bool valid;
    } cases[] = {
        {QStringLiteral("0..9"), QStringLiteral("12\r\n34"), true},
        {QStringLiteral("0..9"), QString(), true},
        {QStringLiteral("a.b"), QStringLiteral("a.b"), true},
        {QStringLiteral("a.b"), QStringLiteral("a-b"), false},
        {QString::fromUtf8("\xce\xb1..\xcf\x89"), QString::fromUtf8("\xce\xb2"), true},
        {QStringLiteral("a..z"), QString::fromUtf8("\xce\xb2"), false},
    };
    for (const Case& c : cases) {
        auto validator = validatorFor(c.chars);
        QString text;
        EXPECT_EQ(validator->IsValid(nullptr, c.value, text), c.valid) << c.value.toStdString();
        // A refusal must bring a text with it, and an acceptance must leave the text empty.
        EXPECT_EQ(text.isEmpty(), c.valid);
    }
}

TEST_F(PersaCharSetValidatorTest, MessageNamesValueAttributeAndCharacter)
{
    FMetadata.SetName(QStringLiteral("Code"));
    FMetadata.SetValidCharsString(QStringLiteral("0..9"));
    TPersaAttributeMetadata attribute; // stands for the attribute object
    try {
        FMetadata.ValidateAttribute(&attribute, QStringLiteral("12a"));
        FAIL();
    } catch (const EPersaValidationError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Valore non valido \"12a\" per l'attributo TPersaAttributeMetadata('Code')"
                                              "\r\nCarattere non valido 'a' (#97). Caratteri validi sono '0..9'"));
    }
    // A new character set makes a new validator.
    FMetadata.SetValidCharsString(QStringLiteral("a..z"));
    EXPECT_NO_THROW(FMetadata.ValidateAttribute(&attribute, QStringLiteral("abc")));
    // Without a character string nothing is restricted, so characters outside both earlier sets
    // pass.
    FMetadata.SetValidCharsString(QString());
    EXPECT_NO_THROW(FMetadata.ValidateAttribute(&attribute, QStringLiteral("#!")));
}

class FixedValidator : public TPersaValidator
{
public:
    FixedValidator(bool valid, QString text) : FValid(valid), FText(std::move(text)) {}
    bool IsValid(TObject*, const QString&, QString& text) override
    {
        // The text is given even on success, which lets the list test see that a passing
        // validator's text is not reported.
        text = FText;
        return FValid;
    }

private:
    bool FValid;
    QString FText;
};

TEST(PersaValidatorList, AllAndAnyModes)
{
    struct Case {
        TPersaValidatorListValidationMode mode;
        std::vector<std::pair<bool, const char*>> validators;
        bool valid;
        const char* text;
    } cases[] = {
        {TPersaValidatorListValidationMode::vmAll, {}, true, ""},
        {TPersaValidatorListValidationMode::vmAll, {{true, "x"}, {false, "no1"}, {false, "no2"}}, false, "no1"},
        {TPersaValidatorListValidationMode::vmAll, {{true, "x"}, {true, "y"}}, true, ""},
        {TPersaValidatorListValidationMode::vmAny, {}, false, ""},
        {TPersaValidatorListValidationMode::vmAny, {{false, "no1"}, {false, "no2"}, {true, "ok"}}, true, "no1\r\nno2"},
        {TPersaValidatorListValidationMode::vmAny, {{false, "no1"}, {false, "no2"}}, false, "no1\r\nno2"},
    };
    for (const Case& c : cases) {
        TPersaValidatorList list;
        list.SetConcatMode(c.mode);
        // The null entry must not count: with nothing else in the list, vmAll still answers true
        // and vmAny false.
        list.Add(nullptr);
        for (const auto& [valid, text] : c.validators)
            list.Add(new FixedValidator(valid, QString::fromLatin1(text)));
        // Leftover text shows whether the list clears it when there is nothing to report.
        QString text = QStringLiteral("stale");
        EXPECT_EQ(list.IsValid(nullptr, QString(), text), c.valid);
        EXPECT_EQ(text, QString::fromLatin1(c.text));
    }
}

} // namespace
