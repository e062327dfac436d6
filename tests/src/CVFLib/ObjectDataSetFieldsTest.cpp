/*
 * Checks how an exposer derives its fields from a class and how values pass between an object and
 * the record. The first tests mostly open data sets with a class but no subject, and compare the
 * field definitions as one line of text. The later ones share a fixture that shows a single item
 * with a parent: they set the members directly and read the fields, or write the fields and look
 * at the members. Its Show method has to be called after the members are set, since that is what
 * brings them into the record. Attribute metadata changed by a test is reset at its end, because
 * it belongs to the class.
 */
#include "ObjectDataSetFixtures.h"

#include "ObjectHandles.h"
#include "StringList.h"

#include <cmath>

namespace {

// "Name:ftType:size[:ro]" of every field definition, in order.
QString DescribeDefs(TDataSet& ds)
{
    QStringList parts;
    for (int i = 0; i < ds.FieldDefs().Count(); ++i) {
        const TFieldDef* def = ds.FieldDefs().Items(i);
        QString text = def->Name() + u':' + EnumName(def->DataType()) + u':'
                       + QString::number(def->Size());
        // A read-only definition gets a fourth part, as in "Label:ftString:255:ro".
        if (def->Attributes().Contains(TFieldAttribute::faReadonly))
            text += QStringLiteral(":ro");
        parts << text;
    }
    return parts.join(u' ');
}

// The expected names are cut into two pieces between NAME and Price, because Parent and its dotted
// fields sort in there. Where Self is expected too, it falls between Seen and Stamp, so those
// cases spell out the second piece themselves.
const char* const PlainFields =
    "Active:ftBoolean:0 Born:ftDate:0 ID:ftInteger:0 Kind:ftString:255 Kinds:ftString:255 Label:ftString:255:ro "
    "NAME:ftString:255";
const char* const PlainScalars = "Price:ftBCD:0 Ratio:ftFloat:0 Seen:ftTime:0 Stamp:ftDateTime:0";
// No name here starts with Parent.Parent: the parent is of the same class as the item, and the
// expansion stops after one level.
const char* const ParentFields =
    "Parent.Active:ftBoolean:0 Parent.Born:ftDate:0 Parent.ID:ftInteger:0 Parent.Kind:ftString:255 "
    "Parent.Kinds:ftString:255 Parent.Label:ftString:255:ro Parent.NAME:ftString:255 Parent.Price:ftBCD:0 "
    "Parent.Ratio:ftFloat:0 Parent.Seen:ftTime:0 Parent.Stamp:ftDateTime:0";

// Uses the same single space as DescribeDefs, so that the pieces compare equal to its result.
QString Join(std::initializer_list<const char*> parts)
{
    QStringList list;
    for (const char* p : parts)
        list << QString::fromLatin1(p);
    return list.join(u' ');
}

} // namespace

