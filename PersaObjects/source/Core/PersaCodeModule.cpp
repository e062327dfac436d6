#include "PersaCodeInternal.h"

#include "Reflection.h"

#include <QFileInfo>

namespace {

template <class T>
T* FindByName(const QList<T*>& list, const QString& name)
{
    for (T* item : list)
        if (SameText(item->Name(), name))
            return item;
    return nullptr;
}

TPersaCodeClass* AsClass(TPersaCodeType* type)
{
    return dynamic_cast<TPersaCodeClass*>(type);
}

} // namespace

// ---- TPersaCodeModule ------------------------------------------------------------------

TAVORIN_DEFINE_CLASS_INFO(TPersaCodeModule, TPersaCodeObject)

TPersaCodeModule::~TPersaCodeModule()
{
    // The types leave the lists (here and in the project) as they go.
    DestroyObjects();
    // Types moved to another module and still alive stay in no list of ours.
    for (TPersaCodeType* type : QList<TPersaCodeType*>(FTypes)) {
        if (TPersaCodeProject* project = Project())
            project->RemoveType(type);
        if (type->RegisteredModule() == this)
            type->ForgetModule();
    }
}

TPersaCodeType* TPersaCodeModule::Types(int index) const
{
    return PersaCodeListItem(FTypes, index);
}

TPersaCodeClass* TPersaCodeModule::Classes(int index) const
{
    return PersaCodeListItem(FClasses, index);
}

TPersaCodeType* TPersaCodeModule::FindType(const QString& name) const
{
    if (TPersaCodeType* type = FindByName(FTypes, name))
        return type;
    TPersaCodeProject* project = Project();
    return project ? project->FindType(name) : nullptr;
}

TPersaCodeClass* TPersaCodeModule::FindClass(const QString& name) const
{
    if (TPersaCodeClass* found = FindByName(FClasses, name))
        return found;
    TPersaCodeProject* project = Project();
    return project ? project->FindClass(name) : nullptr;
}

void TPersaCodeModule::InsertType(TPersaCodeType* type)
{
    if (!type || FTypes.contains(type))
        return;
    FTypes.append(type);
    if (TPersaCodeClass* asClass = AsClass(type))
        FClasses.append(asClass);
    if (TPersaCodeProject* project = Project())
        project->InsertType(type);
}

void TPersaCodeModule::RemoveType(TPersaCodeType* type)
{
    FTypes.removeAll(type);
    FClasses.removeIf([type](const TPersaCodeClass* c) { return static_cast<const TPersaCodeType*>(c) == type; });
    if (TPersaCodeProject* project = Project())
        project->RemoveType(type);
}

QString TPersaCodeModule::PascalUnitName() const
{
    return QFileInfo(QString(Name()).replace(u'\\', u'/')).completeBaseName();
}

template <class T>
T* TPersaCodeModule::SectionOf(T*& section)
{
    if (!section)
        section = Create<T>(this);
    return section;
}

TPersaCodeInterfaceSection* TPersaCodeModule::InterfaceSection()
{
    return SectionOf(FInterfaceSection);
}

TPersaCodeImplementationSection* TPersaCodeModule::ImplementationSection()
{
    return SectionOf(FImplementationSection);
}

TPersaCodeInitializationSection* TPersaCodeModule::InitializationSection()
{
    return SectionOf(FInitializationSection);
}

TPersaCodeFinalizationSection* TPersaCodeModule::FinalizationSection()
{
    return SectionOf(FFinalizationSection);
}

TPersaCodeProgramSection* TPersaCodeModule::ProgramSection()
{
    return SectionOf(FProgramSection);
}

void TPersaCodeModule::ForgetSection(TPersaCodeSection* section)
{
    auto forget = [section](auto*& field) {
        if (static_cast<TPersaCodeSection*>(field) == section)
            field = nullptr;
    };
    forget(FInterfaceSection);
    forget(FImplementationSection);
    forget(FInitializationSection);
    forget(FFinalizationSection);
    forget(FProgramSection);
}

// ---- TPersaCodeProject -----------------------------------------------------------------

TAVORIN_DEFINE_CLASS_INFO(TPersaCodeProject, TPersaCodeObject)

TPersaCodeProject::~TPersaCodeProject()
{
    DestroyObjects();
}

TPersaCodeModule* TPersaCodeProject::Modules(int index) const
{
    return static_cast<TPersaCodeModule*>(Objects(index));
}

TPersaCodeType* TPersaCodeProject::Types(int index) const
{
    return PersaCodeListItem(FTypes, index);
}

TPersaCodeClass* TPersaCodeProject::Classes(int index) const
{
    return PersaCodeListItem(FClasses, index);
}

TPersaCodeClass* TPersaCodeProject::FindClass(const QString& name) const
{
    return FindByName(FClasses, name);
}

TPersaCodeModule* TPersaCodeProject::FindModule(const QString& name) const
{
    for (TPersaCodeObject* child : ObjectList())
        if (SameText(child->Name(), name))
            if (auto* module = dynamic_cast<TPersaCodeModule*>(child))
                return module;
    return nullptr;
}

TPersaCodeType* TPersaCodeProject::FindType(const QString& name) const
{
    return FindByName(FTypes, name);
}

void TPersaCodeProject::InsertType(TPersaCodeType* type)
{
    if (!type || FTypes.contains(type))
        return;
    FTypes.append(type);
    if (TPersaCodeClass* asClass = AsClass(type))
        FClasses.append(asClass);
}

void TPersaCodeProject::RemoveType(TPersaCodeType* type)
{
    FTypes.removeAll(type);
    FClasses.removeIf([type](const TPersaCodeClass* c) { return static_cast<const TPersaCodeType*>(c) == type; });
}

void TPersaCodeProject::InternalClear()
{
    FTypes.clear();
    FClasses.clear();
}
