#pragma once

// The dictionary model: modules with their member lists, tables with their
// fields, indexes, relations, triggers and layouts, the stand-alone SQL
// objects (views, stored procedures, scripts) and the four lookup lists
// (field types, field kinds, trigger types, script types). Every class is a
// persistent class of the library; stored ones are written one XML file each
// by the dictionary's file store, the others live inside their owner's file.
//
// Writers check names, types and keys when a value is set, not when the
// object is stored; a writer that refuses leaves its attribute unchanged.

#include "Exceptions.h"
#include "PzDbLib.h"
#include "PzPersaAttributes.h"
#include "PzPersaPersistence.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TFieldDefs;
class TIndexDefs;
class TObjectList;
class TPersaConnector;
class TStringList;
class TStrings;

TAVORIN_DECLARE_EXCEPTION(EDictionaryError, Exception);

class TDictModule;
class TDictObjectIdentifier;
class TDictTable;
class TDictField;
class TDictFieldType;
class TDictFieldKind;
class TDictIndex;
class TDictRelation;
class TDictTrigger;
class TDictTriggerType;
class TDictView;
class TDictStoredProc;
class TDictScript;
class TDictScriptType;
class TDictLayout;

// Accessors of an attribute held in the slot "_Name".
#define TAVORIN_DICT_GET(Type, Name)                                                                                   \
    Type Name() const { return _##Name->GetValue(); }
#define TAVORIN_DICT_RW(Type, Name)                                                                                    \
    TAVORIN_DICT_GET(Type, Name)                                                                                       \
    void Set##Name(const Type& value) { _##Name->SetValue(value); }

// The shared base of the dictionary classes: keeps the library attributes a
// class makes itself, freed with the object.
// The caption that the user sees for an attribute of a dictionary object
// (the workspace connects it to its data sets' field captions); empty when
// there is none. Validation messages name attributes by it.
extern std::function<QString(const TPersaObject* object, const QString& attributeName)> DictAttributeCaption;

class TDictPersaObject : public TPzPersaObject
{
public:
    explicit TDictPersaObject(TPersaConnector* connector = nullptr) : TPzPersaObject(connector) {}
    ~TDictPersaObject() override;

    QString GetDisplayLabel(const QString& propertyName) const override;

protected:
    // A class makes the library attributes of its own slots in
    // BeforeCreateAttributes and frees the same slots at its end, both
    // through one list of them (its OwnAttributes).
    enum class TOwnAttributes { Make, Free };
    // Makes an attribute of its class into each slot, or frees each slot's
    // attribute and empties the slot; in the order given.
    template <class... A>
    void MakeOrFree(TOwnAttributes action, A*&... made)
    {
        if (action == TOwnAttributes::Make)
            ((made = new A(this)), ...);
        else
            ((delete made, made = nullptr), ...);
    }
    // Appends to the error list the checks of the given attributes, in the
    // order given (the order of the messages).
    void CheckAttributes(TStringList* errorList, std::initializer_list<TPersaAttribute*> attributes);
    // The object's connector, or nullptr when it has none.
    TPersaConnector* ConnectorOrNull() const;
    // Keeps the connector's name index current.
    void AfterDispose() override;
};

// ---- Naming rules ---------------------------------------------------------------------------------

// "CustomerOrder" -> "CUSTOMER_ORDER": every character without a lower-case
// form (after the first) gets a "_" before it; all upper-cased.
QString CamelToPhysicalName(const QString& name);
// "CustomerOrder" -> "Customer Order": the same walk with blanks, unchanged case.
QString CamelToWords(const QString& name);
// Empty, or a letter first and then letters, digits, "_" and "$" (ASCII only).
bool IsValidObjectName(const QString& name);
// EDictionaryError for a class name that does not start with "T", is no
// identifier of the generated source or holds invalid characters.
void CheckClassName(const QString& name);
// EPersaError when a table, relation, trigger, stored procedure, view or
// script other than `self` already has the name (ignoring case).
void CheckDictionaryNameUnique(TPersaConnector* connector, const QString& name, const TPersaObject* self);
[[noreturn]] void RaiseDictionaryError(const QString& message);
[[noreturn]] void RaiseDictionaryErrorFmt(const QString& format, std::initializer_list<TVarRec> args);

// ---- Modules ----------------------------------------------------------------------------------------

class TDictObjectIdentifier : public TDictPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TDictObjectIdentifier(TPersaConnector* connector = nullptr) : TDictPersaObject(connector) {}

    // The member's object, of the registered class named by Description;
    // nullptr when the class is not registered or the object is missing.
    // The caller owns the reference.
    TPersaObject* RetrieveObject();
    bool ObjectExists();

protected:
    QString GetCaption() const override;
};

