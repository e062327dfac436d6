/*
 * Checks the processors that read what follows a type name in an attribute line, such as "(50)"
 * after String, and store it in the attribute metadata. PersaCodeStartup builds a registry from
 * type name to processor; a test looks up a processor there, lets it read a text, and then checks
 * the metadata, the error and the text left unread. That remainder matters because the reader is
 * shared: what a processor doesn't recognise must stay for the code that reads the rest of the
 * line. A last test covers the conversion between attribute types and property type names.
 */
#include "PersaCode.h"

#include "StringList.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Holds the metadata that a processor writes to and the reader it reads from, so both can be
// examined after the run.
class PersaCodeTypeProcessor : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { PersaCodeStartup(); }
    static void TearDownTestSuite() { PersaCodeShutdown(); }

    // Tests call this again between runs to get blank metadata; otherwise a size or storage name
    // from an earlier text could make a later check pass. FMetadata belongs to the new class
    // metadata and changes with it.
    void SetUp() override
    {
        FClass = std::make_unique<TPersaClassMetadata>();
        FClass->SetName(QStringLiteral("TOrder"));
        FMetadata = FClass->AttributeMetadatas()->Add();
        FMetadata->SetName(QStringLiteral("Items"));
    }

    // Runs the processor of `typeName` over `text`; the error message (empty
    // when none) and where the reader stopped.
    QString Run(const QString& typeName, const QString& text)
    {
        TTypeProcessor* processor = PersaCodeFindTypeProcessor(typeName);
        EXPECT_NE(processor, nullptr) << typeName.toStdString();
        // Kept in a member rather than a local variable, because Rest continues reading from the
        // point where the processor stopped.
        FReader = std::make_unique<TPersaCodeReader>(text);
        FError.clear();
        try {
            processor->Read(FReader.get(), FMetadata);
        } catch (const EPersaCodeError& e) {
            FError = e.Message();
            // Set when an error is caught and not cleared by a successful run, so read it just
            // after a run that was expected to fail.
            FErrorOffset = e.Position().Offset;
        }
        return FError;
    }

    // The text the processor left unread.
    QString Rest()
    {
        QString rest;
        // A null character marks the end of the text. Reading uses up the remainder, so a second
        // call would find nothing.
        for (QChar ch = FReader->ReadTextChar(); !ch.isNull(); ch = FReader->ReadTextChar())
            rest += ch;
        return rest;
    }

    std::unique_ptr<TPersaClassMetadata> FClass;
    TPersaAttributeMetadata* FMetadata = nullptr;
    std::unique_ptr<TPersaCodeReader> FReader;
    QString FError;
    int64_t FErrorOffset = -1;
};

// Records the arguments it is handed.
class TRecordingProcessor : public TTypeProcessor
{
public:
    std::vector<std::pair<int, QString>> Calls;

protected:
    void ProcessArgument(int index, const QString& value) override { Calls.emplace_back(index, value); }
};

} // namespace

// Pins the names, their order and the class behind each one, so a type added to the registry also
// needs a row and a new count here.
TEST_F(PersaCodeTypeProcessor, RegistryHoldsEveryTypeNameInOrder)
{
    const std::pair<const char*, const char*> expected[] = {
        {"Boolean", "TSimpleTypeProcessor"},      {"Integer", "TSimpleTypeProcessor"},
        {"Blob", "TSimpleTypeProcessor"},         {"Graphic", "TSimpleTypeProcessor"},
        {"Float", "TFloatTypeProcessor"},         {"Currency", "TCurrencyTypeProcessor"},
        {"String", "TStringTypeProcessor"},       {"Memo", "TStringTypeProcessor"},
        {"DateTime", "TDateTimeTypeProcessor"},   {"Date", "TDateTimeTypeProcessor"},
        {"Time", "TDateTimeTypeProcessor"},       {"Part", "TPartTypeProcessor"},
        {"Reference", "TObjectTypeProcessor"},    {"Parts", "TContainerTypeProcessor"},
        {"References", "TContainerTypeProcessor"}, {"Enum", "TEnumTypeProcessor"},
    };
    ASSERT_NE(PersaCodeTypeProcessors, nullptr);
    ASSERT_EQ(PersaCodeTypeProcessors->Count(), 16);
    for (int i = 0; i < 16; ++i) {
        const QString name = QString::fromLatin1(expected[i].first);
        EXPECT_EQ(PersaCodeTypeProcessors->Strings(i), name);
        EXPECT_EQ(PersaCodeTypeProcessors->Objects(i)->ClassName(), QString::fromLatin1(expected[i].second));
        // Every name is an attribute type name, so the metadata takes it.
        TPersaAttributeMetadata metadata;
        metadata.SetAttributeTypeName(name);
        EXPECT_EQ(metadata.AttributeTypeName(), name);
        // Looking up the upper-case name must give the same object, since Pascal names ignore
        // case.
        EXPECT_EQ(PersaCodeFindTypeProcessor(name.toUpper()), PersaCodeTypeProcessors->Objects(i));
    }
    // One instance per name, even where two names share a class.
    EXPECT_NE(PersaCodeFindTypeProcessor(QStringLiteral("String")), PersaCodeFindTypeProcessor(QStringLiteral("Memo")));
    EXPECT_EQ(PersaCodeFindTypeProcessor(QStringLiteral("Unknown")), nullptr);
    EXPECT_EQ(PersaCodeFindTypeProcessor(QString()), nullptr);
}

