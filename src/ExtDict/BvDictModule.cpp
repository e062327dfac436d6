/*
 * Groups dictionary objects into named modules, each holding one reference list for every kind of
 * object, and answers which modules an object belongs to. The typed list methods pass straight to
 * their list, while the general ones let ListOf choose the list from the object's class.
 * Membership is not stored in the object: ObjectInModules walks the modules of the object's
 * connector and searches their lists, and the InModule answers rest on it. AssignModuleList fills
 * a string list that owns a reference to each module, to be given back through
 * ReleaseBvObjectList.
 */
#include "BvDictModule.h"

#include "BvDictAutoView.h"
#include "BvDictStoredProc.h"
#include "BvDictTable.h"
#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"

namespace {

template <class T>
T* typedReference(TPersaReferences* list, int index)
{
    // The list holds plain TPersaObject entries, so the class is checked on the way out. An entry
    // without an object comes back as null and is no error; one of the wrong class raises.
    TPersaObject* object = list->Items(index);
    if (object && !dynamic_cast<T*>(object))
        RaiseInvalidCast(*object, T::ClassInfo());
    return static_cast<T*>(object);
}

// Ids compared as ordinal text; an entry without an object comes first.
int compareById(TPersaObject*, TPersaObject* first, TPersaObject* second)
{
    // The difference gives -1 when just the first is missing, 1 when just the second is, and 0
    // when both are, so empty entries gather at the front and nothing below meets a null.
    if (!first || !second)
        return (first ? 1 : 0) - (second ? 1 : 0);
    const QString a = first->Id();
    const QString b = second->Id();
    // Plain character order: "T10" comes before "T2", and capitals before small letters. Being
    // independent of the locale, it gives the same order on any machine.
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

const TClassInfo& TBvDictModule::ClassInfo()
{
    using C = TBvDictModule;
    // The seven lists are entered as fields without a property, so code that works through
    // properties sees just the name, note, suffixes and row guid flag.
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictModule")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Name", &C::_Name)
                                     .Field("_Note", &C::_Note)
                                     .Field("_Tables", &C::_Tables)
                                     .Field("_StoredProcs", &C::_StoredProcs)
                                     .Field("_DictFunctions", &C::_DictFunctions)
                                     .Field("_Scripts", &C::_Scripts)
                                     .Field("_Packages", &C::_Packages)
                                     .Field("_Views", &C::_Views)
                                     .Field("_AutoViews", &C::_AutoViews)
                                     .Field("_WithRowGuid", &C::_WithRowGuid)
                                     .Field("_Suffix1", &C::_Suffix1)
                                     .Field("_Suffix2", &C::_Suffix2)
                                     .Property("Name", &C::Name, &C::SetName)
                                     .Property("Note", &C::Note, &C::SetNote)
                                     .Property("Suffix1", &C::Suffix1, &C::SetSuffix1)
                                     .Property("Suffix2", &C::Suffix2, &C::SetSuffix2)
                                     .Property("WithRowGuid", &C::WithRowGuid, &C::SetWithRowGuid));
    return info;
}

