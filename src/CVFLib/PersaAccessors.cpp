/*
 * Gives a persistent object, a pointer list and a collection the same indexed face, so that a data
 * set can walk them alike. Each class overrides the Internal hooks that TPersaAccessor calls; in
 * content mode they answer from the container or list, in object mode the subject itself stands as
 * the one record. An object that does not fit is refused with -1. The persistent accessor also
 * replaces the storage of the base view with counted object references, so its view hooks belong
 * together and have to change together.
 */
#include "PersaAccessors.h"

#include "Collection.h"
#include "List.h"
#include "PersaContainer.h"
#include "PersaObjectReference.h"
#include "Reflection.h"

// ---------------------------------------------------------------------------
// TPersaObjectAccessor

const TClassInfo& TPersaObjectAccessor::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaObjectAccessor>("TPersaObjectAccessor").Parent<TPersaAccessor>());
    return info;
}

TPersaAccessorClass TPersaObjectAccessor::Class()
{
    static const TPersaAccessorClassRef ref{
        [] { return &TPersaObjectAccessor::ClassInfo(); }, &TPersaObjectAccessor::SubjectClass,
        [](TObject* subject) -> TPersaAccessor* { return new TPersaObjectAccessor(subject); }};
    return &ref;
}

const TClassInfo* TPersaObjectAccessor::SubjectClass()
{
    return &TPersaObject::ClassInfo();
}

TPersaObjectAccessor::TPersaObjectAccessor(TObject* subject) : TPersaAccessor(subject)
{
    // Null when the subject is of another class. The reference taken below keeps the subject alive
    // for as long as the accessor exists.
    FHeldSubject = dynamic_cast<TPersaObject*>(subject);
    if (FHeldSubject)
        FHeldSubject->AddRef();
}

TPersaObjectAccessor::~TPersaObjectAccessor()
{
    // The view has to be emptied here: once the base destructor runs, a virtual call no longer
    // reaches this class and the references would leak.
    InternalClearView();
    if (FHeldSubject) {
        // An exception that left a destructor would end the program, so a failing Free is
        // swallowed.
        try {
            TPersaObject::Free(FHeldSubject);
        } catch (...) {
        }
    }
}

TPersaContainer* TPersaObjectAccessor::Container() const
{
    return SubjectObject()->ContainerByName(ContainerName());
}

TPersaConnector* TPersaObjectAccessor::GetConnector() const
{
    return FHeldSubject ? FHeldSubject->Connector() : nullptr;
}

int TPersaObjectAccessor::InternalAddObject(TObject* object)
{
    auto* persistent = dynamic_cast<TPersaObject*>(object);
    if (!InContent() || !persistent)
        return -1;
    TPersaContainer* container = Container();
    const bool parts = dynamic_cast<TPersaParts*>(container) != nullptr;
    // A reference is taken for a TPersaParts container alone, and before Add runs. When Add
    // throws, it is given back, so a failed add leaves the count as it was.
    if (parts)
        persistent->AddRef();
    try {
        return container->Add(persistent);
    } catch (...) {
        if (parts)
            persistent->Release();
        throw;
    }
}

int TPersaObjectAccessor::InternalInsertObject(int index, TObject* object)
{
    auto* persistent = dynamic_cast<TPersaObject*>(object);
    if (!InContent() || !persistent)
        return -1;
    TPersaContainer* container = Container();
    const bool parts = dynamic_cast<TPersaParts*>(container) != nullptr;
    if (parts)
        persistent->AddRef();
    try {
        container->Insert(index, persistent);
    } catch (...) {
        if (parts)
            persistent->Release();
        throw;
    }
    // Insert reports no position, so the requested index is returned as the result.
    return index;
}

int TPersaObjectAccessor::InternalRemoveObject(TObject* object)
{
    auto* persistent = dynamic_cast<TPersaObject*>(object);
    if (!InContent() || !persistent)
        return -1;
    return Container()->Remove(persistent);
}

void TPersaObjectAccessor::InternalClear()
{
    if (InContent())
        Container()->Clear();
}

void TPersaObjectAccessor::InternalApplyChanges()
{
    SubjectObject()->Store(TPersaConflictAction::caFail);
}

bool TPersaObjectAccessor::InternalGetIsChanged()
{
    return SubjectObject()->IsChanged();
}

QString TPersaObjectAccessor::InternalGetObjectClassName()
{
    // SubjectIfAny is asked first because Container goes through Subject, which throws when there
    // is none. The empty name of object mode makes ObjectClass fall back to the class of the
    // subject.
    if (!InContent() || !SubjectIfAny())
        return QString();
    return Container()->RequiredClassName();
}

