/*
 * Checks how the Pz field classes take in text and values, how they show them again and which
 * class serves which field type. In the fixture, fields are added with Field() first, then Open()
 * creates the data set from them and starts a record that is never posted. Assignments go into
 * that record and are read back through AsString, Text or DisplayText, which may differ for one
 * value. The last test needs no data set: it goes through the table from field type to class.
 */
#include "PzFields.h"

#include "ClientDataSet.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "PzMultiLanguage.h"
#include "PzStrUtils.h"
#include "Reflection.h"

#include <gtest/gtest.h>

namespace {

class PzFieldsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The language is fixed because one test compares a whole English error message. TearDown
        // ends what is started here, so each test begins afresh.
        StartPzMultiLanguage();
        SetCurrentLanguage(TAppLanguage::mlEnglish);
    }
    void TearDown() override { FinishPzMultiLanguage(); }

    // A field of class F named `name`, in an open data set on a new record.
    template <class F>
    F* Field(int size = 0)
    {
        auto* field = new F;
        // Names run F0, F1 and so on in the order of creation; the message expected in
        // AllowedValues relies on the first field being F0.
        field->SetFieldName(QStringLiteral("F") + QString::number(FDs.Fields().Count()));
        if (size > 0)
            field->SetSize(size);
        field->SetDataSet(&FDs);
        return field;
    }
    // Call it after the last Field(), since the data set takes its structure from the fields
    // present at this moment.
    void Open()
    {
        FDs.CreateDataSet();
        FDs.Append();
    }

    TClientDataSet FDs;
};

} // namespace

TEST_F(PzFieldsTest, CaptionsAndEditability)
{
    auto* f = Field<TPzStringField>(10);
    // An unset caption falls back to the display label, and that in turn to the field name.
    EXPECT_EQ(f->EditCaption(), f->FieldName());
    f->SetDisplayLabel(QStringLiteral("Label"));
    EXPECT_EQ(f->EditCaption(), QStringLiteral("Label"));
    EXPECT_EQ(f->ColumnTitle(), QStringLiteral("Label"));
    f->SetEditCaption(QStringLiteral("Edit"));
    EXPECT_EQ(f->EditCaption(), QStringLiteral("Edit"));
    EXPECT_TRUE(f->Editable());
    // ReadOnly alone makes the field not editable, without touching its own Editable setting,
    // which is why clearing it is enough to undo the effect.
    f->SetReadOnly(true);
    EXPECT_FALSE(f->Editable());
    f->SetReadOnly(false);
    f->SetEditable(false);
    EXPECT_FALSE(f->Editable());
    // Published, so the layouts and the dictionary reach them by name.
    EXPECT_EQ(GetStrProp(*f, QStringLiteral("EditCaption")), QStringLiteral("Edit"));
    EXPECT_NE(TPzStringField::ClassInfo().FindProperty(QStringLiteral("AllowedValues")), nullptr);
}

TEST_F(PzFieldsTest, ThousandSeparatorsOfTheLocaleAreDropped)
{
    ScopedLocale italian(QStringLiteral("it_IT"));
    // Fatal on purpose: with another separator the texts below would mean different numbers.
    ASSERT_EQ(FormatSettings.ThousandSeparator, QLatin1Char('.'));
    auto* i = Field<TPzIntegerField>();
    auto* fl = Field<TPzFloatField>();
    auto* cur = Field<TPzCurrencyField>();
    Open();
    i->SetAsString(QStringLiteral("1.234"));
    // Dots are dropped wherever they stand, without checking for groups of three, so "1.5" becomes
    // 15. In "1.000,25" the comma remains as the decimal separator, giving 1000.25.
    fl->SetAsString(QStringLiteral("1.5"));
    cur->SetAsString(QStringLiteral("1.000,25"));
    EXPECT_EQ(i->AsInteger(), 1234);
    EXPECT_EQ(fl->AsFloat(), 15.0);
    EXPECT_EQ(cur->AsFloat(), 1000.25);
    EXPECT_THROW(i->SetAsString(QStringLiteral("12a")), EConvertError);
}

