// Users, profiles, access roles and privileges and languages of the
// framework model: the product classes' behaviour, the password rules and
// hooks, localized descriptions and storage through the XML store.
#include "MUser.h"
#include "CVModel.h"
#include "MAccessPrivilege.h"
#include "MAccessRole.h"
#include "MProfile.h"

#include "Exceptions.h"
#include "PersaPersistence.h"
#include "PersaQuery.h"
#include "PersaXML.h"
#include "PzMultiLanguage.h"
#include "PzPersaPersistence.h"
#include "PzStrUtils.h"
#include "UFrameWorkConst.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using enum TAppLanguage;
using enum TPasswordRule;

// Checks the user, profile, access role, access privilege and language classes, both in memory and
// through an XML store kept in a temporary folder. Persistence and the framework model are started
// once for the suite; SetUp then gives each test its own folder and connects FConnector to it, and
// Make creates objects on that connector. The interface language, the two data languages and
// CurrentUser are global variables that the tests change at will, so SetUp saves the languages and
// TearDown puts them back and clears the user. The storage test attaches a second connector to the
// same folder, so that what it reads comes from the files.
class FrameworkAccess : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        PersaPersistenceStartup();
        StartFrameworkModel();
    }
    static void TearDownTestSuite() { PersaPersistenceShutdown(); }
    void SetUp() override
    {
        // A failed ASSERT here skips the test body but not TearDown, which then works with the
        // initial values of the members.
        ASSERT_TRUE(FDir.isValid());
        FSavedLanguage = CurrentLanguage;
        FSavedData = DataLanguage;
        FSavedMaster = MasterDataLanguage;
        FRoot = FDir.path() + QStringLiteral("/Config");
        QDir().mkpath(FRoot);
        Connect(FConnector);
    }
    void TearDown() override
    {
        // The tests point CurrentUser at objects held by their own local pointers. Those are gone
        // when the body returns, so the global must not carry the address into the next test.
        CurrentUser = nullptr;
        FConnector.ObjectStores()->Clear();
        SetCurrentLanguage(FSavedLanguage);
        DataLanguage = FSavedData;
        MasterDataLanguage = FSavedMaster;
    }
    // Takes the connector as a parameter so that a test can attach a second one to the same
    // folder. FRoot must be set before the call. The accessor is handed to the connector and not
    // deleted here.
    void Connect(TPersaXMLConnector& connector)
    {
        auto* accessor = new TXMLFilesAccessor(&connector);
        accessor->SetRootFolder(FRoot);
        connector.SetAccessor(accessor);
    }
    // Objects made here belong to FConnector, so its object stores know them. A test that wants to
    // see what is on disk has to read through another connector.
    template <class T>
    TPersaObjectPtr<T> Make()
    {
        return TPersaObjectPtr<T>(TPersaObject::Create<T>(&FConnector));
    }
    QByteArray FileOf(const QString& relative)
    {
        QFile file(FRoot + u'/' + relative);
        // The marker makes a missing file visible in a failure message, where an empty array would
        // look like an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Members are destroyed in reverse order, so the connector goes before the folder its accessor
    // works in.
    QTemporaryDir FDir;
    QString FRoot;
    TPersaXMLConnector FConnector;
    // The initial values matter when SetUp stops at its ASSERT: TearDown would otherwise restore
    // uninitialized languages.
    TAppLanguage FSavedLanguage = mlItalian, FSavedData = mlItalian, FSavedMaster = mlItalian;
};

} // namespace