// The published properties, with the attribute metadata of persistent
// classes, give the field definitions in name order; an object-typed
// property that refers back to its own class is expanded once.
TEST_F(ObjectDataSetTest, ObjectDataSetFieldDefinitionsFollowTheClass)
{
    using O = TPersaExposerFieldOption;
    struct Case {
        const char* what;
        const TClassInfo* objectClass;
        TPersaExposerFieldOptions options;
        QString expected;
    };
    // foObjects adds the object-typed properties themselves, Self included, as ftLargeint handles;
    // foThorough adds the fields of the object behind them under dotted names. With both, the
    // handle Parent comes right before its dotted fields. The containers of the shelf become
    // ftDataSet fields with either of the options tried on it.
    const Case cases[] = {
        {"plain, none", &TObjdsPlainItem::ClassInfo(), {}, Join({PlainFields, PlainScalars})},
        {"plain, thorough", &TObjdsPlainItem::ClassInfo(), {O::foThorough},
         Join({PlainFields, ParentFields, PlainScalars})},
        {"plain, objects", &TObjdsPlainItem::ClassInfo(), {O::foObjects},
         Join({PlainFields, "Parent:ftLargeint:0 Price:ftBCD:0 Ratio:ftFloat:0 Seen:ftTime:0 Self:ftLargeint:0",
               "Stamp:ftDateTime:0"})},
        {"plain, objects and thorough", &TObjdsPlainItem::ClassInfo(), {O::foObjects, O::foThorough},
         Join({PlainFields, "Parent:ftLargeint:0", ParentFields, "Price:ftBCD:0 Ratio:ftFloat:0 Seen:ftTime:0",
               "Self:ftLargeint:0 Stamp:ftDateTime:0"})},
        {"order", &TObjdsOrder::ClassInfo(), {O::foThorough},
         QStringLiteral("Amount:ftFloat:0 Id:ftString:255 Name:ftString:20 Notes:ftMemo:0 Picture:ftBlob:0")},
        {"shelf", &TObjdsShelf::ClassInfo(), {O::foThorough},
         QStringLiteral("Id:ftString:255 Links:ftDataSet:0 Orders:ftDataSet:0 Title:ftString:255")},
        {"shelf, recurse nesting", &TObjdsShelf::ClassInfo(), {O::foRecurseNesting},
         QStringLiteral("Id:ftString:255 Links:ftDataSet:0 Orders:ftDataSet:0 Title:ftString:255")},
    };
    for (const Case& c : cases) {
        TPersaExposer ds;
        ds.SetFieldOptions(c.options);
        ds.SetObjectClass(c.objectClass);
        // No subject is set, so the definitions can only come from the class, and the data set
        // opens without records.
        ds.Open();
        EXPECT_EQ(DescribeDefs(ds).toStdString(), c.expected.toStdString()) << c.what;
        EXPECT_EQ(ds.RecordCount(), 0) << c.what;
        // No record: every field reads as null.
        for (TField* field : ds.Fields()) {
            if (!field->IsBlob() && field->DataType() != TFieldType::ftDataSet) {
                EXPECT_TRUE(field->IsNull()) << c.what << " " << field->FieldName().toStdString();
            }
        }
    }
}

TEST_F(ObjectDataSetTest, ObjectDataSetFieldsTakeTheAttributeMetadata)
{
    TPersaExposer ds;
    ds.SetObjectClass(&TObjdsOrder::ClassInfo());
    ds.Open();
    TField* name = ds.FieldByName(QStringLiteral("Name"));
    EXPECT_EQ(name->DisplayLabel(), QStringLiteral("Order name"));
    // The display width is an attribute setting of its own: the same field has a size of 20.
    EXPECT_EQ(name->DisplayWidth(), 12);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("Id"))->ProviderFlags().Contains(TProviderFlag::pfInKey));
    // Id alone is there (no ClassId): the indexed attributes are keys too.
    EXPECT_TRUE(name->ProviderFlags().Contains(TProviderFlag::pfInKey));
    EXPECT_FALSE(ds.FieldByName(QStringLiteral("Amount"))->ProviderFlags().Contains(TProviderFlag::pfInKey));
    // The include event and persistent fields decide which fields exist.
    TPersaExposer only;
    // The handler sets include both ways, so it decides for each property it is asked about. Of
    // the order's fields only Picture starts with P and disappears.
    only.OnIncludeField = [](TObject*, const QString& name, bool& include) { include = !name.startsWith(u'P'); };
    only.SetObjectClass(&TObjdsOrder::ClassInfo());
    only.Open();
    EXPECT_EQ(DescribeDefs(only), QStringLiteral("Amount:ftFloat:0 Id:ftString:255 Name:ftString:20 Notes:ftMemo:0"));
}

TEST_F(ObjectDataSetTest, ObjectDataSetValidCharactersOfAnAttribute)
{
    struct Case {
        const char* chars;
        const char* allowed;
        const char* refused;
    };
    // Two dots between two characters make a range, so in the first case the dot itself is
    // refused. A descending range such as Z..A covers nothing in between: just the two ends are
    // allowed. Dots that lack a character on one side count as plain characters, so "..x" allows
    // the dot and x, and "a.." allows a and the dot.
    const Case cases[] = {
        {"A..Z0..9_", "AQZ059_", "a-."},
        {"Z..A", "ZA", "BQ"},
        {"..x", ".x", "y"},
        {"a..", "a.", "b"},
    };
    TPersaAttributeMetadata* name = TPersaObject::Metadata(TObjdsOrder::ClassInfo())->AttributeMetadatas()->Find("Name");
    TObjdsStore store;
    auto order = store.NewOrder(QStringLiteral("1"), QStringLiteral("A"));
    for (const Case& c : cases) {
        // The metadata is set before the data set of this pass is made, so its fields are built
        // from the new characters.
        name->SetValidCharsString(QString::fromLatin1(c.chars));
        TPersaExposer ds;
        ds.SetSubject(order.get());
        TField* field = ds.FieldByName(QStringLiteral("Name"));
        for (const char* p = c.allowed; *p; ++p)
            EXPECT_TRUE(field->ValidChars().Contains(char16_t(*p))) << c.chars << " " << *p;
        for (const char* p = c.refused; *p; ++p)
            EXPECT_FALSE(field->ValidChars().Contains(char16_t(*p))) << c.chars << " " << *p;
    }
    // Other tests write names to orders of this class, so the restriction must not stay.
    name->SetValidCharsString(QString());
}

