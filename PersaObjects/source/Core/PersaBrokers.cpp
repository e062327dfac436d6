/*
 * Turns parsed object queries into SQL over the tables that classes are mapped to, and moves
 * single objects to and from those tables. TranslateCommand creates a translator, which first
 * builds a context that resolves paths, numbers table aliases and gathers joins and criteria; the
 * Translate methods then write from it. A subquery gets its child context just before it is
 * written, because its aliases and its USING condition depend on it. The broker runs an object's
 * root map first, then the others, through resolvers. Statement cache and connectors rely on free
 * notifications to forget components destroyed elsewhere.
 */
#include "PersaBrokers.h"

#include "PersaCache.h"
#include "PersaMetadata.h"
#include "PersaObject.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaAttribute.h"
#include "PersaStreamable.h"
#include "PersaTextFiler.h"
#include "PersaUtils.h"

#include "CustomConnection.h"
#include "DataSet.h"
#include "Reflection.h"
#include "StringList.h"
#include "Streams.h"
#include "Strings.h"

#include <algorithm>

namespace {

bool isBurstMode(TPersaLoadMode mode)
{
    return mode == TPersaLoadMode::lmPartialBurst || mode == TPersaLoadMode::lmFullBurst;
}

// Anything that is not "Class" comes back as "Id", so callers check with PersaIsClassOrId first.
// The fixed spelling matters because the result becomes a column name.
QString canonicalClassOrId(const QString& text)
{
    return SameText(text, QStringLiteral("Class")) ? QStringLiteral("Class") : QStringLiteral("Id");
}

QString pathText(const TPersaPQLPath& path)
{
    QStringList parts;
    for (int i = 0; i < path.AttributeCount(); ++i)
        parts.append(path.Attributes(i));
    return parts.join(QLatin1Char('.'));
}

// Null counts as no element. TranslatePath relies on this, since a bare Id or Class resolves
// without metadata.
bool isElement(const TPersaAttributeMetadata* metadata)
{
    return metadata
           && (metadata->AttributeType() == TPersaAttributeType::atPart
               || metadata->AttributeType() == TPersaAttributeType::atReference);
}

// Unlike isElement, this reads the metadata at once, so it must not be null.
bool isContainer(const TPersaAttributeMetadata* metadata)
{
    return metadata->AttributeType() == TPersaAttributeType::atParts
           || metadata->AttributeType() == TPersaAttributeType::atReferences;
}

// The statement's own class reference, specifier and clause.
const TPersaPQLClassRef* classRefOf(const TPersaPQLObject* statement)
{
    if (auto* command = dynamic_cast<const TPersaPQLCommand*>(statement))
        return command->ClassRef();
    if (auto* subquery = dynamic_cast<const TPersaPQLSubquery*>(statement))
        return subquery->ClassRef();
    return nullptr;
}

const TPersaPQLSpecifier* specifierOf(const TPersaPQLObject* statement)
{
    if (auto* command = dynamic_cast<const TPersaPQLCommand*>(statement))
        return command->Specifier();
    if (auto* subquery = dynamic_cast<const TPersaPQLSubquery*>(statement))
        return subquery->Specifier();
    return nullptr;
}

const TPersaPQLClause* clauseOf(const TPersaPQLObject* statement)
{
    if (auto* command = dynamic_cast<const TPersaPQLCommand*>(statement))
        return command->Clause();
    if (auto* subquery = dynamic_cast<const TPersaPQLSubquery*>(statement))
        return subquery->Clause();
    return nullptr;
}

// A quoted constant as the reader gives it: closed by its quote, or cut
// short by the end of the text.
bool isClosedQuotedText(const QString& text)
{
    // front() needs a non-empty text; the caller comes here only after it has seen a leading
    // quote.
    const QChar quote = text.front();
    int i = 1;
    while (i < text.size()) {
        if (text[i] != quote) {
            ++i;
            continue;
        }
        // A doubled quote stands for one quote inside the text. In 'a''b' the pair at positions 2
        // and 3 is skipped and the quote at 5 is the last character, so the text is closed; in
        // 'a'b the quote at 2 is followed by more, so it is not.
        if (i + 1 < text.size() && text[i + 1] == quote) {
            i += 2;
            continue;
        }
        return i == text.size() - 1;
    }
    return false;
}

// A parameter name that every engine's parameter syntax reads as one word.
bool isParameterWord(const QString& name)
{
    if (name.isEmpty())
        return false;
    // Only ASCII letters, digits and the underscore pass. A letter such as "é" is refused although
    // Unicode counts it as one, and a digit may stand first.
    for (QChar ch : name)
        if (!((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch == u'_'))
            return false;
    return true;
}

bool isStatement(const TPersaPQLObject* node)
{
    return dynamic_cast<const TPersaPQLCommand*>(node) || dynamic_cast<const TPersaPQLSubquery*>(node);
}

// The node is the command, or a direct child of the command or of a subquery.
bool belongsToStatement(const TPersaPQLObject* node)
{
    // The command passes by its own type, before its owner is looked at. A null owner is no
    // statement, because dynamic_cast of null gives null.
    return dynamic_cast<const TPersaPQLCommand*>(node) || isStatement(node->Owner());
}

// Goes depth first and appends a node before its descendants. The start node itself is not tested.
// `skip` is matched against a child's exact class and only stops the descent: a skipped child can
// still be appended itself.
void collect(const TPersaPQLObject* node, const TClassInfo& objectClass, const QList<const TClassInfo*>& skip,
             QList<const TPersaPQLObject*>& result)
{
    for (int i = 0; i < node->ObjectCount(); ++i) {
        const TPersaPQLObject* child = node->Objects(i);
        if (child->InheritsFrom(objectClass))
            result.append(child);
        if (!skip.contains(&child->ClassType()))
            collect(child, objectClass, skip, result);
    }
}

} // namespace

QString PersaJoinPath(const QString& path1, const QString& path2)
{
    return path1 + QLatin1Char('.') + path2;
}

QString PersaLastPathPart(const QString& path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? path : path.mid(dot + 1);
}

bool PersaIsClassOrId(const QString& text)
{
    return SameText(text, QStringLiteral("Class")) || SameText(text, QStringLiteral("Id"));
}

// Skipping applies to children, not to the root: a subquery given as root is searched, while
// subqueries nested in it can be left out. That is how each translation context collects only its
// own paths. A null root gives an empty list.
QList<const TPersaPQLObject*> CollectObjects(const TPersaPQLObject* root, const TClassInfo& objectClass,
                                             const QList<const TClassInfo*>& skip)
{
    QList<const TPersaPQLObject*> result;
    if (root)
        collect(root, objectClass, skip, result);
    return result;
}

// ---- Table paths ----------------------------------------------------------------------------

QString TPersaTablePath::TableName() const
{
    // Without an explicit table name the last part of the path serves: "Contact.City" gives
    // "City". A path that ElementTablePath has marked, such as "Contact.City@Home", must therefore
    // be added with its table name, or the mark would end up in the name of the table.
    return FTableName.isEmpty() ? PersaLastPathPart(FName) : FTableName;
}

void TPersaTablePath::AddJoinClause(const QString& joinClause)
{
    // Several paths of a statement can run through the same table and bring the same condition.
    // Comparing without regard to case keeps one copy of it in the ON part.
    for (const QString& existing : FJoinClauses)
        if (AnsiSameText(existing, joinClause))
            return;
    FJoinClauses.append(joinClause);
}

int TPersaTablePathList::IndexOfName(const QString& tablePathName) const
{
    for (int i = 0; i < Count(); ++i)
        if (FPaths[i]->Name() == tablePathName)
            return i;
    return -1;
}

// A name already present keeps its index and the table name it was first given. Adding "Contact",
// "City" and "Contact" again returns 0, 1 and 0. The index is the number in the alias, so entries
// must keep their places once text has been written.
int TPersaTablePathList::Add(const QString& tablePathName, const QString& tableName)
{
    const int index = IndexOfName(tablePathName);
    if (index >= 0)
        return index;
    FPaths.push_back(std::make_unique<TPersaTablePath>(tablePathName, tableName));
    return Count() - 1;
}

// Adds the path when it is missing. The outer flag belongs to the whole path and not to one
// clause, so the latest call decides how the table is joined.
void TPersaTablePathList::AddJoinClause(const QString& tablePathName, const QString& joinClause, bool isOuterJoin)
{
    TPersaTablePath* path = GetPath(Add(tablePathName));
    path->AddJoinClause(joinClause);
    path->SetIsOuterJoin(isOuterJoin);
}

// ---- Translation context ------------------------------------------------------------------

TPersaTranslationContext::TPersaTranslationContext(const TPersaPQLObject* statement, bool useStdFields, QChar quote,
                                                   const QString& delimiters, TPersaDataType idDataType,
                                                   TPersaLoadMode requestedLoadMode,
                                                   TPersaTranslationContext* parentContext)
    : FDelimiters(delimiters), FQuote(quote), FStatement(statement), FParentContext(parentContext),
      FIdDataType(idDataType), FRequestedLoadMode(requestedLoadMode), FUseStdFields(useStdFields)
{
    // The aliases depend on the place among the parent's children, so the
    // context joins its parent before it builds anything.
    if (!parentContext) {
        Initialize();
        return;
    }
    parentContext->AddChildContext(this);
    // Initialize adds nothing to the parent's children, so in the handler the last child is still
    // this context.
    try {
        Initialize();
    } catch (...) {
        // The constructor fails, so the parent must not free this object too.
        parentContext->FChildContexts.back().release();
        parentContext->FChildContexts.pop_back();
        throw;
    }
}

TPersaTranslationContext::~TPersaTranslationContext() = default;

// The constructor registers the new context with this one, which owns it from then on, so the
// returned pointer must not be deleted. Keys-first loading keeps the burst tables and columns out
// of a subquery. The no-lock directive is copied so that every nesting level inherits it.
TPersaTranslationContext* TPersaTranslationContext::CreateChildContext(const TPersaPQLObject* statement)
{
    auto* child = new TPersaTranslationContext(statement, FUseStdFields, FQuote, FDelimiters, FIdDataType,
                                               TPersaLoadMode::lmKeysFirst, this);
    child->SetTableWithNoLockDirective(FTableWithNoLockDirective);
    return child;
}

void TPersaTranslationContext::AddChildContext(TPersaTranslationContext* child)
{
    child->FParentContext = this;
    FChildContexts.emplace_back(child);
}

int TPersaTranslationContext::IndexOfChildContext(const TPersaTranslationContext* child) const
{
    for (int i = 0; i < ChildContextCount(); ++i)
        if (FChildContexts[i].get() == child)
            return i;
    return -1;
}

// Searches the descendants depth first, comparing the parsed node by identity. Only subqueries
// whose context has been created can be found, which happens when TranslateSubqueryFunction
// reaches them. This context does not test its own statement.
TPersaTranslationContext* TPersaTranslationContext::GetSubqueryContext(const TPersaPQLSubquery* subQuery) const
{
    for (const auto& child : FChildContexts) {
        if (child->FStatement == subQuery)
            return child.get();
        if (TPersaTranslationContext* found = child->GetSubqueryContext(subQuery))
            return found;
    }
    return nullptr;
}

int TPersaTranslationContext::ChildContextIndex() const
{
    return FParentContext ? FParentContext->IndexOfChildContext(this) : -1;
}

// The outermost context gives -1, its direct children 0 and their children 1. GetTablePathAliases
// adds one, so the first level of subqueries shows as l1.
int TPersaTranslationContext::ChildContextLevel() const
{
    return FParentContext ? FParentContext->ChildContextLevel() + 1 : -1;
}

TPersaTablePathList& TPersaTranslationContext::TablePathList() const
{
    if (!FTablePathList)
        FTablePathList = std::make_unique<TPersaTablePathList>();
    return *FTablePathList;
}

QString TPersaTranslationContext::TableName() const
{
    return FObjectClassMetadata->TableName();
}

bool TPersaTranslationContext::IsBurst() const
{
    return isBurstMode(FActualLoadMode);
}

// The same criterion is kept once. Unlike join clauses, criteria are compared with letter case,
// since they can hold quoted literals.
void TPersaTranslationContext::AddCriteria(const QString& criteria)
{
    if (!FCriteriaList.contains(criteria))
        FCriteriaList.append(criteria);
}

// Follows a dotted path through the member maps: the class of one attribute is where the next part
// is looked up. Storage plays no role, so an attribute can be found here and still be refused by
// ResolvePath. A part that follows an attribute without class metadata fails like an unknown name.
TPersaAttributeMetadata* TPersaTranslationContext::FindAttributeMetadata(const QString& pathText) const
{
    TPersaClassMetadata* current = FObjectClassMetadata;
    TPersaAttributeMetadata* found = nullptr;
    for (const QString& part : pathText.split(QLatin1Char('.'))) {
        TPersaAttributeMetadata* attribute = current ? current->MemberMap()->Find(part) : nullptr;
        if (!attribute)
            throw EPersaError(QStringLiteral("Attributo '%s' non trovato per la classe %s "),
                              {part, current ? current->Name() : found->ObjectClassName()});
        found = attribute;
        current = attribute->ObjectClassMetadata();
    }
    return found;
}

// Walks the path part by part and returns the table path, table, field and metadata of the last
// attribute. On a Contact whose City is stored in table Contact, "City" gives table path "Contact"
// and field "City"; "City.Name" then goes on to table path "Contact.City" and field "Name". It may
// make up a new table path name, but adding it to the table list is left to Initialize.
TPersaResolvedPath TPersaTranslationContext::ResolvePath(const QString& pathText) const
{
    TPersaResolvedPath result;
    // A bare Id or Class belongs to the statement's own object, so it is placed on the class table
    // path and carries no metadata.
    if (PersaIsClassOrId(pathText)) {
        result.TablePath = ClassTablePath();
        result.FieldName = canonicalClassOrId(pathText);
        return result;
    }
    TPersaClassMetadata* current = FObjectClassMetadata;
    QString currentName = FObjectClassName;
    TPersaAttributeMetadata* previous = nullptr;
    QString previousOwner;
    const QStringList parts = pathText.split(QLatin1Char('.'));
    for (int k = 0; k < parts.size(); ++k) {
        const QString& part = parts[k];
        // Id or Class after a reference is a column beside the reference, not a column of the
        // target table. "City.Id" turns field City into "CityId" and keeps the table path, so no
        // join is needed. Other kinds of attribute have no such pair of columns to search and are
        // refused.
        if (previous && PersaIsClassOrId(part)) {
            if (previous->AttributeType() != TPersaAttributeType::atReference)
                throw EPersaError(QStringLiteral("Impossibile effettuare una ricerca sull'attributo %s.%s"),
                                  {previousOwner, previous->Name()});
            result.FieldName += canonicalClassOrId(part);
            continue;
        }
        TPersaAttributeMetadata* attribute = current ? current->MemberMap()->Find(part) : nullptr;
        if (!attribute)
            throw EPersaError(QStringLiteral("Attributo '%s' non trovato per la classe %s "), {part, currentName});
        // A class that is not stored has no tables of its own, so the nearest stored ancestor
        // supplies the maps. With none on the way up, the class cannot be searched.
        TPersaClassMetadata* stored = current;
        while (stored && !stored->IsStored())
            stored = stored->Parent();
        if (!stored)
            throw EPersaError(QStringLiteral("Classe %s non ricercabile"), {currentName});
        // The map's name is the table that holds the attribute. An attribute can be a member of
        // the class and yet be in no map, and then there is no column to search.
        TPersaAttributeMap* map = stored->StorageMaps()->FindMap(attribute->Name());
        if (!map)
            throw EPersaError(QStringLiteral("L'attributo %s('%s') nella classe %s non è ricercabile"),
                              {attribute->ClassName(), attribute->Name(), stored->Name()});
        result.TablePath =
            previous ? ElementTablePath(result.TablePath, *previous, map->Name()) : map->Name();
        result.TableName = map->Name();
        result.FieldName = attribute->FieldName();
        result.Metadata = attribute;
        previous = attribute;
        previousOwner = currentName;
        current = attribute->ObjectClassMetadata();
        currentName = attribute->ObjectClassName();
    }
    return result;
}

// Gives each pair of parent path and element field its own table path. With fields Category and
// Owner of a Contact both leading to table Person, the first gets "Contact.Person" and the second
// "Contact.Person@Owner"; if that name were taken as well, "Contact.Person@Owner#2" would follow.
QString TPersaTranslationContext::ElementTablePath(const QString& parentPath, const TPersaAttributeMetadata& element,
                                                   const QString& tableName) const
{
    // Two references of one class to the same class (Category and Owner of
    // a contact) would otherwise share one alias, and the joins of both
    // would land on that single row.
    const QString key = parentPath + QChar(0) + element.FieldName() + QChar(0) + tableName;
    // The name given first is remembered. Initialize and the Translate methods resolve the same
    // path separately, and both must arrive at the same name, or the alias lookup would fail.
    const auto found = FElementPaths.constFind(key);
    if (found != FElementPaths.constEnd())
        return found.value();
    const QString plain = PersaJoinPath(parentPath, tableName);
    QString name = plain;
    for (int n = 1; std::find(FElementPaths.cbegin(), FElementPaths.cend(), name) != FElementPaths.cend(); ++n)
        name = n == 1 ? QStringLiteral("%1@%2").arg(plain, element.FieldName())
                      : QStringLiteral("%1@%2#%3").arg(plain, element.FieldName()).arg(n);
    FElementPaths.insert(key, name);
    return name;
}

// Settles the tables, joins and criteria before any text is written. The tables are added first,
// because a join clause already contains aliases and an alias is a position in the list. A path
// that is not registered here makes GetTablePathAlias throw during writing.
void TPersaTranslationContext::Initialize()
{
    FClassRef = classRefOf(FStatement);
    FSpecifier = specifierOf(FStatement);
    FObjectClassName = FClassRef ? FClassRef->ObjectClassName() : QString();
    FObjectClassMetadata = PersaGetClassMetadata(FObjectClassName);
    // ANY forces keys-first loading whatever was requested. Further down it also keeps the class's
    // own table as the class table path and leaves out the criterion on the Class column.
    const bool any = FClassRef && FClassRef->Any();
    FActualLoadMode = any ? TPersaLoadMode::lmKeysFirst : FRequestedLoadMode;

    // Paths inside subqueries are left out: they are resolved by the child context of their own
    // subquery, against its class and with its aliases.
    QList<const TPersaPQLPath*> paths;
    for (const TPersaPQLObject* node :
         CollectObjects(FStatement, TPersaPQLPath::ClassInfo(), {&TPersaPQLSubquery::ClassInfo()}))
        paths.append(static_cast<const TPersaPQLPath*>(node));

    TPersaTablePathList& tables = TablePathList();
    const QString tableName = TableName();
    if (IsBurst())
        tables.Add(tableName);
    QString classTablePath = tableName;
    // Without ANY, the table holding the first step of the first attribute path is added in place
    // of the class's own, which saves a join when that attribute sits elsewhere. Id and Class are
    // passed over, since they do not point to a particular table.
    if (!any)
        for (const TPersaPQLPath* path : paths) {
            if (!path->HasAttributes() || PersaIsClassOrId(pathText(*path)))
                continue;
            classTablePath = ResolvePath(path->Attributes(0)).TablePath;
            break;
        }
    tables.Add(classTablePath);
    QList<TPersaClassMetadata*> storedAncestors;
    for (TPersaClassMetadata* ancestor = FObjectClassMetadata->Parent(); ancestor; ancestor = ancestor->Parent())
        if (ancestor->IsStored())
            storedAncestors.append(ancestor);
    // A burst reads the attribute columns of the stored ancestors too, so their tables are needed
    // even when no path mentions them. Their join clauses follow at the end of the method.
    if (IsBurst())
        for (TPersaClassMetadata* ancestor : storedAncestors)
            tables.Add(ancestor->TableName());

    for (const TPersaPQLPath* path : paths) {
        const QString text = pathText(*path);
        if (!path->HasAttributes() || PersaIsClassOrId(text))
            continue;
        // steps[i] is the path up to its attribute i. For "City.Country.Name" the steps are City,
        // City.Country and the whole path, and each one's table is registered before a clause
        // refers to it.
        std::vector<TPersaResolvedPath> steps;
        for (int i = 0; i < path->AttributeCount(); ++i) {
            steps.push_back(ResolvePath(path->SubPath(i)));
            tables.Add(steps.back().TablePath, steps.back().TableName);
        }
        const QString first = steps[0].TablePath;
        if (first != ClassTablePath()) {
            // The first attribute may sit in a table other than the class table path, for instance
            // an ancestor's. Both tables hold a row for the same object, so they are matched on
            // Class and Id with an inner join.
            for (const char* column : {"Class", "Id"}) {
                const QString name = QString::fromLatin1(column);
                tables.AddJoinClause(first, QStringLiteral("%1 = %2").arg(Qualify(ClassTablePath(), name), Qualify(first, name)),
                                     false);
            }
        }
        const int last = path->AttributeCount() - 1;
        // A trailing Id or Class is a column of the step before and brings no table. For "City.Id"
        // `last` is 1 but `lastJoined` is 0, so the loop below does not run and nothing is joined.
        const int lastJoined = PersaIsClassOrId(path->Attributes(last)) ? last - 1 : last;
        // A row that an outer join left without a match must stay without
        // one further down the path: once a step is outer, every later step
        // is outer too, or its inner join would drop that row after all.
        bool outerSoFar = false;
        for (int j = 1; j <= lastJoined; ++j) {
            const TPersaResolvedPath& prev = steps[j - 1];
            const QString current = steps[j].TablePath;
            // If no field matches, `declared` stays null and the join becomes outer, the choice
            // that cannot lose rows of the statement's class.
            TPersaAttributeMetadata* declared = nullptr;
            TPersaAttributeMetadatas* own = FObjectClassMetadata->AttributeMetadatas();
            for (int a = 0; a < own->Count(); ++a)
                if (SameText(own->Items(a)->FieldName(), prev.FieldName))
                    declared = own->Items(a);
            // An attribute of the statement's class that merely shares the
            // field name says nothing about this step: the step's own
            // attribute must be required as well for an inner join.
            const bool outer = outerSoFar || !declared || !declared->IsRequired() || !prev.Metadata
                               || !prev.Metadata->IsRequired();
            outerSoFar = outer;
            // With standard fields a reference is stored in two columns. Field City gives
            // t1.CityClass = t2.Class and t1.CityId = t2.Id; both are needed because an id
            // identifies an object only together with its class.
            if (FUseStdFields) {
                tables.AddJoinClause(current,
                                     QStringLiteral("%1 = %2").arg(Qualify(prev.TablePath, prev.FieldName + QStringLiteral("Class")),
                                                                   Qualify(current, QStringLiteral("Class"))),
                                     outer);
                tables.AddJoinClause(current,
                                     QStringLiteral("%1 = %2").arg(Qualify(prev.TablePath, prev.FieldName + QStringLiteral("Id")),
                                                                   Qualify(current, QStringLiteral("Id"))),
                                     outer);
                continue;
            }
            // Without standard fields only foreign keys, one per primary-key
            // attribute of the target, can join the table: anything less
            // would join it on part of its key, or on nothing at all.
            QStringList foreignKeys;
            QList<TPersaAttributeMetadata*> keys;
            if (prev.Metadata && prev.Metadata->StorageKind() == TPersaStorageKind::skForeignKeys) {
                // The field list is separated by semicolons and blank entries do not count:
                // "CityNo; ;Area" gives two foreign keys.
                for (const QString& field : prev.Metadata->ForeignKeyFields().split(QLatin1Char(';')))
                    if (!Trim(field).isEmpty())
                        foreignKeys.append(Trim(field));
                if (TPersaClassMetadata* target = prev.Metadata->ObjectClassMetadata()) {
                    TPersaAttributeMap* members = target->MemberMap();
                    for (int a = 0; a < members->Count(); ++a)
                        if (members->Items(a)->IsPrimaryKey())
                            keys.append(members->Items(a));
                }
            }
            if (foreignKeys.isEmpty() || foreignKeys.size() != keys.size())
                throw EPersaError(QStringLiteral("L'attributo %s('%s') nella classe %s non è ricercabile"),
                                  {prev.Metadata->ClassName(), prev.Metadata->Name(), prev.Metadata->ClassMetadataName()});
            // Foreign keys and primary keys are paired by position. The keys come in the order of
            // the target's member map, so ForeignKeyFields must name its fields in that same
            // order; the size test above does not notice a different order.
            for (int k = 0; k < foreignKeys.size(); ++k)
                tables.AddJoinClause(current,
                                     QStringLiteral("%1 = %2").arg(Qualify(prev.TablePath, foreignKeys[k]),
                                                                   Qualify(current, keys[k]->FieldName())),
                                     outer);
        }
    }

    // A table can hold rows of several classes, for instance an ancestor's table with one row per
    // descendant object. The criterion keeps the result to the statement's own class, and ANY
    // omits it so that descendants are found too.
    if (FUseStdFields && !any)
        AddCriteria(QStringLiteral("%1 = %2").arg(Qualify(ClassTablePath(), QStringLiteral("Class")),
                                                  QuoteString(FObjectClassName)));
    if (FSpecifier && FSpecifier->IsPath()) {
        // A statement that selects the objects behind a reference must pass over rows where the
        // reference is empty. Ids of a text type are compared with an empty literal made of two
        // quote characters, as in t1.CityId <> '', and the other types with 0.
        const QString column =
            QualifyPath(PersaJoinPath(pathText(*static_cast<const TPersaPQLPath*>(FSpecifier->Operand())), QStringLiteral("Id")));
        if (FIdDataType == TPersaDataType::dtString || FIdDataType == TPersaDataType::dtMemo
            || FIdDataType == TPersaDataType::dtBlob)
            AddCriteria(QStringLiteral("%1 <> %2%2").arg(column, QString(FQuote)));
        else
            AddCriteria(QStringLiteral("%1 <> 0").arg(column));
    }
    // Each ancestor's table is joined to the class's own table through the object's Class and Id.
    // An ancestor that shares that table is skipped, since its columns are already there and a
    // join would pair the table with itself.
    if (IsBurst())
        for (TPersaClassMetadata* ancestor : storedAncestors) {
            const QString ancestorTable = ancestor->TableName();
            if (ancestorTable == tableName)
                continue;
            for (const char* column : {"Class", "Id"}) {
                const QString name = QString::fromLatin1(column);
                tables.AddJoinClause(ancestorTable,
                                     QStringLiteral("%1 = %2").arg(Qualify(tableName, name), Qualify(ancestorTable, name)),
                                     false);
            }
        }
}

// Works only for paths registered in this context. An unknown path throws here, before an empty
// alias can get into the statement.
QString TPersaTranslationContext::GetTablePathAlias(const QString& tablePath) const
{
    const int index = TablePathList().IndexOfName(tablePath);
    if (index < 0)
        throw EPersaError(QStringLiteral("Table path %s non trovato"), {tablePath});
    return GetTablePathAliases(index);
}

// The outermost statement uses t1, t2 and so on. The second table of its first subquery is l1s1t2,
// and a subquery nested in that one starts with l2s1t1. The prefix keeps the names apart, so a
// condition inside a subquery can refer to tables of the statement around it. An index out of
// range gives an empty string.
QString TPersaTranslationContext::GetTablePathAliases(int index) const
{
    if (index < 0 || index >= TablePathCount())
        return QString();
    if (!FParentContext)
        return QStringLiteral("t%1").arg(index + 1);
    return QStringLiteral("l%1s%2t%3").arg(ChildContextLevel() + 1).arg(ChildContextIndex() + 1).arg(index + 1);
}

QString TPersaTranslationContext::Delimit(const QString& identifier) const
{
    if (FDelimiters.isEmpty())
        return identifier;
    // A single delimiter character serves for both sides. With "[]" the name a]b becomes [a]]b].
    // Without delimiters the name is used as it stands.
    const QChar left = FDelimiters[0];
    const QChar right = FDelimiters.size() > 1 ? FDelimiters[1] : left;
    // A closing delimiter inside the name is doubled, as the engines read
    // it, so that the name cannot end early.
    QString inner = identifier;
    inner.replace(right, QString(2, right));
    return left + inner + right;
}

QString TPersaTranslationContext::Qualify(const QString& tablePath, const QString& fieldName) const
{
    return QStringLiteral("%1.%2").arg(GetTablePathAlias(tablePath), Delimit(fieldName));
}

// Gives the bare column of the path's last part. For an element attribute that is the field name
// without the Class or Id ending, so callers append one of these to the path first, or pass plain
// attributes.
QString TPersaTranslationContext::QualifyPath(const QString& pathText) const
{
    const TPersaResolvedPath resolved = ResolvePath(pathText);
    return Qualify(resolved.TablePath, resolved.FieldName);
}

// Quotes inside the text are doubled so that they cannot end the literal: with ' as the quote,
// L'Aquila becomes 'L''Aquila'.
QString TPersaTranslationContext::QuoteString(const QString& str) const
{
    QString doubled = str;
    doubled.replace(FQuote, QString(2, FQuote));
    return FQuote + doubled + FQuote;
}

// The result tells whether anything was written, so that TranslateClause knows if an AND has to
// follow. `includeWhere` is for statements without a clause, where nobody else writes the WHERE.
bool TPersaTranslationContext::WriteCriterias(TPersaTextWriter& writer, bool includeWhere) const
{
    if (FCriteriaList.isEmpty())
        return false;
    if (includeWhere)
        writer.WriteString(QStringLiteral(" WHERE "));
    writer.WriteString(QLatin1Char('(') + FCriteriaList.join(QStringLiteral(" AND ")) + QLatin1Char(')'));
    return true;
}

void TPersaTranslationContext::WriteTables(TPersaTextWriter& writer) const
{
    for (int i = 0; i < TablePathCount(); ++i) {
        const TPersaTablePath* path = TablePathList().GetPath(i);
        if (i > 0) {
            if (path->IsOuterJoin())
                writer.WriteString(QStringLiteral(" LEFT OUTER"));
            writer.WriteString(QStringLiteral(" JOIN "));
        }
        writer.WriteString(QStringLiteral("%1 %2").arg(Delimit(path->TableName()), GetTablePathAliases(i)));
        writer.WriteString(FTableWithNoLockDirective);
        if (i > 0 && path->Count() > 0)
            writer.WriteString(QStringLiteral(" ON (") + path->JoinClauses().join(QStringLiteral(" AND ")) + QLatin1Char(')'));
    }
}

// The three go together: criteria contain aliases, aliases are positions in the table list, and
// element paths name its entries. Keeping one of them would leave references to tables that are
// gone. The list is created again on its next use.
void TPersaTranslationContext::Clear()
{
    FCriteriaList.clear();
    FTablePathList.reset();
    FElementPaths.clear();
}

// ---- Query translator ---------------------------------------------------------------------

const TClassInfo& TPersaQueryTranslator::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaQueryTranslator>("TPersaQueryTranslator").Parent<TPersaPQLTranslator>().Factory());
    return info;
}