class TDictModule : public TDictPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TDictModule(TPersaConnector* connector = nullptr) : TDictPersaObject(connector) {}
    ~TDictModule() override;

    static TDictModule* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                                 TPersaConnector* connector = nullptr, TPersaAbstractObjectData* objectData = nullptr);

    TPzPersaString* _ModName = nullptr;
    TPzPersaString* _SourcePath = nullptr;
    TPzPersaString* _ChildUnitPrefix = nullptr;
    TPzPersaInteger* _Id_Help = nullptr;
    TPzPersaMemo* _InterfUses = nullptr;
    TPzPersaMemo* _InterfConsts = nullptr;
    TPzPersaMemo* _ImplemUses = nullptr;
    TPzPersaMemo* _ResStrings = nullptr;
    TPzPersaParts* _DictClassList = nullptr;
    TPzPersaString* _RepositoryPath = nullptr;
    TPzPersaString* _Company = nullptr;
    TPersaString* _ConnectionName = nullptr;
    TPersaBoolean* _SkipUpdateDB = nullptr;
    TPersaBoolean* _UsePrimaryKey = nullptr;

    TAVORIN_DICT_GET(QString, ModName)
    void SetModName(const QString& value);
    TAVORIN_DICT_RW(QString, SourcePath)
    TAVORIN_DICT_RW(QString, ChildUnitPrefix)
    TAVORIN_DICT_RW(int, Id_Help)
    TAVORIN_DICT_RW(QString, InterfUses)
    TAVORIN_DICT_RW(QString, InterfConsts)
    TAVORIN_DICT_RW(QString, ImplemUses)
    TAVORIN_DICT_RW(QString, ResStrings)
    TAVORIN_DICT_RW(QString, RepositoryPath)
    TAVORIN_DICT_RW(QString, Company)
    TAVORIN_DICT_GET(QString, ConnectionName)
    void SetConnectionName(const QString& value);
    TAVORIN_DICT_RW(bool, SkipUpdateDB)
    TAVORIN_DICT_RW(bool, UsePrimaryKey)

    int DictClassListCount() const;
    TDictObjectIdentifier* GetDictClassList(int index) const;
    void SetDictClassList(int index, TDictObjectIdentifier* value);

    // The first member of that class and Id (both ignoring case), or nullptr.
    TDictObjectIdentifier* FindObject(const QString& className, const QString& objectId) const;
    // Appends the member unless listed, then stores the module.
    void AddObject(const QString& className, const QString& objectId);
    // Removes the member (freed); the module is not stored.
    void RemoveObject(const QString& className, const QString& objectId);
    // Deletes the members whose object no longer exists; whether any was.
    bool PurgeMissingObjects();
    // Makes the file store list the folder too (a store of dictionary files
    // only; nothing for an empty folder).
    void RegisterRepositoryFolder(const QString& folder);
    // For a member table, view or stored procedure: the storage name under
    // the module's repository path.
    bool AdjustStorageName(const QString& className, const QString& objectId, QString& storageName) const;

    void ValidateObject() override;
    void CheckValues(TStringList* errorList) override;

protected:
    void AfterCreate() override;
    void AfterCreateAttributes() override;
    void AfterStore() override;
    void AfterDispose() override;
    void AfterRetrieve() override;
    void BeforeCreateAttributes() override;
    void BeforeStore() override;
    QString GetCaption() const override;

private:
    // The attributes the class makes itself, made or freed in their order.
    void OwnAttributes(TOwnAttributes action);
};

// Adds or removes a member of the module whose Id is `moduleName` and
// stores the module; nothing when the module name or the Id is empty.
// EDictionaryError ERR_MODULO_NON_TROVATO when there is no such module.
void AddObjectToModule(TPersaConnector* connector, const QString& className, const QString& objectId,
                       const QString& moduleName);
void RemoveObjectFromModule(TPersaConnector* connector, const QString& className, const QString& objectId,
                            const QString& moduleName);
// What the open of the dictionary folder passes over or cannot show, each
// named with its file or folder: a second file of one object (another
// folder, or a name differing in case), a file in a module's folder that the
// module does not list, a temporary file left by an interrupted write, a
// folder named like an object file, a link that leads nowhere, a folder of
// objects that no module registers, an object whose module is missing.
// `loaded`, when given, is the list LoadDictionaryObjects (with the tables)
// has just filled from the same connector: the modules and the members are
// taken from it instead of being queried from the store a second time.
QStringList CheckDictionaryFolder(TPersaConnector* connector, const TObjectList* loaded = nullptr);
// For a member of a module whose Id cannot name a file of the store ("../X"
// climbs out of its folder): the warning naming the module, its file and the
// member, said when nothing is read for the member. Empty for any other
// member, and on a connector that is no folder of files.
QString MemberIdNoFileWarning(TPersaConnector* connector, TDictModule* module, TDictObjectIdentifier* member);
// Puts back a member whose move from `fromModule` to `toModule` failed: the
// old module lists it again, then the new one lets it go, then the copy the
// move wrote into the new module's folder goes (while the old file is there).
void UndoModuleMove(TPersaObject* object, const QString& fromModule, const QString& toModule);
// Called after each file step of moving a member to another module, with
// the step's name ("copied", "listed", "unlisted", "stored", "removed");
// returns the hook installed before. For tests that stop the process there.
using TModuleMoveStepHook = std::function<void(const QString& step)>;
TModuleMoveStepHook SetModuleMoveStepHook(TModuleMoveStepHook hook);
// The storage-folder rule of the dictionary's file store: a member table,
// view or stored procedure of a module with a repository path is stored under
// that path (the first module, in query order, that lists it).
void DictXMLStorageInfo(TPersaConnector* connector, const QString& className, const QString& objectId,
                        QString& storageName);

// The stored dictionary objects that belong to one module (tables, views,
// stored procedures, scripts): member-list upkeep on store and delete.
class TDictModuleMember
{
public:
    virtual ~TDictModuleMember() = default;

protected:
    // Run by BeforeStore after the inherited hook: leaves the module it was
    // stored in (when the module changed) and joins the current one.
    void MemberBeforeStore(TPersaObject* self, const QString& moduleName);
    // Run by AfterStore: the file left in the old module's folder goes. A
    // new member whose module cannot list it loses the file this store
    // made, and the failure is raised: no file is left that no module lists.
    void MemberAfterStore(TPersaObject* self, const QString& moduleName);
    // Run by BeforeDispose: notes the member lists the object leaves and
    // keeps its file's content; the file goes first, while the lists still
    // say in which folder it lies.
    void MemberBeforeDispose(TPersaObject* self, const QString& moduleName);
    // Run by AfterDispose: the member lists let the object go. When they
    // cannot be stored the file is written back and the failure raised:
    // the object is deleted with its membership or not at all.
    void MemberAfterDispose(TPersaObject* self);
    // The module under which the object was last stored or retrieved.
    void RememberStoredModule(const QString& moduleName) { FStoredModuleName = moduleName; }

private:
    QString FStoredModuleName;
    QString FOldFileName;
    // Between BeforeDispose and AfterDispose: the (object Id, module) pairs
    // to drop, the file and its content.
    QList<QPair<QString, QString>> FLeaving;
    QString FDisposedFile;
    QByteArray FDisposedContent;
    // The module this member joins once its file is written, and whether
    // that file is new (made by this store).
    QString FJoiningModuleName;
    bool FJoiningWithNewFile = false;
};