namespace {

// Holds one item whose parent is a second item of the same class, both as plain members. The data
// set is declared last and is therefore destroyed first, while the objects it shows still exist.
class ObjectDataSetValues : public ObjectDataSetTest
{
protected:
    void SetUp() override
    {
        ObjectDataSetTest::SetUp();
        parent.FID = 7;
        parent.FName = QStringLiteral("Parent");
        item.FID = 1;
        item.FParent = &parent;
        // Both options are needed: foObjects for the handles Parent and Self, foThorough for
        // dotted names such as Parent.NAME.
        ds.SetFieldOptions({TPersaExposerFieldOption::foObjects, TPersaExposerFieldOption::foThorough});
    }
    void TearDown() override
    {
        // Closed before the base class cleans up, so that no open data set is left on the item by
        // then.
        ds.Close();
        ObjectDataSetTest::TearDown();
    }
    TField* F(const char* name) { return ds.FieldByName(QString::fromLatin1(name)); }
    // The first call gives the data set its subject, which opens it. Later calls refresh it,
    // because the tests assign the members directly and the record has to be read again.
    void Show()
    {
        if (ds.Active())
            ds.Refresh();
        else
            ds.SetSubject(&item);
    }

    TObjdsPlainItem parent;
    TObjdsPlainItem item;
    TPersaExposer ds;
};

} // namespace