// Start-up and shut-down are counted. The suite's own start-up makes the count one, so the pair
// below goes to two and back and must leave the registry alone.
TEST_F(PersaCodeTypeProcessor, StartupCounterBuildsOnceAndFreesOnLastShutdown)
{
    // The address is kept so that an unchanged registry can be told from one that was rebuilt with
    // the same contents.
    TStringList* registry = PersaCodeTypeProcessors;
    PersaCodeStartup();
    EXPECT_EQ(PersaCodeTypeProcessors, registry);
    PersaCodeShutdown();
    EXPECT_EQ(PersaCodeTypeProcessors, registry);
    EXPECT_NE(PersaCodeFindTypeProcessor(QStringLiteral("Parts")), nullptr);

    // The suite holds one start-up; the last shut-down frees, a new start-up builds.
    PersaCodeShutdown();
    // The pointer itself must be reset, not just the list freed, because lookups after the
    // shut-down still go through it and have to return null.
    EXPECT_EQ(PersaCodeTypeProcessors, nullptr);
    EXPECT_EQ(PersaCodeFindTypeProcessor(QStringLiteral("Parts")), nullptr);
    PersaCodeShutdown(); // an extra one is harmless
    PersaCodeStartup();
    // The registry is back for the tests that follow, and the suite's closing shut-down again has
    // a start-up to match.
    ASSERT_NE(PersaCodeTypeProcessors, nullptr);
    EXPECT_EQ(PersaCodeTypeProcessors->Count(), 16);
}

TEST_F(PersaCodeTypeProcessor, ArgumentListHandsTokensByIndex)
{
    struct Case {
        const char* text;
        std::vector<std::pair<int, QString>> calls;
        const char* rest;
    };
    // Index 0 reports that there is no list at all, and real arguments count from 1. Empty
    // parentheses and a trailing comma still produce a call, so "(a,)" gives the indexes 1 and 2.
    // Quotes stay on the value: the processor of the type decides what to do with them.
    const Case cases[] = {
        {" required;", {{0, ""}}, " required;"},
        {"();", {{1, ""}}, ";"},
        {"(a);", {{1, "a"}}, ";"},
        {"(a, 'b c', 12) x", {{1, "a"}, {2, "'b c'"}, {3, "12"}}, " x"},
        {"(a,)", {{1, "a"}, {2, ""}}, ""},
        {"(a, )", {{1, "a"}, {2, ""}}, ""},
    };
    for (const Case& c : cases) {
        TRecordingProcessor processor;
        FReader = std::make_unique<TPersaCodeReader>(QString::fromLatin1(c.text));
        processor.Read(FReader.get(), FMetadata);
        EXPECT_EQ(processor.Calls, c.calls) << c.text;
        // Reading ends right after the closing parenthesis, or before the first character when
        // there is no list, so even the blank before "required" is kept.
        EXPECT_EQ(Rest(), QString::fromLatin1(c.rest)) << c.text;
        // The processor still refers to the reader and metadata of its last Read, so both have to
        // live as long as anyone asks for them.
        EXPECT_EQ(processor.Reader(), FReader.get());
        EXPECT_EQ(processor.Metadata(), FMetadata);
    }
}

