/*
 * Shows live objects as the records of a data set. An accessor turns a query, object, list or
 * collection into an indexed view, limited and sorted on request; the exposer copies each object's
 * properties into slots of a record buffer and writes edited slots back field by field. Bookmarks
 * pair a record number with an object handle, so a position can be found again after a reorder.
 * Values from before an edit wait in a record buffer, which a post hands to the content buffer for
 * a later Revert. Changes the exposer makes itself run with notices disabled, or its buffers would
 * be refilled under the operation.
 */
#include "PersaPresentation.h"

#include "CodePage1252.h"

#include "PersaAccessors.h"

#include "DateTime.h"
#include "ErrorHook.h"
#include "ObjectHandles.h"
#include "PersaAttribute.h"
#include "PersaBlob.h"
#include "PersaCode.h"
#include "PersaConnector.h"
#include "PersaContainer.h"
#include "PersaMetadata.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaQuery.h"
#include "PersaRtti.h"
#include "PzFields.h"
#include "Reflection.h"
#include "Format.h"
#include "PzMultiLanguage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace PersaPresentationMessages {

QString ERR_SCRITTURA_VALORE()
{
    // HandleFieldError fills the placeholders by position: value, field, reason. Both languages
    // have to keep that order.
    return GetMsgMultiLanguage(QStringLiteral("PersaPresentation"), QStringLiteral("ERR_SCRITTURA_VALORE"),
                               QStringLiteral("Errore di scrittura del valore '%s' nel campo %s: %s"),
                               QStringLiteral("Error writing the value '%s' into field %s: %s"));
}

QString ERR_LETTURA_VALORE()
{
    // Filled by position with the field and then the reason. There is no value to name, because
    // reading it is what failed.
    return GetMsgMultiLanguage(QStringLiteral("PersaPresentation"), QStringLiteral("ERR_LETTURA_VALORE"),
                               QStringLiteral("Errore di lettura del valore del campo '%s': %s"),
                               QStringLiteral("Error reading the value of field '%s': %s"));
}

QString ERR_TESTO_MOSTRATO_TRONCATO()
{
    // Takes the field name, the field's size and the full length of the stored text, in that
    // order, from raiseChangeOfCutText.
    return GetMsgMultiLanguage(
        QStringLiteral("PersaPresentation"), QStringLiteral("ERR_TESTO_MOSTRATO_TRONCATO"),
        QStringLiteral("Il campo \"%s\" mostra i primi %d dei %d caratteri memorizzati: una modifica fatta lì "
                       "perderebbe il resto e non è accettata (per sostituire tutto il testo, svuotare prima il campo)"),
        QStringLiteral("The field \"%s\" shows the first %d of the %d characters stored: a change made there would "
                       "lose the rest and is not taken (to replace the whole text, empty the field first)"));
}

} // namespace PersaPresentationMessages

namespace {

bool InEditStates(TDataSetState state)
{
    return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

bool IsSlotted(const TField* field)
{
    // Calculated and lookup fields live elsewhere and blobs are read through streams, so neither
    // gets a place in the slot area. The layout, loading, saving and GetFieldData rely on this one
    // test to agree about it.
    return field->FieldKind() == TFieldKind::fkData && !field->IsBlob();
}

TPersaObject* AsPersistent(TObject* object)
{
    return dynamic_cast<TPersaObject*>(object);
}

QString ClassNameOf(const TObject* object)
{
    return object ? object->ClassName() : QStringLiteral("nil");
}

// Holds one extra reference on a persistent object for a scope.
class TExtraReference
{
public:
    explicit TExtraReference(TObject* object) : FObject(AsPersistent(object))
    {
        // A plain object is held as null and the guard then does nothing, so callers need not test
        // the kind of object first.
        if (FObject)
            FObject->AddRef();
    }
    ~TExtraReference()
    {
        if (FObject) {
            // An exception must not leave the destructor. One of the framework's own is reported,
            // others are dropped.
            try {
                TPersaObject::Free(FObject);
            } catch (const Exception& e) {
                ReportUnhandledError(e);
            } catch (...) {
            }
        }
    }
    TExtraReference(const TExtraReference&) = delete;
    TExtraReference& operator=(const TExtraReference&) = delete;

private:
    TPersaObject* FObject;
};

// Process-wide state of the unit: the accessor registry, the busy hooks
// and the repetition guard of the field-definition pass.
struct TPresentationState
{
    // Searched from front to back, so of two accessor classes for the same subject class the one
    // registered earlier is used.
    QList<TPersaAccessorClass> accessorClasses;
    bool accessorsRegistered = false;
    TPersaBusyEvent busyEvent;
    int busyCount = 0;
    // Keys of the form Class.Property for the object-typed properties that are being expanded into
    // field definitions at the moment.
    QStringList expanding;
};

TPresentationState& PresentationState()
{
    static TPresentationState state;
    return state;
}

void EnsureAccessorClasses()
{
    TPresentationState& s = PresentationState();
    if (s.accessorsRegistered)
        return;
    // Set before the list is built, so that a call arriving from inside the building returns at
    // once.
    s.accessorsRegistered = true;
    s.accessorClasses = {TPersaAccessor::Class(), TPersaQueryAccessor::Class(), TPersaObjectAccessor::Class(),
                         TPersaListAccessor::Class(), TPersaCollectionAccessor::Class()};
}

const TClassInfo* RegisteredClass(const QString& name)
{
    // The registry of persistent classes is asked first, so its class wins over one of the same
    // name in the general registry.
    if (const TClassInfo* persistent = PersaFindClass(name))
        return persistent;
    return FindClass(name);
}

bool IsText(const Variant& value)
{
    const TVarType type = value.VType();
    return type == varUString || type == varString || type == varOleStr;
}

} // namespace

// ---------------------------------------------------------------------------
// Registry and busy hooks

void PersaRegisterAccessorClass(TPersaAccessorClass accessorClass)
{
    // Has to come first: filling the defaults assigns the whole list and would wipe out a class
    // appended before it.
    EnsureAccessorClasses();
    if (accessorClass)
        PresentationState().accessorClasses.append(accessorClass);
}

TPersaAccessorClass PersaFindAccessorClass(const TClassInfo* subjectClass)
{
    EnsureAccessorClasses();
    // Climbs from the class of the subject to its ancestors, so the nearest match wins. A class
    // derived from TList with no accessor of its own finds nothing in the first round and
    // TPersaListAccessor when TList is reached; what matches nothing else ends at the plain
    // accessor of TObject. A null class gives null.
    for (const TClassInfo* c = subjectClass; c; c = c->Parent())
        for (TPersaAccessorClass accessor : PresentationState().accessorClasses)
            if (accessor->SubjectClass() == c)
                return accessor;
    return nullptr;
}

TPersaAccessorClass PersaGetAccessorClass(const TObject* subject)
{
    TPersaAccessorClass result = PersaFindAccessorClass(subject ? &subject->ClassType() : nullptr);
    if (!result)
        throw EPersaError(QStringLiteral("Classe di accesso non trovata per la classe %1 ").arg(ClassNameOf(subject)));
    return result;
}

TPersaAttributeMetadata* PersaFindAttributeMetadata(const TClassInfo* aClass, const QString& path)
{
    QString name = path;
    // The last dot separates the owner from the attribute. For "Address.City" the class of the
    // property Address is looked up and City is then sought in that class's map. A path whose
    // front part is missing or is not of a class type leaves no class, and the result is null.
    const int dot = path.lastIndexOf(u'.');
    if (dot >= 0) {
        const TPropInfo* prop = PersaGetPropInfo(aClass, path.left(dot));
        aClass = prop && prop->Kind() == TTypeKind::tkClass ? prop->PropType().ClassType() : nullptr;
        name = path.mid(dot + 1);
    }
    if (!aClass || !aClass->InheritsFrom(TPersaObject::ClassInfo()))
        return nullptr;
    TPersaClassMetadata* metadata = PersaFindClassMetadata(aClass->Name());
    if (!metadata)
        return nullptr;
    TPersaAttributeMap* map = metadata->MemberMap();
    return map ? map->Find(name) : nullptr;
}

void SetPersaBusyEvent(TPersaBusyEvent event)
{
    PresentationState().busyEvent = std::move(event);
    // A newly set hook starts counting at 0, wherever the one before it had got to.
    PresentationState().busyCount = 0;
}

int PersaBusyCount()
{
    return PresentationState().busyCount;
}

void PersaBeginBusy(TObject* sender)
{
    TPresentationState& s = PresentationState();
    // Without a hook nothing is counted. With one, the event receives the count after the step:
    // two nested operations give 1, 2 on the way in and 1, 0 on the way out, so 1 on entry and 0
    // on leaving mark the outermost pair.
    if (!s.busyEvent)
        return;
    ++s.busyCount;
    s.busyEvent(sender, s.busyCount);
}

void PersaEndBusy(TObject* sender)
{
    TPresentationState& s = PresentationState();
    if (!s.busyEvent)
        return;
    --s.busyCount;
    s.busyEvent(sender, s.busyCount);
}

// ---------------------------------------------------------------------------
// TPersaAccessor

const TClassInfo& TPersaAccessor::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaAccessor>("TPersaAccessor").Parent<TPersistent>());
    return info;
}

TPersaAccessorClass TPersaAccessor::Class()
{
    static const TPersaAccessorClassRef ref{[] { return &TPersaAccessor::ClassInfo(); },
                                            &TPersaAccessor::SubjectClass,
                                            [](TObject* subject) -> TPersaAccessor* { return new TPersaAccessor(subject); }};
    return &ref;
}

const TClassInfo* TPersaAccessor::SubjectClass()
{
    return &TObject::ClassInfo();
}

TPersaAccessor::TPersaAccessor(TObject* subject) : FSubject(subject) {}

TPersaAccessor::~TPersaAccessor() = default;

TObject* TPersaAccessor::Subject() const
{
    // Raises instead of returning null, which lets the subclasses cast the result without a test.
    // Code that may run without a subject asks SubjectIfAny.
    if (!FSubject)
        throw Exception(QStringLiteral("Subject non assegnato"));
    return FSubject;
}

void TPersaAccessor::SetMode(TPersaAccessMode value)
{
    if (value == FMode)
        return;
    // The mode decides what the records are, so it counts as a change of class: view and cached
    // class are dropped, and the data set closes and opens again through ctAppearance.
    FMode = value;
    ChangedClass();
}

void TPersaAccessor::SetContainerName(const QString& value)
{
    if (value == FContainerName)
        return;
    FContainerName = value;
    ChangedClass();
}

const TClassInfo* TPersaAccessor::ObjectClass()
{
    // An explicitly set class wins, then the class registered under ObjectClassName, then what the
    // content reports, then the class of the subject. The lookup by name is kept until
    // ChangedClass and raises for a name that is not registered.
    if (FObjectClass)
        return FObjectClass;
    const QString name = ObjectClassName();
    if (!name.isEmpty()) {
        if (!FCachedClass) {
            FCachedClass = RegisteredClass(name);
            if (!FCachedClass)
                throw EPersaError(QStringLiteral("Classe %1 non registrata").arg(name));
        }
        return FCachedClass;
    }
    // Without a subject, or for content of unknown class, TObject stands in, so a caller gets a
    // class from here and not null.
    if (!FSubject || InContent()) {
        const TClassInfo* content = InternalGetObjectClass();
        return content ? content : &TObject::ClassInfo();
    }
    return &FSubject->ClassType();
}

void TPersaAccessor::SetObjectClass(const TClassInfo* value)
{
    if (value == FObjectClass)
        return;
    FObjectClass = value;
    ChangedClass();
}

QString TPersaAccessor::ObjectClassName()
{
    // Here the name set by hand comes before the class set by hand, the opposite of the order in
    // ObjectClass. Code that sets both has to keep them in agreement.
    if (!FObjectClassName.isEmpty())
        return FObjectClassName;
    if (FObjectClass)
        return FObjectClass->Name();
    return InternalGetObjectClassName();
}

void TPersaAccessor::SetObjectClassName(const QString& value)
{
    if (value == FObjectClassName)
        return;
    FObjectClassName = value;
    ChangedClass();
}

void TPersaAccessor::SetLimited(bool value)
{
    if (value == FLimited)
        return;
    FLimited = value;
    // Limiting and sorting alter which objects show and where, not their class, so the view is
    // rebuilt without closing the data set.
    RefreshView();
}

void TPersaAccessor::SetSorted(bool value)
{
    if (value == FSorted)
        return;
    FSorted = value;
    RefreshView();
}

void TPersaAccessor::SetOnCompare(TPersaCompareObjectsEvent value)
{
    // Two std::function values cannot be compared, so an assignment counts as a change unless both
    // the old and the new handler are empty.
    const bool changed = static_cast<bool>(value) || static_cast<bool>(FOnCompare);
    FOnCompare = std::move(value);
    if (changed)
        RefreshView();
}

void TPersaAccessor::SetOnLimit(TPersaLimitObjectsEvent value)
{
    const bool changed = static_cast<bool>(value) || static_cast<bool>(FOnLimit);
    FOnLimit = std::move(value);
    if (changed)
        RefreshView();
}

void TPersaAccessor::SetOnProgress(TPersaProgressEvent value)
{
    const bool changed = static_cast<bool>(value) || static_cast<bool>(FOnProgress);
    FOnProgress = std::move(value);
    if (changed)
        RefreshView();
}

void TPersaAccessor::Changed(TPersaChangeType changeType)
{
    if (!ChangesDisabled() && OnChange)
        OnChange(this, changeType);
}

void TPersaAccessor::ChangedAppearance()
{
    // The view goes before the notice is sent, because the receiver asks for the objects again
    // while it handles it.
    DestroyView();
    Changed(TPersaChangeType::ctAppearance);
}

void TPersaAccessor::ChangedClass()
{
    // The class may resolve differently now, so the cached one is forgotten before anyone is told.
    FCachedClass = nullptr;
    ChangedAppearance();
}

void TPersaAccessor::DestroyView()
{
    InternalClearView();
    FViewBuilt = false;
}

void TPersaAccessor::RefreshView()
{
    // Limit and order are applied again to the content as it stands. Refresh goes further and has
    // the subject fetch its objects anew.
    DestroyView();
    Changed(TPersaChangeType::ctData);
}

void TPersaAccessor::Refresh()
{
    // Dropped before the reload, since the plain view holds bare pointers to objects that the
    // reload may free.
    DestroyView();
    InternalRefreshObjects();
    Changed(TPersaChangeType::ctData);
}

void TPersaAccessor::Clear()
{
    // Sends no change notice. The exposer's Clear refreshes itself afterwards, and another caller
    // has to do the same.
    InternalClear();
    DestroyView();
}

int TPersaAccessor::GetObjectCount()
{
    // A limited or sorted accessor counts its view, building it when needed; otherwise the subject
    // is asked directly and no view comes into being.
    if (Altered()) {
        GetView();
        return InternalViewCount();
    }
    return InternalGetObjectCount();
}

void TPersaAccessor::GetView()
{
    if (FViewBuilt)
        return;
    InternalClearView();
    // Set before the walk starts. A limit, compare or progress handler that asks this accessor for
    // its count then sees the part built so far instead of starting a second build inside the
    // first.
    FViewBuilt = true;
    const int count = InternalGetObjectCount();
    FView.reserve(count);
    bool continueWalk = true;
    try {
        for (int i = 0; i < count; ++i) {
            if (FOnProgress) {
                // Reports a number from 1 up. When the handler clears the flag the walk stops, and
                // the objects collected so far remain as the finished view.
                FOnProgress(this, i + 1, continueWalk);
                if (!continueWalk)
                    break;
            }
            AddToView(InternalGetObjects(i));
        }
    } catch (...) {
        // Half a view must not pass for a whole one. Dropped here, it is built from the start on
        // the next access.
        DestroyView();
        throw;
    }
}

