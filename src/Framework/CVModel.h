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
// Users name it as the class of their language: without it a user could not
// be loaded.
CVMODEL_DECLARE_PRODUCT(TCVLanguage, TLanguage)

#undef CVMODEL_DECLARE_PRODUCT

// Registers the product classes with the persistence framework: the menu
// classes, and the two this program adds (detail pages and languages). Call
// it once the class model is loaded; calling it again does no harm.
void StartCVModel();

// Every unit start of the framework model library, in order: the access,
// profile and user classes with the password hooks, the class-name prefix,
// then the classes above. Run by the library's start-up; to be run again
// once the class model is loaded when that happens later.
void StartFrameworkModel();