TPersaQueryTranslator::TPersaQueryTranslator(TPersaQuery* query) : FQuery(query) {}

TPersaQueryTranslator::~TPersaQueryTranslator() = default;

// A translator made through the class factory starts without a query. The throw reports that at
// the first use, so callers can use the result without a test of their own.
TPersaQuery* TPersaQueryTranslator::Query() const
{
    if (!FQuery)
        throw EPersaError(QStringLiteral("Query non assegnata"));
    return FQuery;
}

QString TPersaQueryTranslator::GetResultClassName() const
{
    return Command()->ResultClassName();
}

TPersaPQLCommand* TPersaQueryTranslator::CreateCommand()
{
    return new TPersaQueryCommand();
}

// ---- Relational translator ------------------------------------------------------------------

const TClassInfo& TPersaRelationalTranslator::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaRelationalTranslator>("TPersaRelationalTranslator")
                                     .Parent<TPersaQueryTranslator>()
                                     .Factory());
    return info;
}

TPersaRelationalTranslator::TPersaRelationalTranslator(TPersaQuery* query) : TPersaQueryTranslator(query) {}

TPersaRelationalTranslator::~TPersaRelationalTranslator() = default;

TPersaCustomRelationalQuery* TPersaRelationalTranslator::RelationalQuery() const
{
    return dynamic_cast<TPersaCustomRelationalQuery*>(Query());
}

