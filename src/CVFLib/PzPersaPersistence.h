#pragma once

// The persistent base class of the library, TPzPersaObject: the common
// Description and UpdateTimeStamp attributes, upper-case Ids, validation into
// an error list, class-level display texts, and the details remembered to be
// disposed or stored after the object's own store. Also the unit's routines
// on class-name prefixes, class lookups and query parameters.

#include "PersaObject.h"
#include "PzClasses.h"
#include "Set.h"
#include "PzMultiLanguage.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TObjectList;
class TStrings;
class TPersaContainer;
class TParam;
class TParams;
class TFDParams;
class TFDParam;
class TStringList;
class TPzPersaString;
class TPzPersaDateTime;
class TPzPersaReference;
class TPzPersaReferences;
class TPersaReferences;

// The language in which the user reads and writes multi-language values.
extern TAppLanguage DataLanguage;
// The language whose value the master attribute itself holds.
extern TAppLanguage MasterDataLanguage;
// The prefix product child classes insert after the leading "T".
extern QString POClassPrefix;

class TPzPersaObject : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzPersaObject(TPersaConnector* connector = nullptr);
    ~TPzPersaObject() override;

    TPzPersaString* _Description = nullptr;
    TPzPersaDateTime* _UpdateTimeStamp = nullptr;

    TDateTime UpdateTimeStamp() const;
    void SetUpdateTimeStamp(TDateTime value);

    // The clock that stamps a changed object when it is stored: the system
    // clock (Now) unless one is installed. Installing returns the clock that
    // was installed before; an empty one restores the system clock. Tests
    // install a fixed clock so that stored files are the same every run.
    using TStampClock = std::function<TDateTime()>;
    static TStampClock SetStampClock(TStampClock clock);
    static TDateTime StampNow();
    QString Description() const { return GetDescription(); }
    void SetDescriptionValue(const QString& value) { SetDescription(value); }

    TStringList* ErrorList();
    TObjectList* DetailsToDispose();
    TObjectList* DetailsToStore();
    void ClearDetailsToDispose();
    void ClearDetailsToStore();
    bool WasPersistent() const { return FWasPersistent; }

    virtual void UpdateAttributes() {}
    virtual QString GetDescription() const;
    virtual void SetDescription(const QString& value);
    virtual void CheckValues(TStringList* errorList);
    virtual void DisposeRememberedDetails();
    virtual void StoreRememberedDetails();
    // Generated classes name their references to masters and their detail
    // containers; the base class has none.
    virtual void GetReferenceToMaster(int index, TPzPersaReference*& masterReference, QString& masterContainerName);
    virtual int GetCountDetails(TPzPersaReferences* references, const QString& masterAttribName);
    virtual void RememberDetailsToDispose(TPersaContainer* container);
    virtual int ReferenceToMasterCount() const { return 0; }
    virtual int DetailReferencesCount() const { return 0; }
    virtual int ContainerCount() const { return 0; }
    virtual void GetDetailReference(int index, TPzPersaReferences*& references, QString& masterAttribName);
    virtual TPersaContainer* GetDetailContainer(int) { return nullptr; }
    virtual void RememberOldMasters();
    virtual void ForgetOldMasters();
    virtual bool HasReferencesToMaster() const { return ReferenceToMasterCount() > 0; }
    virtual void ContainerItemMoved(TPersaContainer*, int, int) {}
    // Clears the attributes the data sets cannot copy: the Id field, and
    // everything but simple values and single references.
    virtual void CanCloneAttribute(TPersaAttribute* attribute, bool& canClone);
    // Adds or removes this object in the containers of its masters that
    // list it (a master whose reference changed loses it, the new one gets it).
    virtual void SyncMasterContainers(bool remove);
    virtual bool ShowTranslationAttributes(bool show);
    virtual bool AutoTranslateAttributes();
    // A copy stored with its details; nullptr-free: a failure frees the copy
    // and passes on.
    virtual TPersaObject* CloneObject(TPersaObject* master, const QString& masterAttribName);
    // nullptr when the copy cannot be made.
    virtual TPersaObject* CloneToNewObject(TPersaObject* master, const QString& masterAttribName);
    virtual TPersaObject* CloneContainersTo(TPersaObject* object);
    virtual void CloneContainer(TPersaContainer* source, TPersaContainer* target, TPzPersaObject* master);
    virtual QString GetDescriptionById(TPersaConnector* connector, const TClassInfo& objectClass,
                                       const QString& id);
    // Class metadata of the immediate parent class; a plain Exception
    // "[LoadParentMetadata]: Failed to load MetaData" when that is no
    // persistent class of the library or has none.
    TPersaClassMetadata* GetParentMetadata() const;
    virtual bool GetHiddenFilterParam(const QString& paramName);
    virtual QString GetDetailDescription() { return GetCaption(); }
    virtual void AssignParamValue(TParam* param);

    // The framework's Retrieve, cast to this class (EInvalidCast otherwise).
    static TPzPersaObject* Retrieve(const TClassInfo& objectClass, const QString& objectId,
                                    bool createIfMissing = false, bool refresh = false,
                                    TPersaConnector* connector = nullptr,
                                    TPersaAbstractObjectData* objectData = nullptr);

    // Class-level texts and sizes; generated classes override them.
    virtual QString GetClassDescription() const { return ClassName(); }
    virtual int GetPropHelpContext(const QString&) const { return 0; }
    virtual int GetIDSize() const { return 32; }
    virtual int GetDescriptionSize() const { return 200; }
    // "Codice"/"Id" for "Id", "Descrizione"/"Description" for "Description",
    // compared case-sensitively; empty for any other name.
    virtual QString GetDisplayLabel(const QString& propertyName) const;
    virtual QString GetEditCaption(const QString&) const { return QString(); }
    virtual QString GetColumnTitle(const QString&) const { return QString(); }
    virtual bool HasMultiLanguageAttributes() const { return false; }
    virtual bool HasDescriptionLocalized() const { return false; }

    virtual void GetImportExportTexts(QString& importTitle, QString& importFilter, QString& exportTitle,
                                      QString& exportFilter, QString& fileMask);
    virtual void AssignMacroParams(TParams* params, QString& hiddenParams);
    virtual void ParamMacroValue(TParam* param);
    // The same on the data-access layer's parameters.
    void AssignMacroParams(TFDParams* params, QString& hiddenParams);
    void ParamMacroValue(TFDParam* param);

    virtual void GetAllowedValues(const QString&, TStrings*) const {}
    virtual void GetAllowedValueDescriptions(const QString&, TStrings*) const {}
    virtual void GetDialogFilter(const QString&, QString&) const {}
    // A ";"-separated list of properties whose change makes the data sets
    // read the field attributes again.
    virtual QString GetRefreshLayoutFields() const { return QString(); }
    virtual void AdjustSelectOption(TObject*, bool&) const {}
    virtual void AdjustClassOption(TObject*, bool&) const {}
    virtual const TClassInfo* GetLinkedClass(int) const { return nullptr; }
    QString GetLinkedClassDescription(int index) const;
    virtual bool IsContainerNotVirtual(TPersaContainer* container) const;
    virtual bool IsClassOrBase(const QString& className) const;
    virtual bool IsOwnClass(const QString& className) const;
    virtual QString GetUnderscoreId(TPersaObject* object) const;
    virtual QString GetSelectDataKey() const { return QStringLiteral("SELECTDATASTDEX"); }
    virtual bool IsMultiLanguageActive() const;
    virtual QString GetShortDescription();
    virtual QString GetClassNameWithoutPrefix() const;
    virtual bool IsNotPersistent() const { return !IsPersistent(); }
    // The attribute of a property name, case-insensitive; generated classes
    // extend it and call this one last.
    virtual TPersaAttribute* GetAttribute(const QString& propertyName);
    virtual void ValidateObject();
    // One object as a file of its own. The export replaces the file as a
    // whole: a failed write leaves the old file (EWriteError "Errore durante
    // la memorizzazione dell'oggetto ..."). Without UTF8 every character
    // outside ASCII is written as "?".
    virtual void ExportObjectToXMLFile(const QString& fileName, bool utf8);
    virtual void ImportObjectFromXMLFile(const QString& fileName);
    virtual void ExportToXMLFile(const QString& fileName) { ExportObjectToXMLFile(fileName, true); }
    virtual void ImportFromXMLFile(const QString& fileName) { ImportObjectFromXMLFile(fileName); }
    virtual void SaveToBinaryFile(const QString& fileName);
    virtual void LoadFromBinaryFile(const QString& fileName);
    virtual void AddDetailToDispose(TPersaObject* item);
    // Marks an action as one of this class's: its Category becomes the
    // class name and its Tag the given number; the group variant also sets
    // its GroupIndex. The action is any component publishing Category (and
    // GroupIndex); one without them raises EPropertyError, nil does nothing.
    virtual void SetupActionByTag(int tag, TComponent* action);
    virtual void SetupActionByGroup(int groupIndex, int tag, TComponent* action);
    virtual void AddDetailToStore(TPersaObject* item);
    virtual QString DetailDescription() { return GetDetailDescription(); }
    virtual QString GetModelURL(const QStringList& names, const QStringList& values) const;
    virtual QString GetIdURLQuery(const QStringList& names, const QStringList& values) const;
    // Whether the named operation is allowed; all are in the base class.
    virtual bool IsActionAllowed(const QString& operationName);
    virtual QString GetSummaryText() { return GetDescription(); }
    virtual QString GetHTMLSummary() const;

    void GetDetailsStatementValues(QString& sequenceNoFieldName, QString& orderByClause) override;
    void Assign(const TPersistent* source) override;