TEST_F(FrameworkAccess, ClassLevelValuesOfEveryClass)
{
    struct Case
    {
        const TClassInfo* Class;
        const char* Parent;
        int HelpContext, IdSize;
        // Expected for both the localized attributes and the localized description, which go
        // together in these classes.
        bool Localized;
        // Attribute names in container order. The size is the expected ContainerCount:
        // {"AccessRoles"} means one container, and container 0 must be the attribute of that name.
        std::vector<const char*> Containers;
        const char *Italian, *English;
    };
    const Case cases[] = {
        {&TCVUser::ClassInfo(), "TUser", 70000, 32, false, {}, "Elenco utenti", "Utenti"},
        {&TCVProfile::ClassInfo(),
         "TProfile",
         40000,
         32,
         true,
         {"AccessRoles"},
         "Profili utente",
         "Users profiles for Access Controls"},
        {&TCVAccessRole::ClassInfo(),
         "TAccessRole",
         140000,
         32,
         false,
         {"AccessPrivileges"},
         "Ruoli dell'Access Control",
         "Roles for Access Control"},
        {&TCVAccessPrivilege::ClassInfo(),
         "TAccessPrivilege",
         150000,
         0,
         false,
         {},
         "Privilegi di accesso",
         "Access Privileges"},
        {&TCVLanguage::ClassInfo(), "TLanguage", 130000, 2, true, {}, "Lingua", "Users Language"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Class->Name().toStdString());
        EXPECT_EQ(c.Class->Parent()->Name(), c.Parent);
        // Compares addresses: the lookup by name has to return the registered class info itself,
        // not an equal copy.
        EXPECT_EQ(PersaFindClass(c.Class->Name()), c.Class);
        // ASSERT rather than EXPECT, because the next line dereferences the result.
        ASSERT_NE(PersaFindClassMetadata(c.Class->Name()), nullptr);
        EXPECT_TRUE(PersaFindClassMetadata(c.Class->Name())->IsStored());
        // The object is created from the class info alone and used through the common base class,
        // so one loop serves all rows. The cast is unchecked: a class added to the table must
        // derive from TPzPersaObject.
        TPersaObjectPtr<TPzPersaObject> object(
            static_cast<TPzPersaObject*>(TPersaObject::Create(*c.Class, &FConnector)));
        EXPECT_EQ(object->GetPropHelpContext("Id"), c.HelpContext);
        EXPECT_EQ(object->GetIDSize(), c.IdSize);
        EXPECT_EQ(object->HasMultiLanguageAttributes(), c.Localized);
        EXPECT_EQ(object->HasDescriptionLocalized(), c.Localized);
        EXPECT_EQ(object->ContainerCount(), int(c.Containers.size()));
        for (int i = 0; i < int(c.Containers.size()); ++i)
            EXPECT_EQ(object->GetDetailContainer(i),
                      object->GetAttribute(c.Containers[std::size_t(i)]));
        // One object is asked twice with the language switched in between, which shows that the
        // description is looked up at the call and not fixed at creation.
        SetCurrentLanguage(mlItalian);
        EXPECT_EQ(object->GetClassDescription(), QString::fromUtf8(c.Italian));
        SetCurrentLanguage(mlEnglish);
        EXPECT_EQ(object->GetClassDescription(), QString::fromUtf8(c.English));
    }
}

