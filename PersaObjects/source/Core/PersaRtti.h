#pragma once

// Published properties of any object by dotted path ("Owner.Address.City":
// every step but the last a class-typed property), enumeration names, and
// the list of one class's published properties with their values and texts.

#include "Object.h"
#include "Reflection.h"
#include "Variant.h"

#include <QList>
#include <QString>

class TStrings;

// The property at `propPath` of `classInfo` (nullptr for a nullptr class, a
// missing name or a step that is not class-typed); names ignore ASCII case.
// With `instance`, each step on the way replaces it by the value of that
// step's property on it (nullptr once a step holds no object).
const TPropInfo* PersaGetPropInfo(const TClassInfo* classInfo, const QString& propPath);
const TPropInfo* PersaGetPropInfo(const TClassInfo* classInfo, const QString& propPath, TObject*& instance);

// The value at `propPath` of `object`: Unassigned for a nullptr object or
// when an object on the way is missing, Null when no such property exists.
// "Self" is the object itself, as its handle (ObjectHandles.h); a class-typed
// property also reads as its object's handle. Enumerations and sets read as
// their names.
Variant PersaGetProperty(TObject* object, const QString& propPath);
// Writes `value` (nothing for Null or a read-only property) and answers the
// value read back, as PersaGetProperty. An empty text stores an
// enumeration's first value and an empty set; a class-typed property takes
// an object handle. Values the property cannot take raise the conversion
// errors of PropValues.h.
Variant PersaSetProperty(TObject* object, const QString& propPath, const Variant& value);

// Clears `strings` and adds every value name of the enumeration, lowest
// first, each without its first `prefixLen` characters.
void PersaGetEnumNames(const TTypeInfo& typeInfo, TStrings& strings, int prefixLen = 0);

// The published properties of one class, sorted by name, of the kinds that
// hold values (events, interfaces, class references, pointers and
// procedures are left out), read on an instance when there is one.
class TPersaProperties : public TObject
{
    TAVORIN_CLASS_INFO

public:
    // The properties of `instance`'s class; none for nullptr.
    explicit TPersaProperties(TObject* instance);
    // The properties of `classInfo` (none for nullptr), read on `instance`
    // (nullptr or an object of that class).
    TPersaProperties(const TClassInfo* classInfo, TObject* instance);
    ~TPersaProperties() override;

    int Count() const { return FPropCount; }
    // An index outside 0..Count - 1 raises Exception "%s: Index out of range".
    const TPropInfo* PropInfos(int index) const;
    QString Names(int index) const;
    TTypeKind Types(int index) const;
    // Unassigned without instance. Floats: a Currency for a currency
    // property, a date for a TDateTime property, else a Double; other kinds
    // as GetPropValue reads them, enumerations and sets as names.
    Variant Values(int index) const;
    // Exception "%s: Instance unassigned" without instance. 8-bit, short and
    // wide strings between single quotes (nothing escaped); other kinds the
    // text of Values: a date 0 is empty, a date below 1 a time, any other a
    // date and time.
    QString Texts(int index) const;

private:
    void CheckIndex(int index) const;

    TObject* FInstance = nullptr;
    const TClassInfo* FClass = nullptr;
    int FPropCount = 0;
    QList<const TPropInfo*> FPropList;
};
