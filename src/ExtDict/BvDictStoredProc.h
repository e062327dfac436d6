#pragma once

// SQL program objects of the external dictionary, one stored object per
// file: stored procedures, scripts, functions and packages, and the stored
// lookup of script kinds.
//
// Stored procedures, scripts and functions are one family: the same
// attributes under the prefixes "Sp", "Sc" and "Fn", the same operations,
// and the few differences held in one table (TBvSqlProgramKind). Each
// dialect's SQL lives inline, in a memo, or in an external file whose name
// the object stores with path macros; on store, inline text of a dialect
// that has a file goes to that file and the memo is emptied.

#include "BvPersaObject.h"
#include "PersaAttribute.h"
#include "PersaBlob.h"
#include "PersaComplex.h"

class TBvDictSqlProgram;
class TBvDictTable;

// The kinds of script; "BCT" and "ACT" bind a script to a table.
class TBvDictScriptType : public TBvPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TBvDictScriptType(TPersaConnector* connector = nullptr) : TBvPersaObject(connector) {}
    static TBvDictScriptType* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                                       TPersaConnector* connector = nullptr,
                                       TPersaAbstractObjectData* objectData = nullptr);

    TPersaString* _Descriz = nullptr;

    QString Descriz() const { return _Descriz->GetValue(); }
    void SetDescriz(const QString& value) { _Descriz->SetValue(value); }
};

// What sets one kind of the family apart from the others.
struct TBvSqlProgramKind
{
    const char* ClassName;
    // Of the name, description, alias and inline SQL attributes.
    const char* Prefix;
    // The Firebird file name attribute ("IBFileName" or "IbFileName").
    const char* IBFileNameAttribute;
    int HelpLowest;
    int HelpHighest;
    // CalcIdHelp gives a new number even to a numbered object.
    bool AlwaysRenumber;
    // External files are read with every line closed by CR LF.
    bool CloseEveryLine;
    // Raises Exception for a name the kind does not accept.
    void (*CheckName)(const QString& name);
};

extern const TBvSqlProgramKind StoredProcKind;
extern const TBvSqlProgramKind ScriptKind;
extern const TBvSqlProgramKind FunctionKind;

// The shared implementation of the family; each class publishes the
// attributes under its own prefix.
class TBvDictSqlProgram : public TBvPersaObject
{
public:
    explicit TBvDictSqlProgram(TPersaConnector* connector = nullptr) : TBvPersaObject(connector) {}

    virtual const TBvSqlProgramKind& Kind() const = 0;

    TPersaString* _LgName = nullptr;
    TPersaInteger* _Id_Help = nullptr;
    TPersaString* _Desc = nullptr;
    TPersaString* _LgAls = nullptr;
    TPersaMemo* _MsSql = nullptr;
    TPersaMemo* _Oracle = nullptr;
    TPersaMemo* _Db2 = nullptr;
    TPersaMemo* _IB = nullptr;
    TPersaString* _MsSqlFileName = nullptr;
    TPersaString* _OracleFileName = nullptr;
    TPersaString* _IBFileName = nullptr;
    TPersaString* _Db2FileName = nullptr;