TEST_F(FrameworkAccess, PasswordRules)
{
    SetCurrentLanguage(mlEnglish);
    const TPasswordRules all{prLength, prLowerChar, prUpperChar, prNumber, prSpecialChar};
    struct Case
    {
        const char* Password;
        TPasswordRules Rules;
        // Functions instead of texts, so that each rule text is produced in the language current
        // at the comparison. Their order is the order of the lines in the message.
        std::vector<QString (*)()> Failed;
    };
    // The rows pin the limits. "Abcdef1!" has 8 characters and passes, "Abcdef1" has 7 and fails
    // on length, so the minimum is 8. The comma of "Abcdefg1," does not count as a special
    // character, while '!', '@' and '#' do. In "ÀÉÎÕÜ123@" the accented capitals satisfy neither
    // letter rule, so only unaccented letters count. An empty rule set accepts even "x".
    const Case cases[] = {
        {"",
         all,
         {&UFrameWorkConst::PWD_RULE_LENGTH, &UFrameWorkConst::PWD_RULE_LOWER_CHAR,
          &UFrameWorkConst::PWD_RULE_UPPER_CHAR, &UFrameWorkConst::PWD_RULE_NUMBER,
          &UFrameWorkConst::PWD_RULE_SPECIAL_CHAR}},
        {"abcdefgh", {prLength, prLowerChar}, {}},
        {"abcdefgh", {prLength, prLowerChar, prUpperChar}, {&UFrameWorkConst::PWD_RULE_UPPER_CHAR}},
        {"Abcdefg1,", all, {&UFrameWorkConst::PWD_RULE_SPECIAL_CHAR}},
        {"Abcdef1!", all, {}},
        {"Abcdef1",
         all,
         {&UFrameWorkConst::PWD_RULE_LENGTH, &UFrameWorkConst::PWD_RULE_SPECIAL_CHAR}},
        {"ÀÉÎÕÜ123@",
         all,
         {&UFrameWorkConst::PWD_RULE_LOWER_CHAR, &UFrameWorkConst::PWD_RULE_UPPER_CHAR}},
        {"àbcdefgh", {prUpperChar}, {&UFrameWorkConst::PWD_RULE_UPPER_CHAR}},
        {"########", {prNumber, prSpecialChar}, {&UFrameWorkConst::PWD_RULE_NUMBER}},
        {"x", {}, {}},
    };
    for (const Case& c : cases) {
        // The old text shows that a passed check empties the message: for such a row the expected
        // text is empty, not "stale".
        QString message = "stale";
        const bool passed = CheckPasswordRules(QString::fromUtf8(c.Password), message, c.Rules);
        EXPECT_EQ(passed, c.Failed.empty()) << c.Password;
        QString expected;
        // The message is a heading followed by one line for each failed rule. "Abcdef1" with all
        // rules gives the heading, the length line and the special character line, separated by CR
        // LF with none at the end.
        if (!c.Failed.empty()) {
            QStringList lines;
            for (auto* m : c.Failed)
                lines << m();
            // The heading follows the interface language, as the rules do.
            expected = (IsCurrentLanguageItalian() ? QStringLiteral("Password non sicura:\r\n")
                                                   : QStringLiteral("Password not safe:\r\n"))
                       + lines.join("\r\n");
        }
        EXPECT_EQ(message, expected) << c.Password;
    }

    // Starts as true so that the false below must have been written by the call.
    bool valid = true;
    QString message;
    EXPECT_FALSE(CheckPasswordStrength(nullptr, "abc", valid, message));
    EXPECT_FALSE(valid);
    EXPECT_EQ(message, "Password not safe:\r\n" + UFrameWorkConst::PWD_RULE_LENGTH());
    SetCurrentLanguage(mlItalian);
    EXPECT_FALSE(CheckPasswordStrength(nullptr, "abc", valid, message));
    EXPECT_EQ(message, "Password non sicura:\r\n" + UFrameWorkConst::PWD_RULE_LENGTH());
    SetCurrentLanguage(mlEnglish);
    // A password of 8 lower-case letters is enough here: without a capital, digit or special
    // character it would fail if CheckPasswordStrength applied those rules too.
    EXPECT_TRUE(CheckPasswordStrength(nullptr, "abcdefgh", valid, message));
    EXPECT_TRUE(valid);
    EXPECT_EQ(message, "");
}

TEST_F(FrameworkAccess, ThePasswordCheckComparesOnlyDigestsAndNeverAcceptsAnEmptyOne)
{
    // The hooks must point at the framework's own functions, since the rest of the test calls
    // CheckUserPassword directly and would otherwise say nothing about a login that goes through
    // the hook.
    ASSERT_EQ(PasswordCheckHook, &CheckUserPassword);
    ASSERT_EQ(PasswordEncodeHook, &EncodePassword);
    const QString digest = MD5HexString("Secret1!");
    // The stored form is lower-case hex. This is what makes the upper-case row below a real
    // difference, as the comparison is case-sensitive.
    ASSERT_EQ(digest, digest.toLower());
    struct Case
    {
        QString Stored, Typed;
        bool Accepted;
    };
    // The typed text is digested and compared with the stored one. Typing the digest itself fails
    // because its own digest is another text, and a stored clear text fails for the same reason.
    // An empty stored value is refused whatever is typed, even when both are empty.
    const Case cases[] = {
        {digest, "Secret1!", true},
        {digest.toUpper(), "Secret1!", false},
        {digest, "secret1!", false},
        {digest, "", false},
        {digest, digest, false},         // the stored digest typed as the password
        {"Secret1!", "Secret1!", false}, // a text stored in the clear is no digest of itself
        {"", "", false},                 // an empty stored password never logs in
        {"", "anything", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckUserPassword("ALFA", c.Stored, c.Typed), c.Accepted)
            << c.Stored.toStdString() << " / " << c.Typed.toStdString();
    for (TAppLanguage language : {mlEnglish, mlItalian}) {
        SetCurrentLanguage(language);
        try {
            // An empty user name raises an error instead of returning false, even though the
            // password matches. FAIL returns from the test and throws nothing, so the handler
            // below cannot swallow it.
            CheckUserPassword("", digest, "Secret1!");
            FAIL() << "an empty user name was checked";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), language == mlEnglish ? QString("User \"\" not found!")
                                                         : QString("Utente \"\" non trovato!"));
        }
    }
    // Encoding gives the same digest that CheckUserPassword compares with, so a password encoded
    // here can be checked there.
    EXPECT_EQ(ApplyPasswordEncoding("Secret1!"), digest);
    // The literal is split because a hex escape takes in every hex digit that follows: "\x80c"
    // would be read as one escape. The expected text below is split before its 'b' for the same
    // reason.
    QString text = QString::fromUtf8("ab\xF0\x9F\x98\x80"
                                     "c");
    // The emoji takes two UTF-16 units. Reversing unit by unit would swap them and leave an
    // invalid pair, so the pair has to move as one character: a, b, emoji, c becomes c, emoji, b,
    // a.
    ReverseText(nullptr, text);
    EXPECT_EQ(text, QString::fromUtf8("c\xF0\x9F\x98\x80"
                                      "ba"));
}

