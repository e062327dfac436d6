/*
 * Checks attribute classes on their own, without a connector or a stored object: case conversion,
 * validation lines, limits, translations, copying and defaults. Where a test needs metadata, it
 * builds a one-attribute model first and passes its pointer to the attribute; other attributes are
 * default-constructed. The multi-language tests link a master to its translations by plain
 * addresses and change the process-wide EnabledLanguages, which they put back in their last line,
 * so a step that leaves such a test early would pass the changed list on to later tests. Rarely
 * used settings go through one template that takes getter and setter as member pointers, so they
 * all meet the same cycle of default, set, copy and reset.
 */
#include "PzPersaAttributes.h"

#include "DateUtils.h"
#include "PersaMetadata.h"
#include "PzMultiLanguage.h"
#include "PzPersaPersistence.h"
#include "StringList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Holds a model of one class with one attribute. Declare it before the attribute that gets its
// pointer: locals are destroyed in reverse order, so the model then outlives its user.
class Metadata
{
public:
    explicit Metadata(TPersaAttributeType type, const QString& name = QStringLiteral("Field"))
    {
        FClass = FClasses.Add();
        FClass->SetName(QStringLiteral("TThing"));
        FAttribute = FClass->AttributeMetadatas()->Add();
        FAttribute->SetName(name);
        FAttribute->SetAttributeType(type);
    }
    // Lets a test adjust the metadata after construction, as in metadata->SetSize(10), while get()
    // supplies the raw pointer for the attribute's constructor.
    TPersaAttributeMetadata* operator->() const { return FAttribute; }
    TPersaAttributeMetadata* get() const { return FAttribute; }

private:
    // The two pointers below come out of this collection's Add calls and are not deleted by the
    // holder.
    TPersaClassMetadatas FClasses;
    TPersaClassMetadata* FClass;
    TPersaAttributeMetadata* FAttribute;
};