TObject* TPersaAccessor::InternalGetViewObjects(int index)
{
    if (index < 0 || index >= FView.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FView[index];
}

int TPersaAccessor::InternalRemoveFromView(TObject* object)
{
    const int index = InternalViewIndexOfObject(object);
    if (index >= 0)
        FView.removeAt(index);
    return index;
}

int TPersaAccessor::AddToView(TObject* object)
{
    // An index past the end asks for the last place; with sorting on, InsertInView replaces it by
    // the place it finds.
    return InsertInView(InternalViewCount() + 1, object);
}

int TPersaAccessor::InsertInView(int index, TObject* object)
{
    // Null objects are left out of the view, so a view can be shorter than its content even
    // without a limit.
    if (!object)
        return -1;
    bool accept = true;
    // The limit needs both the flag and a handler. A rejected object gives -1 and the view stays
    // as it was.
    if (FLimited && FOnLimit)
        FOnLimit(this, object, accept);
    if (!accept)
        return -1;
    // Binary search that relies on the view being in order already. With keys 10, 20, 30 and a new
    // 25, middle 1 moves low to 2, middle 2 moves high to 1, and the object goes in at low, 2,
    // before the 30. A new 20 meets the equal key at middle 1 and goes in before the old one.
    if (FSorted && FOnCompare) {
        int low = 0;
        int high = InternalViewCount() - 1;
        index = -1;
        while (low <= high) {
            const int middle = (low + high) / 2;
            int compare = 0;
            // The object in the view is the first operand and the new one the second. A negative
            // result therefore sends the search to the right.
            FOnCompare(this, InternalGetViewObjects(middle), object, compare);
            if (compare == 0) {
                index = middle;
                break;
            }
            if (compare < 0)
                low = middle + 1;
            else
                high = middle - 1;
        }
        if (index < 0)
            index = low;
    }
    // What is left over, a negative index or one at or past the end, is appended.
    if (index >= 0 && index < InternalViewCount()) {
        InternalInsertInView(index, object);
        return index;
    }
    InternalAddToView(object);
    return InternalViewCount() - 1;
}

int TPersaAccessor::RemoveFromView(TObject* object)
{
    return InternalRemoveFromView(object);
}

// A view in use follows the content: an added object takes its place in
// it (or stays out when the limit rejects it), a removed one leaves it; the
// index returned is then the view's.
int TPersaAccessor::AddObject(TObject* object)
{
    int index = InternalAddObject(object);
    // A view not built yet is left alone, since it will take the object in when it is built. If
    // the limit rejects the object, the index returned remains that of the content.
    if (index >= 0 && Altered() && FViewBuilt) {
        const int viewIndex = AddToView(object);
        if (viewIndex >= 0)
            index = viewIndex;
    }
    Changed(TPersaChangeType::ctData);
    return index;
}

int TPersaAccessor::InsertObject(int index, TObject* object)
{
    int result = InternalInsertObject(index, object);
    if (result >= 0 && Altered() && FViewBuilt) {
        // In an unsorted view the content's index is used as the place in the view as well; a
        // sorted one works out its own.
        const int viewIndex = InsertInView(index, object);
        if (viewIndex >= 0)
            result = viewIndex;
    }
    Changed(TPersaChangeType::ctData);
    return result;
}

int TPersaAccessor::RemoveObject(TObject* object)
{
    int index = InternalRemoveObject(object);
    if (index >= 0 && Altered() && FViewBuilt) {
        const int viewIndex = RemoveFromView(object);
        if (viewIndex >= 0)
            index = viewIndex;
    }
    Changed(TPersaChangeType::ctData);
    return index;
}

int TPersaAccessor::RepositionObject(TObject* object)
{
    // Without a view the order is that of the subject and there is nothing to move.
    if (!Altered())
        return -1;
    GetView();
    // Taking the object out and adding it again applies the limit and the order to its new values.
    // It can come back elsewhere, or not at all, which gives -1; in a limited but unsorted view it
    // goes to the end.
    const int removed = RemoveFromView(object);
    if (removed < 0)
        return removed;
    return AddToView(object);
}

TObject* TPersaAccessor::CreateObject()
{
    return InternalCreateObject();
}

TObject* TPersaAccessor::InternalCreateObject()
{
    const TClassInfo* objectClass = ObjectClass();
    // Persistent objects are made with the connector of the subject, so that they can be stored
    // through it. Other classes come from their registered factory, and a class without one
    // raises.
    if (objectClass->InheritsFrom(TPersaObject::ClassInfo()))
        return TPersaObject::Create(*objectClass, Connector());
    TObject* made = objectClass->Create();
    if (!made)
        throw EPersaError(QStringLiteral("Classe %1 non valida").arg(objectClass->Name()));
    return made;
}

int TPersaAccessor::FindObject(const QString& keyFields, const Variant& keyValues, TPersaCompareOptions options)
{
    // Count and objects both come through the view when there is one, so the index returned is a
    // place in the view and objects kept out by the limit are not found.
    const int count = ObjectCount();
    // Several names parted by semicolons are split once, ahead of the walk, and compared with the
    // values as a group. A single name takes the simpler path below.
    if (keyFields.contains(u';')) {
        TStringList paths;
        PersaSplitToStrings(keyFields, paths, TCharSet{';'});
        for (int i = 0; i < count; ++i)
            if (PersaMatchObjectValues(GetObjects(i), paths, keyValues, options))
                return i;
        return -1;
    }
    for (int i = 0; i < count; ++i)
        if (PersaMatchObject(GetObjects(i), keyFields, keyValues, options))
            return i;
    return -1;
}

TObject* TPersaAccessor::GetObjects(int index)
{
    if (Altered()) {
        GetView();
        return InternalGetViewObjects(index);
    }
    return InternalGetObjects(index);
}

int TPersaAccessor::IndexOfObject(TObject* object)
{
    if (Altered()) {
        GetView();
        return InternalViewIndexOfObject(object);
    }
    return InternalIndexOfObject(object);
}

int TPersaAccessor::IndexOfInstance(TObject* instance)
{
    // The same instance is sought, not an equal object, which lets a bookmark find exactly the
    // object it was made for.
    if (Altered()) {
        GetView();
        return InternalViewIndexOfInstance(instance);
    }
    return InternalIndexOfInstance(instance);
}

// ---------------------------------------------------------------------------
// TPersaQueryAccessor

const TClassInfo& TPersaQueryAccessor::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaQueryAccessor>("TPersaQueryAccessor").Parent<TPersaAccessor>());
    return info;
}

TPersaAccessorClass TPersaQueryAccessor::Class()
{
    static const TPersaAccessorClassRef ref{
        [] { return &TPersaQueryAccessor::ClassInfo(); }, &TPersaQueryAccessor::SubjectClass,
        [](TObject* subject) -> TPersaAccessor* { return new TPersaQueryAccessor(subject); }};
    return &ref;
}

const TClassInfo* TPersaQueryAccessor::SubjectClass()
{
    return &TPersaQuery::ClassInfo();
}

TPersaQueryAccessor::TPersaQueryAccessor(TObject* subject) : TPersaAccessor(subject) {}

TPersaQueryAccessor::~TPersaQueryAccessor()
{
    // The member is emptied first, so that code reached from Free finds nothing held here. A
    // failing Free is reported and the remaining objects are still released.
    const QList<TPersaObject*> held = FHeld;
    FHeld.clear();
    for (TPersaObject* object : held) {
        try {
            TPersaObject::Free(object);
        } catch (const Exception& e) {
            ReportUnhandledError(e);
        } catch (...) {
        }
    }
}

void TPersaQueryAccessor::Hold(TObject* object)
{
    // At most one reference is taken per object however often it is added, so that the single Free
    // in Unhold balances it.
    if (auto* persistent = AsPersistent(object); persistent && !FHeld.contains(persistent)) {
        persistent->AddRef();
        FHeld.append(persistent);
    }
}

void TPersaQueryAccessor::Unhold(TObject* object)
{
    // Compared by address: an object the query let go of may be freed
    // already unless it is held here.
    for (qsizetype i = 0; i < FHeld.size(); ++i)
        if (static_cast<TObject*>(FHeld.at(i)) == object) {
            // Taken out of the list before it is freed, so the list does not name a dead object.
            // The loop has to end here because the list has changed under it.
            TPersaObject* persistent = FHeld.takeAt(i);
            TPersaObject::Free(persistent);
            return;
        }
}

TPersaQuery* TPersaQueryAccessor::Query() const
{
    return static_cast<TPersaQuery*>(Subject());
}

TPersaConnector* TPersaQueryAccessor::GetConnector() const
{
    return SubjectIfAny() ? Query()->Connector() : nullptr;
}

int TPersaQueryAccessor::InternalAddObject(TObject* object)
{
    const int index = Query()->AddObject(object);
    // References are held for objects added or inserted by hand. Objects the query loads by itself
    // pass through unheld.
    if (index >= 0)
        Hold(object);
    return index;
}

int TPersaQueryAccessor::InternalInsertObject(int index, TObject* object)
{
    Query()->InsertObject(index, object);
    Hold(object);
    return index;
}

int TPersaQueryAccessor::InternalRemoveObject(TObject* object)
{
    const int index = Query()->RemoveObject(object);
    // The hold ends after the query has let go, so the object lives through its own removal. A
    // refused removal keeps it.
    if (index >= 0)
        Unhold(object);
    return index;
}

void TPersaQueryAccessor::InternalApplyChanges()
{
    Query()->ApplyChanges();
}

bool TPersaQueryAccessor::InternalGetIsChanged()
{
    return Query()->HasChangedObject();
}

QString TPersaQueryAccessor::InternalGetObjectClassName()
{
    return SubjectIfAny() ? Query()->ObjectClassName() : QString();
}

int TPersaQueryAccessor::InternalGetObjectCount()
{
    return Query()->ObjectCount();
}

TObject* TPersaQueryAccessor::InternalGetObjects(int index)
{
    return Query()->Objects(index);
}

int TPersaQueryAccessor::InternalIndexOfObject(TObject* object)
{
    return object ? Query()->IndexOfObject(object) : -1;
}

void TPersaQueryAccessor::InternalRefreshObjects()
{
    Query()->RefreshObjects();
}

void TPersaQueryAccessor::InternalReleaseObject(TObject* object)
{
    Query()->ReleaseObject(object);
}

// ---------------------------------------------------------------------------
// TPersaBlobStream

TPersaBlobStream::TPersaBlobStream(TField* field, TBlobStreamMode mode) : TPersaBlobStream(field, mode, TRedirect())
{
}

TPersaBlobStream::TPersaBlobStream(TField* field, TBlobStreamMode mode, const TRedirect& redirect) : FField(field)
{
    // Works with an exposer as its data set alone. A null field ends up here as well and raises
    // the same error.
    FDataSet = dynamic_cast<TPersaCustomExposer*>(field ? field->DataSet() : nullptr);
    if (!FDataSet)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    // With no persistent object at hand the stream stays without an attribute: reads and writes
    // then move 0 bytes, and the edit checks below are not reached.
    auto* object = AsPersistent(FDataSet->CurrentObject());
    if (!object)
        return;
    FAttribute = dynamic_cast<TPersaBlob*>(PersaFindAttribute(field->FieldName(), object, true));
    // Lets the caller swap the attribute that was found for another one. The hook runs even when
    // none was found.
    if (redirect)
        FAttribute = redirect(FAttribute);
    if (mode == TBlobStreamMode::bmRead)
        return;
    if (field->ReadOnly())
        DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()), FDataSet);
    if (!InEditStates(FDataSet->State()))
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), FDataSet);
    if (mode == TBlobStreamMode::bmWrite && FAttribute) {
        // The old content is remembered before Clear destroys it, or a cancelled edit could not
        // bring it back.
        FDataSet->EditBuffer()->RegisterField(field);
        FAttribute->Clear();
        // Set although nothing has been written yet: opening in write mode and closing at once has
        // already emptied the blob.
        FIsChanged = true;
    }
}

TPersaBlobStream::~TPersaBlobStream()
{
    // The field is marked once, when the stream closes, and not with each write, so the controls
    // are told once per stream.
    if (!FIsChanged)
        return;
    try {
        FDataSet->MarkFieldModified(FField);
    } catch (const Exception& e) {
        ReportUnhandledError(e);
    } catch (const std::exception& e) {
        ReportUnhandledError(Exception(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        ReportUnhandledError(Exception(QStringLiteral("Unknown failure while closing a blob stream")));
    }
}


QByteArray* TPersaBlobStream::TextBytes(TPersaBlob* attribute)
{
    // Null means that the raw bytes of the attribute are to be used. For a memo field on a memo
    // attribute the stream shows the text as UTF-16 little endian instead.
    if (!attribute || !dynamic_cast<TMemoField*>(FField) || !dynamic_cast<TPersaMemo*>(attribute))
        return nullptr;
    // The encoded text is kept between calls, so that a reader fetching small pieces does not
    // encode the whole text each time.
    if (!FTextRead || FTextAttribute != attribute) {
        FText = EncodeUtf16Le(attribute->GetValue());
        FTextAttribute = attribute;
        FTextRead = true;
    }
    return &FText;
}

void TPersaBlobStream::StoreTextBytes(TPersaBlob* attribute, const QByteArray& bytes)
{
    // The attribute validates and may refuse: the stream keeps its old bytes
    // then. It may also adjust the text (its character case): the stream
    // shows what it holds, with a half written code unit still pending.
    attribute->SetValue(DecodeUtf16Le(bytes));
    // An odd last byte is half a character and waits behind the text. Writing 41 00 42 stores "A"
    // and keeps 42; a following 00 at position 3 completes it to "AB".
    FText = EncodeUtf16Le(attribute->GetValue());
    if (bytes.size() % 2)
        FText.append(bytes.back());
    FIsChanged = true;
}

int64_t TPersaBlobStream::Read(void* buffer, int64_t count)
{
    TPersaBlob* attribute = GetAttribute();
    if (!attribute || count <= 0)
        return 0;
    if (const QByteArray* text = TextBytes(attribute)) {
        // Seek may have moved past the end. With 10 bytes and position 12 the rest is -2, which
        // becomes 0 and reads as the end of the stream.
        const int64_t read = std::clamp<int64_t>(text->size() - FPosition, 0, count);
        if (read > 0)
            std::memcpy(buffer, text->constData() + FPosition, std::size_t(read));
        FPosition += int(read);
        return read;
    }
    // ReadBuffer takes an int, so larger requests are cut; the return value tells how much was
    // read.
    const int read = attribute->ReadBuffer(buffer, FPosition, int(std::min<int64_t>(count, INT32_MAX)));
    FPosition += read;
    return read;
}

int64_t TPersaBlobStream::Write(const void* buffer, int64_t count)
{
    TPersaBlob* attribute = GetAttribute();
    if (!attribute || count <= 0)
        return 0;
    // The limit keeps position plus length within an int, in which the position is held.
    const int length = int(std::min<int64_t>(count, INT32_MAX - int64_t(FPosition)));
    if (const QByteArray* text = TextBytes(attribute)) {
        // The change is made in a copy. When the attribute refuses the new text, the exception
        // leaves cached bytes and position as they were.
        QByteArray bytes = *text;
        // After a seek past the end the gap is filled with zeros. Writing 2 bytes at position 6 of
        // a 4 byte text gives 8 bytes, with 4 and 5 set to zero.
        if (bytes.size() < FPosition + length)
            bytes.resize(FPosition + length, '\0');
        std::memcpy(bytes.data() + FPosition, buffer, std::size_t(length));
        StoreTextBytes(attribute, bytes);
        FPosition += length;
        return length;
    }
    const int written = attribute->WriteBuffer(buffer, FPosition, length);
    FPosition += written;
    FIsChanged = true;
    return written;
}

int64_t TPersaBlobStream::Seek(int64_t offset, TSeekOrigin origin)
{
    TPersaBlob* attribute = GetAttribute();
    if (!attribute)
        return FPosition;
    int64_t position = FPosition;
    switch (origin) {
    case TSeekOrigin::soBeginning:
        position = offset;
        break;
    case TSeekOrigin::soCurrent:
        position = FPosition + offset;
        break;
    case TSeekOrigin::soEnd:
        // The offset is added, so a position before the end is given as a negative number.
        position = GetSize() + offset;
        break;
    }
    // Kept between 0 and the largest int. A position beyond the end is allowed: Read then yields
    // nothing, and Write to a text fills the gap.
    FPosition = int(std::clamp<int64_t>(position, 0, INT32_MAX));
    return FPosition;
}

int64_t TPersaBlobStream::GetSize()
{
    TPersaBlob* attribute = GetAttribute();
    if (const QByteArray* text = TextBytes(attribute))
        return text->size();
    return attribute ? attribute->Size() : 0;
}

void TPersaBlobStream::SetSize(int64_t newSize)
{
    TPersaBlob* attribute = GetAttribute();
    // An unchanged size returns early, so setting the size a stream already has does not mark the
    // field as modified.
    if (!attribute || newSize == GetSize())
        return;
    if (const QByteArray* text = TextBytes(attribute)) {
        QByteArray bytes = *text;
        bytes.resize(qsizetype(std::clamp<int64_t>(newSize, 0, INT32_MAX)), '\0');
        StoreTextBytes(attribute, bytes);
        return;
    }
    QByteArray bytes = attribute->Bytes();
    bytes.resize(qsizetype(std::max<int64_t>(newSize, 0)));
    attribute->SetBytes(bytes);
    FIsChanged = true;
}

// ---------------------------------------------------------------------------
// TPersaRecordBuffer

const TClassInfo& TPersaRecordBuffer::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaRecordBuffer>("TPersaRecordBuffer").Parent<TObject>());
    return info;
}

TPersaRecordBuffer::TPersaRecordBuffer(TObject* object, TPersaContentBuffer* owner) : FSubject(object), FOwner(owner) {}

TPersaRecordBuffer::~TPersaRecordBuffer()
{
    // The buffer takes itself off its owner's list. The content buffer depends on this: its loops
    // delete the last entry until the list is empty and would not end otherwise.
    if (FOwner)
        FOwner->ReleaseRecordBuffer(this);
    try {
        DropDeletedInstance();
    } catch (const Exception& e) {
        ReportUnhandledError(e);
    } catch (...) {
    }
}

TPersaFieldBuffer* TPersaRecordBuffer::GetFieldBuffer(int index) const
{
    // An index out of range gives null and no exception.
    if (index < 0 || index >= FieldBufferCount())
        return nullptr;
    return FFieldBuffers[std::size_t(index)].get();
}

void TPersaRecordBuffer::DropDeletedInstance()
{
    TPersaObject* instance = FDeletedInstance;
    // Cleared before Free, so that a call coming back here from the freeing cannot release the
    // same reference twice.
    FDeletedInstance = nullptr;
    if (instance)
        TPersaObject::Free(instance);
}

void TPersaRecordBuffer::RegisterField(TField* field)
{
    if (!FSubject || !field)
        return;
    // The first registration of a field counts. After the edits A to B to C the remembered value
    // is still A, and undoing returns to it.
    for (const auto& buffer : FFieldBuffers)
        if (buffer->Field == field)
            return;
    auto buffer = std::make_unique<TPersaFieldBuffer>();
    buffer->Field = field;
    if (auto* persistent = AsPersistent(FSubject))
        buffer->Attribute = PersaFindAttribute(field->FieldName(), persistent, false);
    if (buffer->Attribute) {
        // An attribute is remembered as a copy of the same class that belongs to no object. If the
        // class yields no attribute, the value of the property is remembered below instead.
        TObject* made = buffer->Attribute->ClassType().CreateWith<TPersaAbstractObject*, TCollectionItem*>(nullptr, nullptr);
        auto* copy = dynamic_cast<TPersaAttribute*>(made);
        if (!copy) {
            delete made;
            buffer->Attribute = nullptr;
        } else {
            buffer->ClonedAttr.reset(copy);
            copy->Assign(buffer->Attribute);
        }
    }
    if (!buffer->Attribute)
        buffer->PropertyValue = PersaGetProperty(FSubject, field->FieldName());
    // Asked with the first field only, before its new value reaches the object: later on the
    // object counts as changed because of the edit itself. UndoChanges uses it to restore the
    // unchanged mark.
    if (FFieldBuffers.empty())
        if (auto* persistent = AsPersistent(FSubject))
            FSubjectWasUnchanged = !persistent->IsChanged();
    FFieldBuffers.push_back(std::move(buffer));
    // An inserted record keeps its status when it is edited, because reverting it means removing
    // it and not restoring values.
    if (FUpdateStatus == TUpdateStatus::usUnmodified)
        FUpdateStatus = TUpdateStatus::usModified;
}

void TPersaRecordBuffer::RegisterAsModified()
{
    if (FUpdateStatus == TUpdateStatus::usUnmodified)
        FUpdateStatus = TUpdateStatus::usModified;
}

void TPersaRecordBuffer::RegisterAsInserted()
{
    // Takes effect on a fresh buffer alone; one that is already modified or deleted keeps its
    // status.
    if (FUpdateStatus == TUpdateStatus::usUnmodified)
        FUpdateStatus = TUpdateStatus::usInserted;
}

bool TPersaRecordBuffer::RegisterAsDeleted(int recNo, bool autoApplyChanges, bool dispose)
{
    // The object goes back to its earlier values before it is remembered as deleted, so that a
    // later revert brings back the original and not the edited state.
    if (FUpdateStatus == TUpdateStatus::usModified)
        UndoChanges();
    // Inserted and deleted within one period cancel out and leave nothing to revert. The buffer
    // has destroyed itself when this returns false, so the caller must not touch it again.
    if (FUpdateStatus == TUpdateStatus::usInserted) {
        delete this;
        return false;
    }
    FDeletedRecNo = recNo;
    DropDeletedInstance();
    if (auto* persistent = AsPersistent(FSubject)) {
        // With automatic storing the object is disposed of right away, so a copy is kept for
        // bringing it back. In the other cases the object itself is kept alive with a reference.
        if (autoApplyChanges && dispose) {
            FDeletedInstance = persistent->Clone();
        } else {
            persistent->AddRef();
            FDeletedInstance = persistent;
        }
    }
    FDeletedWasDisposed = dispose;
    FUpdateStatus = TUpdateStatus::usDeleted;
    return true;
}

