/*
 * Implements the common base of the persistent objects and the routines around it: validation,
 * file import and export, cloning, translation, reference handling and class lookup by name.
 * Attributes are created in BeforeCreateAttributes, and the later hooks work on the pointers set
 * there. Storing passes through BeforeStore, which stamps a changed object, and AfterStore, which
 * first disposes of and then stores the details remembered until then. Master and detail objects
 * hold references to each other, so much of the code balances AddRef with Free or Release. The
 * class prefix, the data languages, the stamp clock and two name lists are shared by the whole
 * process, and StartPzPersaPersistence must run to register the base class.
 */
#include "PzPersaPersistence.h"

#include "FDConnection.h"

#include <memory>

#include "CodePage1252.h"
#include "DateTime.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "Format.h"
#include "List.h"
#include "Params.h"
#include "PersaAttribute.h"
#include "PersaConnector.h"
#include "PersaContainer.h"
#include "PersaMetadata.h"
#include "PersaPersistence.h"
#include "PersaPresentation.h"
#include "PzPersaAttributes.h"
#include "PzPersaClasses.h"
#include "PzPersaFilter.h"
#include "PzPersaPresentation.h"
#include "PzPersaMessages.h"
#include "PzStrUtils.h"
#include "Reflection.h"
#include "Streams.h"
#include "StringList.h"
#include "Strings.h"
#include "PzMultiLanguage.h"

namespace PzPersaPersistenceMessages {

// The two placeholders take the file name and then the message of the underlying error. Both
// language texts must keep that number and order, because readObjectFile passes the same arguments
// for either.
QString ERR_CARICAMENTO_FILE()
{
    return GetMsgMultiLanguage(QStringLiteral("PzPersaPersistence"), QStringLiteral("ERR_CARICAMENTO_FILE"),
                               QStringLiteral("Errore nel caricamento del file \"%s\": %s"),
                               QStringLiteral("Error loading the file \"%s\": %s"));
}

// Takes three values in this order: class name, Id and description. ExportObjectToXMLFile supplies
// them.
QString ERR_MEMORIZZAZIONE()
{
    return GetMsgMultiLanguage(QStringLiteral("PzPersaPersistence"), QStringLiteral("ERR_MEMORIZZAZIONE"),
                               QStringLiteral("Errore durante la memorizzazione dell'oggetto %s('%s'): \"%s\""),
                               QStringLiteral("Error while storing the object %s('%s'): \"%s\""));
}

QString ERR_CLONAZIONE_MASTER()
{
    // Both texts end in a blank because CloneContainer appends the container name directly,
    // without Format.
    return GetMsgMultiLanguage(QStringLiteral("PzPersaPersistence"), QStringLiteral("ERR_CLONAZIONE_MASTER"),
                               QStringLiteral("Errore durante la clonazione: Impossibile determinare il MasterAttribName per il contenitore "),
                               QStringLiteral("Error while cloning: the MasterAttribName of the container cannot be determined "));
}

QString ERR_CLONAZIONE()
{
    return GetMsgMultiLanguage(QStringLiteral("PzPersaPersistence"), QStringLiteral("ERR_CLONAZIONE"),
                               QStringLiteral("Clonazione dell'oggetto %s('%s') non riuscita"),
                               QStringLiteral("Cloning of the object %s('%s') failed"));
}

QString ERR_CLONAZIONE_DETTAGLI()
{
    return GetMsgMultiLanguage(QStringLiteral("PzPersaPersistence"), QStringLiteral("ERR_CLONAZIONE_DETTAGLI"),
                               QStringLiteral("Clonazione dei dettagli dell'oggetto %s('%s') non riuscita"),
                               QStringLiteral("Cloning of the details of the object %s('%s') failed"));
}

} // namespace PzPersaPersistenceMessages


// StartPzPersaPersistence sets both languages back to Italian, so a different choice has to be
// made after it has run.
TAppLanguage DataLanguage = TAppLanguage::mlItalian;
TAppLanguage MasterDataLanguage = TAppLanguage::mlItalian;
QString POClassPrefix;

namespace {

// Compares whole names without regard to case, so "oggi" matches "Oggi" but "Oggi1" does not.
// ParamMacroValue uses it to accept Italian and English spellings side by side.
bool nameIs(const QString& name, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (SameText(name, QLatin1String(word)))
            return true;
    return false;
}

TDateTime firstOfMonth(int year, int month)
{
    return EncodeDate(year, month, 1);
}

// The day comes from the length of the month in that year: February 2024 gives the 29th, February
// 2023 the 28th.
TDateTime lastOfMonth(int year, int month)
{
    return EncodeDate(year, month, DaysInAMonth(year, month));
}

// Changes both arguments in place. January 2024 becomes December 2023, because the year has to go
// down together with the wrap to month 12; March 2024 just becomes February 2024.
void previousMonth(int& year, int& month)
{
    if (month == 1) {
        month = 12;
        --year;
    } else
        --month;
}

} // namespace

// ---- TPzPersaObject -----------------------------------------------------------------

const TClassInfo& TPzPersaObject::ClassInfo()
{
    using C = TPzPersaObject;
    // Built once, on the first call, and then shared. The factory signature with a connector is
    // the one used when an instance is created from class information alone, as in
    // GetLinkedClassDescription.
    static const TClassInfo info(TClassInfoBuilder<C>("TPzPersaObject")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Description", &C::_Description)
                                     .Field("_UpdateTimeStamp", &C::_UpdateTimeStamp)
                                     .Property<TDateTimeType>("UpdateTimeStamp", &C::UpdateTimeStamp,
                                                              &C::SetUpdateTimeStamp)
                                     .Property("Description", &C::Description, &C::SetDescriptionValue));
    return info;
}

TPzPersaObject::TPzPersaObject(TPersaConnector* connector) : TPersaObject(connector) {}

TPzPersaObject::~TPzPersaObject() = default;

// Gives 0 as long as the attribute does not exist, so it can be read before BeforeCreateAttributes
// has run. The setter writes straight through the pointer and needs the attribute to be there.
TDateTime TPzPersaObject::UpdateTimeStamp() const
{
    return _UpdateTimeStamp ? _UpdateTimeStamp->GetValue() : 0;
}

void TPzPersaObject::SetUpdateTimeStamp(TDateTime value)
{
    _UpdateTimeStamp->SetValue(value);
}

TStringList* TPzPersaObject::ErrorList()
{
    if (!FErrorList)
        FErrorList = std::make_unique<TStringList>();
    return FErrorList.get();
}

// The list is made on first use and, because of the false argument, does not delete its items.
// What keeps an item alive is the reference taken in AddDetailToDispose, which must be given back
// item by item.
TObjectList* TPzPersaObject::DetailsToDispose()
{
    if (!FDetailsToDispose)
        FDetailsToDispose = std::make_unique<TObjectList>(false);
    return FDetailsToDispose.get();
}