// The metadata's size bounds the data sets' fields, not the value: a text
// past it is kept whole (a stored file holding one keeps it at the next
// store), never cut.
TEST(PzPersaString, CaseConversionKeepsATextPastTheSizeOfTheMetadataWhole)
{
    Metadata metadata(TPersaAttributeType::atString);
    metadata->SetSize(10);
    TPzPersaString text(nullptr, metadata.get());
    text.SetCharCase(TPzCharCase::ccUpperCase);
    // Twelve letters against a size of 10: all twelve have to come back, converted to upper case.
    text.SetValue(QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(text.GetValue(), QStringLiteral("ABCDEFGHIJKL"));
    text.SetCharCase(TPzCharCase::ccLowerCase);
    // SetAsString applies the character case just as SetValue does, and the new case acts on the
    // text set after the switch.
    text.SetAsString(QStringLiteral("XY"));
    EXPECT_EQ(text.GetValue(), QStringLiteral("xy"));

    TPzPersaString unbounded;
    unbounded.SetValue(QString(300, QLatin1Char('a')));
    EXPECT_EQ(unbounded.GetValue().size(), 300);
}

TEST(PzPersaString, RequiredLineNamesTheLabelOrTheAttribute)
{
    Metadata metadata(TPersaAttributeType::atString, QStringLiteral("Code"));
    TPzPersaString text(nullptr, metadata.get());
    TStringList errors;
    // The text is empty but not yet required, so this first check must add nothing.
    text.CheckValid(&errors, QStringLiteral("Label"));
    EXPECT_EQ(errors.Count(), 0);
    text.SetRequired(true);
    text.CheckValid(&errors, QStringLiteral("Label"));
    // With an empty label the message falls back on the metadata's name, "Code". CheckValid
    // appends to the list, so the line of the previous call stays in front.
    text.CheckValid(&errors, QString());
    // ASSERT stops the test here, since the index accesses below need both lines to exist.
    ASSERT_EQ(errors.Count(), 2);
    EXPECT_EQ(errors[0], QStringLiteral("Il campo \"Label\" è obbligatorio!"));
    EXPECT_EQ(errors[1], QStringLiteral("Il campo \"Code\" è obbligatorio!"));
}

TEST(PzPersaString, MultiLanguageMasterIsEmptyWhenEveryEnabledTranslationIs)
{
    const QString saved = EnabledLanguages;
    EnabledLanguages = QStringLiteral("ITA;ENG");
    TPzPersaString master, italian, english;
    master.SetIsMultiLanguage(true);
    master.SetRequired(true);
    // The slots are indexed by the language's enum value and hold addresses of the locals above.
    master.MultiLangTrxAttributes[size_t(TAppLanguage::mlItalian)] = &italian;
    master.MultiLangTrxAttributes[size_t(TAppLanguage::mlEnglish)] = &english;
    master.SetValue(QStringLiteral("value"));
    // The master's own "value" does not count. Once it is multi-language, emptiness is decided by
    // the enabled translations, and both of them are still empty, so the required check below
    // reports one line.
    EXPECT_TRUE(master.IsEmpty());
    TStringList errors;
    master.CheckValid(&errors, QStringLiteral("X"));
    EXPECT_EQ(errors.Count(), 1);
    // One filled translation is enough to make the master count as filled.
    english.SetValue(QStringLiteral("text"));
    EXPECT_FALSE(master.IsEmpty());
    EnabledLanguages = saved;
}

TEST(PzPersaString, ShowTrxShowsOnlyTheOtherEnabledLanguages)
{
    const QString saved = EnabledLanguages;
    EnabledLanguages = QStringLiteral("ITA;ENG");
    Metadata itaMeta(TPersaAttributeType::atString, QStringLiteral("ITA_Description"));
    Metadata engMeta(TPersaAttributeType::atString, QStringLiteral("ENG_Description"));
    TPzPersaString master, italian(nullptr, itaMeta.get()), english(nullptr, engMeta.get());
    master.SetIsMultiLanguage(true);
    for (TPzPersaString* translation : {&italian, &english}) {
        translation->SetIsTranslation(true);
        // Links the translation back to its master. The slots set below lead from master to
        // translation, this pointer leads the other way.
        translation->OwnerMultiLangAttr = &master;
    }
    master.MultiLangTrxAttributes[size_t(TAppLanguage::mlItalian)] = &italian;
    master.MultiLangTrxAttributes[size_t(TAppLanguage::mlEnglish)] = &english;
    // A translation is hidden until its master is told to show the translations.
    EXPECT_FALSE(english.Visible());
    EXPECT_TRUE(master.ShowTrxAttributes(true));
    EXPECT_TRUE(english.ShowTrx());
    EXPECT_TRUE(english.Visible());
    // ITA is enabled as well and has its slot filled, yet the call shows English alone, and the
    // Italian attribute stays hidden.
    EXPECT_FALSE(italian.ShowTrx());
    EXPECT_FALSE(italian.Visible());

    // Hiding the master hides a translation that was visible a moment ago: its visibility also
    // depends on the master.
    master.SetVisible(false);
    EXPECT_FALSE(english.Visible());
    EnabledLanguages = saved;
}

TEST(PzPersaDateTime, RequiredMidnightPassesOnlyAsATimeOfDay)
{
    // No value is set in these cases, so the check meets what a new attribute holds. With a mask
    // for hours and minutes, with or without seconds, that passes as midnight; without a mask it
    // is a missing date and gives one error.
    struct Case
    {
        QString editMask;
        bool reported;
    } cases[] = {{QStringLiteral("!99:99;1; "), false}, {QStringLiteral("!99:99:99;1; "), false}, {QString(), true}};
    for (const Case& c : cases) {
        Metadata metadata(TPersaAttributeType::atDateTime);
        metadata->SetEditMask(c.editMask);
        TPzPersaDateTime time(nullptr, metadata.get());
        time.SetRequired(true);
        TStringList errors;
        time.CheckValid(&errors, QStringLiteral("T"));
        // The mask is printed on failure, as it is what tells the cases apart.
        EXPECT_EQ(errors.Count() == 1, c.reported) << c.editMask.toStdString();
    }
}

TEST(PzPersaNumbers, LimitsAreCheckedAlsoOnEmptyValues)
{
    TPzPersaInteger integer;
    integer.SetMinValue(0);
    integer.SetMaxValue(10);
    integer.SetValue(-1);
    // One list collects the lines of three attributes, so the index follows the order of the
    // failures: -1 is below 0, the unset integer is below 1, and 3 is above 2.5. The value 10 adds
    // no line because the maximum itself is allowed.
    TStringList errors;
    integer.CheckValid(&errors, QStringLiteral("N"));
    integer.SetValue(10);
    integer.CheckValid(&errors, QStringLiteral("N"));
    // No value is set here: the attribute reads as 0 and fails against the minimum of 1 although
    // it is not required. The maximum that was not set still appears in the message, as 0.
    TPzPersaInteger empty;
    empty.SetMinValue(1);
    empty.CheckValid(&errors, QStringLiteral("E"));
    TPzPersaFloat number;
    number.SetMaxValue(2.5);
    number.SetValue(3);
    number.CheckValid(&errors, QStringLiteral("F"));
    ASSERT_EQ(errors.Count(), 3);
    EXPECT_EQ(errors[0], QStringLiteral("Il campo \"N\" eccede i limiti! Valore minimo: 0; Valore massimo: 10"));
    EXPECT_EQ(errors[1], QStringLiteral("Il campo \"E\" eccede i limiti! Valore minimo: 1; Valore massimo: 0"));
    // Float limits are printed with two decimals and padded to eight characters, which accounts
    // for the run of spaces before 0.00 and 2.50.
    EXPECT_EQ(errors[2], QStringLiteral("Il campo \"F\" eccede i limiti! Valore minimo:     0.00; Valore massimo:     2.50"));
}

TEST(PzPersaAttributes, AssignCopiesSettingsOfTheSameClassOnly)
{
    TPzPersaInteger source;
    source.SetValue(7);
    source.SetRequired(true);
    source.SetMaxValue(9);
    source.SetVisible(false);
    TPzPersaInteger target;
    // Assign takes over the value together with the settings, so the target needs no SetValue of
    // its own.
    target.Assign(&source);
    EXPECT_EQ(target.GetValue(), 7);
    EXPECT_TRUE(target.Required());
    EXPECT_EQ(target.MaxValue(), 9);
    EXPECT_FALSE(target.Visible());

    TPzPersaFloat from, to;
    from.SetDisplayFormat(QStringLiteral("0.00"));
    from.SetMinValue(1);
    to.Assign(&from);
    EXPECT_EQ(to.MinValue(), 1);
    // The display format is the exception: the minimum set beside it is copied, the format stays
    // as it was in the target.
    EXPECT_TRUE(to.DisplayFormat().isEmpty());

    // False is a value like true, so a new Boolean already counts as filled.
    EXPECT_FALSE(TPzPersaBoolean().IsEmpty());
}

TEST(PzPersaString, AutoTranslationWithoutARoutineChangesNothing)
{
    TPzPersaString master, english;
    master.SetIsMultiLanguage(true);
    master.MultiLangTrxAttributes[size_t(TAppLanguage::mlEnglish)] = &english;
    master.SetValue(QStringLiteral("ciao"));
    // With no translation routine installed the call reports false and the English slot stays
    // empty, although the master has a text to translate.
    EXPECT_FALSE(master.AutoTrxAttributes(true));
    EXPECT_TRUE(english.GetValue().isEmpty());
}

TEST(PzPersaMemo, AppendedMultiLanguageTextGoesOnANewLine)
{
    const QString saved = EnabledLanguages;
    EnabledLanguages = QStringLiteral("ITA;ENG");
    TPzPersaMemo target, source, targetEnglish, sourceEnglish;
    for (TPzPersaMemo* memo : {&target, &source}) {
        memo->SetIsMultiLanguage(true);
    }
    target.MultiLangTrxAttributes[size_t(TAppLanguage::mlEnglish)] = &targetEnglish;
    source.MultiLangTrxAttributes[size_t(TAppLanguage::mlEnglish)] = &sourceEnglish;
    target.SetValue(QStringLiteral("A"));
    source.SetValue(QStringLiteral("B"));
    sourceEnglish.SetValue(QStringLiteral("E"));
    // Each language is joined separately. The master holds "A", so a line break goes before the
    // wrapped "(B)"; the English target is empty and becomes "(E)" with no leading break. The
    // Italian slots stay null although ITA is enabled, and the call has to cope with that.
    target.AssignMultiLanguage(&source, {}, QStringLiteral("("), QStringLiteral(")"), true);
    EXPECT_EQ(target.GetValue(), QStringLiteral("A\r\n(B)"));
    EXPECT_EQ(targetEnglish.GetValue(), QStringLiteral("(E)"));

    // With the last argument false the text replaces "(E)" instead of being added to it, and it
    // goes to the translations: the master keeps its two lines.
    target.AssignMultiLanguageValue(QStringLiteral("all"), {}, false);
    EXPECT_EQ(targetEnglish.GetValue(), QStringLiteral("all"));
    EXPECT_EQ(target.GetValue(), QStringLiteral("A\r\n(B)"));
    EnabledLanguages = saved;
}

TEST(PzPersaMemo, CrossKindCopyReplacesTheMasterAndAppendsTranslations)
{
    const QString saved = EnabledLanguages;
    EnabledLanguages = QStringLiteral("ITA;ENG");
    TPzPersaMemo memo, memoEnglish;
    TPzPersaString text, textEnglish;
    memo.SetIsMultiLanguage(true);
    text.SetIsMultiLanguage(true);
    memo.MultiLangTrxAttributes[size_t(TAppLanguage::mlEnglish)] = &memoEnglish;
    text.MultiLangTrxAttributes[size_t(TAppLanguage::mlEnglish)] = &textEnglish;
    memo.SetValue(QStringLiteral("old"));
    memoEnglish.SetValue(QStringLiteral("E1"));
    text.SetValue(QStringLiteral("new"));
    textEnglish.SetValue(QStringLiteral("E2"));
    // The last argument is true as in the append between two memos, but from a string attribute
    // the master's "old" is replaced by "new", while the English text is still appended on a new
    // line.
    memo.AssignMultiLanguageString(&text, {}, QString(), QString(), true);
    EXPECT_EQ(memo.GetValue(), QStringLiteral("new"));
    EXPECT_EQ(memoEnglish.GetValue(), QStringLiteral("E1\r\nE2"));
    EnabledLanguages = saved;
}

TEST(PzPersaMemo, CaseConversionWithoutSizeLimit)
{
    Metadata metadata(TPersaAttributeType::atMemo);
    metadata->SetSize(3);
    TPzPersaMemo memo(nullptr, metadata.get());
    memo.SetCharCase(TPzCharCase::ccUpperCase);
    // Six letters against a size of 3: a memo is not cut by the size of its metadata either.
    memo.SetValue(QStringLiteral("abcdef"));
    EXPECT_EQ(memo.GetValue(), QStringLiteral("ABCDEF"));
}

TEST(PzPersaString, AppendedStringTextIsJoinedDirectly)
{
    TPzPersaString target, source;
    target.SetValue(QStringLiteral("A"));
    source.SetValue(QStringLiteral("B"));
    // A string attribute puts no line break between the old and the added text, unlike a memo: "A"
    // and the wrapped "[B]" give "A[B]".
    target.AssignMultiLanguage(&source, {}, QStringLiteral("["), QStringLiteral("]"), true);
    EXPECT_EQ(target.GetValue(), QStringLiteral("A[B]"));
}

TEST(PzPersaReference, EmptyWithoutAReferencedObject)
{
    TPzPersaReference reference;
    EXPECT_TRUE(reference.IsEmpty());
    reference.SetRequired(true);
    TStringList errors;
    reference.CheckValid(&errors, QStringLiteral("Master"));
    EXPECT_EQ(errors.Count(), 1);
    EXPECT_EQ(reference.OldReferencedObject(), nullptr);
    // Setting null over null has to be harmless, as there is no old object to give back.
    reference.SetOldReferencedObject(nullptr);
    EXPECT_TRUE(TPzPersaReferences().IsEmpty());
    EXPECT_TRUE(TPzPersaParts().IsEmpty());
}

// A setting that few attributes set reads its default on a new attribute,
// reads back what was set, reads the default again once set back to it,
// and Assign copies it both ways: a set one over a new attribute, a new one
// over a set one (Kept: Assign leaves it; Unassigned: not tried, the class
// assigns only within a connector).
enum class TAssigned { Copied, Kept, Unassigned };

// Get and Set are pointers to members, called as (object.*get)(). T is deduced from both the
// default and the value, so the two must have the same type: a float setting needs 0.0, as 0
// beside -1.5 would not compile.
template <class A, class Get, class Set, class T>
void ExpectRareSetting(const char* name, Get get, Set set, const T& defaultValue, const T& value,
                       TAssigned assigned = TAssigned::Copied)
{
    SCOPED_TRACE(name);
    // Stays untouched to the end, because it is the source of the defaults in the second Assign.
    A fresh;
    EXPECT_EQ((fresh.*get)(), defaultValue);
    A changed;
    (changed.*set)(value);
    EXPECT_EQ((changed.*get)(), value);
    (changed.*set)(value);
    // The second set finds the setting already stored, the first one found it at its default; both
    // ways have to read back the same value.
    EXPECT_EQ((changed.*get)(), value);
    // Leaves before the Assign steps but still tries the way back to the default.
    if (assigned == TAssigned::Unassigned) {
        (changed.*set)(defaultValue);
        EXPECT_EQ((changed.*get)(), defaultValue);
        return;
    }
    const bool copied = assigned == TAssigned::Copied;
    A copy;
    copy.Assign(&changed);
    // For a setting that Assign leaves alone, such as the float's display format, the copy still
    // reads its default here although the source holds "0.00".
    EXPECT_EQ((copy.*get)(), copied ? value : defaultValue);
    (copy.*set)(value);
    // The copy was given the value once more just before. Without that a Kept setting would still
    // be at its default, and the result could not show whether Assign had touched it.
    copy.Assign(&fresh);
    EXPECT_EQ((copy.*get)(), copied ? defaultValue : value);
    (changed.*set)(defaultValue);
    EXPECT_EQ((changed.*get)(), defaultValue);
}

template <class A>
void ExpectLayoutSettings(const char* name, TAssigned displaySize = TAssigned::Copied)
{
    SCOPED_TRACE(name);
    // Position follows the display size only when the class cannot be assigned here; with Kept it
    // would still be expected to be copied.
    const TAssigned position = displaySize == TAssigned::Unassigned ? displaySize : TAssigned::Copied;
    ExpectRareSetting<A>("Position", &A::Position, &A::SetPosition, 0, 3, position);
    ExpectRareSetting<A>("DisplaySize", &A::DisplaySize, &A::SetDisplaySize, 0, 40, displaySize);
}

TEST(PzPersaAttributes, RarelySetSettingsReadTheirDefaultUntilSetAndAreCopied)
{
    ExpectLayoutSettings<TPzPersaString>("TPzPersaString");
    ExpectLayoutSettings<TPzPersaInteger>("TPzPersaInteger");
    ExpectLayoutSettings<TPzPersaFloat>("TPzPersaFloat");
    ExpectLayoutSettings<TPzPersaBoolean>("TPzPersaBoolean");
    ExpectLayoutSettings<TPzPersaDateTime>("TPzPersaDateTime");
    ExpectLayoutSettings<TPzPersaMemo>("TPzPersaMemo");
    ExpectLayoutSettings<TPzPersaBlob>("TPzPersaBlob");
    // These three run the set and reset steps alone.
    ExpectLayoutSettings<TPzPersaReference>("TPzPersaReference", TAssigned::Unassigned);
    ExpectLayoutSettings<TPzPersaReferences>("TPzPersaReferences", TAssigned::Unassigned);
    ExpectLayoutSettings<TPzPersaParts>("TPzPersaParts", TAssigned::Unassigned);

    using S = TPzPersaString;
    ExpectRareSetting<S>("String DefaultValue", &S::DefaultValue, &S::SetDefaultValue, QString(), QStringLiteral("x"));
    using I = TPzPersaInteger;
    ExpectRareSetting<I>("Integer MinValue", &I::MinValue, &I::SetMinValue, 0, -5);
    ExpectRareSetting<I>("Integer MaxValue", &I::MaxValue, &I::SetMaxValue, 0, 99);
    ExpectRareSetting<I>("Integer DefaultValue", &I::DefaultValue, &I::SetDefaultValue, 0, 1);
    using F = TPzPersaFloat;
    ExpectRareSetting<F>("Float MinValue", &F::MinValue, &F::SetMinValue, 0.0, -1.5);
    ExpectRareSetting<F>("Float MaxValue", &F::MaxValue, &F::SetMaxValue, 0.0, 2.5);
    ExpectRareSetting<F>("Float DefaultValue", &F::DefaultValue, &F::SetDefaultValue, 0.0, 0.25);
    ExpectRareSetting<F>("Float DisplayFormat", &F::DisplayFormat, &F::SetDisplayFormat, QString(),
                         QStringLiteral("0.00"), TAssigned::Kept);
    using D = TPzPersaDateTime;
    ExpectRareSetting<D>("DateTime MinValue", &D::MinValue, &D::SetMinValue, TDateTime(0), TDateTime(1.5));
    ExpectRareSetting<D>("DateTime MaxValue", &D::MaxValue, &D::SetMaxValue, TDateTime(0), TDateTime(40000));
    ExpectRareSetting<D>("DateTime DefaultValue", &D::DefaultValue, &D::SetDefaultValue, TDateTime(0), TDateTime(2));
    using B = TPzPersaBoolean;
    ExpectRareSetting<B>("Boolean DefaultValue", &B::DefaultValue, &B::SetDefaultValue, false, true);
}

TEST(PzPersaAttributes, SettingsKeepWhatWasSetEvenWhereItEqualsTheDefault)
{
    // An empty text is no null one, -0.0 is no 0.0.
    TPzPersaString text;
    text.SetDefaultValue(QString());
    // QString's == takes a null and an empty text as equal, so only isNull can show that the
    // setter kept the difference.
    EXPECT_TRUE(text.DefaultValue().isNull());
    text.SetDefaultValue(QStringLiteral(""));
    EXPECT_FALSE(text.DefaultValue().isNull());
    EXPECT_TRUE(text.DefaultValue().isEmpty());
    TPzPersaFloat number;
    number.SetDisplayFormat(QStringLiteral(""));
    EXPECT_FALSE(number.DisplayFormat().isNull());
    number.SetMinValue(-0.0);
    // -0.0 == 0.0 holds, so a plain comparison would miss a lost sign; signbit sees it.
    EXPECT_TRUE(std::signbit(number.MinValue()));
    // Each setting keeps its value when another one of the block is set.
    TPzPersaInteger integer;
    integer.SetMinValue(2);
    integer.SetPosition(4);
    // Sets the maximum to its own default while two other settings are in use. They must survive
    // it: the minimum stays 2 and the position 4.
    integer.SetMaxValue(0);
    EXPECT_EQ(integer.MinValue(), 2);
    EXPECT_EQ(integer.Position(), 4);
    EXPECT_EQ(integer.MaxValue(), 0);
}

TEST(PzPersaString, TranslationSlotsAndOtherSettingsAreKeptApart)
{
    TPzPersaString master, italian, english;
    // Settings and slots are written in turn, so that each kind is set while the other already
    // holds something.
    master.SetPosition(2);
    master.MultiLangTrxAttributes[size_t(TAppLanguage::mlItalian)] = &italian;
    master.SetDefaultValue(QStringLiteral("d"));
    master.MultiLangTrxAttributes[size_t(TAppLanguage::mlEnglish)] = &english;
    EXPECT_EQ(master.Position(), 2);
    EXPECT_EQ(master.DefaultValue(), QStringLiteral("d"));
    EXPECT_EQ(master.MultiLangTrxAttributes[size_t(TAppLanguage::mlItalian)], &italian);
    EXPECT_EQ(master.MultiLangTrxAttributes[size_t(TAppLanguage::mlEnglish)], &english);
    // Assign copies the settings, never the translations.
    TPzPersaString copy;
    copy.Assign(&master);
    EXPECT_EQ(copy.Position(), 2);
    EXPECT_EQ(copy.DefaultValue(), QStringLiteral("d"));
    for (TPzPersaString* translation : copy.MultiLangTrxAttributes)
        EXPECT_EQ(translation, nullptr);
    // The copy's slots are all null. Assigning it back must not clear the master's links.
    master.Assign(&copy);
    EXPECT_EQ(master.MultiLangTrxAttributes[size_t(TAppLanguage::mlEnglish)], &english);
    // A slot set back to none.
    master.MultiLangTrxAttributes[size_t(TAppLanguage::mlEnglish)] = nullptr;
    // Clearing the English slot must leave the Italian one alone.
    EXPECT_EQ(master.MultiLangTrxAttributes[size_t(TAppLanguage::mlEnglish)], nullptr);
    EXPECT_EQ(master.MultiLangTrxAttributes[size_t(TAppLanguage::mlItalian)], &italian);
    TPzPersaMemo memo, memoEnglish;
    memo.MultiLangTrxAttributes[size_t(TAppLanguage::mlEnglish)] = &memoEnglish;
    // The same for a memo: a setting made after the slot must not disturb the link.
    memo.SetDisplaySize(12);
    EXPECT_EQ(memo.MultiLangTrxAttributes[size_t(TAppLanguage::mlEnglish)], &memoEnglish);
    EXPECT_EQ(memo.DisplaySize(), 12);
}

} // namespace
