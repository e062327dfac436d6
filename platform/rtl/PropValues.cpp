/*
 * Translates between published properties and Variants by switching on the property's kind. The
 * actual reads and writes go through the typed routines of Reflection, which check the instance,
 * the setter and the value. Objects pass through the handle registry in both directions. The
 * overloads that take a name look the property up first and then use the same path.
 */
#include "PropValues.h"

#include "ObjectHandles.h"

namespace {

bool isBooleanType(const TTypeInfo& type)
{
    // Boolean shares the enumeration kind, so only the address of its single type description
    // tells it apart.
    return &type == &TypeInfo<bool>();
}

bool isTextVariant(const Variant& value)
{
    const TVarType type = VarType(value);
    return type == varOleStr || type == varString || type == varUString;
}

[[noreturn]] void raiseInvalidType(const TPropInfo& prop)
{
    throw EPropertyConvertError(QStringLiteral("Invalid property type: %1").arg(prop.PropType().Name()));
}

} // namespace

Variant GetPropValue(const TObject& instance, const TPropInfo& prop, bool preferStrings)
{
    switch (prop.Kind()) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
        return Variant(int(GetOrdProp(instance, prop)));
    case TTypeKind::tkInt64:
        return Variant(GetInt64Prop(instance, prop));
    case TTypeKind::tkEnumeration:
        // Tested before preferStrings, so a Boolean property gives a Boolean Variant even when
        // names are wanted.
        if (isBooleanType(prop.PropType()))
            return Variant(GetOrdProp(instance, prop) != 0);
        if (preferStrings)
            return Variant(GetEnumProp(instance, prop));
        return Variant(int(GetOrdProp(instance, prop)));
    case TTypeKind::tkSet:
        if (preferStrings)
            return Variant(GetSetProp(instance, prop, false));
        return Variant(int(GetOrdProp(instance, prop)));
    case TTypeKind::tkFloat:
        return Variant(GetFloatProp(instance, prop));
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString:
        return Variant(GetStrProp(instance, prop));
    case TTypeKind::tkClass:
        // Reading can change the registry: an object without a handle gets one here, and a null
        // object gives 0.
        return Variant(ObjectToHandle(GetObjectProp(instance, prop)));
    case TTypeKind::tkMethod:
        return Variant(prop.PropType().Name());
    default:
        raiseInvalidType(prop);
    }
}

Variant GetPropValue(const TObject& instance, const QString& propName, bool preferStrings)
{
    return GetPropValue(instance, FindPropInfo(instance, propName), preferStrings);
}

void SetPropValue(TObject& instance, const TPropInfo& prop, const Variant& value)
{
    switch (prop.Kind()) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
        SetOrdProp(instance, prop, value.ToInteger());
        break;
    case TTypeKind::tkInt64:
        SetInt64Prop(instance, prop, value.ToInt64());
        break;
    case TTypeKind::tkEnumeration:
        // Text is taken as a value name and not as a number, so "1" works only if a value has that
        // name.
        if (isTextVariant(value))
            SetEnumProp(instance, prop, value.ToString());
        else if (VarType(value) == varBoolean)
            SetOrdProp(instance, prop, value.ToBoolean() ? 1 : 0);
        else
            SetOrdProp(instance, prop, value.ToInteger());
        break;
    case TTypeKind::tkSet:
        // An Integer is the bit mask itself: 5 selects members 0 and 2. Other values become text
        // and are parsed as member names.
        if (VarType(value) == varInteger)
            SetOrdProp(instance, prop, value.ToInteger());
        else
            SetSetProp(instance, prop, VarToStr(value));
        break;
    case TTypeKind::tkFloat:
        // A currency property takes the exact amount, not a double's approximation.
        if (prop.PropType().FloatType() == TFloatType::ftCurr)
            SetCurrProp(instance, prop, value.ToCurrency());
        else
            SetFloatProp(instance, prop, value.ToDouble());
        break;
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString:
        SetStrProp(instance, prop, VarToStr(value));
        break;
    case TTypeKind::tkClass:
        // The handle is resolved first, so a dead one raises before the property is touched.
        // Handle 0 becomes nullptr and clears the property.
        SetObjectProp(instance, prop, ObjectByHandle(value.ToInt64()));
        break;
    default:
        // Event properties end here too: they can be read as a type name but not written from a
        // Variant.
        raiseInvalidType(prop);
    }
}

void SetPropValue(TObject& instance, const QString& propName, const Variant& value)
{
    SetPropValue(instance, FindPropInfo(instance, propName), value);
}