TEST_F(PzFieldsTest, AllowedValues)
{
    auto* f = Field<TPzStringField>(10);
    Open();
    f->SetExtFieldType(TExtFieldType::xftRadioGroup);
    for (const char* v : {"a", "b", "c"})
        f->AllowedValues()->Add(QString::fromLatin1(v));
    struct Case { TExtFieldType Kind; bool OnlyAllowed; const char* Value; bool Accepted; };
    using enum TExtFieldType;
    // A radio group stores the index of its choice: with three items 0 to 2 are valid, -1 passes
    // as no choice, and the item text "a" is refused. A combo box stores the text and ignores
    // case, so "B" matches "b". Empty text passes in both, and the colour box and normal kinds do
    // not look at the list.
    const Case cases[] = {
        {xftRadioGroup, true, "0", true}, {xftRadioGroup, true, "2", true}, {xftRadioGroup, true, "-1", true},
        {xftRadioGroup, true, "3", false}, {xftRadioGroup, true, "a", false}, {xftRadioGroup, true, "", true},
        {xftComboBox, true, "B", true}, {xftComboBox, true, "d", false}, {xftComboBox, false, "d", true},
        {xftComboBox, true, "", true}, {xftColorBox, true, "anything", true}, {xftNormal, true, "d", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        // The kind goes back to normal first, because a combo box limited to a, b and c would
        // refuse the "0". That value then serves to show that a refused assignment leaves the
        // field unchanged.
        f->SetExtFieldType(xftNormal);
        f->SetAsString(QStringLiteral("0"));
        f->SetExtFieldType(c.Kind);
        f->SetOnlyAllowed(c.OnlyAllowed);
        if (c.Accepted) {
            EXPECT_NO_THROW(f->SetAsString(QString::fromLatin1(c.Value)));
            EXPECT_EQ(f->AsString(), QString::fromLatin1(c.Value));
        } else {
            try {
                f->SetAsString(QString::fromLatin1(c.Value));
                FAIL() << "accepted";
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Value \"%1\" of field \"F0\" is wrong!").arg(c.Value));
            }
            EXPECT_EQ(f->AsString(), QStringLiteral("0"));
        }
    }
}

TEST_F(PzFieldsTest, CharCaseAndBooleans)
{
    auto* s = Field<TPzStringField>(10);
    auto* i = Field<TPzIntegerField>();
    auto* b = Field<TPzBooleanField>();
    auto* m = Field<TPzMemoField>();
    Open();
    s->SetCharCase(TPzCharCase::ccUpperCase);
    // Only the ASCII letters change case; the accented one stays as it was. The memo below follows
    // the same rule.
    s->SetAsString(QStringLiteral("città"));
    EXPECT_EQ(s->AsString(), QStringLiteral("CITTà"));
    m->SetCharCase(TPzCharCase::ccUpperCase);
    m->SetAsString(QStringLiteral("città"));
    EXPECT_EQ(m->AsString(), QStringLiteral("CITTà"));
    s->SetCharCase(TPzCharCase::ccNormal);
    // A string field stores true as "1", but also understands "yes" and "no" when read as a
    // boolean.
    s->SetAsBoolean(true);
    EXPECT_EQ(s->AsString(), QStringLiteral("1"));
    EXPECT_TRUE(s->AsBoolean());
    s->SetAsString(QStringLiteral("yes"));
    EXPECT_TRUE(s->AsBoolean());
    s->SetAsString(QStringLiteral("no"));
    EXPECT_FALSE(s->AsBoolean());
    i->SetAsBoolean(true);
    EXPECT_EQ(i->AsInteger(), 1);
    EXPECT_TRUE(i->AsBoolean());
    // Nothing has been assigned yet, so this shows that a null boolean is displayed as "0".
    EXPECT_EQ(b->DisplayText(), QStringLiteral("0"));
    b->SetAsBoolean(true);
    EXPECT_EQ(b->DisplayText(), QStringLiteral("1"));
}

