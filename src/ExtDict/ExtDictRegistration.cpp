// Start-up of the external dictionary: registers its classes with the
// class registry and the persistence framework, in the model's order.

#include "ExtDictRegistration.h"

#include "BvDictAutoView.h"
#include "BvDictDbRule.h"
#include "BvDictModule.h"
#include "BvDictStoredProc.h"
#include "BvDictTable.h"
#include "BvDictUpdater.h"
#include "BvDictView.h"
#include "PersaPersistence.h"
#include "Reflection.h"

namespace {

// The model's order; the classes of the generated procedures, views,
// modules, automatic views, rules and updaters join at their places.
const std::initializer_list<const TClassInfo*>& extDictClasses()
{
    static const std::initializer_list<const TClassInfo*> classes = {
        &TBvPersaObject::ClassInfo(),
        &TBvDictAutoView::ClassInfo(),
        &TBvDictField::ClassInfo(),
        &TBvDictFieldKind::ClassInfo(),
        &TBvDictFieldType::ClassInfo(),
        &TBvDictFunction::ClassInfo(),
        &TBvDictIndex::ClassInfo(),
        &TBvDictModule::ClassInfo(),
        &TBvDictGroup::ClassInfo(),
        &TBvDictPackage::ClassInfo(),
        &TBvDictRelation::ClassInfo(),
        &TBvDictScript::ClassInfo(),
        &TBvDictScriptType::ClassInfo(),
        &TBvDictStoredProc::ClassInfo(),
        &TBvDictTable::ClassInfo(),
        &TBvDictTrigger::ClassInfo(),
        &TBvDictTriggerType::ClassInfo(),
        &TBvDictView::ClassInfo(),
        &TBvDictViewCheckStore::ClassInfo(),
        &TBvDictTableSpace::ClassInfo(),
        &TBvDictDbRule::ClassInfo(),
        &TBvDictPartition::ClassInfo(),
        &TBvDictPartLine::ClassInfo(),
        &TBvDictUpdater::ClassInfo(),
        &TBvDictUpdaterDetails::ClassInfo(),
    };
    return classes;
}

} // namespace

void RegisterExtDictPersistentClasses()
{
    PersaRegisterClasses(extDictClasses());
}

void RegisterSrcExtDictClasses()
{
    for (const TClassInfo* aClass : extDictClasses())
        RegisterClass(*aClass);
    RegisterExtDictPersistentClasses();
    ResetExtDictSettings();
    ClearRetrievedObjects();
}