// Null both without a connector and with a broker that is not relational. The settings below then
// fall back to neutral values, while BeforeTranslate refuses to go on.
TPersaCustomRelationalBroker* TPersaRelationalTranslator::Broker() const
{
    TPersaConnector* connector = Query()->Connector();
    return connector ? dynamic_cast<TPersaCustomRelationalBroker*>(connector->Broker()) : nullptr;
}

QString TPersaRelationalTranslator::GetDelimiters() const
{
    TPersaCustomRelationalBroker* broker = Broker();
    return broker ? broker->SQLDelimiters() : QString();
}

QChar TPersaRelationalTranslator::GetQuote() const
{
    TPersaCustomRelationalBroker* broker = Broker();
    const QString quote = broker ? broker->SQLQuote() : QString();
    // Only the first character of the broker's quote counts; an empty setting or a missing broker
    // gives the double quote.
    return quote.isEmpty() ? QLatin1Char('"') : quote[0];
}

QString TPersaRelationalTranslator::GetWildcard() const
{
    TPersaCustomRelationalBroker* broker = Broker();
    return broker ? broker->SQLWildcard() : QStringLiteral("%");
}

// Descendants return true when the columns of the ORDER BY list have to appear among the selected
// ones as well; TranslateSpecifier then adds them.
bool TPersaRelationalTranslator::IncludeOrderFields() const
{
    return false;
}

