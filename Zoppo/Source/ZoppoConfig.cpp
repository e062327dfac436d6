/*
 * Locates the application's folders and resources, and builds the services its configuration names
 * the first time each is asked for. Class-level values live in one state object that Initialize
 * fills and Finalize clears; Instance makes the single configuration object from the chosen class.
 * Catalogs, authenticator, access controller, macro engine and database connections then grow from
 * its Config tree and are released in order of dependence. Resource lookups search a list of
 * folders, the application's before the framework's, and the macro expander at the end uses the
 * same lookups for image addresses.
 */
#include "ZoppoConfig.h"

#include "QelDB.h"
#include "QelLocalization.h"
#include "QelStrUtils.h"
#include "QelSysUtils.h"
#include "ZoppoAccessControl.h"
#include "ZoppoAuth.h"
#include "ZoppoDatabaseRouter.h"
#include "ZoppoMetadataModels.h"
#include "ZoppoMetadataViews.h"

#include "FileUtils.h"
#include "Format.h"
#include "Strings.h"

#include <QCoreApplication>
#include <optional>

namespace {

// Values shared by the static methods, kept apart from the instance so that they can be read and
// set before one exists.
struct TUnitState
{
    QString AppHome;
    QString ConfigFileName = QStringLiteral("Config.yaml");
    // Null stands for TZConfig itself.
    const TClassInfo* ConfigClass = nullptr;
    std::unique_ptr<TZConfig> Instance;
    // No value means not looked up yet. An empty list is a valid result, for when no resource
    // folder exists, and is not searched for again.
    std::optional<QList<TPathURL>> ResourceLocations;
    TFormatSettings JSFormatSettings;
    bool UseAltLabels = false;
};

TUnitState& state()
{
    static TUnitState unitState;
    return unitState;
}

QString exeFolder()
{
    return ExtractFilePath(ParamStr(0));
}

// Builds the search list in order of priority. A folder that does not exist is left out, so the
// list can be empty.
void rebuildResourceLocations()
{
    QList<TPathURL> locations;
    const QString appResources = TZConfig::GetAppHomePath() + QStringLiteral("Resources");
    if (DirectoryExists(appResources))
        locations.append(TPathURL::Create(IncludeTrailingPathDelimiter(appResources),
                                          u'/' + TZConfig::GetAppName() + u'/'));
    const QString systemResources =
        IncludeTrailingPathDelimiter(TZConfig::GetSystemHomePath()) + QStringLiteral("Resources");
    if (DirectoryExists(systemResources)) {
        const QString path = IncludeTrailingPathDelimiter(systemResources);
        // GetSystemHomePath falls back on the application's home, and then both folders are the
        // same. The comparison keeps that folder from being listed twice, under two addresses.
        bool known = false;
        for (const TPathURL& location : locations)
            known = known || location.Path.compare(path, Qt::CaseInsensitive) == 0;
        if (!known)
            locations.append(TPathURL::Create(path, u'/' + TZConfig::GetAppName() + QStringLiteral("-Zoppo/")));
    }
    state().ResourceLocations = locations;
}

// A resource name comes from configuration and metadata files: it names a
// file inside a resource folder, never one beside or above it.
bool isSafeResourceName(const QString& AName)
{
    // An absolute path would ignore the resource folder it is appended to.
    if (AName.isEmpty() || IsAbsolutePath(AName))
        return false;
    // Whole parts are compared: "a/../b" is refused, while "a/..b" passes. Callers normalize the
    // delimiters first, since the name is split at the forward slash only.
    for (const QString& part : AName.split(u'/'))
        if (part == QLatin1String(".."))
            return false;
    // Control characters, such as line breaks and tabs, are refused too.
    for (QChar c : AName)
        if (c.unicode() < 32)
            return false;
    return true;
}

[[noreturn]] void resourceNotFound(const QString& AName)
{
    throw EZError(Format(TranslateText(QStringLiteral("Resource %s not found.")), {AName}));
}

} // namespace

const TClassInfo& TZConfig::ClassInfo()
{
    // The creator function lets Instance make the object from its class description alone, as it
    // does for a descendant chosen with SetConfigClass.
    static const TClassInfo info(QStringLiteral("TZConfig"), &TQelComponent::ClassInfo(),
                                 [] { return new TZConfig; });
    return info;
}