int TPersaObjectAccessor::InternalGetObjectCount()
{
    return InContent() ? Container()->Count() : 1;
}

TObject* TPersaObjectAccessor::InternalGetObjects(int index)
{
    // In object mode the index is ignored: the count is 1 and the subject is that one object.
    return InContent() ? Container()->Items(index) : SubjectIfAny();
}

int TPersaObjectAccessor::InternalIndexOfObject(TObject* object)
{
    auto* persistent = dynamic_cast<TPersaObject*>(object);
    if (!InContent() || !persistent)
        return -1;
    return Container()->IndexOf(persistent);
}

int TPersaObjectAccessor::InternalIndexOfInstance(TObject* instance)
{
    auto* persistent = dynamic_cast<TPersaObject*>(instance);
    if (!InContent() || !persistent)
        return -1;
    return Container()->IndexOfInstance(persistent);
}

std::unique_ptr<TPersaObjectReference> TPersaObjectAccessor::MakeReference(TObject* object)
{
    auto* persistent = dynamic_cast<TPersaObject*>(object);
    // The add and insert hooks answer -1 for a foreign object, but a view cannot be built over
    // one, so this raises and names both the class found and the class expected.
    if (!persistent)
        throw EPersaError(QStringLiteral("Classe %1 non valida. Attesa %2")
                              .arg(object ? object->ClassName() : QStringLiteral("nil"), ObjectClassName()));
    persistent->AddRef();
    return std::make_unique<TPersaObjectReference>(persistent, true, nullptr);
}

void TPersaObjectAccessor::InternalAddToView(TObject* object)
{
    // The list holds raw pointers and takes ownership here, which is why InternalRemoveFromView
    // and InternalClearView delete what they take out.
    FReferences.append(MakeReference(object).release());
}

void TPersaObjectAccessor::InternalInsertInView(int index, TObject* object)
{
    FReferences.insert(index, MakeReference(object).release());
}

TObject* TPersaObjectAccessor::InternalGetViewObjects(int index)
{
    if (index < 0 || index >= FReferences.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    // The object is reached through its reference on each call, with the connector of the subject,
    // and is not kept in the view itself.
    return FReferences[index]->Dereference(Connector(), true);
}

int TPersaObjectAccessor::InternalViewIndexOfObject(TObject* object)
{
    auto* persistent = dynamic_cast<TPersaObject*>(object);
    if (!persistent)
        return -1;
    for (int i = 0; i < FReferences.size(); ++i)
        if (FReferences[i]->Equals(persistent))
            return i;
    return -1;
}

int TPersaObjectAccessor::InternalViewIndexOfInstance(TObject* instance)
{
    auto* persistent = dynamic_cast<TPersaObject*>(instance);
    if (!persistent)
        return -1;
    // Compares the instance a reference holds by address, whereas InternalViewIndexOfObject leaves
    // the decision to Equals.
    for (int i = 0; i < FReferences.size(); ++i)
        if (FReferences[i]->Instance() == persistent)
            return i;
    return -1;
}

int TPersaObjectAccessor::InternalRemoveFromView(TObject* object)
{
    const int index = InternalViewIndexOfObject(object);
    if (index >= 0)
        delete FReferences.takeAt(index);
    return index;
}

void TPersaObjectAccessor::InternalClearView()
{
    // The member is emptied before the deletes, so that code run by a reference's destructor which
    // comes back to this accessor finds no dangling entries.
    const QList<TPersaObjectReference*> references = FReferences;
    FReferences.clear();
    qDeleteAll(references);
}

// ---------------------------------------------------------------------------
// TPersaListAccessor

const TClassInfo& TPersaListAccessor::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaListAccessor>("TPersaListAccessor").Parent<TPersaAccessor>());
    return info;
}

TPersaAccessorClass TPersaListAccessor::Class()
{
    static const TPersaAccessorClassRef ref{
        [] { return &TPersaListAccessor::ClassInfo(); }, &TPersaListAccessor::SubjectClass,
        [](TObject* subject) -> TPersaAccessor* { return new TPersaListAccessor(subject); }};
    return &ref;
}

const TClassInfo* TPersaListAccessor::SubjectClass()
{
    return &TList::ClassInfo();
}

TPersaListAccessor::TPersaListAccessor(TObject* subject) : TPersaAccessor(subject) {}