// Runs real processors over good and bad lists, comparing the error text, and then checks which
// metadata property receives the argument.
TEST_F(PersaCodeTypeProcessor, ArgumentRulesPerType)
{
    struct Case {
        const char* type;
        const char* text;
        const char* error;
        const char* rest;
    };
    // The rules differ by type: Integer takes no list, String and Memo may omit the size, and
    // Reference insists on a class name. Enum accepts further arguments after its name, but a list
    // that starts with a number is refused.
    const Case cases[] = {
        {"Integer", " required;", "", " required;"},
        {"Integer", "(4);", "Too many arguments", ""},
        {"Boolean", "()", "Too many arguments", ""},
        {"Float", ";", "", ";"},
        {"Currency", "(1)", "Too many arguments", ""},
        {"String", "(50) stored 'A';", "", " stored 'A';"},
        {"Memo", ";", "", ";"},
        {"String", "(x);", "Expected size as integer", ""},
        {"String", "();", "Expected size as integer", ""},
        {"String", "(10, 2);", "Too many arguments", ""},
        {"DateTime", "('dd/mm/yyyy');", "", ";"},
        {"Time", "(hh);", "", ";"},
        {"Reference", " stored 'X';", "Expected '('", ""},
        {"Reference", "(1x);", "Expected class name", ""},
        {"Part", "('TX');", "Expected class name", ""},
        {"Parts", "(TItem, TOther);", "Too many arguments", ""},
        {"Enum", "(TColor);", "", ";"},
        {"Enum", ";", "", ";"},
        {"Enum", "(TColor, Other, 3);", "", ";"},
        {"Enum", "(5);", "Too many arguments", ""},
        {"Enum", "();", "Too many arguments", ""},
        // A list the text ends in is refused, also when a comment hides its end.
        {"String", "(10", "Expected ')'", ""},
        {"Reference", "(TX {)}", "Expected ')'", ""},
        {"Reference", "(", "Expected ')'", ""},
    };
    for (const Case& c : cases) {
        SetUp();
        Run(QString::fromLatin1(c.type), QString::fromLatin1(c.text));
        EXPECT_EQ(FError, QString::fromLatin1(c.error)) << c.type << c.text;
        // After an error the remainder isn't compared, so the last column of those rows has no
        // effect.
        if (FError.isEmpty()) {
            EXPECT_EQ(Rest(), QString::fromLatin1(c.rest)) << c.type << c.text;
        }
    }

    SetUp();
    Run(QStringLiteral("String"), QStringLiteral("(50)"));
    EXPECT_EQ(FMetadata->Size(), 50);
    SetUp();
    Run(QStringLiteral("DateTime"), QStringLiteral("('dd/mm/yyyy')"));
    // The quotes around the mask are removed before it is stored.
    EXPECT_EQ(FMetadata->EditMask(), QStringLiteral("dd/mm/yyyy"));
    SetUp();
    Run(QStringLiteral("Enum"), QStringLiteral("(TColor, Other)"));
    // The first argument is the enum's name; the one after it is accepted and doesn't overwrite
    // it.
    EXPECT_EQ(FMetadata->EnumName(), QStringLiteral("TColor"));
    SetUp();
    Run(QStringLiteral("Parts"), QStringLiteral("(TItem)"));
    EXPECT_EQ(FMetadata->ObjectClassName(), QStringLiteral("TItem"));

    // Without a class name one more token is consumed before the error.
    SetUp();
    Run(QStringLiteral("Reference"), QStringLiteral(" stored 'X';"));
    // The blank is at offset 0 and "stored" takes up 1 to 6, so offset 7 is the place just after
    // the token that was consumed.
    EXPECT_EQ(FErrorOffset, 7);
}

