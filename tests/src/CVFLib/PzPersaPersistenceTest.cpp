/*
 * Runs persistent objects on a test connector through creation, validation, storing, disposal,
 * cloning, files, actions and query parameters. Two small item classes are registered under names
 * of the class model, which binds their attributes to real metadata. The fixture starts the
 * persistence layer before it registers those classes, and creates and frees the object notifiers
 * around each test; the objects are created on the fixture's connector. What a store or disposal
 * did is read from the log of the connector's broker. The prefix tests and the list test at the
 * end change process-wide state, so their order of calls matters.
 */
#include "PzPersaPersistence.h"
#include "FDConnection.h"

#include "CVFLibTestConnector.h"
#include "DateTime.h"
#include "DateUtils.h"
#include "List.h"
#include "Params.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PzPersaAttributes.h"
#include "PzPersaClasses.h"
#include "Reflection.h"
#include "StringList.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Named like a stored class of the class model so that its member map holds
// the two inherited attributes.
class TTestItem : public TPzPersaObject
{
    // Declares the static ClassInfo() that is defined further down, outside the class.
    TAVORIN_CLASS_INFO

public:
    explicit TTestItem(TPersaConnector* connector = nullptr) : TPzPersaObject(connector) {}
};

// Differs from the other item in its id alone: objects of this class have one from the start,
// which suits tests that need two distinct objects without naming them.
class TTestGuidItem : public TPzPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TTestGuidItem(TPersaConnector* connector = nullptr) : TPzPersaObject(connector) {}
    // A size of 0 gives a new object a generated id of 32 upper-case characters instead of an
    // empty one.
    int GetIDSize() const override { return 0; }
};

const TClassInfo& TTestItem::ClassInfo()
{
    // Built once, on the first call, and returned by reference, so its address can be registered
    // and compared. The name given here, not the C++ one, is what URLs, XML elements, parameters
    // and action categories show. Factory names the argument type of the constructor above.
    static const TClassInfo info(
        TClassInfoBuilder<TTestItem>("TDictFieldType").Parent<TPzPersaObject>().Factory<TPersaConnector*>());
    return info;
}

const TClassInfo& TTestGuidItem::ClassInfo()
{
    // Needs a name different from the other item's, since the two are registered side by side.
    static const TClassInfo info(
        TClassInfoBuilder<TTestGuidItem>("TDictFieldKind").Parent<TPzPersaObject>().Factory<TPersaConnector*>());
    return info;
}

// Stand-ins for the window layer's actions: components that publish what an
// action publishes, or only part of it.
class TTestAction : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TTestAction(TComponent* owner = nullptr) : TComponent(owner) {}
    QString Category() const { return FCategory; }
    void SetCategory(const QString& value) { FCategory = value; }
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value) { FGroupIndex = value; }

private:
    QString FCategory;
    int FGroupIndex = 0;
};

// Publishes a category but no group index, so the set-up by tag fits it and the set-up by group
// has to refuse it.
class TTestUngroupedAction : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TTestUngroupedAction(TComponent* owner = nullptr) : TComponent(owner) {}
    QString Category() const { return FCategory; }
    void SetCategory(const QString& value) { FCategory = value; }

private:
    QString FCategory;
};

const TClassInfo& TTestAction::ClassInfo()
{
    // The set-up calls find these properties by their published names, so "Category" and
    // "GroupIndex" must be spelled as here; the C++ methods alone would not be found.
    static const TClassInfo info(TClassInfoBuilder<TTestAction>("TTestAction")
                                     .Parent<TComponent>()
                                     .Property("Category", &TTestAction::Category, &TTestAction::SetCategory)
                                     .Property("GroupIndex", &TTestAction::GroupIndex, &TTestAction::SetGroupIndex));
    return info;
}

const TClassInfo& TTestUngroupedAction::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TTestUngroupedAction>("TTestUngroupedAction")
            .Parent<TComponent>()
            .Property("Category", &TTestUngroupedAction::Category, &TTestUngroupedAction::SetCategory));
    return info;
}

class PzPersaObjectTest : public ::testing::Test
{
protected:
    // Runs once for all tests of the fixture. The persistence layer has to be up before classes
    // are registered with it.
    static void SetUpTestSuite()
    {
        PersaPersistenceStartup();
        PersaRegisterClasses({&TTestItem::ClassInfo(), &TTestGuidItem::ClassInfo()});
    }
    static void TearDownTestSuite() { PersaPersistenceShutdown(); }
    // The notifiers are made anew for each test. Objects held by a test's own locals are gone
    // before TearDown frees the notifiers.
    void SetUp() override { PersaCreateObjectNotifiers(); }
    void TearDown() override { PersaFreeObjectNotifiers(); }

