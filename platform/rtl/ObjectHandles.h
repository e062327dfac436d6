#pragma once

#include "Exceptions.h"

#include <cstdint>

class TObject;

// Objects that travel as 64-bit integers (object-handle fields, "Self"
// values, class-typed properties written from a number) travel as handles,
// never as addresses. A handle is a weak reference: destroying the object
// invalidates it, and every lookup is checked. Handles are never reused; 0
// stands for no object.
TAVORIN_DECLARE_EXCEPTION(EInvalidObjectHandle, Exception);

// The object's handle, made on first request; 0 for nullptr.
int64_t ObjectToHandle(const TObject* object);
// The live object of a handle; nullptr for 0, an unknown handle or a
// destroyed object.
TObject* FindObjectByHandle(int64_t handle);
// Like FindObjectByHandle, but EInvalidObjectHandle for a handle other than 0
// that names no live object.
TObject* ObjectByHandle(int64_t handle);
// The object's handle when it has one, else 0 (nothing is made).
int64_t ExistingObjectHandle(const TObject* object);

// Called by TObject's destructor.
void ReleaseObjectHandle(const TObject* object);