// ---- Lookups --------------------------------------------------------------------------------------

class TDictFieldType : public TDictPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TDictFieldType(TPersaConnector* connector = nullptr) : TDictPersaObject(connector) {}
    static TDictFieldType* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                                    TPersaConnector* connector = nullptr,
                                    TPersaAbstractObjectData* objectData = nullptr);
    // The Id as a number: the ordinal of the field type.
    int FieldType() const;
};

class TDictFieldKind : public TDictPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TDictFieldKind(TPersaConnector* connector = nullptr) : TDictPersaObject(connector) {}
    static TDictFieldKind* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                                    TPersaConnector* connector = nullptr,
                                    TPersaAbstractObjectData* objectData = nullptr);
    int FieldKind() const;
};

class TDictTriggerType : public TDictPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TDictTriggerType(TPersaConnector* connector = nullptr) : TDictPersaObject(connector) {}
    static TDictTriggerType* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                                      TPersaConnector* connector = nullptr,
                                      TPersaAbstractObjectData* objectData = nullptr);
};

class TDictScriptType : public TDictPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TDictScriptType(TPersaConnector* connector = nullptr) : TDictPersaObject(connector) {}
    static TDictScriptType* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                                     TPersaConnector* connector = nullptr,
                                     TPersaAbstractObjectData* objectData = nullptr);
};

// ---- Field types ------------------------------------------------------------------------------------

// Ordinals of the platform's field types that the dictionary reuses for its
// own kinds.
namespace DictFieldTypes {
constexpr int String = 1;
constexpr int SmallInt = 2;
constexpr int Integer = 3;
constexpr int Boolean = 5;
constexpr int Float = 6;
constexpr int Currency = 7;
constexpr int Date = 9;
constexpr int Time = 10;
constexpr int DateTime = 11;
constexpr int MultiValue = 13;
constexpr int Blob = 15;
constexpr int Memo = 16;
constexpr int PictureLink = 17;
constexpr int FmtMemo = 18;
constexpr int Colour = 25;
constexpr int CharacterList = 27;
constexpr int Reference = 28;
constexpr int Container = 29;
constexpr int FileName = 30;
constexpr int Folder = 31;
constexpr int WideMemo = 39;
} // namespace DictFieldTypes

// The capability sets of the field types.
enum class TDictFieldCapability {
    fcAllowed,
    fcLength,
    fcMinMax,
    fcDecimals,
    fcPrecision,
    fcLocalizable,
    fcDisplayWidth,
    fcLookup,
    fcContainer,
    fcCharCase,
    fcEditMask,
    fcValidChars
};
TAVORIN_ENUM_NAMES(TDictFieldCapability, "fcAllowed", "fcLength", "fcMinMax", "fcDecimals", "fcPrecision",
                   "fcLocalizable", "fcDisplayWidth", "fcLookup", "fcContainer", "fcCharCase", "fcEditMask",
                   "fcValidChars");

// Whether the ordinal is in the set; no ordinal outside 0..63 is.
bool DictFieldTypeHas(int fieldType, TDictFieldCapability capability);
bool IsAllowedFieldType(int fieldType);
bool IsAllowedFieldKind(int fieldKind);

// ---- Tables -------------------------------------------------------------------------------------------

class TDictTable : public TDictPersaObject, public TDictModuleMember
{
    TAVORIN_CLASS_INFO

public:
    explicit TDictTable(TPersaConnector* connector = nullptr) : TDictPersaObject(connector) {}
    ~TDictTable() override;