TObjectList* TPzPersaObject::DetailsToStore()
{
    if (!FDetailsToStore)
        FDetailsToStore = std::make_unique<TObjectList>(false);
    return FDetailsToStore.get();
}

// Gives back the reference each entry holds without disposing of or storing the object. The entry
// leaves the list before its object is freed, so code that runs during the release does not find a
// dead pointer in the list. A list that was never created is left uncreated.
void TPzPersaObject::ClearDetails(std::unique_ptr<TObjectList>& list)
{
    if (!list)
        return;
    while (list->Count() > 0) {
        auto* item = static_cast<TPersaObject*>(list->Last());
        list->Delete(list->Count() - 1);
        TPersaObject::Free(item);
    }
}

void TPzPersaObject::ClearDetailsToDispose()
{
    ClearDetails(FDetailsToDispose);
}

void TPzPersaObject::ClearDetailsToStore()
{
    ClearDetails(FDetailsToStore);
}

QString TPzPersaObject::GetDescription() const
{
    return _Description ? _Description->GetValue() : QString();
}

// Surrounding blanks are trimmed, so a description made of blanks alone is stored as empty and
// then fails CheckValues when the attribute is required.
void TPzPersaObject::SetDescription(const QString& value)
{
    _Description->SetValue(Trim(value));
}

// Adds one line per problem instead of stopping at the first, with this object attached to each
// line. An owned object may have an empty Id, whereas an object that stands alone may not. The
// attributes are updated even when errors were found.
void TPzPersaObject::CheckValues(TStringList* errorList)
{
    if (Id().isEmpty() && !IsOwned())
        errorList->AddObject(Format(ERR_FIELD_REQUIRED(), {GetDisplayLabel(QStringLiteral("Id"))}), this);
    if (GetDescription().isEmpty() && _Description->Required())
        errorList->AddObject(Format(ERR_FIELD_REQUIRED(), {GetDisplayLabel(QStringLiteral("Description"))}), this);
    UpdateAttributes();
}

// Clears the previous result before checking, then throws one error that carries all collected
// lines. The list stays filled after the throw, so a caller can still read the single entries
// through ErrorList.
void TPzPersaObject::ValidateObject()
{
    TStringList* errors = ErrorList();
    errors->Clear();
    CheckValues(errors);
    if (errors->Count() > 0)
        throw EPersaError(errors->Text());
}

// An entry leaves its list only once it was processed: a failure keeps the
// rest for the caller.
void TPzPersaObject::DisposeRememberedDetails()
{
    TObjectList* list = DetailsToDispose();
    // The count is read again on each pass, so details added while another one is being disposed
    // of are handled in the same run.
    while (list->Count() > 0) {
        auto* item = static_cast<TPersaObject*>(list->First());
        item->Dispose(TPersaConflictAction::caFail);
        list->Delete(0);
        TPersaObject::Free(item);
    }
}

void TPzPersaObject::StoreRememberedDetails()
{
    TObjectList* list = DetailsToStore();
    while (list->Count() > 0) {
        auto* item = static_cast<TPersaObject*>(list->First());
        // As in the disposal loop, a conflict raises an error here and this entry stays first in
        // the list with its reference intact.
        item->Store(TPersaConflictAction::caFail);
        list->Delete(0);
        TPersaObject::Free(item);
    }
}

namespace {

const QString xmlDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// The writer's text without a declaration of its own, so that the file
// starts with exactly one.
QString withoutDeclaration(QString text)
{
    // A leading byte order mark would hide the declaration from the test that follows, so it goes
    // first.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.startsWith(QLatin1String("<?xml"))) {
        const int end = text.indexOf(QLatin1String("?>"));
        // A declaration that is never closed leaves the text as it is. Otherwise the line breaks
        // after it are removed too, because the caller adds its own.
        if (end >= 0) {
            text.remove(0, end + 2);
            while (text.startsWith(QLatin1Char('\r')) || text.startsWith(QLatin1Char('\n')))
                text.remove(0, 1);
        }
    }
    return text;
}

// Reads the object from a file of its own. The file's errors name it; a text
// that is no object of the class keeps the stream error's class, with the
// file named in its message. A text file that is no UTF-8 is read as
// Windows-1252, as every text file of the system.
void readObjectFile(const QString& fileName, TPersaStreamFormat format, TPersistent* object)
{
    // Loading stands outside the try block, so an error in reading the file keeps its own message
    // and is not wrapped a second time.
    QByteArray bytes = LoadBytesFromFile(fileName);
    try {
        if (format == TPersaStreamFormat::sfXML)
            bytes = PersaXMLDecodeFileText(bytes).toUtf8();
        TBytesStream stream(bytes);
        PersaReadObject(&stream, format, object);
    } catch (const EAbort&) {
        // A silent abort passes through unchanged, since it is not meant to be shown with a
        // message about the file.
        throw;
    } catch (Exception& e) {
        // The message is changed on the caught object itself and the bare throw sends that same
        // object on, which is what preserves its actual class. Throwing e by name would reduce it
        // to a plain Exception.
        e.SetMessage(Format(PzPersaPersistenceMessages::ERR_CARICAMENTO_FILE(), {fileName, e.Message()}));
        throw;
    }
}

} // namespace

// The object is written to memory first, so a failure while it is being streamed leaves an
// existing file untouched. Without utf8 every character above 127 is replaced by a question mark:
// "Città" becomes "Citt?". The bytes are then plain ASCII, which still agrees with the UTF-8
// declaration, but the replaced characters cannot be recovered on import.
void TPzPersaObject::ExportObjectToXMLFile(const QString& fileName, bool utf8)
{
    TBytesStream buffer;
    PersaWriteObject(&buffer, TPersaStreamFormat::sfXML, this);
    QString text = withoutDeclaration(QString::fromUtf8(buffer.Bytes()));
    if (!utf8)
        for (QChar& c : text)
            if (c.unicode() > 127)
                c = QLatin1Char('?');
    const QByteArray bytes = (xmlDeclaration + QStringLiteral("\r\n") + text).toUtf8();
    try {
        SaveBytesToFile(fileName, bytes);
    } catch (const EFCreateError&) {
        // A file that cannot be created is reported as such. Other failures of the save become an
        // EWriteError that names the object and keeps the first exception as its original.
        throw;
    } catch (const Exception&) {
        EWriteError failure(Format(PzPersaPersistenceMessages::ERR_MEMORIZZAZIONE(),
                                   {ClassName(), Id(), GetDescription()}));
        failure.SetOriginalException(std::current_exception());
        throw failure;
    }
}

void TPzPersaObject::ImportObjectFromXMLFile(const QString& fileName)
{
    readObjectFile(fileName, TPersaStreamFormat::sfXML, this);
}