void TPersaRecordBuffer::UndoChanges(bool restoreUnchanged)
{
    // Inserted and deleted records are not undone here; RevertChanges deals with them through the
    // content.
    if (FUpdateStatus != TUpdateStatus::usModified)
        return;
    // Runs against the order of registration, so the field edited first is restored last.
    for (auto it = FFieldBuffers.rbegin(); it != FFieldBuffers.rend(); ++it) {
        TPersaFieldBuffer& buffer = **it;
        if (buffer.Attribute && buffer.ClonedAttr) {
            buffer.Attribute->Assign(buffer.ClonedAttr.get());
        } else if (!buffer.PropertyValue.IsNull() && !buffer.PropertyValue.IsEmpty()) {
            // Written without OnTranslate, matching RegisterField, which remembered the value
            // without it.
            PersaSetProperty(FSubject, buffer.Field->FieldName(), buffer.PropertyValue);
        }
        // A property that did not resolve when it was remembered has nothing to put back.
    }
    // A cancelled edit leaves nothing to store.
    if (restoreUnchanged && FSubjectWasUnchanged && !FFieldBuffers.empty())
        if (auto* persistent = AsPersistent(FSubject))
            persistent->Unchanged();
    FFieldBuffers.clear();
    FUpdateStatus = TUpdateStatus::usUnmodified;
}

// ---------------------------------------------------------------------------
// TPersaContentBuffer

const TClassInfo& TPersaContentBuffer::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaContentBuffer>("TPersaContentBuffer").Parent<TObject>());
    return info;
}

TPersaContentBuffer::TPersaContentBuffer(bool autoApplyChanges) : FAutoApplyChanges(autoApplyChanges) {}

TPersaContentBuffer::~TPersaContentBuffer()
{
    // Each delete removes the entry from the list through ReleaseRecordBuffer, and that is what
    // ends the loop.
    while (!FRecordBuffers.isEmpty())
        delete FRecordBuffers.last();
}

void TPersaContentBuffer::AddRecordBuffer(TPersaRecordBuffer* recordBuffer)
{
    if (!recordBuffer)
        return;
    // From here on the content buffer owns the record buffer, and the buffer will report its own
    // deletion to it.
    recordBuffer->SetOwner(this);
    FRecordBuffers.append(recordBuffer);
}

void TPersaContentBuffer::ReleaseRecordBuffer(TPersaRecordBuffer* recordBuffer)
{
    FRecordBuffers.removeAll(recordBuffer);
}

TPersaRecordBuffer* TPersaContentBuffer::FindOrAdd(TObject* object)
{
    // Gives the oldest buffer of the object. There can be several, because each posted edit adds
    // its own through AddRecordBuffer.
    for (TPersaRecordBuffer* buffer : FRecordBuffers)
        if (buffer->Subject() == object)
            return buffer;
    auto* buffer = new TPersaRecordBuffer(object, this);
    FRecordBuffers.append(buffer);
    return buffer;
}

void TPersaContentBuffer::RegisterAsInserted(TObject* object)
{
    FindOrAdd(object)->RegisterAsInserted();
}

void TPersaContentBuffer::RegisterAsModified(TObject* object, TDataSetState state)
{
    // A record posted from insert state is new and has no earlier values, so it counts as
    // inserted.
    if (state == TDataSetState::dsInsert)
        FindOrAdd(object)->RegisterAsInserted();
    else
        FindOrAdd(object)->RegisterAsModified();
}

void TPersaContentBuffer::RegisterAsDeleted(TObject* object, int recNo, bool dispose)
{
    // Later edits of the object are undone first, newest first, so that the
    // deleted object keeps the values it had when the period began.
    QList<TPersaRecordBuffer*> mine;
    for (TPersaRecordBuffer* buffer : FRecordBuffers)
        if (buffer->Subject() == object)
            mine.append(buffer);
    // Stops before index 0. The oldest buffer is the one FindOrAdd returns below, and
    // RegisterAsDeleted undoes that one itself.
    for (int i = mine.size() - 1; i >= 1; --i) {
        mine[i]->UndoChanges();
        delete mine[i];
    }
    // The buffer may be gone after this call, when insert and delete cancelled out, so nothing is
    // done with it here.
    FindOrAdd(object)->RegisterAsDeleted(recNo, FAutoApplyChanges, dispose);
}

void TPersaContentBuffer::DisposeDeletedObjects()
{
    // With automatic storing each object was disposed of when it was deleted. Otherwise the
    // deletes have waited in this list until the changes are applied.
    if (FAutoApplyChanges)
        return;
    // Walks a copy, so that a list altered by what Dispose sets off does not upset the loop.
    for (TPersaRecordBuffer* buffer : QList<TPersaRecordBuffer*>(FRecordBuffers)) {
        TPersaObject* instance = buffer->DeletedObjectInstance();
        if (buffer->UpdateStatus() == TUpdateStatus::usDeleted && buffer->DeletedObjectWasDisposed() && instance
            && instance->CanDispose())
            instance->Dispose(TPersaConflictAction::caFail);
    }
}

void TPersaContentBuffer::RevertChanges(TPersaCustomExposer* exposer)
{
    // The objects of a selector are stored and disposed of one by one. Those of another exposer
    // are the content of its subject, and storing the subject covers them.
    const bool isSelector = dynamic_cast<TPersaSelector*>(exposer) != nullptr;
    bool storeSubject = false;
    TPersaAccessor* accessor = exposer->Accessor();
    // Newest first, so each step finds the content as it was right after the change that it takes
    // back.
    for (int i = FRecordBuffers.size() - 1; i >= 0; --i) {
        // Removing records can shorten the list within the loop, so the index is tested again
        // before use.
        if (i >= FRecordBuffers.size())
            continue;
        TPersaRecordBuffer* buffer = FRecordBuffers[i];
        TObject* subject = buffer->Subject();
        switch (buffer->UpdateStatus()) {
        case TUpdateStatus::usModified:
            buffer->UndoChanges();
            if (FAutoApplyChanges)
                if (auto* persistent = AsPersistent(subject))
                    persistent->Store(TPersaConflictAction::caFail);
            // The restored values may sort elsewhere or fall under the limit, so the object is
            // placed again.
            accessor->RepositionObject(subject);
            break;
        case TUpdateStatus::usInserted: {
            // The content may hold the last reference. This one keeps the object alive through
            // disposal, removal and the refilling of the buffers.
            TExtraReference hold(subject);
            if (FAutoApplyChanges && isSelector)
                if (auto* persistent = AsPersistent(subject))
                    persistent->Dispose(TPersaConflictAction::caFail);
            exposer->InternalRemoveObject(subject);
            exposer->ResyncBuffers();
            break;
        }
        case TUpdateStatus::usDeleted:
            if (TPersaObject* instance = buffer->DeletedObjectInstance()) {
                // The object returns to its old record number if the content still reaches that
                // far. With 3 objects left, a deleted record 2 goes in at index 1, while a deleted
                // record 5 is added at the end.
                if (exposer->ObjectCount() < buffer->DeletedObjectRecNo())
                    accessor->AddObject(instance);
                else
                    exposer->InternalInsertObject(buffer->DeletedObjectRecNo(), instance);
                if (FAutoApplyChanges && buffer->DeletedObjectWasDisposed()) {
                    if (isSelector)
                        instance->Store(TPersaConflictAction::caFail);
                    else
                        storeSubject = true;
                }
            }
            break;
        default:
            break;
        }
    }
    // One store of the subject after the loop covers the objects that came back, in place of one
    // store for each.
    if (storeSubject)
        if (auto* persistent = AsPersistent(exposer->Subject()))
            persistent->Store(TPersaConflictAction::caFail);
    while (!FRecordBuffers.isEmpty())
        delete FRecordBuffers.last();
}

// ---------------------------------------------------------------------------
// TPersaCustomExposer: model and lifecycle

// The receiver of the change and refresh notices of persistent objects; it
// tells its data set when the notifier list frees it first.
class TExposerNotifier : public TPersaObjectNotifier
{
public:
    explicit TExposerNotifier(TPersaCustomExposer* exposer) : TPersaObjectNotifier(nullptr, true), FExposer(exposer)
    {
        // The pointer is tested on each notice, since the exposer clears it when it goes away
        // first.
        OnObjectChanged = [this](TPersaObject* object) {
            if (FExposer)
                FExposer->SyncObject(object);
        };
        OnObjectRefreshed = OnObjectChanged;
    }
    ~TExposerNotifier() override
    {
        // Covers the other order of destruction: when the notifier list frees this object first,
        // the exposer must not keep a dangling pointer.
        if (FExposer)
            FExposer->FNotifier = nullptr;
    }
    TPersaCustomExposer* FExposer;
};

const TClassInfo& TPersaCustomExposer::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaCustomExposer>("TPersaCustomExposer").Parent<TDataSet>());
    return info;
}

TPersaCustomExposer::TPersaCustomExposer(TComponent* owner)
    : TDataSet(owner)
    , FOptions{TPersaExposerOption::eoAutoApply, TPersaExposerOption::eoAutoRemember}
    , FFieldOptions{TPersaExposerFieldOption::foThorough}
{
    SetBookmarkSize(int(sizeof(TPersaBookmark)));
    SetObjectView(true);
    FNotifier = new TExposerNotifier(this);
    // A data set placed in a design environment makes itself known to the
    // source project that environment works on.
    if (ComponentState().Contains(TComponentStateFlag::csDesigning))
        if (TPersaCodeProject* project = PersaCodeDesignProject())
            project->AddExposer(this);
}

TPersaCustomExposer::~TPersaCustomExposer()
{
    Destroying();
    if (ComponentState().Contains(TComponentStateFlag::csDesigning))
        if (TPersaCodeProject* project = PersaCodeDesignProject())
            project->RemoveExposer(this);
    try {
        // Called with its class name because a derived override no longer exists at this point.
        // TPersaSelector closes itself in its own destructor for that reason.
        if (FIsOpen)
            TPersaCustomExposer::SetActive(false);
    } catch (const Exception& e) {
        ReportUnhandledError(e);
    } catch (...) {
    }
    if (FIsOpen) {
        // Closing failed: let go of the buffers and the cursor regardless.
        FIsOpen = false;
    }
    if (FNotifier) {
        // Cut off first, so that the notifier's destructor does not write into an exposer that is
        // being destroyed.
        static_cast<TExposerNotifier*>(FNotifier)->FExposer = nullptr;
        delete FNotifier;
        FNotifier = nullptr;
    }
    DropNewObject();
    // The buffers go before the accessor, which holds the subject whose objects they refer to.
    FRecordBuffer.reset();
    FContentBuffer.reset();
    FAccessor.reset();
}

TPersaAccessor* TPersaCustomExposer::Accessor()
{
    // Made on first use. After FreeAccessor the next call makes a new one for whatever the subject
    // is by then.
    if (!FAccessor)
        FAccessor.reset(CreateAccessor());
    return FAccessor.get();
}

TPersaAccessor* TPersaCustomExposer::CreateAccessor()
{
    TObject* subject = GetSubject();
    std::unique_ptr<TPersaAccessor> accessor(subject ? PersaGetAccessorClass(subject)->Create(subject)
                                                     : new TPersaAccessor(nullptr));
    // The setters below would report changes, and the exposer would answer with a Reset that asks
    // for the accessor still being made here. The smart pointer frees it if a setter throws.
    accessor->DisableChanges();
    accessor->OnChange = [this](TObject*, TPersaChangeType changeType) { AccessorChanged(changeType); };
    accessor->SetOnCompare(FOnCompare);
    accessor->SetOnLimit(FOnLimit);
    accessor->SetOnProgress(FOnProgress);
    accessor->SetObjectClass(FObjectClass);
    accessor->SetObjectClassName(FObjectClassName);
    accessor->SetContainerName(FContainerName);
    accessor->SetMode(FMode);
    accessor->SetLimited(FLimited);
    accessor->SetSorted(FSorted);
    accessor->EnableChanges();
    return accessor.release();
}

void TPersaCustomExposer::FreeAccessor()
{
    FAccessor.reset();
}

void TPersaCustomExposer::AccessorChanged(TPersaChangeType changeType)
{
    // A change of appearance can alter the fields, so the data set is closed and opened again. A
    // change of data keeps the fields and only reads the records anew.
    if (changeType == TPersaChangeType::ctAppearance) {
        Reset();
    } else if (Active()) {
        Refresh();
        DoAfterScroll();
    }
}

void TPersaCustomExposer::SetFieldOptions(TPersaExposerFieldOptions value)
{
    if (value == FFieldOptions)
        return;
    FFieldOptions = value;
    Reset();
}

void TPersaCustomExposer::SetOptions(TPersaExposerOptions value)
{
    if (value == FOptions)
        return;
    // Remembered changes were recorded under the current options, automatic storing among them,
    // and could not be reverted properly under others. ApplyChanges, Revert or closing clears the
    // way.
    if (FContentBuffer || FNewObject != 0)
        throw EPersaError(QStringLiteral("Non è possibile effettuare questa operazione su un Exposer cambiato"));
    FOptions = value;
    Reset();
}

bool TPersaCustomExposer::UseUnicode()
{
    TPersaConnector* connector = Accessor()->Connector();
    if (!connector)
        connector = dynamic_cast<TPersaConnector*>(PersaGetDefaultConnector());
    // The connector decides when there is one. Its answer is kept and serves later calls that find
    // none.
    if (connector)
        FUseUnicode = connector->UseUnicode();
    return FUseUnicode;
}

void TPersaCustomExposer::SetUseUnicode(bool value)
{
    TPersaConnector* connector = nullptr;
    bool check = true;
    if (FAccessor) {
        try {
            connector = FAccessor->Connector();
        } catch (const EPersaError&) {
            // The accessor may be unable to name its connector yet; the check is then left out and
            // the value is taken as it comes.
            check = false;
        }
    } else {
        connector = dynamic_cast<TPersaConnector*>(PersaGetDefaultConnector());
    }
    if (check && connector && connector->UseUnicode() != value)
        throw EPersaError(
            QStringLiteral("Errore: Unicode dell'exposer non corrisponde a Unicode del connector in uso."));
    if (value == FUseUnicode)
        return;
    FUseUnicode = value;
    Reset();
}

bool TPersaCustomExposer::Limited() const
{
    // The accessor's setting is the one in force. The exposer's own copy feeds the next accessor,
    // which is why the setter writes both.
    return FAccessor ? FAccessor->Limited() : FLimited;
}

void TPersaCustomExposer::SetLimited(bool value)
{
    FLimited = value;
    if (FAccessor)
        FAccessor->SetLimited(value);
}

bool TPersaCustomExposer::Sorted() const
{
    return FAccessor ? FAccessor->Sorted() : FSorted;
}

void TPersaCustomExposer::SetSorted(bool value)
{
    FSorted = value;
    if (FAccessor)
        FAccessor->SetSorted(value);
}

const TPersaCompareObjectsEvent& TPersaCustomExposer::OnCompare() const
{
    return FAccessor ? FAccessor->OnCompare() : FOnCompare;
}

void TPersaCustomExposer::SetOnCompare(TPersaCompareObjectsEvent value)
{
    // Copied here before the value is moved into the accessor below; the other way round the copy
    // would be empty.
    FOnCompare = value;
    if (FAccessor)
        FAccessor->SetOnCompare(std::move(value));
}

const TPersaLimitObjectsEvent& TPersaCustomExposer::OnLimit() const
{
    return FAccessor ? FAccessor->OnLimit() : FOnLimit;
}

void TPersaCustomExposer::SetOnLimit(TPersaLimitObjectsEvent value)
{
    FOnLimit = value;
    if (FAccessor)
        FAccessor->SetOnLimit(std::move(value));
}

const TPersaProgressEvent& TPersaCustomExposer::OnProgress() const
{
    return FAccessor ? FAccessor->OnProgress() : FOnProgress;
}

void TPersaCustomExposer::SetOnProgress(TPersaProgressEvent value)
{
    FOnProgress = value;
    if (FAccessor)
        FAccessor->SetOnProgress(std::move(value));
}

bool TPersaCustomExposer::IsSubjectChanged()
{
    return Accessor()->IsChanged();
}

int TPersaCustomExposer::ObjectCount()
{
    return GetSubject() ? Accessor()->ObjectCount() : 0;
}

int TPersaCustomExposer::TotalCount()
{
    return GetSubject() ? Accessor()->TotalCount() : 0;
}

bool TPersaCustomExposer::IsDefaultFields() const
{
    return FieldCount() == 0 || DefaultFields();
}

TObject* TPersaCustomExposer::Objects(int index)
{
    return Accessor()->Objects(index);
}

TPersaCodeClass* TPersaCustomExposer::DesignClass()
{
    if (!ComponentState().Contains(TComponentStateFlag::csDesigning))
        return nullptr;
    TPersaCodeProject* project = PersaCodeDesignProject();
    if (!project)
        return nullptr;
    const QString name = ObjectClassName();
    return name.isEmpty() ? nullptr : project->FindClass(name);
}

const TClassInfo* TPersaCustomExposer::ObjectClass()
{
    return Accessor()->ObjectClass();
}

QString TPersaCustomExposer::ObjectClassName()
{
    return Accessor()->ObjectClassName();
}

TPersaAccessMode TPersaCustomExposer::Mode()
{
    return Accessor()->Mode();
}

TObject* TPersaCustomExposer::GetCurrentObject()
{
    // While the current record is being deleted there is no current object, so handlers that run
    // in between do not reach an object on its way out.
    if (!FIsOpen || DeletingCurrentObject)
        return nullptr;
    // The object being inserted is taken from the bookmark in the buffer, since with eoDeferInsert
    // the content does not contain it yet.
    if (State() == TDataSetState::dsInsert)
        return ActiveBuffer() ? BookmarkObject(BookmarkOf(ActiveBuffer())) : nullptr;
    if (Mode() == TPersaAccessMode::amObject)
        return GetSubject();
    const int recNo = RecNo();
    const int count = RecordCount();
    // Record numbers start at 1 and object indexes at 0.
    return recNo > 0 && count > 0 && recNo <= count ? Objects(recNo - 1) : nullptr;
}