    static TDictTable* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                                TPersaConnector* connector = nullptr, TPersaAbstractObjectData* objectData = nullptr);
    // The first stored table of that physical name (ignoring case), with a
    // reference for the caller; nullptr when none.
    static TDictTable* GetTableByPhName(TPersaConnector* connector, const QString& phName);
    static int GetCount(TPersaConnector* connector);

    TPersaString* _Description2 = nullptr;
    TPzPersaString* _TabLgName = nullptr;
    TPzPersaString* _TabPhName = nullptr;
    TPzPersaString* _ParentClassName = nullptr;
    TPzPersaInteger* _Id_help = nullptr;
    TPzPersaString* _ModuleName = nullptr;
    TPzPersaBoolean* _TabCache = nullptr;
    TPzPersaBoolean* _TabInMem = nullptr;
    TPzPersaMemo* _TimRecords = nullptr;
    TPzPersaMemo* _Note = nullptr;
    TPzPersaParts* _DictFields = nullptr;
    TPzPersaParts* _DictIndexes = nullptr;
    TPzPersaParts* _DictRelations = nullptr;
    TPzPersaParts* _DictTriggers = nullptr;
    TPzPersaParts* _DictLayouts = nullptr;
    TPersaBoolean* _TabReadonly = nullptr;
    TPersaString* _RecordType = nullptr;

    TAVORIN_DICT_RW(QString, Description2)
    TAVORIN_DICT_GET(QString, TabLgName)
    void SetTabLgName(const QString& value);
    TAVORIN_DICT_GET(QString, TabPhName)
    void SetTabPhName(const QString& value);
    TAVORIN_DICT_GET(QString, ParentClassName)
    void SetParentClassName(const QString& value);
    TAVORIN_DICT_RW(int, Id_help)
    TAVORIN_DICT_GET(QString, ModuleName)
    void SetModuleName(const QString& value);
    TAVORIN_DICT_GET(bool, TabCache)
    void SetTabCache(bool value);
    TAVORIN_DICT_GET(bool, TabInMem)
    void SetTabInMem(bool value);
    TAVORIN_DICT_RW(QString, TimRecords)
    TAVORIN_DICT_RW(QString, Note)
    TAVORIN_DICT_GET(bool, TabReadonly)
    void SetTabReadonly(bool value);
    TAVORIN_DICT_RW(QString, RecordType)
    QString TranslatedDescription() const;

    int DictFieldCount() const;
    int DictIndexeCount() const;
    int DictLayoutCount() const;
    int DictRelationCount() const;
    int DictTriggerCount() const;
    TDictField* GetDictFields(int index) const;
    TDictIndex* GetDictIndexes(int index) const;
    TDictLayout* GetDictLayouts(int index) const;
    TDictRelation* GetDictRelations(int index) const;
    TDictTrigger* GetDictTriggers(int index) const;
    void SetDictFields(int index, TDictField* value);
    void SetDictIndexes(int index, TDictIndex* value);
    void SetDictLayouts(int index, TDictLayout* value);
    void SetDictRelations(int index, TDictRelation* value);
    void SetDictTriggers(int index, TDictTrigger* value);

    // First match ignoring case, or nullptr.
    TDictField* GetFieldByPhName(const QString& phName) const;
    TDictField* GetFieldByLgName(const QString& lgName) const;
    TDictTrigger* FindTriggerByName(const QString& name) const;
    // 1 embedded class, 2 system class, else 0.
    int GetTableKind() const;

    // The reference field of the detail class that the master's container
    // lists; empty outputs when either class or the field is missing.
    static void FindMasterReferenceField(TPersaConnector* connector, const QString& masterClass,
                                         const QString& detailClass, const QString& containerName, QString& lgName,
                                         QString& phName);
    static QString GetReferenceFieldLgName(TPersaConnector* connector, const QString& tableClass,
                                           const QString& fieldPhName, const QString& lkClass);

    bool NeedsAutoClassFieldsTrigger() const;
    bool NeedsAutoContainersTrigger() const;
    bool NeedsServerSideAuditTrigger() const;
    // The table's own trigger of the automatic name when it has one, else the
    // text built from the templates (position 0).
    void GetAutoClassFieldsTrigger(int dialect, QString& name, QString& text) const;
    void GetServerSideAuditTrigger(int dialect, QString& name, QString& text) const;
    void GetAutoContainersTrigger(int dialect, QString& name, QString& text) const;

    // Inheritance from the parent class, run by BeforeStore while the
    // dictionary serves the persistence framework. The root table
    // TPzPersaObject gets the fields Id and Description; any other table
    // takes over the fields of its parent's table (a field of the same
    // logical name keeps its own texts and flags) and, having none, its
    // layouts. A writer's error names the field and the class and abandons
    // the store.
    void InheritParentFields();
    void InheritParentLayouts();
    // A required string field made through the writers and appended; freed
    // when a writer refuses.
    TDictField* AddField(const QString& phName, const QString& lgName, const QString& description, int len,
                         bool inherited);
    // Whether the parent has a field of exactly the field's logical name.
    bool IsInheritedField(const TDictTable* parent, const TDictField* field) const;
    // Help numbers of the parts from the table's own (H x 10000 + position
    // for fields, + 900, 950 and 9900 + index for indexes, relations and
    // triggers); nothing with help number 0. A number that does not fit in
    // 32 bits leaves that part's number as it was. The table is not stored.
    void CalcIdHelp();

    void CheckValues(TStringList* errorList) override;

protected:
    void AfterContentChange(TPersaContainer* container, TPersaContentChangeType changeType, int index,
                            TPersaObject* object) override;
    void AfterCreateAttributes() override;
    void AfterRefresh() override;
    void AfterRetrieve() override;
    void AfterStore() override;
    void BeforeCreateAttributes() override;
    void BeforeDispose() override;
    void AfterDispose() override;
    void BeforeStore() override;
    QString GetCaption() const override;
    // The fields read share one fetch of the default field type and kind.
    void ReadObject(TPersaReader& reader) override;

private:
    // The attributes the class makes itself, made or freed in their order.
    void OwnAttributes(TOwnAttributes action);
};

// "<TabPhName>_<TypeId>".
QString AutoTriggerName(const TDictTable* table, const QString& typeId);

// ---- Fields -------------------------------------------------------------------------------------------