// Values travel between the object and the record slot: dates as day
// numbers, times as milliseconds, 0 as null, texts in UTF-16 cut to their
// size, enumerations and sets as names.
TEST_F(ObjectDataSetValues, ObjectDataSetSlotsRoundTrip)
{
    // 303 characters, of which the field shows the first 255; the "end" lies in the part that is
    // cut off.
    const QString longText = QString(300, u'x') + QStringLiteral("end");
    // Mixes scripts with a character beyond the basic plane, which takes two UTF-16 units, so a
    // conversion through a single-byte code page or a split pair would show.
    const QString foreign = QStringLiteral("Ελληνικά ∑ 漢字 \U0001F600 Œ");
    struct Case {
        const char* what;
        std::function<void()> set;
        const char* field;
        std::function<void(TField*)> check;
    };
    const Case cases[] = {
        {"date", [&] { item.FBorn = 45000; }, "Born", [](TField* f) {
             EXPECT_FALSE(f->IsNull());
             EXPECT_EQ(f->AsDateTime(), 45000.0);
         }},
        {"date 0 is null", [&] { item.FBorn = 0; }, "Born", [](TField* f) { EXPECT_TRUE(f->IsNull()); }},
        {"time", [&] { item.FSeen = 0.75; }, "Seen", [](TField* f) { EXPECT_DOUBLE_EQ(f->AsDateTime(), 0.75); }},
        {"time 0 is null", [&] { item.FSeen = 0; }, "Seen", [](TField* f) { EXPECT_TRUE(f->IsNull()); }},
        {"date and time", [&] { item.FStamp = 45000.25; }, "Stamp", [](TField* f) {
             EXPECT_DOUBLE_EQ(f->AsDateTime(), 45000.25);
         }},
        {"date and time before 1900", [&] { item.FStamp = -700.5; }, "Stamp", [](TField* f) {
             // In a TDateTime the sign belongs to the day only: -700.5 is noon of day -700, not
             // twelve hours before it. A conversion by plain arithmetic would come back with
             // another value.
             EXPECT_DOUBLE_EQ(f->AsDateTime(), -700.5);
         }},
        {"date and time 0 is null", [&] { item.FStamp = 0; }, "Stamp", [](TField* f) { EXPECT_TRUE(f->IsNull()); }},
        {"text cut to its size", [&] { item.FName = longText; }, "NAME", [&](TField* f) {
             EXPECT_EQ(f->AsString(), longText.left(255));
         }},
        {"text outside 1252", [&] { item.FName = foreign; }, "NAME", [&](TField* f) {
             EXPECT_EQ(f->AsString(), foreign);
         }},
        {"empty text", [&] { item.FName.clear(); }, "NAME", [](TField* f) {
             // Unlike a date or time of 0, an empty text is a value and not null.
             EXPECT_FALSE(f->IsNull());
             EXPECT_EQ(f->AsString(), QString());
         }},
        {"currency", [&] { item.FPrice = Currency::FromRaw(123456789); }, "Price", [](TField* f) {
             // Comparing the raw integers shows a lost digit that a floating-point comparison
             // could round away.
             EXPECT_EQ(f->AsCurrency().Raw(), 123456789);
         }},
        {"float", [&] { item.FRatio = 0.1; }, "Ratio", [](TField* f) { EXPECT_EQ(f->AsFloat(), 0.1); }},
        {"enumeration", [&] { item.FKind = TObjdsKind::okMedium; }, "Kind", [](TField* f) {
             EXPECT_EQ(f->AsString(), QStringLiteral("okMedium"));
         }},
        {"set", [&] { item.FKinds = {TObjdsKind::okSmall, TObjdsKind::okLarge}; }, "Kinds", [](TField* f) {
             EXPECT_EQ(f->AsString(), QStringLiteral("okSmall,okLarge"));
         }},
        {"dotted path", [&] { parent.FName = QStringLiteral("Papà"); }, "Parent.NAME", [](TField* f) {
             EXPECT_EQ(f->AsString(), QStringLiteral("Papà"));
         }},
        {"Boolean of no object is False", [&] { item.FParent = nullptr; }, "Parent.Active", [](TField* f) {
             // Without a parent the path has no object to read from. The case after this one puts
             // the parent back.
             EXPECT_FALSE(f->AsBoolean());
         }},
        {"object handle", [&] { item.FParent = &parent; }, "Parent", [&](TField* f) {
             EXPECT_EQ(f->AsLargeInt(), ObjectToHandle(&parent));
         }},
        {"Self", [] {}, "Self", [&](TField* f) { EXPECT_EQ(f->AsLargeInt(), ObjectToHandle(&item)); }},
    };
    for (const Case& c : cases) {
        c.set();
        Show();
        c.check(F(c.field));
        // The cases change the same item one after the other, so the loop stops at the first
        // failure and names the case that caused it.
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << c.what;
            return;
        }
    }
}

// The checks run right after each write and before Post, which shows that the object changes
// during the edit and not at its end. Parent.ID shows that a dotted field writes into the object
// at the end of its path, here the parent, while the item itself keeps its reference.
TEST_F(ObjectDataSetValues, ObjectDataSetFieldWritesGoStraightIntoTheObject)
{
    Show();
    ds.Edit();
    struct Case {
        const char* field;
        std::function<void(TField*)> write;
        std::function<bool()> check;
    };
    const Case cases[] = {
        {"NAME", [](TField* f) { f->SetAsString(QStringLiteral("Ελληνικά 漢字")); },
         [&] { return item.FName == QStringLiteral("Ελληνικά 漢字"); }},
        {"Born", [](TField* f) { f->SetAsDateTime(45001); }, [&] { return item.FBorn == 45001; }},
        {"Seen", [](TField* f) { f->SetAsDateTime(0.5); }, [&] { return item.FSeen == 0.5; }},
        {"Stamp", [](TField* f) { f->SetAsDateTime(45001.5); }, [&] { return item.FStamp == 45001.5; }},
        {"Active", [](TField* f) { f->SetAsBoolean(true); }, [&] { return item.FActive; }},
        {"Price", [](TField* f) { f->SetAsCurrency(Currency::FromRaw(15000)); },
         [&] { return item.FPrice.Raw() == 15000; }},
        {"Kind", [](TField* f) { f->SetAsString(QStringLiteral("okLarge")); },
         [&] { return item.FKind == TObjdsKind::okLarge; }},
        {"Parent.ID", [](TField* f) { f->SetAsInteger(70); }, [&] { return parent.FID == 70; }},
    };
    for (const Case& c : cases) {
        c.write(F(c.field));
        EXPECT_TRUE(c.check()) << c.field;
    }
    // Object handles are shown, never written: the parent stays.
    F("Parent")->SetAsLargeInt(ObjectToHandle(&item));
    EXPECT_EQ(item.FParent, &parent);
    // This write has no lasting effect either: after the post the field shows the item's own
    // handle again, not 0.
    F("Self")->SetAsLargeInt(0);
    ds.Post();
    EXPECT_EQ(item.FParent, &parent);
    EXPECT_EQ(F("Self")->AsLargeInt(), ObjectToHandle(&item));
}

