// The check, store and apply procedures of a table, generated from the SQL
// templates of the installation: placeholders such as "<TABLENAME>",
// "<FIELDLIST>" and "<PKWHERECOND>" are replaced by names and lists made
// from the table's fields and primary key.
//
// Every name that reaches the SQL text or a file name is checked first, and
// the template, every value and the target path are made before the
// procedure changes: a failure leaves the procedure as it was.

#include "AggiornaSpStoreCheck.h"

#include "BvDictStoredProc.h"
#include "BvDictTable.h"
#include "FileUtils.h"
#include "Format.h"
#include "PzMultiLanguage.h"
#include "PzPersaXML.h"
#include "PzStrUtils.h"
#include "PzWin32.h"
#include "Strings.h"

#include <QDir>

#include <vector>

using namespace DictGlobal;

namespace {

// Shared by the three messages below as the section under which their texts are looked up.
const QString Section = QStringLiteral("AggiornaSpStoreCheck");

// The arguments are the rejected name, the procedure and the table, in that order. Both language
// texts must keep this order, because the values are passed as a plain list.
QString ERR_NOME_NON_VALIDO_SQL_SP()
{
    return GetMsgMultiLanguage(
        Section, QStringLiteral("ERR_NOME_NON_VALIDO_SQL_SP"),
        QStringLiteral("Il nome \"%s\" non è un nome valido per l'SQL della procedura %s "
                       "della tabella %s."),
        QStringLiteral("The name \"%s\" is not a valid SQL name for procedure %s of table %s."));
}

QString ERR_CARTELLA_SCRIPT_SCONOSCIUTA()
{
    return GetMsgMultiLanguage(
        Section, QStringLiteral("ERR_CARTELLA_SCRIPT_SCONOSCIUTA"),
        QStringLiteral("Nessuna cartella per il file della procedura %s: la cartella del "
                       "dizionario non è nota e ScriptsBaseFolder è vuoto."),
        QStringLiteral("No folder for the file of procedure %s: the dictionary folder is not "
                       "known and ScriptsBaseFolder is empty."));
}

// Takes the folder first and the procedure second, as passed where the folder is created.
QString ERR_CARTELLA_NON_CREATA()
{
    return GetMsgMultiLanguage(
        Section, QStringLiteral("ERR_CARTELLA_NON_CREATA"),
        QStringLiteral("Impossibile creare la cartella \"%s\" per la procedura %s."),
        QStringLiteral("Cannot create the folder \"%s\" for procedure %s."));
}

// The paths are relative and have no slash at either end, because SpScriptsDefaultFolder adds
// both. An unknown dialect gives null, which the caller must test before using the result.
const char* dialectFolder(TDBType dbType)
{
    switch (dbType) {
    case TDBType::TDbINTERBASE:
        return "Scripts/Firebird/StoredProcedures";
    case TDBType::TDbMSSQL:
        return "Scripts/MSSQL/StoredProcedures";
    case TDBType::TDbOracle:
        return "Scripts/Oracle/StoredProcedures";
    case TDBType::TDbDB2:
        return "Scripts/DB2/StoredProcedures";
    case TDBType::TDbUNKNOW:
        break;
    }
    return nullptr;
}

// The file itself, or the one entry of its folder whose name matches it
// without regard to case (the files may come from Windows).
QString lookUpFile(const QString& fileName)
{
    // An exact hit skips the folder scan, so it wins over an entry that differs only in case.
    if (fileName.isEmpty() || FileExists(fileName))
        return fileName;
    const QString folder = ExtractFilePath(fileName);
    const QString name = ExtractFileName(fileName);
    if (folder.isEmpty() || !DirectoryExists(folder))
        return fileName;
    // Hidden files are asked for explicitly, as QDir leaves them out otherwise. The entry is
    // joined directly to the folder, which relies on ExtractFilePath keeping the trailing
    // delimiter.
    for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (SameText(entry, name))
            return folder + entry;
    // With no match the name comes back as given, so the caller's own FileExists test still
    // reports it missing.
    return fileName;
}

// A cleared folder setting reads "/": no folder at all.
bool isSetFolder(const QString& folder)
{
    return !folder.isEmpty() && folder != QLatin1String("/");
}

// The root folder of an XML connector comes first, then the global dictionary path, and an empty
// string if neither is set. A null connector is allowed: the cast yields null and the global path
// is tried.
QString dictionaryFolder(TPersaConnector* connector)
{
    if (auto* xml = dynamic_cast<TPersaXMLConnector*>(connector))
        if (TXMLFilesAccessor* accessor = xml->Accessor();
            accessor && isSetFolder(accessor->RootFolder()))
            return accessor->RootFolder();
    return isSetFolder(GetDictionaryPath()) ? GetDictionaryPath() : QString();
}

} // namespace

