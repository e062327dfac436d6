/*
 * Resolves dotted property paths against class metadata and live objects in one walk, then reads
 * or writes the property found. Reads and writes share a single routine, where a Null new value
 * means "only read". The property list object works separately: it collects its properties once,
 * at construction, and its indexed getters all pass through the same range check. Its texts are
 * built from its values, except for quoted strings, which are read directly.
 */
#include "PersaRtti.h"

#include "DateUtils.h"
#include "Exceptions.h"
#include "ObjectHandles.h"
#include "PropValues.h"
#include "StringList.h"
#include "Strings.h"

namespace {

// Walks by the declared class of each step, not by the class of the object found there, so a
// property that only a descendant adds is not reachable. For "Owner.Address.City" it finds Owner,
// recurses with "Address.City", then with "City"; `instance` ends on the object that holds City,
// not on City's value.
const TPropInfo* resolvePath(const TClassInfo* classInfo, const QString& propPath, TObject** instance)
{
    if (!classInfo)
        return nullptr;
    const qsizetype dot = propPath.indexOf(u'.');
    if (dot < 0)
        return classInfo->FindProperty(propPath);
    const TPropInfo* step = classInfo->FindProperty(propPath.left(dot));
    if (!step || step->Kind() != TTypeKind::tkClass)
        return nullptr;
    // Once a step holds no object, `instance` stays nullptr while the class walk goes on, so a
    // property can be found although there is nothing to read it from.
    if (instance && *instance)
        *instance = GetObjectProp(**instance, *step);
    return resolvePath(step->PropType().ClassType(), propPath.mid(dot + 1), instance);
}

// Reading passes a Null new value.
Variant accessProperty(TObject* object, const QString& propPath, const Variant& newValue)
{
    if (!object)
        return Unassigned();
    // Compared with the whole path only: "Owner.Self" looks for a property named Self. A write to
    // "Self" changes nothing and still answers the handle.
    if (SameText(propPath, QStringLiteral("Self")))
        return Variant(ObjectToHandle(object));
    TObject* instance = object;
    const TPropInfo* prop = resolvePath(&object->ClassType(), propPath, &instance);
    // Tested before `prop`: with no object in Owner, "Owner.Missing" answers Unassigned, and Null
    // only once Owner holds an object.
    if (!instance)
        return Unassigned();
    if (!prop)
        return Null();
    if (!newValue.IsNull() && prop->IsWritable()) {
        switch (prop->Kind()) {
        case TTypeKind::tkEnumeration:
            if (VarIsStr(newValue) && VarToStr(newValue).isEmpty())
                SetPropValue(*instance, *prop, Variant(0));
            else
                SetPropValue(*instance, *prop, newValue);
            break;
        case TTypeKind::tkSet:
            // Unlike the enumeration case this does not ask for a string: whatever converts to an
            // empty text clears the set.
            if (VarToStr(newValue).isEmpty())
                SetPropValue(*instance, *prop, Variant(QStringLiteral("[]")));
            else
                SetPropValue(*instance, *prop, newValue);
            break;
        default:
            SetPropValue(*instance, *prop, newValue);
            break;
        }
    }
    // Read again after the setter has run, so the answer shows what the property now holds, which
    // may differ from `newValue`.
    return GetPropValue(*instance, *prop, true);
}

// Filters only the TPersaProperties list; the path functions still find properties of other kinds.
TTypeKinds listedKinds()
{
    return {TTypeKind::tkInteger, TTypeKind::tkChar,    TTypeKind::tkEnumeration, TTypeKind::tkFloat,
            TTypeKind::tkString,  TTypeKind::tkSet,     TTypeKind::tkClass,       TTypeKind::tkWChar,
            TTypeKind::tkLString, TTypeKind::tkWString, TTypeKind::tkVariant,     TTypeKind::tkArray,
            TTypeKind::tkRecord,  TTypeKind::tkInt64,   TTypeKind::tkDynArray,    TTypeKind::tkUString};
}

} // namespace

const TPropInfo* PersaGetPropInfo(const TClassInfo* classInfo, const QString& propPath)
{
    return resolvePath(classInfo, propPath, nullptr);
}