    // Makes an item on the fixture's connector and returns it with a single reference, held by the
    // pointer. An empty id or description is not set at all, so the item keeps what its
    // constructor gave it.
    TPersaObjectPtr<TTestItem> make(const QString& id = QString(), const QString& description = QString())
    {
        TPersaObjectPtr<TTestItem> item(TPersaObject::Create<TTestItem>(&connector));
        if (!id.isEmpty())
            item->SetId(id);
        if (!description.isEmpty())
            item->SetDescription(description);
        return item;
    }

    // GoogleTest builds a new fixture object per test, so each test has its own connector.
    TCVFTestConnector connector;
};

TEST_F(PzPersaObjectTest, AttributesAreTheLibrarysClassesBoundToTheModel)
{
    auto item = make();
    ASSERT_NE(item->_Description, nullptr);
    // The member and the lookup by name must give the same attribute object, not two with equal
    // contents.
    EXPECT_EQ(item->FindAttribute(QStringLiteral("Description")), item->_Description);
    ASSERT_NE(item->_Description->Metadata(), nullptr);
    // "DX" appears nowhere in the item class: it can only come from the model, which shows that
    // the metadata is really bound.
    EXPECT_EQ(item->_Description->Metadata()->StorageName(), QStringLiteral("DX"));
    EXPECT_TRUE(item->_Description->Required());
    EXPECT_FALSE(item->_UpdateTimeStamp->Visible());
    // The lookup ignores case and answers null for a name the class does not have.
    EXPECT_EQ(item->GetAttribute(QStringLiteral("description")), item->_Description);
    EXPECT_EQ(item->GetAttribute(QStringLiteral("UPDATETIMESTAMP")), item->_UpdateTimeStamp);
    EXPECT_EQ(item->GetAttribute(QStringLiteral("Other")), nullptr);
}

TEST_F(PzPersaObjectTest, IdsAreUpperCaseAndGuidsComeWithIdSizeZero)
{
    auto item = make(QStringLiteral("abc.d"));
    EXPECT_EQ(item->Id(), QStringLiteral("ABC.D"));
    // An ordinary item starts with an empty id, in contrast to the class with id size 0 below.
    EXPECT_TRUE(make()->Id().isEmpty());

    TPersaObjectPtr<TTestGuidItem> guid(TPersaObject::Create<TTestGuidItem>(&connector));
    EXPECT_EQ(guid->Id().size(), 32);
    EXPECT_EQ(guid->Id(), guid->Id().toUpper());
}

TEST_F(PzPersaObjectTest, IdsOfEveryKindOfTextAreUpperCased)
{
    // Expected: the upper case of each letter (Unicode's, as the locale
    // gives it), digits and signs unchanged.
    const struct {
        const char16_t* id;
        const char16_t* expected;
    } cases[] = {{u"CUSTOMER.NAME", u"CUSTOMER.NAME"}, {u"Customer.Name_1", u"CUSTOMER.NAME_1"},
                 {u"z{}", u"Z{}"},                     {u"@[`", u"@[`"},
                 {u"ab\u00e8", u"AB\u00c8"},           {u"AB\u00e8", u"AB\u00c8"},
                 {u"\u00e8.1", u"\u00c8.1"},           {u"\u00c8x", u"\u00c8X"},
                 {u"\u00c8", u"\u00c8"}};
    // The signs that border the ASCII letters are among the cases: "@" comes just before "A", "["
    // just after "Z", the backquote just before "a" and "{" just after "z". A range check wrong by
    // one would change them. The accented letter stands after lower case, after upper case and at
    // the start, so a quick path for plain ASCII must notice it anywhere.
    for (const auto& c : cases) {
        const QString id = QString::fromUtf16(c.id);
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(make(id)->Id(), QString::fromUtf16(c.expected));
    }
}

TEST_F(PzPersaObjectTest, ValidationCollectsTheMissingIdAndDescription)
{
    auto item = make();
    // Spaces at the ends are trimmed, so a text of spaces alone is a missing description.
    item->SetDescription(QStringLiteral("   "));
    EXPECT_TRUE(item->Description().isEmpty());
    try {
        item->ValidateObject();
        FAIL() << "no error";
    } catch (const EPersaError& e) {
        // The message joins the lines in the order id, description, and ends each one with a line
        // break, the last included.
        EXPECT_EQ(e.Message(), QStringLiteral("Il campo \"Codice\" è obbligatorio!\r\nIl campo \"Descrizione\" è "
                                              "obbligatorio!\r\n"));
    }
    EXPECT_EQ(item->ErrorList()->Count(), 2);
    // Each line of the list carries the object it belongs to.
    EXPECT_EQ(item->ErrorList()->Objects(0), item.get());

    item->SetId(QStringLiteral("x"));
    item->SetDescription(QStringLiteral(" Text "));
    // The two errors of the failed run must not count again: a corrected object validates although
    // the list was filled before.
    EXPECT_NO_THROW(item->ValidateObject());
    EXPECT_EQ(item->Description(), QStringLiteral("Text"));
    EXPECT_EQ(item->Caption(), QStringLiteral("Text"));
}

