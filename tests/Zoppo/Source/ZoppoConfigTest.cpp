/*
 * Checks that a project's configuration document decides the application's paths, formats,
 * database names, resources, macros, models and access rights. The fixture points the process-wide
 * home at a temporary folder, write() puts files there, and make() builds a TZConfig that reads
 * them; some tests use the shared TZConfig::Instance() instead. A bad router, controller or
 * authenticator name shows up when that object is asked for, not when the configuration is built.
 * The home path, format settings and class registries belong to the whole process, so what a test
 * changes there has to be put back.
 */
#include "ZoppoAccessControl.h"
#include "ZoppoAuth.h"
#include "ZoppoConfig.h"
#include "ZoppoDatabaseRouter.h"
#include "ZoppoMetadataModels.h"

#include "DateUtils.h"
#include "FileUtils.h"
#include "FormatSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// A project folder of its own for each test; the process-wide home and
// format settings are put back afterwards.
class ZoppoConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedHome = TZConfig::GetAppHomePath();
        // Paths below are built by plain concatenation, as in home + "Metadata/Models", so home
        // must end with a delimiter; dir.path() has none.
        home = IncludeTrailingPathDelimiter(dir.path());
        TZConfig::SetAppHomePath(home);
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("Metadata/Models")));
    }
    void TearDown() override
    {
        // Both configurations are dropped while the temporary home is still set and its folder
        // still exists, since dir is removed only when the fixture itself is destroyed.
        config.reset();
        TZConfig::DestroyInstance();
        TZConfig::SetAppHomePath(savedHome);
    }

    // Creates missing parent folders and replaces an existing file. The ASSERT macros leave this
    // helper, not the calling test, so after a failed write the test carries on and reports
    // further failures.
    void write(const QString& relative, const QByteArray& bytes)
    {
        const QString path = home + relative;
        ASSERT_TRUE(QDir().mkpath(ExtractFileDir(path)));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Without an argument the byte array is null and nothing is written, so the configuration
    // reads whatever file is already there, or none. The new object is built before the assignment
    // destroys the old one, so pointers from an earlier make() are invalid afterwards.
    TZConfig* make(const QByteArray& configText = QByteArray())
    {
        if (!configText.isNull())
            write(QStringLiteral("Metadata/Config.yaml"), configText);
        config = std::make_unique<TZConfig>();
        return config.get();
    }
    // The engine expands in place, so it works on a copy. Needs a make() first, because config is
    // null until then.
    QString expand(const QString& text)
    {
        QString result = text;
        config->MacroExpansionEngine()->Expand(result);
        return result;
    }

    QTemporaryDir dir;
    QString home;
    QString savedHome;
    // Constructed before SetUp runs and destroyed after TearDown, so it spans every change a
    // configuration makes to the global FormatSettings.
    ScopedFormatSettings formatGuard{FormatSettings};
    std::unique_ptr<TZConfig> config;
};

// Refuses everything but "VIEW"; no answer for "ALL".
class TZDenyAccessController : public TZAccessController
{
    TAVORIN_CLASS_INFO
public:
    bool Initialized = false;

protected:
    // Null is a third answer besides 1 and 0: ALL gives Null, VIEW gives 1, and DELETE or another
    // mode gives 0. With Null for ALL the decision rests on the specific mode.
    Variant InternalGetAccessGrantValue(const QString&, const QString&, const QString& AMode) override
    {
        if (AMode == QLatin1String("ALL"))
            return Variant::Null();
        return Variant(AMode == QLatin1String("VIEW") ? 1 : 0);
    }
    void InternalInit() override
    {
        // The flag lets the test see that the configuration initialised the controller it created
        // from the class registry; the inherited work still has to run.
        Initialized = true;
        TZAccessController::InternalInit();
    }
};
TAVORIN_DEFINE_CLASS_INFO(TZDenyAccessController, TZAccessController)

class Recorder : public TQelNoRefCountObject, public IQelObserver
{
public:
    // Context texts in the order they arrive, so a test can compare both the content and the
    // number of notifications.
    QStringList Texts;
    void UpdateObserver(IQelSubject*, const QString& AContext) override { Texts << AContext; }
};

} // namespace