void TPzPersaObject::SaveToBinaryFile(const QString& fileName)
{
    // Buffered for the same reason as the XML export: the file is touched only once the whole
    // object has been written successfully. Errors from saving reach the caller as they are.
    TBytesStream buffer;
    PersaWriteObject(&buffer, TPersaStreamFormat::sfBinary, this);
    SaveBytesToFile(fileName, buffer.Bytes());
}

void TPzPersaObject::LoadFromBinaryFile(const QString& fileName)
{
    readObjectFile(fileName, TPersaStreamFormat::sfBinary, this);
}

// The class name becomes the action's category, so the actions of one class fall into one group. A
// null action is accepted and ignored.
void TPzPersaObject::SetupActionByTag(int tag, TComponent* action)
{
    if (!action)
        return;
    SetStrProp(*action, QStringLiteral("Category"), ClassName());
    action->SetTag(tag);
}

void TPzPersaObject::SetupActionByGroup(int groupIndex, int tag, TComponent* action)
{
    if (!action)
        return;
    // Checked first, so that an action without a group is left as it was.
    const TPropInfo& group = FindPropInfo(*action, QStringLiteral("GroupIndex"));
    SetupActionByTag(tag, action);
    SetOrdProp(*action, group, groupIndex);
}

// Takes a reference that is given back by DisposeRememberedDetails once the item has been
// processed, or by ClearDetailsToDispose when the list is dropped. Nothing checks for repeats: an
// item added twice holds two references and is processed twice.
void TPzPersaObject::AddDetailToDispose(TPersaObject* item)
{
    DetailsToDispose()->Add(item);
    item->AddRef();
}

void TPzPersaObject::AddDetailToStore(TPersaObject* item)
{
    DetailsToStore()->Add(item);
    item->AddRef();
}

// Answers that there is no master reference at the index. Code that walks the references has to
// skip a null result, as RememberOldMasters and SyncMasterContainers do.
void TPzPersaObject::GetReferenceToMaster(int, TPzPersaReference*& masterReference, QString& masterContainerName)
{
    masterReference = nullptr;
    masterContainerName.clear();
}

int TPzPersaObject::GetCountDetails(TPzPersaReferences* references, const QString& masterAttribName)
{
    return references ? references->CountDetailsInMemory(this, masterAttribName) : 0;
}

// Keeps the items alive after they have left the container, so that AfterStore can dispose of
// them. Items that are not TPzPersaObject are passed over.
void TPzPersaObject::RememberDetailsToDispose(TPersaContainer* container)
{
    for (int i = 0; i < container->Count(); ++i)
        if (auto* item = dynamic_cast<TPzPersaObject*>(container->Items(i)))
            AddDetailToDispose(item);
}

void TPzPersaObject::GetDetailReference(int, TPzPersaReferences*& references, QString& masterAttribName)
{
    references = nullptr;
    masterAttribName.clear();
}

// Notes the present master of each reference, so that SyncMasterContainers can later tell whether
// it has changed. It must therefore run before the references are altered; ForgetOldMasters clears
// the notes.
void TPzPersaObject::RememberOldMasters()
{
    for (int i = 0; i < ReferenceToMasterCount(); ++i) {
        TPzPersaReference* reference = nullptr;
        QString containerName;
        GetReferenceToMaster(i, reference, containerName);
        if (reference)
            reference->SetOldReferencedObject(reference->Value());
    }
}

void TPzPersaObject::ForgetOldMasters()
{
    for (int i = 0; i < ReferenceToMasterCount(); ++i) {
        TPzPersaReference* reference = nullptr;
        QString containerName;
        GetReferenceToMaster(i, reference, containerName);
        if (reference)
            reference->SetOldReferencedObject(nullptr);
    }
}

// Breaks the circle in which a master holds its details and the details hold their master, so that
// plain reference counting would never reach zero. It counts the details in memory that point here
// and compares that with the reference count, and lets them go when nobody else holds the master.
void TPzPersaObject::BeforeRelease()
{
    TPersaObject::BeforeRelease();
    // Releasing a detail gives back its reference to this object, which leads into this method
    // again. The ReleasingDetails flag makes that inner call return at once.
    if (ReleasingDetails || RefCount() == 0 || DetailReferencesCount() == 0)
        return;
    DisableChanges();
    try {
        int inMemory = 0;
        for (int i = 0; i < DetailReferencesCount(); ++i) {
            TPzPersaReferences* references = nullptr;
            QString masterAttribName;
            GetDetailReference(i, references, masterAttribName);
            inMemory += GetCountDetails(references, masterAttribName);
        }
        // The extra one is the reference now being released. With three details in memory and a
        // count of 4, only the details would remain, so they are released. A count of 5 means
        // another holder still needs the object, and nothing is done.
        if (inMemory > 0 && RefCount() == inMemory + 1) {
            ReleasingDetails = true;
            for (int i = 0; i < DetailReferencesCount(); ++i) {
                TPzPersaReferences* references = nullptr;
                QString masterAttribName;
                GetDetailReference(i, references, masterAttribName);
                if (references)
                    references->ReleaseDetailsInMemory(this, masterAttribName);
            }
            ReleasingDetails = false;
        }
    } catch (...) {
        // Both the flag and the change lock must be undone on failure too; otherwise later
        // releases would skip the details and changes would stay disabled.
        ReleasingDetails = false;
        EnableChanges();
        throw;
    }
    EnableChanges();
}

// Looks up the metadata of the direct parent of the object's actual class, not of the class
// itself. The parent must descend from TPzPersaObject, so an object that is a plain TPzPersaObject
// ends in the exception, and so do the cloning and translation methods that start from these
// member names.
TPersaClassMetadata* TPzPersaObject::GetParentMetadata() const
{
    const TClassInfo* parent = ClassType().Parent();
    TPersaClassMetadata* metadata = nullptr;
    if (parent && parent->InheritsFrom(TPzPersaObject::ClassInfo()))
        metadata = PersaFindClassMetadata(parent->Name());
    if (!metadata)
        throw Exception(QStringLiteral("[LoadParentMetadata]: Failed to load MetaData"));
    return metadata;
}

namespace {

QStringList memberNames(TPersaClassMetadata* metadata)
{
    QStringList names;
    if (TPersaAttributeMap* map = metadata->MemberMap())
        for (int i = 0; i < map->Count(); ++i)
            names << map->Items(i)->Name();
    return names;
}

} // namespace

// The flag is only ever lowered here, so the caller has to start with true. Apart from the
// excluded field name, simple attributes and single references pass; other kinds are refused.
void TPzPersaObject::CanCloneAttribute(TPersaAttribute* attribute, bool& canClone)
{
    if (SameText(attribute->Name(), QLatin1String("PersaIdFieldName")) ||
        !(dynamic_cast<TPersaSimple*>(attribute) || dynamic_cast<TPersaReference*>(attribute)))
        canClone = false;
}

