#pragma once

#include "Object.h"

// An interface of the framework: it can always hand back the object behind it.
// Interfaces here carry no reference count; whoever creates the object frees it.
class IQelInterface
{
public:
    virtual ~IQelInterface() = default;
    virtual TObject* AsObject() = 0;
};

// An object that is handed out through interfaces without being
// reference-counted: its lifetime is explicit.
class TQelNoRefCountObject : public TObject, public virtual IQelInterface
{
    TAVORIN_CLASS_INFO
public:
    TObject* AsObject() override { return this; }
};
