/*
 * Holds the SQL programs of the dictionary: stored procedures, scripts and functions share one
 * base class and differ by a kind record, while packages stand apart with a pair of files. Each
 * program keeps its SQL per database, either inline in a memo or in a named file, and the content
 * getters prefer the file. Names are checked and upper-cased before they are stored, and the name
 * doubles as the object's Id, so lookups by name depend on the setters being used. Saving passes
 * through BeforeStore, which moves inline text into the named file and empties the memo. Help
 * numbers are handed out per class, one above the highest in use.
 */
#include "BvDictStoredProc.h"

#include "BvDictTable.h"
#include "FileUtils.h"
#include "Format.h"
#include "PersaUtils.h"
#include "PzStrUtils.h"
#include "Reflection.h"
#include "Strings.h"

#include <QDir>

#include <vector>

using namespace DictGlobal;

// clang-format off
const TBvSqlProgramKind StoredProcKind = {"TBvDictStoredProc", "Sp", "IBFileName", 999900000, 999999999, true,  false, CheckStoredProcName};
// The class name here is also the one used to walk the stored objects when numbering, so it must
// match the name given in ClassInfo. The number ranges of the three kinds do not overlap: scripts
// end at 999699999 and functions start at 999700000.
const TBvSqlProgramKind ScriptKind     = {"TBvDictScript",     "Sc", "IBFileName", 999600000, 999699999, false, true,  CheckScriptName};
// The InterBase file attribute is spelled IbFileName here and IBFileName in the other two kinds.
// describeFamily publishes the string as it stands, so changing its case renames the attribute.
const TBvSqlProgramKind FunctionKind   = {"TBvDictFunction",   "Fn", "IbFileName", 999700000, 999799999, false, false, CheckFunctionName};
// clang-format on

