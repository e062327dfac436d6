/*
 * Defines the product classes of the menu and function model as thin descendants of the generated
 * MFramework classes. One macro gives each of them its class information and a typed Retrieve;
 * behaviour and attributes are inherited. StartCVModel then makes them known to the persistence
 * framework, first completing the class model for two of them. It can run again, because the class
 * information objects are static and the model records are looked up before they are added.
 */
#include "CVModel.h"

#include "PersaPersistence.h"
#include "Reflection.h"

// The class name is turned into text with #ClassName, so renaming a class here also changes the
// name it is registered under. The factory entry stands for the constructor that takes a
// connector, which each class must therefore keep.
#define CVMODEL_DEFINE_PRODUCT(ClassName, Generated)                                                          \
    const TClassInfo& ClassName::ClassInfo()                                                                  \
    {                                                                                                         \
        static const TClassInfo info(TClassInfoBuilder<ClassName>(#ClassName)                                \
                                         .Parent<MFramework::Generated>()                                     \
                                         .Factory<TPersaConnector*>());                                       \
        return info;                                                                                          \
    }                                                                                                         \
                                                                                                              \
    ClassName* ClassName::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,               \
                                   TPersaConnector* connector, TPersaAbstractObjectData* objectData)          \
    {                                                                                                         \
        return As<ClassName>(TPzPersaObject::Retrieve(ClassName::ClassInfo(), objectId, createIfMissing,      \
                                                      refresh, connector, objectData));                       \
    }

CVMODEL_DEFINE_PRODUCT(TCVMenuItem, TMenuItem)
CVMODEL_DEFINE_PRODUCT(TCVFunction, TFunction)
CVMODEL_DEFINE_PRODUCT(TCVFuncFilter, TFuncFilter)
CVMODEL_DEFINE_PRODUCT(TCVFuncRole, TFuncRole)
CVMODEL_DEFINE_PRODUCT(TCVFuncDetails, TFuncDetails)
CVMODEL_DEFINE_PRODUCT(TCVLanguage, TLanguage)

void StartCVModel()
{
    // These two get a model record derived from the generated parent if the model has none; the
    // other four classes are registered without this step.
    EnsureProductClassMetadata(QStringLiteral("TCVFuncDetails"), QStringLiteral("TFuncDetails"));
    EnsureProductClassMetadata(QStringLiteral("TCVLanguage"), QStringLiteral("TLanguage"));
    PersaRegisterClasses({&TCVMenuItem::ClassInfo(), &TCVFunction::ClassInfo(), &TCVFuncFilter::ClassInfo(),
                          &TCVFuncRole::ClassInfo(), &TCVFuncDetails::ClassInfo(), &TCVLanguage::ClassInfo()});
}