protected:
    void AfterContentChange(TPersaContainer* container, TPersaContentChangeType changeType, int index,
                            TPersaObject* object) override;
    void AfterCreate() override;
    void AfterCreateAttributes() override;
    void AfterRefresh() override;
    void AfterRetrieve() override;
    void AfterStore() override;
    void BeforeContentChange(TPersaContainer* container, TPersaContentChangeType changeType, int index,
                             TPersaObject* object) override;
    void BeforeCreateAttributes() override;
    void BeforeStore() override;
    void Finalize() override;
    // Details in memory that refer back to this object keep it alive: when
    // only the caller's reference is left beside theirs, their back
    // references are cleared so that the object can go.
    void BeforeRelease() override;
    QString GetCaption() const override;
    void DoSetId(const QString& value) override;

private:
    static void ClearDetails(std::unique_ptr<TObjectList>& list);

    std::unique_ptr<TPzPersaString> FDescriptionAttribute;
    std::unique_ptr<TPzPersaDateTime> FUpdateTimeStampAttribute;
    bool FShowInProgress = false;
    bool FWasPersistent = false;
    bool ReleasingDetails = false;
    std::unique_ptr<TStringList> FErrorList;
    std::unique_ptr<TObjectList> FDetailsToDispose;
    std::unique_ptr<TObjectList> FDetailsToStore;
};