// Keeps the containers on the master side in step with this object's references. With remove set,
// the object is taken out of its current master. Otherwise a changed reference takes it out of the
// old master and puts it into the new one, while an unchanged one causes no work. The old Id comes
// from RememberOldMasters; without it the old Id is empty and only the adding part takes effect.
void TPzPersaObject::SyncMasterContainers(bool remove)
{
    for (int i = 0; i < ReferenceToMasterCount(); ++i) {
        TPzPersaReference* reference = nullptr;
        QString containerName;
        GetReferenceToMaster(i, reference, containerName);
        if (!reference)
            continue;
        const QString newId = reference->HasReference() ? reference->ObjectId() : QString();
        const QString oldId = reference->OldReferencedObject() ? reference->OldReferencedObject()->Id() : QString();
        // One master: retrieved when not at hand, then this object added to
        // or removed from its container, the master stored and refreshed.
        auto touch = [&](TPersaObject* atHand, const QString& masterId, bool add) {
            // Holds the reference of a master retrieved here and gives it back when the lambda
            // ends. A master that was already at hand is not released by it.
            TPersaObjectPtr<TPersaObject> retrieved;
            TPersaObject* master = atHand;
            if (!master) {
                if (masterId.isEmpty())
                    return;
                const TClassInfo* masterClass = FindClass(AddPOClassPrefix(reference->ObjectClassName()));
                if (!masterClass || !masterClass->InheritsFrom(TPzPersaObject::ClassInfo()))
                    return;
                retrieved.reset(TPersaObject::Retrieve(*masterClass, masterId, false, false, Connector()));
                master = retrieved.get();
            }
            auto* pzMaster = dynamic_cast<TPzPersaObject*>(master);
            if (!pzMaster)
                return;
            auto* container = dynamic_cast<TPersaReferences*>(pzMaster->GetAttribute(containerName));
            if (!container)
                return;
            // Looking up the index first makes the step repeatable: an object already present is
            // not added twice, and one already gone is not removed again. The master is stored and
            // refreshed in either case.
            const int index = container->IndexOf(this);
            if (add && index < 0)
                container->Add(this);
            else if (!add && index >= 0)
                container->Delete(index);
            master->Store(TPersaConflictAction::caFail);
            master->Refresh();
        };
        if (remove)
            touch(reference->HasReference() ? reference->Value() : nullptr, newId, false);
        else if (newId != oldId) {
            // The old master is fetched by its Id rather than through the remembered pointer, so
            // the change is made on a retrieved object. An empty old Id ends the call early.
            touch(nullptr, oldId, false);
            if (TPersaObject* newMaster = reference->HasReference() ? reference->Value() : nullptr) {
                // The extra reference keeps the new master alive while it is stored and refreshed;
                // hold gives it back at the end of the block.
                newMaster->AddRef();
                TPersaObjectPtr<TPersaObject> hold(newMaster);
                touch(newMaster, newId, true);
            }
        }
    }
}

// Switches the translation fields of this object and, through its references, of the objects it
// refers to. The result is true when at least one attribute was switched.
bool TPzPersaObject::ShowTranslationAttributes(bool show)
{
    // Objects can refer to each other in a circle. If A refers to B and B back to A, the second
    // call on A stops here instead of recursing without end.
    if (FShowInProgress)
        return false;
    FShowInProgress = true;
    bool switched = false;
    try {
        // The call stands to the left of the or operator on purpose. With the operands swapped,
        // the first true result would keep the remaining attributes from being switched.
        if (_Description->IsMultiLanguage())
            switched = _Description->ShowTrxAttributes(show) || switched;
        for (const QString& name : memberNames(GetParentMetadata())) {
            TPersaAttribute* attribute = GetAttribute(name);
            if (auto* text = dynamic_cast<TPzPersaString*>(attribute)) {
                if (text->IsMultiLanguage())
                    switched = text->ShowTrxAttributes(show) || switched;
            } else if (auto* memo = dynamic_cast<TPzPersaMemo*>(attribute)) {
                if (memo->IsMultiLanguage())
                    switched = memo->ShowTrxAttributes(show) || switched;
            } else if (auto* reference = dynamic_cast<TPzPersaReference*>(attribute)) {
                // Translations of a referenced object are shown only when the reference itself is
                // visible. For an invisible one the call still goes through, but with show turned
                // to false, so they are hidden.
                if (reference->HasReference())
                    if (auto* referenced = dynamic_cast<TPzPersaObject*>(reference->Value()))
                        switched = referenced->ShowTranslationAttributes(show && reference->Visible()) || switched;
            }
        }
    } catch (...) {
        FShowInProgress = false;
        throw;
    }
    FShowInProgress = false;
    return switched;
}

// Visits the description and the text and memo members of this object alone; unlike
// ShowTranslationAttributes it does not follow references, so it needs no guard against circles.
bool TPzPersaObject::AutoTranslateAttributes()
{
    bool result = false;
    if (_Description->IsMultiLanguage())
        result = _Description->AutoTrxAttributes(false) || result;
    for (const QString& name : memberNames(GetParentMetadata())) {
        TPersaAttribute* attribute = GetAttribute(name);
        if (auto* text = dynamic_cast<TPzPersaString*>(attribute)) {
            if (text->IsMultiLanguage())
                result = text->AutoTrxAttributes(false) || result;
        } else if (auto* memo = dynamic_cast<TPzPersaMemo*>(attribute)) {
            if (memo->IsMultiLanguage())
                result = memo->AutoTrxAttributes(false) || result;
        }
    }
    return result;
}

// The details are cloned once, by CloneContainersTo on the copy.
TPersaObject* TPzPersaObject::CloneToNewObject(TPersaObject* master, const QString& masterAttribName)
{
    // Every failure below ends in a null result after the unfinished copy has been given back.
    // CloneObject turns that null into an error, so the cause itself does not reach its caller.
    TPersaObject* copy = nullptr;
    try {
        copy = TPersaObject::Create(ClassType(), Connector());
        auto* pzCopy = static_cast<TPzPersaObject*>(copy);
        pzCopy->SetDescription(GetDescription());
        for (const QString& name : memberNames(GetParentMetadata())) {
            TPersaAttribute* attribute = FindAttribute(name);
            if (!attribute)
                continue;
            bool canClone = true;
            CanCloneAttribute(attribute, canClone);
            if (!canClone)
                continue;
            TPersaAttribute* target = copy->FindAttribute(name);
            if (!target)
                continue;
            // When a detail is cloned for a new master, the reference named by masterAttribName
            // must point to that new master. Assigning the source's value would tie the copy to
            // the old one. Other references keep the same target as in the source.
            auto* reference = dynamic_cast<TPersaReference*>(target);
            if (reference && master && SameText(name, masterAttribName))
                reference->SetValue(master);
            else
                target->Assign(attribute);
        }
        return copy;
    } catch (...) {
        TPersaObject::Free(copy);
        return nullptr;
    }
}