// The function works on the list it is given, so no fixture is needed. The rows show that one or
// two dashes and either letter case are accepted, a relative path is taken from the program's
// folder, an absolute one stands as it is, backslashes become slashes, and -home without a value
// counts as absent.
TEST(ZoppoConfig, ApplicationHomeFromTheCommandLine)
{
    // The expected folder comes from the real process, not from "prog" in the lists, so that first
    // element has no influence on the result.
    const QString exe = ExtractFilePath(ParamStr(0));
    struct Case
    {
        QStringList arguments;
        QString expected;
    };
    const Case cases[] = {
        {{QStringLiteral("prog")}, exe},
        {{QStringLiteral("prog"), QStringLiteral("-home"), QStringLiteral("web/site")}, exe + QStringLiteral("web/site")},
        {{QStringLiteral("prog"), QStringLiteral("--HOME"), QStringLiteral("/srv/site")}, QStringLiteral("/srv/site")},
        {{QStringLiteral("prog"), QStringLiteral("-home"), QStringLiteral("web\\site")}, exe + QStringLiteral("web/site")},
        {{QStringLiteral("prog"), QStringLiteral("-home")}, exe},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        EXPECT_EQ(TZConfig::AppHomeFromCommandLine(c.arguments), c.expected);
    }
}

TEST_F(ZoppoConfigTest, HomeAndMetadataPathsCarryATrailingDelimiter)
{
    // SetUp passed the path with its delimiter; here it is passed without one, and both forms must
    // give the same home.
    TZConfig::SetAppHomePath(dir.path());
    EXPECT_EQ(TZConfig::GetAppHomePath(), home);
    EXPECT_EQ(TZConfig::GetMetadataPath(), home + QStringLiteral("Metadata/"));
    EXPECT_EQ(TZConfig::ConfigFileName(), QStringLiteral("Config.yaml"));
}