TEST_F(PzFieldsTest, ColourIntegers)
{
    auto* c = Field<TPzIntegerField>();
    auto* l = Field<TPzLargeIntField>();
    Open();
    EXPECT_EQ(c->DisplayFormat(), QStringLiteral("###0"));
    c->SetForColor(true);
    EXPECT_EQ(c->DisplayFormat(), QStringLiteral("$#######0"));
    EXPECT_EQ(c->EditMask(), QStringLiteral(">aaaaaa;1; "));
    // 255 is hexadecimal 0000FF with red in the lowest byte, while the text puts red first, so the
    // two ends swap: FF0000. The other way round, the text "0000FF" gives hexadecimal FF0000,
    // which is 16711680.
    c->SetAsInteger(255);
    EXPECT_EQ(c->DisplayText(), QStringLiteral("FF0000"));
    EXPECT_EQ(c->Text(), QStringLiteral("FF0000"));
    c->SetAsString(QStringLiteral("0000FF"));
    EXPECT_EQ(c->AsInteger(), 16711680);
    // Blanks are what an unfilled edit mask delivers, so they clear the field instead of failing
    // as a bad number.
    c->SetAsString(QStringLiteral("  "));
    EXPECT_TRUE(c->IsNull());
    EXPECT_EQ(c->DisplayText(), QString());
    EXPECT_THROW(c->SetAsString(QStringLiteral("GG0000")), EConvertError);
    // Switching colour off restores the display format but leaves the edit mask in place.
    c->SetForColor(false);
    EXPECT_EQ(c->DisplayFormat(), QStringLiteral("###0"));
    EXPECT_EQ(c->EditMask(), QStringLiteral(">aaaaaa;1; "));
    l->SetForColor(true);
    l->SetAsString(QStringLiteral("00FF00"));
    EXPECT_EQ(l->AsLargeInt(), 65280);
    EXPECT_EQ(l->DisplayText(), QStringLiteral("00FF00"));
}

TEST_F(PzFieldsTest, DateTimeTexts)
{
    auto* dt = Field<TPzDateTimeField>();
    auto* ts = Field<TPzSQLTimeStampField>();
    Open();
    EXPECT_FALSE(dt->DefaultFormat());
    EXPECT_EQ(dt->DisplayWidth(), 19);
    // With Required set, the value 0 is shown as midnight.
    dt->SetRequired(true);
    dt->SetAsDateTime(0);
    dt->SetDisplayFormat(GetDefaultTimeFormat());
    EXPECT_EQ(dt->DisplayText(), QStringLiteral("00:00"));
    // Text follows the edit mask and not the display format, so the seconds appear here although
    // DisplayText had only hours and minutes.
    dt->SetEditMask(QStringLiteral("!99:99:99;1; "));
    EXPECT_EQ(dt->Text(), QStringLiteral("00:00:00"));

    dt->SetRequired(false);
    dt->SetDisplayFormat(QString());
    dt->SetEditMask(QStringLiteral("!99/99/9999 99:99;1; "));
    dt->SetAsDateTime(45000); // 15 March 2023, midnight
    // The base class gives a bare date for midnight, too short for a mask that also has hours and
    // minutes, so the Pz field adds " 00:00". The length of the base text depends on the date
    // format, so the check is made only when it is the ten characters of a full date.
    const QString plain = dt->TDateTimeField::Text();
    if (plain.size() == 10) {
        EXPECT_EQ(dt->Text(), plain + QStringLiteral(" 00:00"));
    }

    // A mask with nothing filled in means no value and clears the field, whereas the zero time is
    // a real value, 0, and must not become null.
    dt->SetAsString(EmptyDateMaskText());
    EXPECT_TRUE(dt->IsNull());
    dt->SetAsString(ZeroTimeText());
    EXPECT_FALSE(dt->IsNull());
    EXPECT_EQ(dt->AsDateTime(), 0.0);
    ts->SetAsString(EmptyDateTimeMaskText());
    EXPECT_TRUE(ts->IsNull());

    // Switching this on replaces both the mask and the display format set above.
    dt->SetDefaultFormat(true);
    EXPECT_EQ(dt->EditMask(), QStringLiteral("!99/99/9999;1; "));
    EXPECT_EQ(dt->DisplayFormat(), GetDefaultDateFormat());
}