const TPropInfo* PersaGetPropInfo(const TClassInfo* classInfo, const QString& propPath, TObject*& instance)
{
    return resolvePath(classInfo, propPath, &instance);
}

Variant PersaGetProperty(TObject* object, const QString& propPath)
{
    return accessProperty(object, propPath, Null());
}

Variant PersaSetProperty(TObject* object, const QString& propPath, const Variant& value)
{
    return accessProperty(object, propPath, value);
}

void PersaGetEnumNames(const TTypeInfo& typeInfo, TStrings& strings, int prefixLen)
{
    strings.BeginUpdate();
    // BeginUpdate must be paired with EndUpdate even when reading the names fails; the list is
    // then left cleared.
    try {
        strings.Clear();
        strings.AddStrings(GetEnumNames(typeInfo, prefixLen));
    } catch (...) {
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

// ---- TPersaProperties ---------------------------------------------------------

const TClassInfo& TPersaProperties::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaProperties>("TPersaProperties").Parent<TObject>());
    return info;
}

// Uses the runtime class of the instance, so properties added by descendants are listed too.
TPersaProperties::TPersaProperties(TObject* instance)
    : TPersaProperties(instance ? &instance->ClassType() : nullptr, instance)
{
    FClass = nullptr;
}

TPersaProperties::TPersaProperties(const TClassInfo* classInfo, TObject* instance)
    : FInstance(instance), FClass(classInfo)
{
    // Without a class the list stays empty and any index fails CheckIndex.
    if (classInfo)
        FPropList = GetPropList(*classInfo, listedKinds(), true);
    FPropCount = int(FPropList.size());
}

TPersaProperties::~TPersaProperties() = default;

void TPersaProperties::CheckIndex(int index) const
{
    if (index < 0 || index >= FPropCount)
        throw Exception(QStringLiteral("%1: Index out of range").arg(ClassName()));
}

const TPropInfo* TPersaProperties::PropInfos(int index) const
{
    CheckIndex(index);
    return FPropList[index];
}

QString TPersaProperties::Names(int index) const
{
    return PropInfos(index)->Name();
}

TTypeKind TPersaProperties::Types(int index) const
{
    return PropInfos(index)->Kind();
}

Variant TPersaProperties::Values(int index) const
{
    // The index is checked before the instance, so a bad index raises even when there is no
    // object. Texts checks in the opposite order.
    const TPropInfo& prop = *PropInfos(index);
    if (!FInstance)
        return Unassigned();
    if (prop.Kind() == TTypeKind::tkFloat) {
        // Read as Currency so that the amount does not pass through a double.
        if (prop.PropType().FloatType() == TFloatType::ftCurr)
            return Variant(GetCurrProp(*FInstance, prop));
        // A date is also of kind tkFloat; only the identity of its type descriptor tells it from a
        // plain number.
        if (&prop.PropType() == &TypeInfo<TDateTimeType>())
            return VarFromDateTime(GetFloatProp(*FInstance, prop));
        return Variant(GetFloatProp(*FInstance, prop));
    }
    return GetPropValue(*FInstance, prop, true);
}

QString TPersaProperties::Texts(int index) const
{
    if (!FInstance)
        throw Exception(QStringLiteral("%1: Instance unassigned").arg(ClassName()));
    const TPropInfo& prop = *PropInfos(index);
    // tkUString is not among these cases, so such strings come out unquoted.
    switch (prop.Kind()) {
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
        return QLatin1Char('\'') + GetStrProp(*FInstance, prop) + QLatin1Char('\'');
    default:
        break;
    }
    const Variant value = Values(index);
    if (VarType(value) == varDate) {
        const TDateTime moment = value.ToDateTime();
        // Zero has to be caught first, or it would show as midnight. 0.25 gives 6 o'clock without
        // a date, 2.25 a date with that same time.
        if (moment == 0)
            return QString();
        if (moment < 1)
            return TimeToStr(moment);
        return DateTimeToStr(moment);
    }
    return VarToStr(value);
}