TEST_F(FrameworkAccess, AUserIsDescribedAndNamedByItsNames)
{
    {
        // The description is the last name followed by the first name, and the Id is its
        // upper-case form. The Id is already ALFA when the first name arrives, so the longer
        // description does not change it to ALFA_BETA.
        auto user = Make<TCVUser>();
        user->SetLastName("Alfa");
        EXPECT_EQ(user->Description(), "Alfa");
        EXPECT_EQ(user->Id(), "ALFA");
        user->SetFirstName("Beta");
        EXPECT_EQ(user->Description(), "Alfa Beta");
        EXPECT_EQ(user->Id(), "ALFA") << "an Id once set stays";
    }
    {
        auto user = Make<TCVUser>();
        user->SetFirstName("Beta");
        EXPECT_EQ(user->Description(), "Beta");
        EXPECT_EQ(user->Id(), "BETA");
    }
    {
        auto user = Make<TCVUser>();
        // The text is trimmed first and the inner space then becomes an underscore in the Id: "
        // Alfa Beta " gives "Alfa Beta" and ALFA_BETA.
        user->SetDescription("  Alfa Beta ");
        EXPECT_EQ(user->Description(), "Alfa Beta");
        EXPECT_EQ(user->Id(), "ALFA_BETA");
    }
    auto user = Make<TCVUser>();
    EXPECT_TRUE(user->_LastName->Required());
    EXPECT_FALSE(user->_Password->Visible()) << "a password is shown nowhere";
    EXPECT_TRUE(user->_System->ReadOnly());
    // The same variable goes from false to true and back to false, so each of the two calls is
    // seen to write its answer.
    bool option = false;
    user->AdjustSelectOption(nullptr, option);
    EXPECT_TRUE(option);
    user->AdjustClassOption(nullptr, option);
    EXPECT_FALSE(option);
}