void TPersaCustomExposer::CalcBufferLayout()
{
    FSlotOffsets.clear();
    int size = 0;
    for (TField* field : Fields()) {
        // The layout is: slots, calculated fields, record number, flag byte, bookmark. With an
        // integer of 4 bytes, a boolean of 2 and no calculated fields, the number stands at 6, the
        // flag at 10 and the bookmark at 11. Nothing is aligned, so access goes through memcpy.
        if (IsSlotted(field)) {
            FSlotOffsets.append(size);
            size += field->DataSize();
        } else {
            // The entry keeps the list in step with Fields, by whose index it is read.
            FSlotOffsets.append(-1);
        }
    }
    FRecordSize = uint16_t(size);
    FRecInfoOfs = FRecordSize + CalcFieldsSize();
    FBookmarkOfs = FRecInfoOfs + int(sizeof(int32_t)) + 1;
    FRecBufSize = FBookmarkOfs + int(sizeof(TPersaBookmark));
}

TRecordBuffer TPersaCustomExposer::AllocRecordBuffer()
{
    // At least one byte is allocated, so the call gives a proper buffer even when no layout has
    // been worked out.
    auto* buffer = new uint8_t[std::size_t(std::max(FRecBufSize, 1))];
    std::memset(buffer, 0, std::size_t(std::max(FRecBufSize, 1)));
    return buffer;
}

void TPersaCustomExposer::FreeRecordBuffer(TRecordBuffer& buffer)
{
    delete[] buffer;
    buffer = nullptr;
}

bool TPersaCustomExposer::HasSlot(const TField* field) const
{
    const int index = Fields().IndexOf(field);
    return index >= 0 && index < FSlotOffsets.size() && FSlotOffsets[index] >= 0;
}

uint8_t* TPersaCustomExposer::FieldSlot(TField* field, TRecordBuffer buffer) const
{
    const int index = Fields().IndexOf(field);
    // Null tells the caller that the field has no slot, and the loops over the fields use it to
    // skip such fields. The length test covers fields added after the layout was made.
    if (!buffer || index < 0 || index >= FSlotOffsets.size() || FSlotOffsets[index] < 0)
        return nullptr;
    return buffer + FSlotOffsets[index];
}

TPersaBookmark TPersaCustomExposer::BookmarkOf(TRecordBuffer buffer) const
{
    TPersaBookmark bookmark;
    // Copied bytewise because the bookmark can start at an odd address.
    std::memcpy(&bookmark, buffer + FBookmarkOfs, sizeof bookmark);
    return bookmark;
}

void TPersaCustomExposer::SetBookmarkOf(TRecordBuffer buffer, const TPersaBookmark& bookmark)
{
    std::memcpy(buffer + FBookmarkOfs, &bookmark, sizeof bookmark);
}

int32_t TPersaCustomExposer::RecInfoRecNo(TRecordBuffer buffer) const
{
    int32_t recNo;
    std::memcpy(&recNo, buffer + FRecInfoOfs, sizeof recNo);
    return recNo;
}

void TPersaCustomExposer::SetRecInfoRecNo(TRecordBuffer buffer, int32_t recNo)
{
    std::memcpy(buffer + FRecInfoOfs, &recNo, sizeof recNo);
}

TBookmarkFlag TPersaCustomExposer::GetBookmarkFlag(TRecordBuffer buffer) const
{
    // The flag is the single byte behind the 32-bit record number.
    return TBookmarkFlag(buffer[FRecInfoOfs + int(sizeof(int32_t))]);
}

void TPersaCustomExposer::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value)
{
    buffer[FRecInfoOfs + int(sizeof(int32_t))] = uint8_t(value);
}

void TPersaCustomExposer::GetBookmarkData(TRecordBuffer buffer, TBookmark& data) const
{
    data = QByteArray(reinterpret_cast<const char*>(buffer + FBookmarkOfs), int(sizeof(TPersaBookmark)));
}

void TPersaCustomExposer::SetBookmarkData(TRecordBuffer buffer, const TBookmark& data)
{
    SetBookmarkOf(buffer, ReadBookmark(data));
}

TPersaBookmark TPersaCustomExposer::ReadBookmark(const TBookmark& bookmark) const
{
    TPersaBookmark result;
    // A bookmark of another length is not one of ours and reads as an empty one.
    if (bookmark.size() == int(sizeof(TPersaBookmark)))
        std::memcpy(&result, bookmark.constData(), sizeof result);
    return result;
}

TObject* TPersaCustomExposer::BookmarkObject(const TPersaBookmark& bookmark) const
{
    // Goes through the handle table and not through a pointer, so a bookmark can outlive its
    // object: the result is then null.
    return bookmark.Instance ? FindObjectByHandle(bookmark.Instance) : nullptr;
}

void TPersaCustomExposer::ClearRecord(TRecordBuffer buffer)
{
    std::memset(buffer, 0, std::size_t(FRecBufSize));
    // An empty record has the number -1, which GetRecNo shows as 0, and a zeroed bookmark that
    // names no object.
    SetRecInfoRecNo(buffer, -1);
    SetBookmarkFlag(buffer, TBookmarkFlag::bfCurrent);
}

void TPersaCustomExposer::InitRecord(TRecordBuffer buffer)
{
    std::memset(buffer, 0, std::size_t(FRecBufSize));
    SetRecInfoRecNo(buffer, -1);
    SetBookmarkFlag(buffer, TBookmarkFlag::bfInserted);
    TPersaBookmark empty;
    // Marks a place not yet known. AddNewObject reads a number below 1 as a wish to append.
    empty.RecNo = -1;
    SetBookmarkOf(buffer, empty);
}

void TPersaCustomExposer::ClearCalcFields(TRecordBuffer buffer)
{
    // The calculated fields lie directly behind the slots; the slots in front of them are not
    // touched.
    if (buffer && CalcFieldsSize() > 0)
        std::memset(buffer + FRecordSize, 0, std::size_t(CalcFieldsSize()));
}

void TPersaCustomExposer::LoadRecord(int recNo, TRecordBuffer buffer)
{
    // Numbers outside the content occur in normal use, at the beginning and at the end, and give
    // an empty record. A missing object inside the range is an error.
    if (recNo < 1 || recNo > RecordCount()) {
        ClearRecord(buffer);
        return;
    }
    TObject* object = Objects(recNo - 1);
    if (!object)
        throw Exception(QStringLiteral("Critical error: object not found at record n.%1!").arg(recNo));
    ObjectToRecord(object, buffer);
    SetRecInfoRecNo(buffer, recNo);
    SetBookmarkFlag(buffer, TBookmarkFlag::bfCurrent);
    // The number and the handle are stored together: the number for the quick way back, the handle
    // to notice that another object stands there now.
    TPersaBookmark bookmark;
    bookmark.RecNo = recNo;
    bookmark.Instance = ObjectToHandle(object);
    SetBookmarkOf(buffer, bookmark);
}

void TPersaCustomExposer::ObjectToRecord(TObject* object, TRecordBuffer buffer)
{
    if (!object) {
        ClearRecord(buffer);
        return;
    }
    const TClassInfo* expected = ObjectClass();
    // A slot layout made for one class cannot be filled from an unrelated one, so this is refused
    // before the first slot is written.
    if (expected && !object->InheritsFrom(*expected))
        throw Exception(QStringLiteral("Classe %1 inattesa. Prevista classe %2").arg(object->ClassName(), expected->Name()));
    // Reading a property may change the object and send a notice. While the counter is up,
    // SyncObject ignores it. It is a counter and not a flag because reads can nest.
    ++FReadingObject;
    try {
        for (TField* field : Fields()) {
            uint8_t* slot = FieldSlot(field, buffer);
            if (!slot)
                continue;
            // Done per object, since a derived class may carry a different edit mask or character
            // set for the same field.
            ApplyFieldMetadata(object, field);
            LoadField(field, slot, object);
        }
    } catch (...) {
        --FReadingObject;
        throw;
    }
    --FReadingObject;
    TPersaBookmark bookmark = BookmarkOf(buffer);
    // Only the handle is renewed; the record number stays, because the object alone does not say
    // where it stands.
    bookmark.Instance = ObjectToHandle(object);
    SetBookmarkOf(buffer, bookmark);
    // Last, because calculated fields are worked out from the slots just filled.
    if (CalcFieldsSize() > 0)
        GetCalcFields(buffer);
}

void TPersaCustomExposer::LoadField(TField* field, TRecordBuffer slot, TObject* object)
{
    LoadFieldValue(field, slot, object);
}

void TPersaCustomExposer::InternalOpen()
{
    // Remembering starts before there are records to edit, so that no change escapes Revert.
    if (FOptions.Contains(TPersaExposerOption::eoAutoRemember))
        Remember();
    FRecNo = 0;
    InternalInitFieldDefs();
    if (IsDefaultFields())
        CreateFields();
    // The layout further down needs the bound fields with their final data sizes, so definitions,
    // fields, binding and layout have to keep this order.
    BindFields(true);
    // A text longer than a field's slot is refused at the field, never cut
    // on its way into the object.
    for (TField* field : Fields()) {
        if (auto* text = dynamic_cast<TPzStringField*>(field))
            text->SetRefusesLongerText(true);
        else if (auto* wide = dynamic_cast<TPzWideStringField*>(field))
            wide->SetRefusesLongerText(true);
    }
    CalcBufferLayout();
    // Set at the very end: until then CurrentObject answers null and SyncObject does nothing, so a
    // notice cannot reach buffers without a layout.
    FIsOpen = true;
}

void TPersaCustomExposer::InternalClose()
{
    FIsOpen = false;
    BindFields(false);
    if (DefaultFields())
        DestroyFields();
    FContentChanged = false;
    // What was remembered is dropped without being undone. SetActive has taken back a pending edit
    // earlier, while fields and objects were still usable.
    FContentBuffer.reset();
    FRecordBuffer.reset();
    DropNewObject();
}

void TPersaCustomExposer::SetActive(bool value)
{
    // Has to happen while the data set is open, because undoing needs the field names and the
    // objects.
    if (!value && FIsOpen)
        UndoPendingChanges();
    TDataSet::SetActive(value);
}

