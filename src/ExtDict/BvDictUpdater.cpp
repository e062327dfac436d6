/*
 * Keeps, for one pair of versions, the list of database objects with the operation due on each,
 * and answers whether an operation is already listed. Callers create an updater for the pair,
 * append entries by class name, object Id and operation, and walk them by index. Operations travel
 * as an enum in the interface and as text inside the entries, with one table of texts serving both
 * directions. The updater's Id is recomputed from both versions by each version setter, so the
 * versions must be changed through the setters and not through the attributes.
 */
#include "BvDictUpdater.h"

#include "Format.h"
#include "Reflection.h"
#include "Strings.h"

namespace {

// The position of a text is the numeric value of its TUpdateOperation: index 1 gives "Upgrade",
// and "Upgrade" gives back value 1. The texts are what entries store, so a changed spelling no
// longer matches entries written before.
const char* const OperationTexts[] = {"New", "Upgrade", "Delete"};

} // namespace

// ---- Entries -----------------------------------------------------------------------------------------------

const TClassInfo& TBvDictUpdaterDetails::ClassInfo()
{
    using C = TBvDictUpdaterDetails;
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictUpdaterDetails")
                                     .Parent<TBvDictTriggerType>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_ObjectClassName", &C::_ObjectClassName)
                                     .Field("_ObjectId", &C::_ObjectId)
                                     .Field("_Operation", &C::_Operation)
                                     .Property("ObjectClassName", &C::ObjectClassName, &C::SetObjectClassName)
                                     .Property("ObjectId", &C::ObjectId, &C::SetObjectId)
                                     .Property("Operation", &C::Operation, &C::SetOperation));
    return info;
}

QString TBvDictUpdaterDetails::OperationStr(TUpdateOperation operation)
{
    return QLatin1String(OperationTexts[int(operation)]);
}

TUpdateOperation TBvDictUpdaterDetails::StrOperation(const QString& operation)
{
    // The bound is the size of OperationTexts and must grow with it. "upgrade" fails at 0, matches
    // at 1 and returns value 1; an empty text matches none and ends in the exception.
    for (int i = 0; i < 3; ++i)
        if (SameText(operation, QLatin1String(OperationTexts[i])))
            return TUpdateOperation(i);
    throw Exception(Format(QStringLiteral("Operation %s is not corrent"), {operation}));
}

// ---- Updaters ----------------------------------------------------------------------------------------------

const TClassInfo& TBvDictUpdater::ClassInfo()
{
    using C = TBvDictUpdater;
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictUpdater")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_RepositoryVersion", &C::_RepositoryVersion)
                                     .Field("_DatabaseVersion", &C::_DatabaseVersion)
                                     .Field("_Details", &C::_Details)
                                     .Property("RepositoryVersion", &C::RepositoryVersion, &C::SetRepositoryVersion)
                                     .Property("DatabaseVersion", &C::DatabaseVersion, &C::SetDatabaseVersion));
    return info;
}

TBvDictUpdater* TBvDictUpdater::CreateUpdater(const QString& dictVersion, const QString& dbVersion,
                                              TPersaConnector* connector)
{
    // The holder frees the updater if a setter throws; release hands it to the caller once both
    // versions are in.
    TPersaObjectPtr<TBvDictUpdater> updater(TPersaObject::Create<TBvDictUpdater>(connector));
    updater->SetRepositoryVersion(dictVersion);
    updater->SetDatabaseVersion(dbVersion);
    return updater.release();
}

QString TBvDictUpdater::CalcId(const QString& repositoryVersion, const QString& databaseVersion)
{
    return Format(QStringLiteral("%s-%s"), {repositoryVersion, databaseVersion});
}

void TBvDictUpdater::SetRepositoryVersion(const QString& value)
{
    _RepositoryVersion->SetValue(value);
    // The Id is built from the attributes, so the new value has to be in place first.
    updateId();
}

void TBvDictUpdater::SetDatabaseVersion(const QString& value)
{
    _DatabaseVersion->SetValue(value);
    updateId();
}

void TBvDictUpdater::updateId()
{
    SetId(CalcId(RepositoryVersion(), DatabaseVersion()));
}

int TBvDictUpdater::AddDetail(TBvDictUpdaterDetails* item)
{
    return _Details->Add(item);
}

void TBvDictUpdater::InsertDetail(int index, TBvDictUpdaterDetails* item)
{
    _Details->Insert(index, item);
}

void TBvDictUpdater::DeleteDetail(int index)
{
    _Details->Delete(index);
}

int TBvDictUpdater::RemoveDetail(TBvDictUpdaterDetails* item)
{
    return _Details->Remove(item);
}

int TBvDictUpdater::IndexOfDetail(TBvDictUpdaterDetails* item) const
{
    return _Details->IndexOf(item);
}

void TBvDictUpdater::ClearDetails()
{
    _Details->Clear();
}

TBvDictUpdaterDetails* TBvDictUpdater::GetDetails(int index) const
{
    TPersaObject* object = _Details->Items(index);
    // A null item passes through as null; only an object of another class raises.
    if (object && !dynamic_cast<TBvDictUpdaterDetails*>(object))
        RaiseInvalidCast(*object, TBvDictUpdaterDetails::ClassInfo());
    return static_cast<TBvDictUpdaterDetails*>(object);
}

void TBvDictUpdater::SetDetails(int index, TBvDictUpdaterDetails* item)
{
    _Details->SetItems(index, item);
}

void TBvDictUpdater::AddDetailObject(const QString& className, const QString& objectId, TUpdateOperation operation)
{
    TPersaObjectPtr<TBvDictUpdaterDetails> detail(TPersaObject::Create<TBvDictUpdaterDetails>(Connector()));
    detail->SetObjectClassName(className);
    detail->SetObjectId(objectId);
    detail->SetOperation(TBvDictUpdaterDetails::OperationStr(operation));
    try {
        AddDetail(detail.get());
    } catch (...) {
        // The list keeps an entry it took, also when a later step failed.
        if (_Details->IndexOfInstance(detail.get()) >= 0)
            detail.release();
        // An entry the list did not take is still held here and is freed as the exception leaves.
        throw;
    }
    // The list now holds the reference, so the holder lets go without freeing the entry.
    detail.release();
}

bool TBvDictUpdater::OperationExists(const QString& className, const QString& objectId,
                                     TUpdateOperation operation) const
{
    // All three values must match within the same entry; null entries are skipped, and an empty
    // list gives false.
    const QString operationText = TBvDictUpdaterDetails::OperationStr(operation);
    for (int i = 0; i < DetailCount(); ++i)
        if (const TBvDictUpdaterDetails* detail = GetDetails(i))
            if (SameText(detail->ObjectClassName(), className) && SameText(detail->ObjectId(), objectId) &&
                SameText(detail->Operation(), operationText))
                return true;
    return false;
}
