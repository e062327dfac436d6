// The units the generator writes, checked by the programs that read them:
// Free Pascal compiles them against the stubs, and the source-code model
// reads their metadata comments back.

#include "UnitgenTestSupport.h"

#include "PersaCode.h"
#include "PersaCodeAttribute.h"
#include "PersaMetadata.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace unitgen_test;

namespace {

class OutputConsumers : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { PersaCodeStartup(); }
    static void TearDownTestSuite() { PersaCodeShutdown(); }

    QTemporaryDir dir;
};

TEST_F(OutputConsumers, IntegerLimitsAreWholeNumbersAndTheUnitCompiles)
{
    // What each attribute class takes, from the stubs' declarations: an
    // integer attribute has Integer limits, the others floating-point ones.
    struct Case
    {
        const char* name;
        TPOAttributeType type;
        double min;
        double max;
        const char* minText;
        const char* maxText;
    };
    const Case cases[] = {
        // A fractional range keeps the whole numbers inside it.
        {"Stock", TPOAttributeType::atInteger, 1.5, 9.5, "2", "9"},
        {"Rank", TPOAttributeType::atInteger, -2.5, 0, "-2", "0"},
        {"Level", TPOAttributeType::atInteger, 3, 7, "3", "7"},
        {"Tiny", TPOAttributeType::atInteger, 0.25, 0.75, "1", "0"},
        {"Huge", TPOAttributeType::atInteger, -1e12, 1e12, "-2147483648", "2147483647"},
        {"Weight", TPOAttributeType::atFloat, 1.5, 2.25, "1.5", "2.25"},
        {"Price", TPOAttributeType::atCurrency, 0.5, 1000, "0.5", "1000"},
    };
    auto maker = NewMaker(dir.path(), QStringLiteral("Limits"));
    TPzPOClass* c = AddClass(*maker, QStringLiteral("TItem"), QStringLiteral("TPzPersaObject"), QStringLiteral("ITEM"));
    for (const Case& k : cases) {
        TPzPOAttribute* a = AddAttribute(*c, QString::fromLatin1(k.name), k.type, QString::fromLatin1(k.name).toUpper());
        a->SetAttributeMinValue(k.min);
        a->SetAttributeMaxValue(k.max);
    }
    maker->CreateUnit(true, false);
    const QString text = ReadText(dir.path() + QStringLiteral("/Limits.pas"));
    for (const Case& k : cases) {
        const QString n = QString::fromLatin1(k.name);
        EXPECT_TRUE(text.contains(QStringLiteral("  _%1.MinValue := %2;\r\n").arg(n, QString::fromLatin1(k.minText))))
            << k.name;
        EXPECT_TRUE(text.contains(QStringLiteral("  _%1.MaxValue := %2;\r\n").arg(n, QString::fromLatin1(k.maxText))))
            << k.name;
    }
    const TCompileResult r = CompileUnit(dir.path() + QStringLiteral("/Limits.pas"));
    EXPECT_TRUE(r.Ok) << r.Output.toStdString();
}

TEST_F(OutputConsumers, QuotesInMetadataValuesReadBackThroughTheSourceCodeModel)
{
    // Values holding apostrophes and double quotes: the reader of the
    // metadata comment takes a quote doubled inside a quoted value as the
    // quote itself (PersaCodeReader's string values), so the generator
    // doubles them and the values read back as they were given.
    struct Case
    {
        const char* name;
        const char* mask;
        const char* valid;
        const char* defaultValue;
    };
    const Case cases[] = {
        {"Title", "", "", "l'ora \"zero\""},
        {"Code", "!>aa'a;1;_", "A..Z'", ""},
        {"Quote", "", "\"'", "\"\""},
        {"Plain", "999;0; ", "0..9", "0"},
    };
    auto maker = NewMaker(dir.path(), QStringLiteral("Quotes"));
    TPzPOClass* c = AddClass(*maker, QStringLiteral("TNote"), QStringLiteral("TPzPersaObject"), QStringLiteral("NOTE"));
    for (const Case& k : cases) {
        TPzPOAttribute* a = AddAttribute(*c, QString::fromLatin1(k.name), TPOAttributeType::atString,
                                         QString::fromLatin1(k.name).toUpper());
        a->SetAttributeSize(20);
        a->SetAttributeEditMask(QString::fromLatin1(k.mask));
        a->SetAttributeValidChars(QString::fromLatin1(k.valid));
        a->SetAttributeDefValue(QString::fromLatin1(k.defaultValue));
    }
    maker->CreateUnit(true, false);
    const QString file = dir.path() + QStringLiteral("/Quotes.pas");
    const TCompileResult r = CompileUnit(file);
    EXPECT_TRUE(r.Ok) << r.Output.toStdString();

    TPersaCodeProject project;
    ASSERT_NO_THROW(project.LoadModule(ReadText(file), file, TPersaCodeScope::scInterface));
    TPersaClassMetadata* metadata = project.FindClassMetadata(QStringLiteral("TNote"));
    ASSERT_NE(metadata, nullptr);
    EXPECT_EQ(metadata->TableName(), QStringLiteral("NOTE"));
    for (const Case& k : cases) {
        TPersaAttributeMetadata* a = metadata->AttributeMetadatas()->Find(QString::fromLatin1(k.name));
        ASSERT_NE(a, nullptr) << k.name;
        EXPECT_EQ(a->StorageName(), QString::fromLatin1(k.name).toUpper());
        EXPECT_EQ(a->EditMask(), QString::fromLatin1(k.mask)) << k.name;
        EXPECT_EQ(a->ValidCharsString(), QString::fromLatin1(k.valid)) << k.name;
        EXPECT_EQ(a->DefaultValue(), QString::fromLatin1(k.defaultValue)) << k.name;
        EXPECT_EQ(a->Size(), 20) << k.name;
    }
}

} // namespace