void TPersaCustomExposer::Reset()
{
    DisableControls();
    try {
        InternalReset();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

void TPersaCustomExposer::InternalReset()
{
    const bool wasOpen = Active();
    std::exception_ptr failure;
    try {
        Close();
    } catch (...) {
        // A failure to close is kept for later, so that definitions and accessor are renewed all
        // the same. It is raised again at the end.
        failure = std::current_exception();
    }
    FieldDefs().Clear();
    FieldDefs().SetUpdated(false);
    if (FAccessor)
        FAccessor->Reset();
    // Opens again if it was open before and there is something to show. A nested data set may open
    // without a subject, to offer its fields.
    if (wasOpen && (GetSubject() || IsNestedDataSet()))
        Open();
    if (failure)
        std::rethrow_exception(failure);
}

TDataSet* TPersaCustomExposer::CreateNestedDataSet(TDataSetField* field)
{
    auto* nested = new TPersaExposer(this);
    try {
        // The exposer owns the nested one, yet after a failure it is deleted here, so no half
        // attached data set stays behind.
        nested->SetDataSetField(field);
    } catch (...) {
        delete nested;
        throw;
    }
    return nested;
}

QList<TPersaCustomExposer*> TPersaCustomExposer::DetailExposers() const
{
    QList<TPersaCustomExposer*> result;
    // Details come by two ways, as nested data sets of a field and as links on a data source. One
    // that is reachable both ways is listed once, and the exposer itself is left out, so the
    // recursive calls do not come back to it.
    for (TDataSet* nested : NestedDataSets())
        if (auto* exposer = dynamic_cast<TPersaCustomExposer*>(nested))
            if (!result.contains(exposer))
                result.append(exposer);
    for (TDataSource* source : DataSources())
        for (TDataLink* link : source->DataLinks())
            if (auto* exposer = dynamic_cast<TPersaCustomExposer*>(link->GetDetailDataSet()))
                if (exposer != this && !result.contains(exposer))
                    result.append(exposer);
    return result;
}

void TPersaCustomExposer::DropNewObject()
{
    // Only forgets the object. Whoever still has to free it must do so with what was read from
    // these members before.
    FNewObject = 0;
    FNewObjectMadeHere = false;
}

// ---------------------------------------------------------------------------
// Field definitions and values

namespace {

// Adds a key to the process-wide list of the object-typed properties being
// expanded and takes it out again, also on failure.
class TExpansionGuard
{
public:
    explicit TExpansionGuard(const QString& key) : FKey(key) { PresentationState().expanding.append(key); }
    ~TExpansionGuard()
    {
        QStringList& list = PresentationState().expanding;
        // The innermost entry is removed, since the same key can be on the list twice when
        // IncludeField allows a repeated expansion.
        const int index = int(list.lastIndexOf(FKey));
        if (index >= 0)
            list.removeAt(index);
    }
    TExpansionGuard(const TExpansionGuard&) = delete;
    TExpansionGuard& operator=(const TExpansionGuard&) = delete;

private:
    QString FKey;
};

bool IsStringKind(TTypeKind kind)
{
    return kind == TTypeKind::tkString || kind == TTypeKind::tkLString || kind == TTypeKind::tkUString;
}

// Whether a text field's slot holds the empty text.
bool emptyText(const uint8_t* slot)
{
    // The slot holds 16-bit units, so both bytes of the first one must be zero. The character
    // U+0100 has one zero byte and is still text.
    return slot[0] == 0 && slot[1] == 0;
}

[[noreturn]] void raiseChangeOfCutText(TField* field, int length)
{
    throw EDatabaseError(Format(PersaPresentationMessages::ERR_TESTO_MOSTRATO_TRONCATO(),
                                {field->FieldName(), field->Size(), length}));
}

void PutText(uint8_t* slot, int dataSize, int size, const QString& value)
{
    // The whole slot is cleared first. SaveField and RecordToObject compare slots byte by byte,
    // and leftovers behind a shorter text would look like a change.
    std::memset(slot, 0, std::size_t(dataSize));
    QString text = value.left(size);
    // A cut between the two halves of one character leaves the character out.
    if (text.size() < value.size() && !text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    std::memcpy(slot, text.utf16(), std::size_t(text.size()) * 2);
}

QString GetText(const uint8_t* slot, int size)
{
    const auto* units = reinterpret_cast<const char16_t*>(slot);
    int length = 0;
    // Stops at the first zero or at the field's size, so a text that fills its slot needs no
    // terminator.
    while (length < size && units[length] != 0)
        ++length;
    return QString(reinterpret_cast<const QChar*>(units), length);
}

template <class T>
void Put(uint8_t* slot, T value)
{
    // Copied because slots are not aligned. The width follows the type given, so a field has to be
    // read with the type it was written with.
    std::memcpy(slot, &value, sizeof value);
}

template <class T>
T Get(const uint8_t* slot)
{
    T value;
    std::memcpy(&value, slot, sizeof value);
    return value;
}

double DayNumberStamp(TDateTime value)
{
    // Before day 0 a TDateTime counts its days downwards while its fraction still runs forwards:
    // -1.25 is day -1 at six in the morning. Hence the rounding towards zero, where floor would
    // give day -2.
    const double day = value >= 0 ? std::floor(value) : std::ceil(value);
    return (day + DateDelta) * double(MSecsPerDay) + TimeToMSecs(value);
}

TDateTime StampToDateTime(double stamp)
{
    // The reverse of DayNumberStamp. A quarter day on day -1 gives a date of -1 and 21600000
    // milliseconds, and the fraction is subtracted, which returns -1.25. On day 2 it is added and
    // gives 2.25.
    const double days = std::floor(stamp / MSecsPerDay);
    const double msecs = std::round(stamp - days * MSecsPerDay);
    const double date = days - DateDelta;
    if (date >= 0)
        return date + msecs / MSecsPerDay;
    return msecs == 0 ? date : date - msecs / MSecsPerDay;
}

int EnumOrdinal(const TClassInfo* objectClass, const QString& path, const QString& name)
{
    const TPropInfo* prop = PersaGetPropInfo(objectClass, path);
    if (!prop || prop->Kind() != TTypeKind::tkEnumeration)
        return 0;
    const int ordinal = GetEnumValue(prop->PropType(), name);
    // A name that the type does not know becomes 0, the same as its first value.
    return ordinal < 0 ? 0 : ordinal;
}

} // namespace

void TPersaCustomExposer::InternalInitFieldDefs()
{
    FieldDefs().Clear();
    // With fields already present the definitions are copied from them, and the class is not
    // examined at all.
    if (FieldCount() > 0) {
        for (TField* field : Fields()) {
            if (field->FieldKind() != TFieldKind::fkData)
                continue;
            TFieldDef* def = FieldDefs().AddFieldDef();
            def->SetName(field->FieldName());
            def->SetDataType(field->DataType());
            if (!field->IsBlob() && field->Size() != 0)
                def->SetSize(field->Size());
            def->SetRequired(field->Required());
        }
        return;
    }
    // The field Self carries the handle of the object. SaveFieldValue leaves it out, so it cannot
    // be written.
    if (FFieldOptions.Contains(TPersaExposerFieldOption::foObjects))
        AddFieldDef(QStringLiteral("Self"), TFieldType::ftLargeint, 0, {});
    AddClassFieldDefs(QString(), ObjectClass());
    // The definitions, and so the slots, in name order ignoring case.
    const int count = FieldDefs().Count();
    // An insertion sort that moves each definition before the first greater one. Name, Code, id
    // becomes Code, Name, id and then Code, id, Name.
    for (int i = 1; i < count; ++i) {
        TFieldDef* def = FieldDefs().Items(i);
        int j = i;
        while (j > 0 && CompareText(FieldDefs().Items(j - 1)->Name(), def->Name()) > 0)
            --j;
        if (j != i)
            def->SetIndex(j);
    }
}

void TPersaCustomExposer::AddClassFieldDefs(const QString& prefix, const TClassInfo* aClass)
{
    if (!aClass)
        return;
    const QString namePrefix = prefix.isEmpty() ? QString() : prefix + u'.';
    for (const TPropInfo* prop : aClass->Properties()) {
        if (prop->Kind() != TTypeKind::tkClass) {
            AddPropFieldDef(prefix, prop);
            continue;
        }
        const QString name = namePrefix + prop->Name();
        // The handler can take over a class property here, which keeps both its field and its
        // expansion from being added.
        if (DoAddClassFieldDef(name))
            continue;
        const QString key = prop->DeclaringClass().Name() + u'.' + prop->Name();
        // A property that leads back to its own class would expand without end. With TPerson.Boss
        // of type TPerson, Boss is expanded once; inside it the key is found on the list, and
        // Boss.Boss follows only if IncludeField asks for it expressly.
        if (PresentationState().expanding.contains(key) && !IncludeField(namePrefix + prop->Name(), false))
            continue;
        TExpansionGuard guard(key);
        AddPropFieldDef(prefix, prop);
    }
    if (!aClass->InheritsFrom(TPersaObject::ClassInfo()))
        return;
    // A nested data set does not offer further nested ones unless the option asks for it, which
    // bounds the depth.
    if (IsNestedDataSet() && !FFieldOptions.Contains(TPersaExposerFieldOption::foRecurseNesting))
        return;
    TPersaClassMetadata* metadata = PersaFindClassMetadata(aClass->Name());
    TPersaAttributeMap* map = metadata ? metadata->MemberMap() : nullptr;
    if (!map)
        return;
    for (int i = 0; i < map->Count(); ++i) {
        TPersaAttributeMetadata* attribute = map->Items(i);
        // Attributes that hold several objects become data set fields. AttachToDataSetField later
        // splits such a name into owner and container.
        if (attribute->AttributeType() == TPersaAttributeType::atParts
            || attribute->AttributeType() == TPersaAttributeType::atReferences)
            AddFieldDef(namePrefix + attribute->Name(), TFieldType::ftDataSet, 0, {});
    }
}

TFieldDef* TPersaCustomExposer::AddPropFieldDef(const QString& prefix, const TPropInfo* prop)
{
    const QString name = (prefix.isEmpty() ? QString() : prefix + u'.') + prop->Name();
    TPersaAttributeMetadata* attribute = FindAttributeMetadata(name);
    const TTypeInfo& type = prop->PropType();
    const TFieldType stringType = UseUnicode() ? TFieldType::ftWideString : TFieldType::ftString;
    TFieldType dataType = TFieldType::ftUnknown;
    switch (prop->Kind()) {
    case TTypeKind::tkInteger:
        dataType = TFieldType::ftInteger;
        break;
    case TTypeKind::tkEnumeration:
        // Metadata decides when there is some: a boolean attribute gives a boolean field and an
        // enum attribute its ordinal, others their names as text. Without metadata only the type
        // named Boolean is set apart from text.
        if (attribute)
            dataType = attribute->AttributeType() == TPersaAttributeType::atBoolean ? TFieldType::ftBoolean
                       : attribute->AttributeType() == TPersaAttributeType::atEnum  ? TFieldType::ftInteger
                                                                                    : stringType;
        else
            dataType = type.Name() == u"Boolean" ? TFieldType::ftBoolean : stringType;
        break;
    case TTypeKind::tkFloat:
        // The tests go by type name, since these types are all floating point to the compiler. The
        // order matters for what is left over, which becomes a plain float.
        if (type.Name() == u"TTime")
            dataType = TFieldType::ftTime;
        else if (type.Name() == u"TDate")
            dataType = TFieldType::ftDate;
        else if (type.FloatType() == TFloatType::ftCurr)
            dataType = TFieldType::ftBCD;
        else if (type.Name() == u"TDateTime")
            dataType = TFieldType::ftDateTime;
        else
            dataType = TFieldType::ftFloat;
        break;
    case TTypeKind::tkSet:
        dataType = stringType;
        break;
    case TTypeKind::tkClass:
        // An object-typed property is shown as the handle of its object, which needs 64 bits.
        dataType = TFieldType::ftLargeint;
        break;
    default:
        if (IsStringKind(prop->Kind())) {
            const TPersaAttributeType at = attribute ? attribute->AttributeType() : TPersaAttributeType::atUnknown;
            dataType = at == TPersaAttributeType::atBlob      ? TFieldType::ftBlob
                       : at == TPersaAttributeType::atMemo    ? (UseUnicode() ? TFieldType::ftWideMemo : TFieldType::ftMemo)
                       : at == TPersaAttributeType::atGraphic ? TFieldType::ftGraphic
                                                              : stringType;
        }
        break;
    }
    // Kinds without a matching field type, methods for example, get no definition.
    if (dataType == TFieldType::ftUnknown)
        return nullptr;
    TFieldAttributes attributes;
    if (!prop->IsWritable())
        attributes.Include(TFieldAttribute::faReadonly);
    TFieldDef* def = nullptr;
    // The two options are independent: foObjects gives the object its own field, foThorough adds
    // the properties inside it. With the latter alone the result is null although fields were
    // added.
    if (prop->Kind() != TTypeKind::tkClass || FFieldOptions.Contains(TPersaExposerFieldOption::foObjects))
        def = AddFieldDef(name, dataType, 0, attributes);
    if (prop->Kind() == TTypeKind::tkClass && FFieldOptions.Contains(TPersaExposerFieldOption::foThorough))
        AddClassFieldDefs(name, type.ClassType());
    return def;
}

TFieldDef* TPersaCustomExposer::AddFieldDef(const QString& name, TFieldType dataType, int size,
                                            TFieldAttributes attributes)
{
    // A name already defined is skipped, so a property found first wins over an attribute of the
    // same name that follows.
    if (!IncludeField(name, true) || FieldDefs().IndexOf(name) >= 0)
        return nullptr;
    TFieldDef* def = FieldDefs().AddFieldDef();
    def->SetName(name);
    def->SetDataType(dataType);
    if (size != 0)
        def->SetSize(size);
    if (dataType == TFieldType::ftBCD)
        def->SetPrecision(18);
    def->SetAttributes(attributes);
    // Comes last, so that the handler inside it sees the finished definition and can overrule it.
    InitFieldDef(def);
    return def;
}

bool TPersaCustomExposer::IncludeField(const QString& name, bool defaultValue)
{
    bool include = defaultValue;
    // Fields laid down by the user decide for themselves; the default counts when there are none.
    // The handler has the last word in both cases.
    if (!IsDefaultFields() && FieldCount() > 0)
        include = FindField(name) != nullptr;
    DoIncludeField(name, include);
    return include;
}

void TPersaCustomExposer::DoIncludeField(const QString& fieldName, bool& include)
{
    if (OnIncludeField)
        OnIncludeField(this, fieldName, include);
}

bool TPersaCustomExposer::DoAddClassFieldDef(const QString& fieldName)
{
    bool breakProcess = false;
    if (OnAddClassFieldDef)
        OnAddClassFieldDef(fieldName, breakProcess);
    return breakProcess;
}

void TPersaCustomExposer::InitFieldDef(TFieldDef* fieldDef)
{
    if (fieldDef->DataType() == TFieldType::ftString || fieldDef->DataType() == TFieldType::ftWideString) {
        TPersaAttributeMetadata* attribute = FindAttributeMetadata(fieldDef->Name());
        // A text without a declared size gets 255 characters. Longer contents are shown cut, and
        // SaveField then guards the hidden part.
        fieldDef->SetSize(attribute && attribute->Size() > 0 ? attribute->Size() : 255);
    }
    if (OnInitFieldDef)
        OnInitFieldDef(this, fieldDef);
}

TPersaAttributeMetadata* TPersaCustomExposer::FindAttributeMetadata(const QString& fieldName)
{
    // Climbs through the persistent ancestors, so an attribute declared in a base class is found
    // and a redeclared one in the derived class comes first.
    for (const TClassInfo* c = ObjectClass(); c && c->InheritsFrom(TPersaObject::ClassInfo()); c = c->Parent())
        if (TPersaAttributeMetadata* attribute = PersaFindAttributeMetadata(c, fieldName))
            return attribute;
    return nullptr;
}

void TPersaCustomExposer::CreateFields()
{
    if (IsDefaultFields())
        TDataSet::CreateFields();
    InitFields();
}

TFieldClass TPersaCustomExposer::GetFieldClass(TFieldType type) const
{
    if (type == TFieldType::ftLargeint)
        return &TLargeintField::ClassInfo();
    return TDataSet::GetFieldClass(type);
}

void TPersaCustomExposer::InitFields()
{
    bool bothKeys = false;
    if (const TClassInfo* objectClass = ObjectClass(); objectClass && objectClass->InheritsFrom(TPersaObject::ClassInfo())) {
        int found = 0;
        for (const char* name : {"Id", "ClassId"})
            if (TField* field = FindField(QString::fromLatin1(name))) {
                TProviderFlags flags = field->ProviderFlags();
                flags.Include(TProviderFlag::pfInKey);
                field->SetProviderFlags(flags);
                ++found;
            }
        // Both names together identify an object. If one is missing, the indexed attributes below
        // join the key as well.
        bothKeys = found == 2;
    }
    if (!bothKeys) {
        for (TField* field : Fields()) {
            // Leaves out the fields of inner objects, which do not identify this record, and kinds
            // that cannot serve as a key.
            if (field->FieldName().contains(u'.') || field->IsBlob() || dynamic_cast<TObjectField*>(field)
                || SameText(field->FieldName(), QStringLiteral("Id"))
                || SameText(field->FieldName(), QStringLiteral("ClassId")))
                continue;
            TPersaAttributeMetadata* attribute = FindAttributeMetadata(field->FieldName());
            if (attribute && attribute->IsIndexed()) {
                TProviderFlags flags = field->ProviderFlags();
                flags.Include(TProviderFlag::pfInKey);
                field->SetProviderFlags(flags);
            }
        }
    }
    // A separate loop after the key flags, so that the handler called from InitField finds them
    // settled.
    for (TField* field : Fields())
        InitField(field);
}

void TPersaCustomExposer::InitField(TField* field)
{
    TPersaAttributeMetadata* attribute = FindAttributeMetadata(field->FieldName());
    if (field->DataType() == TFieldType::ftString || field->DataType() == TFieldType::ftWideString)
        field->SetDisplayWidth(attribute && attribute->DisplayWidth() > 0 ? attribute->DisplayWidth() : 12);
    if (auto* bcd = dynamic_cast<TBCDField*>(field))
        bcd->SetCurrency(true);
    if (attribute && !attribute->DisplayLabel().isEmpty())
        field->SetDisplayLabel(attribute->DisplayLabel());
    if (OnInitField)
        OnInitField(this, field);
}

void TPersaCustomExposer::ApplyFieldMetadata(TObject* object, TField* field)
{
    if (!AsPersistent(object))
        return;
    TPersaAttributeMetadata* attribute = PersaFindAttributeMetadata(&object->ClassType(), field->FieldName());
    if (!attribute)
        return;
    if (field->EditMask() != attribute->EditMask())
        field->SetEditMask(attribute->EditMask());
    const QString chars = attribute->ValidCharsString();
    if (chars.isEmpty())
        return;
    TCharSet valid;
    for (int i = 0; i < chars.size(); ++i) {
        // Two dots between two characters mean a range. In "0..9-" the first four characters give
        // the digits, the index jumps over them, and the hyphen is taken as a single character.
        const bool range = i + 3 < chars.size() && chars[i + 1] == u'.' && chars[i + 2] == u'.';
        if (range) {
            const char16_t from = chars[i].unicode();
            const char16_t to = chars[i + 3].unicode();
            if (from <= to) {
                // The end is tested after the character is included. A loop condition of c <= to
                // would not end for U+FFFF, where the 16-bit counter starts again at 0.
                for (char16_t c = from;; ++c) {
                    valid.Include(c);
                    if (c == to)
                        break;
                }
            } else {
                // A range written backwards adds its two end characters and nothing between them.
                valid.Include(from);
                valid.Include(to);
            }
            i += 3;
        } else {
            valid.Include(chars[i].unicode());
        }
    }
    field->SetValidChars(valid);
}

Variant TPersaCustomExposer::ReadPropertyValue(TField* field, TObject* object)
{
    Variant value = PersaGetProperty(object, field->FieldName());
    // The last argument tells the direction: false for a value on its way to the field, true for
    // one on its way to the object.
    if (OnTranslate)
        OnTranslate(this, field, value, false);
    return value;
}

void TPersaCustomExposer::WritePropertyValue(TField* field, TObject* object, const Variant& value)
{
    Variant translated = value;
    if (OnTranslate)
        OnTranslate(this, field, translated, true);
    PersaSetProperty(object, field->FieldName(), translated);
}

bool TPersaCustomExposer::HandleFieldError(const Exception& e, TField* field, const Variant& value, bool write)
{
    // Must be called from within a catch block, because the caller throws again on false and
    // current_exception is used below. True means that a handler has dealt with the error and the
    // caller goes on.
    if (dynamic_cast<const EAbort*>(&e))
        return false;
    if (OnFieldError) {
        bool handled = false;
        OnFieldError(this, e, field, value, write, handled);
        return handled;
    }
    using namespace PersaPresentationMessages;
    EPersaError error(write ? Format(ERR_SCRITTURA_VALORE(), {VarToStr(value), field->DisplayName(), e.Message()})
                            : Format(ERR_LETTURA_VALORE(), {field->DisplayName(), e.Message()}));
    // Keeps the first exception attached to the new one, whose message names only the field and
    // the reason.
    error.SetOriginalException(std::current_exception());
    throw error;
}

void TPersaCustomExposer::LoadFieldValue(TField* field, uint8_t* slot, TObject* object)
{
    if (!object || !slot || !IsSlotted(field))
        return;
    Variant value;
    if (SameText(field->FieldName(), QStringLiteral("Self"))) {
        // The handle is made here if the object has none yet, and does not pass through
        // OnTranslate.
        value = Variant(ObjectToHandle(object));
    } else {
        try {
            value = ReadPropertyValue(field, object);
        } catch (const EAbort&) {
            throw;
        } catch (const Exception& e) {
            if (!HandleFieldError(e, field, Variant::Null(), false))
                throw;
            // A handled read error shows the field as empty and lets the rest of the record load.
            value = Variant::Null();
        }
    }
    const bool isNull = value.IsNull() || value.IsEmpty();
    switch (field->DataType()) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
        PutText(slot, field->DataSize(), field->Size(), isNull ? QString() : VarToStr(value));
        break;
    case TFieldType::ftInteger: {
        const TPropInfo* prop = PersaGetPropInfo(&object->ClassType(), field->FieldName());
        // A handle has 64 bits and would be cut in an integer field, so the wrong field type is
        // reported by name.
        if (prop && prop->Kind() == TTypeKind::tkClass)
            throw Exception(QStringLiteral("Exposer Field \"%1\" of wrong type: Expecting LargeInt Actual Integer")
                                .arg(field->FieldName()));
        int32_t number = 0;
        // A property read as text is an enumeration given by name, and its ordinal goes into the
        // slot. Null becomes 0 in the number types, so the slot alone does not tell the two apart.
        if (!isNull)
            number = IsText(value) ? EnumOrdinal(&object->ClassType(), field->FieldName(), value.ToString())
                                   : value.ToInteger();
        Put(slot, number);
        break;
    }
    case TFieldType::ftLargeint: {
        int64_t number = 0;
        if (!isNull)
            number = IsText(value) ? EnumOrdinal(&object->ClassType(), field->FieldName(), value.ToString())
                                   : value.ToInt64();
        Put(slot, number);
        break;
    }
    case TFieldType::ftBoolean:
        Put(slot, int16_t(!isNull && value.ToBoolean() ? 1 : 0));
        break;
    case TFieldType::ftFloat:
        Put(slot, isNull ? 0.0 : value.ToDouble());
        break;
    case TFieldType::ftBCD:
        // The raw scaled integer is stored, so money does not pass through floating point.
        // SaveFieldValue reads it back the same way.
        Put(slot, isNull ? Currency().Raw() : value.ToCurrency().Raw());
        break;
    case TFieldType::ftDate: {
        const double date = isNull ? 0.0 : value.ToDouble();
        // The slot counts whole days shifted by DateDelta, with 0 kept for no date. GetFieldData
        // reports that 0 as null.
        Put(slot, int32_t(date == 0 ? 0 : std::lround(date + DateDelta)));
        break;
    }
    case TFieldType::ftTime: {
        const double time = isNull ? 0.0 : value.ToDouble();
        // Milliseconds since midnight, so 0.5 becomes 43200000. Midnight itself is 0 and reads as
        // null.
        Put(slot, int32_t(time == 0 ? 0 : std::llround(time * MSecsPerDay)));
        break;
    }
    case TFieldType::ftDateTime: {
        const double stamp = isNull ? 0.0 : value.ToDouble();
        Put(slot, stamp == 0 ? 0.0 : DayNumberStamp(stamp));
        break;
    }
    default:
        break;
    }
}

void TPersaCustomExposer::SaveFieldValue(TField* field, const uint8_t* slot, TObject* object)
{
    // The reverse of LoadFieldValue, which has to use the same slot type for each field type.
    if (!object || !slot || !IsSlotted(field) || SameText(field->FieldName(), QStringLiteral("Self")))
        return;
    Variant value;
    switch (field->DataType()) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
        value = Variant(GetText(slot, field->Size()));
        break;
    case TFieldType::ftInteger:
        value = Variant(Get<int32_t>(slot));
        break;
    case TFieldType::ftLargeint: {
        // Object handles are shown, never written back into an object.
        const TPropInfo* prop = PersaGetPropInfo(&object->ClassType(), field->FieldName());
        if (!prop || prop->Kind() == TTypeKind::tkClass)
            return;
        value = Variant(Get<int64_t>(slot));
        break;
    }
    case TFieldType::ftBoolean:
        // A boolean goes back by the name of its value, in the way other enumerations are written.
        value = Variant(Get<int16_t>(slot) != 0 ? QStringLiteral("True") : QStringLiteral("False"));
        break;
    case TFieldType::ftFloat:
        value = Variant(Get<double>(slot));
        break;
    case TFieldType::ftBCD:
        value = Variant(Currency::FromRaw(Get<int64_t>(slot)));
        break;
    case TFieldType::ftDate: {
        const int32_t days = Get<int32_t>(slot);
        // An empty date is written as 0, which undoes the marker that LoadFieldValue uses.
        value = Variant::FromDateTime(days == 0 ? 0.0 : double(days - DateDelta));
        break;
    }
    case TFieldType::ftTime:
        value = Variant::FromDateTime(double(Get<int32_t>(slot)) / MSecsPerDay);
        break;
    case TFieldType::ftDateTime: {
        const double stamp = Get<double>(slot);
        value = Variant::FromDateTime(stamp == 0 ? 0.0 : StampToDateTime(stamp));
        break;
    }
    default:
        return;
    }
    try {
        WritePropertyValue(field, object, value);
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        // A handler that claims the error makes the edit go on without the value; the object keeps
        // its old one.
        if (!HandleFieldError(e, field, value, true))
            throw;
    }
}

bool TPersaCustomExposer::GetFieldData(TField* field, void* buffer) const
{
    if (field->FieldKind() == TFieldKind::fkData && field->IsBlob() && !buffer) {
        // A blob has no slot: it holds a value when its attribute is not
        // empty (a memo with text is no null to a copy or an export).
        std::unique_ptr<TStream> stream =
            const_cast<TPersaCustomExposer*>(this)->CreateBlobStream(field, TBlobStreamMode::bmRead);
        return stream && stream->Size() > 0;
    }
    if (!IsSlotted(field))
        return TDataSet::GetFieldData(field, buffer);
    TRecordBuffer record = GetActiveRecordBuffer();
    const uint8_t* slot = FieldSlot(field, record);
    // No record or no slot means no value, and the field then shows as null.
    if (!slot)
        return false;
    // A null buffer asks only whether there is a value. The answer is worked out below in both
    // cases.
    if (buffer)
        std::memcpy(buffer, slot, std::size_t(field->DataSize()));
    // A zero date or time is null, also to the question whether it is.
    switch (field->DataType()) {
    case TFieldType::ftDate:
    case TFieldType::ftTime:
        return Get<int32_t>(slot) != 0;
    case TFieldType::ftDateTime:
        return Get<double>(slot) != 0;
    default:
        break;
    }
    // The other types show as filled as soon as there is a record, a number 0 or an empty text
    // included.
    return InEditStates(State()) || const_cast<TPersaCustomExposer*>(this)->RecordCount() > 0;
}

bool TPersaCustomExposer::GetFieldData(int fieldNo, void* buffer) const
{
    TField* field = Fields().FieldByNumber(fieldNo);
    return field ? GetFieldData(field, buffer) : false;
}

TRecordBuffer TPersaCustomExposer::GetActiveRecordBuffer() const
{
    // While filtering, the field values must come from the candidate record that GetRecord is
    // testing and not from the active one.
    if (State() == TDataSetState::dsFilter)
        return FFilterBuffer;
    return TDataSet::GetActiveRecordBuffer();
}

int TPersaCustomExposer::GetFieldStrings(TField* field, TStrings& strings)
{
    // Fills the list with the choices of an enumeration field and returns the place of its present
    // value. A field of another kind clears the list and gives -1.
    if (!field)
        return -1;
    const TPropInfo* prop = PersaGetPropInfo(ObjectClass(), field->FieldName());
    if (!prop || prop->Kind() != TTypeKind::tkEnumeration) {
        strings.Clear();
        return -1;
    }
    PersaGetEnumNames(prop->PropType(), strings);
    if (OnTranslate)
        for (int i = 0; i < strings.Count(); ++i) {
            Variant value(strings.Strings(i));
            // Translated in the direction used for loading the field, so the lookup at the end
            // compares like with like.
            OnTranslate(this, field, value, false);
            strings.SetStrings(i, VarToStr(value));
        }
    return strings.IndexOf(field->AsString());
}

// ---------------------------------------------------------------------------
// Navigation, bookmarks and searching

int TPersaCustomExposer::GetRecordCount() const
{
    return const_cast<TPersaCustomExposer*>(this)->ObjectCount();
}

void TPersaCustomExposer::InternalLast()
{
    // One past the last record, so that the next step backwards lands on the last one.
    FRecNo = RecordCount() + 1;
}

TGetResult TPersaCustomExposer::InternalGetRecord(TRecordBuffer buffer, TGetMode mode, bool)
{
    // The cursor is moved first and judged afterwards. With 3 records a step on from 3 gives 4 and
    // end of file; it rests at 4, and a step back finds 3. At the beginning it rests at 0, from
    // where a step on finds 1.
    if (mode == TGetMode::gmNext)
        ++FRecNo;
    else if (mode == TGetMode::gmPrior)
        --FRecNo;
    const int count = RecordCount();
    TGetResult result = TGetResult::grOK;
    if (FRecNo < 1) {
        FRecNo = 0;
        result = TGetResult::grBOF;
    } else if (FRecNo > count) {
        FRecNo = count > 0 ? count + 1 : 0;
        result = TGetResult::grEOF;
    } else if (State() == TDataSetState::dsInsert && count == 1) {
        // The single record counted is the one being inserted, so it has no neighbours: only the
        // current record can be read, and a step either way reports the end or the beginning.
        result = mode == TGetMode::gmCurrent ? TGetResult::grOK
                 : mode == TGetMode::gmNext  ? TGetResult::grEOF
                                             : TGetResult::grBOF;
    }
    // Also called when no record was found, and then leaves the buffer empty and not with old
    // values.
    LoadRecord(FRecNo, buffer);
    return result;
}

TGetResult TPersaCustomExposer::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck)
{
    if (!Filtered() || !OnFilterRecord())
        return InternalGetRecord(buffer, mode, doCheck);
    // In this state GetActiveRecordBuffer hands out FFilterBuffer, so the handler reads the fields
    // of the record under test.
    const TDataSetState saved = SetTempState(TDataSetState::dsFilter);
    TRecordBuffer savedBuffer = FFilterBuffer;
    TGetResult result;
    try {
        for (;;) {
            result = InternalGetRecord(buffer, mode, doCheck);
            if (result != TGetResult::grOK)
                break;
            FFilterBuffer = buffer;
            bool accept = true;
            OnFilterRecord()(this, accept);
            if (accept)
                break;
            // A rejected current record would be fetched again for ever, so the search goes on
            // forwards from it.
            if (mode == TGetMode::gmCurrent)
                mode = TGetMode::gmNext;
        }
    } catch (...) {
        // Buffer and state are put back on both ways out, so that a filter running inside another
        // one does not disturb it.
        FFilterBuffer = savedBuffer;
        RestoreState(saved);
        throw;
    }
    FFilterBuffer = savedBuffer;
    RestoreState(saved);
    return result;
}

