/*
 * Keeps the settings of the open dictionary in global variables, fills them from the dictionary
 * folder's settings file, and answers questions derived from them. LoadDictionarySettings replaces
 * the settings of the previous dictionary in one pass; the helpers below it read the globals at
 * call time, so their answers change with each load. StartGryGlobal creates the two global lists
 * and FinishGryGlobal frees them, while a load creates them itself when they are still null. Text
 * templates are looked up in the dictionary folder first and then beside the program folder.
 */
#include "GryGlobal.h"

#include "Exceptions.h"
#include "FileUtils.h"
#include "Format.h"
#include "IniFiles.h"
#include "PzLibMessages.h"
#include "PzMultiLanguage.h"
#include "PzStrUtils.h"
#include "PzWin32.h"
#include "Registry.h"
#include "StringList.h"
#include "Strings.h"

#include <QStringList>

#ifndef TAVORIN_VERSION_MAJOR
#error "the build passes the program's version"
#endif

QString AppStyleName;
bool LargeIcons = false;
// The four version numbers are fixed at build time by macros.
int AppVersionMajor = TAVORIN_VERSION_MAJOR;
int AppVersionMinor = TAVORIN_VERSION_MINOR;
int AppVersionRelease = TAVORIN_VERSION_PATCH;
int AppVersionBuild = TAVORIN_VERSION_TWEAK;
// Joins just three of the four numbers: 2, 5, 1 with build 9 gives "2.5.1".
QString AppVersion = QString::number(TAVORIN_VERSION_MAJOR) + u'.' +
                     QString::number(TAVORIN_VERSION_MINOR) + u'.' +
                     QString::number(TAVORIN_VERSION_PATCH);
QString AppTitle;
QString DictionaryDir;

// From here to TableRecordTypes, LoadDictionarySettings assigns the variables. The initial values
// count until the first load, and the same defaults are repeated there as fallbacks, so a changed
// default has to be changed in both places. DictionaryName differs: it starts empty, but a load
// without a NAME key gives it the default dictionary name.
QString DictionaryName;
QString HelpFileName = QStringLiteral("ApplicationHelp.chm");
QString HelpDocName = QStringLiteral("ModelHelp.chm");
// Module names separated by semicolons; IsReadOnlyModule also accepts commas and blanks around a
// name.
QString ReadOnlyModules = QStringLiteral("MFramework;MFrameworkSelect;MMultiLanguage");
bool StorageUpperCase = true;
bool UseBlobStorageNames = false;
QString ForeignKeyFormat = QStringLiteral("%s_%s");
QString DetailForeignKeyFormat = QStringLiteral("%s_%s");
bool StorageWithUnderscores = false;
bool SpacedFieldDescription = false;
bool FilteredByModule = true;
bool RecordTypeVisible = false;
QString DefaultClassOrder = QStringLiteral("Id_Help");
QString ChildPrefix = QStringLiteral("CV");
bool StorageNameForBaseClasses = false;
bool NeonSupport = false;
bool Support64Bit = false;
QString ZoppoHomeFolder;
bool AutoClassFields = false;
bool AddTriggersForAutoContainers = false;
bool AddTriggersForAudit = false;
QString AuditCreationTimeStampField;
QString AuditCreationUserIdField;
QString AuditLastUpdateTimeStampField;
QString AuditLastUpdateUserIdField;
bool PersaObjectSupport = true;
bool DropCreateView = true;
bool DropCreateTriggers = true;
bool DropCreateRelations = false;
bool DropCreateStoredProc = true;
bool ExecScriptSQL = true;
QString NeonAttributeString;
QString NeonAttributeDate;
QString NeonAttributeNumber;
QString AzureSubscriptionKey;
bool FirebirdSupport = true;
bool MSSQLSupport = true;
bool OracleSupport = true;
bool DB2Support = true;
QString ClassImportDictionaryPath;
QString ClassImportModuleName = QStringLiteral("MDictionary");
QString ClassImportParentClassName = QStringLiteral("TPzPersaObject");
QString ClassImportViewPrefix;
// Both lists are owned here and are null before StartGryGlobal or the first load, and again after
// FinishGryGlobal.
TStringList* CompanyList = nullptr;
TStringList* TableRecordTypes = nullptr;