TEST_F(ZoppoConfigTest, UserFormatsDecideTheSeparatorsOfTheWholeProcess)
{
    struct Case
    {
        const char* date;
        const char* time;
        QChar dateSeparator;
        QChar timeSeparator;
        const char* formatted;
    };
    // A separator is taken from the format itself: "dd.mm.yyyy" gives a dot and "yyyy-mm-dd" a
    // hyphen. A space is not taken as one, so the last row expects '/' and ':' although neither
    // occurs in its formats.
    const Case cases[] = {
        {"dd.mm.yyyy", "hh.nn", u'.', u'.', "27.12.2026"},
        {"yyyy-mm-dd", "hh:nn", u'-', u':', "2026-12-27"},
        {"mm/dd/yyyy", "hh:nn:ss", u'/', u':', "12/27/2026"},
        {"dd mmm yyyy", "hh nn", u'/', u':', "27 Dec 2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        make(QByteArray("UserFormats:\r\n  Date: ") + c.date + "\r\n  Time: " + c.time + "\r\n");
        EXPECT_EQ(config->UserFormatSettings().ShortDateFormat, QString::fromLatin1(c.date));
        EXPECT_EQ(config->UserFormatSettings().ShortTimeFormat, QString::fromLatin1(c.time));
        EXPECT_EQ(config->UserFormatSettings().DateSeparator, c.dateSeparator);
        EXPECT_EQ(config->UserFormatSettings().TimeSeparator, c.timeSeparator);
        EXPECT_EQ(FormatSettings.ShortDateFormat, QString::fromLatin1(c.date));
        // "ddddd" stands for the short date format of the global settings, so this shows that
        // building the configuration changed the whole process. Day 27 cannot be mistaken for a
        // month if the parts were swapped.
        EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd"), EncodeDate(2026, 12, 27)), QString::fromLatin1(c.formatted));
    }
}

TEST_F(ZoppoConfigTest, AMissingDocumentIsAnEmptyConfiguration)
{
    // Copied before make(), because building a configuration may change the global settings it is
    // compared with at the end.
    const TFormatSettings before = FormatSettings;
    make();
    EXPECT_EQ(config->Config()->ChildCount(), 0);
    EXPECT_EQ(config->Config()->PersistentName(), home + QStringLiteral("Metadata/Config.yaml"));
    EXPECT_EQ(config->AppTitle(), QStringLiteral("Zoppo"));
    EXPECT_EQ(config->AppIcon(), QStringLiteral("zoppo_128"));
    EXPECT_EQ(config->MultiFieldSeparator(), QStringLiteral("~"));
    EXPECT_FALSE(config->LanguagePerSession());
    EXPECT_EQ(config->DatabaseName(), QStringLiteral("Main"));
    EXPECT_TRUE(config->DBConnectionNames().isEmpty());
    EXPECT_EQ(config->FOPEnginePath(), QString());
    EXPECT_EQ(config->GetHomeURL(), QStringLiteral("http://localhost/") + TZConfig::GetAppName().toLower() + u'/');
    // Starts as true so that the false expected below proves the call wrote it.
    bool showLink = true;
    QString href, style, shortText, longText;
    config->GetHelpSupport(showLink, href, style, shortText, longText);
    EXPECT_FALSE(showLink);
    EXPECT_EQ(style, QStringLiteral("font-size: small"));
    EXPECT_EQ(shortText, QStringLiteral("Help..."));
    EXPECT_EQ(longText, QStringLiteral("Help guide for \"%s\"..."));
    EXPECT_EQ(config->UserFormatSettings().ShortDateFormat, before.ShortDateFormat);
}

TEST_F(ZoppoConfigTest, ADocumentThatDoesNotParseNamesItsFile)
{
    write(QStringLiteral("Metadata/Config.yaml"), "AppTitle: x\n\tBad: y\n");
    try {
        TZConfig broken;
        FAIL();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(home + QStringLiteral("Metadata/Config.yaml"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("line 2"))) << e.Message().toStdString();
    }
}

TEST_F(ZoppoConfigTest, DatabaseNamesAndRouters)
{
    struct Case
    {
        const char* document;
        const char* expected;
    };
    // A DatabaseName under the router node wins over DefaultDatabaseName, as Stock does over
    // Archive in the last row. A router node without a class name acts like Static, and with no
    // name given anywhere the answer is Main.
    const Case cases[] = {
        {"AppTitle: x\r\n", "Main"},
        {"DefaultDatabaseName: Archive\r\n", "Archive"},
        {"DatabaseRouter:\r\n  DatabaseName: Sales\r\n", "Sales"},
        {"DatabaseRouter:\r\n", "Main"},
        {"DatabaseRouter: Static\r\n  DatabaseName: Stock\r\nDefaultDatabaseName: Archive\r\n", "Stock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        make(c.document);
        EXPECT_EQ(config->DatabaseName(), QString::fromLatin1(c.expected));
    }
    // Building the configuration succeeds even with an unknown router class; the name is looked up
    // when DatabaseName() is called, so only that call is inside the try block.
    make("DatabaseRouter: Nowhere\r\n");
    try {
        config->DatabaseName();
        FAIL();
    } catch (const EQelError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Class Nowhere not found."));
    }
    make("Databases:\r\n  Main: FD\r\n  Log: FD\r\n");
    EXPECT_EQ(config->DBConnectionNames(), (QStringList{QStringLiteral("Main"), QStringLiteral("Log")}));
}

TEST_F(ZoppoConfigTest, ResourcesAndLanguageFiles)
{
    write(QStringLiteral("Resources/img/logo.png"), "png");
    write(QStringLiteral("Resources/img/logo_it.png"), "png");
    write(QStringLiteral("Resources/help.html"), "html");
    // SetUp set this home before the Resources folder existed. Clearing and setting it again has
    // the resource locations worked out with the folder in place.
    TZConfig::SetAppHomePath(QString());
    TZConfig::SetAppHomePath(home);
    ASSERT_FALSE(TZConfig::ResourceLocations().isEmpty());
    EXPECT_EQ(TZConfig::ResourceLocations().first(),
              TPathURL::Create(home + QStringLiteral("Resources/"), u'/' + TZConfig::GetAppName() + u'/'));
    const QString url = u'/' + TZConfig::GetAppName() + u'/';

    make("LanguageId: it\r\n");
    // With language "it" the URL lookup prefers logo_it.png over the file asked for. help.html has
    // no such variant and falls back to itself, while FindResourcePathName below ignores the
    // language and gives the plain file.
    EXPECT_EQ(config->FindResourceURL(QStringLiteral("img/logo.png")), url + QStringLiteral("img/logo_it.png"));
    EXPECT_EQ(config->FindResourceURL(QStringLiteral("img\\logo.png")), url + QStringLiteral("img/logo_it.png"));
    EXPECT_EQ(config->FindResourceURL(QStringLiteral("help.html")), url + QStringLiteral("help.html"));
    EXPECT_EQ(config->FindResourcePathName(QStringLiteral("img/logo.png")), home + QStringLiteral("Resources/img/logo.png"));
    EXPECT_EQ(config->UploadURL(), url);

    // Neither English nor a missing language picks the Italian file, although it is still in the
    // folder.
    for (const char* document : {"LanguageId: EN\r\n", "AppTitle: x\r\n"}) {
        make(document);
        EXPECT_EQ(config->FindResourceURL(QStringLiteral("img/logo.png")), url + QStringLiteral("img/logo.png"));
    }

    // Names from documents never reach outside the resource folders.
    write(QStringLiteral("Secret.txt"), "secret");
    // Secret.txt really exists one level above Resources, so an empty answer for it means the name
    // was refused and not that the file was missing.
    for (const char* name : {"../Secret.txt", "..\\Secret.txt", "img/../../Secret.txt", "/etc/passwd", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(config->FindResourcePathName(QString::fromLatin1(name)), QString());
        EXPECT_EQ(config->FindResourceURL(QString::fromLatin1(name)), QString());
    }
    // The Find methods answer an empty string for an unknown resource; the Get methods raise
    // EZError with the name.
    try {
        config->GetResourcePathName(QStringLiteral("missing.css"));
        FAIL();
    } catch (const EZError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Resource missing.css not found."));
    }
    EXPECT_THROW(config->GetResourceURL(QStringLiteral("missing.css")), EZError);
    // The extension .png is added to the image name. The last configuration made has no language,
    // so the plain file is found; below, the suffix "_it" selects the other one directly.
    EXPECT_EQ(config->GetImageURL(QStringLiteral("img/logo"), QString()), url + QStringLiteral("img/logo.png"));
    EXPECT_EQ(config->FindImagePath(QStringLiteral("img/logo"), QStringLiteral("_it")),
              home + QStringLiteral("Resources/img/logo_it.png"));
}

TEST(ZoppoConfig, ImageFileNames)
{
    struct Case
    {
        const char* name;
        const char* suffix;
        const char* expected;
    };
    // The suffix goes before a trailing _16 or _48, so "save_16" with "_disabled" gives
    // "save_disabled_16.png". _64 is not treated as a size and the suffix follows it. An empty
    // base name is allowed, as "_16" with "a" shows.
    const Case cases[] = {
        {"save_16", "_disabled", "save_disabled_16.png"}, {"save_48", "_x", "save_x_48.png"},
        {"save", "_disabled", "save_disabled.png"},       {"save_64", "_x", "save_64_x.png"},
        {"save_16", "", "save_16.png"},                   {"_16", "a", "a_16.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TZConfig::GetImageFileName(QString::fromLatin1(c.name), QString::fromLatin1(c.suffix)),
                  QString::fromLatin1(c.expected));
}

TEST_F(ZoppoConfigTest, MacrosOfTheConfiguration)
{
    write(QStringLiteral("Resources/logo.png"), "png");
    TZConfig::SetAppHomePath(QString());
    TZConfig::SetAppHomePath(home);
    make("AppTitle: Orders\r\nUploadPath: /srv/up\r\nTitles:\r\n  Main: \"%Config:AppTitle% desk\"\r\n");
    const QString url = u'/' + TZConfig::GetAppName() + u'/';
    struct Case
    {
        QString text;
        QString expected;
    };
    // Titles/Main holds a macro of its own and is expanded again, giving "Orders desk!". An
    // unknown key leaves its macro in the text, %Q% puts the next value in quotes, and the upload
    // path gains a delimiter before "a.txt".
    const Case cases[] = {
        {QStringLiteral("%Config:AppTitle%"), QStringLiteral("Orders")},
        {QStringLiteral("%Config:Titles/Main%!"), QStringLiteral("Orders desk!")},
        {QStringLiteral("%Config:Missing%"), QStringLiteral("%Config:Missing%")},
        {QStringLiteral("%HOME_PATH%x"), home + QStringLiteral("x")},
        {QStringLiteral("%Q%HOME_PATH%"), u'\'' + home + u'\''},
        {QStringLiteral("%UPLOAD_PATH%a.txt"), QStringLiteral("/srv/up/a.txt")},
        {QStringLiteral("<img src=\"%IMAGE(logo)%\"> %Config:AppTitle%"),
         QStringLiteral("<img src=\"") + url + QStringLiteral("logo.png\"> Orders")},
    };
    // Set after make() and before the first expansion, so the false expected at the end shows that
    // the expander is made on first use and not with the configuration.
    TZConfig::SetUseAltLabels(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(expand(c.text), c.expected);
    }
    // A missing image is an error, unlike a missing Config key, which stays in the text.
    EXPECT_THROW(expand(QStringLiteral("%IMAGE(nothing)%")), EZError);
    // Making the configuration's expander switches the second labels off.
    EXPECT_FALSE(TZConfig::UseAltLabels());
}

TEST_F(ZoppoConfigTest, ModelsCatalogIsOpenedOnFirstUseAndItsNewsPassOn)
{
    write(QStringLiteral("Metadata/Models/Customer.yaml"), "PhysicalName: CUSTOMERS\r\n");
    make();
    Recorder recorder;
    // Attached before the first Models() call, because opening the catalog is what sends the news
    // about Customer through the configuration.
    config->AttachObserver(&recorder);
    TZModels* models = config->Models();
    ASSERT_TRUE(models->IsOpen());
    EXPECT_EQ(models->Path(), home + QStringLiteral("Metadata/Models"));
    EXPECT_EQ(models->ModelCount(), 1);
    EXPECT_EQ(recorder.Texts, QStringList{QStringLiteral("ObjectAdded\tCustomer")});
    EXPECT_EQ(config->Models(), models);

    write(QStringLiteral("Metadata/Models/Order.yaml"), "PhysicalName: ORDERS\r\n");
    config->InvalidateCatalogs();
    // Models() is called again after the invalidation, so the test does not rely on the earlier
    // pointer or on when the folder is read anew.
    EXPECT_EQ(config->Models()->ModelCount(), 2);
    // The recorder is a local that ends with this test body, while config lives until TearDown, so
    // it must be detached here.
    config->DetachObserver(&recorder);
}

TEST_F(ZoppoConfigTest, TheInstanceIsMadeOnceFromTheConfigurationClass)
{
    write(QStringLiteral("Metadata/Config.yaml"), "AppTitle: Shop\r\n");
    TZConfig* instance = TZConfig::Instance();
    EXPECT_EQ(instance->AppTitle(), QStringLiteral("Shop"));
    EXPECT_EQ(TZConfig::Instance(), instance);
    // The document is read when an instance is built; removing the old one makes the next
    // Instance() call read the changed title.
    TZConfig::DestroyInstance();
    write(QStringLiteral("Metadata/Config.yaml"), "AppTitle: Store\r\n");
    EXPECT_EQ(TZConfig::Instance()->AppTitle(), QStringLiteral("Store"));
}

TEST(ZoppoDatabaseRouter, FactoryDefaultsToTheStaticRouter)
{
    TQelTree params;
    TQelNode* node = params.AddChild(QStringLiteral("DatabaseRouter"));
    // An empty class name falls back to the static router, and a node without DatabaseName gives
    // Main. The name "static" below also shows that case does not matter in the lookup.
    EXPECT_EQ(DatabaseRouterFactory()->GetDatabaseName(QString(), nullptr, node), QStringLiteral("Main"));
    node->AddChild(QStringLiteral("DatabaseName"), Variant(QStringLiteral("Sales")));
    EXPECT_EQ(DatabaseRouterFactory()->GetDatabaseName(QStringLiteral("static"), nullptr, node), QStringLiteral("Sales"));
    // The caller owns what CreateObject returns. The router must cope with null for both arguments
    // and still answer Main.
    std::unique_ptr<TZDatabaseRouter> router(DatabaseRouterFactory()->CreateObject(QString()));
    EXPECT_EQ(router->ClassName(), QStringLiteral("TZStaticDatabaseRouter"));
    EXPECT_EQ(router->GetDatabaseName(nullptr, nullptr), QStringLiteral("Main"));
}

TEST_F(ZoppoConfigTest, AccessControllerAndAuthenticatorFromTheDocument)
{
    make();
    EXPECT_EQ(config->AC()->ClassName(), QStringLiteral("TZNullAccessController"));
    EXPECT_EQ(config->Authenticator()->UserName(), QStringLiteral("PUBLIC"));
    // Without an AccessControl entry the null controller is used. It is not a grant for
    // everything: VIEW is allowed but EXPORT is refused.
    EXPECT_TRUE(config->IsAccessGranted(QStringLiteral("metadata://Model/Customer"), QStringLiteral("VIEW")));
    EXPECT_FALSE(config->IsAccessGranted(QStringLiteral("metadata://Model/Customer"), QStringLiteral("EXPORT")));
    // The authenticator's data reaches the configuration's macros.
    TQelNode data(QStringLiteral("Login"));
    data.AddChild(QStringLiteral("USER"), Variant(QStringLiteral("anna")));
    data.AddChild(QStringLiteral("PASSWORD"), Variant(QStringLiteral("pw")));
    config->Authenticator()->Authenticate(&data);
    // The login's USER becomes an Auth macro, but its PASSWORD must not, so that macro stays in
    // the text unexpanded.
    EXPECT_EQ(expand(QStringLiteral("%Auth:USER% %Auth:PASSWORD%")), QStringLiteral("anna %Auth:PASSWORD%"));

    // Registered before the configuration names it, since AC() creates the controller by looking
    // up "Deny" in this registry.
    AccessControllerRegistry()->RegisterClass(QStringLiteral("Deny"), &TZDenyAccessController::ClassInfo());
    const QString logName = home + QStringLiteral("logs/access.log");
    make(QByteArray("AccessControl: Deny\r\n  Log:\r\n    FileName: ") + logName.toUtf8() +
         "\r\nAuth: Null\r\n  Defaults:\r\n    USER: guest\r\n");
    auto* deny = dynamic_cast<TZDenyAccessController*>(config->AC());
    ASSERT_NE(deny, nullptr);
    EXPECT_TRUE(deny->Initialized);
    EXPECT_EQ(config->Authenticator()->Config()->GetString(QStringLiteral("Defaults/USER")), QStringLiteral("guest"));
    EXPECT_NO_THROW(config->CheckAccessGranted(QStringLiteral("metadata://Model/Order"), QStringLiteral("VIEW")));
    try {
        config->CheckAccessGranted(QStringLiteral("metadata://Model/Order"), QStringLiteral("DELETE"));
        FAIL();
    } catch (const EZAccessDeniedError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Access denied. The user is not allowed to perform this operation."));
    }
    // Destroying the configuration ends the logging, so the file can be read back complete. It
    // also removes the controller before its class is unregistered.
    config.reset();
    QFile log(logName);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count("\r\n"), 3); // the header and two decisions
    AccessControllerRegistry()->UnregisterClass(QStringLiteral("Deny"));

    make("AccessControl: Nobody\r\n");
    try {
        config->AC();
        FAIL();
    } catch (const EQelError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Class Nobody not found."));
    }
    make("Auth: Nobody\r\n");
    EXPECT_THROW(config->Authenticator(), EQelError);
}

TEST_F(ZoppoConfigTest, MetadataObjectsAskTheInstance)
{
    write(QStringLiteral("Metadata/Models/Customer.yaml"), "Fields:\r\n  Id: Integer primary key\r\n");
    // These objects check access through the process-wide instance, so the catalog is taken from
    // it and the fixture's own config stays null. The null controller grants READ, MODIFY and VIEW
    // and refuses EXPORT, for a model and for its field alike.
    TZModels* models = TZConfig::Instance()->Models();
    TZModel* customer = models->ModelByName(QStringLiteral("Customer"));
    EXPECT_TRUE(customer->IsAccessGranted(QStringLiteral("READ")));
    EXPECT_NO_THROW(customer->CheckAccessGranted(QStringLiteral("MODIFY")));
    EXPECT_THROW(customer->CheckAccessGranted(QStringLiteral("EXPORT")), EZAccessDeniedError);
    TZModelField* id = customer->FieldByName(QStringLiteral("Id"));
    EXPECT_TRUE(id->IsAccessGranted(QStringLiteral("VIEW")));
    EXPECT_THROW(id->CheckAccessGranted(QStringLiteral("EXPORT")), EZAccessDeniedError);
}