TEST_F(PzPersaObjectTest, DisplayLabelsAreCaseSensitive)
{
    auto item = make();
    EXPECT_EQ(item->GetDisplayLabel(QStringLiteral("Id")), QStringLiteral("Codice"));
    EXPECT_EQ(item->GetDisplayLabel(QStringLiteral("Description")), QStringLiteral("Descrizione"));
    // Unlike GetAttribute, the label lookup distinguishes case, and a miss gives an empty text
    // instead of an error.
    EXPECT_TRUE(item->GetDisplayLabel(QStringLiteral("description")).isEmpty());
}

TEST_F(PzPersaObjectTest, TimeStampMovesOnlyWithAChangingStore)
{
    auto item = make(QStringLiteral("A"), QStringLiteral("first"));
    const TDateTime before = Now();
    item->Store();
    const TDateTime stamped = item->UpdateTimeStamp();
    EXPECT_GE(stamped, before);
    // WasPersistent tells the state before the latest store, so it is still false after the first
    // one and true after the store of the changed description below.
    EXPECT_FALSE(item->WasPersistent());
    item->Store();
    // Nothing was changed between the two stores, so the second must not move the stamp.
    EXPECT_EQ(item->UpdateTimeStamp(), stamped);
    item->SetDescription(QStringLiteral("second"));
    item->Store();
    EXPECT_TRUE(item->WasPersistent());
}

// The stamp comes from the installed clock; an empty clock gives the system
// clock back.
TEST_F(PzPersaObjectTest, TheStampClockCanBeInstalled)
{
    // A TDateTime counts days, so adding 0.5 to the date gives noon.
    const TDateTime fixed = EncodeDate(2024, 2, 29) + 0.5;
    // The call returns the clock that was in place, which is kept to be put back below.
    const TPzPersaObject::TStampClock previous = TPzPersaObject::SetStampClock([=] { return fixed; });
    EXPECT_FALSE(previous) << "the system clock is the default";
    auto item = make(QStringLiteral("A"), QStringLiteral("first"));
    item->Store();
    EXPECT_EQ(item->UpdateTimeStamp(), fixed);
    EXPECT_EQ(TPzPersaObject::StampNow(), fixed);
    // The clock is shared by all objects; left in place, the fixed one would stamp the objects of
    // later tests too.
    TPzPersaObject::SetStampClock(previous);
    const TDateTime before = Now();
    item->SetDescription(QStringLiteral("second"));
    item->Store();
    EXPECT_GE(item->UpdateTimeStamp(), before);
}

TEST_F(PzPersaObjectTest, RememberedDetailsAreDisposedAfterTheNextStoreOnly)
{
    auto master = make(QStringLiteral("M"), QStringLiteral("master"));
    auto detail = make(QStringLiteral("D"), QStringLiteral("detail"));
    auto stored = make(QStringLiteral("S"), QStringLiteral("stored"));
    // Stores the detail on its own first. This writes an entry to the log too, so the check below
    // looks at the last three entries only.
    detail->Store();
    master->AddDetailToDispose(detail.get());
    master->AddDetailToStore(stored.get());
    // One reference is the test's pointer, the other is held by the master until its store.
    EXPECT_EQ(detail->RefCount(), 2);
    EXPECT_FALSE(connector.TestBroker().Log.contains(QStringLiteral("dispose D")));
    master->Store();
    const QStringList& log = connector.TestBroker().Log;
    // The order is fixed: the master first, then the disposals, then the remembered stores.
    EXPECT_EQ(log.mid(log.size() - 3),
              (QStringList{QStringLiteral("store M"), QStringLiteral("dispose D"), QStringLiteral("store S")}));
    // The list is emptied and its references are given back, so a further store of the master
    // would not dispose the detail again.
    EXPECT_EQ(master->DetailsToDispose()->Count(), 0);
    EXPECT_EQ(detail->RefCount(), 1);
    EXPECT_EQ(stored->RefCount(), 1);
}