// Takes over responsibility for the object passed in: on success it is returned, on failure it has
// already been freed and null comes back. The caller must not use or free its own pointer after a
// null result.
TPersaObject* TPzPersaObject::CloneContainersTo(TPersaObject* object)
{
    try {
        auto* target = dynamic_cast<TPzPersaObject*>(object);
        for (const QString& name : memberNames(GetParentMetadata())) {
            auto* container = dynamic_cast<TPersaReferences*>(FindAttribute(name));
            if (!container)
                continue;
            bool canClone = true;
            CanCloneAttribute(container, canClone);
            if (!canClone)
                continue;
            CloneContainer(container, object->ContainerByName(name), target);
        }
        return object;
    } catch (...) {
        TPersaObject::Free(object);
        return nullptr;
    }
}

// Clones each item of the source container into the target. It first finds out through which
// attribute the details refer to their master, by looking for the target container among the
// master's detail references. The search runs even for an empty source, so a container that the
// master does not list, or a null master, raises the error.
void TPzPersaObject::CloneContainer(TPersaContainer* source, TPersaContainer* target, TPzPersaObject* master)
{
    QString masterAttribName;
    bool found = false;
    for (int i = 0; master && i < master->DetailReferencesCount() && !found; ++i) {
        TPzPersaReferences* references = nullptr;
        QString name;
        master->GetDetailReference(i, references, name);
        if (references && static_cast<TPersaContainer*>(references) == target) {
            masterAttribName = name;
            found = true;
        }
    }
    if (!found)
        throw Exception(PzPersaPersistenceMessages::ERR_CLONAZIONE_MASTER() +
                        (target ? target->Name() : QString()));
    for (int i = 0; i < source->Count(); ++i) {
        auto* item = dynamic_cast<TPzPersaObject*>(source->Items(i));
        if (!item)
            continue;
        // The returned clone carries a reference of its own, which the pointer gives back at the
        // end of each pass.
        TPersaObjectPtr<TPersaObject> clone(item->CloneObject(master, masterAttribName));
        target->Add(clone.get());
        clone->Store(TPersaConflictAction::caFail);
    }
}

// Returns a stored copy whose reference belongs to the caller. The steps depend on each other: the
// copy is made and stored, then its details are cloned and stored with a reference to it, and
// finally the copy is stored again with its filled containers.
TPersaObject* TPzPersaObject::CloneObject(TPersaObject* master, const QString& masterAttribName)
{
    TPersaObject* copy = CloneToNewObject(master, masterAttribName);
    if (!copy)
        throw EPersaError(PzPersaPersistenceMessages::ERR_CLONAZIONE(), {ClassName(), Id()});
    try {
        copy->Store(TPersaConflictAction::caFail);
    } catch (...) {
        // CloneToNewObject handed over its reference, so a failed store has to give it back before
        // the error goes on.
        TPersaObject::Free(copy);
        throw;
    }
    copy = CloneContainersTo(copy);
    if (!copy)
        throw EPersaError(PzPersaPersistenceMessages::ERR_CLONAZIONE_DETTAGLI(),
                          {ClassName(), Id()});
    try {
        copy->Store(TPersaConflictAction::caFail);
    } catch (...) {
        TPersaObject::Free(copy);
        throw;
    }
    return copy;
}

// Retrieves the object just to read its text and releases it again. An unknown Id, or an object of
// another kind, gives an empty string.
QString TPzPersaObject::GetDescriptionById(TPersaConnector* connector, const TClassInfo& objectClass,
                                           const QString& id)
{
    TPersaObjectPtr<TPersaObject> found(TPersaObject::Retrieve(objectClass, id, false, false, connector));
    auto* object = dynamic_cast<TPzPersaObject*>(found.get());
    return object ? object->GetDescription() : QString();
}

bool TPzPersaObject::GetHiddenFilterParam(const QString&)
{
    return true;
}

// "Id" and "ClassName" are answered directly; other names are looked up among the attributes. A
// parameter that matches nothing keeps whatever value it had.
void TPzPersaObject::AssignParamValue(TParam* param)
{
    const QString name = param->Name();
    if (SameText(name, QLatin1String("Id"))) {
        param->SetValue(Variant(Id()));
        return;
    }
    if (SameText(name, QLatin1String("ClassName"))) {
        param->SetValue(Variant(ClassName()));
        return;
    }
    TPersaAttribute* attribute = FindAttribute(name);
    if (!attribute)
        return;
    bool isNull = attribute->IsNull();
    const TPersaAttributeMetadata* metadata = attribute->Metadata();
    // An optional attribute that is merely empty is sent as null: an empty string or memo, or a
    // date of 0. A required one keeps its empty value. Missing metadata counts as optional.
    if (!isNull && !(metadata && metadata->IsRequired())) {
        switch (attribute->GetAttributeType()) {
        case TPersaAttributeType::atString:
        case TPersaAttributeType::atMemo:
            isNull = attribute->AsString().isEmpty();
            break;
        case TPersaAttributeType::atDateTime:
        case TPersaAttributeType::atDate:
        case TPersaAttributeType::atTime:
            isNull = attribute->AsDateTime() == 0;
            break;
        default:
            break;
        }
    }
    if (isNull) {
        const bool useUnicode = Connector() && Connector()->UseUnicode();
        // A null value carries no type of its own, so the field type is derived from the
        // attribute. The connector decides about Unicode, and without a connector it is taken as
        // off.
        param->SetDataType(TFieldType(
            PersaDataTypeToFieldType(PersaAttributeTypeToDataType(attribute->GetAttributeType(), false), useUnicode)));
        param->SetValue(Variant::Null());
    } else
        param->SetValue(attribute->Value());
}

// Returns the object with the reference obtained from the base class, which the caller has to give
// back. Null means nothing was found; an object of a class outside TPzPersaObject is an error.
TPzPersaObject* TPzPersaObject::Retrieve(const TClassInfo& objectClass, const QString& objectId, bool createIfMissing,
                                         bool refresh, TPersaConnector* connector,
                                         TPersaAbstractObjectData* objectData)
{
    TPersaObject* found = TPersaObject::Retrieve(objectClass, objectId, createIfMissing, refresh, connector, objectData);
    if (!found)
        return nullptr;
    auto* result = dynamic_cast<TPzPersaObject*>(found);
    if (!result) {
        // The name is read before the object is freed, since the message needs it afterwards.
        const QString name = found->ClassName();
        TPersaObject::Free(found);
        throw EInvalidCast(Format(QStringLiteral("Invalid class typecast: %s is no TPzPersaObject"), {name}));
    }
    return result;
}

// Matches the two names exactly, including case, and gives an empty label for others.
QString TPzPersaObject::GetDisplayLabel(const QString& propertyName) const
{
    if (propertyName == QLatin1String("Id"))
        return STR_ID_DESC();
    if (propertyName == QLatin1String("Description"))
        return STR_DX_DESC();
    return QString();
}