    QString LgName() const { return _LgName->GetValue(); }
    // Upper-cased, checked by the kind's name check and the dictionary-wide
    // duplicate check, then stored and made the object's Id.
    void SetLgName(const QString& value);
    int Id_Help() const { return _Id_Help->GetValue(); }
    // A value other than 0 must lie in the kind's range.
    void SetId_Help(int value);
    QString Desc() const { return _Desc->GetValue(); }
    void SetDesc(const QString& value) { _Desc->SetValue(value); }
    QString LgAls() const { return _LgAls->GetValue(); }
    void SetLgAls(const QString& value);
    QString MsSql() const { return _MsSql->GetValue(); }
    void SetMsSql(const QString& value) { _MsSql->SetValue(value); }
    QString Oracle() const { return _Oracle->GetValue(); }
    void SetOracle(const QString& value) { _Oracle->SetValue(value); }
    QString Db2() const { return _Db2->GetValue(); }
    void SetDb2(const QString& value) { _Db2->SetValue(value); }
    QString IB() const { return _IB->GetValue(); }
    void SetIB(const QString& value) { _IB->SetValue(value); }
    // File names are stored with path macros, then the naming hook runs.
    QString MsSqlFileName() const { return _MsSqlFileName->GetValue(); }
    void SetMsSqlFileName(const QString& value) { setFileName(_MsSqlFileName, value); }
    QString OracleFileName() const { return _OracleFileName->GetValue(); }
    void SetOracleFileName(const QString& value) { setFileName(_OracleFileName, value); }
    QString IBFileName() const { return _IBFileName->GetValue(); }
    void SetIBFileName(const QString& value) { setFileName(_IBFileName, value); }
    QString Db2FileName() const { return _Db2FileName->GetValue(); }
    void SetDb2FileName(const QString& value) { setFileName(_Db2FileName, value); }

    // The dialect's SQL: the external file's text when a file is named
    // (EInOutError FILE_NOT_FOUND with the expanded name when it is
    // missing), else the inline text.
    QString GetMsSqlContent() const;
    QString GetOracleContent() const;
    QString GetDb2Content() const;
    QString GetIbContent() const;
    void SetMsSqlContent(const QString& value) { SetMsSql(value); }
    void SetOracleContent(const QString& value) { SetOracle(value); }
    void SetDb2Content(const QString& value) { SetDb2(value); }
    void SetIbContent(const QString& value) { SetIB(value); }
    // By dialect; empty for TDbUNKNOW.
    QString GetContent(TDBType dbType) const;
    QString GetFileName(TDBType dbType) const;
    bool GetIsExternal() const;
    // Whether some module lists the object (reads every module).
    bool InModule() const;

    // Age of the dialect's external file (Firebird, Oracle, DB2, and the
    // MS SQL file for every other value); 0 without one.
    TDateTime GetSqlFileAge(TDBType dbType) const;
    // The later of the object file's and the dialect's SQL file's age.
    TDateTime GetObjectFileAge(TXMLFilesAccessor* accessor, TDBType dbType) override;

    void CalcIdHelp();
    void ClearComments();
    QString GetCaption() const override;

    // Highest help number of the kind's stored objects, 0 without any.
    static int GetLastIDHelp(const TBvSqlProgramKind& kind, TPersaConnector* connector);
    // Numbers every unnumbered object of the kind (with `azzera`, zeroes
    // every number) and stores each.
    static void CalcTuttiIdHelp(const TBvSqlProgramKind& kind, TPersaConnector* connector, bool azzera);

protected:
    void BeforeStore() override;
    // After a file-name write, with the value as written: a nameless
    // object takes the file's base name.
    virtual void FileNameWritten(const QString& value);

private:
    void setFileName(TPersaString* attribute, const QString& value);
};