TEST_F(PzPersaObjectTest, ReleasingTheMasterGivesBackTheRememberedReferences)
{
    auto detail = make(QStringLiteral("D"), QStringLiteral("detail"));
    {
        // This master is never stored. Its references have to come back through its destruction,
        // at the end of the inner block, while the detail lives on outside.
        auto master = make(QStringLiteral("M"), QStringLiteral("master"));
        master->AddDetailToDispose(detail.get());
        EXPECT_EQ(detail->RefCount(), 2);
    }
    EXPECT_EQ(detail->RefCount(), 1);
}

TEST_F(PzPersaObjectTest, TextsAndUrls)
{
    auto item = make(QStringLiteral("k1"), QStringLiteral("Thing"));
    EXPECT_EQ(item->GetHTMLSummary(), QStringLiteral("<html>\r\n<body>\r\n  <h1>Codice: K1</h1>\r\n  <p>Descrizione: "
                                                     "Thing</p>\r\n</body>\r\n</html>\r\n"));
    // Names and values are matched by position, and a pair with an empty name is left out: "x"
    // does not appear.
    EXPECT_EQ(item->GetModelURL({QStringLiteral("a"), QString(), QStringLiteral("b")},
                                {QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("2")}),
              QStringLiteral("model://TDictFieldType/?a=1&b=2"));
    // The object's own id goes in front of the pairs given by the caller.
    EXPECT_EQ(item->GetIdURLQuery({QStringLiteral("v")}, {QStringLiteral("3")}),
              QStringLiteral("model://TDictFieldType/?Id=K1&v=3"));
    EXPECT_EQ(item->GetUnderscoreId(item.get()), QStringLiteral("_K1"));
    EXPECT_TRUE(item->GetUnderscoreId(nullptr).isEmpty());
    // Ignores case and accepts a base class, whereas IsOwnClass below refuses the base's name.
    EXPECT_TRUE(item->IsClassOrBase(QStringLiteral("tpzpersaobject")));
    EXPECT_FALSE(item->IsOwnClass(QStringLiteral("TPzPersaObject")));
    EXPECT_EQ(item->GetShortDescription(), QStringLiteral("Thing"));
}

TEST_F(PzPersaObjectTest, OldReferencedMasterHoldsOneReference)
{
    auto master = make(QStringLiteral("M"));
    {
        TPzPersaReference reference;
        reference.SetOldReferencedObject(master.get());
        // Setting the same master again must not add a reference: the count is 2, one for the
        // test's pointer and one for the attribute.
        reference.SetOldReferencedObject(master.get());
        EXPECT_EQ(master->RefCount(), 2);
        reference.SetOldReferencedObject(nullptr);
        EXPECT_EQ(master->RefCount(), 1);
        // Set once more, so that the attribute's destructor has a reference to give back at the
        // end of the block.
        reference.SetOldReferencedObject(master.get());
    }
    EXPECT_EQ(master->RefCount(), 1);
}

TEST_F(PzPersaObjectTest, CloningCopiesTheSimpleAttributesIntoANewStoredObject)
{
    // The generated ids let the clone differ from its original without the test naming either.
    TPersaObjectPtr<TTestGuidItem> item(TPersaObject::Create<TTestGuidItem>(&connector));
    item->SetDescription(QStringLiteral("original"));
    item->Store();
    TPersaObjectPtr<TPersaObject> copy(item->CloneObject(nullptr, QString()));
    ASSERT_TRUE(copy);
    // The cast relies on the clone having the class of its original.
    auto* clone = static_cast<TTestGuidItem*>(copy.get());
    EXPECT_NE(clone->Id(), item->Id());
    EXPECT_EQ(clone->Description(), QStringLiteral("original"));
    // CloneObject has already stored the copy: there is no Store call here.
    EXPECT_TRUE(clone->IsPersistent());

    bool canClone = true;
    // The flag goes in as true and is passed by reference, so the method can veto an attribute by
    // clearing it.
    item->CanCloneAttribute(item->_Description, canClone);
    EXPECT_TRUE(canClone);
}

TEST_F(PzPersaObjectTest, ParentMetadataIsRequiredForTheMetadataWalks)
{
    auto item = make(QStringLiteral("P"));
    EXPECT_EQ(item->GetParentMetadata()->Name(), QStringLiteral("TPzPersaObject"));
    // The parent metadata is found, but there is nothing to show or translate, so these calls
    // return false without raising.
    EXPECT_FALSE(item->ShowTranslationAttributes(true));
    EXPECT_FALSE(item->AutoTranslateAttributes());
    // An object of the base class itself has no parent metadata to load, and here the walk raises
    // instead of returning false.
    TPersaObjectPtr<TPzPersaObject> base(TPersaObject::Create<TPzPersaObject>(&connector));
    try {
        base->ShowTranslationAttributes(true);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("[LoadParentMetadata]: Failed to load MetaData"));
    }
}