TPersaClassMetadata* TPersaRelationalTranslator::GetObjectClassMetadata() const
{
    auto* command = dynamic_cast<TPersaQueryCommand*>(Command());
    return command ? command->ObjectClassMetadata() : nullptr;
}

// The context exists only after a translation has begun, so clearing a new translator has nothing
// to do.
void TPersaRelationalTranslator::Clear()
{
    if (FContext)
        FContext->Clear();
}

void TPersaRelationalTranslator::BeforeTranslate()
{
    // Without a class reference no context is built, and as long as there is none TranslateObject
    // declines every object.
    TPersaPQLCommand* command = Command();
    if (!command->ClassRef())
        return;
    // The broker's settings and the connector's id type shape the statement:
    // a query without a relational connector has nothing to translate for.
    TPersaConnector* connector = Query()->Connector();
    if (!connector)
        throw EPersaError(QStringLiteral("Connettore non assegnato"));
    TPersaCustomRelationalBroker* broker = Broker();
    if (!broker)
        throw EPersaError(QStringLiteral("Broker non assegnato"));
    // The new context replaces that of an earlier translation, together with its child contexts.
    // Its constructor resolves all paths of the command, so unknown attributes are reported before
    // any text is written.
    FContext = std::make_unique<TPersaTranslationContext>(command, broker->AutoGenerateStdFields(), GetQuote(),
                                                          GetDelimiters(), connector->IdDataType(),
                                                          RequestedLoadMode());
    // The hint can be set after construction because only WriteTables reads it, and child contexts
    // copy it when they are created later.
    if (auto* relational = dynamic_cast<TPersaRelationalConnector*>(connector);
        relational && relational->ReadObjectListWithNoLock())
        FContext->SetTableWithNoLockDirective(PersaNoLockHint(relational->SQLEngine() == TPersaSQLEngine::seMSSQL));
    // Read back from the context because ANY may have turned the requested burst into keys-first
    // loading.
    FActualLoadMode = FContext->ActualLoadMode();
}

// Climbs from the node, itself included, to the nearest subquery that has a context. A subquery
// without one is passed over and the outer context answers, so the child context must exist before
// anything inside the subquery is written.
TPersaTranslationContext* TPersaRelationalTranslator::ContextOf(const TPersaPQLObject* node) const
{
    for (const TPersaPQLObject* owner = node; owner; owner = owner->Owner())
        if (auto* subquery = dynamic_cast<const TPersaPQLSubquery*>(owner))
            if (TPersaTranslationContext* context = FContext->GetSubqueryContext(subquery))
                return context;
    return FContext.get();
}

bool TPersaRelationalTranslator::TranslateKeyword(const QString& keyword, TPersaPQLStatementWriter&)
{
    // Answering true without writing drops ANY from the SQL. Its effect comes from the context,
    // which omits the Class criterion.
    return SameText(keyword, QStringLiteral("ANY"));
}

bool TPersaRelationalTranslator::TranslateObject(const TPersaPQLObject* object, TPersaPQLStatementWriter& writer)
{
    // True means that the object has been written here; false leaves it to the default writing.
    // Without a context there are no aliases to write with.
    if (!FContext)
        return false;
    if (auto* specifier = dynamic_cast<const TPersaPQLSpecifier*>(object))
        return TranslateSpecifier(specifier, writer);
    if (auto* classRef = dynamic_cast<const TPersaPQLClassRef*>(object))
        return TranslateClassRef(classRef, writer);
    if (auto* clause = dynamic_cast<const TPersaPQLClause*>(object))
        return TranslateClause(clause, writer);
    if (auto* path = dynamic_cast<const TPersaPQLPath*>(object))
        return TranslatePath(path, writer);
    if (auto* constant = dynamic_cast<const TPersaPQLConstant*>(object))
        return TranslateConstant(constant, writer);
    // Tested before the plain functions, so that a node which is both kinds still gets its child
    // context.
    if (auto* subqueryFunction = dynamic_cast<const TPersaPQLSubqueryFunction*>(object))
        return TranslateSubqueryFunction(subqueryFunction, writer);
    if (auto* function = dynamic_cast<const TPersaPQLFunction*>(object))
        return TranslateFunction(function, writer);
    // The name follows the colon as it stands: anything but a word would
    // be read by the engine as statement text, not as a parameter.
    if (auto* param = dynamic_cast<const TPersaPQLParam*>(object); param && !isParameterWord(param->ParamName()))
        throw EPersaPQLError(QStringLiteral("Token non valido '%s'"), {QLatin1Char(':') + param->ParamName()});
    return false;
}