TEST_F(PzFieldsTest, MemoPreview)
{
    auto* m = Field<TPzMemoField>();
    auto* w = Field<TPzWideMemoField>();
    Open();
    m->SetAsString(QString(250, QLatin1Char('x')));
    // The display text stops after 100 characters, while Text keeps all 250 for editing.
    EXPECT_EQ(m->DisplayText(), QString(100, QLatin1Char('x')));
    EXPECT_EQ(m->Text().size(), 250);
    w->SetAsString(QStringLiteral("a\r\nb"));
    // CR and LF are replaced one by one, hence two spaces.
    EXPECT_EQ(w->DisplayText(), QStringLiteral("a  b"));
    EXPECT_EQ(w->Text(), QStringLiteral("a\r\nb"));
    // A handler of its own takes the place of the preview text.
    w->OnGetText = [](TField*, QString& text, bool) { text = QStringLiteral("own"); };
    EXPECT_EQ(w->DisplayText(), QStringLiteral("own"));
}

TEST_F(PzFieldsTest, CalcFieldsOnChange)
{
    auto* f = Field<TPzIntegerField>();
    Open();
    int calls = 0;
    FDs.OnCalcFields = [&](TDataSet*) { ++calls; };
    f->SetCalcFieldsOnChange(true);
    // With automatic calculation off, only the field's own flag can run the handler.
    FDs.SetAutoCalcFields(false);
    // Taken as a baseline, so calls made by the setup above do not matter.
    const int before = calls;
    f->SetAsInteger(3);
    EXPECT_EQ(calls, before + 1);
    FDs.SetAutoCalcFields(true);
    f->SetCalcFieldsOnChange(false);
    FDs.SetAutoCalcFields(false);
    f->SetAsInteger(4);
    EXPECT_EQ(calls, before + 1);
}

TEST(PzFieldClasses, Table)
{
    struct Case { TFieldType Type; const char* Class; };
    using enum TFieldType;
    // A null class means the type has no field class. Some types map to plain classes such as
    // TLongWordField, and several types may share one class.
    const Case cases[] = {
        {ftUnknown, nullptr}, {ftString, "TPzStringField"}, {ftFixedChar, "TPzStringField"},
        {ftOraInterval, "TPzStringField"}, {ftOraClob, "TPzWideMemoField"}, {ftSingle, nullptr},
        {ftCursor, nullptr}, {ftFmtMemo, "TPzMemoField"}, {ftParadoxOle, "TPzBlobField"},
        {ftTimeStamp, "TPzSQLTimeStampField"}, {ftLongWord, "TLongWordField"}, {ftExtended, "TExtendedField"},
        {ftFixedWideChar, "TPzWideStringField"}, {ftLargeint, "TPzLargeIntField"}, {ftGuid, "TPzGuidField"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.Type).toStdString());
        TFieldClass cls = PzFieldClasses(c.Type);
        if (!c.Class) {
            EXPECT_EQ(cls, nullptr);
        } else {
            ASSERT_NE(cls, nullptr);
            EXPECT_EQ(cls->Name(), QString::fromLatin1(c.Class));
        }
    }
    // Every class in the table is registered and makes its own kind of field.
    for (int i = 0; i < int(EnumCount<TFieldType>()); ++i)
        if (TFieldClass cls = PzFieldClasses(TFieldType(i))) {
            // Looking the name up must lead back to the very same class object, which fails if a
            // class is unregistered or its name is taken by another.
            EXPECT_EQ(FindClass(cls->Name()), cls);
            // The new field joins no data set, so the test owns it and deletes it here.
            std::unique_ptr<TObject> field(cls->Create());
            ASSERT_NE(field, nullptr);
            EXPECT_TRUE(field->InheritsFrom(TField::ClassInfo()));
        }
}