TEST_F(PzPersaObjectTest, AttributeNamesByCategoryLeaveOutTheTimeStamp)
{
    TStringList names;
    GetAttributeNamesByCategory(TTestItem::ClassInfo(), TSet<TPersaAttributeCategory>{TPersaAttributeCategory::acSimple},
                                &names);
    // The class has two inherited attributes; with the time stamp left out only the description
    // remains.
    ASSERT_EQ(names.Count(), 1);
    EXPECT_EQ(names[0], QStringLiteral("Description"));
    EXPECT_NE(names.Objects(0), nullptr);
}

TEST_F(PzPersaObjectTest, ReferenceByIdOfAMissingObjectIsALookupError)
{
    auto item = make(QStringLiteral("R"));
    // An empty id ends the call without a search and without an error.
    EXPECT_NO_THROW(AssignReferenceById(item.get(), QString(), QStringLiteral("Master"), QStringLiteral("TDictFieldType"),
                                        &connector));
    try {
        AssignReferenceById(item.get(), QStringLiteral("NONE"), QStringLiteral("Description"),
                            QStringLiteral("TDictFieldType"), &connector);
        FAIL();
    } catch (const EPzLookupException& e) {
        // The message names the attribute by its display label, "Descrizione", not by its name.
        EXPECT_EQ(e.Message(), QStringLiteral("Non esiste Descrizione avente codice \"NONE\""));
    }
    // Asking for a description is milder than assigning: a missing object gives an empty text.
    EXPECT_TRUE(item->GetDescriptionById(&connector, TTestItem::ClassInfo(), QStringLiteral("NONE")).isEmpty());
}

TEST_F(PzPersaObjectTest, ActionsAreSetUpAsTheClasssOwnThroughTheirPublishedProperties)
{
    auto item = make();
    TTestAction action;
    item->SetupActionByTag(7, &action);
    EXPECT_EQ(action.Category(), QStringLiteral("TDictFieldType"));
    EXPECT_EQ(action.Tag(), 7);
    // The set-up by tag leaves the group as it was.
    EXPECT_EQ(action.GroupIndex(), 0);

    // The group comes first, the tag second: 3 ends up in GroupIndex and 9 in Tag.
    item->SetupActionByGroup(3, 9, &action);
    EXPECT_EQ(action.Category(), QStringLiteral("TDictFieldType"));
    EXPECT_EQ(action.Tag(), 9);
    EXPECT_EQ(action.GroupIndex(), 3);

    // A component without a group takes the tag set-up only; the group
    // set-up refuses it and leaves it as it was.
    TTestUngroupedAction ungrouped;
    item->SetupActionByTag(4, &ungrouped);
    EXPECT_EQ(ungrouped.Category(), QStringLiteral("TDictFieldType"));
    EXPECT_EQ(ungrouped.Tag(), 4);
    ungrouped.SetCategory(QStringLiteral("Other"));
    // The group must be checked before anything is written. If category and tag were set first,
    // the refused call would leave "TDictFieldType" and 5 behind instead of "Other" and 4.
    EXPECT_THROW(item->SetupActionByGroup(1, 5, &ungrouped), EPropertyError);
    EXPECT_EQ(ungrouped.Category(), QStringLiteral("Other"));
    EXPECT_EQ(ungrouped.Tag(), 4);
    // A bare component has a Tag but publishes no category, so even the set-up by tag refuses it,
    // again before writing the tag.
    TComponent plain;
    EXPECT_THROW(item->SetupActionByTag(2, &plain), EPropertyError);
    EXPECT_EQ(plain.Tag(), 0);

    // A null action is skipped silently, unlike a component that lacks a property.
    EXPECT_NO_THROW(item->SetupActionByTag(1, nullptr));
    EXPECT_NO_THROW(item->SetupActionByGroup(1, 1, nullptr));
}