class TBvDictStoredProc : public TBvDictSqlProgram
{
    TAVORIN_CLASS_INFO

public:
    explicit TBvDictStoredProc(TPersaConnector* connector = nullptr) : TBvDictSqlProgram(connector) {}
    static TBvDictStoredProc* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                                       TPersaConnector* connector = nullptr,
                                       TPersaAbstractObjectData* objectData = nullptr);
    const TBvSqlProgramKind& Kind() const override { return StoredProcKind; }

    static int GetLastIDHelp(TPersaConnector* connector) { return TBvDictSqlProgram::GetLastIDHelp(StoredProcKind, connector); }
    static void CalcTuttiIdHelp(TPersaConnector* connector, bool azzera)
    {
        TBvDictSqlProgram::CalcTuttiIdHelp(StoredProcKind, connector, azzera);
    }

    QString SpLgName() const { return LgName(); }
    void SetSpLgName(const QString& value) { SetLgName(value); }
    QString SpDesc() const { return Desc(); }
    void SetSpDesc(const QString& value) { SetDesc(value); }
    QString SpLgAls() const { return LgAls(); }
    void SetSpLgAls(const QString& value) { SetLgAls(value); }
    QString SpMsSql() const { return MsSql(); }
    void SetSpMsSql(const QString& value) { SetMsSql(value); }
    QString SpOracle() const { return Oracle(); }
    void SetSpOracle(const QString& value) { SetOracle(value); }
    QString SpDb2() const { return Db2(); }
    void SetSpDb2(const QString& value) { SetDb2(value); }
    QString SpIB() const { return IB(); }
    void SetSpIB(const QString& value) { SetIB(value); }

    QString GetSpContent(TDBType dbType) const { return GetContent(dbType); }
    QString GetSPFileName(TDBType dbType) const { return GetFileName(dbType); }

    // Where the generated procedures were last written.
    QString LastSavedPath;

    // Generates the check, store or apply procedure of `forTable` for the
    // dialect from the SQL template `layoutName` + dialect name and places
    // it in the dialect's file or memo (AggiornaSpStoreCheck.cpp). Whether
    // the procedure's text or file name changed.
    bool AggiornaSpStoreCheck(TDBType dbType, TBvDictTable* forTable, const QString& tableName,
                              const QString& fieldUsed, const QString& spName, const QString& spCheckName,
                              const QString& layoutName, const TGetFileNameEvent& onGetSpFileName, TSpType spType);
};

class TBvDictScript : public TBvDictSqlProgram
{
    TAVORIN_CLASS_INFO

public:
    explicit TBvDictScript(TPersaConnector* connector = nullptr) : TBvDictSqlProgram(connector) {}
    static TBvDictScript* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                                   TPersaConnector* connector = nullptr,
                                   TPersaAbstractObjectData* objectData = nullptr);
    const TBvSqlProgramKind& Kind() const override { return ScriptKind; }

    static int GetLastIDHelp(TPersaConnector* connector) { return TBvDictSqlProgram::GetLastIDHelp(ScriptKind, connector); }
    static void CalcTuttiIdHelp(TPersaConnector* connector, bool azzera)
    {
        TBvDictSqlProgram::CalcTuttiIdHelp(ScriptKind, connector, azzera);
    }

    TPersaReference* _ScriptType = nullptr;
    TPersaString* _ScriptObject = nullptr;

    QString ScLgName() const { return LgName(); }
    void SetScLgName(const QString& value) { SetLgName(value); }
    QString ScDesc() const { return Desc(); }
    void SetScDesc(const QString& value) { SetDesc(value); }
    QString ScLgAls() const { return LgAls(); }
    void SetScLgAls(const QString& value) { SetLgAls(value); }
    QString ScMsSql() const { return MsSql(); }
    void SetScMsSql(const QString& value) { SetMsSql(value); }
    QString ScOracle() const { return Oracle(); }
    void SetScOracle(const QString& value) { SetOracle(value); }
    QString ScDb2() const { return Db2(); }
    void SetScDb2(const QString& value) { SetDb2(value); }
    QString ScIB() const { return IB(); }
    void SetScIB(const QString& value) { SetIB(value); }

    TBvDictScriptType* ScriptType() const;
    // A changed kind is stored, then the script is named after it.
    void SetScriptType(TBvDictScriptType* value);
    QString ScriptObject() const { return _ScriptObject->GetValue(); }
    // Required; for the kinds "BCT" and "ACT" the name of a table of the
    // external dictionary (EDatabaseError TABLE_NOT_FOUND otherwise).
    void SetScriptObject(const QString& value);

    TDateTime GetScriptFileAge(TDBType dbType) const { return GetSqlFileAge(dbType); }

protected:
    void FileNameWritten(const QString& value) override;

private:
    // The name becomes the kind's Id, "_" and the script object.
    void nameAfterKind();
};