// Writes the selected columns. With standard fields Class and Id come first. A burst adds the
// update counter and the attribute columns, and a keys-first statement may add the ORDER BY
// columns instead. Without standard fields the primary key attributes identify the object.
bool TPersaRelationalTranslator::TranslateSpecifier(const TPersaPQLSpecifier* specifier, TPersaPQLStatementWriter& writer)
{
    TPersaTranslationContext* context = ContextOf(specifier);
    const TPersaPQLPath* specifierPath =
        specifier->IsPath() ? static_cast<const TPersaPQLPath*>(specifier->Operand()) : nullptr;
    const QString base = specifierPath ? pathText(*specifierPath) : QString();
    // With a path as specifier the keys are those of the object behind it: for City, "Id" becomes
    // the path "City.Id". Otherwise they are the keys of the statement's own object.
    auto column = [&](const char* name) {
        const QString field = QString::fromLatin1(name);
        return context->QualifyPath(base.isEmpty() ? field : PersaJoinPath(base, field));
    };
    QString text;
    if (context->UseStdFields())
        text = QStringLiteral("%1 AS %2, %3 AS %4").arg(column("Class"), QStringLiteral("Class"), column("Id"),
                                                         QStringLiteral("Id"));
    TPersaClassMetadata* metadata = context->ObjectClassMetadata();
    if (isBurstMode(context->ActualLoadMode())) {
        // UpdateCount is no attribute and cannot be resolved as a path. Resolving Id yields the
        // class table path, on which the counter is then qualified directly.
        const TPersaResolvedPath id = context->ResolvePath(QStringLiteral("Id"));
        text += QStringLiteral(", ") + context->Qualify(id.TablePath, QStringLiteral("UpdateCount"));
        TPersaAttributeMaps* maps = metadata->StorageMaps();
        for (int m = 0; maps && m < maps->Count(); ++m) {
            TPersaAttributeMap* map = maps->Items(m);
            // Qualify looks the alias up by the map's name. That works because burst mode has
            // registered the tables of the class and of its stored ancestors under their plain
            // names.
            for (int a = 0; a < map->Count(); ++a) {
                TPersaAttributeMetadata* attribute = map->Items(a);
                // References and external parts take two columns, Class and Id. External or
                // virtual containers have no column here and are skipped. Everything else, parts
                // and containers stored in other ways included, is read from one column under the
                // field name.
                const bool external = attribute->StorageKind() == TPersaStorageKind::skExternal;
                if (attribute->AttributeType() == TPersaAttributeType::atReference
                    || (attribute->AttributeType() == TPersaAttributeType::atPart && external))
                    text += QStringLiteral(", %1, %2")
                                .arg(context->Qualify(map->Name(), attribute->FieldName() + QStringLiteral("Class")),
                                     context->Qualify(map->Name(), attribute->FieldName() + QStringLiteral("Id")));
                else if (isContainer(attribute)
                         && (external || attribute->StorageKind() == TPersaStorageKind::skVirtual))
                    continue;
                else
                    text += QStringLiteral(", ") + context->Qualify(map->Name(), attribute->FieldName());
            }
        }
    } else if (IncludeOrderFields()) {
        if (auto* command = dynamic_cast<const TPersaPQLCommand*>(specifier->Owner()); command && command->Order()) {
            // The operands as the ORDER BY list itself writes them: a
            // reference is its Id column, a constant in the statement's form.
            auto translated = [this](const TPersaPQLObject* node) {
                // Each operand is written through this same translator into a text of its own, so
                // the added column is spelled exactly as in the ORDER BY list. The inner block
                // destroys the writer before the text is read.
                TStringStream stream(QString(), TTextEncoding::teUtf16LE);
                {
                    TPersaPQLStatementWriter operandWriter(this, &stream);
                    operandWriter.WriteObject(node);
                }
                return stream.DataString();
            };
            QStringList extra;
            for (const TPersaPQLObject* node : CollectObjects(command->Order(), TPersaPQLOperand::ClassInfo())) {
                if (auto* path = dynamic_cast<const TPersaPQLPath*>(node)) {
                    const QString orderPath = pathText(*path);
                    // Leaves out what is selected already. With specifier City an ORDER BY City
                    // adds nothing, since the Id behind it is in the list; without a path
                    // specifier the same goes for Id and Class.
                    if (specifierPath ? !SameText(orderPath, base) : !PersaIsClassOrId(orderPath))
                        extra.append(translated(path));
                } else if (auto* constant = dynamic_cast<const TPersaPQLConstant*>(node)) {
                    // SELF is written as the Id column, which is among the selected columns
                    // already.
                    if (!specifierPath && !constant->IsSelf())
                        extra.append(translated(constant));
                }
            }
            if (!extra.isEmpty())
                text += QStringLiteral(", ") + extra.join(QStringLiteral(", "));
        }
    }
    if (!context->UseStdFields()) {
        // The primary key attributes stand in for Class and Id. Those that hold objects are
        // skipped, because they have no plain column under the attribute's name.
        TPersaAttributeMap* members = metadata->MemberMap();
        bool first = true;
        for (int a = 0; a < members->Count(); ++a) {
            TPersaAttributeMetadata* attribute = members->Items(a);
            if (!attribute->IsPrimaryKey() || isElement(attribute) || isContainer(attribute))
                continue;
            text += QStringLiteral("%1 %2").arg(first ? QString() : QStringLiteral(", "),
                                                context->QualifyPath(attribute->Name()));
            first = false;
        }
    }
    writer.WriteString(text);
    return true;
}

// Puts the joined tables where the class name stood. When the statement has no clause, the
// criteria are written here with their own WHERE; otherwise TranslateClause places them in front
// of the clause. A class reference elsewhere in the tree is left to the default writing.
bool TPersaRelationalTranslator::TranslateClassRef(const TPersaPQLClassRef* classRef, TPersaPQLStatementWriter& writer)
{
    if (!belongsToStatement(classRef))
        return false;
    TPersaTranslationContext* context = ContextOf(classRef);
    context->WriteTables(writer);
    if (!clauseOf(classRef->Owner()))
        context->WriteCriterias(writer, true);
    return true;
}

// The result reads (criteria) AND (clause). The parentheses around the clause are essential: for a
// OR b, the text criteria AND a OR b would also select rows that meet b but belong to another
// class.
bool TPersaRelationalTranslator::TranslateClause(const TPersaPQLClause* clause, TPersaPQLStatementWriter& writer)
{
    if (!belongsToStatement(clause))
        return false;
    if (ContextOf(clause)->WriteCriterias(writer, false))
        writer.WriteString(QStringLiteral(" AND "));
    writer.WriteString(QStringLiteral("("));
    clause->WriteObject(writer);
    writer.WriteString(QStringLiteral(")"));
    return true;
}

bool TPersaRelationalTranslator::TranslatePath(const TPersaPQLPath* path, TPersaPQLStatementWriter& writer)
{
    TPersaTranslationContext* context = ContextOf(path);
    const QString text = pathText(*path);
    TPersaResolvedPath resolved = context->ResolvePath(text);
    // A reference used as a value stands for its Id column, so City becomes t1.CityId. For
    // "City.Id" the metadata is still City's while the field is CityId already; the test on the
    // last part prevents a second ending.
    if (isElement(resolved.Metadata) && !PersaIsClassOrId(PersaLastPathPart(text)))
        resolved.FieldName += QStringLiteral("Id");
    writer.WriteString(context->Qualify(resolved.TablePath, resolved.FieldName));
    return true;
}

bool TPersaRelationalTranslator::TranslateConstant(const TPersaPQLConstant* constant, TPersaPQLStatementWriter& writer)
{
    const QString& value = constant->Value();
    TPersaTranslationContext* context = ContextOf(constant);
    // NIL becomes SQL's NULL, and SELF becomes the Id of the object that the enclosing statement
    // or subquery runs over.
    if (SameText(value, QStringLiteral("NIL"))) {
        writer.WriteString(QStringLiteral("NULL"));
        return true;
    }
    if (SameText(value, QStringLiteral("SELF"))) {
        writer.WriteString(context->Qualify(context->ClassTablePath(), QStringLiteral("Id")));
        return true;
    }
    // A string cut short by the end of the text would leave the statement's
    // literal open; a bracketed constant is copied as it stands, and a "]"
    // inside it (in a quoted token) would end it early where brackets
    // delimit names, letting the rest be read as statement text.
    if (((value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) && !isClosedQuotedText(value))
        || (value.startsWith(QLatin1Char('[')) && value.indexOf(QLatin1Char(']')) != value.size() - 1))
        throw EPersaPQLError(QStringLiteral("Token non valido '%s'"), {value});
    // The text is freed of its quotes first and quoted again at the end, so the literal carries
    // the engine's quote character and its doubling. Constants that do not start with a double
    // quote, numbers for instance, fall through to the default writing.
    if (value.startsWith(QLatin1Char('"'))) {
        QString text = PersaUnquoteText(value, QLatin1Char('"'));
        const QString wildcard = GetWildcard();
        // A single % is the wildcard of the query language and %% a literal percent sign. With *
        // as the engine's wildcard, 50%%a% becomes 50%a*. When the engine uses % itself, the text
        // is left as it is, doubled signs included.
        if (wildcard != QLatin1String("%")) {
            QString converted;
            for (int i = 0; i < text.size(); ++i) {
                if (text[i] != QLatin1Char('%')) {
                    converted += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('%')) {
                    converted += QLatin1Char('%');
                    ++i;
                } else {
                    converted += wildcard;
                }
            }
            text = converted;
        }
        writer.WriteString(context->QuoteString(text));
        return true;
    }
    return false;
}

// The name decides: if TranslateFunctionName writes none, nothing has been output yet and the
// whole function goes to the default writing. Once a name is written, the parentheses and
// parameters must follow here.
bool TPersaRelationalTranslator::TranslateFunction(const TPersaPQLFunction* function, TPersaPQLStatementWriter& writer)
{
    if (!TranslateFunctionName(function, writer))
        return false;
    writer.WriteString(QStringLiteral("("));
    writer.WriteObject(function->Parameters());
    writer.WriteString(QStringLiteral(")"));
    return true;
}

// Descendants write the engine's name for a function and return true. They must write nothing when
// they return false, because the default text follows in that case.
bool TPersaRelationalTranslator::TranslateFunctionName(const TPersaPQLFunction*, TPersaPQLStatementWriter&)
{
    return false;
}

bool TPersaRelationalTranslator::TranslateSubqueryFunctionName(const TPersaPQLSubqueryFunction*,
                                                               TPersaPQLStatementWriter&)
{
    return false;
}

bool TPersaRelationalTranslator::TranslateSubqueryFunction(const TPersaPQLSubqueryFunction* function,
                                                           TPersaPQLStatementWriter& writer)
{
    // Unlike a plain function, this one is always completed here, since its subquery needs a child
    // context. If no descendant supplies a name, the function's own name is used.
    if (!TranslateSubqueryFunctionName(function, writer))
        writer.WriteString(function->FunctionName());
    writer.WriteString(QStringLiteral("("));
    // Must come before the subquery is written: ContextOf and WriteUsingCondition find the context
    // by the subquery node. The current context owns the new one, and the number in its aliases
    // follows the order in which the subqueries are written.
    ContextOf(function)->CreateChildContext(function->Subquery());
    writer.WriteObject(function->Subquery());
    writer.WriteString(QStringLiteral(")"));
    return true;
}

