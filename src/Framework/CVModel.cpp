#include "CVModel.h"

#include "PersaMetadata.h"
#include "PersaPersistence.h"
#include "Reflection.h"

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

namespace {

// The class model has no record of its own for a product class that only
// this program adds: it gets one naming its parent, so that it takes the
// parent's attributes, persistence and storage.
void EnsureProductMetadata(const QString& className, const QString& parentName)
{
    TPersaClassMetadatas* metadatas = PersaModel()->ClassMetadatas();
    if (metadatas->Find(className))
        return;
    TPersaClassMetadata* parent = metadatas->Find(parentName);
    TPersaClassMetadata* added = metadatas->Add();
    added->SetName(className);
    added->SetParentName(parentName);
    if (parent) {
        added->SetPersistence(parent->Persistence());
        added->SetStorageName(parent->StorageName());
    }
}

} // namespace

void StartCVModel()
{
    EnsureProductMetadata(QStringLiteral("TCVFuncDetails"), QStringLiteral("TFuncDetails"));
    PersaRegisterClasses({&TCVMenuItem::ClassInfo(), &TCVFunction::ClassInfo(), &TCVFuncFilter::ClassInfo(),
                          &TCVFuncRole::ClassInfo(), &TCVFuncDetails::ClassInfo()});
}