int TPersaCustomExposer::GetNextRecords()
{
    PersaBeginBusy(this);
    int result;
    try {
        result = TDataSet::GetNextRecords();
    } catch (...) {
        // The end is reported on failure too, or the count of the busy hook would stay up.
        PersaEndBusy(this);
        throw;
    }
    PersaEndBusy(this);
    return result;
}

int TPersaCustomExposer::GetRecNo() const
{
    if (State() == TDataSetState::dsFilter && FFilterBuffer)
        return RecInfoRecNo(FFilterBuffer);
    if (FIsOpen && !IsEmpty() && ActiveBuffer())
        return std::max(RecInfoRecNo(ActiveBuffer()), 0);
    // Elsewhere the number is read from the active buffer, since FRecNo wanders while the ring of
    // buffers is filled. Here nothing is open or active and 0 says so; -1 in a buffer shows as 0
    // too.
    return 0;
}

void TPersaCustomExposer::SetRecNo(int value)
{
    CheckBrowseMode();
    if (value == FRecNo)
        return;
    DoBeforeScroll();
    FRecNo = value;
    Resync(TResyncMode{TResyncModeItem::rmCenter});
    DoAfterScroll();
}

void TPersaCustomExposer::MoveToRecNo(int recNo)
{
    if (recNo <= 0)
        return;
    FRecNo = recNo;
    if (TRecordBuffer buffer = ActiveBuffer()) {
        // The active buffer is given the number and handle of the target along with the cursor, so
        // both name the same record when Resync reads around it.
        TPersaBookmark bookmark;
        bookmark.RecNo = recNo;
        bookmark.Instance = ObjectToHandle(Objects(recNo - 1));
        SetBookmarkOf(buffer, bookmark);
        SetRecInfoRecNo(buffer, recNo);
    }
    Resync(TResyncMode{TResyncModeItem::rmExact, TResyncModeItem::rmCenter});
    DoAfterScroll();
}

void TPersaCustomExposer::UpdateBookmark(TPersaBookmark& bookmark) const
{
    auto* self = const_cast<TPersaCustomExposer*>(this);
    const int count = self->RecordCount();
    // The object being removed is treated as gone although its handle may still be alive.
    // Otherwise the refill during a delete would return to it.
    if (count > 0 && bookmark.Instance != 0 && bookmark.Instance != FRemovedObject) {
        // The usual case: the object still stands where the bookmark says, and no search is
        // needed. An object without a handle cannot be the one sought, so only an existing handle
        // is asked for.
        if (bookmark.RecNo >= 1 && bookmark.RecNo <= count
            && ExistingObjectHandle(self->Objects(bookmark.RecNo - 1)) == bookmark.Instance)
            return;
        TObject* object = FindObjectByHandle(bookmark.Instance);
        // Found elsewhere, the number is corrected. An object that is alive but no longer in the
        // view gives -1 from the search and so 0 here.
        bookmark.RecNo = object ? self->Accessor()->IndexOfInstance(object) + 1 : 0;
        return;
    }
    bookmark.RecNo = -1;
    bookmark.Instance = 0;
}

bool TPersaCustomExposer::BookmarkValid(const TBookmark& bookmark) const
{
    TPersaBookmark bm = ReadBookmark(bookmark);
    UpdateBookmark(bm);
    // Both 0, not in the view, and -1, nothing to name, count as invalid.
    return bm.RecNo > 0;
}

int TPersaCustomExposer::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) const
{
    if (bookmark1.isEmpty() || bookmark2.isEmpty())
        return 0;
    TPersaBookmark b1 = ReadBookmark(bookmark1);
    TPersaBookmark b2 = ReadBookmark(bookmark2);
    // Both are brought up to date first, so the comparison follows the present order and not the
    // order at the time they were made.
    UpdateBookmark(b1);
    UpdateBookmark(b2);
    return b1.RecNo < b2.RecNo ? -1 : b1.RecNo > b2.RecNo ? 1 : 0;
}

void TPersaCustomExposer::InternalGotoBookmark(const TBookmark& bookmark)
{
    TPersaBookmark bm = ReadBookmark(bookmark);
    UpdateBookmark(bm);
    // A bookmark whose object is gone leaves the cursor where it is.
    if (bm.RecNo >= 1 && bm.RecNo <= RecordCount())
        FRecNo = bm.RecNo;
}

void TPersaCustomExposer::InternalSetToRecord(TRecordBuffer buffer)
{
    TBookmark data;
    GetBookmarkData(buffer, data);
    InternalGotoBookmark(data);
}

bool TPersaCustomExposer::LocateObject(const QString& keyFields, const Variant& keyValues, TLocateOptions options)
{
    if (!GetSubject())
        return false;
    TPersaCompareOptions compare;
    if (options.Contains(TLocateOption::loCaseInsensitive))
        compare.Include(TPersaCompareOption::coCaseInsensitive);
    if (options.Contains(TLocateOption::loPartialKey))
        compare.Include(TPersaCompareOption::coPartial);
    const int index = Accessor()->FindObject(keyFields, keyValues, compare);
    // Nothing found leaves the cursor alone. A hit moves it to the record number, one above the
    // index.
    if (index < 0)
        return false;
    MoveToRecNo(index + 1);
    return true;
}

bool TPersaCustomExposer::Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    DoBeforeScroll();
    return LocateObject(keyFields, keyValues, options);
}

Variant TPersaCustomExposer::Lookup(const QString& keyFields, const Variant& keyValues, const QString& resultFields)
{
    CheckBrowseMode();
    // The result is read from the record found, so the cursor stands on that record afterwards.
    if (!LocateObject(keyFields, keyValues, {}))
        return Variant::Null();
    return FieldValues(resultFields);
}

int TPersaCustomExposer::IndexOfObject(TObject* object)
{
    return Accessor()->IndexOfObject(object);
}

bool TPersaCustomExposer::GotoObject(TObject* object)
{
    bool found = false;
    if (Active()) {
        const int index = IndexOfObject(object);
        if (index != -1) {
            MoveToRecNo(index + 1);
            found = true;
        } else {
            // An object that is not shown sends the cursor before the first record ahead of the
            // refresh.
            FRecNo = 0;
        }
        Refresh();
    }
    return found;
}

void TPersaCustomExposer::DoBeforeRefresh()
{
    // Loads the active buffer from the object that has its record number now, so the refresh
    // starts from a bookmark that matches the content.
    if (FIsOpen && ActiveBuffer() && !IsEmpty())
        LoadRecord(RecNo(), ActiveBuffer());
    TDataSet::DoBeforeRefresh();
}

void TPersaCustomExposer::InternalRefresh()
{
    // With no records nothing would overwrite the first buffer, and the values of a vanished
    // record would stay visible.
    if (RecordCount() == 0 && BufferCount() > 0 && Buffer(0))
        ClearRecord(Buffer(0));
}

void TPersaCustomExposer::SetFiltered(bool value)
{
    if (!Active()) {
        SetFilteredFlag(value);
        return;
    }
    // A pending edit is settled before the filter changes, since the record may be filtered out
    // afterwards.
    CheckBrowseMode();
    if (value == Filtered())
        return;
    SetFilteredFlag(value);
    // Switched off, every record is shown again and the current one stays.
    if (value)
        First();
    else
        Refresh();
}

void TPersaCustomExposer::DataEvent(TDataEvent event, intptr_t info)
{
    TDataSet::DataEvent(event, info);
}

void TPersaCustomExposer::RefreshCurrentObject()
{
    if (auto* object = AsPersistent(CurrentObject()))
        object->Refresh();
}

void TPersaCustomExposer::RefreshData()
{
    Accessor()->Refresh();
}

void TPersaCustomExposer::RefreshDataView()
{
    Accessor()->RefreshView();
}

void TPersaCustomExposer::DisableChanges()
{
    // Changes arrive by two ways, from the accessor for the content and from the notifier for
    // single objects. Both are shut, and each call needs its EnableChanges.
    Accessor()->DisableChanges();
    if (FNotifier)
        FNotifier->Disable();
}

void TPersaCustomExposer::EnableChanges()
{
    Accessor()->EnableChanges();
    if (FNotifier)
        FNotifier->Enable();
}

bool TPersaCustomExposer::ChangesDisabled()
{
    return Accessor()->ChangesDisabled() && FNotifier && FNotifier->Disabled();
}

// ---------------------------------------------------------------------------
// Editing, storing and the revert buffer

bool TPersaCustomExposer::GetCanModify() const
{
    return TDataSet::GetCanModify() && HasSubject() && !FReadOnly;
}

TPersaRecordBuffer* TPersaCustomExposer::EditBuffer()
{
    // Made with the first edited field and without an owner; InternalPost hands it over to the
    // content buffer.
    if (!FRecordBuffer)
        FRecordBuffer = std::make_unique<TPersaRecordBuffer>(CurrentObject(), nullptr);
    return FRecordBuffer.get();
}

TPersaContentBuffer* TPersaCustomExposer::ContentBuffer()
{
    // Takes over the setting for automatic storing as it is now. SetOptions refuses changes while
    // this buffer exists, so the two cannot drift apart.
    if (!FContentBuffer)
        FContentBuffer = std::make_unique<TPersaContentBuffer>(FOptions.Contains(TPersaExposerOption::eoAutoApply));
    return FContentBuffer.get();
}

void TPersaCustomExposer::SetFieldData(TField* field, const void* buffer)
{
    if (!IsSlotted(field)) {
        TDataSet::SetFieldData(field, buffer);
        return;
    }
    TRecordBuffer record = GetActiveRecordBuffer();
    uint8_t* slot = FieldSlot(field, record);
    if (!slot)
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), this);
    // The slot is filled before the value goes to the object, because SaveField reads it from
    // there. Null is written as zeros.
    if (buffer)
        std::memcpy(slot, buffer, std::size_t(field->DataSize()));
    else
        std::memset(slot, 0, std::size_t(field->DataSize()));
    // In these states the buffer is all that changes. A field set while another is being posted
    // also stops after its slot, which keeps handlers from starting a chain of posts.
    const TDataSetState state = State();
    if (state == TDataSetState::dsCalcFields || state == TDataSetState::dsFilter || state == TDataSetState::dsNewValue
        || state == TDataSetState::dsInternalCalc || FInSetFieldData)
        return;
    FInSetFieldData = true;
    try {
        PostField(field);
    } catch (...) {
        FInSetFieldData = false;
        throw;
    }
    FInSetFieldData = false;
    DataEvent(TDataEvent::deFieldChange, reinterpret_cast<intptr_t>(field));
}

void TPersaCustomExposer::PostField(TField* field)
{
    if (!IsSlotted(field))
        return;
    // Before the record has its object (a whole record being added) the
    // slot keeps the value until the object exists.
    if (!CurrentObject())
        return;
    DoBeforePostField(field);
    SaveField(field);
    // Read every field back: values the object derives show at once.
    TRecordBuffer buffer = ActiveBuffer();
    // A picture of the slots before they are read again, to tell which other fields the new value
    // has altered.
    QByteArray before(reinterpret_cast<const char*>(buffer), FRecordSize);
    ObjectToRecord(CurrentObject(), buffer);
    for (TField* other : Fields()) {
        const uint8_t* slot = FieldSlot(other, buffer);
        // The posted field is left out because SetFieldData announces it itself.
        if (other == field || !slot)
            continue;
        const int offset = int(slot - buffer);
        if (std::memcmp(before.constData() + offset, slot, std::size_t(other->DataSize())) != 0)
            TDataSet::DataEvent(TDataEvent::deFieldChange, reinterpret_cast<intptr_t>(other));
    }
    DoAfterPostField(field);
}

void TPersaCustomExposer::SaveField(TField* field)
{
    TObject* object = CurrentObject();
    uint8_t* slot = FieldSlot(field, ActiveBuffer());
    if (const int length = CutTextLength(field, object)) {
        // The field shows the first Size characters of a longer text: the
        // same characters set again change nothing; other text would
        // replace the whole one, its hidden part too, unseen. Refused, the
        // field shows the object's text again; emptying the field is the
        // way to replace the whole text.
        QByteArray loaded(field->DataSize(), '\0');
        LoadFieldValue(field, reinterpret_cast<uint8_t*>(loaded.data()), object);
        // The unchanged visible part is no edit: nothing is remembered and the object is not
        // touched.
        if (std::memcmp(loaded.constData(), slot, std::size_t(field->DataSize())) == 0)
            return;
        if (!emptyText(slot)) {
            // The slot is put right before the error is raised, so the field does not go on
            // showing a text that was refused.
            std::memcpy(slot, loaded.constData(), std::size_t(field->DataSize()));
            raiseChangeOfCutText(field, length);
        }
    }
    // Has to come before the write, since it remembers the value the object still has.
    EditBuffer()->RegisterField(field);
    SaveFieldValue(field, slot, object);
}

void TPersaCustomExposer::DoBeforePostField(TField* field)
{
    if (BeforePostField)
        BeforePostField(this, field);
}

void TPersaCustomExposer::DoAfterPostField(TField* field)
{
    if (AfterPostField)
        AfterPostField(this, field);
}

void TPersaCustomExposer::LoadFields()
{
    TRecordBuffer buffer = ActiveBuffer();
    if (!buffer)
        return;
    ObjectToRecord(CurrentObject(), buffer);
    for (TField* field : Fields())
        if (FieldSlot(field, buffer))
            TDataSet::DataEvent(TDataEvent::deFieldChange, reinterpret_cast<intptr_t>(field));
}

void TPersaCustomExposer::AssignFieldValue(TField* field, const Variant& value)
{
    // Writes the property directly, without slot or edit buffer, and then loads the slots again so
    // that the fields show the outcome.
    if (TObject* object = CurrentObject())
        WritePropertyValue(field, object, value);
    LoadFields();
}

void TPersaCustomExposer::MarkFieldModified(TField* field)
{
    if (auto* blob = dynamic_cast<TBlobField*>(field))
        blob->SetModified(true);
    DataEvent(TDataEvent::deFieldChange, reinterpret_cast<intptr_t>(field));
}

std::unique_ptr<TStream> TPersaCustomExposer::CreateBlobStream(TField* field, TBlobStreamMode mode)
{
    return std::make_unique<TPersaBlobStream>(field, mode);
}

TObject* TPersaCustomExposer::CreateObject()
{
    return DoCreateObject();
}