namespace {

// Names both the subkey in the user's settings store and the section of the settings file, so
// changing it moves both lookups.
const QString kAzureSection = QStringLiteral("AzureAccount");
const QString kAzureKey = QStringLiteral("SubscriptionKey");

// Either empty, meaning the folder of the running program, or a path ending in a delimiter, so
// that ReadTemplateFile can append to it directly.
QString TemplatesProgramFolder;

// The existing file `path`, also when the folder was made on Windows with
// other letter case; empty when there is none.
QString ExistingFile(const QString& path)
{
    // The exact path wins, so the search ignoring case runs just on a miss.
    if (FileExists(path))
        return path;
    const QString found = FindPathIgnoringCase(path);
    // The match is tested again because a folder of that name must not pass for a file.
    return !found.isEmpty() && FileExists(found) ? found : QString();
}

// The settings file of the folder: "Tavorin.ini", else "GryphelX.ini"; the
// first name when neither exists (every key then takes its default).
QString SettingsFileOf(const QString& dir)
{
    // The file name is appended without a delimiter, so dir must end in one or be empty.
    const QString current = dir + QString::fromLatin1(DictionarySettingsFileName);
    QString found = ExistingFile(current);
    if (found.isEmpty())
        found = ExistingFile(dir + QString::fromLatin1(OldDictionarySettingsFileName));
    return found.isEmpty() ? current : found;
}

// Every "name=value" line of a section; a line without '=' is skipped.
void ReadNameValueSection(TMemIniFile& ini, const QString& section, TStringList& list)
{
    // A value can never hold a line break, so this marks a line without '='.
    const QString noValue = QStringLiteral("\n");
    // The list is emptied first, so no entry of the previously loaded dictionary stays behind.
    list.Clear();
    TStringList keys;
    ini.ReadSection(section, keys);
    for (int i = 0; i < keys.Count(); ++i) {
        const QString key = keys[i];
        // With the lines "A=1", "B=" and "C", the first two are kept, B with an empty value. C
        // returns the marker and is skipped.
        if (ini.ReadRawValue(section, key, noValue) == noValue)
            continue;
        list.Add(key + u'=' + ini.ReadString(section, key, QString()));
    }
}

// The subscription key kept in the user's own settings store, which only the
// user can read; empty when there is none there.
QString StoredSubscriptionKey()
{
    try {
        TRegistry registry;
        // The key path contains the program's file name, so programs with different file names
        // each look up their own stored key.
        if (!registry.OpenKeyReadOnly(AppRegistryKey() + u'\\' + kAzureSection))
            return QString();
        return registry.ReadString(kAzureKey);
    } catch (const Exception&) {
        // An unreadable store or a value that is no text: the dictionary
        // file's value is used instead.
        return QString();
    }
}

// Takes the pointer by reference, so a new list lands in the global itself. An existing list is
// returned as it is, with its contents, and pointers to it held elsewhere stay valid across loads.
TStringList& EnsureList(TStringList*& list)
{
    if (!list)
        list = new TStringList();
    return *list;
}

} // namespace

// The last part is the file name the program was started under, so a renamed executable reads and
// writes under a different key.
QString AppRegistryKey()
{
    return Format(QStringLiteral("\\Software\\%s\\%s"),
                  {QString::fromLatin1(AppCompanyName), ExtractFileName(ParamStr(0))});
}

// A second call keeps the existing lists and their contents.
void StartGryGlobal()
{
    EnsureList(CompanyList);
    EnsureList(TableRecordTypes);
}

// Resetting the pointers to null makes a repeated call harmless and lets a later start or load
// create new lists. Pointers to the old lists must not be used after this.
void FinishGryGlobal()
{
    delete CompanyList;
    CompanyList = nullptr;
    delete TableRecordTypes;
    TableRecordTypes = nullptr;
}