class TDictField : public TDictPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TDictField(TPersaConnector* connector = nullptr) : TDictPersaObject(connector) {}
    ~TDictField() override;

    static TDictField* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                                TPersaConnector* connector = nullptr, TPersaAbstractObjectData* objectData = nullptr);

    TPzPersaString* _FldLgTab = nullptr;
    TPzPersaString* _FldLgName = nullptr;
    TPzPersaInteger* _Id_help = nullptr;
    TPzPersaInteger* _FldNumFld = nullptr;
    TPzPersaReference* _FldKind = nullptr;
    TPzPersaReference* _FldType = nullptr;
    TPzPersaInteger* _FldLen = nullptr;
    TPzPersaInteger* _FldDec = nullptr;
    TPzPersaString* _FldEdtMask = nullptr;
    TPzPersaString* _FldDspFmt = nullptr;
    TPzPersaBoolean* _FldRdOnly = nullptr;
    TPzPersaInteger* _FldPrcsn = nullptr;
    TPzPersaBoolean* _FldRqd = nullptr;
    TPzPersaBoolean* _FldRqdVal = nullptr;
    TPzPersaString* _FldDflVal = nullptr;
    TPzPersaFloat* _FldMinVal = nullptr;
    TPzPersaFloat* _FldMaxVal = nullptr;
    TPzPersaMemo* _Note = nullptr;
    TPzPersaString* _FldPhName = nullptr;
    TPzPersaBoolean* _FldHidden = nullptr;
    TPzPersaBoolean* _FldLocalized = nullptr;
    TPzPersaString* _FldEditCap = nullptr;
    TPzPersaString* _FldColTit = nullptr;
    TPzPersaString* _Description2 = nullptr;
    TPzPersaString* _FldEditCap2 = nullptr;
    TPzPersaString* _FldColTit2 = nullptr;
    TPzPersaInteger* _FldDispWidth = nullptr;
    TPersaInteger* _FldContentType = nullptr;
    TPersaInteger* _FldCharCase = nullptr;
    TPzPersaString* _FldContainer = nullptr;
    TPzPersaString* _DesType = nullptr;
    TPzPersaString* _DesKind = nullptr;
    TPzPersaString* _FldLkTable = nullptr;
    TPersaString* _FldLkClass = nullptr;
    TPzPersaBoolean* _FldInherited = nullptr;
    TPersaBoolean* _FldNoSerialize = nullptr;
    TPersaBoolean* _FldSkipBuild = nullptr;
    TPersaBoolean* _IsPrimaryKey = nullptr;
    TPersaBoolean* _IsDescription = nullptr;
    TPersaString* _ForeignKeys = nullptr;
    TPersaString* _FldJSONName = nullptr;

    // Refreshed from the owner table on every read.
    QString FldLgTab() const;
    void SetFldLgTab(const QString& value) { _FldLgTab->SetValue(value); }
    TAVORIN_DICT_GET(QString, FldLgName)
    void SetFldLgName(const QString& value);
    TAVORIN_DICT_RW(int, Id_help)
    // The 1-based position in the owner's fields; recomputed on every read.
    int FldNumFld() const;
    void SetFldNumFld(int value) { _FldNumFld->SetValue(value); }
    TDictFieldKind* FldKind() const;
    void SetFldKind(TDictFieldKind* value);
    TDictFieldType* FldType() const;
    void SetFldType(TDictFieldType* value);
    TAVORIN_DICT_GET(int, FldLen)
    void SetFldLen(int value);
    TAVORIN_DICT_GET(int, FldDec)
    void SetFldDec(int value);
    TAVORIN_DICT_RW(QString, FldEdtMask)
    TAVORIN_DICT_RW(QString, FldDspFmt)
    TAVORIN_DICT_RW(bool, FldRdOnly)
    TAVORIN_DICT_GET(int, FldPrcsn)
    void SetFldPrcsn(int value);
    TAVORIN_DICT_RW(bool, FldRqd)
    TAVORIN_DICT_RW(bool, FldRqdVal)
    TAVORIN_DICT_RW(QString, FldDflVal)
    TAVORIN_DICT_RW(double, FldMinVal)
    TAVORIN_DICT_RW(double, FldMaxVal)
    TAVORIN_DICT_RW(QString, Note)
    TAVORIN_DICT_GET(QString, FldPhName)
    void SetFldPhName(const QString& value);
    TAVORIN_DICT_RW(bool, FldHidden)
    TAVORIN_DICT_RW(bool, FldLocalized)
    TAVORIN_DICT_RW(QString, FldEditCap)
    TAVORIN_DICT_RW(QString, FldColTit)
    TAVORIN_DICT_GET(QString, Description2)
    void SetDescription2(const QString& value);
    TAVORIN_DICT_RW(QString, FldEditCap2)
    TAVORIN_DICT_RW(QString, FldColTit2)
    TAVORIN_DICT_RW(int, FldDispWidth)
    TAVORIN_DICT_GET(int, FldContentType)
    void SetFldContentType(int value);
    TAVORIN_DICT_RW(int, FldCharCase)
    TAVORIN_DICT_RW(QString, FldContainer)
    // The descriptions of the referenced lookups; refreshed on every read.
    QString DesType() const;
    void SetDesType(const QString& value) { _DesType->SetValue(value); }
    QString DesKind() const;
    void SetDesKind(const QString& value) { _DesKind->SetValue(value); }
    TAVORIN_DICT_RW(QString, FldLkTable)
    TAVORIN_DICT_GET(QString, FldLkClass)
    void SetFldLkClass(const QString& value);
    TAVORIN_DICT_RW(bool, FldInherited)
    TAVORIN_DICT_RW(bool, FldNoSerialize)
    TAVORIN_DICT_RW(bool, FldSkipBuild)
    TAVORIN_DICT_GET(bool, IsPrimaryKey)
    void SetIsPrimaryKey(bool value);
    TAVORIN_DICT_RW(bool, IsDescription)
    TAVORIN_DICT_RW(QString, ForeignKeys)
    TAVORIN_DICT_RW(QString, FldJSONName)
    QString TranslatedDescription() const;

    // Ordinal of the type (0 unset) and of the kind (3 unset).
    int FieldType() const;
    int FieldKind() const;
    bool HasLength() const;
    bool HasMinMax() const;
    bool HasDecimals() const;
    bool HasPrecision() const;
    bool IsLocalizable() const;
    bool HasDisplayWidth() const;
    bool AllowsLookup() const;
    bool AllowsContainer() const;
    bool HasCharCase() const;
    bool HasEditMask() const;
    bool HasValidChars() const;
    bool IsMultiValue() const;
    bool IsPictureField() const;
    bool IsCurrencyField() const;
    bool IsContainerField() const;
    bool IsVirtualContainer() const;
    // A reference whose class is not embedded (also when FldLkClass names no
    // table of the dictionary).
    bool IsReferenceToStoredClass() const;
    bool IsAutoContainerReference() const;
    TDictTable* OwnerTable() const;

    // Takes over the parent's field: names, type, kind, sizes, limits, masks
    // and default always; texts, note, references, container and flags with
    // `full`. Marks the field inherited. A source without type or kind
    // leaves this field's own.
    void CopyFrom(const TDictField* source, bool full);
    // The field's help number from its table's and its position, then the
    // lookup descriptions read afresh.
    void RefreshHelpAndDescriptions();

    void SetDescription(const QString& value) override;
    void CheckValues(TStringList* errorList) override;

protected:
    void AfterCreate() override;
    void AfterCreateAttributes() override;
    void BeforeCreateAttributes() override;
    void BeforeStore() override;
    QString GetCaption() const override;

private:
    // The attributes the class makes itself, made or freed in their order.
    void OwnAttributes(TOwnAttributes action);
    bool LookupClassIsEmbedded() const;
    // AllowsLookup for a field of that type.
    bool AllowsLookupOf(int fieldType) const;

    // The type and kind that the stored DesType and DesKind describe (unset
    // until first read or changed); made when the first is known.
    struct TDescribedLookups
    {
        std::optional<QString> Type;
        std::optional<QString> Kind;
    };
    TDescribedLookups& DescribedLookups() const;
    mutable std::unique_ptr<TDescribedLookups> FDescribedLookups;
};

