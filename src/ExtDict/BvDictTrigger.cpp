#include "BvDictTrigger.h"

#include "BvDictTable.h"
#include "Reflection.h"

const TClassInfo& TBvDictTriggerType::ClassInfo()
{
    using C = TBvDictTriggerType;
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictTriggerType")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Descriz", &C::_Descriz)
                                     .Property("Descriz", &C::Descriz, &C::SetDescriz));
    return info;
}

TBvDictTriggerType* TBvDictTriggerType::Retrieve(const QString& objectId, bool createIfMissing, bool refresh, TPersaConnector* connector,
                            TPersaAbstractObjectData* objectData)
{
    return static_cast<TBvDictTriggerType*>(
        TBvPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

const TClassInfo& TBvDictTrigger::ClassInfo()
{
    using C = TBvDictTrigger;
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictTrigger")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_TrgLgTab", &C::_TrgLgTab)
                                     .Field("_TrgName", &C::_TrgName)
                                     .Field("_TrgDesc", &C::_TrgDesc)
                                     .Field("_Id_Help", &C::_Id_Help)
                                     .Field("_TrgAuto", &C::_TrgAuto)
                                     .Field("_TrgStLgTab", &C::_TrgStLgTab)
                                     .Field("_TrgStFld", &C::_TrgStFld)
                                     .Field("_TrgMsSql", &C::_TrgMsSql)
                                     .Field("_TrgOracle", &C::_TrgOracle)
                                     .Field("_TrgDb2", &C::_TrgDb2)
                                     .Field("_TrgIb", &C::_TrgIb)
                                     .Field("_TrgCustomSql", &C::_TrgCustomSql)
                                     .Field("_TrgUserNot", &C::_TrgUserNot)
                                     .Field("_TrgOracleFileName", &C::_TrgOracleFileName)
                                     .Field("_TrgMsSqlFileName", &C::_TrgMsSqlFileName)
                                     .Field("_TrgIBFileName", &C::_TrgIBFileName)
                                     .Field("_TrgDB2FileName", &C::_TrgDB2FileName)
                                     .Field("_TrgStCond", &C::_TrgStCond)
                                     .Property("TrgLgTab", &C::TrgLgTab, &C::SetTrgLgTab)
                                     .Property("TrgName", &C::TrgName, &C::SetTrgName)
                                     .Property("TrgDesc", &C::TrgDesc, &C::SetTrgDesc)
                                     .Property("Id_Help", &C::Id_Help, &C::SetId_Help)
                                     .Property("TrgStLgTab", &C::TrgStLgTab, &C::SetTrgStLgTab)
                                     .Property("TrgStFld", &C::TrgStFld, &C::SetTrgStFld)
                                     .Property("TrgMsSql", &C::TrgMsSql, &C::SetTrgMsSql)
                                     .Property("TrgOracle", &C::TrgOracle, &C::SetTrgOracle)
                                     .Property("TrgDb2", &C::TrgDb2, &C::SetTrgDb2)
                                     .Property("TrgIb", &C::TrgIb, &C::SetTrgIb)
                                     .Property("TrgCustomSql", &C::TrgCustomSql, &C::SetTrgCustomSql)
                                     .Property("TrgUserNot", &C::TrgUserNot, &C::SetTrgUserNot)
                                     .Property("TrgOracleFileName", &C::TrgOracleFileName, &C::SetTrgOracleFileName)
                                     .Property("TrgMsSqlFileName", &C::TrgMsSqlFileName, &C::SetTrgMsSqlFileName)
                                     .Property("TrgIBFileName", &C::TrgIBFileName, &C::SetTrgIBFileName)
                                     .Property("TrgDB2FileName", &C::TrgDB2FileName, &C::SetTrgDB2FileName)
                                     .Property("TrgStCond", &C::TrgStCond, &C::SetTrgStCond));
    return info;
}

TBvDictTrigger* TBvDictTrigger::Retrieve(const QString& objectId, bool createIfMissing, bool refresh, TPersaConnector* connector,
                            TPersaAbstractObjectData* objectData)
{
    return static_cast<TBvDictTrigger*>(
        TBvPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

TBvDictTriggerType* TBvDictTrigger::TrgAuto() const
{
    if (!_TrgAuto->HasReference())
        return nullptr;
    TPersaObject* object = _TrgAuto->Value();
    if (object && !dynamic_cast<TBvDictTriggerType*>(object))
        RaiseInvalidCast(*object, TBvDictTriggerType::ClassInfo());
    return static_cast<TBvDictTriggerType*>(object);
}

void TBvDictTrigger::SetTrgAuto(TBvDictTriggerType* value)
{
    _TrgAuto->SetValue(value);
}

TBvDictTable* TBvDictTrigger::OwnerTable() const
{
    return dynamic_cast<TBvDictTable*>(Owner());
}

QString TBvDictTrigger::GetCaption() const
{
    return TrgName() + QLatin1Char('|') + TrgDesc();
}
