#pragma once

// The relational layer: the translation of a PQL command into one SQL SELECT
// over the tables in which the framework stores classes. Concrete stores
// (the XML-file store among them) derive their translator from
// TPersaRelationalTranslator.

#include "PersaCommand.h"
#include "PersaTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TPersaClassMetadata;
class TPersaAttributeMetadata;
class TPersaTextWriter;

// One joined table: a dot-separated chain of table names from the class
// table to the table of an attribute, with the conditions that join it.
class TPersaTablePath
{
public:
    explicit TPersaTablePath(const QString& name) : FName(name) {}

    const QString& Name() const { return FName; }
    const QStringList& JoinClauses() const { return FJoinClauses; }
    int Count() const { return int(FJoinClauses.size()); }
    QString GetJoinClause(int index) const { return FJoinClauses.at(index); }
    bool IsOuterJoin() const { return FIsOuterJoin; }
    void SetIsOuterJoin(bool value) { FIsOuterJoin = value; }
    // Unless the list holds the clause already (ignoring case).
    void AddJoinClause(const QString& joinClause);

private:
    QStringList FJoinClauses;
    bool FIsOuterJoin = false;
    QString FName;
};

class TPersaTablePathList
{
public:
    int Count() const { return int(FPaths.size()); }
    TPersaTablePath* GetPath(int index) const { return FPaths.at(index).get(); }
    // Exact and case-sensitive; -1 when absent.
    int IndexOfName(const QString& tablePathName) const;
    // The existing index, or a new path at the end.
    int Add(const QString& tablePathName);
    // Adds the path when needed, then the clause; the last call decides
    // whether the path is an outer join.
    void AddJoinClause(const QString& tablePathName, const QString& joinClause, bool isOuterJoin);

private:
    std::vector<std::unique_ptr<TPersaTablePath>> FPaths;
};

// What resolving an attribute path gives.
struct TPersaResolvedPath
{
    QString TablePath;
    QString FieldName;
    TPersaAttributeMetadata* Metadata = nullptr;
};

// The tables, joins and implicit criteria of one statement (the command or
// an EXISTS subquery).
class TPersaTranslationContext
{
public:
    // `statement` is a TPersaPQLCommand or a TPersaPQLSubquery with a class
    // reference. Registers itself with `parentContext`, which owns it.
    TPersaTranslationContext(const TPersaPQLObject* statement, bool useStdFields, QChar quote,
                             const QString& delimiters, TPersaDataType idDataType,
                             TPersaLoadMode requestedLoadMode, TPersaTranslationContext* parentContext = nullptr);
    ~TPersaTranslationContext();
    TPersaTranslationContext(const TPersaTranslationContext&) = delete;
    TPersaTranslationContext& operator=(const TPersaTranslationContext&) = delete;

    TPersaTranslationContext* CreateChildContext(const TPersaPQLObject* statement);
    void AddChildContext(TPersaTranslationContext* child);
    TPersaTranslationContext* ChildContext(int index) const { return FChildContexts.at(index).get(); }
    TPersaTranslationContext* GetChildContext(int index) const { return ChildContext(index); }
    int ChildContextCount() const { return int(FChildContexts.size()); }
    int IndexOfChildContext(const TPersaTranslationContext* child) const;
    bool HasParentContext() const { return FParentContext != nullptr; }
    TPersaTranslationContext* ParentContext() const { return FParentContext; }
    // Depth first, in list order; nullptr when absent.
    TPersaTranslationContext* GetSubqueryContext(const TPersaPQLSubquery* subQuery) const;
    int ChildContextIndex() const;
    int ChildContextLevel() const;

    const TPersaPQLClassRef* ClassRef() const { return FClassRef; }
    const TPersaPQLSpecifier* Specifier() const { return FSpecifier; }
    const TPersaPQLObject* Statement() const { return FStatement; }
    const QString& ObjectClassName() const { return FObjectClassName; }
    TPersaClassMetadata* ObjectClassMetadata() const { return FObjectClassMetadata; }
    QChar Quote() const { return FQuote; }
    const QString& Delimiters() const { return FDelimiters; }
    TPersaDataType IdDataType() const { return FIdDataType; }
    TPersaLoadMode RequestedBurstLoadMode() const { return FRequestedLoadMode; }
    TPersaLoadMode ActualLoadMode() const { return FActualLoadMode; }
    const QString& TableWithNoLockDirective() const { return FTableWithNoLockDirective; }
    void SetTableWithNoLockDirective(const QString& value) { FTableWithNoLockDirective = value; }
    bool UseStdFields() const { return FUseStdFields; }

    int CriteriaCount() const { return int(FCriteriaList.size()); }
    QString Criterias(int index) const { return FCriteriaList.at(index); }
    int TablePathCount() const { return FTablePathList ? FTablePathList->Count() : 0; }
    QString TablePaths(int index) const { return TablePathList().GetPath(index)->Name(); }
    QString TablePathAliases(int index) const { return GetTablePathAliases(index); }
    TPersaTablePathList& TablePathList() const;
    QString ClassTablePath() const { return TablePaths(0); }
    QString TableName() const;
    QString TableAlias() const { return GetTablePathAlias(TableName()); }

