/*
 * Keeps class references under ids that ignore case and creates objects from them by id. The
 * registry holds a list in registration order plus a hash from the upper-cased id to a list
 * position, and both must change together for lookups to stay right. The factory resolves ids
 * through a registry it holds as a plain pointer, so that registry must outlive its use.
 */
#include "QelTypes.h"

#include "QelLocalization.h"
#include "Strings.h"

EQelError EQelError::CreateWithAdditionalInfo(const QString& AMessage, const QString& AAdditionalInfo)
{
    EQelError e(AMessage);
    e.FAdditionalInfo = AAdditionalInfo;
    return e;
}

bool TCaseInsEqualityComparer::Equals(const QString& Left, const QString& Right)
{
    return SameText(Left, Right);
}

size_t TCaseInsEqualityComparer::GetHashCode(const QString& Value)
{
    return qHash(UpperCase(Value));
}

void TQelRegistry::RegisterClass(const QString& AId, TQelClassRef AClass)
{
    // The hook runs before the duplicate check, so it is also called for an id that is then
    // rejected.
    BeforeRegisterClass(AId, AClass);
    const QString key = UpperCase(AId);
    if (FIndex.contains(key))
        throw EListError(QStringLiteral("Duplicates not allowed"));
    // The size before the append is the position the new entry will get, so the insert comes
    // first.
    FIndex.insert(key, FClasses.size());
    FClasses.append({AId, AClass});
    AfterRegisterClass(AId, AClass);
}

void TQelRegistry::UnregisterClass(const QString& AId)
{
    Assert(!AId.isEmpty(), QStringLiteral("TQelRegistry.UnregisterClass: AId <> ''"));
    auto it = FIndex.find(UpperCase(AId));
    if (it == FIndex.end())
        return;
    const qsizetype index = *it;
    FIndex.erase(it);
    FClasses.removeAt(index);
    // Entries behind the removed one have moved down: with positions 0, 1, 2 and 1 removed, the
    // stored 2 becomes 1.
    for (auto& i : FIndex)
        if (i > index)
            --i;
}

bool TQelRegistry::HasClass(const QString& AId) const
{
    return FIndex.contains(UpperCase(AId));
}

TQelClassRef TQelRegistry::FindClass(const QString& AId) const
{
    auto it = FIndex.constFind(UpperCase(AId));
    return it == FIndex.constEnd() ? nullptr : FClasses.at(*it).second;
}

TQelClassRef TQelRegistry::GetClass(const QString& AId) const
{
    auto it = FIndex.constFind(UpperCase(AId));
    if (it == FIndex.constEnd())
        throw EQelError(Format(QStringLiteral("Class %s not found."), {AId}));
    return FClasses.at(*it).second;
}

QString TQelRegistry::FindClassId(TQelClassRef AClass) const
{
    for (const auto& entry : FClasses)
        if (entry.second == AClass)
            return entry.first;
    return QString();
}

QStringList TQelRegistry::GetClassIds() const
{
    QStringList ids;
    for (const auto& entry : FClasses)
        ids.append(entry.first);
    return ids;
}

TQelFactory::TQelFactory(TQelRegistry* ARegistry) : FRegistry(ARegistry)
{
    Assert(ARegistry != nullptr, QStringLiteral("TQelFactory.Create: Assigned(ARegistry)"));
}

TObject* TQelFactory::CreateObject(const QString& AId)
{
    TQelClassRef cls = FRegistry->GetClass(AId);
    // GetClass has already thrown for an unregistered id, so this catches an id registered with a
    // null class.
    if (!cls)
        throw EQelError(Format(TranslateText(QStringLiteral("%s: Unknown class \"%s\".")),
                                  {FactoryClassName(), AId}));
    BeforeCreateObject(AId);
    TObject* object = DoCreateObject(cls);
    AfterCreateObject(AId, cls, object);
    return object;
}

TObject* TQelFactory::DoCreateObject(TQelClassRef AClass)
{
    return AClass->Create();
}
