/*
 * Keeps a list of living data modules and carries each from loading to its create and destroy
 * handlers. A constructor enters the module in the list, ReadState names it, and AfterConstruction
 * sends Loaded before OnCreate fires. The destructor fires OnDestroy only for a module that got as
 * far as AfterConstruction's handler call.
 */
#include "DataModule.h"

#include "Reflection.h"

namespace {

QList<TDataModule*>& ModuleList()
{
    static QList<TDataModule*> list;
    return list;
}

} // namespace

const TClassInfo& TDataModule::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TDataModule>("TDataModule")
                                     .Parent<TComponent>()
                                     .Factory<TComponent*>()
                                     .Property("OnCreate", &TDataModule::OnCreate, &TDataModule::OnCreate)
                                     .Property("OnDestroy", &TDataModule::OnDestroy, &TDataModule::OnDestroy));
    return info;
}

TDataModule::TDataModule(TComponent* owner) : TComponent(owner)
{
    ModuleList().append(this);
}

TDataModule::~TDataModule()
{
    ModuleList().removeOne(this);
    if (FCreated) {
        try {
            // Descendant parts are already destroyed, so this runs TDataModule's own DoDestroy,
            // not an override. Owned components still exist; the TComponent destructor frees them
            // afterwards.
            DoDestroy();
        } catch (...) {
            // A destructor reports nothing; the handler's failure is dropped.
        }
    }
}

void TDataModule::ReadState(const QString& name)
{
    BeginReading();
    for (int i = 0; i < ComponentCount(); ++i)
        Components(i)->BeginReading();
    SetName(UniqueComponentName(Owner(), name, this));
    for (int i = 0; i < ComponentCount(); ++i)
        Components(i)->EndReading();
    EndReading();
}

void TDataModule::AfterConstruction()
{
    NotifyLoaded(this);
    // Set before the handler runs, so a module whose OnCreate throws still gets OnDestroy when it
    // is deleted.
    FCreated = true;
    DoCreate();
}

void TDataModule::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TDataModule::DoDestroy()
{
    if (OnDestroy)
        OnDestroy(this);
}

QString UniqueComponentName(const TComponent* owner, const QString& name, const TComponent* self)
{
    if (!owner || name.isEmpty())
        return name;
    auto taken = [&](const QString& candidate) {
        const TComponent* other = owner->FindComponent(candidate);
        return other && other != self;
    };
    if (!taken(name))
        return name;
    // With "Main" and "Main_1" held by other components, "Main" becomes "Main_2".
    for (int i = 1;; ++i) {
        const QString candidate = name + QLatin1Char('_') + QString::number(i);
        if (!taken(candidate))
            return candidate;
    }
}

void NotifyLoaded(TComponent* root)
{
    for (int i = 0; i < root->ComponentCount(); ++i)
        root->Components(i)->Loaded();
    root->Loaded();
}

const QList<TDataModule*>& DataModules()
{
    return ModuleList();
}