const TClassInfo& TZConfigMacroExpander::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TZConfigMacroExpander"), &TQelTreeMacroExpander::ClassInfo());
    return info;
}

// ---------------------------------------------------------------------------
// Class-level state
// ---------------------------------------------------------------------------

QString TZConfig::AppHomeFromCommandLine(const QStringList& AArguments)
{
    QString home = NormalizePathDelimiters(GetCmdLineParamValue(AArguments, QStringLiteral("home"), exeFolder()));
    // A relative home is taken from the program's folder, not the current directory: "../site" for
    // a program in /opt/app/ gives /opt/app/../site.
    if (!IsAbsolutePath(home))
        home = exeFolder() + home;
    return home;
}

QString TZConfig::GetAppHomePath()
{
    QString& home = state().AppHome;
    // The command line is read only while no home is set, and the result is kept. The trailing
    // delimiter is added on the way out, so callers can append a name directly.
    if (home.isEmpty())
        home = AppHomeFromCommandLine(QCoreApplication::arguments());
    return IncludeTrailingPathDelimiter(home);
}

void TZConfig::SetAppHomePath(const QString& AValue)
{
    if (AValue == state().AppHome)
        return;
    state().AppHome = AValue;
    // The first resource folder lies under the home, so the list must follow every change.
    rebuildResourceLocations();
}

QString TZConfig::GetSystemHomePath()
{
    const QString exe = exeFolder();
    // Tried in this order relative to the program's folder, and the first existing folder wins.
    // The path returned keeps its ".." parts.
    const QStringList candidates = {
        QStringLiteral("../Externals/Zoppo/Home/"), QStringLiteral("../../ext/Zoppo/Home/"),
        QStringLiteral("../../Externals/Zoppo/Home/"), QStringLiteral("../../../Home/"),
        QStringLiteral("../../../../Zoppo/Home/")};
    for (const QString& candidate : candidates)
        if (DirectoryExists(exe + candidate))
            return exe + candidate;
    const QString pattern = QStringLiteral("%ZOPPO%/Home/");
    QString fromEnvironment = pattern;
    ExpandEnvironmentVariables(fromEnvironment);
    // An unset variable leaves the pattern as it is: no folder of that
    // literal name is taken for the framework's home.
    if (fromEnvironment != pattern && DirectoryExists(fromEnvironment))
        return NormalizePathDelimiters(fromEnvironment);
    // With no separate framework folder, the application's home serves as both.
    return GetAppHomePath();
}

QString TZConfig::GetMetadataPath()
{
    return GetAppHomePath() + QStringLiteral("Metadata") + PathDelim;
}

void TZConfig::SetConfigClass(const TClassInfo* AValue)
{
    Assert(AValue == nullptr || AValue->InheritsFrom(TZConfig::ClassInfo()),
           QStringLiteral("TZConfig.SetConfigClass: AValue inherits from TZConfig"));
    // Null goes back to TZConfig. An instance already made keeps its class; the choice takes
    // effect at the next creation.
    state().ConfigClass = AValue ? AValue : &TZConfig::ClassInfo();
}

TZConfig* TZConfig::Instance()
{
    auto& instance = state().Instance;
    // The shared pointer is still empty while the constructor runs, so a constructor that called
    // Instance would start another object.
    if (!instance) {
        const TClassInfo* cls = state().ConfigClass ? state().ConfigClass : &TZConfig::ClassInfo();
        std::unique_ptr<TObject> object(cls->Create());
        // Ownership moves only after the conversion to TZConfig; if that throws, the first pointer
        // frees the object.
        instance.reset(As<TZConfig>(object.get()));
        object.release();
    }
    return instance.get();
}

void TZConfig::DestroyInstance()
{
    // The resource locations are made again on the next lookup.
    state().ResourceLocations.reset();
    // Pointers obtained from Instance, or from the services it owns, are invalid after this. The
    // next call to Instance builds a new object.
    state().Instance.reset();
}

QString TZConfig::GetAppName()
{
    // The program's file name without folder and extension: /opt/app/Shop.exe gives Shop.
    return ChangeFileExt(ExtractFileName(ParamStr(0)), QString());
}