TList* TPersaListAccessor::List() const
{
    // An unchecked cast. It relies on the accessor lookup, which picks this class for subjects
    // that are a TList or descend from it.
    return static_cast<TList*>(Subject());
}

int TPersaListAccessor::InternalAddObject(TObject* object)
{
    return InContent() ? List()->Add(object) : -1;
}

int TPersaListAccessor::InternalInsertObject(int index, TObject* object)
{
    if (!InContent())
        return -1;
    List()->Insert(index, object);
    return index;
}

int TPersaListAccessor::InternalRemoveObject(TObject* object)
{
    return InContent() ? List()->Remove(object) : -1;
}

void TPersaListAccessor::InternalClear()
{
    if (InContent())
        List()->Clear();
}

int TPersaListAccessor::InternalGetObjectCount()
{
    return InContent() ? List()->Count() : 1;
}

TObject* TPersaListAccessor::InternalGetObjects(int index)
{
    return InContent() ? static_cast<TObject*>(List()->Items(index)) : SubjectIfAny();
}

int TPersaListAccessor::InternalIndexOfObject(TObject* object)
{
    if (!InContent())
        return TPersaAccessor::InternalIndexOfObject(object);
    // A null argument gives -1 without asking the list.
    return object ? List()->IndexOf(object) : -1;
}

// ---------------------------------------------------------------------------
// TPersaCollectionAccessor

const TClassInfo& TPersaCollectionAccessor::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaCollectionAccessor>("TPersaCollectionAccessor").Parent<TPersaAccessor>());
    return info;
}

TPersaAccessorClass TPersaCollectionAccessor::Class()
{
    static const TPersaAccessorClassRef ref{
        [] { return &TPersaCollectionAccessor::ClassInfo(); }, &TPersaCollectionAccessor::SubjectClass,
        [](TObject* subject) -> TPersaAccessor* { return new TPersaCollectionAccessor(subject); }};
    return &ref;
}

const TClassInfo* TPersaCollectionAccessor::SubjectClass()
{
    return &TCollection::ClassInfo();
}

TPersaCollectionAccessor::TPersaCollectionAccessor(TObject* subject) : TPersaAccessor(subject) {}

TCollection* TPersaCollectionAccessor::Collection() const
{
    return static_cast<TCollection*>(Subject());
}

int TPersaCollectionAccessor::InternalAddObject(TObject* object)
{
    auto* item = dynamic_cast<TCollectionItem*>(object);
    if (!item)
        return -1;
    // Setting the collection is what adds the item, so the position is read back from the item
    // afterwards.
    item->SetCollection(Collection());
    return item->Index();
}

int TPersaCollectionAccessor::InternalInsertObject(int index, TObject* object)
{
    auto* item = dynamic_cast<TCollectionItem*>(object);
    if (!item)
        return -1;
    // The item joins the collection first and is then moved. The index returned is where it ended
    // up.
    item->SetCollection(Collection());
    item->SetIndex(index);
    return item->Index();
}

int TPersaCollectionAccessor::InternalRemoveObject(TObject* object)
{
    const int index = InternalIndexOfObject(object);
    if (index >= 0)
        Collection()->Delete(index);
    return index;
}

void TPersaCollectionAccessor::InternalClear()
{
    Collection()->Clear();
}

TObject* TPersaCollectionAccessor::InternalCreateObject()
{
    const TClassInfo* objectClass = ObjectClass();
    if (objectClass && objectClass->InheritsFrom(TCollectionItem::ClassInfo())) {
        // The factory that takes a collection is tried first. Without one, Add lets the collection
        // make an item of its own class.
        if (TObject* made = objectClass->CreateWith<TCollection*>(Collection()))
            return made;
        return Collection()->Add();
    }
    return TPersaAccessor::InternalCreateObject();
}

const TClassInfo* TPersaCollectionAccessor::InternalGetObjectClass()
{
    // Collection throws without a subject, so the subject is tested first and null means that no
    // class is known.
    return SubjectIfAny() ? &Collection()->ItemClass() : nullptr;
}

int TPersaCollectionAccessor::InternalGetObjectCount()
{
    return Collection()->Count();
}

TObject* TPersaCollectionAccessor::InternalGetObjects(int index)
{
    return Collection()->Items(index);
}

int TPersaCollectionAccessor::InternalIndexOfObject(TObject* object)
{
    auto* item = dynamic_cast<TCollectionItem*>(object);
    // An item of another collection has an index too, but it would name a different item here, so
    // it is answered with -1.
    return item && item->Collection() == Collection() ? item->Index() : -1;
}
