#include "BvDictIndex.h"

#include "BvDictTable.h"
#include "Reflection.h"
#include "Strings.h"

const TClassInfo& TBvDictIndex::ClassInfo()
{
    using C = TBvDictIndex;
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictIndex")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_KeyLgTab", &C::_KeyLgTab)
                                     .Field("_KeyLgName", &C::_KeyLgName)
                                     .Field("_Id_Help", &C::_Id_Help)
                                     .Field("_KeyDesc", &C::_KeyDesc)
                                     .Field("_KeyFlds", &C::_KeyFlds)
                                     .Field("_KeyPrimary", &C::_KeyPrimary)
                                     .Field("_KeyUnique", &C::_KeyUnique)
                                     .Field("_KeyDscndg", &C::_KeyDscndg)
                                     .Field("_KeyCaseSen", &C::_KeyCaseSen)
                                     .Field("_Note", &C::_Note)
                                     .Field("_isClustered", &C::_isClustered)
                                     .Field("_Compress", &C::_Compress)
                                     .Property("KeyLgTab", &C::KeyLgTab, &C::SetKeyLgTab)
                                     .Property("KeyLgName", &C::KeyLgName, &C::SetKeyLgName)
                                     .Property("Id_Help", &C::Id_Help, &C::SetId_Help)
                                     .Property("KeyDesc", &C::KeyDesc, &C::SetKeyDesc)
                                     .Property("KeyFlds", &C::KeyFlds, &C::SetKeyFlds)
                                     .Property("KeyPrimary", &C::KeyPrimary, &C::SetKeyPrimary)
                                     .Property("KeyUnique", &C::KeyUnique, &C::SetKeyUnique)
                                     .Property("KeyDscndg", &C::KeyDscndg, &C::SetKeyDscndg)
                                     .Property("KeyCaseSen", &C::KeyCaseSen, &C::SetKeyCaseSen)
                                     .Property("Note", &C::Note, &C::SetNote)
                                     .Property("isClustered", &C::isClustered, &C::SetisClustered)
                                     .Property("Compress", &C::Compress, &C::SetCompress));
    return info;
}

TBvDictIndex* TBvDictIndex::Retrieve(const QString& objectId, bool createIfMissing, bool refresh, TPersaConnector* connector,
                            TPersaAbstractObjectData* objectData)
{
    return static_cast<TBvDictIndex*>(
        TBvPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

TBvDictTable* TBvDictIndex::OwnerTable() const
{
    return dynamic_cast<TBvDictTable*>(Owner());
}

QStringList TBvDictIndex::GetIndexFieldNames() const
{
    QStringList names;
    for (const QString& part : KeyFlds().split(QLatin1Char(';'))) {
        const QString name = Trim(part);
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QString TBvDictIndex::GetCaption() const
{
    return KeyLgName() + QLatin1Char('|') + KeyDesc();
}

const TClassInfo& TBvDictRelation::ClassInfo()
{
    using C = TBvDictRelation;
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictRelation")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_RelLgTab", &C::_RelLgTab)
                                     .Field("_RelName", &C::_RelName)
                                     .Field("_RelLookTab", &C::_RelLookTab)
                                     .Field("_Id_Help", &C::_Id_Help)
                                     .Field("_RelDesc", &C::_RelDesc)
                                     .Field("_RelLgTFlds", &C::_RelLgTFlds)
                                     .Field("_RelLkTFlds", &C::_RelLkTFlds)
                                     .Field("_RelUpdMode", &C::_RelUpdMode)
                                     .Field("_RelDelMode", &C::_RelDelMode)
                                     .Field("_RelActive", &C::_RelActive)
                                     .Field("_Note", &C::_Note)
                                     .Field("_RelCheck", &C::_RelCheck)
                                     .Field("_RelDeferred", &C::_RelDeferred)
                                     .Field("_RelDeferrable", &C::_RelDeferrable)
                                     .Property("RelLgTab", &C::RelLgTab, &C::SetRelLgTab)
                                     .Property("RelName", &C::RelName, &C::SetRelName)
                                     .Property("RelLookTab", &C::RelLookTab, &C::SetRelLookTab)
                                     .Property("Id_Help", &C::Id_Help, &C::SetId_Help)
                                     .Property("RelDesc", &C::RelDesc, &C::SetRelDesc)
                                     .Property("RelLgTFlds", &C::RelLgTFlds, &C::SetRelLgTFlds)
                                     .Property("RelLkTFlds", &C::RelLkTFlds, &C::SetRelLkTFlds)
                                     .Property("RelUpdMode", &C::RelUpdMode, &C::SetRelUpdMode)
                                     .Property("RelDelMode", &C::RelDelMode, &C::SetRelDelMode)
                                     .Property("RelActive", &C::RelActive, &C::SetRelActive)
                                     .Property("Note", &C::Note, &C::SetNote)
                                     .Property("RelCheck", &C::RelCheck, &C::SetRelCheck)
                                     .Property("RelDeferred", &C::RelDeferred, &C::SetRelDeferred)
                                     .Property("RelDeferrable", &C::RelDeferrable, &C::SetRelDeferrable));
    return info;
}

TBvDictRelation* TBvDictRelation::Retrieve(const QString& objectId, bool createIfMissing, bool refresh, TPersaConnector* connector,
                            TPersaAbstractObjectData* objectData)
{
    return static_cast<TBvDictRelation*>(
        TBvPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

TBvDictTable* TBvDictRelation::OwnerTable() const
{
    return dynamic_cast<TBvDictTable*>(Owner());
}

QString TBvDictRelation::GetCaption() const
{
    return RelName() + QLatin1Char('|') + RelDesc();
}