TEST_F(FrameworkAccess, AllowedOperationsAndReadOnlyStatesFollowTheCurrentUser)
{
    // The object whose rights are tested; the other three only take turns as CurrentUser.
    auto user = Make<TCVUser>();
    auto admin = Make<TCVUser>();
    admin->SetAdministrator(true);
    auto system = Make<TCVUser>();
    system->SetSystem(true);
    auto plain = Make<TCVUser>();
    struct Case
    {
        TCVUser* Current;
        const char* Operation;
        bool Allowed;
    };
    // With a user logged in, the system user may delete, the administrator may edit but not
    // delete, and a plain user may not edit this other user. The lower-case "edit" shows that the
    // operation name is matched without regard to case.
    const Case cases[] = {
        {nullptr, "Edit", true},        {nullptr, "Delete", true}, // no login: the inherited answer
        {system.get(), "Delete", true}, {admin.get(), "edit", true},
        {admin.get(), "Delete", false}, {plain.get(), "Edit", false},
    };
    for (const Case& c : cases) {
        CurrentUser = c.Current;
        EXPECT_EQ(user->IsActionAllowed(c.Operation), c.Allowed) << c.Operation;
    }
    struct States
    {
        TCVUser* Current;
        // True means read-only. The first value stands for the password, profile and language
        // attributes, the second for the administrator and system flags.
        bool Password, Administrator;
    };
    // The order makes the same object change both ways: the flags go from read-only to writable
    // for the system user, and everything returns to read-only for the plain user.
    // UpdateAttributes therefore has to set each state, not merely lock or unlock.
    for (const States& s : {States{admin.get(), false, true}, States{system.get(), false, false},
                            States{plain.get(), true, true}}) {
        CurrentUser = s.Current;
        // The states are recalculated by this call, so it has to follow the change of CurrentUser.
        user->UpdateAttributes();
        EXPECT_EQ(user->_Password->ReadOnly(), s.Password);
        EXPECT_EQ(user->_Profile->ReadOnly(), s.Password);
        EXPECT_EQ(user->_Language->ReadOnly(), s.Password);
        EXPECT_EQ(user->_Administrator->ReadOnly(), s.Administrator);
        EXPECT_EQ(user->_System->ReadOnly(), s.Administrator);
    }
}

TEST_F(FrameworkAccess, RolesAndPrivilegesKeepEachOtherInStep)
{
    auto privilege = Make<TCVAccessPrivilege>();
    // A new privilege covers every resource and every mode until it is narrowed.
    EXPECT_EQ(privilege->GetResourceURI(), "*");
    EXPECT_EQ(privilege->GetGrantModes(), "*");
    // No Id was set, so it was generated: 32 upper-case hex digits. Only its form can be checked.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(privilege->Id()).hasMatch())
        << privilege->Id().toStdString();
    privilege->SetResourceURI("  /orders/*  ");
    EXPECT_EQ(privilege->GetResourceURI(), "/orders/*");
    // A privilege cannot be linked to or detached from a role as a detail, whatever the case of
    // the operation name; other operations stay allowed.
    EXPECT_FALSE(privilege->IsActionAllowed("linkdetail"));
    EXPECT_FALSE(privilege->IsActionAllowed("DetachDetail"));
    EXPECT_TRUE(privilege->IsActionAllowed("Edit"));
    TPzPersaReference* master = nullptr;
    QString name, className;
    // Describes the link from both ends: the reference attribute held by the privilege, and the
    // name of the container that lists the privilege in the role. GetReferenceToMasterName gives
    // the class of the role and the name of the privilege's own attribute.
    privilege->GetReferenceToMaster(0, master, name);
    EXPECT_EQ(master, privilege->_AccessRole);
    EXPECT_EQ(name, "AccessPrivileges");
    privilege->GetReferenceToMasterName(0, className, name);
    EXPECT_EQ(className, "TCVAccessRole");
    EXPECT_EQ(name, "AccessRole");
    // Index 1 is past the only reference. Both strings still hold the names from the call before,
    // so the empty sum proves that both are cleared.
    privilege->GetReferenceToMasterName(1, className, name);
    EXPECT_EQ(className + name, "");
    EXPECT_EQ(privilege->ReferenceToMasterCount(), 1);

    auto role = Make<TCVAccessRole>();
    role->SetId("ROLE");
    auto other = Make<TCVAccessRole>();
    other->SetId("OTHER");
    auto taken = Make<TCVAccessPrivilege>();
    // This privilege already has a role before it is offered to the second one.
    taken->SetAccessRole(other.get());
    role->AddAccessPrivilege(privilege.get());
    role->AddAccessPrivilege(taken.get());
    EXPECT_EQ(privilege->GetAccessRole(), role.get())
        << "a privilege without a role joins the role";
    EXPECT_EQ(taken->GetAccessRole(), other.get()) << "one of another role keeps it";
    // Removal mirrors adding: the back reference is cleared only if it points to this role. The
    // first privilege loses its role, while the other still belongs to OTHER.
    role->RemoveAccessPrivilege(privilege.get());
    EXPECT_EQ(privilege->GetAccessRole(), nullptr);
    role->RemoveAccessPrivilege(taken.get());
    EXPECT_EQ(taken->GetAccessRole(), other.get());
    TPzPersaReferences* references = nullptr;
    // The counterpart of GetReferenceToMaster: the container in the role, and the name of the
    // attribute by which each privilege points back.
    role->GetDetailReference(0, references, name);
    EXPECT_EQ(references, role->_AccessPrivileges);
    EXPECT_EQ(name, "AccessRole");
    EXPECT_EQ(role->DetailReferencesCount(), 1);
    EXPECT_EQ(role->GetDetailDescription(), "ROLE");
}