void TPzPersaObject::GetImportExportTexts(QString& importTitle, QString& importFilter, QString& exportTitle,
                                          QString& exportFilter, QString& fileMask)
{
    importTitle = IMPORT_TITLE();
    importFilter = FILTER_XML();
    exportTitle = EXPORT_TITLE();
    exportFilter = FILTER_XML();
    fileMask = QStringLiteral("*.xml");
}

// Fills the parameters whose names are known macros and collects the hidden names, each with a
// leading semicolon: two hidden parameters Oggi and No give ";Oggi;No". Whether a name is hidden
// is asked separately from whether it is a known macro.
void TPzPersaObject::AssignMacroParams(TParams* params, QString& hiddenParams)
{
    hiddenParams.clear();
    for (int i = 0; i < params->Count(); ++i) {
        TParam* param = params->Params(i);
        const bool hidden = GetHiddenFilterParam(param->Name());
        ParamMacroValue(param);
        if (hidden)
            hiddenParams += QLatin1Char(';') + param->Name();
    }
}

void TPzPersaObject::AssignMacroParams(TFDParams* params, QString& hiddenParams)
{
    // The cast selects the overload for the base class; without it this method would call itself.
    AssignMacroParams(static_cast<TParams*>(params), hiddenParams);
}

void TPzPersaObject::ParamMacroValue(TFDParam* param)
{
    ParamMacroValue(static_cast<TParam*>(param));
}

// Turns a parameter's name into a value, relative to today. On 15 January 2024, InizioMese gives 1
// January 2024, while InizioMesePrec and FineMesePrec give 1 and 31 December 2023. Names that
// match nothing leave the parameter untouched.
void TPzPersaObject::ParamMacroValue(TParam* param)
{
    const QString name = param->Name();
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    if (nameIs(name, {"No", "False"}))
        param->SetAsBoolean(false);
    else if (nameIs(name, {"Si", "Yes", "True"}))
        param->SetAsBoolean(true);
    else if (nameIs(name, {"Oggi", "Today"}))
        param->SetAsDateTime(Date());
    else if (nameIs(name, {"Adesso", "Now"}))
        param->SetAsDateTime(Now());
    else if (nameIs(name, {"DataVuota", "EmptyDate"}))
        param->SetAsDateTime(0);
    else if (nameIs(name, {"DataNulla", "NullDate"})) {
        // DataNulla needs its type set by hand because a null value does not bring one, whereas
        // DataVuota sends a real date value of 0.
        param->SetDataType(TFieldType::ftDateTime);
        param->SetValue(Variant::Null());
    } else if (nameIs(name, {"InizioMese", "StartOfMonth"}))
        param->SetAsDateTime(firstOfMonth(year, month));
    else if (nameIs(name, {"FineMese", "EndOfMonth"}))
        param->SetAsDateTime(lastOfMonth(year, month));
    else if (nameIs(name, {"InizioMesePrec", "StartOfPrecMonth"})) {
        previousMonth(year, month);
        param->SetAsDateTime(firstOfMonth(year, month));
    } else if (nameIs(name, {"FineMesePrec", "EndOfPrecMonth"})) {
        previousMonth(year, month);
        param->SetAsDateTime(lastOfMonth(year, month));
    } else if (nameIs(name, {"Ab", "Dal", "Bis", "Al"}))
        param->SetDataType(TFieldType::ftDate);
}

// Gives an empty text when no class is linked at the index, and the plain class name when the
// linked class is not a TPzPersaObject. The transient instance has no connector and is destroyed
// on return.
QString TPzPersaObject::GetLinkedClassDescription(int index) const
{
    const TClassInfo* linked = GetLinkedClass(index);
    if (!linked)
        return QString();
    // The class texts are instance-level here: ask a transient instance.
    std::unique_ptr<TObject> probe(linked->CreateWith<TPersaConnector*>(nullptr));
    auto* object = dynamic_cast<TPzPersaObject*>(probe.get());
    return object ? object->GetClassDescription() : linked->Name();
}

bool TPzPersaObject::IsContainerNotVirtual(TPersaContainer* container) const
{
    return container && !container->isVirtual();
}

// Compares names only. It accepts the object's own class and TPzPersaObject itself, but not the
// classes that may lie between them.
bool TPzPersaObject::IsClassOrBase(const QString& className) const
{
    return SameText(className, ClassName()) || SameText(className, QLatin1String("TPzPersaObject"));
}

bool TPzPersaObject::IsOwnClass(const QString& className) const
{
    return SameText(className, ClassName());
}

QString TPzPersaObject::GetUnderscoreId(TPersaObject* object) const
{
    return object ? QLatin1Char('_') + object->Id() : QString();
}

bool TPzPersaObject::IsMultiLanguageActive() const
{
    return IsMultiLanguageEnabled() && HasMultiLanguageAttributes();
}

// A class that declares a ShortDescription property decides the text, with the Id in place of an
// empty one. Other classes fall back to GetCaption, which prefers the description and then the Id.
QString TPzPersaObject::GetShortDescription()
{
    if (const TPropInfo* prop = ClassType().FindProperty(QStringLiteral("ShortDescription"))) {
        const QString text = GetStrProp(*this, *prop);
        return text.isEmpty() ? Id() : text;
    }
    return GetCaption();
}

QString TPzPersaObject::GetClassNameWithoutPrefix() const
{
    return StripClassNamePrefixes(ClassName());
}

// Knows the two attributes created here and returns null for other names, so callers such as
// SyncMasterContainers must test the result.
TPersaAttribute* TPzPersaObject::GetAttribute(const QString& propertyName)
{
    if (SameText(propertyName, QLatin1String("Description")))
        return _Description;
    if (SameText(propertyName, QLatin1String("UpdateTimeStamp")))
        return _UpdateTimeStamp;
    return nullptr;
}

// Pairs names and values by position. Entries with an empty name are skipped, and a name without a
// value is written with nothing after the equals sign: names A and B with the single value 1 give
// "?A=1&B=".
QString TPzPersaObject::GetModelURL(const QStringList& names, const QStringList& values) const
{
    QString url = QStringLiteral("model://") + ClassName() + QLatin1Char('/');
    bool first = true;
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].isEmpty())
            continue;
        url += (first ? QLatin1Char('?') : QLatin1Char('&')) + names[i] + QLatin1Char('=') +
               (i < values.size() ? values[i] : QString());
        // Cleared only after a name was really written, so a skipped empty name at the start does
        // not take the question mark away from the first real one.
        first = false;
    }
    return url;
}

QString TPzPersaObject::GetIdURLQuery(const QStringList& names, const QStringList& values) const
{
    // The Id already opens the query with a question mark, so the remaining names can all be
    // joined with an ampersand.
    QString url = GetModelURL({QStringLiteral("Id")}, {Id()});
    for (int i = 0; i < names.size(); ++i)
        if (!names[i].isEmpty())
            url += QLatin1Char('&') + names[i] + QLatin1Char('=') + (i < values.size() ? values[i] : QString());
    return url;
}