QString TZConfig::GetDefaultUploadURL()
{
    const QList<TPathURL>& locations = ResourceLocations();
    // The first location is the application's own folder when it exists, otherwise the
    // framework's.
    return locations.isEmpty() ? QString() : locations.first().URL;
}

const QString& TZConfig::ConfigFileName()
{
    return state().ConfigFileName;
}

const QList<TPathURL>& TZConfig::ResourceLocations()
{
    // Covers both the first use and a lookup after DestroyInstance has cleared the list.
    if (!state().ResourceLocations)
        rebuildResourceLocations();
    return *state().ResourceLocations;
}

const TFormatSettings& TZConfig::JSFormatSettings()
{
    return state().JSFormatSettings;
}

bool TZConfig::UseAltLabels()
{
    return state().UseAltLabels;
}

void TZConfig::SetUseAltLabels(bool AValue)
{
    state().UseAltLabels = AValue;
}

void TZConfig::Initialize()
{
    TUnitState& s = state();
    // Puts the default class back, so a call to SetConfigClass must come after Initialize to last.
    s.ConfigClass = &TZConfig::ClassInfo();
    // A program named Shop uses Config_Shop.yaml if the metadata folder has it, so several
    // programs can share that folder. Only the file name is stored; GetConfigFileName adds the
    // folder later.
    const QString own = GetMetadataPath() + QStringLiteral("Config_") + GetAppName() + QStringLiteral(".yaml");
    s.ConfigFileName = FileExists(own) ? ExtractFileName(own) : QStringLiteral("Config.yaml");
    rebuildResourceLocations();
    // The YAML reader keeps its own fixed settings, so files read the same
    // on every machine; these are the settings of JSON renderings.
    TFormatSettings js = TFormatSettings::Create();
    js.DecimalSeparator = u'.';
    js.ThousandSeparator = u',';
    js.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    js.ShortTimeFormat = QStringLiteral("hh:nn:ss");
    js.DateSeparator = u'/';
    js.TimeSeparator = u':';
    s.JSFormatSettings = js;
}

void TZConfig::Finalize()
{
    // The instance goes while the home is still set; with the home cleared, the next request reads
    // the command line again.
    DestroyInstance();
    state().AppHome.clear();
}

QString TZConfig::GetImageFileName(const QString& AResourceName, const QString& ASuffix)
{
    static const QStringList sizes = {QStringLiteral("_16"), QStringLiteral("_24"), QStringLiteral("_32"),
                                      QStringLiteral("_48")};
    QString name = AResourceName;
    bool sized = false;
    // Each listed size has three characters, which the insertion below relies on.
    for (const QString& size : sizes)
        sized = sized || name.endsWith(size);
    // The suffix goes before the size: "open_16" with "_gray" gives "open_gray_16.png", while
    // plain "open" gives "open_gray.png".
    if (sized)
        name.insert(name.size() - 3, ASuffix);
    else
        name += ASuffix;
    return name + QStringLiteral(".png");
}

// ---------------------------------------------------------------------------
// Instance
// ---------------------------------------------------------------------------

TZConfig::TZConfig()
{
    // The user's own settings are the starting point, and the configuration replaces only the
    // formats it names.
    FUserFormatSettings = GetUserFormatSettings();
    const QString time = Config()->GetString(QStringLiteral("UserFormats/Time"), FUserFormatSettings.ShortTimeFormat);
    FUserFormatSettings.ShortTimeFormat = time;
    // The separator is derived from the format, so the two cannot disagree: "hh.nn" gives a dot,
    // and a format without a dot gives a colon.
    FUserFormatSettings.TimeSeparator = time.contains(u'.') ? u'.' : u':';
    const QString date = Config()->GetString(QStringLiteral("UserFormats/Date"), FUserFormatSettings.ShortDateFormat);
    FUserFormatSettings.ShortDateFormat = date;
    // A dot is looked for first, then a hyphen: "dd-mm-yyyy" gives a hyphen, and a format with
    // neither gives a slash.
    FUserFormatSettings.DateSeparator = date.contains(u'.') ? u'.' : date.contains(u'-') ? u'-' : u'/';
    FormatSettings = FUserFormatSettings;
}