void LoadDictionarySettings(const QString& dir)
{
    QString folder = NormalizePathDelimiters(dir);
    // An empty folder stays empty, so the settings file name is then used as a relative path.
    if (!folder.isEmpty())
        folder = IncludeTrailingPathDelimiter(folder);
    // The whole file is read here, before any setting changes, so a file that
    // cannot be read leaves the settings of the previous folder untouched.
    TMemIniFile ini(SettingsFileOf(folder));
    // Fetched before the first setting changes, and a failure to read it counts as no key instead
    // of stopping the load.
    const QString storedKey = StoredSubscriptionKey();

    SetDictionaryPath(folder);

    const QString gx = QStringLiteral("GRYPHELX");
    DictionaryName =
        ini.ReadString(gx, QStringLiteral("NAME"), GryGlobal::DEFAULT_DICTIONARY_NAME());
    HelpFileName =
        ini.ReadString(gx, QStringLiteral("HELPFILE"), QStringLiteral("ApplicationHelp.chm"));
    HelpDocName = ini.ReadString(gx, QStringLiteral("HELPDOC"), QStringLiteral("ModelHelp.chm"));
    ReadOnlyModules = ini.ReadString(gx, QStringLiteral("READONLYMODULES"),
                                     QStringLiteral("MFramework;MFrameworkSelect;MMultiLanguage"));
    StorageUpperCase = ini.ReadBool(gx, QStringLiteral("STORAGEUPPERCASE"), true);
    UseBlobStorageNames = ini.ReadBool(gx, QStringLiteral("USEBLOBSTORAGENAMES"), false);
    ForeignKeyFormat =
        ini.ReadString(gx, QStringLiteral("FOREIGNKEYFORMAT"), QStringLiteral("%s_%s"));
    // Falls back to the value just read, so this must stay after ForeignKeyFormat: a file that
    // sets just FOREIGNKEYFORMAT=FK_%s_%s gives both formats that value.
    DetailForeignKeyFormat =
        ini.ReadString(gx, QStringLiteral("DETAILFOREIGNKEYFORMAT"), ForeignKeyFormat);
    StorageWithUnderscores = ini.ReadBool(gx, QStringLiteral("STORAGEWITHUNDERSCORES"), false);
    SpacedFieldDescription = ini.ReadBool(gx, QStringLiteral("SPACEDFIELDDESCRIPTION"), false);
    FilteredByModule = ini.ReadBool(gx, QStringLiteral("FILTEREDBYMODULE"), true);
    RecordTypeVisible = ini.ReadBool(gx, QStringLiteral("RECORDTYPEVISIBLE"), false);
    DefaultClassOrder =
        ini.ReadString(gx, QStringLiteral("DEFAULTCLASSORDER"), QStringLiteral("Id_Help"));

    const QString po = QStringLiteral("PERSAOBJECT");
    ChildPrefix = ini.ReadString(po, QStringLiteral("CHILDPREFIX"), QStringLiteral("CV"));
    StorageNameForBaseClasses =
        ini.ReadBool(po, QStringLiteral("StorageNameForBaseClasses"), false);
    NeonSupport = ini.ReadBool(po, QStringLiteral("NeonSupport"), false);
    Support64Bit = ini.ReadBool(po, QStringLiteral("Support64Bit"), false);

    ZoppoHomeFolder =
        ini.ReadString(QStringLiteral("ZOPPO"), QStringLiteral("HOMEFOLDER"), QString());
    // Macros are expanded once, at load, so later readers see the finished path; an unset folder
    // stays empty.
    if (!ZoppoHomeFolder.isEmpty())
        ZoppoHomeFolder = ExpandPathMacros(0, ZoppoHomeFolder);

    const QString ml = QStringLiteral("MULTILANGUAGE");
    // These two lists drive the language helpers at the end. When both keys are missing they are
    // empty, which means no second language and no multi-language dictionary.
    DataLanguages = ini.ReadString(ml, QStringLiteral("LANGUAGES"), QString());
    GUILanguages = ini.ReadString(ml, QStringLiteral("GUI_LANGUAGES"), QString());

    const QString dc = QStringLiteral("DBCustomization");
    AutoClassFields = ini.ReadBool(dc, QStringLiteral("AutoClassFields"), false);
    AddTriggersForAutoContainers =
        ini.ReadBool(dc, QStringLiteral("AddTriggersForAutoContainers"), false);
    AddTriggersForAudit = ini.ReadBool(dc, QStringLiteral("AddTriggersForAudit"), false);
    AuditCreationTimeStampField =
        ini.ReadString(dc, QStringLiteral("AuditCreationTimeStampField"), QString());
    AuditCreationUserIdField =
        ini.ReadString(dc, QStringLiteral("AuditCreationUserIdField"), QString());
    AuditLastUpdateTimeStampField =
        ini.ReadString(dc, QStringLiteral("AuditLastUpdateTimeStampField"), QString());
    AuditLastUpdateUserIdField =
        ini.ReadString(dc, QStringLiteral("AuditLastUpdateUserIdField"), QString());

    const QString du = QStringLiteral("DBUpgrade");
    PersaObjectSupport = ini.ReadBool(du, QStringLiteral("PersaObjectSupport"), true);
    DropCreateView = ini.ReadBool(du, QStringLiteral("DropCreateView"), true);
    DropCreateTriggers = ini.ReadBool(du, QStringLiteral("DropCreateTriggers"), true);
    DropCreateRelations = ini.ReadBool(du, QStringLiteral("DropCreateRelations"), false);
    DropCreateStoredProc = ini.ReadBool(du, QStringLiteral("DropCreateStoredProc"), true);
    ExecScriptSQL = ini.ReadBool(du, QStringLiteral("ExecScriptSQL"), true);

    const QString neon = QStringLiteral("NEON");
    NeonAttributeString = ini.ReadString(neon, QStringLiteral("NeonAttributeString"), QString());
    NeonAttributeDate = ini.ReadString(neon, QStringLiteral("NeonAttributeDate"), QString());
    NeonAttributeNumber = ini.ReadString(neon, QStringLiteral("NeonAttributeNumber"), QString());

    // The user's stored key takes precedence; the value in the dictionary's file counts just when
    // the store gave nothing.
    AzureSubscriptionKey =
        !storedKey.isEmpty() ? storedKey : ini.ReadString(kAzureSection, kAzureKey, QString());

    const QString dbs = QStringLiteral("DBSupport");
    FirebirdSupport = ini.ReadBool(dbs, QStringLiteral("Firebird"), true);
    MSSQLSupport = ini.ReadBool(dbs, QStringLiteral("MSSQL"), true);
    OracleSupport = ini.ReadBool(dbs, QStringLiteral("Oracle"), true);
    DB2Support = ini.ReadBool(dbs, QStringLiteral("DB2"), true);

    const QString ci = QStringLiteral("ClassImport");
    ClassImportDictionaryPath =
        NormalizePathDelimiters(ini.ReadString(ci, QStringLiteral("DictionaryPath"), QString()));
    ClassImportModuleName =
        ini.ReadString(ci, QStringLiteral("ModuleName"), QStringLiteral("MDictionary"));
    ClassImportParentClassName =
        ini.ReadString(ci, QStringLiteral("ParentClassName"), QStringLiteral("TPzPersaObject"));
    ClassImportViewPrefix = ini.ReadString(ci, QStringLiteral("ViewPrefix"), QString());

    // EnsureList lets a load work without StartGryGlobal. The same list objects are refilled, so
    // their old entries vanish but their addresses stay.
    ReadNameValueSection(ini, QStringLiteral("MODULES"), EnsureList(CompanyList));
    ReadNameValueSection(ini, QStringLiteral("MapTableToRecord"), EnsureList(TableRecordTypes));
}