bool TPzPersaObject::IsActionAllowed(const QString&)
{
    return true;
}

QString TPzPersaObject::GetHTMLSummary() const
{
    return Format(QStringLiteral("<html>\r\n<body>\r\n  <h1>%s: %s</h1>\r\n  <p>%s: %s</p>\r\n</body>\r\n</html>\r\n"),
                  {GetDisplayLabel(QStringLiteral("Id")), Id(), GetDisplayLabel(QStringLiteral("Description")),
                   GetDescription()});
}

void TPzPersaObject::GetDetailsStatementValues(QString& sequenceNoFieldName, QString& orderByClause)
{
    TPersaObject::GetDetailsStatementValues(sequenceNoFieldName, orderByClause);
    // Set after the base call so that it replaces the base's order; the sequence field name stays
    // as the base left it.
    orderByClause = QStringLiteral("DX");
}

// An owned object keeps its own Id; a free-standing one takes over the Id of the source when that
// is a persistent object.
void TPzPersaObject::Assign(const TPersistent* source)
{
    TPersaObject::Assign(source);
    if (const auto* other = dynamic_cast<const TPersaObject*>(source))
        if (!IsOwned())
            SetId(other->Id());
    UpdateAttributes();
}

// Removing an item can release the last outside reference to this object. The extra reference
// taken here keeps it alive until AfterContentChange gives it back, so the two methods must test
// for the same change type.
void TPzPersaObject::BeforeContentChange(TPersaContainer* container, TPersaContentChangeType changeType, int index,
                                         TPersaObject* object)
{
    TPersaObject::BeforeContentChange(container, changeType, index, object);
    if (changeType == TPersaContentChangeType::ctRemove)
        AddRef();
}

void TPzPersaObject::AfterContentChange(TPersaContainer* container, TPersaContentChangeType changeType, int index,
                                        TPersaObject* object)
{
    TPersaObject::AfterContentChange(container, changeType, index, object);
    if (changeType == TPersaContentChangeType::ctRemove)
        Release();
}

// The members own the attributes, and the underscore pointers are plain views of them that the
// rest of the class uses. Both are ready before the base method runs.
void TPzPersaObject::BeforeCreateAttributes()
{
    FDescriptionAttribute = std::make_unique<TPzPersaString>(this);
    FUpdateTimeStampAttribute = std::make_unique<TPzPersaDateTime>(this);
    _Description = FDescriptionAttribute.get();
    _UpdateTimeStamp = FUpdateTimeStampAttribute.get();
    TPersaObject::BeforeCreateAttributes();
}

void TPzPersaObject::AfterCreateAttributes()
{
    TPersaObject::AfterCreateAttributes();
    _Description->SetRequired(true);
    _UpdateTimeStamp->SetVisible(false);
    UpdateAttributes();
}

// A class whose Id size is 0 has no Id to be entered by hand, so a new object gets a generated one
// straight away.
void TPzPersaObject::AfterCreate()
{
    TPersaObject::AfterCreate();
    if (GetIDSize() == 0)
        SetId(NewGuidHex32());
    UpdateAttributes();
}

// After a refresh the remembered details belong to a state that no longer applies. They are
// dropped with their references, and nothing is disposed of or stored.
void TPzPersaObject::AfterRefresh()
{
    TPersaObject::AfterRefresh();
    ClearDetailsToDispose();
    ClearDetailsToStore();
}

void TPzPersaObject::AfterRetrieve()
{
    TPersaObject::AfterRetrieve();
    UpdateAttributes();
}

namespace {

TPzPersaObject::TStampClock& installedStampClock()
{
    // Kept inside the function so that it is created on first use and does not depend on the order
    // in which global objects are set up.
    static TPzPersaObject::TStampClock clock;
    return clock;
}

} // namespace

// Returns the clock used before, so that a caller can put it back afterwards. An empty clock makes
// StampNow use the system time again. The setting holds for all objects.
TPzPersaObject::TStampClock TPzPersaObject::SetStampClock(TStampClock clock)
{
    TStampClock previous = std::move(installedStampClock());
    installedStampClock() = std::move(clock);
    return previous;
}

TDateTime TPzPersaObject::StampNow()
{
    const TStampClock& clock = installedStampClock();
    return clock ? clock() : Now();
}

void TPzPersaObject::BeforeStore()
{
    TPersaObject::BeforeStore();
    // An unchanged object keeps its old time stamp, so storing it again does not make it look
    // modified.
    if (IsChanged())
        SetUpdateTimeStamp(StampNow());
    // Noted before the store, because afterwards it could no longer be told whether the object was
    // new.
    FWasPersistent = IsPersistent();
}

void TPzPersaObject::AfterStore()
{
    TPersaObject::AfterStore();
    // Tests the members rather than the accessors, which would create an empty list for each
    // stored object. Disposals come before stores.
    if (FDetailsToDispose && FDetailsToDispose->Count() > 0)
        DisposeRememberedDetails();
    if (FDetailsToStore && FDetailsToStore->Count() > 0)
        StoreRememberedDetails();
}

// The remembered details each hold a reference: they are given back here.
void TPzPersaObject::Finalize()
{
    FErrorList.reset();
    // Clearing has to come before the reset: the lists do not own their items, so destroying them
    // alone would leave the references counted for good. All this happens before the base class
    // finishes the object.
    ClearDetailsToDispose();
    ClearDetailsToStore();
    FDetailsToDispose.reset();
    FDetailsToStore.reset();
    TPersaObject::Finalize();
}

QString TPzPersaObject::GetCaption() const
{
    const QString description = GetDescription();
    return description.isEmpty() ? Id() : description;
}

// Ids are converted to upper case and then brought into the form of the class, so "ab1" and "AB1"
// lead to the same Id.
void TPzPersaObject::DoSetId(const QString& value)
{
    TPersaObject::DoSetId(TPersaObject::ReformatID(ClassType(), AnsiUpperCase(value)));
}

// ---- Routines -------------------------------------------------------------------------

QString AddPOClassPrefix(const QString& className)
{
    QString name = className;
    // With the prefix "Xy", "Order" becomes "TOrder" and then "TXyOrder", while "TXyOrder" comes
    // back unchanged. Without a prefix only the leading T is ensured.
    if (!name.startsWith(QLatin1Char('T'), Qt::CaseInsensitive))
        name.prepend(QLatin1Char('T'));
    if (POClassPrefix.isEmpty())
        return name;
    if (!name.startsWith(QLatin1Char('T') + POClassPrefix, Qt::CaseInsensitive))
        return QLatin1Char('T') + POClassPrefix + name.mid(1);
    return name;
}

