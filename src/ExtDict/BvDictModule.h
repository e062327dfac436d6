#pragma once

// Modules and groups of the external dictionary. A module is a unit of
// delivery: it refers to tables, stored procedures, functions, scripts,
// packages, views and automatic views, each of which may belong to several
// modules. A group is a named set of tables (a table's TabGroup), placed in
// table spaces by the database rules.

#include "BvPersaObject.h"
#include "PersaAttribute.h"
#include "PersaBlob.h"
#include "PersaContainer.h"

class TBvDictTable;
class TBvDictStoredProc;
class TBvDictFunction;
class TBvDictScript;
class TBvDictPackage;
class TBvDictView;
class TBvDictAutoView;
class TStrings;

class TBvDictModule : public TBvPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TBvDictModule(TPersaConnector* connector = nullptr) : TBvPersaObject(connector) {}
    static TBvDictModule* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                                   TPersaConnector* connector = nullptr,
                                   TPersaAbstractObjectData* objectData = nullptr);

    TPersaString* _Name = nullptr;
    TPersaString* _Note = nullptr;
    TPersaReferences* _Tables = nullptr;
    TPersaReferences* _StoredProcs = nullptr;
    TPersaReferences* _DictFunctions = nullptr;
    TPersaReferences* _Scripts = nullptr;
    TPersaReferences* _Packages = nullptr;
    TPersaReferences* _Views = nullptr;
    TPersaReferences* _AutoViews = nullptr;
    TPersaBoolean* _WithRowGuid = nullptr;
    TPersaString* _Suffix1 = nullptr;
    TPersaString* _Suffix2 = nullptr;

    QString Name() const { return _Name->GetValue(); }
    // Stored as given; the Id becomes its upper-case form.
    void SetName(const QString& value);
    QString Note() const { return _Note->GetValue(); }
    void SetNote(const QString& value) { _Note->SetValue(value); }
    bool WithRowGuid() const { return _WithRowGuid->GetValue(); }
    void SetWithRowGuid(bool value) { _WithRowGuid->SetValue(value); }
    QString Suffix1() const { return _Suffix1->GetValue(); }
    void SetSuffix1(const QString& value) { _Suffix1->SetValue(value); }
    QString Suffix2() const { return _Suffix2->GetValue(); }
    void SetSuffix2(const QString& value) { _Suffix2->SetValue(value); }

    // The lists hold references: each object stays in its own file, and
    // taking it out of a module deletes nothing. An entry whose object
    // cannot be retrieved reads as nullptr.
    int AddTable(TBvDictTable* item);
    void InsertTable(int index, TBvDictTable* item);
    void DeleteTable(int index);
    int RemoveTable(TBvDictTable* item);
    int IndexOfTable(TBvDictTable* item) const;
    void ClearTables();
    TBvDictTable* GetTables(int index) const;
    void SetTables(int index, TBvDictTable* item);
    int TableCount() const { return _Tables->Count(); }

    int AddStoredProc(TBvDictStoredProc* item);
    void InsertStoredProc(int index, TBvDictStoredProc* item);
    void DeleteStoredProc(int index);
    int RemoveStoredProc(TBvDictStoredProc* item);
    int IndexOfStoredProc(TBvDictStoredProc* item) const;
    void ClearStoredProcs();
    TBvDictStoredProc* GetStoredProcs(int index) const;
    void SetStoredProcs(int index, TBvDictStoredProc* item);
    int StoredProcCount() const { return _StoredProcs->Count(); }

    int AddDictFunction(TBvDictFunction* item);
    void InserTBvDictFunction(int index, TBvDictFunction* item);
    void DeleteDictFunction(int index);
    int RemoveDictFunction(TBvDictFunction* item);
    int IndexOfDictFunction(TBvDictFunction* item) const;
    void ClearDictFunctions();
    TBvDictFunction* GeTBvDictFunctions(int index) const;
    void SeTBvDictFunctions(int index, TBvDictFunction* item);
    int DictFunctionCount() const { return _DictFunctions->Count(); }

    int AddScript(TBvDictScript* item);
    void InsertScript(int index, TBvDictScript* item);
    void DeleteScript(int index);
    int RemoveScript(TBvDictScript* item);
    int IndexOfScript(TBvDictScript* item) const;
    void ClearScripts();
    TBvDictScript* GetScripts(int index) const;
    void SetScripts(int index, TBvDictScript* item);
    int ScriptCount() const { return _Scripts->Count(); }

    int AddPackage(TBvDictPackage* item);
    void InsertPackage(int index, TBvDictPackage* item);
    void DeletePackage(int index);
    int RemovePackage(TBvDictPackage* item);
    int IndexOfPackage(TBvDictPackage* item) const;
    void ClearPackages();
    TBvDictPackage* GetPackages(int index) const;
    void SetPackages(int index, TBvDictPackage* item);
    int PackageCount() const { return _Packages->Count(); }

    // Views: the typed operations are defined with the view class.
    int AddView(TBvDictView* item);
    void InsertView(int index, TBvDictView* item);
    void DeleteView(int index);
    int RemoveView(TBvDictView* item);
    int IndexOfView(TBvDictView* item) const;
    void ClearViews();
    TBvDictView* GetViews(int index) const;
    void SetViews(int index, TBvDictView* item);
    int ViewCount() const { return _Views->Count(); }

    int AddAutoView(TBvDictAutoView* item);
    void InsertAutoView(int index, TBvDictAutoView* item);
    void DeleteAutoView(int index);
    int RemoveAutoView(TBvDictAutoView* item);
    int IndexOfAutoView(TBvDictAutoView* item) const;
    TBvDictAutoView* GetAutoViews(int index) const;
    void SetAutoViews(int index, TBvDictAutoView* item);
    void ClearAutoViews();
    int AutoViewCount() const { return _AutoViews->Count(); }

    // The list that takes objects of the object's class (tables, stored
    // procedures, functions, scripts, packages, views, automatic views);
    // nullptr for any other class.
    TPersaReferences* ListOf(const TPersaObject* object) const;

    // Adds the object to the list of its class and sorts that list by Id
    // (ordinal text; entries without an object first). The index it was
    // added at, before sorting; -1, nothing changed, for an object no list
    // takes.
    int AddDictionaryObject(TPersaObject* object);
    // The index the object had in the list of its class, -1 when absent.
    int RemoveDictionaryObject(TPersaObject* object);
    // The entries of every list whose object cannot be retrieved; with
    // `clear` they are deleted.
    int ClearMissingObjects(bool clear);

    // Visits the connector's modules in query order. InAnyModule: some
    // module holds the object. With `modules` (names separated by ";",
    // compared whole and case-sensitive): Included tells whether one of
    // those holds it; with `getModulesIncluded` the result names every one
    // of them that does, joined by ";".
    static QString ObjectInModules(TPersaObject* persaObject, const QString& modules, bool& inAnyModule,
                                   bool& included, bool getModulesIncluded);
    static bool ObjectInAnyModules(TPersaObject* persaObject);
    // Clears the list (giving back the references of an earlier fill), then
    // adds the Name of every module of the connector in query order with
    // the module attached. Each attached module carries one reference that
    // the list holds until ReleaseBvObjectList.
    static void AssignModuleList(TPersaConnector* connector, TStrings* stringList);

    QString GetCaption() const override;
};

class TBvDictGroup : public TBvPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TBvDictGroup(TPersaConnector* connector = nullptr) : TBvPersaObject(connector) {}

    TPersaString* _Name = nullptr;
    TPersaMemo* _Note = nullptr;

    QString Name() const { return _Name->GetValue(); }
    // Stored as given; the Id is not touched.
    void SetName(const QString& value) { _Name->SetValue(value); }
    QString Note() const { return _Note->GetValue(); }
    void SetNote(const QString& value) { _Note->SetValue(value); }

    QString GetCaption() const override;
};

// Gives back the reference that a list fill took on each persistent object
// attached to the list, and clears it.
void ReleaseBvObjectList(TStrings* stringList);
