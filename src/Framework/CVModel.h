#pragma once

// The product classes of the framework's menu and function model: the
// classes actually registered and stored. They add nothing to the generated
// classes; stored objects and references carry their names.

#include "MFramework.h"

#define CVMODEL_DECLARE_PRODUCT(ClassName, Generated)                                                         \
    class ClassName : public MFramework::Generated                                                            \
    {                                                                                                         \
        TAVORIN_CLASS_INFO                                                                                    \
                                                                                                              \
    public:                                                                                                   \
        explicit ClassName(TPersaConnector* connector = nullptr) : MFramework::Generated(connector) {}        \
        /* The inherited retrieval, cast to this class (EInvalidCast for another). */                        \
        static ClassName* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false, \
                                   TPersaConnector* connector = nullptr,                                      \
                                   TPersaAbstractObjectData* objectData = nullptr);                           \
    };

CVMODEL_DECLARE_PRODUCT(TCVMenuItem, TMenuItem)
CVMODEL_DECLARE_PRODUCT(TCVFunction, TFunction)
CVMODEL_DECLARE_PRODUCT(TCVFuncFilter, TFuncFilter)
CVMODEL_DECLARE_PRODUCT(TCVFuncRole, TFuncRole)
// Functions name it as the class of their detail pages: without it a
// function with detail pages could not be loaded.
CVMODEL_DECLARE_PRODUCT(TCVFuncDetails, TFuncDetails)

#undef CVMODEL_DECLARE_PRODUCT

// Registers the product classes with the persistence framework.
void StartCVModel();