TEST_F(FrameworkAccess, LocalizedDescriptionsFollowTheDataLanguage)
{
    // MasterDataLanguage names the language whose text is the plain attribute value, and
    // DataLanguage the one that Description and SetDescription work in. With both Italian, one
    // call fills the value and the Italian text.
    MasterDataLanguage = mlItalian;
    DataLanguage = mlItalian;
    auto profile = Make<TCVProfile>();
    profile->SetDescription(" Base ");
    EXPECT_EQ(profile->_Description->GetValue(), "Base");
    EXPECT_EQ(profile->GetITA_Description(), "Base");
    EXPECT_EQ(profile->GetENG_Description(), "");

    DataLanguage = mlEnglish;
    // Brackets mark a text borrowed from the default language. They are added on reading; the
    // stored value is still Base.
    EXPECT_EQ(profile->Description(), "[Base]") << "no English text yet";
    // Writing in English changes the English text alone, so the value stays Base.
    profile->SetDescription("Basic");
    EXPECT_EQ(profile->Description(), "Basic");
    EXPECT_EQ(profile->_Description->GetValue(), "Base");
    EXPECT_EQ(profile->GetENG_Description(), "Basic");

    // A language the class has no translation for uses the value itself.
    DataLanguage = mlGerman;
    EXPECT_EQ(profile->Description(), "Base");
    profile->SetDescription("Grund");
    EXPECT_EQ(profile->_Description->GetValue(), "Grund");

    // A translation of the default language also becomes the value.
    DataLanguage = mlItalian;
    profile->SetITA_Description("Nuovo");
    EXPECT_EQ(profile->_Description->GetValue(), "Nuovo");
    // The opposite case: the data language is still Italian, but an English translation leaves the
    // value alone.
    profile->SetENG_Description("New");
    EXPECT_EQ(profile->_Description->GetValue(), "Nuovo");

    // A new profile written in English first: the required value takes the
    // text in brackets; both empty read as empty.
    auto fresh = Make<TCVProfile>();
    DataLanguage = mlEnglish;
    EXPECT_EQ(fresh->Description(), "");
    fresh->SetDescription("Sales");
    EXPECT_EQ(fresh->_Description->GetValue(), "[Sales]");
    EXPECT_EQ(fresh->Description(), "Sales");

    // Same situation as the description above, but the attribute is optional, so nothing in
    // brackets is put into its value.
    fresh->SetExtendedDescription("Long text");
    EXPECT_EQ(fresh->GetENG_ExtendedDescription(), "Long text");
    EXPECT_EQ(fresh->_ExtendedDescription->GetValue(), "") << "not required: stays empty";
    EXPECT_EQ(fresh->GetExtendedDescription(), "Long text");

    auto language = Make<TCVLanguage>();
    // Set before the description, because SetDescription writes to the language current at the
    // call.
    DataLanguage = mlItalian;
    language->SetId("IT");
    language->SetDescription("Italiano");
    DataLanguage = mlEnglish;
    EXPECT_EQ(language->Description(), "[Italiano]");
    language->SetENG_Description("Italian");
    EXPECT_EQ(language->Description(), "Italian");
}