TZConfig::~TZConfig()
{
    // The list holds plain pointers that this object owns, so they are deleted by hand.
    for (auto& entry : FDBConnections)
        delete entry.second;
    FDBConnections.clear();
    // The views read the models: they go first.
    FViews.reset();
    FModels.reset();
    // The engine holds the authenticator's expander without owning it.
    if (FAuthenticator && FMacroExpansionEngine)
        FMacroExpansionEngine->RemoveExpander(FAuthenticator->MacroExpander());
    // Freed only after its expander has been taken out of the engine, which would otherwise keep a
    // dangling pointer.
    FAuthenticator.reset();
    FAC.reset();
    FMacroExpansionEngine.reset();
}

QString TZConfig::GetConfigFileName()
{
    return GetMetadataPath() + ConfigFileName();
}

TZModels* TZConfig::Models()
{
    // The catalog is stored only once it has opened. If opening throws, the member stays empty and
    // the next call starts afresh.
    if (!FModels) {
        auto models = std::make_unique<TZModels>();
        models->AttachObserver(this);
        models->SetPath(GetMetadataPath() + QStringLiteral("Models"));
        models->Open();
        FModels = std::move(models);
    }
    return FModels.get();
}

TZViews* TZConfig::Views()
{
    if (!FViews) {
        // Asking for the views also opens the models, which must outlive them.
        auto views = std::make_unique<TZViews>(Models());
        views->AttachObserver(this);
        // The layouts are a separate subject, so their changes need their own registration to
        // reach UpdateObserver.
        views->Layouts()->AttachObserver(this);
        views->SetPath(GetMetadataPath() + QStringLiteral("Views"));
        views->Open();
        FViews = std::move(views);
    }
    return FViews.get();
}

TQelMacroExpansionEngine* TZConfig::MacroExpansionEngine()
{
    if (!FMacroExpansionEngine) {
        auto engine = std::make_unique<TQelMacroExpansionEngine>(nullptr);
        // The settings are read through the object at each request rather than copied now. The
        // engine must therefore not outlive this object.
        engine->SetOnGetFormatSettings([this] { return FUserFormatSettings; });
        AddStandardMacroExpanders(engine.get());
        engine->AddExpander(new TZConfigMacroExpander(this));
        FMacroExpansionEngine = std::move(engine);
    }
    return FMacroExpansionEngine.get();
}

TZAuthenticator* TZConfig::Authenticator()
{
    if (!FAuthenticator) {
        // The value of the Auth node is the class id, and its children are the authenticator's
        // settings. Without the node, the authenticator that accepts everyone is used.
        const QString classId = Config()->GetExpandedString(QStringLiteral("Auth"), QStringLiteral("Null"));
        std::unique_ptr<TZAuthenticator> authenticator(AuthenticatorFactory()->CreateObject(classId));
        if (TQelNode* node = Config()->FindNode(QStringLiteral("Auth")))
            for (TQelNode* child : node->NodeList())
                authenticator->Config()->AddChild(TQelNode::Clone(child->ClassType(), child));
        // From here on, macros can read the user's data. The destructor has to undo this
        // registration before it frees the authenticator.
        MacroExpansionEngine()->AddExpander(authenticator->MacroExpander());
        FAuthenticator = std::move(authenticator);
    }
    return FAuthenticator.get();
}

TZAccessController* TZConfig::AC()
{
    if (!FAC) {
        const QString classId = Config()->GetExpandedString(QStringLiteral("AccessControl"), QStringLiteral("Null"));
        std::unique_ptr<TZAccessController> controller(AccessControllerFactory()->CreateObject(classId));
        if (TQelNode* node = Config()->FindNode(QStringLiteral("AccessControl"))) {
            for (TQelNode* child : node->NodeList())
                controller->Config()->AddChild(TQelNode::Clone(child->ClassType(), child));
            // Init reads the log settings from the controller's own configuration, so it must
            // follow the copying. Without an AccessControl node it is not called, and no log is
            // opened.
            controller->Init();
        }
        FAC = std::move(controller);
    }
    return FAC.get();
}