TEST(PzPersaPrefixes, ClassNamePrefixRules)
{
    // The prefix goes between the leading "T" and the rest of the name. A missing "T" is added and
    // a prefix already there is not doubled, so the three spellings give the same result.
    POClassPrefix = QStringLiteral("CV");
    for (const char* name : {"TUser", "User", "TCVUser"})
        EXPECT_EQ(AddPOClassPrefix(QLatin1String(name)), QStringLiteral("TCVUser")) << name;
    EXPECT_EQ(RemovePOClassPrefix(QStringLiteral("TCVUser")), QStringLiteral("TUser"));
    EXPECT_EQ(RemovePOClassPrefix(QStringLiteral("TUser")), QStringLiteral("TUser"));
    EXPECT_EQ(StripClassNamePrefixes(QStringLiteral("TCVUser")), QStringLiteral("User"));
    // Emptying the prefix starts the second half, where only the "T" is added and "CV" is an
    // ordinary part of the name. It also leaves the global empty for later tests.
    POClassPrefix.clear();
    EXPECT_EQ(AddPOClassPrefix(QStringLiteral("User")), QStringLiteral("TUser"));
    EXPECT_EQ(RemovePOClassPrefix(QStringLiteral("TCVUser")), QStringLiteral("TCVUser"));
}

TEST(PzPersaLookups, UnknownAndNonPersistentClassesAreRefused)
{
    EXPECT_EQ(&FindPersistentClass(QStringLiteral("TPzPersaObject")), &TPzPersaObject::ClassInfo());
    try {
        FindPersistentClass(QStringLiteral("TNoSuchClass"));
        FAIL();
    } catch (const EPzLookupException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("la classe TNoSuchClass non è registrata"));
    }
    // A class that exists but is not persistent is refused with the same exception as an unknown
    // one.
    EXPECT_THROW(FindPersistentClass(QStringLiteral("TStringList")), EPzLookupException);
    EXPECT_EQ(ResolvePersistentClassName(QStringLiteral("PzPersaObject")), QStringLiteral("TPzPersaObject"));
    // Resolving a name answers with an empty text where FindPersistentClass would raise.
    EXPECT_TRUE(ResolvePersistentClassName(QStringLiteral("TStringList")).isEmpty());
    EXPECT_EQ(ReformatIdForClass(QStringLiteral("a"), QStringLiteral("TPzPersaObject")), QStringLiteral("a"));
}

TEST_F(PzPersaObjectTest, MacroParametersFromTheirNames)
{
    auto item = make();
    TParams params;
    // The order of these names gives the indexes 0 to 5 used below.
    for (const char* name : {"today", "X", "NullDate", "Dal", "Si", "FineMese"})
        params.CreateParam(TFieldType::ftUnknown, QLatin1String(name), TParamType::ptInput);
    // Given before the macros run, to show that "Dal" sets the type and keeps a value already
    // there.
    params.Params(3)->SetAsString(QStringLiteral("keep"));
    QString hidden;
    item->AssignMacroParams(&params, hidden);
    // Each name is added behind a semicolon, even "X", which stands for no macro and stays null.
    EXPECT_EQ(hidden, QStringLiteral(";today;X;NullDate;Dal;Si;FineMese"));
    EXPECT_EQ(params.Params(0)->AsDateTime(), Date());
    EXPECT_TRUE(params.Params(1)->IsNull());
    // "NullDate" gives the parameter a type but no value, so the two are checked separately.
    EXPECT_EQ(params.Params(2)->DataType(), TFieldType::ftDateTime);
    EXPECT_TRUE(params.Params(2)->Value().IsNull());
    EXPECT_EQ(params.Params(3)->DataType(), TFieldType::ftDate);
    EXPECT_EQ(params.Params(3)->AsString(), QStringLiteral("keep"));
    EXPECT_TRUE(params.Params(4)->AsBoolean());
    int y = 0, m = 0, d = 0;
    DecodeDate(Date(), y, m, d);
    // The last day of the current month: in February 2024 it would be the 29th.
    EXPECT_EQ(params.Params(5)->AsDateTime(), EncodeDate(y, m, DaysInAMonth(y, m)));
}

TEST_F(PzPersaObjectTest, MacroParametersOfTheDataAccessLayerFollowTheSameRules)
{
    auto item = make();
    const char* names[] = {"today", "X", "NullDate", "Dal", "Si", "FineMese", "No", "InizioMesePrec", "EmptyDate"};
    TParams plain;
    TFDParams fd;
    // Fills both collections in the same order, so that one index means the same name in each, and
    // in the array as well.
    for (const char* name : names) {
        plain.CreateParam(TFieldType::ftUnknown, QLatin1String(name), TParamType::ptInput);
        fd.Add(QLatin1String(name));
    }
    QString hiddenPlain, hiddenFd;
    item->AssignMacroParams(&plain, hiddenPlain);
    item->AssignMacroParams(&fd, hiddenFd);
    EXPECT_EQ(hiddenFd, hiddenPlain);
    EXPECT_EQ(hiddenFd, QStringLiteral(";today;X;NullDate;Dal;Si;FineMese;No;InizioMesePrec;EmptyDate"));
    for (int i = 0; i < plain.Count(); ++i) {
        EXPECT_EQ(fd.Params(i)->DataType(), plain.Params(i)->DataType()) << names[i];
        EXPECT_EQ(fd.Params(i)->IsNull(), plain.Params(i)->IsNull()) << names[i];
        // Values are compared only where there is one; that both sides agree on being null is
        // checked just above.
        if (!plain.Params(i)->IsNull()) {
            EXPECT_TRUE(fd.Params(i)->Value() == plain.Params(i)->Value()) << names[i];
        }
    }
    TFDParam* one = fd.Add(QStringLiteral("Yes"));
    // Handles a single parameter without the list of hidden names.
    item->ParamMacroValue(one);
    EXPECT_TRUE(one->AsBoolean());
}