// Ties the rows of a subquery to the row of the statement around it. For contacts with a phone
// subquery USING Owner, the text is ((l1s1t1.OwnerClass = "Contact") AND (l1s1t1.OwnerId =
// t1.Id)), with the engine's quote. The left sides use the subquery's aliases, the right sides
// those of the parent.
void TPersaRelationalTranslator::WriteUsingCondition(const TPersaPQLSubquery& subquery, TPersaPQLStatementWriter& writer)
{
    const QString usingText = subquery.UsingAttribute() ? subquery.UsingAttribute()->Text() : QString();
    TPersaTranslationContext* context = FContext ? FContext->GetSubqueryContext(&subquery) : nullptr;
    if (!context)
        throw EPersaPQLError(QStringLiteral("Oggetto SubContext non trovato per la subquery ('%s')"), {subquery.Text()});
    TPersaTranslationContext* parent = context->ParentContext();
    if (!parent)
        throw EPersaPQLError(QStringLiteral("Oggetto del contesto padre non trovato per la subquery ('%s')"),
                             {subquery.Text()});
    TPersaAttributeMetadata* metadata = nullptr;
    // A failed lookup is turned into null, so that the error raised names the USING attribute and
    // not just one part of its path.
    try {
        metadata = context->FindAttributeMetadata(usingText);
    } catch (const EPersaError&) {
        metadata = nullptr;
    }
    if (!metadata)
        throw EPersaPQLError(QStringLiteral("Impossibile ottenere i metadati per l'attributo USING ('%s')"), {usingText});
    if (metadata->AttributeType() != TPersaAttributeType::atReference)
        throw EPersaPQLError(
            QStringLiteral("L'attributo ('%s') non è un reference: l'attributo USING deve essere un reference."),
            {usingText});
    // Both columns of the reference live in the table that holds it, which
    // is an ancestor's table when the reference is inherited.
    const TPersaResolvedPath resolved = context->ResolvePath(usingText);
    // Under ANY the outer row may be of any descendant class, and the
    // reference names that class: it is matched against the row's own Class.
    const bool parentAny = parent->ClassRef() && parent->ClassRef()->Any();
    writer.WriteString(QStringLiteral("((%1 = %2) AND (%3 = %4))")
                           .arg(context->Qualify(resolved.TablePath, resolved.FieldName + QStringLiteral("Class")),
                                parentAny ? parent->Qualify(parent->ClassTablePath(), QStringLiteral("Class"))
                                          : parent->QuoteString(parent->ObjectClassName()),
                                context->Qualify(resolved.TablePath, resolved.FieldName + QStringLiteral("Id")),
                                parent->Qualify(parent->ClassTablePath(), QStringLiteral("Id"))));
}

// ---- Relational broker ------------------------------------------------------------------------

namespace {

// Decides whether a map other than the root needs a write. A new object writes every map that has
// attributes, so that each table gets its row; a persistent one writes only maps with a changed or
// mandatory attribute. Attributes that the object does not have are ignored.
bool mapMustBeStored(TPersaObject& object, TPersaAttributeMap& map)
{
    if (map.Count() == 0)
        return false;
    if (!object.IsPersistent())
        return true;
    for (int i = 0; i < map.Count(); ++i) {
        TPersaAttribute* attribute = object.FindAttribute(map.Items(i)->Name());
        if (attribute && (attribute->IsMandatory() || attribute->IsChanged()))
            return true;
    }
    return false;
}

} // namespace

const TClassInfo& TPersaCustomRelationalBroker::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaCustomRelationalBroker>("TPersaCustomRelationalBroker").Parent<TPersaBroker>());
    return info;
}

TPersaCustomRelationalBroker::TPersaCustomRelationalBroker(TPersaConnector* connector) : TPersaBroker(connector)
{
    if (connector)
        FStatementCacheCapacity = connector->DefaultStatementCacheCapacity();
}

TPersaCustomRelationalBroker::~TPersaCustomRelationalBroker()
{
    // Dropped explicitly, so the cached data sets are freed while the broker's other members still
    // exist.
    FStatementCache.reset();
}

TPersaRelationalConnector* TPersaCustomRelationalBroker::Connector() const
{
    return dynamic_cast<TPersaRelationalConnector*>(TPersaBroker::Connector());
}

// Zero drops the cache and with it the data sets it owns. Any other value is passed to an existing
// cache; without one it is only remembered, and no cache is created here.
void TPersaCustomRelationalBroker::SetStatementCacheCapacity(int value)
{
    if (value == FStatementCacheCapacity)
        return;
    FStatementCacheCapacity = value;
    if (value == 0)
        FStatementCache.reset();
    else if (FStatementCache)
        FStatementCache->SetCapacity(value);
}

void TPersaCustomRelationalBroker::SetStatementCache(std::unique_ptr<TPersaStatementCache> cache)
{
    FStatementCache = std::move(cache);
}

// This and the next three getters are neutral defaults for descendants to override: no DBMS name,
// names without delimiters, the double quote around text and % as the wildcard.
QString TPersaCustomRelationalBroker::GetDBMSName() const
{
    return QString();
}

QString TPersaCustomRelationalBroker::GetSQLDelimiters() const
{
    return QString();
}

QString TPersaCustomRelationalBroker::GetSQLQuote() const
{
    return QStringLiteral("\"");
}

QString TPersaCustomRelationalBroker::GetSQLWildcard() const
{
    return QStringLiteral("%");
}

int TPersaCustomRelationalBroker::Execute(const QString&, TParams*,
                                          const std::function<void(TObject*, TObject*)>&)
{
    return 0;
}

// Applies one operation to all storage maps of the object, the root map first. The result is that
// of the root map. For a store or dispose, a later map that fails raises an error; a retrieve goes
// on, and a record missing from a secondary table does not undo its success.
bool TPersaCustomRelationalBroker::PerformOperation(TPersaObject* object, const QString& objectId,
                                                    TPersaOperationType operationType,
                                                    TPersaConflictAction conflictAction)
{
    TPersaAttributeMaps* maps = object->Metadata()->StorageMaps();
    if (!maps)
        throw EPersaError(QStringLiteral("Classe %s non memorizzabile"), {object->ClassName()});
    TPersaAttributeMap* root = maps->RootMap();
    TPersaOperationInfo info;
    // `info` is shared by all the calls: Conflict is carried from map to map, while Success starts
    // anew for each.
    auto run = [&](TPersaAttributeMap* map) {
        TPersaCustomResolver* resolver = EnsureResolver(map);
        // Success tells of this map alone: a resolver that reports a failure
        // by leaving it unset must not inherit the previous map's success.
        // A conflict seen on an earlier map stays known to the later ones.
        info.Success = false;
        switch (operationType) {
        case TPersaOperationType::otStore:
            resolver->StoreMap(object, map, conflictAction, info);
            break;
        case TPersaOperationType::otRetrieve:
            resolver->RetrieveMap(object, objectId, map, conflictAction, info, FObjectData);
            break;
        case TPersaOperationType::otDispose:
            resolver->DisposeMap(object, map, conflictAction, info);
            break;
        default:
            break;
        }
    };
    // If the root map fails, the other tables are left untouched and the caller gets false without
    // an exception.
    run(root);
    if (!info.Success)
        return false;
    const bool rootSuccess = info.Success;
    for (int i = 0; i < maps->Count(); ++i) {
        TPersaAttributeMap* map = maps->Items(i);
        if (map == root)
            continue;
        // Once a conflict has been seen, the remaining maps are processed even if nothing in them
        // changed. Otherwise a store passes over maps without pending changes, while retrieve and
        // dispose visit every table.
        bool process = info.Conflict;
        if (!process) {
            switch (operationType) {
            case TPersaOperationType::otStore:
                process = mapMustBeStored(*object, *map);
                break;
            case TPersaOperationType::otRetrieve:
            case TPersaOperationType::otDispose:
                process = true;
                break;
            default:
                break;
            }
        }
        if (!process)
            continue;
        run(map);
        // A store or dispose that leaves one of the object's records behind
        // is no success: failing it lets the frame roll the others back.
        if (!info.Success && operationType != TPersaOperationType::otRetrieve)
            throw EPersaError(QStringLiteral("Operazione %s non riuscita sulla tabella %s per l'oggetto %s('%s')"),
                              {EnumName(operationType), map->Name(), object->ClassName(), objectId});
    }
    return rootSuccess;
}

bool TPersaCustomRelationalBroker::InternalStoreObject(TPersaObject* object, TPersaConflictAction conflictAction)
{
    return PerformOperation(object, object->Id(), TPersaOperationType::otStore, conflictAction);
}

bool TPersaCustomRelationalBroker::InternalRetrieveObject(TPersaObject* object, const QString& objectId,
                                                          TPersaConflictAction conflictAction,
                                                          TPersaAbstractObjectData* objectData)
{
    // PerformOperation has no parameter for the row data, so the pointer waits in FObjectData,
    // where the retrieve branch picks it up. The local struct resets it on every way out,
    // exceptions included, so that a later retrieve cannot use data that is gone.
    FObjectData = objectData;
    struct Clear {
        TPersaAbstractObjectData*& data;
        ~Clear() { data = nullptr; }
    } clear{FObjectData};
    return PerformOperation(object, objectId, TPersaOperationType::otRetrieve, conflictAction);
}

bool TPersaCustomRelationalBroker::InternalDisposeObject(TPersaObject* object, TPersaConflictAction conflictAction)
{
    return PerformOperation(object, object->Id(), TPersaOperationType::otDispose, conflictAction);
}

// ---- Resolver ------------------------------------------------------------------------------------