Variant TZConfig::GetAccessGrantValue(const QString& AACURI, const QString& AMode, const Variant& ADefaultValue)
{
    // The user is the one the authenticator reports now, so the first call may create both
    // services.
    return AC()->GetAccessGrantValue(Authenticator()->UserName(), AACURI, AMode, ADefaultValue);
}

bool TZConfig::IsAccessGranted(const QString& AACURI, const QString& AMode)
{
    // With a null default, a resource nobody decides about is refused. As in the controller, only
    // a value that converts to 1 grants access.
    const Variant value = GetAccessGrantValue(AACURI, AMode, Variant::Null());
    if (value.IsNull() || value.IsEmpty())
        return false;
    try {
        return value.ToDouble() == 1;
    } catch (const Exception&) {
        return false;
    }
}

void TZConfig::CheckAccessGranted(const QString& AResourceURI, const QString& AMode)
{
    // For callers that want an exception instead of a result: returning normally means access was
    // granted.
    if (!IsAccessGranted(AResourceURI, AMode))
        throw EZAccessDeniedError(
            TranslateText(QStringLiteral("Access denied. The user is not allowed to perform this operation.")));
}

void TZConfig::InvalidateCatalogs()
{
    // The views are built on the models, so they go first. Pointers to either catalog obtained
    // earlier are invalid afterwards; the next request opens them again from the metadata folder.
    FViews.reset();
    FModels.reset();
}

void TZConfig::UpdateObserver(IQelSubject*, const QString& AContext)
{
    // Passes changes in the models, views and layouts on to this object's own observers, which
    // need not know the catalogs.
    NotifyObservers(AContext);
}

QStringList TZConfig::DBConnectionNames()
{
    TQelNode* databases = Config()->FindNode(QStringLiteral("Databases"));
    // A configuration without databases gives an empty list.
    return databases ? databases->GetChildNames() : QStringList();
}

TQelDBConnection* TZConfig::GetDBConnection(const QString& ADatabaseName)
{
    // One connection is kept for each name, compared with exact case, so repeated requests return
    // the same object.
    for (const auto& entry : FDBConnections)
        if (entry.first == ADatabaseName)
            return entry.second;
    const QString path = QStringLiteral("Databases/") + ADatabaseName;
    // The value of the node Databases/Main is the adapter id, and its children hold the connection
    // details.
    const QString adapterId = Config()->GetExpandedString(path);
    TQelDBAdapter* adapter = nullptr;
    try {
        // The lookup error is replaced by one that names both the adapter and the database, which
        // shows where in the configuration to look.
        adapter = DBAdapterRegistry()->GetDBAdapter(adapterId);
    } catch (const Exception&) {
        throw EZError(Format(TranslateText(QStringLiteral("DB connection type \"%s\" for database \"%s\" not available")),
                             {adapterId, ADatabaseName}));
    }
    std::unique_ptr<TQelDBConnection> connection(adapter->CreateDBConnection());
    TQelNode* parameters = Config()->GetNode(path + QStringLiteral("/Connection"));
    connection->Config()->AddChild(TQelNode::Clone(TQelNode::ClassInfo(), parameters));
    // Config is optional, so its absence is tested; Connection, above, is used without such a
    // test.
    if (TQelNode* config = Config()->FindNode(path + QStringLiteral("/Config")))
        connection->Config()->AddChild(TQelNode::Clone(TQelNode::ClassInfo(), config));
    // Added to the list before the smart pointer lets go, so a failure while adding still frees
    // the connection. This object stays the owner: callers must not delete what they receive.
    FDBConnections.append({ADatabaseName, connection.get()});
    return connection.release();
}

QString TZConfig::DatabaseName()
{
    // A router takes precedence over DefaultDatabaseName. The node's value selects the router, and
    // the node itself is passed along with its settings.
    if (TQelNode* router = Config()->FindNode(QStringLiteral("DatabaseRouter")))
        return DatabaseRouterFactory()->GetDatabaseName(router->AsString(), this, router);
    return Config()->GetExpandedString(QStringLiteral("DefaultDatabaseName"), QStringLiteral("Main"));
}