// ---- Indexes, relations, triggers -----------------------------------------------------------------

class TDictIndex : public TDictPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TDictIndex(TPersaConnector* connector = nullptr) : TDictPersaObject(connector) {}
    ~TDictIndex() override;
    static TDictIndex* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                                TPersaConnector* connector = nullptr, TPersaAbstractObjectData* objectData = nullptr);

    TPzPersaString* _KeyLgTab = nullptr;
    TPzPersaString* _KeyLgName = nullptr;
    TPzPersaInteger* _Id_Help = nullptr;
    TPzPersaString* _KeyFlds = nullptr;
    TPzPersaBoolean* _KeyPrimary = nullptr;
    TPzPersaBoolean* _KeyUnique = nullptr;
    TPzPersaBoolean* _KeyDscndg = nullptr;
    TPzPersaBoolean* _KeyCaseSen = nullptr;
    TPzPersaMemo* _Note = nullptr;
    TPzPersaBoolean* _isClustered = nullptr;

    QString KeyLgTab() const;
    void SetKeyLgTab(const QString& value) { _KeyLgTab->SetValue(value); }
    TAVORIN_DICT_GET(QString, KeyLgName)
    void SetKeyLgName(const QString& value);
    TAVORIN_DICT_RW(int, Id_Help)
    TAVORIN_DICT_GET(QString, KeyFlds)
    void SetKeyFlds(const QString& value);
    TAVORIN_DICT_GET(bool, KeyPrimary)
    void SetKeyPrimary(bool value);
    TAVORIN_DICT_GET(bool, KeyUnique)
    void SetKeyUnique(bool value);
    TAVORIN_DICT_RW(bool, KeyDscndg)
    TAVORIN_DICT_RW(bool, KeyCaseSen)
    TAVORIN_DICT_RW(QString, Note)
    TAVORIN_DICT_RW(bool, isClustered)

    QStringList KeyFieldList() const;
    TDictTable* OwnerTable() const;
    void CheckValues(TStringList* errorList) override;

protected:
    void AfterCreateAttributes() override;
    void BeforeCreateAttributes() override;
    QString GetCaption() const override;

private:
    // The attributes the class makes itself, made or freed in their order.
    void OwnAttributes(TOwnAttributes action);
    void CheckKeyFields(const QStringList& fields) const;
};

class TDictRelation : public TDictPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TDictRelation(TPersaConnector* connector = nullptr) : TDictPersaObject(connector) {}
    ~TDictRelation() override;
    static TDictRelation* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                                   TPersaConnector* connector = nullptr,
                                   TPersaAbstractObjectData* objectData = nullptr);

    TPzPersaString* _RelLgTab = nullptr;
    TPzPersaString* _RelName = nullptr;
    TPzPersaString* _RelLookTab = nullptr;
    TPzPersaInteger* _Id_Help = nullptr;
    TPzPersaString* _RelLgTFlds = nullptr;
    TPzPersaString* _RelLkTFlds = nullptr;
    TPzPersaString* _RelUpdMode = nullptr;
    TPzPersaString* _RelDelMode = nullptr;
    TPzPersaBoolean* _RelActive = nullptr;
    TPzPersaMemo* _Note = nullptr;
    TPersaBoolean* _RelWithCheck = nullptr;

    QString RelLgTab() const;
    void SetRelLgTab(const QString& value) { _RelLgTab->SetValue(value); }
    TAVORIN_DICT_GET(QString, RelName)
    void SetRelName(const QString& value);
    TAVORIN_DICT_GET(QString, RelLookTab)
    void SetRelLookTab(const QString& value);
    TAVORIN_DICT_RW(int, Id_Help)
    TAVORIN_DICT_GET(QString, RelLgTFlds)
    void SetRelLgTFlds(const QString& value);
    TAVORIN_DICT_GET(QString, RelLkTFlds)
    void SetRelLkTFlds(const QString& value);
    TAVORIN_DICT_GET(QString, RelUpdMode)
    void SetRelUpdMode(const QString& value);
    TAVORIN_DICT_GET(QString, RelDelMode)
    void SetRelDelMode(const QString& value);
    TAVORIN_DICT_RW(bool, RelActive)
    TAVORIN_DICT_RW(QString, Note)
    TAVORIN_DICT_RW(bool, RelWithCheck)

    void BuildRelName();
    TDictTable* OwnerTable() const;
    void CheckValues(TStringList* errorList) override;

protected:
    void AfterCreate() override;
    void AfterCreateAttributes() override;
    void BeforeCreateAttributes() override;
    QString GetCaption() const override;

private:
    // The attributes the class makes itself, made or freed in their order.
    void OwnAttributes(TOwnAttributes action);
};