const TClassInfo& TPersaCustomResolver::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaCustomResolver>("TPersaCustomResolver").Parent<TPersaStreamable>());
    return info;
}

TPersaCustomResolver::TPersaCustomResolver(TPersaCustomRelationalBroker* broker) : FBroker(broker)
{
    // Checked at construction, so that no resolver can exist without a broker.
    if (!broker)
        throw EPersaError(QStringLiteral("Broker non assegnato"));
}

TPersaCustomResolver::~TPersaCustomResolver() = default;

// StoreMap, RetrieveMap and DisposeMap are the fixed entry points for the broker; descendants
// change the behaviour in the Internal methods behind them.
void TPersaCustomResolver::StoreMap(TPersaObject* object, TPersaAttributeMap* map, TPersaConflictAction conflictAction,
                                    TPersaOperationInfo& info)
{
    InternalStoreMap(object, map, conflictAction, info);
}

void TPersaCustomResolver::RetrieveMap(TPersaObject* object, const QString& objectId, TPersaAttributeMap* map,
                                       TPersaConflictAction conflictAction, TPersaOperationInfo& info,
                                       TPersaAbstractObjectData* objectData)
{
    InternalRetrieveMap(object, objectId, map, conflictAction, info, objectData);
}

void TPersaCustomResolver::DisposeMap(TPersaObject* object, TPersaAttributeMap* map,
                                      TPersaConflictAction conflictAction, TPersaOperationInfo& info)
{
    InternalDisposeMap(object, map, conflictAction, info);
}

// `conflict` reports an object that the store did not store or dispose.
void TPersaCustomResolver::StoreObject(TPersaObject* object, bool& conflict)
{
    // The object goes through its own connector and the store of its runtime class, not through
    // this resolver's broker. The flag is set to false on success too, so an earlier value does
    // not survive.
    conflict = !object->Connector()->EnsureObjectStore(&object->ClassType())->StoreObject(
        object, TPersaConflictAction::caIgnore);
}

void TPersaCustomResolver::DisposeObject(TPersaObject* object, bool& conflict)
{
    conflict = !object->Connector()->EnsureObjectStore(&object->ClassType())->DisposeObject(
        object, TPersaConflictAction::caIgnore);
}

// The three Internal methods do nothing by default and leave info.Success as the broker set it,
// false. An operation that a descendant does not implement is therefore reported as failed.
void TPersaCustomResolver::InternalDisposeMap(TPersaObject*, TPersaAttributeMap*, TPersaConflictAction,
                                              TPersaOperationInfo&)
{
}

void TPersaCustomResolver::InternalRetrieveMap(TPersaObject*, const QString&, TPersaAttributeMap*,
                                               TPersaConflictAction, TPersaOperationInfo&, TPersaAbstractObjectData*)
{
}

void TPersaCustomResolver::InternalStoreMap(TPersaObject*, TPersaAttributeMap*, TPersaConflictAction,
                                            TPersaOperationInfo&)
{
}

// ---- Statement cache -------------------------------------------------------------------------------

TPersaStatement::TPersaStatement(TDataSet* statementDataSet) : FStatementDataSet(statementDataSet) {}

// The statement owns its data set; after ReleaseDataSet the pointer is null and deleting it does
// nothing.
TPersaStatement::~TPersaStatement()
{
    delete FStatementDataSet;
}

// Hands the data set over without destroying it. Notification uses this when the data set is being
// destroyed by someone else, where a second delete would be fatal.
TDataSet* TPersaStatement::ReleaseDataSet()
{
    TDataSet* dataSet = FStatementDataSet;
    FStatementDataSet = nullptr;
    return dataSet;
}

const TClassInfo& TPersaStatementCache::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaStatementCache>("TPersaStatementCache")
                                     .Parent<TComponent>()
                                     .Factory<TComponent*>());
    return info;
}

TPersaStatementCache::TPersaStatementCache(TComponent* owner) : TComponent(owner) {}

TPersaStatementCache::~TPersaStatementCache()
{
    // Each entry leaves the list before its data set is destroyed. Destroying a component can call
    // back into Notification, which walks the list, so it must not meet a half-destroyed entry.
    // Withdrawing the notification first prevents that call for this cache.
    while (!FStatements.empty()) {
        std::unique_ptr<TPersaStatement> statement = std::move(FStatements.back().second);
        FStatements.pop_back();
        if (statement->StatementDataSet())
            statement->StatementDataSet()->RemoveFreeNotification(this);
    }
}

void TPersaStatementCache::SetCapacity(int value)
{
    FCapacity = value;
    Shrink();
}

void TPersaStatementCache::Shrink()
{
}

// A binary search for the first entry that is not less than the text. With "a", "c" and "e"
// stored, "c" gives 1 and found, while "d" gives 2 and not found, which is the place to insert it.
// It depends on the list staying sorted.
int TPersaStatementCache::IndexOfText(const QString& statementText, bool& found) const
{
    // Texts are told apart exactly: two statements that differ only in the
    // case of a literal or of a delimited name are two statements.
    int low = 0, high = Count();
    while (low < high) {
        const int mid = (low + high) / 2;
        if (FStatements[mid].first < statementText)
            low = mid + 1;
        else
            high = mid;
    }
    found = low < Count() && FStatements[low].first == statementText;
    return low;
}

// Takes ownership of the data set on success and returns its index. Null is refused with -1. A
// duplicate text throws before ownership passes, so the data set then still belongs to the caller.
int TPersaStatementCache::AddStatement(const QString& statementText, TDataSet* statementDataSet)
{
    if (!statementDataSet)
        return -1;
    Shrink();
    bool found = false;
    const int index = IndexOfText(statementText, found);
    if (found)
        throw EListError(QStringLiteral("String list does not allow duplicates"));
    // Inserting at the index just searched keeps the list sorted. Entries behind it move up by
    // one, so an index kept from an earlier call may no longer fit.
    FStatements.insert(FStatements.begin() + index,
                       std::make_pair(statementText, std::make_unique<TPersaStatement>(statementDataSet)));
    // Asks to be told when the data set is destroyed elsewhere; without this the entry would keep
    // a dangling pointer and delete it again later.
    statementDataSet->FreeNotification(this);
    return index;
}

// A hit also adds a data set reference to the entry, which GetStatementByIndex does not do.
// Unknown text gives null and leaves the counts alone. The cache keeps ownership of the returned
// statement.
TPersaStatement* TPersaStatementCache::GetStatement(const QString& statementText)
{
    bool found = false;
    const int index = IndexOfText(statementText, found);
    if (!found)
        return nullptr;
    TPersaStatement* statement = FStatements[index].second.get();
    statement->AddDataSetRef();
    return statement;
}

TPersaStatement* TPersaStatementCache::GetStatementByIndex(int index) const
{
    // at() checks the range, so a bad index throws std::out_of_range.
    return FStatements.at(index).second.get();
}

int TPersaStatementCache::IndexOfStatementDataSet(const TDataSet* statementDataSet) const
{
    // The list is sorted by text, so a search by data set has to go through all entries.
    for (int i = 0; i < Count(); ++i)
        if (FStatements[i].second->StatementDataSet() == statementDataSet)
            return i;
    return -1;
}

bool TPersaStatementCache::RemoveStatement(const QString& statementText)
{
    bool found = false;
    const int index = IndexOfText(statementText, found);
    if (!found)
        return false;
    // The entry is taken out of the list and its notification withdrawn before `statement`
    // destroys the data set at the end of the function, for the same reason as in the destructor.
    std::unique_ptr<TPersaStatement> statement = std::move(FStatements[index].second);
    FStatements.erase(FStatements.begin() + index);
    if (statement->StatementDataSet())
        statement->StatementDataSet()->RemoveFreeNotification(this);
    return true;
}

void TPersaStatementCache::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != TOperation::opRemove)
        return;
    // Running backwards lets an entry be erased without shifting those still to be visited. The
    // component is compared by address only, since it is already on its way out.
    for (int i = Count() - 1; i >= 0; --i) {
        if (FStatements[i].second->StatementDataSet() != component)
            continue;
        // The data set is being destroyed already: only the entry goes.
        FStatements[i].second->ReleaseDataSet();
        FStatements.erase(FStatements.begin() + i);
    }
}

// ---- Broker catalog -----------------------------------------------------------------------------

TPersaBrokerCatalog::TPersaBrokerCatalog(TPersaScheme* scheme, TPersaBroker* broker)
    : TPersaCatalog(scheme), FBroker(broker)
{
}

// A catalog may be built without a broker; the error then comes at the first use, and callers
// never receive null.
TPersaBroker* TPersaBrokerCatalog::Broker() const
{
    if (!FBroker)
        throw EPersaError(QStringLiteral("Broker non assegnato"));
    return FBroker;
}

// ---- Relational connector -----------------------------------------------------------------------

const TClassInfo& TPersaRelationalConnector::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaRelationalConnector>("TPersaRelationalConnector")
                                     .Parent<TPersaConnector>()
                                     .Property("ReadObjectListWithNoLock", &TPersaRelationalConnector::ReadObjectListWithNoLock,
                                               &TPersaRelationalConnector::SetReadObjectListWithNoLock)
                                     .Default(false)
                                     .Property("SQLEngine", &TPersaRelationalConnector::SQLEngine,
                                               &TPersaRelationalConnector::SetSQLEngine)
                                     .Default(TPersaSQLEngine::seGenericSQL));
    return info;
}

TPersaRelationalConnector::TPersaRelationalConnector(TComponent* owner) : TPersaConnector(owner) {}

TPersaRelationalConnector::~TPersaRelationalConnector() = default;

// Narrows the connector's broker to the relational kind; a broker of another kind gives null,
// which callers have to expect.
TPersaCustomRelationalBroker* TPersaRelationalConnector::Broker()
{
    return dynamic_cast<TPersaCustomRelationalBroker*>(TPersaConnector::Broker());
}