TBvDictModule* TBvDictModule::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                       TPersaConnector* connector, TPersaAbstractObjectData* objectData)
{
    // The unchecked cast holds because the base is given this class's ClassInfo().
    return static_cast<TBvDictModule*>(
        TBvPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

void TBvDictModule::SetName(const QString& value)
{
    _Name->SetValue(value);
    // The name is also the identity: "Sales" keeps its spelling in Name while the Id becomes
    // "SALES". Names that differ in case alone therefore lead to the same Id, and a rename changes
    // the key under which the module is found.
    SetId(UpperCase(value));
}

QString TBvDictModule::GetCaption() const
{
    // The bar is written even when the note is empty, so "SALES" without a note shows as "SALES|".
    return Name() + QLatin1Char('|') + Note();
}

// ---- Lists -------------------------------------------------------------------------------------------------

int TBvDictModule::AddTable(TBvDictTable* item)
{
    // Unlike AddDictionaryObject, the typed Add and Insert methods do not sort, so the caller
    // decides the position.
    return _Tables->Add(item);
}

void TBvDictModule::InsertTable(int index, TBvDictTable* item)
{
    _Tables->Insert(index, item);
}

void TBvDictModule::DeleteTable(int index)
{
    // Works by position, where RemoveTable works by object; the same pairing holds for the other
    // lists that have both.
    _Tables->Delete(index);
}

int TBvDictModule::RemoveTable(TBvDictTable* item)
{
    return _Tables->Remove(item);
}

int TBvDictModule::IndexOfTable(TBvDictTable* item) const
{
    return _Tables->IndexOf(item);
}

void TBvDictModule::ClearTables()
{
    _Tables->Clear();
}

TBvDictTable* TBvDictModule::GetTables(int index) const
{
    // Can return null for an entry whose object is missing, so loops over a list have to test for
    // it.
    return typedReference<TBvDictTable>(_Tables, index);
}

void TBvDictModule::SetTables(int index, TBvDictTable* item)
{
    _Tables->SetItems(index, item);
}

int TBvDictModule::AddStoredProc(TBvDictStoredProc* item)
{
    return _StoredProcs->Add(item);
}

void TBvDictModule::InsertStoredProc(int index, TBvDictStoredProc* item)
{
    _StoredProcs->Insert(index, item);
}

void TBvDictModule::DeleteStoredProc(int index)
{
    _StoredProcs->Delete(index);
}

int TBvDictModule::RemoveStoredProc(TBvDictStoredProc* item)
{
    return _StoredProcs->Remove(item);
}

int TBvDictModule::IndexOfStoredProc(TBvDictStoredProc* item) const
{
    return _StoredProcs->IndexOf(item);
}

void TBvDictModule::ClearStoredProcs()
{
    _StoredProcs->Clear();
}

TBvDictStoredProc* TBvDictModule::GetStoredProcs(int index) const
{
    return typedReference<TBvDictStoredProc>(_StoredProcs, index);
}

void TBvDictModule::SetStoredProcs(int index, TBvDictStoredProc* item)
{
    // Replaces the entry at the index without sorting, so a list kept in Id order may need sorting
    // afterwards.
    _StoredProcs->SetItems(index, item);
}

int TBvDictModule::AddDictFunction(TBvDictFunction* item)
{
    return _DictFunctions->Add(item);
}

void TBvDictModule::InserTBvDictFunction(int index, TBvDictFunction* item)
{
    _DictFunctions->Insert(index, item);
}

void TBvDictModule::DeleteDictFunction(int index)
{
    _DictFunctions->Delete(index);
}

int TBvDictModule::RemoveDictFunction(TBvDictFunction* item)
{
    return _DictFunctions->Remove(item);
}

int TBvDictModule::IndexOfDictFunction(TBvDictFunction* item) const
{
    return _DictFunctions->IndexOf(item);
}

void TBvDictModule::ClearDictFunctions()
{
    _DictFunctions->Clear();
}

TBvDictFunction* TBvDictModule::GeTBvDictFunctions(int index) const
{
    // Raises if the entry is not a TBvDictFunction, for instance after another kind of object was
    // put into the raw list.
    return typedReference<TBvDictFunction>(_DictFunctions, index);
}

void TBvDictModule::SeTBvDictFunctions(int index, TBvDictFunction* item)
{
    _DictFunctions->SetItems(index, item);
}

int TBvDictModule::AddScript(TBvDictScript* item)
{
    return _Scripts->Add(item);
}

void TBvDictModule::InsertScript(int index, TBvDictScript* item)
{
    _Scripts->Insert(index, item);
}

void TBvDictModule::DeleteScript(int index)
{
    _Scripts->Delete(index);
}

int TBvDictModule::RemoveScript(TBvDictScript* item)
{
    return _Scripts->Remove(item);
}

int TBvDictModule::IndexOfScript(TBvDictScript* item) const
{
    return _Scripts->IndexOf(item);
}

void TBvDictModule::ClearScripts()
{
    _Scripts->Clear();
}

TBvDictScript* TBvDictModule::GetScripts(int index) const
{
    return typedReference<TBvDictScript>(_Scripts, index);
}

void TBvDictModule::SetScripts(int index, TBvDictScript* item)
{
    _Scripts->SetItems(index, item);
}

int TBvDictModule::AddPackage(TBvDictPackage* item)
{
    return _Packages->Add(item);
}

void TBvDictModule::InsertPackage(int index, TBvDictPackage* item)
{
    _Packages->Insert(index, item);
}

void TBvDictModule::DeletePackage(int index)
{
    _Packages->Delete(index);
}

int TBvDictModule::RemovePackage(TBvDictPackage* item)
{
    return _Packages->Remove(item);
}

int TBvDictModule::IndexOfPackage(TBvDictPackage* item) const
{
    return _Packages->IndexOf(item);
}

void TBvDictModule::ClearPackages()
{
    _Packages->Clear();
}

TBvDictPackage* TBvDictModule::GetPackages(int index) const
{
    return typedReference<TBvDictPackage>(_Packages, index);
}

void TBvDictModule::SetPackages(int index, TBvDictPackage* item)
{
    _Packages->SetItems(index, item);
}

void TBvDictModule::DeleteView(int index)
{
    // Views have just the delete and clear methods here, since their class is not known to this
    // unit. They are added and removed as plain objects through AddDictionaryObject and
    // RemoveDictionaryObject.
    _Views->Delete(index);
}

void TBvDictModule::ClearViews()
{
    _Views->Clear();
}

int TBvDictModule::AddAutoView(TBvDictAutoView* item)
{
    return _AutoViews->Add(item);
}

void TBvDictModule::InsertAutoView(int index, TBvDictAutoView* item)
{
    _AutoViews->Insert(index, item);
}

void TBvDictModule::DeleteAutoView(int index)
{
    _AutoViews->Delete(index);
}

int TBvDictModule::RemoveAutoView(TBvDictAutoView* item)
{
    return _AutoViews->Remove(item);
}

int TBvDictModule::IndexOfAutoView(TBvDictAutoView* item) const
{
    return _AutoViews->IndexOf(item);
}

TBvDictAutoView* TBvDictModule::GetAutoViews(int index) const
{
    return typedReference<TBvDictAutoView>(_AutoViews, index);
}

void TBvDictModule::SetAutoViews(int index, TBvDictAutoView* item)
{
    _AutoViews->SetItems(index, item);
}

void TBvDictModule::ClearAutoViews()
{
    _AutoViews->Clear();
}

// ---- Objects by class --------------------------------------------------------------------------------------

TPersaReferences* TBvDictModule::ListOf(const TPersaObject* object) const
{
    // A null object has no list, which lets the callers below pass one without a test of their
    // own.
    if (!object)
        return nullptr;
    // The view class is known by name, so that this unit does not depend on it.
    if (object->InheritsFrom(TBvDictTable::ClassInfo()))
        return _Tables;
    // The tests accept derived classes too, and the first match wins, so a new class that derives
    // from one listed here must be tested before its base to get its own list.
    if (object->InheritsFrom(TBvDictStoredProc::ClassInfo()))
        return _StoredProcs;
    if (object->InheritsFrom(TBvDictFunction::ClassInfo()))
        return _DictFunctions;
    if (object->InheritsFrom(TBvDictScript::ClassInfo()))
        return _Scripts;
    if (object->InheritsFrom(TBvDictPackage::ClassInfo()))
        return _Packages;
    // The text must match the name under which the view class is registered; if that name changes,
    // views silently find no list.
    if (object->InheritsFrom(QStringLiteral("TBvDictView")))
        return _Views;
    if (object->InheritsFrom(TBvDictAutoView::ClassInfo()))
        return _AutoViews;
    // No list for this class. The add and remove methods turn this into -1, and the membership
    // search into "not in this module".
    return nullptr;
}

int TBvDictModule::AddDictionaryObject(TPersaObject* object)
{
    TPersaReferences* list = ListOf(object);
    if (!list)
        return -1;
    const int index = list->Add(object);
    // Sorting after the add keeps the list in Id order, with entries that lack an object at the
    // front.
    list->Sort(compareById);
    return index;
}

int TBvDictModule::RemoveDictionaryObject(TPersaObject* object)
{
    TPersaReferences* list = ListOf(object);
    // -1 also for an object of a class that modules do not list.
    return list ? list->Remove(object) : -1;
}

int TBvDictModule::ClearMissingObjects(bool clear)
{
    int missing = 0;
    // Covers the seven lists, so the count is for the whole module. Called with clear off it is a
    // dry run that leaves the lists alone.
    for (TPersaReferences* list : {_StoredProcs, _Scripts, _Packages, _AutoViews, _DictFunctions, _Tables, _Views})
        for (int i = list->Count() - 1; i >= 0; --i)
            if (!list->Items(i)) {
                ++missing;
                if (clear)
                    list->Delete(i);
            }
    return missing;
}

// ---- Membership --------------------------------------------------------------------------------------------

QString TBvDictModule::ObjectInModules(TPersaObject* persaObject, const QString& modules, bool& inAnyModule,
                                       bool& included, bool getModulesIncluded)
{
    QString result;
    // Both answers are reset before the early return, so a caller never reads old values from its
    // variables.
    inAnyModule = false;
    included = false;
    // The modules are looked for on the object's own connector; without one there is nowhere to
    // search and the answer is no.
    if (!persaObject || !persaObject->Connector())
        return result;
    // Separators on both ends make the search match whole names: for "SALES;STOCK" the text is
    // ";SALES;STOCK;", which contains ";STOCK;" but not ";SALE;".
    const QString wanted = QLatin1Char(';') + modules + QLatin1Char(';');
    ForEachBvObject(persaObject->Connector(), QStringLiteral("TBvDictModule"), [&](TPersaObject* object) {
        auto* module = dynamic_cast<TBvDictModule*>(object);
        TPersaReferences* list = module ? module->ListOf(persaObject) : nullptr;
        // Returning true goes on to the next module, false ends the walk.
        if (!list || list->IndexOf(persaObject) < 0)
            return true;
        inAnyModule = true;
        // Without a module list the question is just whether any module has the object, so the
        // first hit settles it; included stays false.
        if (modules.isEmpty())
            return false;
        // The name is compared with its case, as written in Name and not as in the Id. The object
        // then counts as in a module, though not in one of those asked for.
        if (!wanted.contains(QLatin1Char(';') + module->Name() + QLatin1Char(';')))
            return true;
        included = true;
        // When the caller wants no names, one match is enough and the returned text stays empty.
        // Otherwise the walk goes on and collects the matching names, such as "SALES;STOCK".
        if (!getModulesIncluded)
            return false;
        if (!result.isEmpty())
            result += QLatin1Char(';');
        result += module->Name();
        return true;
    });
    return result;
}

bool TBvDictModule::ObjectInAnyModules(TPersaObject* persaObject)
{
    bool inAnyModule = false;
    bool included = false;
    // The empty module list makes the search stop at the first module that holds the object; the
    // other answers are not used.
    ObjectInModules(persaObject, QString(), inAnyModule, included, false);
    return inAnyModule;
}

void TBvDictModule::AssignModuleList(TPersaConnector* connector, TStrings* stringList)
{
    // The list may still own modules from an earlier call; they are given back first, so the same
    // list can be filled again. Any objects of this kind already in it must therefore be owned by
    // it.
    ReleaseBvObjectList(stringList);
    ForEachBvObject(connector, QStringLiteral("TBvDictModule"), [&](TPersaObject* object) {
        if (auto* module = dynamic_cast<TBvDictModule*>(object)) {
            // The walk lends its object, so the list needs a reference of its own to keep the
            // module after the walk.
            module->AddRef();
            // Holds that reference while the entry is added: if AddObject throws, it is given back
            // and not lost. After success, release() leaves it to the list, which
            // ReleaseBvObjectList later frees.
            TPersaObjectPtr<TBvDictModule> held(module);
            stringList->AddObject(module->Name(), module);
            held.release();
        }
        return true;
    });
}

void ReleaseBvObjectList(TStrings* stringList)
{
    // The objects are gathered first and freed after the list is empty, so at no time does the
    // list point to a freed object.
    QList<TPersaObject*> held;
    // Entries with no object, or with one of another class, are skipped here and simply vanish
    // with the Clear.
    for (int i = 0; i < stringList->Count(); ++i)
        if (auto* object = dynamic_cast<TPersaObject*>(stringList->Objects(i)))
            held.append(object);
    stringList->Clear();
    // One Free for each entry, to match the one AddRef made when the entry was added.
    for (TPersaObject* object : held)
        TPersaObject::Free(object);
}

// ---- The InModule answers of the classes a module lists --------------------------------------------------

bool TBvDictTable::InModule() const
{
    // Defined in this unit because the answer needs the module class. The cast drops const just to
    // fit the parameter; the search uses the object to pick a list and look for its position. Each
    // call walks the modules again, so callers asking often may want to keep the answer.
    return TBvDictModule::ObjectInAnyModules(const_cast<TBvDictTable*>(this));
}

bool TBvDictSqlProgram::InModule() const
{
    // The list searched depends on the real class of the object, so one definition serves the
    // derived classes that ListOf knows; for others the answer is false.
    return TBvDictModule::ObjectInAnyModules(const_cast<TBvDictSqlProgram*>(this));
}

bool TBvDictPackage::InModule() const
{
    return TBvDictModule::ObjectInAnyModules(const_cast<TBvDictPackage*>(this));
}

// ---- Groups ------------------------------------------------------------------------------------------------

const TClassInfo& TBvDictGroup::ClassInfo()
{
    using C = TBvDictGroup;
    // A group has just a name and a note, with no lists of members, so it takes no part in the
    // membership search.
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictGroup")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Name", &C::_Name)
                                     .Field("_Note", &C::_Note)
                                     .Property("Name", &C::Name, &C::SetName)
                                     .Property("Note", &C::Note, &C::SetNote));
    return info;
}

QString TBvDictGroup::GetCaption() const
{
    // Same form as a module's caption, with the bar present even without a note.
    return Name() + QLatin1Char('|') + Note();
}