TObject* TPersaCustomExposer::DoCreateObject()
{
    TObject* object = nullptr;
    // Tells who made the object. A plain object supplied by the handler stays the handler's and is
    // not deleted on failure or cancel.
    FNewObjectMadeHere = false;
    if (OnCreateObject)
        OnCreateObject(this, object);
    if (!object) {
        object = Accessor()->CreateObject();
        FNewObjectMadeHere = true;
    }
    if (AfterCreateObject)
        AfterCreateObject(this, object);
    return object;
}

void TPersaCustomExposer::DoBeforeInsert()
{
    // In object mode the subject is the one record there can be, so the insert is abandoned
    // silently through Abort.
    if (Mode() == TPersaAccessMode::amObject)
        Abort();
    TDataSet::DoBeforeInsert();
}

void TPersaCustomExposer::InternalInsert()
{
    FRemovedObject = 0;
    TRecordBuffer buffer = ActiveBuffer();
    // The flag on the buffer tells Append from Insert and has to be read before the buffer is
    // filled anew.
    const bool append = GetBookmarkFlag(buffer) == TBookmarkFlag::bfEOF;
    TObject* object = CreateNewObject(buffer, append);
    FNewObject = ObjectToHandle(object);
}

TObject* TPersaCustomExposer::CreateNewObject(TRecordBuffer buffer, bool append)
{
    // Making the object and adding it to the content notify its holder; the
    // data set is making that change itself and must not follow it (it would
    // refill its buffers around the record being inserted).
    DisableChanges();
    struct TEnableChanges
    {
        TPersaCustomExposer* Exposer;
        // A destructor opens the notices again on each way out, by return or by exception.
        ~TEnableChanges() { Exposer->EnableChanges(); }
    } enable{this};
    TObject* object = CreateObject();
    try {
        if (FOptions.Contains(TPersaExposerOption::eoDeferInsert)) {
            // With deferred insertion the object is only shown. It joins the content in
            // InternalPost or InternalAddRecord, so a cancel need not remove it.
            ObjectToRecord(object, buffer);
        } else {
            AddNewObject(buffer, object, append);
        }
    } catch (...) {
        // Nobody else knows the object yet. A persistent one gives up the reference it was made
        // with; a plain one is deleted only if this exposer made it.
        if (auto* persistent = AsPersistent(object))
            TPersaObject::Free(persistent);
        else if (FNewObjectMadeHere)
            delete object;
        FNewObjectMadeHere = false;
        throw;
    }
    return object;
}

void TPersaCustomExposer::AddNewObject(TRecordBuffer buffer, TObject* object, bool append)
{
    DisableChanges();
    try {
        UpdateCursorPos();
        const int count = RecordCount();
        const TPersaBookmark bookmark = BookmarkOf(buffer);
        int index = -1;
        // Appends when asked to, when there is nothing to insert before, or when cursor or
        // bookmark name no record. Otherwise the object takes the place of the bookmarked record
        // and pushes it back.
        if (append || count == 0 || FRecNo > count || bookmark.RecNo < 1) {
            index = Accessor()->AddObject(object);
            // InternalInsertObject sets the cursor itself; after an append it is done here.
            if (index >= 0)
                FRecNo = index + 1;
        } else {
            index = InternalInsertObject(bookmark.RecNo, object);
        }
        if (index < 0)
            throw EPersaError(QStringLiteral("Classe %1 non valida. Attesa %2").arg(ClassNameOf(object), ObjectClassName()));
    } catch (...) {
        EnableChanges();
        throw;
    }
    EnableChanges();
    // The content holds the object now.
    if (auto* persistent = AsPersistent(object))
        persistent->Release();
    // Sets the handle but not the record number, so the complete bookmark is written afterwards
    // from the cursor.
    ObjectToRecord(object, buffer);
    TPersaBookmark bookmark;
    bookmark.RecNo = FRecNo;
    bookmark.Instance = ObjectToHandle(object);
    SetBookmarkOf(buffer, bookmark);
    SetRecInfoRecNo(buffer, FRecNo);
    SetBookmarkFlag(buffer, TBookmarkFlag::bfInserted);
    CursorPosChanged();
}

void TPersaCustomExposer::InternalAddRecord(TRecordBuffer buffer, bool append)
{
    // The values were set before the object existed: they go into it once
    // it does, and the whole record is posted at once.
    const QByteArray values(reinterpret_cast<const char*>(buffer), FRecordSize);
    TObject* object = CreateNewObject(buffer, append);
    FNewObject = ObjectToHandle(object);
    try {
        std::memcpy(buffer, values.constData(), std::size_t(FRecordSize));
        // Every slot is written and not just the changed ones, as the object holds nothing but its
        // defaults.
        RecordToObject(object, buffer, false);
        if (FOptions.Contains(TPersaExposerOption::eoDeferInsert))
            AddNewObject(buffer, object, append);
        if (Mode() == TPersaAccessMode::amContent) {
            if (IsRemembering())
                ContentBuffer()->RegisterAsInserted(object);
            FContentChanged = true;
        }
        StoreObject(object, false);
    } catch (...) {
        DropNewObject();
        throw;
    }
    SetRecInfoRecNo(buffer, FRecNo);
    DropNewObject();
}

int TPersaCustomExposer::InternalInsertObject(int recNo, TObject* object)
{
    const int index = recNo - 1;
    // Record 0 has no place to insert at; the negative index doubles as the sign of refusal.
    if (index < 0)
        return index;
    const int result = Accessor()->InsertObject(index, object);
    // The cursor follows the index returned, which can differ from the one asked for when the view
    // is sorted.
    if (result != -1)
        FRecNo = result + 1;
    return result;
}

int TPersaCustomExposer::InternalRemoveObject(TObject* object)
{
    TPersaAccessor* accessor = Accessor();
    // Taken first: removing may free an object that its list owns.
    FRemovedObject = ExistingObjectHandle(object);
    // The callers refresh or resync by themselves, so the notice of the accessor would only do
    // that work in the middle of theirs.
    accessor->DisableChanges();
    int index;
    try {
        index = accessor->RemoveObject(object);
    } catch (...) {
        accessor->EnableChanges();
        throw;
    }
    accessor->EnableChanges();
    return index;
}

void TPersaCustomExposer::InternalReleaseObject(TObject* object)
{
    Accessor()->ReleaseObject(object);
}

void TPersaCustomExposer::ReleaseObject(TObject* object)
{
    InternalReleaseObject(object);
}

void TPersaCustomExposer::RecordToObject(TObject* object, TRecordBuffer buffer, bool changedOnly)
{
    if (!object)
        return;
    QByteArray loaded;
    std::vector<std::pair<TField*, uint8_t*>> changed;
    for (TField* field : Fields()) {
        uint8_t* slot = FieldSlot(field, buffer);
        if (!slot)
            continue;
        if (changedOnly) {
            // Only what the record changed goes back: a value shown cut to
            // the field's size stays whole in the object.
            loaded.fill('\0', field->DataSize());
            // A value that cannot be read counts as changed, so that the edit still reaches the
            // object.
            bool same = false;
            try {
                LoadFieldValue(field, reinterpret_cast<uint8_t*>(loaded.data()), object);
                same = std::memcmp(loaded.constData(), slot, std::size_t(field->DataSize())) == 0;
            } catch (const EAbort&) {
                throw;
            } catch (const Exception&) {
                same = false;
            }
            if (same)
                continue;
            if (const int length = CutTextLength(field, object); length && !emptyText(slot))
                raiseChangeOfCutText(field, length);
        }
        // Changes are gathered first and written afterwards. A refusal on the third field thus
        // leaves the first two unwritten as well.
        changed.emplace_back(field, slot);
    }
    // Nothing goes into the object before every change was found taken.
    for (const auto& [field, slot] : changed)
        SaveFieldValue(field, slot, object);
}

int TPersaCustomExposer::CutTextLength(TField* field, TObject* object)
{
    if (!object || (field->DataType() != TFieldType::ftString && field->DataType() != TFieldType::ftWideString))
        return 0;
    if (field->Size() <= 0 || SameText(field->FieldName(), QStringLiteral("Self")))
        return 0;
    qsizetype length = 0;
    try {
        length = VarToStr(ReadPropertyValue(field, object)).size();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception&) {
        // A text that cannot be read is not treated as cut; the error will show where the field
        // itself is loaded or saved.
        return 0;
    }
    // Returns the full length when text is hidden and 0 otherwise. With a size of 10, a text of 25
    // characters gives 25 and one of 10 gives 0.
    return length > field->Size() ? int(length) : 0;
}

void TPersaCustomExposer::StoreObject(TObject* object, bool force)
{
    // Without automatic storing the object waits for ApplyChanges, unless the caller forces it.
    if (!force && !FOptions.Contains(TPersaExposerOption::eoAutoApply))
        return;
    auto* persistent = AsPersistent(object);
    if (!persistent || !persistent->CanStore())
        return;
    persistent->Store(TPersaConflictAction::caFail);
    // Storing can change the object, so the buffer is loaded again to show what it holds now.
    if (ActiveBuffer() && InEditStates(State()))
        ObjectToRecord(object, ActiveBuffer());
}

void TPersaCustomExposer::InternalPost()
{
    TDataSet::InternalPost();
    const bool inserting = State() == TDataSetState::dsInsert;
    TObject* object = CurrentObject();
    // When editing, only altered slots go back; a new object gets them all.
    RecordToObject(object, ActiveBuffer(), !inserting);
    bool handedOver = false;
    if (Mode() == TPersaAccessMode::amContent) {
        if (IsRemembering()) {
            if (!inserting && FRecordBuffer) {
                // The earlier values move on to the content buffer, from where Revert can restore
                // them after this post. The edit buffer is then empty for the next edit.
                ContentBuffer()->AddRecordBuffer(FRecordBuffer.release());
                handedOver = true;
            }
            ContentBuffer()->RegisterAsModified(object, State());
        }
        FContentChanged = true;
    }
    if (!handedOver)
        FRecordBuffer.reset();
    if (inserting && FOptions.Contains(TPersaExposerOption::eoDeferInsert) && FNewObject != 0) {
        // The deferred object joins the content here, with its values in place, so that sorting
        // and limit judge the final record.
        AddNewObject(ActiveBuffer(), object, false);
    }
    if (inserting)
        DropNewObject();
    StoreObject(object, false);
    // A changed key can move the record or drop it from the view. The cursor follows it when a
    // place is returned and stays otherwise.
    const int index = Accessor()->RepositionObject(object);
    if (index >= 0)
        FRecNo = index + 1;
}

void TPersaCustomExposer::DoBeforeCancel()
{
    TDataSet::DoBeforeCancel();
    // Done before the base class cancels, while the record and its slots are still the edited
    // ones.
    UndoPendingChanges();
}

void TPersaCustomExposer::UndoPendingChanges()
{
    // Details go first, because their objects belong to the record whose changes are taken back
    // next.
    for (TPersaCustomExposer* detail : DetailExposers())
        if (detail->FIsOpen)
            detail->UndoPendingChanges();
    if (FRecordBuffer)
        UndoRecordBuffer();
}

void TPersaCustomExposer::UndoRecordBuffer()
{
    // Moved out of the member first, so that IsChanged and nested calls no longer see the edit
    // while it is being undone.
    std::unique_ptr<TPersaRecordBuffer> buffer = std::move(FRecordBuffer);
    buffer->UndoChanges(true);
}

void TPersaCustomExposer::InternalCancel()
{
    if (State() == TDataSetState::dsInsert && FNewObject != 0) {
        // Looked up by handle, since the object may have been freed by a handler in the meantime.
        TObject* object = FindObjectByHandle(FNewObject);
        // Read before DropNewObject clears it.
        const bool madeHere = FNewObjectMadeHere;
        DropNewObject();
        if (object) {
            const int64_t handle = ObjectToHandle(object);
            if (!FOptions.Contains(TPersaExposerOption::eoDeferInsert)) {
                // Read before the removal, which refills or clears what the buffer says.
                const int recNo = BookmarkOf(ActiveBuffer()).RecNo;
                {
                    // The block ends the hold before the lookup by handle below, so a persistent
                    // object that nobody else needs is gone by then.
                    TExtraReference hold(object);
                    InternalRemoveObject(object);
                }
                FRecNo = recNo < 0 ? RecordCount() : recNo;
            } else if (auto* persistent = AsPersistent(object)) {
                // A deferred object never joined the content, so the reference from its creation
                // is all that has to be given up.
                TPersaObject::Free(persistent);
            }
            // A plain object made for the insert belongs to nobody else; a
            // list that owned it may have freed it already.
            if (madeHere)
                if (TObject* alive = FindObjectByHandle(handle); alive && !AsPersistent(alive))
                    delete alive;
        }
        FRemovedObject = 0;
    }
    if (ObjectCount() == 0 && ActiveBuffer())
        ClearRecord(ActiveBuffer());
}

bool TPersaCustomExposer::CanDisposeContent()
{
    if (!FOptions.Contains(TPersaExposerOption::eoNotDisposeReferences) || Mode() != TPersaAccessMode::amContent)
        return true;
    auto* subject = AsPersistent(GetSubject());
    if (!subject)
        return true;
    // Referenced objects belong elsewhere. With the option set, deleting from such a container
    // takes them out and leaves them in store.
    return !dynamic_cast<TPersaReferences*>(subject->FindContainer(Accessor()->ContainerName()));
}

void TPersaCustomExposer::DisposeObject(TObject* object)
{
    // Without automatic storing the disposal waits in the content buffer and is done by
    // ApplyChanges.
    if (!FOptions.Contains(TPersaExposerOption::eoAutoApply))
        return;
    auto* persistent = AsPersistent(object);
    if (persistent && CanDisposeContent() && persistent->CanDispose())
        persistent->Dispose(TPersaConflictAction::caFail);
}

void TPersaCustomExposer::InternalDelete()
{
    TObject* object = CurrentObject();
    if (Mode() == TPersaAccessMode::amContent) {
        // Remembered before disposal and removal, while the object, its values and its record
        // number are still intact.
        if (IsRemembering())
            ContentBuffer()->RegisterAsDeleted(object, FRecNo, CanDisposeContent());
        FContentChanged = true;
    }
    {
        // Keeps the object alive until both steps are done; the content may have held the last
        // reference.
        TExtraReference hold(object);
        DeletingCurrentObject = true;
        try {
            // Disposed of first and removed second, so a failing disposal leaves the record in the
            // content.
            DisposeObject(object);
            InternalRemoveObject(object);
        } catch (...) {
            DeletingCurrentObject = false;
            throw;
        }
        DeletingCurrentObject = false;
    }
    if (ActiveBuffer())
        ClearRecord(ActiveBuffer());
    // After the last of 5 records is deleted, the cursor moves from 5 to 4.
    if (FRecNo > RecordCount())
        FRecNo = RecordCount();
}

void TPersaCustomExposer::DoAfterDelete()
{
    // Until here the handle kept bookmarks from finding the removed object while the buffers were
    // refilled.
    FRemovedObject = 0;
    TDataSet::DoAfterDelete();
}

int TPersaCustomExposer::AddObject(TObject* object)
{
    const int index = Accessor()->AddObject(object);
    // A refused object is neither remembered nor counted as a change.
    if (index == -1)
        return -1;
    FRecNo = index + 1;
    GotoObject(object);
    if (IsRemembering())
        ContentBuffer()->RegisterAsInserted(object);
    FContentChanged = true;
    return index;
}

void TPersaCustomExposer::InsertObject(TObject* object)
{
    // Uses the record number of the active record. With none it is 0, the insertion is refused,
    // and nothing is remembered.
    if (InternalInsertObject(RecNo(), object) == -1 || RecNo() < 1)
        return;
    GotoObject(object);
    if (IsRemembering())
        ContentBuffer()->RegisterAsInserted(object);
    FContentChanged = true;
}

int TPersaCustomExposer::RemoveObject(TObject* object)
{
    // Needed because the object is still remembered after the content has let go of it.
    TExtraReference hold(object);
    int index = -1;
    try {
        index = InternalRemoveObject(object);
        if (index >= 0 && Mode() == TPersaAccessMode::amContent) {
            if (IsRemembering())
                ContentBuffer()->RegisterAsDeleted(object, index + 1, false);
            FContentChanged = true;
            if (Active())
                Refresh();
        }
    } catch (...) {
        FRemovedObject = 0;
        throw;
    }
    FRemovedObject = 0;
    return index;
}

void TPersaCustomExposer::DeleteObject(int index)
{
    RemoveObject(Objects(index));
}

void TPersaCustomExposer::Remove()
{
    if (Mode() == TPersaAccessMode::amContent)
        if (auto* subject = AsPersistent(GetSubject()))
            if (dynamic_cast<TPersaReferences*>(subject->FindContainer(Accessor()->ContainerName()))) {
                RemoveObject(CurrentObject());
                return;
            }
    Delete();
}

void TPersaCustomExposer::Clear()
{
    // An edit in progress is taken back first, because its object is about to leave the content.
    Cancel();
    Accessor()->Clear();
    Refresh();
}

void TPersaCustomExposer::Remember()
{
    // Details remember too, so that one Revert covers the whole tree.
    for (TPersaCustomExposer* detail : DetailExposers())
        detail->Remember();
    FSaveRevertBuffer = true;
}

void TPersaCustomExposer::Revert()
{
    // Details are reverted while their subjects still exist; the steps below may remove those
    // objects.
    for (TPersaCustomExposer* detail : DetailExposers())
        if (detail->FIsOpen)
            detail->Revert();
    if (Active())
        Cancel();
    if (Mode() == TPersaAccessMode::amContent) {
        if (FContentBuffer) {
            // Moved into a local variable, so that it is freed even when reverting fails and
            // nothing recorded meanwhile lands in the list being walked.
            std::unique_ptr<TPersaContentBuffer> buffer = std::move(FContentBuffer);
            DisableControls();
            try {
                buffer->RevertChanges(this);
            } catch (...) {
                EnableControls();
                throw;
            }
            EnableControls();
            FContentChanged = false;
            if (Active())
                Refresh();
        }
    } else {
        // In object mode no content was remembered; the pending edit was cancelled above and the
        // record is read again.
        RefreshDataView();
    }
}

void TPersaCustomExposer::ApplyChanges()
{
    // The order matters: pending edits reach the objects, then the subject stores them, then the
    // deleted objects are disposed of. A failure on the way leaves the content buffer in place, so
    // Revert is still possible.
    PostChanges(true);
    Accessor()->ApplyChanges();
    if (FContentBuffer) {
        if (Mode() == TPersaAccessMode::amContent && !FOptions.Contains(TPersaExposerOption::eoAutoApply))
            FContentBuffer->DisposeDeletedObjects();
        FContentBuffer.reset();
    }
    FContentChanged = false;
}