namespace {

// The file itself, or the one entry of its folder whose name matches it
// without regard to case (the files may come from Windows).
QString lookUpFile(const QString& fileName)
{
    // An exact hit returns before the folder is listed, so the slower search is paid only by names
    // that differ in case or do not exist.
    if (fileName.isEmpty() || FileExists(fileName))
        return fileName;
    const QString folder = ExtractFilePath(fileName);
    const QString name = ExtractFileName(fileName);
    if (folder.isEmpty() || !DirectoryExists(folder))
        return fileName;
    // Hidden files are listed too, and the first match wins. A request for GetOrders.sql finds
    // GETORDERS.SQL and returns the spelling found on disk.
    for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (SameText(entry, name))
            return IncludeTrailingPathDelimiter(folder) + entry;
    // With no match the requested name comes back unchanged, so externalText can name it in its
    // error and BeforeStore can create the file under that spelling.
    return fileName;
}

// File names are stored with macros in them, so a stored name has to pass through here before any
// file function sees it.
QString expandedFile(const QString& storedName)
{
    return lookUpFile(ExpandFileNameMacros(storedName));
}

// A named file that is missing is an error, never SQL text.
QString externalText(const QString& storedName, bool closeEveryLine)
{
    const QString file = expandedFile(storedName);
    if (!FileExists(file))
        throw EInOutError(Format(FILE_NOT_FOUND(), {file}));
    return LoadTextFile(file, closeEveryLine);
}

// Gives 0 when no file is named or its age cannot be read. Callers combine ages with qMax, so such
// a file never outweighs a real date.
TDateTime fileAge(const QString& storedName)
{
    if (storedName.isEmpty())
        return 0;
    TDateTime age = 0;
    return PersaFileAge(expandedFile(storedName), age) ? age : TDateTime(0);
}

// Zero means no number yet and passes; both ends of the range are allowed. For a script, 999600000
// is accepted and 999599999 raises the error.
void checkHelpRange(int value, const QString& name, int lowest, int highest)
{
    if (value != 0 && (value < lowest || value > highest))
        RaiseBvErrorFmt(ID_HELP_FUORI_RANGE(), {value, name, lowest, highest});
}

// Every stored object of the class, held while the caller works on them.
template <class T>
std::vector<TPersaObjectPtr<T>> storedObjects(TPersaConnector* connector, const QString& className)
{
    // The objects are gathered first because the callers store them one by one, which then happens
    // outside the walk over the connector.
    std::vector<TPersaObjectPtr<T>> objects;
    ForEachBvObject(connector, className, [&](TPersaObject* object) {
        if (auto* item = dynamic_cast<T*>(object)) {
            // The reference taken here is the one the smart pointer then holds, so the object
            // outlives the callback.
            item->AddRef();
            objects.emplace_back(item);
        }
        return true;
    });
    return objects;
}

// Turns a pointer to a member of the base into one of the concrete class, the form the builder of
// that class is given. The field name is the attribute with an underscore in front: ScLgName is
// published as _ScLgName.
template <class C, class F>
void publishSlot(TClassInfoBuilder<C>& builder, const QString& attribute, F* TBvDictSqlProgram::*member)
{
    builder.Field(QLatin1Char('_') + attribute, static_cast<F * C::*>(member));
}

// The family's attributes under the kind's prefix, in the model's order.
template <class C>
TClassInfoBuilder<C>& describeFamily(TClassInfoBuilder<C>&& builder, const TBvSqlProgramKind& kind)
{
    using B = TBvDictSqlProgram;
    // Only the name, description, alias and inline SQL attributes take the prefix, as in SpLgName
    // or FnMsSql. Id_Help and the file names are spelled without it in all three classes.
    const QString prefix = QString::fromLatin1(kind.Prefix);
    const QString ibFile = QString::fromLatin1(kind.IBFileNameAttribute);
    // The template keyword is required because the builder's type depends on C; without it the
    // angle brackets would parse as comparisons.
    builder.template Parent<TBvPersaObject>().template Factory<TPersaConnector*>();
    publishSlot(builder, prefix + QStringLiteral("LgName"), &B::_LgName);
    publishSlot(builder, QStringLiteral("Id_Help"), &B::_Id_Help);
    publishSlot(builder, prefix + QStringLiteral("Desc"), &B::_Desc);
    publishSlot(builder, prefix + QStringLiteral("LgAls"), &B::_LgAls);
    publishSlot(builder, prefix + QStringLiteral("MsSql"), &B::_MsSql);
    publishSlot(builder, prefix + QStringLiteral("Oracle"), &B::_Oracle);
    publishSlot(builder, prefix + QStringLiteral("Db2"), &B::_Db2);
    publishSlot(builder, prefix + QStringLiteral("IB"), &B::_IB);
    publishSlot(builder, QStringLiteral("MsSqlFileName"), &B::_MsSqlFileName);
    publishSlot(builder, QStringLiteral("OracleFileName"), &B::_OracleFileName);
    publishSlot(builder, ibFile, &B::_IBFileName);
    publishSlot(builder, QStringLiteral("Db2FileName"), &B::_Db2FileName);
    builder.Property(prefix + QStringLiteral("LgName"), &B::LgName, &B::SetLgName);
    builder.Property(QStringLiteral("Id_Help"), &B::Id_Help, &B::SetId_Help);
    builder.Property(prefix + QStringLiteral("Desc"), &B::Desc, &B::SetDesc);
    builder.Property(prefix + QStringLiteral("LgAls"), &B::LgAls, &B::SetLgAls);
    builder.Property(prefix + QStringLiteral("MsSql"), &B::MsSql, &B::SetMsSql);
    builder.Property(prefix + QStringLiteral("Oracle"), &B::Oracle, &B::SetOracle);
    builder.Property(prefix + QStringLiteral("Db2"), &B::Db2, &B::SetDb2);
    builder.Property(prefix + QStringLiteral("IB"), &B::IB, &B::SetIB);
    builder.Property(QStringLiteral("MsSqlFileName"), &B::MsSqlFileName, &B::SetMsSqlFileName);
    builder.Property(QStringLiteral("OracleFileName"), &B::OracleFileName, &B::SetOracleFileName);
    builder.Property(ibFile, &B::IBFileName, &B::SetIBFileName);
    builder.Property(QStringLiteral("Db2FileName"), &B::Db2FileName, &B::SetDb2FileName);
    // These two have no setter and are read-only through reflection. IsExternal is worked out from
    // the file names on each read.
    builder.Property(QStringLiteral("IsExternal"), &B::GetIsExternal);
    builder.Property(QStringLiteral("InModule"), &B::InModule);
    // The reference points to the caller's temporary builder, which lives only to the end of the
    // full expression. The caller must build its TClassInfo in that same expression and not keep
    // the reference.
    return builder;
}

} // namespace

