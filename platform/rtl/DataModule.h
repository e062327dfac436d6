#pragma once

#include "Component.h"

#include <QList>
#include <QString>
#include <functional>

// A container of non-visual components, built in code like a form: each
// class level builds its components in its constructor and then calls
// ReadState with the level's stored name; AfterConstruction, run once the
// last level is built (CreateForm or CreateDataModule does it), tells every
// component Loaded and then fires OnCreate.
class TDataModule : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TDataModule(TComponent* owner = nullptr);
    ~TDataModule() override;

    virtual void AfterConstruction();
    // Takes the level's name (made unique under the owner with "_1", "_2"...)
    // while the module is marked as loading.
    virtual void ReadState(const QString& name);

    std::function<void(TObject*)> OnCreate;
    std::function<void(TObject*)> OnDestroy;

protected:
    virtual void DoCreate();
    virtual void DoDestroy();

private:
    bool FCreated = false;
};

// `name`, or `name` followed by "_1", "_2"... when another component than
// `self` already has that name under `owner`.
QString UniqueComponentName(const TComponent* owner, const QString& name, const TComponent* self);

// Loaded on every component that `root` owns, in component order, then on `root`.
void NotifyLoaded(TComponent* root);

// The data modules that exist, in creation order.
const QList<TDataModule*>& DataModules();

// Creates a data module of class T and runs its AfterConstruction.
template <class T>
T* CreateDataModule(TComponent* owner)
{
    T* module = new T(owner);
    try {
        module->AfterConstruction();
    } catch (...) {
        delete module;
        throw;
    }
    return module;
}