    TPersaAttributeMetadata* FindAttributeMetadata(const QString& pathText) const;
    // EPersaError "Table path %s non trovato" when the list does not hold it.
    QString GetTablePathAlias(const QString& tablePath) const;
    QString GetTablePathAliases(int index) const;
    QString Qualify(const QString& tablePath, const QString& fieldName) const;
    QString QualifyPath(const QString& pathText) const;
    TPersaResolvedPath ResolvePath(const QString& pathText) const;
    QString QuoteString(const QString& str) const;
    // The identifier enclosed in the delimiters.
    QString Delimit(const QString& identifier) const;
    bool WriteCriterias(TPersaTextWriter& writer, bool includeWhere) const;
    void WriteTables(TPersaTextWriter& writer) const;
    void Clear();

private:
    void Initialize();
    void AddCriteria(const QString& criteria);
    bool IsBurst() const;

    std::vector<std::unique_ptr<TPersaTranslationContext>> FChildContexts;
    const TPersaPQLClassRef* FClassRef = nullptr;
    QStringList FCriteriaList;
    QString FDelimiters;
    QString FObjectClassName;
    TPersaClassMetadata* FObjectClassMetadata = nullptr;
    QChar FQuote;
    const TPersaPQLSpecifier* FSpecifier = nullptr;
    const TPersaPQLObject* FStatement;
    mutable std::unique_ptr<TPersaTablePathList> FTablePathList;
    TPersaTranslationContext* FParentContext;
    TPersaDataType FIdDataType;
    TPersaLoadMode FRequestedLoadMode;
    TPersaLoadMode FActualLoadMode = TPersaLoadMode::lmKeysFirst;
    QString FTableWithNoLockDirective;
    bool FUseStdFields;
};

// Writes a PQL command as one SQL SELECT. The store's settings (standard
// fields, quote, delimiters, wildcard, id data type, no-lock hint) come
// through the virtual Get... operations; the defaults are those of a query
// without connector.
class TPersaRelationalTranslator : public TPersaPQLTranslator
{
    TAVORIN_CLASS_INFO

public:
    TPersaRelationalTranslator();
    ~TPersaRelationalTranslator() override;

    TPersaTranslationContext* Context() const { return FContext.get(); }

    bool TranslateKeyword(const QString& keyword, TPersaPQLStatementWriter& writer) override;
    bool TranslateObject(const TPersaPQLObject* object, TPersaPQLStatementWriter& writer) override;
    void WriteUsingCondition(const TPersaPQLSubquery& subquery, TPersaPQLStatementWriter& writer) override;

    virtual QString GetDelimiters() const;
    virtual QChar GetQuote() const;
    virtual QString GetWildcard() const;
    virtual bool IncludeOrderFields() const;
    virtual TPersaClassMetadata* GetObjectClassMetadata() const;
    virtual bool TranslateClassRef(const TPersaPQLClassRef* classRef, TPersaPQLStatementWriter& writer);
    virtual bool TranslateClause(const TPersaPQLClause* clause, TPersaPQLStatementWriter& writer);
    virtual bool TranslateConstant(const TPersaPQLConstant* constant, TPersaPQLStatementWriter& writer);
    virtual bool TranslateFunction(const TPersaPQLFunction* function, TPersaPQLStatementWriter& writer);
    virtual bool TranslateSubqueryFunction(const TPersaPQLSubqueryFunction* function, TPersaPQLStatementWriter& writer);
    virtual bool TranslateFunctionName(const TPersaPQLFunction* function, TPersaPQLStatementWriter& writer);
    virtual bool TranslateSubqueryFunctionName(const TPersaPQLSubqueryFunction* function,
                                               TPersaPQLStatementWriter& writer);
    virtual bool TranslatePath(const TPersaPQLPath* path, TPersaPQLStatementWriter& writer);
    virtual bool TranslateSpecifier(const TPersaPQLSpecifier* specifier, TPersaPQLStatementWriter& writer);

    // The broker's and connector's settings.
    virtual bool GetUseStdFields() const;
    virtual TPersaDataType GetIdDataType() const;
    virtual QString GetNoLockDirective() const;

protected:
    void BeforeTranslate() override;
    void Clear() override;
    TPersaPQLCommand* CreateCommand() override;
    QString GetResultClassName() const override;

    // The context of the nearest enclosing subquery, else the command's.
    TPersaTranslationContext* ContextOf(const TPersaPQLObject* node) const;

private:
    std::unique_ptr<TPersaTranslationContext> FContext;
};

// Two path texts joined with "."; the text after the last "."; "Class" or
// "Id" in any case.
QString PersaJoinPath(const QString& path1, const QString& path2);
QString PersaLastPathPart(const QString& path);
bool PersaIsClassOrId(const QString& text);
// Every node of `objectClass` under `root` (root excluded), depth first in
// child order, not descending into nodes whose exact class is in `skip`.
QList<const TPersaPQLObject*> CollectObjects(const TPersaPQLObject* root, const TClassInfo& objectClass,
                                             const QList<const TClassInfo*>& skip = {});
