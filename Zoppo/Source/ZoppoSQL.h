#pragma once

#include "Variant.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class TParam;
class TParams;
class TQelDBCommand;
class TQelDBQuery;
class TQelNode;
class TZModel;
class TZModelField;
class TZRecord;
class TZViewField;
class TZViewTable;
class TZViewTableRecord;

// The marker for a table qualifier in metadata expressions and filters.
inline constexpr const char* ZSQLQualifierMarker = "{Q}";

// Every "{Q}" replaced by AQualifier and "." (deleted when AQualifier is
// empty).
QString ApplyQualification(const QString& AText, const QString& AQualifier);

// A table or column name of a model or view file as it goes into SQL text:
// a plain identifier (a letter, then letters, digits, "_" or "$") as
// it stands, anything else as a quoted identifier with its inner double
// quotes doubled. An empty name is the caller's error.
bool IsPlainSQLName(const QString& AName);
QString SQLName(const QString& AName);

// The pieces of an SQL fragment as far as record placeholders go: SQL text
// (comments and quoted identifiers included), single-quoted literals (their
// text with the quotes, an unterminated one running to the end) and
// placeholders ("{" name "}" outside literals, identifiers and comments).
// Joining the pieces' texts gives the fragment back.
enum class TZSQLPieceKind { spText, spLiteral, spPlaceholder };

struct TZSQLPiece
{
    TZSQLPieceKind Kind;
    QString Text;
};

QList<TZSQLPiece> SplitSQLFragment(const QString& AFragment);
// A literal piece that ends with its closing quote.
bool IsCompleteSQLLiteral(const QString& ALiteral);
// The text of a literal piece without its quotes, doubled quotes undone;
// an unterminated literal gives an empty text.
QString SQLLiteralValue(const QString& ALiteral);

// Writes the statements with which the framework reads and writes the tables
// of data views. Table and column names of the models and views are written
// as names (see SQLName); values never go into the text: they travel as
// parameters of the query or command. Metadata expressions, filters and
// sortings, and the AFilter and AOrderBy texts of the callers, are trusted
// SQL text of the application and are written as they stand; a record
// placeholder inside them ("{Field}", "{MasterRecord.Field}") becomes a
// parameter.
class TZSQLBuilder
{
public:
    using TProc = std::function<void(TZSQLBuilder* ABuilder)>;

    // A builder for AProc, destroyed afterwards (also when AProc fails).
    static void CreateAndExecute(const TProc& AProc);

    // A page of the view table's rows (AFrom rows skipped, AFor rows, 0 for
    // all). AMasterValues holds the master's key values of a detail table.
    void BuildSelectQuery(TZViewTable* AViewTable, const QString& AFilter, const QString& AOrderBy,
                          TQelDBQuery* ADBQuery, TQelNode* AMasterValues, int AFrom, int AFor);
    void BuildCountQuery(TZViewTable* AViewTable, const QString& AFilter, TQelDBQuery* ADBQuery,
                         TQelNode* AMasterValues);
    // One row by key: AKeyValues is an array indexed from 0 in key order (a
    // single key may also be given as a plain value).
    void BuildSingletonSelectQuery(TZViewTable* AViewTable, TQelDBQuery* ADBQuery, const Variant& AKeyValues);
    void BuildSingletonSelectQuery(TZModel* AModel, TQelDBQuery* ADBQuery, const Variant& AKeyValues);
    // The derived fields of a reference for the referenced row whose key is
    // AKeyValues (several key values joined with the multi-field separator);
    // false, and the query left as it was, when the number of values does
    // not match the key.
    bool BuildDerivedSelectQuery(TZViewField* AViewField, TQelDBQuery* ADBQuery, const QString& AKeyValues);
    // The rows a reference's lookup offers; ASearchString is compared with
    // the caption as a parameter.
    void BuildLookupSelectStatement(TZViewField* AViewField, TQelDBQuery* ADBQuery, const QString& ASearchString,
                                    TZRecord* ARecord);
    QString GetSortClause(TZViewField* AViewField, bool AIsDescending);

    // Data commands for one record of a view table.
    void BuildInsertCommand(TQelDBCommand* ADBCommand, TZViewTableRecord* ARecord);
    void BuildUpdateCommand(TQelDBCommand* ADBCommand, TZViewTableRecord* ARecord);
    void BuildDeleteCommand(TQelDBCommand* ADBCommand, TZViewTableRecord* ARecord);

    // A metadata fragment with the record's placeholders turned into
    // parameters: a bare placeholder becomes a parameter holding the field's
    // value; a single-quoted literal holding placeholders becomes one
    // parameter whose value is the literal's text with the values put in.
    // The parameters are added to AParams (named "ZP1", "ZP2", ... in the
    // order of the builder's statement); a text value's marker is a cast to
    // the value's own length, so a value longer than the column it is
    // compared with finds nothing instead of failing.
    QString ParameterizePlaceholders(const QString& AFragment, TZRecord* ARecord, TParams* AParams);

private:
    // The parameter a statement refers to by name and where its value comes
    // from.
    struct TParamSource
    {
        QString ParamName;
        QString SourceName;
    };

    void Reset();
    void PrepareStatement(TQelDBCommand* ACommand);
    void SetStatement(TQelDBCommand* ACommand, const QString& AText);
    QString AddParam(TParams* AParams, const QString& ASourceName);
    QString NewParamName();
    // ":" and the name; a text value's marker carries the value's length.
    static QString ParamMarker(TParam* AParam);
    void AssignKeyValues(TQelDBCommand* ACommand, const Variant& AKeyValues);

    QString TableName(TZModel* AModel);
    QString ColumnName(TZModelField* AField);
    QString MainTableName();

    void AddSelectTerm(const QString& ATerm);
    void AddViewTableSelectTerms();
    void AddReferenceFieldTerms(TZViewField* AViewField);
    QString GetFromClause();
    QString GetJoinClause(TZModelField* AField);
    QString GetWhereClause(const QString& AFilter, TQelDBQuery* ADBQuery);
    QString GetKeyWhereClause(TZModel* AModel, TQelDBCommand* ADBCommand);
    void AssignMasterValues(TZViewTable* AViewTable, TQelDBQuery* ADBQuery, TQelNode* AMasterValues);
    void AddFilterByConditions(TZViewField* AViewField, TQelDBQuery* ADBQuery, TZRecord* ARecord);
    QString ViewFieldSelectTerm(TZViewField* AViewField);
    QString ViewFieldQualifiedDBName(TZViewField* AViewField);
    QString RecordKeyCondition(TZViewTableRecord* ARecord, TQelDBCommand* ADBCommand);
    void AssignRecordValues(TQelDBCommand* ADBCommand, TZRecord* ARecord);

    QList<TZModelField*> FUsedReferenceFields;
    QString FSelectTerms;
    TZViewTable* FViewTable = nullptr;
    TZModel* FModel = nullptr;
    QList<TParamSource> FParamSources;
    int FParamCounter = 0;
};

// The key fields of a model in key order (sub-fields of a reference in its
// place).
QList<TZModelField*> ZModelKeyFields(TZModel* AModel);