// Covers the options that object and container processors read themselves after the class name.
// They stop at the first word they don't know and leave it, with its leading blank, to the line
// reader.
TEST_F(PersaCodeTypeProcessor, ComplexOptionsAndWhatTheyLeaveToTheLine)
{
    // The container's default and virtual options; a later line option stays unread.
    EXPECT_EQ(Run(QStringLiteral("Parts"), QStringLiteral("(TItem) default virtual 'DETAIL;MCLASS;MID' required;")), QString());
    EXPECT_TRUE(FMetadata->IsDefault());
    // Being the default container is also recorded in the class metadata, which is why SetUp
    // creates the attribute inside a class and not on its own.
    EXPECT_EQ(FClass->DefaultContainerName(), QStringLiteral("Items"));
    EXPECT_EQ(FMetadata->StorageKind(), TPersaStorageKind::skVirtual);
    EXPECT_EQ(FMetadata->ExternalStorageName(), QStringLiteral("DETAIL;MCLASS;MID"));
    EXPECT_EQ(Rest(), QStringLiteral(" required;"));

    SetUp();
    EXPECT_EQ(Run(QStringLiteral("References"), QStringLiteral("(TItem) stored 'IT' external 'EXT';")), QString());
    EXPECT_EQ(FMetadata->StorageName(), QStringLiteral("IT"));
    // "stored" gives the storage name, while "external" decides the kind and has a name of its
    // own, so the two can stand together.
    EXPECT_EQ(FMetadata->StorageKind(), TPersaStorageKind::skExternal);
    EXPECT_EQ(FMetadata->ExternalStorageName(), QStringLiteral("EXT"));
    EXPECT_EQ(Rest(), QStringLiteral(";"));

    // "default" with a value is the default value, read by the line reader.
    SetUp();
    EXPECT_EQ(Run(QStringLiteral("Parts"), QStringLiteral("(TItem) default 'x';")), QString());
    // Deciding this takes a look past "default" at the next token. When a value follows, the word
    // itself is given back too, as the remainder shows.
    EXPECT_FALSE(FMetadata->IsDefault());
    EXPECT_EQ(Rest(), QStringLiteral(" default 'x';"));

    // The external name of a reference or part is kept.
    SetUp();
    EXPECT_EQ(Run(QStringLiteral("Reference"), QStringLiteral("(TCustomer) external 'CUST' mask 'x';")), QString());
    EXPECT_EQ(FMetadata->StorageKind(), TPersaStorageKind::skExternal);
    EXPECT_EQ(FMetadata->ExternalStorageName(), QStringLiteral("CUST"));
    EXPECT_EQ(Rest(), QStringLiteral(" mask 'x';"));

    SetUp();
    EXPECT_EQ(Run(QStringLiteral("Part"), QStringLiteral("(TAddr) STORED 'ADDR' External 'A''B'")), QString());
    EXPECT_EQ(FMetadata->StorageName(), QStringLiteral("ADDR"));
    // A doubled quote inside a Pascal string stands for one quote, so 'A''B' is stored as A'B. The
    // mixed case of the keywords makes no difference.
    EXPECT_EQ(FMetadata->ExternalStorageName(), QStringLiteral("A'B"));

    SetUp();
    EXPECT_EQ(Run(QStringLiteral("Reference"),
                  QStringLiteral("(TCustomer) stored 'CUSTOMER' foreignkeyfields 'CUST_ID;CUST_CO' required;")),
              QString());
    EXPECT_EQ(FMetadata->StorageName(), QStringLiteral("CUSTOMER"));
    // The key fields set the storage kind and leave the name from "stored" in place.
    EXPECT_EQ(FMetadata->StorageKind(), TPersaStorageKind::skForeignKeys);
    EXPECT_EQ(FMetadata->ForeignKeyFields(), QStringLiteral("CUST_ID;CUST_CO"));
    EXPECT_EQ(Rest(), QStringLiteral(" required;"));

    // A container option is no reference option.
    SetUp();
    EXPECT_EQ(Run(QStringLiteral("Reference"), QStringLiteral("(TCustomer) virtual 'V';")), QString());
    // The kind is unchanged because "virtual" was never taken, so the line reader gets to see it.
    EXPECT_EQ(FMetadata->StorageKind(), TPersaStorageKind::skEmbedded);
    EXPECT_EQ(Rest(), QStringLiteral(" virtual 'V';"));
}

// Uses no fixture, as both conversions are plain functions that work without a reader or metadata.
TEST(PersaCodeTypeNames, ValueTypeNamesBothWays)
{
    struct Case {
        TPersaAttributeType type;
        const char* name;
        TPersaAttributeType back;
    };
    using T = TPersaAttributeType;
    // The way back isn't always the way there: Blob, Memo and Graphic share the property type
    // "string", which returns as atString. Kinds whose property type depends on a class or enum
    // name come back as atUnknown.
    const Case cases[] = {
        {T::atUnknown, "", T::atUnknown},         {T::atInteger, "Integer", T::atInteger},
        {T::atFloat, "Double", T::atFloat},       {T::atCurrency, "Currency", T::atCurrency},
        {T::atBoolean, "Boolean", T::atBoolean},  {T::atString, "string", T::atString},
        {T::atDateTime, "TDateTime", T::atDateTime}, {T::atBlob, "string", T::atString},
        {T::atMemo, "string", T::atString},       {T::atGraphic, "string", T::atString},
        {T::atPart, "", T::atUnknown},            {T::atReference, "", T::atUnknown},
        {T::atParts, "", T::atUnknown},           {T::atReferences, "", T::atUnknown},
        {T::atDate, "TDate", T::atDate},          {T::atTime, "TTime", T::atTime},
        {T::atEnum, "", T::atUnknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PersaCodeAttributeTypeToPropTypeName(c.type), QString::fromLatin1(c.name)) << c.name;
        EXPECT_EQ(PersaCodePropTypeNameToAttributeType(QString::fromLatin1(c.name)), c.back) << c.name;
    }
    // The name is matched without regard to case, and a name outside the table, such as a class,
    // gives atUnknown instead of an error.
    EXPECT_EQ(PersaCodePropTypeNameToAttributeType(QStringLiteral("tdatetime")), T::atDateTime);
    EXPECT_EQ(PersaCodePropTypeNameToAttributeType(QStringLiteral("STRING")), T::atString);
    EXPECT_EQ(PersaCodePropTypeNameToAttributeType(QStringLiteral("TCustomer")), T::atUnknown);
}