TEST_F(PzPersaObjectTest, ParameterValuesFromTheObject)
{
    auto item = make(QStringLiteral("p"));
    TParams params;
    // Spelled in upper case on purpose: the match with the object's Id ignores case.
    TParam* id = params.CreateParam(TFieldType::ftUnknown, QStringLiteral("ID"), TParamType::ptInput);
    TParam* className = params.CreateParam(TFieldType::ftUnknown, QStringLiteral("ClassName"), TParamType::ptInput);
    TParam* description = params.CreateParam(TFieldType::ftUnknown, QStringLiteral("Description"), TParamType::ptInput);
    TParam* other = params.CreateParam(TFieldType::ftUnknown, QStringLiteral("Other"), TParamType::ptInput);
    // The object has no attribute of this name, so the 5 must still be there after the loop.
    other->SetAsInteger(5);
    for (int i = 0; i < params.Count(); ++i)
        item->AssignParamValue(params.Params(i));
    EXPECT_EQ(id->AsString(), QStringLiteral("P"));
    EXPECT_EQ(className->AsString(), QStringLiteral("TDictFieldType"));
    // Description is required in the model: its empty text is a value.
    EXPECT_FALSE(description->Value().IsNull());
    EXPECT_EQ(other->AsInteger(), 5);
}

TEST_F(PzPersaObjectTest, BinaryObjectFileRoundTripAndUnwritableTarget)
{
    QTemporaryDir temp;
    const QString fileName = temp.path() + QStringLiteral("/item.bin");
    auto item = make(QStringLiteral("b1"), QStringLiteral("binary"));
    item->SaveToBinaryFile(fileName);
    // Starts with another id and no description, so "binary" can only come from the file.
    auto copy = make(QStringLiteral("other"));
    copy->LoadFromBinaryFile(fileName);
    EXPECT_EQ(copy->Description(), QStringLiteral("binary"));

    // The directory does not exist, so the file cannot be created; the missing file below fails on
    // opening and raises a different class.
    EXPECT_THROW(item->SaveToBinaryFile(temp.path() + QStringLiteral("/missing/item.bin")), EFCreateError);
    EXPECT_THROW(copy->LoadFromBinaryFile(temp.path() + QStringLiteral("/none.bin")), EFOpenError);
}

// An unreadable file gives empty bytes, so the comparison in the caller fails with a readable
// difference.
QByteArray bytesOf(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void. On failure it leaves this helper only, and the
// calling test goes on.
void writeBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The whole exported file: one declaration, then the writer's text; without
// UTF8 every character outside ASCII is a "?".
TEST_F(PzPersaObjectTest, AnExportedObjectFileIsReplacedAsAWholeWithOneDeclaration)
{
    QTemporaryDir temp;
    const QString fileName = temp.path() + QStringLiteral("/item.xml");
    auto item = make(QStringLiteral("e1"), QStringLiteral("caffè €"));
    // A fixed stamp makes the exported text predictable. It is written as date and time down to
    // milliseconds, 17 digits in all.
    item->SetUpdateTimeStamp(EncodeDate(2026, 12, 21));
    struct Case {
        bool Utf8;
        QByteArray Description;
    };
    // Without UTF-8 each character, not each byte, becomes one "?": the two-byte and the
    // three-byte character give one sign each, hence "caff? ?".
    for (const Case& c : {Case{true, "caff\xc3\xa8 \xe2\x82\xac"}, Case{false, "caff? ?"}}) {
        // The filler is far longer than the export, so a file overwritten without being cut would
        // show leftover x's at its end.
        writeBytes(fileName, QByteArray(5000, 'x'));
        item->ExportObjectToXMLFile(fileName, c.Utf8);
        EXPECT_EQ(bytesOf(fileName).toStdString(),
                  (QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TDictFieldType>\r\n  <Id>E1</Id>\r\n"
                              "  <Description>") +
                   c.Description +
                   "</Description>\r\n  <UpdateTimeStamp>20261221000000000</UpdateTimeStamp>\r\n"
                   "</TDictFieldType>\r\n")
                      .toStdString())
            << c.Utf8;
    }
    auto copy = make(QStringLiteral("other"));
    // Reads the file left by the last pass of the loop, the one without UTF-8, so the question
    // marks come back as the description.
    copy->ImportFromXMLFile(fileName);
    EXPECT_EQ(copy->Id(), QStringLiteral("E1"));
    EXPECT_EQ(copy->Description(), QStringLiteral("caff? ?"));
    EXPECT_THROW(item->ExportToXMLFile(temp.path() + QStringLiteral("/missing/item.xml")), EFCreateError);
}

