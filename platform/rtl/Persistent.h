#pragma once

#include "Object.h"

#include <QString>

// Base of the objects that can be copied from one another and that have a
// name path (components, collections, collection items).
class TPersistent : public TObject
{
    TAVORIN_CLASS_INFO

public:
    TPersistent() = default;
    ~TPersistent() override;

    // Copies `source` into this object. The base asks `source` to assign
    // itself to this object (AssignTo), and raises EConvertError
    // "Cannot assign a %s to a %s" when neither side knows how; a nil
    // source names "nil".
    virtual void Assign(const TPersistent* source);
    // The object that owns this one for name paths; nil here.
    virtual TPersistent* GetOwner() const { return nullptr; }
    // The class name, prefixed by the owner's name path and "." when the
    // owner has one.
    virtual QString GetNamePath() const;

protected:
    // Copies this object into `dest`; the base raises the cannot-assign error.
    virtual void AssignTo(TPersistent* dest) const;
    [[noreturn]] void AssignError(const TPersistent* source) const;
};