QString AddPOClassPrefix(const QString& className);
QString RemovePOClassPrefix(const QString& className);
QString StripClassNamePrefixes(const QString& className);
QString ResolvePersistentClassName(const QString& className);
// EPzLookupException when the class is not registered or is no persistent class.
const TClassInfo& FindPersistentClass(const QString& className);
// Sets the object-valued property to the object of that class and Id, or to
// nullptr for an empty Id; EPzLookupException when there is no such object
// or the class does not fit the property.
void AssignReferenceById(TPersaObject* object, const QString& id, const QString& propName, const QString& className,
                         TPersaConnector* connector);
// Names of the member attributes whose category is in `categories` (not
// UpdateTimeStamp), each with its metadata as the line's object.
void GetAttributeNamesByCategory(const TClassInfo& objectClass, TSet<TPersaAttributeCategory> categories,
                                 TStringList* list);
// Disposes the items from the last to the first and deletes them.
void DisposeReferences(TPersaReferences* container,
                       TPersaConflictAction conflictAction = TPersaConflictAction::caFail);
QString ReformatIdForClass(const QString& id, const QString& className);
[[noreturn]] void RaisePersaError(const QString& message);
[[noreturn]] void RaisePersaErrorFmt(const QString& format, std::initializer_list<TVarRec> args);

// The object registered under `name` in the unit's object-name list; a name
// not yet listed is added without an object, and the answer is then nullptr.
TObject* RegisterObjectName(const QString& name);
// The unit's grouped class list: a string list that frees the objects of its
// strings; nothing in the system fills it.
TPzObjectStringList& GroupedClassList();

// Unit start and end: registration, the prefix, the languages and the lists.
void StartPzPersaPersistence();
void FinishPzPersaPersistence();
void RegisterCVFLibClasses();