// A post writes back only what the record changed: a value shown cut to
// its field, or a time finer than a millisecond, stays whole in the object.
TEST_F(ObjectDataSetValues, ObjectDataSetPostKeepsValuesTheRecordOnlyShowsCut)
{
    const QString longText = QString(300, u'y');
    item.FName = longText;
    // The fraction is about 10.63 milliseconds, so a value rebuilt from whole milliseconds would
    // differ; the exact comparison below would notice it.
    item.FStamp = 45000.000000123;
    Show();
    ds.Edit();
    // Ratio is the one field changed, so NAME and Stamp must not be written back from their
    // shortened form in the record.
    F("Ratio")->SetAsFloat(2.5);
    ds.Post();
    EXPECT_EQ(item.FName, longText);
    EXPECT_EQ(item.FStamp, 45000.000000123);
    EXPECT_EQ(item.FRatio, 2.5);
    // Another text typed into the field that shows the text cut would
    // replace the hidden part unseen: refused, the object keeps its text.
    // Emptied first, the field takes the text that replaces the whole one.
    ds.Edit();
    // The field shows 255 of the 300 characters; accepting the text would drop the other 45
    // without notice.
    EXPECT_THROW(F("NAME")->SetAsString(QStringLiteral("short")), EDatabaseError);
    EXPECT_EQ(item.FName, longText);
    F("NAME")->SetAsString(QString());
    F("NAME")->SetAsString(QStringLiteral("short"));
    ds.Post();
    EXPECT_EQ(item.FName, QStringLiteral("short"));
}

// Cancel puts back the value the object had before the first change of the
// edit, an empty one included.
TEST_F(ObjectDataSetValues, ObjectDataSetCancelRestoresTheFirstValue)
{
    struct Case {
        const char* before;
    };
    // The empty text is tried as well, because it has to be remembered as a value and not taken
    // for nothing to restore.
    for (const char* before : {"Rossi", ""}) {
        item.FName = QString::fromLatin1(before);
        Show();
        ds.Edit();
        F("NAME")->SetAsString(QStringLiteral("first"));
        // Two writes in one edit: undoing just the last one would leave "first" in the object.
        F("NAME")->SetAsString(QStringLiteral("second"));
        EXPECT_EQ(item.FName, QStringLiteral("second"));
        ds.Cancel();
        EXPECT_EQ(item.FName, QString::fromLatin1(before)) << before;
        EXPECT_EQ(F("NAME")->AsString(), QString::fromLatin1(before)) << before;
    }
}

TEST_F(ObjectDataSetValues, ObjectDataSetEnumerationValueList)
{
    item.FKind = TObjdsKind::okLarge;
    Show();
    TStringList names;
    // The list is not empty beforehand, which shows that the call replaces its content instead of
    // adding to it.
    names.Add(QStringLiteral("stale"));
    // The result is the position of the current value counted from 0, so okLarge, the third name,
    // gives 2.
    EXPECT_EQ(ds.GetFieldStrings(F("Kind"), names), 2);
    EXPECT_EQ(names.Text(), QStringLiteral("okSmall\r\nokMedium\r\nokLarge\r\n"));
    // A field that is no enumeration gives -1 and still empties the list, so names from an earlier
    // call cannot be mistaken for its values.
    EXPECT_EQ(ds.GetFieldStrings(F("NAME"), names), -1);
    EXPECT_EQ(names.Count(), 0);
    EXPECT_EQ(ds.GetFieldStrings(nullptr, names), -1);
}