// Compares whole names, ignoring case and surrounding blanks: with the list "MFramework,
// MDictionary", the name " mdictionary " is found and "MDict" is not.
bool IsReadOnlyModule(const QString& moduleName)
{
    const QString name = Trim(moduleName);
    // Without this an empty name would match an empty entry, as in "A;;B" or an empty list.
    if (name.isEmpty())
        return false;
    QString list = ReadOnlyModules;
    list.replace(u',', u';');
    for (const QString& listed : list.split(u';'))
        if (SameText(Trim(listed), name))
            return true;
    return false;
}

// Turns the answer of IsReadOnlyModule into an exception, so a caller has to call it before making
// its change; the message shows the name as passed.
void CheckModuleNotReadOnly(const QString& moduleName)
{
    if (IsReadOnlyModule(moduleName))
        throw EDatabaseError(Format(GryGlobal::MODULO_READONLY(), {moduleName}));
}

// Passing an empty folder goes back to the folder of the running program.
void SetTemplatesProgramFolder(const QString& folder)
{
    TemplatesProgramFolder = folder.isEmpty() ? QString() : IncludeTrailingPathDelimiter(folder);
}

// A template in the dictionary's own Templates folder overrides the program's one of the same
// name. When raiseIfMissing is false, a missing file gives an empty string, which the caller
// cannot tell from an empty template.
QString ReadTemplateFile(const QString& fileName, bool raiseIfMissing)
{
    const QString name = NormalizePathDelimiters(fileName);
    if (!DictionaryDir.isEmpty()) {
        const QString found = ExistingFile(IncludeTrailingPathDelimiter(DictionaryDir) +
                                           QStringLiteral("Templates/") + name);
        if (!found.isEmpty())
            return ReadTextFile(found, true);
    }
    const QString programFolder =
        TemplatesProgramFolder.isEmpty() ? ExtractFilePath(ParamStr(0)) : TemplatesProgramFolder;
    // Templates lies beside the program folder, not in it: "/opt/app/bin/" leads to
    // "/opt/app/Templates/".
    const QString programPath =
        ExpandFileName(programFolder + QStringLiteral("../Templates/") + name);
    const QString found = ExistingFile(programPath);
    if (!found.isEmpty())
        return ReadTextFile(found, true);
    // The message names the program's path, even when the dictionary folder was searched first.
    if (raiseIfMissing)
        throw EInOutError(Format(PzLibMessages::FILE_NOT_FOUND(), {programPath}));
    return QString();
}