TPersaScheme* TPersaRelationalConnector::InternalCreateScheme(TPersaModel* model)
{
    // The scheme is held by the unique_ptr while it is being set up, so an exception on the way
    // frees it; release() then passes ownership to the caller.
    auto scheme = std::make_unique<TPersaScheme>();
    scheme->SetIdDataType(IdDataType());
    scheme->SetIdSize(IdSize());
    scheme->SetBlobStreamFormat(BlobStreamFormat());
    scheme->SetCatalog(new TPersaModelCatalog(scheme.get(), model));
    return scheme.release();
}

// A hook without effect: the data set argument keeps the value the caller gave it unless a
// descendant fills it in.
void TPersaRelationalConnector::DoGetDataSet(const QString&, TDataSet*&) {}

QString TPersaRelationalConnector::GetDBMSName()
{
    TPersaCustomRelationalBroker* broker = Broker();
    return broker ? broker->DBMSName() : QString();
}

void TPersaRelationalConnector::DoInitDataSet(const QString&, TDataSet*) {}

// ---- Connection-based connector ----------------------------------------------------------------

const TClassInfo& TPersaConnectionBasedConnector::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaConnectionBasedConnector>("TPersaConnectionBasedConnector")
                                     .Parent<TPersaRelationalConnector>());
    return info;
}

TPersaConnectionBasedConnector::TPersaConnectionBasedConnector(TComponent* owner) : TPersaRelationalConnector(owner) {}

TPersaConnectionBasedConnector::~TPersaConnectionBasedConnector()
{
    // The connection is not owned, only observed. Without this step it would later notify a
    // connector that no longer exists.
    if (FConnection)
        FConnection->RemoveFreeNotification(this);
}

// Outside design mode the connection must pass PersaRequireConnection, and the login prompt is
// applied again at each access. A designer may get null, since a connector being edited can be
// incomplete. Code that must cope without a connection reads FConnection directly.
TCustomConnection* TPersaConnectionBasedConnector::Connection()
{
    if (!ComponentState().Contains(TComponentStateFlag::csDesigning)) {
        PersaRequireConnection(FConnection);
        AssignLoginPrompt();
    }
    return FConnection;
}

// The order counts: the connector disconnects and BeforeConnectionChange runs while the old
// connection is still set, so both can reach it. The new one gets the login prompt before
// AfterConnectionChange runs, and that hook is called only when there is a new connection. Setting
// the same connection again does not disconnect.
void TPersaConnectionBasedConnector::SetConnection(TCustomConnection* value)
{
    if (value == FConnection)
        return;
    Disconnect();
    if (FConnection) {
        TCustomConnection* old = FConnection;
        // If the hook throws, the old connection is given up all the same. The connector then has
        // no connection, instead of keeping one it was in the middle of leaving.
        try {
            BeforeConnectionChange();
        } catch (...) {
            old->RemoveFreeNotification(this);
            FConnection = nullptr;
            throw;
        }
        old->RemoveFreeNotification(this);
    }
    FConnection = value;
    AssignLoginPrompt();
    if (FConnection) {
        FConnection->FreeNotification(this);
        AfterConnectionChange();
    }
}

void TPersaConnectionBasedConnector::AssignLoginPrompt()
{
    if (FConnection)
        FConnection->SetLoginPrompt(FLoginPrompt);
}

// The connection's own setting wins and is copied into the field, so a value changed directly on
// the connection survives a switch to another one. Without a connection the remembered value is
// returned.
bool TPersaConnectionBasedConnector::LoginPrompt()
{
    if (FConnection)
        FLoginPrompt = FConnection->LoginPrompt();
    return FLoginPrompt;
}

void TPersaConnectionBasedConnector::SetLoginPrompt(bool value)
{
    FLoginPrompt = value;
    AssignLoginPrompt();
}

void TPersaConnectionBasedConnector::AfterConnectionChange() {}

void TPersaConnectionBasedConnector::BeforeConnectionChange() {}

bool TPersaConnectionBasedConnector::GetConnected()
{
    // Reads the field and not Connection(), so asking for the state does not fail when no
    // connection is assigned.
    return FConnection ? FConnection->Connected() : TPersaRelationalConnector::GetConnected();
}

void TPersaConnectionBasedConnector::InternalConnect()
{
    // Goes through Connection(), so that a missing connection is reported and the login prompt is
    // applied before opening. InternalDisconnect reads the field instead and has nothing to do
    // when there is none.
    Connection()->Open();
}

void TPersaConnectionBasedConnector::InternalDisconnect()
{
    if (FConnection)
        FConnection->Close();
}

void TPersaConnectionBasedConnector::Notification(TComponent* component, TOperation operation)
{
    TPersaRelationalConnector::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FConnection) {
        // A connection that is being destroyed can no longer be asked
        // anything: it is forgotten first, and the disconnect then only
        // settles the connector's own side.
        FConnection = nullptr;
        Disconnect();
    }
}

// ---- Relational query ----------------------------------------------------------------------------

const TClassInfo& TPersaCustomRelationalQuery::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaCustomRelationalQuery>("TPersaCustomRelationalQuery").Parent<TPersaQuery>());
    return info;
}

TPersaCustomRelationalQuery::TPersaCustomRelationalQuery(TPersaConnector* connector) : TPersaQuery(connector) {}

TPersaCustomRelationalQuery::~TPersaCustomRelationalQuery() = default;

TPersaRelationalConnector* TPersaCustomRelationalQuery::RelationalConnector() const
{
    return dynamic_cast<TPersaRelationalConnector*>(Connector());
}

// Descendants return the translator for their engine. TranslateCommand accepts null as well and
// then leaves the statement and load mode unchanged.
std::unique_ptr<TPersaRelationalTranslator> TPersaCustomRelationalQuery::CreateTranslator()
{
    return std::make_unique<TPersaRelationalTranslator>(this);
}

// The base class keeps no statement text: this returns an empty string and SetStatementValue
// ignores what it is given. Descendants connect both to their data set.
QString TPersaCustomRelationalQuery::GetStatement() const
{
    return QString();
}

void TPersaCustomRelationalQuery::SetStatementValue(const QString&) {}

void TPersaCustomRelationalQuery::GetFetchedObjects(TPersaObjectReferenceList&) {}

// Reopens the query and refreshes the objects that were in memory before. The references are
// collected before Close, while the fetched objects can still be listed, and the refresh comes
// after Open, once the new result is there.
void TPersaCustomRelationalQuery::InternalRefreshObjects()
{
    TPersaObjectReferenceList list(false, Connector(), nullptr);
    GetFetchedObjects(list);
    Close();
    // Keeps only references whose object is present in a store, because refreshing the others
    // would load objects that nobody holds. An unknown class, a missing connector or a missing
    // store also removes the reference. Going backwards keeps the remaining indexes valid while
    // entries are deleted.
    for (int i = list.Count() - 1; i >= 0; --i) {
        const TPersaObjectReference* reference = list.RefItems(i);
        const TClassInfo* objectClass = FindClass(reference->ObjectClassName());
        TPersaObjectStore* store = objectClass && Connector()
                                       ? Connector()->ObjectStores()->FindObjectStore(objectClass)
                                       : nullptr;
        if (!store || !store->Find(reference->ObjectId()))
            list.Delete(i);
    }
    Open();
    for (int i = 0; i < list.Count(); ++i)
        list.Items(i)->Refresh();
}

void TPersaCustomRelationalQuery::TranslateCommand()
{
    std::unique_ptr<TPersaRelationalTranslator> translator = CreateTranslator();
    if (!translator)
        return;
    // BeforeTranslate reads the requested mode and sets the actual one. The request must therefore
    // be made before translation, and the actual mode read only after the statement text has been
    // produced.
    translator->SetRequestedLoadMode(RequestedLoadMode());
    translator->SetCommandText(Command());
    SetStatement(translator->StatementText());
    FActualLoadMode = translator->ActualLoadMode();
}

// ---- Connection definition ------------------------------------------------------------------------

const TClassInfo& TPersaRelationalConnectionDef::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaRelationalConnectionDef>("TPersaRelationalConnectionDef").Parent<TPersaConnectionDef>());
    return info;
}

TPersaRelationalConnectionDef::~TPersaRelationalConnectionDef() = default;

const TClassInfo& TPersaConnectionBasedConnectionDef::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaConnectionBasedConnectionDef>("TPersaConnectionBasedConnectionDef")
                                     .Parent<TPersaRelationalConnectionDef>()
                                     .Property("LoginPrompt", &TPersaConnectionBasedConnectionDef::LoginPrompt,
                                               &TPersaConnectionBasedConnectionDef::SetLoginPrompt)
                                     .Default(true)
                                     .Property("ReadObjectListWithNoLock",
                                               &TPersaConnectionBasedConnectionDef::ReadObjectListWithNoLock,
                                               &TPersaConnectionBasedConnectionDef::SetReadObjectListWithNoLock)
                                     .Default(false));
    return info;
}

TPersaConnectionBasedConnectionDef::TPersaConnectionBasedConnectionDef(TCollection* collection)
    : TPersaRelationalConnectionDef(collection)
{
}

TPersaConnectionBasedConnectionDef::~TPersaConnectionBasedConnectionDef() = default;

void TPersaConnectionBasedConnectionDef::InitConnector(TPersaConnector* connector)
{
    TPersaRelationalConnectionDef::InitConnector(connector);
    auto* target = As<TPersaConnectionBasedConnector>(connector);
    // SetConnection only observes the connection and does not take ownership, so until the setup
    // has succeeded it is this method's task to delete it.
    TCustomConnection* connection = CreateConnection(target);
    try {
        target->SetConnection(connection);
        target->SetLoginPrompt(FLoginPrompt);
        target->SetReadObjectListWithNoLock(FReadObjectListWithNoLock);
    } catch (...) {
        // If the connection had already been assigned, its destruction reaches the connector's
        // Notification, which forgets it, so no dangling pointer is left behind when the error
        // goes on to the caller.
        delete connection;
        throw;
    }
}