QString TZConfig::AppTitle()
{
    return Config()->GetString(QStringLiteral("AppTitle"), QStringLiteral("Zoppo"));
}

QString TZConfig::AppIcon()
{
    return Config()->GetString(QStringLiteral("AppIcon"), QStringLiteral("zoppo_128"));
}

QString TZConfig::MultiFieldSeparator()
{
    return Config()->GetString(QStringLiteral("MultiFieldSeparator"), QStringLiteral("~"));
}

bool TZConfig::LanguagePerSession()
{
    return Config()->GetBoolean(QStringLiteral("LanguagePerSession"), false);
}

QString TZConfig::FOPEnginePath()
{
    return Config()->GetExpandedString(QStringLiteral("FOPEnginePath"));
}

QString TZConfig::UploadPath()
{
    return Config()->GetExpandedString(QStringLiteral("UploadPath"));
}

QString TZConfig::UploadURL()
{
    // When nothing is configured, uploads use the address of the first resource location, which
    // may be empty.
    return Config()->GetExpandedString(QStringLiteral("UploadURL"), GetDefaultUploadURL());
}

QString TZConfig::FindResourcePathName(const QString& AResourceFileName)
{
    const QString name = NormalizePathDelimiters(AResourceFileName);
    // A refused name gives the same empty result as a file that is not there.
    if (!isSafeResourceName(name))
        return QString();
    // The first match wins, so a file in the application's folder hides the framework's file of
    // the same name.
    for (const TPathURL& location : ResourceLocations())
        if (FileExists(location.Path + name))
            return location.Path + name;
    return QString();
}

QString TZConfig::GetResourcePathName(const QString& AResourceFileName)
{
    const QString result = FindResourcePathName(AResourceFileName);
    // The raising counterpart of the Find method, for callers that cannot continue without the
    // file.
    if (result.isEmpty())
        resourceNotFound(AResourceFileName);
    return result;
}

QString TZConfig::FindResourceURLOf(const QString& AResourceFileName)
{
    const QString name = NormalizePathDelimiters(AResourceFileName);
    if (!isSafeResourceName(name))
        return QString();
    // Searches the same folders in the same order as FindResourcePathName, so for one name the
    // path and the address belong to the same file.
    for (const TPathURL& location : ResourceLocations())
        if (FileExists(location.Path + name))
            return location.URL + name;
    return QString();
}

QString TZConfig::FindResourceURL(const QString& AResourceFileName)
{
    const QString languageId = Config()->GetString(QStringLiteral("LanguageId"));
    // The plain file is the English one, so no localized name is tried for English or when no
    // language is set.
    if (languageId.isEmpty() || SameText(languageId, QStringLiteral("en")))
        return FindResourceURLOf(AResourceFileName);
    const QString extension = ExtractFileExt(AResourceFileName);
    // The language goes before the extension: "logo.png" with "it" becomes "logo_it.png".
    const QString localized = AResourceFileName.left(AResourceFileName.size() - extension.size()) + u'_' +
                              languageId + extension;
    const QString result = FindResourceURLOf(localized);
    // A resource without a translation falls back on the plain file.
    return result.isEmpty() ? FindResourceURLOf(AResourceFileName) : result;
}

QString TZConfig::GetResourceURL(const QString& AResourceFileName)
{
    const QString result = FindResourceURL(AResourceFileName);
    if (result.isEmpty())
        resourceNotFound(AResourceFileName);
    return result;
}

QString TZConfig::FindImagePath(const QString& AResourceName, const QString& ASuffix)
{
    // Looks for the plain name only; unlike the address lookups below, it does not try a localized
    // file.
    return FindResourcePathName(GetImageFileName(AResourceName, ASuffix));
}

QString TZConfig::FindImageURL(const QString& AResourceName, const QString& ASuffix)
{
    return FindResourceURL(GetImageFileName(AResourceName, ASuffix));
}

QString TZConfig::GetImageURL(const QString& AResourceName, const QString& ASuffix)
{
    return GetResourceURL(GetImageFileName(AResourceName, ASuffix));
}

