#include "PersaCodeInternal.h"

#include "Reflection.h"

namespace {

template <class T>
T* FindByName(const QList<T*>& list, const QString& name)
{
    for (T* item : list)
        if (SameText(item->Name(), name))
            return item;
    return nullptr;
}

template <class T>
void RemoveFrom(QList<T*>& list, const TPersaCodeMember* member)
{
    list.removeIf([member](const T* item) { return static_cast<const TPersaCodeMember*>(item) == member; });
}

} // namespace

// ---- TPersaCodeClass -------------------------------------------------------------------

const TClassInfo& TPersaCodeClass::ClassInfo()
{
    using C = TPersaCodeClass;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeClass")
                                     .Parent<TPersaCodeType>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier));
    return info;
}

TPersaCodeClass::~TPersaCodeClass()
{
    // Members leave the lists as they go.
    DestroyObjects();
}

TPersaCodeMember* TPersaCodeClass::Members(int index) const
{
    return PersaCodeListItem(FMembers, index);
}

TPersaCodeField* TPersaCodeClass::Fields(int index) const
{
    return PersaCodeListItem(FFields, index);
}

TPersaCodeMethod* TPersaCodeClass::Methods(int index) const
{
    return PersaCodeListItem(FMethods, index);
}

TPersaCodeProperty* TPersaCodeClass::Properties(int index) const
{
    return PersaCodeListItem(FProperties, index);
}

TPersaCodeField* TPersaCodeClass::FindField(const QString& name) const
{
    return FindByName(FFields, name);
}

TPersaCodeMethod* TPersaCodeClass::FindMethod(const QString& name) const
{
    return FindByName(FMethods, name);
}

TPersaCodeProperty* TPersaCodeClass::FindProperty(const QString& name) const
{
    return FindByName(FProperties, name);
}

TPersaCodeMember* TPersaCodeClass::FindMember(const TClassInfo& memberClass, const QString& name) const
{
    for (TPersaCodeMember* member : FMembers)
        if (&member->ClassType() == &memberClass && SameText(member->Name(), name))
            return member;
    return nullptr;
}

void TPersaCodeClass::InsertMember(TPersaCodeMember* member)
{
    if (!member || FMembers.contains(member))
        return;
    FMembers.append(member);
    if (auto* field = dynamic_cast<TPersaCodeField*>(member))
        FFields.append(field);
    else if (auto* method = dynamic_cast<TPersaCodeMethod*>(member))
        FMethods.append(method);
    else if (auto* property = dynamic_cast<TPersaCodeProperty*>(member))
        FProperties.append(property);
}

void TPersaCodeClass::RemoveMember(TPersaCodeMember* member)
{
    FMembers.removeAll(member);
    RemoveFrom(FFields, member);
    RemoveFrom(FMethods, member);
    RemoveFrom(FProperties, member);
}
