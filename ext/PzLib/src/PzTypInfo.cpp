/*
 * Both accessors share one lookup that turns an unknown name and a non-string kind alike into
 * null, so each has a single pointer to test.
 */
#include "PzTypInfo.h"

#include "Reflection.h"

namespace {

const TPropInfo* StringProp(const TObject& instance, const QString& propName)
{
    const TPropInfo* prop = GetPropInfo(&instance, propName);
    return prop && StringTypeKinds().Contains(prop->Kind()) ? prop : nullptr;
}

} // namespace

QString GetStrPropIfExists(const TObject& instance, const QString& propName)
{
    const TPropInfo* prop = StringProp(instance, propName);
    return prop ? GetStrProp(instance, *prop) : QString();
}

void SetStrPropIfExists(TObject& instance, const QString& propName, const QString& value)
{
    const TPropInfo* prop = StringProp(instance, propName);
    // Writability matters only here; a read-only property can still be read.
    if (prop && prop->IsWritable())
        SetStrProp(instance, *prop, value);
}