// ---- Script kinds ------------------------------------------------------------------------------------------

const TClassInfo& TBvDictScriptType::ClassInfo()
{
    using C = TBvDictScriptType;
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictScriptType")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Descriz", &C::_Descriz)
                                     .Property("Descriz", &C::Descriz, &C::SetDescriz));
    return info;
}

TBvDictScriptType* TBvDictScriptType::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                               TPersaConnector* connector, TPersaAbstractObjectData* objectData)
{
    return static_cast<TBvDictScriptType*>(
        TBvPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

// ---- The family --------------------------------------------------------------------------------------------

const TClassInfo& TBvDictStoredProc::ClassInfo()
{
    // Built once, on the first call, and shared from then on.
    static const TClassInfo info(describeFamily(TClassInfoBuilder<TBvDictStoredProc>("TBvDictStoredProc"), StoredProcKind));
    return info;
}

TBvDictStoredProc* TBvDictStoredProc::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                               TPersaConnector* connector, TPersaAbstractObjectData* objectData)
{
    return static_cast<TBvDictStoredProc*>(
        TBvPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

const TClassInfo& TBvDictScript::ClassInfo()
{
    using C = TBvDictScript;
    // The script's own attributes are chained after the shared ones, still inside the expression
    // that keeps the builder alive.
    static const TClassInfo info(describeFamily(TClassInfoBuilder<C>("TBvDictScript"), ScriptKind)
                                     .Field("_ScriptType", &C::_ScriptType)
                                     .Field("_ScriptObject", &C::_ScriptObject)
                                     .Property("ScriptObject", &C::ScriptObject, &C::SetScriptObject));
    return info;
}

TBvDictScript* TBvDictScript::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                       TPersaConnector* connector, TPersaAbstractObjectData* objectData)
{
    return static_cast<TBvDictScript*>(
        TBvPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

const TClassInfo& TBvDictFunction::ClassInfo()
{
    static const TClassInfo info(describeFamily(TClassInfoBuilder<TBvDictFunction>("TBvDictFunction"), FunctionKind));
    return info;
}

// All checks come before the two writes, so a refused name leaves both the name and the Id as they
// were. Comparison is made on the upper-case form: with GETORDERS stored, setting getOrders
// returns at once without checking for duplicates.
void TBvDictSqlProgram::SetLgName(const QString& value)
{
    if (value.isEmpty())
        RaiseBvError(CAMPO_OBBLIGATORIO());
    const QString name = UpperCase(value);
    if (name == LgName())
        return;
    CheckAsBvError([&] { Kind().CheckName(name); });
    TBvDictTable::VerificaDuplicazioneNome(Connector(), name, this);
    _LgName->SetValue(name);
    SetId(name);
}

void TBvDictSqlProgram::SetId_Help(int value)
{
    checkHelpRange(value, LgName(), Kind().HelpLowest, Kind().HelpHighest);
    _Id_Help->SetValue(value);
}

void TBvDictSqlProgram::SetLgAls(const QString& value)
{
    _LgAls->SetValue(UpperCase(value));
}

// An empty value clears the attribute and skips the macro step. FileNameWritten gets the name as
// passed, not the collapsed one, and decides whether the object takes its name from the file.
void TBvDictSqlProgram::setFileName(TPersaString* attribute, const QString& value)
{
    attribute->SetValue(value.isEmpty() ? value : CollapseFileNameMacros(value));
    FileNameWritten(value);
}

// Only an object without a name is named after its file, so pointing a named one at another file
// does not rename it. For orders.sql the name becomes ORDERS.
void TBvDictSqlProgram::FileNameWritten(const QString& value)
{
    if (LgName().isEmpty() && !value.isEmpty())
        SetLgName(ExtractFileNameNoExt(value));
}

// The file wins over the memo. If both are set, the memo's text is not what is returned until
// BeforeStore has written it to the file.
QString TBvDictSqlProgram::GetMsSqlContent() const
{
    return MsSqlFileName().isEmpty() ? MsSql() : externalText(MsSqlFileName(), Kind().CloseEveryLine);
}

QString TBvDictSqlProgram::GetOracleContent() const
{
    return OracleFileName().isEmpty() ? Oracle() : externalText(OracleFileName(), Kind().CloseEveryLine);
}

QString TBvDictSqlProgram::GetDb2Content() const
{
    return Db2FileName().isEmpty() ? Db2() : externalText(Db2FileName(), Kind().CloseEveryLine);
}

QString TBvDictSqlProgram::GetIbContent() const
{
    return IBFileName().isEmpty() ? IB() : externalText(IBFileName(), Kind().CloseEveryLine);
}

// An unknown database gives empty text rather than an error. A database with neither file nor memo
// also gives empty text, so the two cases look alike to the caller.
QString TBvDictSqlProgram::GetContent(TDBType dbType) const
{
    switch (dbType) {
    case TDBType::TDbINTERBASE:
        return GetIbContent();
    case TDBType::TDbMSSQL:
        return GetMsSqlContent();
    case TDBType::TDbOracle:
        return GetOracleContent();
    case TDBType::TDbDB2:
        return GetDb2Content();
    case TDBType::TDbUNKNOW:
        break;
    }
    return QString();
}

QString TBvDictSqlProgram::GetFileName(TDBType dbType) const
{
    switch (dbType) {
    case TDBType::TDbINTERBASE:
        return IBFileName();
    case TDBType::TDbMSSQL:
        return MsSqlFileName();
    case TDBType::TDbOracle:
        return OracleFileName();
    case TDBType::TDbDB2:
        return Db2FileName();
    case TDBType::TDbUNKNOW:
        break;
    }
    return QString();
}

// One named file in any dialect is enough, so the SQL of the other dialects may still be inline.
bool TBvDictSqlProgram::GetIsExternal() const
{
    return !MsSqlFileName().isEmpty() || !OracleFileName().isEmpty() || !IBFileName().isEmpty() ||
           !Db2FileName().isEmpty();
}

TDateTime TBvDictSqlProgram::GetSqlFileAge(TDBType dbType) const
{
    switch (dbType) {
    case TDBType::TDbINTERBASE:
        return fileAge(IBFileName());
    case TDBType::TDbOracle:
        return fileAge(OracleFileName());
    case TDBType::TDbDB2:
        return fileAge(Db2FileName());
    // SQL Server and the unknown type share this branch, unlike GetFileName, which returns an
    // empty name for the unknown type.
    default:
        return fileAge(MsSqlFileName());
    }
}

// Takes the newer of the object's own age and its SQL file's, so editing only the SQL file still
// makes the object count as changed.
TDateTime TBvDictSqlProgram::GetObjectFileAge(TXMLFilesAccessor* accessor, TDBType dbType)
{
    return qMax(TBvPersaObject::GetObjectFileAge(accessor, dbType), GetSqlFileAge(dbType));
}

// Gives 0 when no object of the kind has a number, which the callers read as a cue to start from
// the bottom of the range.
int TBvDictSqlProgram::GetLastIDHelp(const TBvSqlProgramKind& kind, TPersaConnector* connector)
{
    int last = 0;
    ForEachBvObject(connector, QString::fromLatin1(kind.ClassName), [&](TPersaObject* object) {
        if (auto* item = dynamic_cast<TBvDictSqlProgram*>(object))
            last = qMax(last, item->Id_Help());
        return true;
    });
    return last;
}

// A kind marked AlwaysRenumber gets a new number even when it already has one; the others keep
// theirs.
void TBvDictSqlProgram::CalcIdHelp()
{
    if (SkipDictChecks || (!Kind().AlwaysRenumber && Id_Help() != 0))
        return;
    const int last = GetLastIDHelp(Kind(), Connector());
    // Numbering starts one above the lowest value: the first script gets 999600001, and after
    // 999600041 comes 999600042. Once the highest value is taken, the next one falls outside the
    // range and SetId_Help raises the error.
    SetId_Help(last == 0 ? Kind().HelpLowest + 1 : last + 1);
}

// With azzera every object is set back to 0; without it only those at 0 are numbered, upwards from
// the highest in use. If the last function has 999700005, three unnumbered ones get 999700006 to
// 999700008.
void TBvDictSqlProgram::CalcTuttiIdHelp(const TBvSqlProgramKind& kind, TPersaConnector* connector, bool azzera)
{
    int running = azzera ? 0 : GetLastIDHelp(kind, connector);
    if (running == 0)
        running = kind.HelpLowest;
    for (auto& item : storedObjects<TBvDictSqlProgram>(connector, QString::fromLatin1(kind.ClassName)))
        if (azzera || item->Id_Help() == 0) {
            ++running;
            item->SetId_Help(azzera ? 0 : running);
            // Each object is stored on its own, so an exception part way ends the loop with the
            // earlier objects already stored.
            item->Store(TPersaConflictAction::caFail);
        }
}

void TBvDictSqlProgram::ClearComments()
{
    QString cleaned;
    // The description is set again only when CleanCommentText returns true.
    if (CleanCommentText(Desc(), cleaned, false, QStringLiteral("\\par")))
        SetDesc(cleaned);
}

QString TBvDictSqlProgram::GetCaption() const
{
    return LgName() + QLatin1Char('|') + Desc();
}

void TBvDictSqlProgram::BeforeStore()
{
    TBvPersaObject::BeforeStore();
    ClearComments();
    struct TDialect
    {
        // The two pointers are the object's own slots. File stays empty for a dialect that has
        // nothing to move, and the second loop uses that as its mark to skip.
        TPersaString* FileName;
        TPersaMemo* Inline;
        QString File;
        bool Write = false;
    };
    TDialect dialects[] = {{_MsSqlFileName, _MsSql, {}}, {_OracleFileName, _Oracle, {}},
                           {_Db2FileName, _Db2, {}}, {_IBFileName, _IB, {}}};
    // Every file is read and checked before any is written, so a refused
    // one leaves all files and memos as they were.
    for (TDialect& d : dialects) {
        // An empty memo means there is nothing to move, so a named file is never overwritten with
        // empty text.
        if (d.FileName->GetValue().isEmpty() || d.Inline->GetValue().isEmpty())
            continue;
        d.File = expandedFile(d.FileName->GetValue());
        // A file that already holds the memo's text is not rewritten, and its path is then not
        // checked for writing. The text is loaded with the same line setting as the content
        // getters use, so the comparison is against what they would return.
        d.Write = !FileExists(d.File) || LoadTextFile(d.File, Kind().CloseEveryLine) != d.Inline->GetValue();
        if (d.Write)
            CheckWritableDictPath(d.File, Connector(), LgName());
    }
    for (TDialect& d : dialects) {
        if (d.File.isEmpty())
            continue;
        if (d.Write) {
            try {
                WriteTextFile(d.Inline->GetValue(), d.File, true);
            } catch (const EInOutError&) {
                // File errors pass unchanged, while other exceptions are turned into one with the
                // file's path added, so callers see a single exception type for a failed write.
                throw;
            } catch (const Exception& e) {
                throw EInOutError(Format(QStringLiteral("%s (%s)"), {e.Message(), d.File}));
            }
        }
        // The memo is emptied also when the file was already equal. This comes after the write, so
        // if the write throws, the memo of that dialect still holds its text.
        d.Inline->SetValue(QString());
    }
}

// ---- Scripts -----------------------------------------------------------------------------------------------

TBvDictScriptType* TBvDictScript::ScriptType() const
{
    if (!_ScriptType->HasReference())
        return nullptr;
    // The value may be null even though a reference is set, and null is then returned. An object
    // of another class raises the invalid cast error, which is what makes the static cast below
    // valid.
    TPersaObject* object = _ScriptType->Value();
    if (object && !dynamic_cast<TBvDictScriptType*>(object))
        RaiseInvalidCast(*object, TBvDictScriptType::ClassInfo());
    return static_cast<TBvDictScriptType*>(object);
}

// The kind is part of the script's name, so changing it renames the script as soon as the object
// is known.
void TBvDictScript::SetScriptType(TBvDictScriptType* value)
{
    if (value == ScriptType())
        return;
    _ScriptType->SetValue(value);
    nameAfterKind();
}

void TBvDictScript::SetScriptObject(const QString& value)
{
    if (value.isEmpty())
        RaiseBvError(CAMPO_OBBLIGATORIO());
    if (value == ScriptObject())
        return;
    const TBvDictScriptType* type = ScriptType();
    // For these two kinds the script object must be an existing table. The lookup uses the
    // upper-case name, while the value is stored and reported as it was given.
    if (type && (type->Id() == QLatin1String("BCT") || type->Id() == QLatin1String("ACT"))) {
        // Table Ids are upper-case names.
        TPersaObjectPtr<TBvDictTable> table(TBvDictTable::Retrieve(UpperCase(value), false, false, Connector()));
        if (!table)
            throw EDatabaseError(Format(TABLE_NOT_FOUND(), {value}));
    }
    _ScriptObject->SetValue(value);
    nameAfterKind();
}

// The name needs both parts, so nothing happens until the kind and the object are set, in
// whichever order. Kind BCT with object CUSTOMERS gives BCT_CUSTOMERS.
void TBvDictScript::nameAfterKind()
{
    const TBvDictScriptType* type = ScriptType();
    if (!ScriptObject().isEmpty() && type)
        SetScLgName(JoinWithUnderscore(type->Id(), ScriptObject()));
}

// Replaces the base behaviour: the file gives the script object, not the name. The name follows
// through nameAfterKind once a kind is set, and an object already set is kept.
void TBvDictScript::FileNameWritten(const QString& value)
{
    if (ScriptObject().isEmpty() && !value.isEmpty())
        SetScriptObject(UpperCase(ExtractFileNameNoExt(value)));
}

// ---- Packages ----------------------------------------------------------------------------------------------

const TClassInfo& TBvDictPackage::ClassInfo()
{
    using C = TBvDictPackage;
    // SpecContent and BodyContent are published with getters alone and read the files, not the
    // _SpecContent and _BodyContent slots.
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictPackage")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_PaLgName", &C::_PaLgName)
                                     .Field("_Id_Help", &C::_Id_Help)
                                     .Field("_PaDesc", &C::_PaDesc)
                                     .Field("_SpecContent", &C::_SpecContent)
                                     .Field("_BodyContent", &C::_BodyContent)
                                     .Field("_SpecFileName", &C::_SpecFileName)
                                     .Field("_BodyFileName", &C::_BodyFileName)
                                     .Property("PaLgName", &C::PaLgName, &C::SetPaLgName)
                                     .Property("Id_Help", &C::Id_Help, &C::SetId_Help)
                                     .Property("PaDesc", &C::PaDesc, &C::SetPaDesc)
                                     .Property("SpecContent", &C::GetSpecContent)
                                     .Property("BodyContent", &C::GetBodyContent)
                                     .Property("SpecFileName", &C::SpecFileName, &C::SetSpecFileName)
                                     .Property("BodyFileName", &C::BodyFileName, &C::SetBodyFileName)
                                     .Property("InModule", &C::InModule));
    return info;
}

// Same order as in SetLgName: the name is checked first, then written together with the Id.
void TBvDictPackage::SetPaLgName(const QString& value)
{
    if (value.isEmpty())
        RaiseBvError(CAMPO_OBBLIGATORIO());
    const QString name = UpperCase(value);
    if (name == PaLgName())
        return;
    CheckAsBvError([&] { CheckPackageName(name); });
    TBvDictTable::VerificaDuplicazioneNome(Connector(), name, this);
    _PaLgName->SetValue(name);
    SetId(name);
}

void TBvDictPackage::SetId_Help(int value)
{
    checkHelpRange(value, PaLgName(), HelpLowest, HelpHighest);
    _Id_Help->SetValue(value);
}

void TBvDictPackage::SetSpecFileName(const QString& value)
{
    _SpecFileName->SetValue(value.isEmpty() ? value : CollapseFileNameMacros(value));
    if (value.isEmpty())
        return;
    // A package always takes its name from the file, even when it already has one, so setting
    // another file renames it and changes its Id.
    SetPaLgName(UpperCase(ExtractFileNameNoExt(value)));
    // The partner file is derived from the collapsed name, so it keeps the macros: orders.pks
    // gives orders.pkb. The slot is written directly because SetBodyFileName would in turn replace
    // the specification's name with one ending in .pks.
    _BodyFileName->SetValue(ChangeFileExt(SpecFileName(), QStringLiteral(".pkb")));
}

void TBvDictPackage::SetBodyFileName(const QString& value)
{
    _BodyFileName->SetValue(value.isEmpty() ? value : CollapseFileNameMacros(value));
    // Clearing one file leaves the other file and the package name in place.
    if (value.isEmpty())
        return;
    SetPaLgName(UpperCase(ExtractFileNameNoExt(value)));
    _SpecFileName->SetValue(ChangeFileExt(BodyFileName(), QStringLiteral(".pks")));
}

// A package has no inline text to fall back on: without a file name the result is empty, and a
// named file that is missing raises the error from externalText.
void TBvDictPackage::GetFileContent(bool header, QString& fileContent) const
{
    const QString stored = header ? SpecFileName() : BodyFileName();
    fileContent = stored.isEmpty() ? QString() : externalText(stored, false);
}

QString TBvDictPackage::GetSpecContent() const
{
    QString text;
    GetFileContent(true, text);
    return text;
}

QString TBvDictPackage::GetBodyContent() const
{
    QString text;
    GetFileContent(false, text);
    return text;
}

// The newest of three ages counts, so a change to either file is enough.
TDateTime TBvDictPackage::GetObjectFileAge(TXMLFilesAccessor* accessor, TDBType dbType)
{
    return qMax(TBvPersaObject::GetObjectFileAge(accessor, dbType),
                qMax(fileAge(SpecFileName()), fileAge(BodyFileName())));
}

int TBvDictPackage::GetLastIDHelp(TPersaConnector* connector)
{
    int last = 0;
    ForEachBvObject(connector, QStringLiteral("TBvDictPackage"), [&](TPersaObject* object) {
        if (auto* item = dynamic_cast<TBvDictPackage*>(object))
            last = qMax(last, item->Id_Help());
        return true;
    });
    return last;
}

void TBvDictPackage::CalcIdHelp()
{
    // A package keeps any number it already has.
    if (Id_Help() != 0)
        return;
    const int last = GetLastIDHelp(Connector());
    SetId_Help(last == 0 ? HelpLowest + 1 : last + 1);
}

void TBvDictPackage::CalcTuttiIdHelp(TPersaConnector* connector, bool azzera)
{
    // When resetting, the search for the highest number is skipped, as the running value is then
    // not used.
    int running = azzera ? 0 : GetLastIDHelp(connector);
    if (running == 0)
        running = HelpLowest;
    for (auto& item : storedObjects<TBvDictPackage>(connector, QStringLiteral("TBvDictPackage")))
        if (azzera || item->Id_Help() == 0) {
            ++running;
            item->SetId_Help(azzera ? 0 : running);
            item->Store(TPersaConflictAction::caFail);
        }
}

void TBvDictPackage::ClearComments()
{
    QString cleaned;
    if (CleanCommentText(PaDesc(), cleaned, false, QStringLiteral("\\par")))
        SetPaDesc(cleaned);
}

QString TBvDictPackage::GetCaption() const
{
    return PaLgName() + QLatin1Char('|') + PaDesc();
}

// Only the description is touched here. The package files are read by the getters and not written
// on saving.
void TBvDictPackage::BeforeStore()
{
    TBvPersaObject::BeforeStore();
    ClearComments();
}