class TDictTrigger : public TDictPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TDictTrigger(TPersaConnector* connector = nullptr) : TDictPersaObject(connector) {}
    ~TDictTrigger() override;
    static TDictTrigger* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                                  TPersaConnector* connector = nullptr, TPersaAbstractObjectData* objectData = nullptr);

    TPzPersaString* _TrgLgTab = nullptr;
    TPzPersaString* _TrgName = nullptr;
    TPzPersaInteger* _Id_Help = nullptr;
    TPzPersaReference* _TrgAuto = nullptr;
    TPzPersaString* _TrgStLgTab = nullptr;
    TPzPersaString* _TrgStFld = nullptr;
    TPzPersaMemo* _TrgMsSql = nullptr;
    TPzPersaMemo* _TrgOracle = nullptr;
    TPzPersaMemo* _TrgDb2 = nullptr;
    TPzPersaMemo* _TrgIb = nullptr;
    TPzPersaString* _DesTrgAuto = nullptr;
    TPersaInteger* _Position = nullptr;

    QString TrgLgTab() const;
    void SetTrgLgTab(const QString& value) { _TrgLgTab->SetValue(value); }
    TAVORIN_DICT_GET(QString, TrgName)
    void SetTrgName(const QString& value);
    TAVORIN_DICT_RW(int, Id_Help)
    TDictTriggerType* TrgAuto() const;
    void SetTrgAuto(TDictTriggerType* value);
    TAVORIN_DICT_GET(QString, TrgStLgTab)
    void SetTrgStLgTab(const QString& value);
    TAVORIN_DICT_GET(QString, TrgStFld)
    void SetTrgStFld(const QString& value);
    TAVORIN_DICT_RW(QString, TrgMsSql)
    TAVORIN_DICT_RW(QString, TrgOracle)
    TAVORIN_DICT_RW(QString, TrgDb2)
    TAVORIN_DICT_RW(QString, TrgIb)
    TAVORIN_DICT_RW(QString, DesTrgAuto)
    TAVORIN_DICT_RW(int, Position)

    // 1 InterBase/Firebird, 2 MS SQL Server, 3 Oracle, 4 DB2; other numbers
    // have no text.
    QString GetTriggerText(int dialect) const;
    void SetTriggerText(int dialect, const QString& text);
    TDictTable* OwnerTable() const;
    void CheckValues(TStringList* errorList) override;

protected:
    void AfterCreateAttributes() override;
    void BeforeCreateAttributes() override;
    QString GetCaption() const override;

private:
    // The attributes the class makes itself, made or freed in their order.
    void OwnAttributes(TOwnAttributes action);
};

// ---- Views, stored procedures, scripts, layouts -----------------------------------------------------

class TDictView : public TDictPersaObject, public TDictModuleMember
{
    TAVORIN_CLASS_INFO

public:
    explicit TDictView(TPersaConnector* connector = nullptr) : TDictPersaObject(connector) {}
    ~TDictView() override;
    static TDictView* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                               TPersaConnector* connector = nullptr, TPersaAbstractObjectData* objectData = nullptr);
    static int GetCount(TPersaConnector* connector);

    TPzPersaString* _ViLgName = nullptr;
    TPzPersaInteger* _Id_Help = nullptr;
    TPzPersaMemo* _ViMsSql = nullptr;
    TPzPersaMemo* _ViOracle = nullptr;
    TPzPersaMemo* _ViDb2 = nullptr;
    TPzPersaMemo* _ViIb = nullptr;
    TPzPersaString* _ModuleName = nullptr;

    TAVORIN_DICT_GET(QString, ViLgName)
    void SetViLgName(const QString& value);
    TAVORIN_DICT_RW(int, Id_Help)
    TAVORIN_DICT_RW(QString, ViMsSql)
    TAVORIN_DICT_RW(QString, ViOracle)
    TAVORIN_DICT_RW(QString, ViDb2)
    TAVORIN_DICT_RW(QString, ViIb)
    TAVORIN_DICT_GET(QString, ModuleName)
    void SetModuleName(const QString& value);

    void CheckValues(TStringList* errorList) override;

protected:
    void AfterCreateAttributes() override;
    void AfterRefresh() override;
    void AfterRetrieve() override;
    void AfterStore() override;
    void BeforeCreateAttributes() override;
    void BeforeDispose() override;
    void AfterDispose() override;
    void BeforeStore() override;
    QString GetCaption() const override;

private:
    // The attributes the class makes itself, made or freed in their order.
    void OwnAttributes(TOwnAttributes action);
};

class TDictStoredProc : public TDictPersaObject, public TDictModuleMember
{
    TAVORIN_CLASS_INFO

public:
    explicit TDictStoredProc(TPersaConnector* connector = nullptr) : TDictPersaObject(connector) {}
    ~TDictStoredProc() override;
    static TDictStoredProc* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                                     TPersaConnector* connector = nullptr,
                                     TPersaAbstractObjectData* objectData = nullptr);
    static int GetCount(TPersaConnector* connector);

    TPzPersaString* _SpLgName = nullptr;
    TPzPersaInteger* _Id_Help = nullptr;
    TPzPersaString* _ModuleName = nullptr;
    TPzPersaMemo* _SpMsSql = nullptr;
    TPzPersaMemo* _SpOracle = nullptr;
    TPzPersaMemo* _SpDb2 = nullptr;
    TPzPersaMemo* _SpIB = nullptr;

    TAVORIN_DICT_GET(QString, SpLgName)
    void SetSpLgName(const QString& value);
    TAVORIN_DICT_RW(int, Id_Help)
    TAVORIN_DICT_GET(QString, ModuleName)
    void SetModuleName(const QString& value);
    TAVORIN_DICT_RW(QString, SpMsSql)
    TAVORIN_DICT_RW(QString, SpOracle)
    TAVORIN_DICT_RW(QString, SpDb2)
    TAVORIN_DICT_RW(QString, SpIB)

    void CheckValues(TStringList* errorList) override;

protected:
    void AfterCreateAttributes() override;
    void AfterRefresh() override;
    void AfterRetrieve() override;
    void AfterStore() override;
    void BeforeCreateAttributes() override;
    void BeforeDispose() override;
    void AfterDispose() override;
    void BeforeStore() override;
    QString GetCaption() const override;

private:
    // The attributes the class makes itself, made or freed in their order.
    void OwnAttributes(TOwnAttributes action);
};

class TDictScript : public TDictPersaObject, public TDictModuleMember
{
    TAVORIN_CLASS_INFO

public:
    explicit TDictScript(TPersaConnector* connector = nullptr) : TDictPersaObject(connector) {}
    ~TDictScript() override;
    static int GetCount(TPersaConnector* connector);
    // The greatest help number of the stored scripts; 0 without any.
    static int NextScriptNumber(TPersaConnector* connector);