TEST_F(FrameworkAccess, UsersAreStoredWithTheirPasswordDigestAndLoadBack)
{
    const QString digest = MD5HexString("Secret1!");
    {
        auto language = Make<TCVLanguage>();
        language->SetId("IT");
        language->SetDescription("Italiano");
        language->Store();
        auto profile = Make<TCVProfile>();
        profile->SetId("SALES");
        profile->SetDescription("Sales");
        auto role = Make<TCVAccessRole>();
        role->SetId("CLERK");
        role->SetDescription("Clerk");
        auto privilege = Make<TCVAccessPrivilege>();
        privilege->SetDescription("Orders");
        privilege->SetResourceURI("/orders");
        // Links first, then stores: the privilege already carries its role when it is written.
        // Contained objects are stored before their containers: privilege, role, profile, and the
        // user last.
        role->AddAccessPrivilege(privilege.get());
        privilege->Store();
        role->Store();
        profile->AddAccessRole(role.get());
        profile->Store();
        auto user = Make<TCVUser>();
        user->SetLastName("Alfa");
        user->SetPassword("Secret1!");
        user->SetProfile(profile.get());
        user->SetLanguage(language.get());
        EXPECT_EQ(user->GetCreationDate(), 0);
        // Store also changes the object in memory: the creation date goes from 0 to a real date,
        // and the clear password is replaced by its digest.
        user->Store();
        EXPECT_NE(user->GetCreationDate(), 0) << "the first store sets it";
        EXPECT_EQ(user->GetPassword(), digest);
    }
    FConnector.ObjectStores()->Clear();
    // The digest has to be found first. On its own, the check that the clear password is absent
    // would also pass for a missing file.
    const QByteArray stored = FileOf("APPUSER/TCVUser.ALFA.1.xml");
    EXPECT_TRUE(stored.contains(digest.toUtf8())) << stored.toStdString();
    EXPECT_FALSE(stored.contains("Secret1!")) << "the password is never stored in the clear";

    // A connector that has never held these objects, over the same folder.
    TPersaXMLConnector reader;
    Connect(reader);
    {
        TPersaObjectPtr<TCVUser> user(TCVUser::Retrieve("ALFA", false, true, &reader));
        ASSERT_NE(user.get(), nullptr);
        EXPECT_EQ(user->GetPassword(), digest);
        EXPECT_TRUE(CheckUserPassword(user->Id(), user->GetPassword(), "Secret1!"));
        // Follows the references from the user down to the privilege and back up. The last check
        // compares pointers: the privilege must lead to the same role object, not to a second
        // copy.
        ASSERT_NE(user->GetLanguage(), nullptr);
        EXPECT_EQ(user->GetLanguage()->ClassName(), "TCVLanguage");
        ASSERT_NE(user->GetProfile(), nullptr);
        ASSERT_EQ(user->GetProfile()->GetAccessRolesCount(), 1);
        auto* role = user->GetProfile()->GetAccessRoles(0);
        ASSERT_EQ(role->GetAccessPrivilegesCount(), 1);
        EXPECT_EQ(role->GetAccessPrivileges(0)->GetResourceURI(), "/orders");
        EXPECT_EQ(role->GetAccessPrivileges(0)->GetAccessRole(), role);

        // Another change stores the digest as it is; a new password its digest.
        const TDateTime created = user->GetCreationDate();
        user->SetEmail("alfa@example.org");
        // The password was not touched, so it must not be digested again. A digest of the digest
        // would no longer match "Secret1!" and would lock the user out after a mere change of
        // address.
        user->Store();
        EXPECT_EQ(user->GetPassword(), digest);
        EXPECT_EQ(user->GetCreationDate(), created) << "a set creation date stays";
        user->SetPassword("Other2#x");
        user->Store();
        EXPECT_EQ(user->GetPassword(), MD5HexString("Other2#x"));
    }
    // Without this the query could hand out the user already in memory instead of loading it.
    reader.ObjectStores()->Clear();

    // A user read by a query is stored with its digest unchanged as well.
    {
        std::unique_ptr<TPersaQuery> query(reader.CreateQuery());
        query->SetCommand("SELECT * FROM TCVUser");
        query->Open();
        ASSERT_EQ(query->ObjectCount(), 1);
        // The object comes from the query, so it is used only while the query lives and is not put
        // into an owning pointer.
        auto* found = As<TCVUser>(query->Objects(0));
        found->SetPhoneNumber("123");
        found->Store();
        EXPECT_EQ(found->GetPassword(), MD5HexString("Other2#x"));
    }
    // Empties the stores while the local connector still exists.
    reader.ObjectStores()->Clear();
}