void TZConfig::GetHelpSupport(bool& AShowLink, QString& AHRef, QString& AHrefStyle, QString& AShortText,
                              QString& ALongText)
{
    TQelTree* config = Config();
    AHRef = config->GetExpandedString(QStringLiteral("Defaults/Help/HRef"));
    AHrefStyle = config->GetExpandedString(QStringLiteral("Defaults/Help/HrefStyle"), QStringLiteral("font-size: small"));
    AShortText = config->GetExpandedString(QStringLiteral("Defaults/Help/ShortText"),
                                           TranslateText(QStringLiteral("Help...")));
    // The default text still contains %s, which is left for the caller to fill in.
    ALongText = config->GetExpandedString(QStringLiteral("Defaults/Help/LongText"),
                                          TranslateText(QStringLiteral("Help guide for \"%s\"...")));
    // Help counts as configured only when it has an address; the texts and style have defaults, so
    // they cannot tell.
    AShowLink = !AHRef.isEmpty();
}

QString TZConfig::GetHomeURL()
{
    return Config()->GetString(QStringLiteral("HomeUrl"),
                               QStringLiteral("http://localhost/") + GetAppName().toLower() + u'/');
}

// ---------------------------------------------------------------------------
// TZConfigMacroExpander
// ---------------------------------------------------------------------------

namespace {

TQelTree* configTree(TZConfig* AConfig)
{
    // Runs before the base class is constructed, so a null configuration is reported before it is
    // used.
    Assert(AConfig != nullptr, QStringLiteral("TZConfigMacroExpander.Create: Assigned(AConfig)"));
    return AConfig->Config();
}

void replaceMacro(QString& AText, const QString& AName, const QString& AValue)
{
    QString quoted = AValue;
    // Apostrophes are doubled inside the quoted form: it's becomes 'it''s'.
    quoted.replace(u'\'', QLatin1String("''"));
    // The quoted form must be replaced first, because it contains the plain one: in %Q%HOME_PATH%
    // the plain replacement would match the tail and leave a stray %Q.
    ReplaceEvery(AText, QStringLiteral("%Q%") + AName + u'%', u'\'' + quoted + u'\'');
    ReplaceEvery(AText, u'%' + AName + u'%', AValue);
}

} // namespace

TZConfigMacroExpander::TZConfigMacroExpander(TZConfig* AConfig)
    : TQelTreeMacroExpander(configTree(AConfig), QStringLiteral("Config")), FConfig(AConfig)
{
    // Making an expander also changes shared state: the flag returns to false for the whole
    // program.
    TZConfig::SetUseAltLabels(false);
}

void TZConfigMacroExpander::InternalExpand(QString& AString)
{
    // Configuration macros go first, so a configured value that itself contains a path or image
    // macro is still expanded by the steps below.
    TQelTreeMacroExpander::InternalExpand(AString);
    if (AString.contains(QLatin1String("HOME_PATH%")))
        replaceMacro(AString, QStringLiteral("HOME_PATH"), TZConfig::GetAppHomePath());
    if (AString.contains(QLatin1String("%UPLOAD_PATH%")))
    {
        // No upload folder stays no folder rather than becoming the root.
        const QString upload = FConfig->UploadPath();
        // A folder that is set gets a trailing delimiter, so a file name can follow the macro
        // directly.
        replaceMacro(AString, QStringLiteral("UPLOAD_PATH"),
                     upload.isEmpty() ? QString() : IncludeTrailingPathDelimiter(upload));
    }
    const QString opening = QStringLiteral("%IMAGE(");
    const qsizetype open = AString.indexOf(opening);
    if (open < 0)
        return;
    const qsizetype close = AString.indexOf(QLatin1String(")%"), open + opening.size());
    // An opening without its end is left in the text unchanged.
    if (close < 0)
        return;
    // In "%IMAGE(open)%" the opening takes 7 characters and the end is found at 11, so the name is
    // the 4 characters from 7, and the rest starts at 13.
    const QString name = AString.mid(open + opening.size(), close - open - opening.size());
    QString rest = AString.mid(close + 2);
    // Only the text after the macro is expanded again, which handles further images; the address
    // inserted below is not scanned. A missing image raises through GetImageURL, and the string
    // then keeps its image macro.
    InternalExpand(rest);
    AString = AString.left(open) + FConfig->GetImageURL(name, QString()) + rest;
}