    TPzPersaString* _ScLgName = nullptr;
    TPzPersaInteger* _Id_Help = nullptr;
    TPzPersaMemo* _ScMsSql = nullptr;
    TPzPersaMemo* _ScOracle = nullptr;
    TPzPersaMemo* _ScDb2 = nullptr;
    TPzPersaMemo* _ScIB = nullptr;
    TPersaReference* _ScriptType = nullptr;
    TPersaString* _ScriptObject = nullptr;
    TPzPersaString* _ModuleName = nullptr;

    TAVORIN_DICT_GET(QString, ScLgName)
    void SetScLgName(const QString& value);
    TAVORIN_DICT_RW(int, Id_Help)
    TAVORIN_DICT_RW(QString, ScMsSql)
    TAVORIN_DICT_RW(QString, ScOracle)
    TAVORIN_DICT_RW(QString, ScDb2)
    TAVORIN_DICT_RW(QString, ScIB)
    TDictScriptType* ScriptType() const;
    void SetScriptType(TDictScriptType* value);
    TAVORIN_DICT_GET(QString, ScriptObject)
    void SetScriptObject(const QString& value);
    TAVORIN_DICT_GET(QString, ModuleName)
    void SetModuleName(const QString& value);

    bool IsTableScript() const;
    void BuildScriptName();
    void CheckValues(TStringList* errorList) override;

protected:
    void AfterCreate() override;
    void AfterCreateAttributes() override;
    void AfterRefresh() override;
    void AfterRetrieve() override;
    void AfterStore() override;
    void BeforeCreateAttributes() override;
    void BeforeDispose() override;
    void AfterDispose() override;
    void BeforeStore() override;
    QString GetCaption() const override;

private:
    // The attributes the class makes itself, made or freed in their order.
    void OwnAttributes(TOwnAttributes action);
};

class TDictLayout : public TDictPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TDictLayout(TPersaConnector* connector = nullptr) : TDictPersaObject(connector) {}

    TPersaString* _LayLgName = nullptr;
    TPersaString* _LayLgTab = nullptr;
    TPersaString* _LayObject = nullptr;
    TPersaString* _LayStdType = nullptr;
    TPersaMemo* _LayCustomLayout = nullptr;

    TAVORIN_DICT_GET(QString, LayLgName)
    void SetLayLgName(const QString& value);
    // Refreshed from the owner table on every read.
    QString LayLgTab() const;
    void SetLayLgTab(const QString& value) { _LayLgTab->SetValue(value); }
    TAVORIN_DICT_GET(QString, LayObject)
    void SetLayObject(const QString& value);
    TAVORIN_DICT_GET(QString, LayStdType)
    void SetLayStdType(const QString& value);
    TAVORIN_DICT_RW(QString, LayCustomLayout)

    TDictTable* OwnerTable() const;

protected:
    void BeforeStore() override;
};

// "<TabLgName>_<LayObject>", e.g. "TOrder_M".
QString StandardLayoutName(const TDictTable* table, const QString& layObject);

// ---- Loading, lookups, framework base classes -------------------------------------------------------

void RegisterFrameworkBaseClass(const QString& baseClassName, const QString& inheritedClassName,
                                const QString& storageName, int id);
bool IsFrameworkBaseClass(const QString& className);
const QList<TFrameworkBaseClass>& FrameworkBaseClasses();

// The dictionary object list holds one reference on each of its objects.
void LoadDictionaryObjects(TPersaConnector* connector, TObjectList* list, bool withTables);
void ClearDictionaryObjects(TObjectList* list);
void AddObjectReferenced(TPersaObject* object, TObjectList* list);
// Creates the lookup entries that are missing and rewrites those whose
// description is not the current language's; an unchanged dictionary is
// not written.
void InitDictionaryLookupTables(TPersaConnector* connector);
// The same; an entry whose folder cannot be written is kept in memory only
// (found by Retrieve, held by `keptInMemory`) and named in `notes`.
void InitDictionaryLookupTables(TPersaConnector* connector, TObjectList* keptInMemory, QStringList* notes);

// False (with IdHelp 0, empty texts and Cached false) when there is no table
// of that class.
bool GetTableInfo(TPersaConnector* connector, const QString& className, int& idHelp, QString& description,
                  QString& lgName, bool& cached, bool translated);
// The table of the class (also given with the product class prefix), from
// the list or retrieved and added to it; the caller gets one reference.
TDictTable* FindOrRetrieveDictTable(TPersaConnector* connector, TObjectList* list, QString& className);
// The module of the table's ModuleName, with a reference for the caller; or nullptr.
TDictModule* GetModuleOfTable(TPersaConnector* connector, const QString& className);
// Imports one table file into a module; False when a table of that Id exists.
bool CreateTableInModule(const QString& fileName, const QString& moduleName, TPersaConnector* connector);

// ---- Expected structure of a table in a SQL database ----------------------------------------------

// The columns, their SQL defaults (one string per column, empty for none)
// and the indexes the table of the class must have. `forPersaObjects` lays
// the table out for the persistence framework (class and identity columns,
// references as class-and-id pairs, containers as one blob column,
// inherited fields left to the parent's table); `multilanguage` adds a
// copy of each localised column per database language; `blobStreamingXML`
// makes container columns text. Both definition lists are emptied first;
// the defaults are appended to. An unknown class gives no definitions.
void GetTableStructure(TPersaConnector* connector, const QString& className, TFieldDefs* fieldDefs,
                       TIndexDefs* indexDefs, TStrings* defaultValues, bool forPersaObjects, bool multilanguage,
                       bool blobStreamingXML);
void BuildTableFieldDefs(TDictTable* table, TFieldDefs* fieldDefs, TStrings* defaultValues, bool forPersaObjects,
                         bool multilanguage, bool blobStreamingXML);
// Reads `fieldDefs` (as just built) to recognise the reference columns.
void BuildTableIndexDefs(TDictTable* table, TFieldDefs* fieldDefs, TIndexDefs* indexDefs, bool forPersaObjects);

// The unit start: settings' initial values, the classes in both registries,
// the framework base classes.
void StartDictModel();
void FinishDictModel();
// The persistence registry only (after the framework's start-up was run again).
void RegisterDictModelPersistentClasses();