// Inserts ChildPrefix after the first letter: with the prefix "CV", "MOrders" becomes "MCVOrders".
QString ChildUnitName(const QString& unitName)
{
    // Otherwise an empty name would come back as the bare prefix.
    if (unitName.isEmpty())
        return QString();
    return unitName.left(1) + ChildPrefix + unitName.mid(1);
}

// The numbers are the kind values callers pass in, so the cases must keep their order; an unknown
// kind gives an empty name, not an error.
QString TableKindName(int kind)
{
    switch (kind) {
    case 0:
        return GryGlobal::STR_ARCHIVIO();
    case 1:
        return GryGlobal::STR_TABELLA_IN_MEMORIA();
    case 2:
        return GryGlobal::STR_TABELLA_DI_SISTEMA();
    default:
        return QString();
    }
}

// The index is the position in the side bar, counted from 0; one outside 0 to 4 gives an empty
// caption.
QString SideBarCaption(int index)
{
    switch (index) {
    case 0:
        return GryGlobal::STR_MODULI();
    case 1:
        return GryGlobal::STR_TABELLE();
    case 2:
        return GryGlobal::STR_PROCEDURE();
    case 3:
        return GryGlobal::STR_VISTE();
    case 4:
        return GryGlobal::STR_SCRIPTS();
    default:
        return QString();
    }
}

// Looks at the first three letters of each list, and one match is enough: "ITA;ENG" in either
// gives true, while "ENG;ITA" in both gives false.
bool IsFirstDescriptionItalian()
{
    const QString italian = QStringLiteral("ITA");
    return SameText(GUILanguages.left(3), italian) || SameText(DataLanguages.left(3), italian);
}

// Relies on three-letter codes with a one-character separator. "ITA;ENG" has 7 characters, so the
// three from position 4 give "ENG"; "ITA" alone is too short and gives an empty code. Further
// languages are ignored, and DataLanguages is not consulted.
QString SecondDescriptionLanguageCode()
{
    return GUILanguages.size() > 6 ? GUILanguages.mid(4, 3) : QString();
}

// Without a second code the result is the language with value 0, so a caller that must know
// whether there is one has to test SecondDescriptionLanguageCode.
TAppLanguage SecondDescriptionLanguage()
{
    const QString code = SecondDescriptionLanguageCode();
    return code.isEmpty() ? TAppLanguage(0) : LanguageCodeToAppLanguage(code);
}

// A separator in either list is enough; "ITA" in one and "ENG" in the other still gives false.
bool IsMultiLanguageDictionary()
{
    return GUILanguages.contains(u';') || DataLanguages.contains(u';');
}