void TPersaCustomExposer::PostChanges(bool forceStore)
{
    // Details post first, so their values are in the objects before this record is stored.
    for (TPersaCustomExposer* detail : DetailExposers())
        if (detail->FIsOpen)
            detail->PostChanges(false);
    if (InEditStates(State())) {
        // Post stores under the automatic option alone; the force flag serves a record that is not
        // being edited.
        Post();
        return;
    }
    auto* object = AsPersistent(CurrentObject());
    if (object && object->IsChanged())
        StoreObject(object, forceStore);
}

bool TPersaCustomExposer::IsChanged()
{
    // Counts remembered content changes, an edit in progress and, below, what the details report.
    if (FContentChanged || (FRecordBuffer && FRecordBuffer->IsChanged()))
        return true;
    for (TPersaCustomExposer* detail : DetailExposers())
        if (detail->IsChanged())
            return true;
    return false;
}

void TPersaCustomExposer::SyncObject(TPersaObject* object)
{
    // A change this data set is making itself (an insert adding its object
    // to the content) is no outside change to follow: refreshing here would
    // refill the buffers around a record that is being inserted.
    if (!FIsOpen || !object || ChangesDisabled())
        return;
    // A change made by reading the object into a buffer: the buffer gets
    // the values being read, and refilling the ring from here would move
    // the buffers under the read that is filling one of them.
    if (FReadingObject > 0)
        return;
    if (Mode() == TPersaAccessMode::amContent && object == GetSubject()) {
        // The subject itself has changed, so its content may differ and is loaded anew, though not
        // while a record is being edited.
        if (State() == TDataSetState::dsBrowse)
            RefreshData();
        return;
    }
    // An object without a handle has not been loaded into a buffer, because loading gives it one.
    const int64_t handle = ExistingObjectHandle(object);
    if (handle == 0)
        return;
    for (int i = 0; i < BufferedRecordCount(); ++i) {
        TRecordBuffer buffer = Buffer(i);
        if (BookmarkOf(buffer).Instance != handle)
            continue;
        const TDataSetState state = State();
        const bool browse = state == TDataSetState::dsBrowse && object->InheritsFrom(*ObjectClass());
        // While a record is edited, outside changes enter its buffer only with eoSyncEdit. The
        // record then counts as modified, so that a post goes ahead.
        const bool syncEdit = buffer == ActiveBuffer()
                              && (InEditStates(state) || state == TDataSetState::dsSetKey)
                              && FOptions.Contains(TPersaExposerOption::eoSyncEdit);
        if (browse || syncEdit) {
            ObjectToRecord(object, buffer);
            TDataSet::DataEvent(TDataEvent::deDataSetChange, 0);
            if (syncEdit)
                SetModified(true);
        }
        // An object fills one buffer at most in a normal view, so the search ends at the first
        // hit.
        return;
    }
}

// ---------------------------------------------------------------------------
// TPersaExposerLink

const TClassInfo& TPersaExposerLink::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaExposerLink>("TPersaExposerLink").Parent<TDetailDataLink>());
    return info;
}

TPersaExposerLink::TPersaExposerLink(TPersaExposer* detailExposer) : FDetailExposer(detailExposer) {}

TDataSet* TPersaExposerLink::GetDetailDataSet() const
{
    return FDetailExposer;
}

TPersaCustomExposer* TPersaExposerLink::MasterExposer() const
{
    TDataSet* master = DataSet();
    if (!master)
        return nullptr;
    // Without a master the answer is null, but a master of another kind raises: it has no current
    // object to offer.
    auto* exposer = dynamic_cast<TPersaCustomExposer*>(master);
    if (!exposer)
        throw EPersaError(QStringLiteral("Master dataset non valido, classe %1. Classe %2 richiesta.")
                              .arg(master->ClassName(), TPersaCustomExposer::ClassInfo().Name()));
    return exposer;
}

TObject* TPersaExposerLink::Subject() const
{
    TPersaCustomExposer* master = MasterExposer();
    if (!master)
        return nullptr;
    TObject* current = master->CurrentObject();
    // Without a property name the master's current object is itself the subject. With one, the
    // property has to deliver a handle.
    if (!current || FMasterProperty.isEmpty())
        return current;
    const Variant value = PersaGetProperty(current, FMasterProperty);
    const TVarType type = value.VType();
    const bool integer = type == varInteger || type == varInt64 || type == varSmallint || type == varShortInt
                         || type == varByte || type == varWord || type == varLongWord || type == varUInt64;
    // Object properties arrive as integer handles. Text or another kind means that the property
    // does not name an object.
    if (!integer)
        throw EPersaError(QStringLiteral("%1 non è una proprietà pubblicata dell'oggetto").arg(FMasterProperty));
    // A handle that names no live object raises instead of reaching freed memory.
    return ObjectByHandle(value.ToInt64());
}

void TPersaExposerLink::ActiveChanged()
{
    if (OnMasterChange)
        OnMasterChange(this);
}

void TPersaExposerLink::RecordChanged(TField* field)
{
    // A null field stands for the record as a whole. A change to a single field matters only while
    // the detail is not open yet.
    if ((!field || !FDetailExposer->Active()) && OnMasterChange)
        OnMasterChange(this);
}

// ---------------------------------------------------------------------------
// TPersaExposer

const TClassInfo& TPersaExposer::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaExposer>("TPersaExposer").Parent<TPersaCustomExposer>().Factory<TComponent*>().Factory());
    return info;
}

TPersaExposer::TPersaExposer(TComponent* owner) : TPersaCustomExposer(owner) {}

TPersaExposer::~TPersaExposer()
{
    Destroying();
    try {
        // Undoes pending edits and frees the accessor while this class still exists. Destroying
        // has been called before, which makes SubjectChanged return without opening anything.
        DoSetSubject(nullptr);
    } catch (const Exception& e) {
        ReportUnhandledError(e);
    } catch (...) {
    }
    // Detached before it is freed, so the data source keeps no pointer to the link.
    if (FMasterLink)
        FMasterLink->SetDataSource(nullptr);
    FMasterLink.reset();
}

void TPersaExposer::DoSetSubject(TObject* value)
{
    if (value == FSubject)
        return;
    // The pending edit belongs to the old subject and is undone before that subject is let go.
    UndoPendingChanges();
    FSubject = value;
    // The accessor is tied to the old subject and may hold a reference to it; the next use makes
    // one for the new.
    FreeAccessor();
    DisableControls();
    try {
        SubjectChanged();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

void TPersaExposer::SubjectChanged()
{
    if (ComponentState().Contains(TComponentStateFlag::csDestroying))
        return;
    // An open data set is rebuilt for the new subject, and a closed one opens by itself as soon as
    // it gets a subject.
    if (Active())
        Reset();
    else if (FSubject)
        Open();
}

void TPersaExposer::SetContainerName(const QString& value)
{
    if (value == FContainerName)
        return;
    FContainerName = value;
    // The accessor reports the change, and that is what resets the data set. Without an accessor
    // the stored name is used when one is made.
    if (FAccessor)
        FAccessor->SetContainerName(value);
}

void TPersaExposer::SetMode(TPersaAccessMode value)
{
    if (value == FMode)
        return;
    FMode = value;
    if (FAccessor)
        FAccessor->SetMode(value);
}

void TPersaExposer::SetObjectClassName(const QString& value)
{
    FObjectClassName = value;
    if (FAccessor)
        FAccessor->SetObjectClassName(value);
}

void TPersaExposer::SetObjectClass(const TClassInfo* value)
{
    FObjectClass = value;
    if (FAccessor)
        FAccessor->SetObjectClass(value);
}

TPersaExposerLink* TPersaExposer::MasterLink()
{
    // Made when a master is first set. The getters below read the member directly, so that asking
    // for the master does not create a link.
    if (!FMasterLink) {
        FMasterLink = std::make_unique<TPersaExposerLink>(this);
        FMasterLink->OnMasterChange = [this](TObject*) { MasterChanged(); };
        // A master that becomes disabled takes the subject away, since its objects can no longer
        // be relied on.
        FMasterLink->OnMasterDisable = [this](TObject*) { DoSetSubject(nullptr); };
    }
    return FMasterLink.get();
}

TDataSource* TPersaExposer::MasterSource() const
{
    return FMasterLink ? FMasterLink->DataSource() : nullptr;
}

void TPersaExposer::SetMasterSource(TDataSource* value)
{
    if (value == MasterSource())
        return;
    MasterLink()->SetDataSource(value);
    // The accessor may have been made without regard to a master, so the data set is rebuilt.
    Reset();
}

QString TPersaExposer::MasterProperty() const
{
    return FMasterLink ? FMasterLink->MasterProperty() : QString();
}

void TPersaExposer::SetMasterProperty(const QString& value)
{
    if (value == MasterProperty())
        return;
    MasterLink()->SetMasterProperty(value);
    Reset();
}

void TPersaExposer::MasterChanged()
{
    if (!FMasterLink->Active()) {
        Close();
        return;
    }
    DoSetSubject(FMasterLink->Subject());
    // For a new subject DoSetSubject has opened the data set already. This call is for the cases
    // where it returns at once or gets no subject.
    Open();
}

void TPersaExposer::DataEvent(TDataEvent event, intptr_t info)
{
    // The parent has moved to another record, so the container of that record's object is attached
    // before the event goes on.
    if (event == TDataEvent::deParentScroll && DataSetField())
        AttachToDataSetField(DataSetField());
    TPersaCustomExposer::DataEvent(event, info);
}

void TPersaExposer::SetDataSetField(TDataSetField* field)
{
    TPersaCustomExposer::SetDataSetField(field);
    if (field)
        AttachToDataSetField(field);
}

void TPersaExposer::AttachToDataSetField(TDataSetField* field)
{
    auto* parent = dynamic_cast<TPersaCustomExposer*>(field->DataSet());
    if (!parent)
        return;
    FMode = TPersaAccessMode::amContent;
    if (FAccessor)
        FAccessor->SetMode(FMode);
    TakeOptionsOf(parent);
    TObject* subject = parent->CurrentObject();
    const QString name = field->FieldName();
    const int dot = name.lastIndexOf(u'.');
    QString container = name;
    // For a field "Address.Phones" the subject is the object behind the parent's Address and the
    // container is Phones. An empty Address leaves no subject, and the data set shows no records.
    if (dot >= 0) {
        if (subject) {
            const Variant value = PersaGetProperty(subject, name.left(dot));
            subject = value.IsNull() || value.IsEmpty() ? nullptr : ObjectByHandle(value.ToInt64());
        }
        container = name.mid(dot + 1);
    }
    SetContainerName(container);
    DoSetSubject(subject);
    // Without an object the class comes from the metadata, so that the fields can still be
    // defined.
    if (!subject)
        if (TPersaAttributeMetadata* attribute = PersaFindAttributeMetadata(parent->ObjectClass(), name))
            SetObjectClass(attribute->ObjectClass());
    if (!Active() && (subject || ObjectClass()))
        Open();
}

// ---------------------------------------------------------------------------
// TPersaSelector

const TClassInfo& TPersaSelector::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaSelector>("TPersaSelector").Parent<TPersaCustomExposer>().Factory<TComponent*>().Factory());
    return info;
}

TPersaSelector::TPersaSelector(TComponent* owner) : TPersaCustomExposer(owner) {}

TPersaSelector::~TPersaSelector()
{
    Destroying();
    try {
        // Closed here because the base destructor would reach only its own SetActive, not the one
        // that also destroys the query.
        if (Active())
            SetActive(false);
    } catch (const Exception& e) {
        ReportUnhandledError(e);
    } catch (...) {
    }
    SetConnector(nullptr);
    // The accessor goes before the query, which is its subject.
    FreeAccessor();
    FQuery.reset();
}

TStringList* TPersaSelector::Command()
{
    if (!FCommand) {
        FCommand = std::make_unique<TStringList>();
        // Lines edited in place lead to a new command as well, without a call of SetCommand.
        FCommand->OnChange = [this](TObject*) { CommandChanged(); };
    }
    return FCommand.get();
}

void TPersaSelector::SetCommand(const QString& text)
{
    // An equal text is not set again, as each change resets the data set.
    if (Command()->Text() != text)
        Command()->SetText(text);
}

TPersaConnector* TPersaSelector::EffectiveConnector() const
{
    return FConnector ? FConnector : dynamic_cast<TPersaConnector*>(PersaGetDefaultConnector());
}

void TPersaSelector::SetConnector(TPersaConnector* value)
{
    if (value == FConnector)
        return;
    // The free notification lets a connector that is destroyed first reach Notification below. It
    // has to move along with the pointer.
    if (FConnector)
        FConnector->RemoveFreeNotification(this);
    FConnector = value;
    if (FConnector)
        FConnector->FreeNotification(this);
    // The query was made by the old connector and cannot be used with another.
    DestroyQuery();
}

TParams* TPersaSelector::Params()
{
    if (!FParams)
        FParams = std::make_unique<TParams>(this);
    return FParams.get();
}

void TPersaSelector::SetParams(const TParams& value)
{
    Params()->AssignValues(value);
}

void TPersaSelector::SetObjectClassName(const QString& value)
{
    FObjectClassName = value;
    if (FAccessor)
        FAccessor->SetObjectClassName(value);
}

TPersaQuery* TPersaSelector::Query()
{
    // The query is made on first use. Without a connector a plain one takes its place, enough to
    // hold command and parameters; InternalOpen replaces it once there is a connector.
    if (!FQuery) {
        // An accessor made before the query serves no subject.
        FreeAccessor();
        TPersaConnector* connector = EffectiveConnector();
        if (connector) {
            FQuery.reset(connector->CreateQuery());
            FPlainQuery = false;
        } else {
            FQuery = std::make_unique<TPersaQuery>();
            FPlainQuery = true;
        }
        FQuery->SetMaxCount(FMaxCount);
        FQuery->SetRequestedLoadMode(FRequestedLoadMode);
        // During loading the command may be incomplete; Loaded passes it on afterwards.
        if (!ComponentState().Contains(TComponentStateFlag::csLoading) && FCommand)
            FQuery->SetCommand(FCommand->Text());
    }
    return FQuery.get();
}

TPersaLoadMode TPersaSelector::ActualLoadMode()
{
    return Query()->ActualLoadMode();
}

void TPersaSelector::DestroyQuery()
{
    // First the accessor, then the query it points to.
    FreeAccessor();
    FQuery.reset();
}

void TPersaSelector::CommandChanged()
{
    if (ComponentState().Contains(TComponentStateFlag::csLoading))
        return;
    Query()->SetCommand(Command()->Text());
    if (FParamCheck)
        UpdateParams();
    // With an accessor the change goes through ChangedClass, whose notice resets the data set;
    // without one it is reset directly.
    if (FAccessor)
        FAccessor->ChangedClass();
    else
        Reset();
}

void TPersaSelector::UpdateParams()
{
    TParams fetched(this);
    Query()->FetchParams(Command()->Text(), &fetched);
    // Values are carried over by name. Going from the parameters a, b to b, c keeps the value of
    // b, drops a and adds c as fetched.
    for (int i = 0; i < fetched.Count(); ++i)
        if (TParam* old = Params()->FindParam(fetched.Params(i)->Name()))
            fetched.Params(i)->Assign(old);
    Params()->Clear();
    Params()->Assign(&fetched);
}

void TPersaSelector::InternalOpen()
{
    // A plain query cannot fetch objects. If a connector has turned up since, it is thrown away
    // and Query below makes a proper one.
    if (FQuery && FPlainQuery) {
        if (!EffectiveConnector())
            throw EPersaError(QStringLiteral("Connettore non assegnato"));
        DestroyQuery();
    }
    if (!EffectiveConnector())
        throw EPersaError(QStringLiteral("Connettore non assegnato"));
    TPersaQuery* query = Query();
    // The values have to be in the query before it opens, as its objects are selected with them.
    if (TParams* params = query->Params(); params && FParams)
        params->AssignValues(*FParams);
    query->Open();
    // Fields and layout come after the query is open, because they depend on the class and the
    // objects it delivers.
    TPersaCustomExposer::InternalOpen();
}

void TPersaSelector::InternalClose()
{
    // The base class closes first, while the query that its objects come from is still there.
    TPersaCustomExposer::InternalClose();
    DestroyQuery();
}

void TPersaSelector::SetActive(bool value)
{
    TPersaCustomExposer::SetActive(value);
    // Also done when the data set was closed already, since a query may have been made just to
    // read its parameters or class.
    if (!value)
        DestroyQuery();
}

void TPersaSelector::Loaded()
{
    TPersaCustomExposer::Loaded();
    // Catches up on the changes that CommandChanged ignored during loading, before the data set is
    // opened.
    if (FCommand && !FCommand->Text().isEmpty())
        CommandChanged();
    if (FAutoOpen && EffectiveConnector())
        Open();
}

void TPersaSelector::Notification(TComponent* component, TOperation operation)
{
    TPersaCustomExposer::Notification(component, operation);
    // The default connector counts too, because EffectiveConnector may be using it without a
    // notification of its own.
    if (operation == TOperation::opRemove && component
        && (component == FConnector || component == PersaGetDefaultConnector())) {
        try {
            // Closed while the connector can still be named. A failure is reported, and the query
            // is destroyed all the same.
            Close();
        } catch (const Exception& e) {
            ReportUnhandledError(e);
        }
        if (component == FConnector)
            FConnector = nullptr;
        DestroyQuery();
    }
}

TDataSet* TPersaSelector::CreateNestedDataSet(TDataSetField* field)
{
    return TPersaCustomExposer::CreateNestedDataSet(field);
}

void TPersaSelector::PSSetCommandText(const QString& commandText)
{
    // A null string means no command given and keeps the present one. An empty string that is not
    // null clears it.
    if (!commandText.isNull())
        SetCommand(commandText);
}

void TPersaSelector::PSSetParams(const TParams& params)
{
    if (params.Count() == 0)
        return;
    // Parameters reach the query when it opens, so the data set is closed and takes the new values
    // with the next opening.
    Close();
    Params()->Assign(&params);
}

void TPersaSelector::PSStartTransaction()
{
    // Without a connector the transaction calls do nothing, and PSInTransaction answers false.
    if (TPersaConnector* connector = EffectiveConnector())
        connector->StartTransaction();
}

void TPersaSelector::PSEndTransaction(bool commit)
{
    if (TPersaConnector* connector = EffectiveConnector()) {
        if (commit)
            connector->CommitTransaction();
        else
            connector->RollbackTransaction();
    }
}

bool TPersaSelector::PSInTransaction()
{
    TPersaConnector* connector = EffectiveConnector();
    return connector && connector->InTransaction();
}

void RegisterPersaPresentationClasses()
{
    RegisterClass(TPersaExposer::ClassInfo());
    RegisterClass(TPersaSelector::ClassInfo());
}

TObject* TPersaSelector::GetSubject()
{
    // Makes the query when there is none, so a selector has a subject even while it is closed, and
    // asking for it can create one.
    return Query();
}