class TBvDictFunction : public TBvDictSqlProgram
{
    TAVORIN_CLASS_INFO

public:
    explicit TBvDictFunction(TPersaConnector* connector = nullptr) : TBvDictSqlProgram(connector) {}
    const TBvSqlProgramKind& Kind() const override { return FunctionKind; }

    static int GetLastIDHelp(TPersaConnector* connector) { return TBvDictSqlProgram::GetLastIDHelp(FunctionKind, connector); }
    static void CalcTuttiIdHelp(TPersaConnector* connector, bool azzera)
    {
        TBvDictSqlProgram::CalcTuttiIdHelp(FunctionKind, connector, azzera);
    }

    QString FnLgName() const { return LgName(); }
    void SetFnLgName(const QString& value) { SetLgName(value); }
    QString FnDesc() const { return Desc(); }
    void SetFnDesc(const QString& value) { SetDesc(value); }
    QString FnLgAls() const { return LgAls(); }
    void SetFnLgAls(const QString& value) { SetLgAls(value); }
    QString FnMsSql() const { return MsSql(); }
    void SetFnMsSql(const QString& value) { SetMsSql(value); }
    QString FnOracle() const { return Oracle(); }
    void SetFnOracle(const QString& value) { SetOracle(value); }
    QString FnDb2() const { return Db2(); }
    void SetFnDb2(const QString& value) { SetDb2(value); }
    QString FnIB() const { return IB(); }
    void SetFnIB(const QString& value) { SetIB(value); }
    QString IbFileName() const { return IBFileName(); }
    void SetIbFileName(const QString& value) { SetIBFileName(value); }

    QString GetFnContent(TDBType dbType) const { return GetContent(dbType); }
    QString GetFnFileName(TDBType dbType) const { return GetFileName(dbType); }
};

// An Oracle-style package: a package header file (".pks") and a body file
// (".pkb") named together.
class TBvDictPackage : public TBvPersaObject
{
    TAVORIN_CLASS_INFO

public:
    static constexpr int HelpLowest = 999400000;
    static constexpr int HelpHighest = 999499999;

    explicit TBvDictPackage(TPersaConnector* connector = nullptr) : TBvPersaObject(connector) {}

    TPersaString* _PaLgName = nullptr;
    TPersaInteger* _Id_Help = nullptr;
    TPersaString* _PaDesc = nullptr;
    TPersaMemo* _SpecContent = nullptr;
    TPersaMemo* _BodyContent = nullptr;
    TPersaString* _SpecFileName = nullptr;
    TPersaString* _BodyFileName = nullptr;

    QString PaLgName() const { return _PaLgName->GetValue(); }
    void SetPaLgName(const QString& value);
    int Id_Help() const { return _Id_Help->GetValue(); }
    void SetId_Help(int value);
    QString PaDesc() const { return _PaDesc->GetValue(); }
    void SetPaDesc(const QString& value) { _PaDesc->SetValue(value); }
    QString SpecFileName() const { return _SpecFileName->GetValue(); }
    // Names the package after the file and the body file after it.
    void SetSpecFileName(const QString& value);
    QString BodyFileName() const { return _BodyFileName->GetValue(); }
    void SetBodyFileName(const QString& value);

    // The text of the header and body files (EInOutError
    // FILE_NOT_FOUND with the expanded name when a named file is missing);
    // empty without a file name.
    QString GetSpecContent() const;
    QString GetBodyContent() const;
    void GetFileContent(bool header, QString& fileContent) const;
    // Whether some module lists the package (reads every module).
    bool InModule() const;

    TDateTime GetObjectFileAge(TXMLFilesAccessor* accessor, TDBType dbType) override;

    static int GetLastIDHelp(TPersaConnector* connector);
    // Numbers only an unnumbered package.
    void CalcIdHelp();
    static void CalcTuttiIdHelp(TPersaConnector* connector, bool azzera);
    void ClearComments();
    QString GetCaption() const override;

protected:
    void BeforeStore() override;
};