// With the prefix "Xy", "TXyOrder" becomes "TOrder". Three characters are compared, the T and a
// prefix of two, and case matters here, unlike in AddPOClassPrefix.
QString RemovePOClassPrefix(const QString& className)
{
    if (!POClassPrefix.isEmpty() && className.left(3) == QLatin1Char('T') + POClassPrefix)
        return QLatin1Char('T') + className.mid(3);
    return className;
}

// Also drops the first character, the T: "TXyOrder" gives "Order" under the prefix "Xy".
QString StripClassNamePrefixes(const QString& className)
{
    return RemovePOClassPrefix(className).mid(1);
}

// Tries the prefixed name first and the name as given only when that is not registered. The result
// is the name in its registered form, or an empty string for an unknown or non-persistent class;
// nothing is thrown.
QString ResolvePersistentClassName(const QString& className)
{
    const TClassInfo* found = FindClass(AddPOClassPrefix(className));
    if (!found)
        found = FindClass(className);
    if (!found || !found->InheritsFrom(TPersaObject::ClassInfo()))
        return QString();
    return found->Name();
}

// The strict counterpart of ResolvePersistentClassName: it looks for the name exactly as passed,
// without adding a prefix, and throws when the class is unknown or not persistent.
const TClassInfo& FindPersistentClass(const QString& className)
{
    const TClassInfo* found = FindClass(className);
    if (!found)
        throw EPzLookupException(QStringLiteral("la classe %s non è registrata"), {className});
    if (!found->InheritsFrom(TPersaObject::ClassInfo()))
        throw EPzLookupException(QStringLiteral("la classe %s non deriva da TPersaObject"),
                                 {PersaAddClassPrefix(className)});
    return *found;
}

// Sets an object property from an Id. An empty Id clears the property. Otherwise the object must
// exist, and its class must fit the class the property declares.
void AssignReferenceById(TPersaObject* object, const QString& id, const QString& propName, const QString& className,
                         TPersaConnector* connector)
{
    const TPropInfo* prop = object->ClassType().FindProperty(propName);
    const bool objectValued = prop && prop->Kind() == TTypeKind::tkClass;
    if (id.isEmpty()) {
        if (objectValued)
            SetObjectProp(*object, *prop, nullptr);
        return;
    }
    const TClassInfo& objectClass = FindPersistentClass(className);
    TPersaObjectPtr<TPersaObject> found(TPersaObject::Retrieve(objectClass, id, false, false, connector));
    if (!found) {
        auto* pzObject = dynamic_cast<TPzPersaObject*>(object);
        throw EPzLookupException(ERR_ID_NOT_FOUND(), {pzObject ? pzObject->GetDisplayLabel(propName) : propName, id});
    }
    // Without an object property of that name there is nothing to assign, but the Id has been
    // checked for existence by this point.
    if (!objectValued)
        return;
    const TClassInfo* declared = GetObjectPropClass(*prop);
    if (declared && !objectClass.InheritsFrom(*declared))
        throw EPzLookupException(ERR_CLASSE_RIF(), {declared->Name(), propName, className});
    SetObjectProp(*object, *prop, found.get());
}

// Replaces the list's content with the names in the wanted categories, each with its metadata
// attached as the object. UpdateTimeStamp is left out whatever its category.
void GetAttributeNamesByCategory(const TClassInfo& objectClass, TSet<TPersaAttributeCategory> categories,
                                 TStringList* list)
{
    list->Clear();
    TPersaAttributeMap* map = TPersaObject::Metadata(objectClass)->MemberMap();
    if (!map)
        return;
    for (int i = 0; i < map->Count(); ++i) {
        TPersaAttributeMetadata* metadata = map->Items(i);
        if (categories.Contains(metadata->Category()) && !SameText(metadata->Name(), QLatin1String("UpdateTimeStamp")))
            list->AddObject(metadata->Name(), metadata);
    }
}

void DisposeReferences(TPersaReferences* container, TPersaConflictAction conflictAction)
{
    TPersaObject* owner = container->Owner();
    // Disposing of the items may release the last references to the owner, and the container with
    // it. The extra reference holds the owner until the loop is finished.
    if (owner)
        owner->AddRef();
    TPersaObjectPtr<TPersaObject> holdOwner(owner);
    // Runs backwards so that deleting an entry does not shift those still to be visited. If a
    // disposal throws, that entry and the ones before it stay in the container.
    for (int i = container->Count() - 1; i >= 0; --i) {
        if (TPersaObject* item = container->Items(i))
            item->Dispose(conflictAction);
        container->Delete(i);
    }
}

QString ReformatIdForClass(const QString& id, const QString& className)
{
    return TPersaObject::ReformatID(FindPersistentClass(className), id);
}

void RaisePersaError(const QString& message)
{
    throw EPersaError(message);
}

void RaisePersaErrorFmt(const QString& format, std::initializer_list<TVarRec> args)
{
    throw EPersaError(format, args);
}

namespace {

struct UnitLists
{
    std::unique_ptr<TPzObjectStringList> objectNames;
    std::unique_ptr<TPzObjectStringList> groupedClasses;
};

UnitLists& unitLists()
{
    static UnitLists lists;
    return lists;
}

TPzObjectStringList& ensureList(std::unique_ptr<TPzObjectStringList>& list)
{
    if (!list)
        list = std::make_unique<TPzObjectStringList>();
    return *list;
}

} // namespace

// The first call for a name records it without an object and returns null. Later calls return
// whatever object has been attached to the entry, which may still be null.
TObject* RegisterObjectName(const QString& name)
{
    TPzObjectStringList& names = ensureList(unitLists().objectNames);
    const int index = names.IndexOf(name);
    if (index >= 0)
        return names.Objects(index);
    names.Add(name);
    return nullptr;
}

TPzObjectStringList& GroupedClassList()
{
    return ensureList(unitLists().groupedClasses);
}

// Creates the shared lists if needed, registers the base class and puts the prefix and both
// languages back to their defaults. A prefix set before this call is lost.
void StartPzPersaPersistence()
{
    ensureList(unitLists().objectNames);
    ensureList(unitLists().groupedClasses);
    PersaRegisterClasses({&TPzPersaObject::ClassInfo()});
    POClassPrefix.clear();
    DataLanguage = TAppLanguage::mlItalian;
    MasterDataLanguage = TAppLanguage::mlItalian;
}

// Drops the lists and the installed translation routine, so nothing of them is left for global
// cleanup. The lists are created anew if they are asked for again.
void FinishPzPersaPersistence()
{
    unitLists().objectNames.reset();
    unitLists().groupedClasses.reset();
    POClassPrefix.clear();
    SetPzAutoTranslateRoutine({});
}

// The single entry point for registering the library's classes. It includes
// StartPzPersaPersistence, so the class prefix and the data languages have to be set after it.
void RegisterCVFLibClasses()
{
    RegisterPzPersaAttributeClasses();
    RegisterPersaPresentationClasses();
    RegisterPzPersaPresentationClasses();
    StartPzPersaPersistence();
    RegisterPzPersaFilterClasses();
}