// A set ScriptsBaseFolder wins over the dictionary folder. With a base of "/dict" and the MSSQL
// dialect the result is "/dict/Scripts/MSSQL/StoredProcedures/"; callers append the file name
// directly, so the final slash is needed. An unknown dialect returns empty before the base is
// looked at, and so raises no error.
QString SpScriptsDefaultFolder(TDBType dbType, TPersaConnector* connector,
                               const QString& objectName)
{
    const char* folder = dialectFolder(dbType);
    if (!folder)
        return QString();
    QString base = ScriptsBaseFolder.isEmpty() ? dictionaryFolder(connector)
                                               : ExpandPathMacros(0, ScriptsBaseFolder);
    // Also reached when ScriptsBaseFolder is set but its macros expand to nothing.
    if (base.isEmpty())
        RaiseBvErrorFmt(ERR_CARTELLA_SCRIPT_SCONOSCIUTA(), {objectName});
    return IncludeTrailingPathDelimiter(NormalizePathDelimiters(base)) +
           QString::fromLatin1(folder) + QLatin1Char('/');
}

// Returns true when the memo or the file name attribute was set, and false for an unknown dialect,
// a table without a primary key, or a text that is not placed. False does not mean that nothing
// changed: the description may have been set by then.
bool TBvDictStoredProc::AggiornaSpStoreCheck(TDBType dbType, TBvDictTable* forTable,
                                             const QString& tableName, const QString& fieldUsed,
                                             const QString& spName, const QString& spCheckName,
                                             const QString& layoutName,
                                             const TGetFileNameEvent& onGetSpFileName,
                                             TSpType spType)
{
    // 1. The dialect's file name and memo.
    TPersaString* fileNameAttr = nullptr;
    TPersaMemo* memo = nullptr;
    // Picks the file name and the memo as a pair, so the later steps need no dialect test of their
    // own. A new dialect must set both, as they are used below without a null check.
    switch (dbType) {
    case TDBType::TDbINTERBASE:
        fileNameAttr = _IBFileName, memo = _IB;
        break;
    case TDBType::TDbMSSQL:
        fileNameAttr = _MsSqlFileName, memo = _MsSql;
        break;
    case TDBType::TDbOracle:
        fileNameAttr = _OracleFileName, memo = _Oracle;
        break;
    case TDBType::TDbDB2:
        fileNameAttr = _Db2FileName, memo = _Db2;
        break;
    case TDBType::TDbUNKNOW:
        return false;
    }
    // The message uses tableName because there is no table object to ask for its name.
    if (!forTable)
        RaiseBvErrorFmt(TABELLA_NON_ESISTE(), {tableName});

    // Names that go into the SQL text or the file name.
    const QString t = forTable->TabLgName();
    // Relies on RaiseBvErrorFmt not returning. If the table's own name is the empty one being
    // rejected, the message falls back to the name the caller passed.
    auto checkName = [&](const QString& name) {
        if (!IsValidDictName(name))
            RaiseBvErrorFmt(ERR_NOME_NON_VALIDO_SQL_SP(),
                            {name, spName, t.isEmpty() ? tableName : t});
    };
    checkName(t);
    checkName(spName);
    // The check procedure's name enters only the text of a store procedure, so the other types may
    // leave it empty.
    if (spType == TSpType::spStore)
        checkName(spCheckName);
    QString usedLines = fieldUsed;
    usedLines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Lines are trimmed and blank ones skipped: "ID", an empty line and " NAME " lead to checks of
    // "ID" and "NAME". Line ends were unified above, so both CRLF and LF lists split correctly.
    for (const QString& line : usedLines.split(QLatin1Char('\n')))
        if (const QString name = Trim(line); !name.isEmpty())
            checkName(name);

    const QString crlf = QStringLiteral("\r\n");
    auto ffl = [&](const QString& mask, const QString& separator) {
        return FormatFieldLines(fieldUsed, mask, separator, false);
    };
    // The forced flag fills the last two arguments together, so the calls below can switch them
    // only as a pair.
    auto bflt = [&](const QString& list, const QString& mask, const QString& separator, bool sizes,
                    bool forced) {
        return forTable->BuildFieldListAndTypes(list, mask, separator, dbType, false, sizes, forced,
                                                forced);
    };

    // 2. The lists of the used fields.
    const QString fieldList = ffl(QStringLiteral("  %s"), QStringLiteral(","));
    const QString setFieldList = ffl(QStringLiteral("  %s = @%s"), QStringLiteral(","));
    const QString fieldParamListType =
        bflt(fieldUsed, QStringLiteral("  @%s %s"), QLatin1Char(',') + crlf, true, false);
    const QString fieldParamListTypeOutput =
        bflt(fieldUsed, QStringLiteral("  @%s %s OUTPUT"), QLatin1Char(',') + crlf, true, false);
    const QString fieldParamList = ffl(QStringLiteral("  @%s"), QStringLiteral(","));
    const QString fieldParamListOutput = ffl(QStringLiteral("  @%s OUTPUT"), QStringLiteral(","));

    // 3. Without a primary key nothing is generated.
    const TBvDictIndex* key = forTable->GetPrimaryKey();
    // The used field names have been checked by now, so a bad name raises an error even for a
    // table without a key.
    if (!key)
        return false;
    // Key fields come from the index and need not appear in fieldUsed, so the earlier loop does
    // not cover them.
    for (const QString& name : key->GetIndexFieldNames())
        checkName(name);

    // 4. The values of the key.
    const QString keyFlds = key->KeyFlds();
    // The last flag defaults to false; only the parameter checks, null tests and argument lists at
    // the end of the table below pass true.
    auto bifn = [&](const QString& mask, const QString& separator, bool withoutCdCmpany = false) {
        return key->BuildIndexFieldNames(mask, separator, false, withoutCdCmpany);
    };
    const QString andCrlf = QStringLiteral(" AND") + crlf;
    const QString commaCrlf = QLatin1Char(',') + crlf;
    const QString semicolonCrlf = QLatin1Char(';') + crlf;

    // An ordered list rather than a map, because replacements run one after another over the same
    // text: a placeholder inside an inserted value is filled only if its own entry comes later.
    std::vector<std::pair<QString, QString>> values;
    // The procedure's own name goes to a different placeholder per type. For a check it fills
    // SPCHECKNAME; for a store it fills SPSTORENAME, and SPCHECKNAME takes the separate
    // spCheckName.
    switch (spType) {
    case TSpType::spCheck:
        values.emplace_back(QStringLiteral("<SPCHECKNAME>"), spName);
        break;
    case TSpType::spStore:
        values.emplace_back(QStringLiteral("<SPSTORENAME>"), spName);
        values.emplace_back(QStringLiteral("<SPCHECKNAME>"), spCheckName);
        break;
    case TSpType::spApply:
        values.emplace_back(QStringLiteral("<SPAPPLYNAME>"), spName);
        break;
    }
    // Built in full for every type and dialect, since an entry whose placeholder is absent from
    // the template has no effect. The masks set the naming: key parameters carry "@PK_", and the
    // record and variable forms use "v_" and "p_". For a table ORDERS, V_TABLENAMEREC becomes
    // "v_ORDERSREC". A changed prefix must be changed in every mask that declares or uses the same
    // name.
    const std::vector<std::pair<QString, QString>> common = {
        {QStringLiteral("<TABLENAME>"), t},
        {QStringLiteral("<FIELDLIST>"), fieldList},
        {QStringLiteral("<PKPARAMLIST>"), bifn(QStringLiteral("  @PK_%s"), commaCrlf)},
        {QStringLiteral("<PKPARAMLISTOUTPUT>"), bifn(QStringLiteral("  @PK_%s OUTPUT"), commaCrlf)},
        {QStringLiteral("<PKFIELDLIST>"),
         bifn(QStringLiteral("  ") + t + QStringLiteral(".%s"), commaCrlf)},
        {QStringLiteral("<PKPARAMLISTTYPE>"),
         bflt(keyFlds, QStringLiteral("  @PK_%s %s"), commaCrlf, true, false)},
        {QStringLiteral("<PKPARAMLISTTYPEOUTPUT>"),
         bflt(keyFlds, QStringLiteral("  @PK_%s %s OUTPUT"), commaCrlf, true, false)},
        {QStringLiteral("<FIELDPARAMLISTTYPE>"), fieldParamListType},
        {QStringLiteral("<FIELDPARAMLISTTYPEOUTPUT>"), fieldParamListTypeOutput},
        {QStringLiteral("<FIELDPARAMLIST>"), fieldParamList},
        {QStringLiteral("<FIELDPARAMLISTOUTPUT>"), fieldParamListOutput},
        {QStringLiteral("<PKWHERECOND>"), bifn(QStringLiteral("  %s = @PK_%s"), andCrlf)},
        {QStringLiteral("<SETFIELDLIST>"), setFieldList},
        {QStringLiteral("<V_SETFIELDLISTREC>"),
         ffl(QStringLiteral("  %s = v_tbMaster.%s"), QStringLiteral(","))},
        {QStringLiteral("<P_SETFIELDLISTREC>"),
         ffl(QStringLiteral("  %s = p_tbMaster.%s"), QStringLiteral(","))},
        {QStringLiteral("<V_TABLENAMEREC>"), QStringLiteral("v_") + t + QStringLiteral("REC")},
        {QStringLiteral("<P_TABLENAMEREC>"), QStringLiteral("p_") + t + QStringLiteral("REC")},
        {QStringLiteral("<V_FIELDPARAMLISTREC>"),
         ffl(QStringLiteral("  v_tbMaster.%s"), QStringLiteral(","))},
        {QStringLiteral("<P_FIELDPARAMLISTREC>"),
         ffl(QStringLiteral("  p_tbMaster.%s"), QStringLiteral(","))},
        {QStringLiteral("<V_OLDPKWHERECONDREC>"),
         bifn(QStringLiteral("  ") + t + QStringLiteral(".%s = v_OLD%s"), andCrlf)},
        {QStringLiteral("<P_OLDPKWHERECONDREC>"),
         bifn(QStringLiteral("  ") + t + QStringLiteral(".%s = p_OLD%s"), andCrlf)},
        {QStringLiteral("<V_KEYVALUE>"),
         bflt(keyFlds, QStringLiteral("  v_%s %s"), semicolonCrlf, false, true)},
        {QStringLiteral("<P_KEYVALUE>"),
         bflt(keyFlds, QStringLiteral("  p_%s %s"), commaCrlf, false, true)},
        {QStringLiteral("<V_SETKEYVALUE>"), bifn(QStringLiteral("  v_%s := p_%s"), semicolonCrlf)},
        {QStringLiteral("<V_OLDKEYVALUE>"),
         bflt(keyFlds, QStringLiteral("  v_Old%s %s"), commaCrlf, true, true)},
        {QStringLiteral("<P_OLDKEYVALUE>"),
         bflt(keyFlds, QStringLiteral("  p_Old%s %s"), commaCrlf, false, true)},
        {QStringLiteral("<V_SETOLDKEYVALUE>"),
         bifn(QStringLiteral("  v_Old%s := p_Old%s"), semicolonCrlf)},
        {QStringLiteral("<FIELDLISTNAMEANDTYPE>"),
         bflt(fieldList, QStringLiteral("  %s %s"), commaCrlf, true, true)},
        {QStringLiteral("<V_PKWHERECONDREC>"),
         bifn(QStringLiteral("  ") + t + QStringLiteral(".%s = v_%s"), andCrlf)},
        {QStringLiteral("<P_PKWHERECONDREC>"),
         bifn(QStringLiteral("  ") + t + QStringLiteral(".%s = p_%s"), andCrlf)},
        {QStringLiteral("<CHECKOLDKEYVALUE>"),
         bifn(QStringLiteral("BvGeneric.CheckParam(p_OLD%s, '%s')"), QStringLiteral(";"), true)},
        {QStringLiteral("<CHECKKEYVALUE>"),
         bifn(QStringLiteral("BvGeneric.CheckParam(p_%s, '%s')"), QStringLiteral(";"), true)},
        {QStringLiteral("<MSGERRORKEYLIST>"),
         bifn(QStringLiteral("p_%s"), QStringLiteral("||'-'||"), true)},
        {QStringLiteral("<PKFIELDLIST_NOCDCMPANY>"),
         bifn(QStringLiteral("p_%s"), QStringLiteral(","), true)},
        {QStringLiteral("<PKFIELDLIST_ISNULL>"),
         bifn(QStringLiteral("p_%s IS NULL"), QStringLiteral(" OR "), true)},
        {QStringLiteral("<PKFIELDLIST_ASNULL>"),
         bifn(QStringLiteral("NULL"), QStringLiteral(","), true)},
        {QStringLiteral("<OLDPKFIELDLIST>"),
         bifn(QStringLiteral("p_Old%s"), QStringLiteral(","), true)},
    };
    // Appended after the entries of the type, so the procedure names are replaced first.
    values.insert(values.end(), common.begin(), common.end());

    // 5. and 6. The template with every placeholder replaced, in order.
    QString text = LoadSQLTemplate(
        layoutName + UpperCase(QString::fromLatin1(DialectNames[std::size_t(dbType)])));
    // Every occurrence is replaced, ignoring case. The brackets belong to the placeholder, so
    // FIELDLIST does not match inside SETFIELDLIST and the short names need no special place in
    // the order.
    for (const auto& [placeholder, value] : values)
        text.replace(placeholder, value, Qt::CaseInsensitive);

    // 7. The description, set once the placement below cannot fail any more.
    const bool setsDescription = spType != TSpType::spApply;
    // For an apply procedure this yields the store text, but describe then does nothing, so that
    // value is not used.
    const QString description = spType == TSpType::spCheck ? Format(DESC_SP_CHECK(), {tableName})
                                                           : Format(DESC_SP_STORE(), {tableName});
    // Wrapped in a lambda because each way out below has its own point where the description may
    // be set.
    auto describe = [&] {
        if (setsDescription)
            SetSpDesc(description);
    };

    // 8. The text goes to the dialect's file or memo.
    if (!fileNameAttr->GetValue().isEmpty()) {
        // With a file name already recorded, that name is kept and the new text is handed to the
        // memo; the default folder and the callback play no part.
        const QString file = lookUpFile(ExpandFileNameMacros(fileNameAttr->GetValue()));
        const bool exists = FileExists(file);
        // A missing file differs from any text; an existing one is read.
        const bool differs = !exists || GetContent(dbType) != text;
        describe();
        // A store procedure is renewed whenever its text differs, the other types only when their
        // file is missing. A check whose file exists with different text is thus left alone and
        // the result is false.
        if (differs && (spType == TSpType::spStore || !exists)) {
            memo->SetValue(text);
            return true;
        }
        return false;
    }

    // The last folder used wins over the default one, and then the default, which can raise an
    // error, is not computed. LastSavedPath is joined directly to the name, so it must end with a
    // delimiter: "/d/" and "SpX" give "/d/SpX.sql".
    QString path = (LastSavedPath.isEmpty() ? SpScriptsDefaultFolder(dbType, Connector(), spName)
                                            : LastSavedPath) +
                   spName + QStringLiteral(".sql");
    if (onGetSpFileName)
        onGetSpFileName(dbType, this, path);
    // The path built above ends in ".sql", so it can be empty only if the callback cleared it. In
    // that case no file is written and no file name is recorded.
    if (path.isEmpty()) {
        describe();
        return false;
    }
    // Done after the callback so that its path is matched too; otherwise a second file differing
    // only in case could be created beside the existing one.
    path = lookUpFile(path);
    // A store procedure overwrites its file. For the other types an existing file keeps its
    // content and is merely recorded as the procedure's file below.
    if (spType == TSpType::spStore || !FileExists(path)) {
        // The rule of the procedure's own store: its files stay inside the
        // dictionary's folders, the first write as every later one.
        CheckWritableDictPath(path, Connector(), spName);
        // Comes after the path check, so a refused path leaves no new folder behind. A bare file
        // name has no folder part and skips the creation.
        const QString folder = ExtractFilePath(path);
        if (!folder.isEmpty() && !DirectoryExists(folder) && !ForceDirectories(folder))
            RaiseBvErrorFmt(ERR_CARTELLA_NON_CREATA(), {folder, spName});
        WriteTextFile(text, path, true);
        // Remembered only after the write, and taken as the starting folder when a later call
        // finds no file name recorded. It stays unchanged when an existing file was kept.
        LastSavedPath = folder;
    }
    describe();
    // Stored with macros collapsed, the counterpart of the expansion done when a recorded name is
    // read. From here on, a call for the same dialect takes the branch for a recorded file name.
    fileNameAttr->SetValue(CollapseFileNameMacros(path));
    return true;
}