// A file that is no object names itself and keeps the stream error's class;
// the object keeps its values. A file in the "ANSI" code page keeps its
// characters.
TEST_F(PzPersaObjectTest, ImportedFilesNameThemselvesInTheirErrors)
{
    QTemporaryDir temp;
    const QString fileName = temp.path() + QStringLiteral("/item.xml");
    auto item = make(QStringLiteral("i1"), QStringLiteral("kept"));
    // Breaks off after the id, so it serves both as a truncated object and as the beginning of the
    // other files.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TDictFieldType>\r\n  <Id>I1</Id>\r\n";
    // A text that is no XML, an object that breaks off, and one with a valid description followed
    // by a bad time stamp. The third is the strict case: "new" has been read before the error
    // occurs and still must not reach the object.
    for (const QByteArray& bad :
         {QByteArray("this is no object"), head,
          head + "  <Description>new</Description>\r\n  <UpdateTimeStamp>zz</UpdateTimeStamp>\r\n</TDictFieldType>\r\n"}) {
        writeBytes(fileName, bad);
        try {
            item->ImportFromXMLFile(fileName);
            ADD_FAILURE() << bad.toStdString();
        } catch (const EPersaError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Errore nel caricamento del file \"") + fileName +
                                               QStringLiteral("\": ")))
                << e.Message().toStdString();
        }
        EXPECT_EQ(item->Description(), QStringLiteral("kept"));
    }
    // The byte E8 followed by "<" is not valid UTF-8, although the declaration claims that
    // encoding. It has to be read in the single-byte code page, where it is "è".
    writeBytes(fileName, head + "  <Description>caf\xe8</Description>\r\n</TDictFieldType>\r\n");
    item->ImportFromXMLFile(fileName);
    EXPECT_EQ(item->Description(), QStringLiteral("cafè"));
    writeBytes(fileName, "no binary object");
    try {
        item->LoadFromBinaryFile(fileName);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(fileName)) << e.Message().toStdString();
    }
}

TEST_F(PzPersaObjectTest, ImportExportTexts)
{
    auto item = make();
    QString importTitle, importFilter, exportTitle, exportFilter, mask;
    // The five texts are returned through the arguments: title and filter for import, the same for
    // export, then the file mask.
    item->GetImportExportTexts(importTitle, importFilter, exportTitle, exportFilter, mask);
    EXPECT_EQ(importTitle, QStringLiteral("Importazione Dati in formato XML"));
    EXPECT_EQ(importFilter, QStringLiteral("Oggetti o Dati in formato XML (*.xml)|*.xml"));
    EXPECT_EQ(exportTitle, QStringLiteral("Esportazione Dati in formato XML"));
    EXPECT_EQ(exportFilter, importFilter);
    EXPECT_EQ(mask, QStringLiteral("*.xml"));
}

} // namespace

namespace {

TEST(PzPersaPersistenceLists, ObjectNamesAreListedOnceAndStartEmpty)
{
    // Finishing first drops what earlier code may have put into the lists, so the start below
    // begins empty.
    FinishPzPersaPersistence();
    StartPzPersaPersistence();
    EXPECT_EQ(RegisterObjectName(QStringLiteral("Menu")), nullptr);
    EXPECT_EQ(RegisterObjectName(QStringLiteral("Menu")), nullptr);
    EXPECT_EQ(GroupedClassList().Count(), 0);
    // Not deleted in this test, because the list takes it over.
    auto* marker = new TObject;
    GroupedClassList().AddObject(QStringLiteral("Group"), marker);
    EXPECT_EQ(GroupedClassList().Objects(0), marker);
    FinishPzPersaPersistence(); // frees the list and its objects
    // The lists are started again before they are used, and the module is left started at the end.
    StartPzPersaPersistence();
    EXPECT_EQ(GroupedClassList().Count(), 0);
}

} // namespace
