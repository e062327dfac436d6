/*
 * Provides the base of the code tree: objects that own their children, remember where their text
 * starts and ends, and read and write themselves through hooks. ReadObjects chooses the kind of
 * the next child by asking each candidate class, through its class info, whether the reader stands
 * at one. Changes are reported up the owner chain, while Move, Lock, Fixup, Organize and Reset run
 * down the tree. Links point to objects without owning them; each is listed in its target, which
 * turns it back into a bare name on destruction, so that the name can be looked up again.
 */
#include "PersaCodeInternal.h"

#include "Reflection.h"
#include "Streams.h"

namespace {

// Puts the reader back where it stood however the test ends.
class TReaderPositionGuard
{
public:
    explicit TReaderPositionGuard(TPersaCodeReader& reader) : FReader(reader), FSaved(reader.Position()) {}
    ~TReaderPositionGuard() { FReader.SetPosition(FSaved); }
    // A copied guard would set the position back a second time, possibly after the reader had
    // moved on.
    TReaderPositionGuard(const TReaderPositionGuard&) = delete;
    TReaderPositionGuard& operator=(const TReaderPositionGuard&) = delete;

private:
    TPersaCodeReader& FReader;
    TPersaTextPos FSaved;
};


template <class R, class... A>
R InvokeClassTest(const TClassInfo& objectClass, const char* name, A... args)
{
    // This works like a virtual call on a class: the method is looked up by name in objectClass at
    // run time. Callers spell out the argument types, since deduced ones would drop the reference
    // and pass a copy of the reader or of the name to fill.
    const TMethodInfo* method = objectClass.FindClassMethod(QString::fromLatin1(name));
    if (!method)
        RaiseInvalidCast(TPersaCodeObject(), objectClass);
    return method->InvokeClass<R, A...>(objectClass, args...);
}

void ShiftPos(TPersaTextPos& pos, const TPersaTextPos& origin, const TPersaTextPos& delta, bool moveOrigin)
{
    // With the origin at offset 10 and a delta of 5, a position at 12 goes to 17, one at 8 stays,
    // and one at 10 moves only with moveOrigin. Offset 0 counts as not set and moves only when the
    // origin is 0 too and moveOrigin is given.
    if ((pos.Offset != 0 && pos.Offset > origin.Offset) || (pos.Offset == origin.Offset && moveOrigin)) {
        pos.Column += delta.Column;
        pos.Line += delta.Line;
        pos.Offset += delta.Offset;
    }
}

} // namespace

void PersaCodeListIndexError(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// ---- TPersaCodeObject ------------------------------------------------------------------

const TClassInfo& TPersaCodeObject::ClassInfo()
{
    using C = TPersaCodeObject;
    // The names registered here have to match the strings given to InvokeClassTest, which finds
    // the methods by them.
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeObject")
                                     .Parent<TPersistent>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier)
                                     .ClassMethod("IsIdentifier", &C::ClassIsIdentifier)
                                     .ClassMethod("InternalAtIdentifier", &C::ClassInternalAtIdentifier)
                                     .ClassMethod("InternalAtInstance", &C::ClassInternalAtInstance));
    return info;
}

TPersaCodeObject::~TPersaCodeObject()
{
    // Links go first, while the name can still be handed to them, then the children, then the
    // place in the owner. The derived part is already gone here, so a class whose children need
    // it, such as TPersaCodeModule, calls DestroyObjects in its own destructor and this call finds
    // an empty list.
    ReleaseLinks();
    DestroyObjects();
    if (FOwner)
        FOwner->RemoveObject(this);
}

TPersaCodeObject* TPersaCodeObject::Create(const TClassInfo& objectClass, TPersaCodeObject* owner)
{
    // Tested before anything is created, because the static_cast below does not check the class.
    if (!objectClass.InheritsFrom(ClassInfo()))
        RaiseInvalidCast(TPersaCodeObject(), objectClass);
    auto* object = static_cast<TPersaCodeObject*>(objectClass.Create());
    if (!object)
        RaiseInvalidCast(TPersaCodeObject(), objectClass);
    try {
        // The owner is set before AfterCreate runs, so that AfterCreate can already reach the
        // module and the project.
        if (owner)
            owner->AddObject(object);
        object->AfterCreate();
    } catch (...) {
        // The destructor also takes the object out of the owner's list, so the owner keeps no
        // pointer to it.
        delete object;
        throw;
    }
    return object;
}

void TPersaCodeObject::DestroyObjects()
{
    // Each child takes itself out of the list as it goes.
    while (!FObjectList.isEmpty()) {
        TPersaCodeObject* child = FObjectList.last();
        delete child;
        // A child whose owner pointer leads elsewhere does not remove itself from this list;
        // without this step the loop would delete it again.
        if (!FObjectList.isEmpty() && FObjectList.last() == child)
            FObjectList.removeLast();
    }
}

void TPersaCodeObject::ReleaseLinks()
{
    const QString name = Name();
    // The fields are set directly because SetInstance(nullptr) would clear the name the link needs
    // to find a successor. DetachInstance is therefore not called on this path.
    for (TPersaCodeObjectLink* link : QList<TPersaCodeObjectLink*>(FLinks)) {
        link->FInstance = nullptr;
        link->FName = name;
    }
    FLinks.clear();
}

TPersaCodeProject* TPersaCodeObject::Project() const
{
    TPersaCodeModule* module = Module();
    // Null when the object is in no module, or when the owner of its module is not a project.
    return module ? dynamic_cast<TPersaCodeProject*>(module->Owner()) : nullptr;
}

TPersaCodeObject* TPersaCodeObject::Objects(int index) const
{
    return PersaCodeListItem(FObjectList, index);
}

TPersaCodeModule* TPersaCodeObject::GetModule() const
{
    // The question climbs the owner chain, so a subtree that is not attached to a module gets
    // null.
    return FOwner ? FOwner->GetModule() : nullptr;
}

QString TPersaCodeObject::AsString()
{
    TPersaCodeWriter writer{QString()};
    WriteAsString(writer);
    // The cast relies on a writer built from a string having a TStringStream as its stream.
    return static_cast<TStringStream*>(writer.Stream())->DataString();
}

void TPersaCodeObject::SetAsString(const QString& value)
{
    TPersaCodeReader reader(value);
    Read(reader);
}

int TPersaCodeObject::AddObject(TPersaCodeObject* object)
{
    if (!object)
        return -1;
    // The object is not taken out of a former owner's list; the caller has to do that first, or
    // two lists would hold it. Null gives -1 instead of an index.
    FObjectList.append(object);
    object->FOwner = this;
    Changed();
    return int(FObjectList.size()) - 1;
}

void TPersaCodeObject::InsertObject(int index, TPersaCodeObject* object)
{
    if (!object)
        return;
    // An index equal to the size is allowed and appends.
    if (index < 0 || index > FObjectList.size())
        PersaCodeListIndexError(index);
    FObjectList.insert(index, object);
    object->FOwner = this;
}

void TPersaCodeObject::RemoveObject(TPersaCodeObject* object)
{
    const qsizetype index = FObjectList.indexOf(object);
    if (index < 0)
        return;
    FObjectList.removeAt(index);
    // The object is not deleted, so the caller now answers for it. Its owner pointer is cleared
    // only if it still leads here, since it may have been given to another owner already.
    if (object->FOwner == this)
        object->FOwner = nullptr;
    Changed();
}

void TPersaCodeObject::DeleteObject(TPersaCodeObject* object)
{
    if (!object)
        return;
    // Delete is called while the object is still complete and in its owner's list; the destructor
    // then takes it out.
    object->Delete();
    delete object;
}

void TPersaCodeObject::Changed()
{
    DoChanged();
    if (FOwner)
        FOwner->Changed();
}

void TPersaCodeObject::Clear()
{
    InternalClear();
    DestroyObjects();
}

TPersaCodeObject* TPersaCodeObject::Find(const QString& name) const
{
    for (TPersaCodeObject* child : FObjectList)
        if (SameText(child->Name(), name))
            return child;
    return nullptr;
}

TPersaCodeObject* TPersaCodeObject::FindFirst(const TClassInfo& objectClass) const
{
    // The class infos are compared by address, so only the exact class matches and objects of
    // derived classes are passed over.
    for (TPersaCodeObject* child : FObjectList)
        if (&child->ClassType() == &objectClass)
            return child;
    return nullptr;
}

TPersaCodeObject* TPersaCodeObject::FindLast(const TClassInfo& objectClass) const
{
    for (qsizetype i = FObjectList.size() - 1; i >= 0; --i)
        if (&FObjectList[i]->ClassType() == &objectClass)
            return FObjectList[i];
    return nullptr;
}

void TPersaCodeObject::Read(TPersaCodeReader& reader)
{
    FStartPos = reader.Position();
    InternalRead(reader);
    // Reached only when InternalRead returns normally; after an exception the old end position
    // stays beside the new start.
    FEndPos = reader.Position();
}

void TPersaCodeObject::Write(TPersaCodeWriter& writer)
{
    // An empty object writes no margin and gets the same start and end. Otherwise the start is
    // taken after the margin, so the indentation lies outside the object's range.
    if (IsEmpty()) {
        FStartPos = writer.Position();
    } else {
        writer.WriteMargin();
        FStartPos = writer.Position();
        InternalWrite(writer);
    }
    FEndPos = writer.Position();
}

void TPersaCodeObject::InternalRead(TPersaCodeReader&)
{
}

void TPersaCodeObject::InternalWrite(TPersaCodeWriter&)
{
}

void TPersaCodeObject::ReadObjects(TPersaCodeReader& reader, const TPersaCodeObjectClasses& classes)
{
    while (!reader.Finished()) {
        // Saved before the space is skipped, so that when no class fits, the caller finds that
        // space still unread.
        const TPersaTextPos saved = reader.Position();
        reader.SkipSpace();
        const TClassInfo* found = nullptr;
        // The order of the classes decides: the first that accepts the text wins, so a narrower
        // kind has to stand before a wider one that would accept it too.
        for (const TClassInfo* objectClass : classes)
            if (objectClass && AtInstance(*objectClass, reader)) {
                found = objectClass;
                break;
            }
        if (!found) {
            reader.SetPosition(saved);
            break;
        }
        // AtInstance has put the reader back, so the child reads from its own first token. It is
        // owned from the start; if its Read throws, it stays in the list and is destroyed with the
        // parent.
        TPersaCodeObject* child = Create(*found, this);
        child->Read(reader);
        AfterReadObject(child);
        // A kind that recognises text it then does not consume would hold
        // the reader here for ever.
        if (reader.Position().Offset == saved.Offset)
            break;
    }
}

void TPersaCodeObject::WriteObjects(TPersaCodeWriter& writer)
{
    for (TPersaCodeObject* child : QList<TPersaCodeObject*>(FObjectList))
        child->Write(writer);
}

bool TPersaCodeObject::FindNearest(const QList<TPersaCodeObject*>& list, TPersaCodeObject* instance,
                                   TPersaCodeObject*& prior, TPersaCodeObject*& next,
                                   const TPersaCodeFilterEvent& filter, void* data,
                                   const TStringListSortCompare& compare)
{
    prior = nullptr;
    next = nullptr;
    TStringList names;
    auto addItem = [&](TPersaCodeObject* item) {
        bool accept = true;
        if (filter)
            filter(item, accept, data);
        if (accept)
            names.AddObject(item->Name(), item);
    };
    for (TPersaCodeObject* item : list)
        addItem(item);
    // An instance missing from the list is added, which gives the neighbours it would have: for A
    // and C in the list and B as the instance, prior is A and next is C.
    if (names.IndexOfObject(instance) < 0)
        addItem(instance);
    if (compare)
        names.CustomSort(compare);
    else
        names.Sort();
    // Sorting has moved the entries, so the place is looked up anew. It is missing when the filter
    // refused the instance itself.
    const int index = names.IndexOfObject(instance);
    if (index < 0)
        return false;
    if (index > 0)
        prior = static_cast<TPersaCodeObject*>(names.Objects(index - 1));
    if (index < names.Count() - 1)
        next = static_cast<TPersaCodeObject*>(names.Objects(index + 1));
    return prior || next;
}

void TPersaCodeObject::Move(const TPersaTextPos& origin, const TPersaTextPos& delta, bool moveOrigin)
{
    // A locked object stops the walk, so its children keep their positions as well.
    if (IsLocked())
        return;
    ShiftPos(FStartPos, origin, delta, moveOrigin);
    ShiftPos(FEndPos, origin, delta, moveOrigin);
    for (TPersaCodeObject* child : FObjectList)
        child->Move(origin, delta, moveOrigin);
}

void TPersaCodeObject::Lock()
{
    // Locks are counted for each object: a child locked once by itself and once through its parent
    // stands at 2, and stays locked at 1 after the parent's Unlock.
    for (TPersaCodeObject* child : FObjectList)
        child->Lock();
    ++FLockCount;
}

void TPersaCodeObject::Unlock()
{
    // An Unlock without a matching Lock is ignored. This also covers a child added while its
    // parent was locked, whose own count is still zero.
    if (!IsLocked())
        return;
    for (TPersaCodeObject* child : FObjectList)
        child->Unlock();
    --FLockCount;
}

int TPersaCodeObject::CompareNames(const TPersaCodeObject* a, const TPersaCodeObject* b)
{
    return CompareText(a->Name(), b->Name());
}

void TPersaCodeObject::Sort()
{
    SortObjects(FObjectList);
}

void TPersaCodeObject::Fixup()
{
    // The copy keeps the loop valid when a child adds or removes siblings, as in Organize, Reset
    // and WriteObjects. It does not cover a sibling deleted meanwhile, whose pointer would still
    // be visited.
    for (TPersaCodeObject* child : QList<TPersaCodeObject*>(FObjectList))
        child->Fixup();
}

void TPersaCodeObject::Organize()
{
    for (TPersaCodeObject* child : QList<TPersaCodeObject*>(FObjectList))
        child->Organize();
}

void TPersaCodeObject::Reset()
{
    for (TPersaCodeObject* child : QList<TPersaCodeObject*>(FObjectList))
        child->Reset();
}

void TPersaCodeObject::ReadRes(TStream*)
{
}

void TPersaCodeObject::Assign(const TPersistent* source)
{
    // Copies the name and positions but not the children, the owner, the lock count or the links.
    // A null source or one of another kind changes nothing.
    if (const auto* other = dynamic_cast<const TPersaCodeObject*>(source)) {
        SetName(other->Name());
        FStartPos = other->FStartPos;
        FEndPos = other->FEndPos;
    }
}

QString TPersaCodeObject::Identifier(const TClassInfo& objectClass)
{
    return InvokeClassTest<QString>(objectClass, "Identifier");
}

bool TPersaCodeObject::IsIdentifier(const TClassInfo& objectClass, const QString& str)
{
    return InvokeClassTest<bool, const QString&>(objectClass, "IsIdentifier", str);
}

bool TPersaCodeObject::InternalAtIdentifier(const TClassInfo& objectClass, TPersaCodeReader& reader)
{
    return InvokeClassTest<bool, TPersaCodeReader&>(objectClass, "InternalAtIdentifier", reader);
}

bool TPersaCodeObject::InternalAtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader, QString& name)
{
    return InvokeClassTest<bool, TPersaCodeReader&, QString&>(objectClass, "InternalAtInstance", reader, name);
}

bool TPersaCodeObject::AtIdentifier(const TClassInfo& objectClass, TPersaCodeReader& reader)
{
    // The Internal variant may read tokens while it tests; the guard makes the test free of effect
    // on the position.
    TReaderPositionGuard guard(reader);
    return InternalAtIdentifier(objectClass, reader);
}

bool TPersaCodeObject::AtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader)
{
    QString name;
    return AtInstance(objectClass, reader, name);
}

bool TPersaCodeObject::AtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader, QString& name)
{
    TReaderPositionGuard guard(reader);
    return InternalAtInstance(objectClass, reader, name);
}

QString TPersaCodeObject::ClassIdentifier(const TClassInfo&)
{
    return QString();
}

bool TPersaCodeObject::ClassIsIdentifier(const TClassInfo& objectClass, const QString& str)
{
    // Asks through Identifier again, so a class that registers just its own Identifier is
    // recognised by this default and by the two below, which build on it.
    return SameText(str, Identifier(objectClass));
}

bool TPersaCodeObject::ClassInternalAtIdentifier(const TClassInfo& objectClass, TPersaCodeReader& reader)
{
    return IsIdentifier(objectClass, reader.ReadToken());
}

bool TPersaCodeObject::ClassInternalAtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader, QString& name)
{
    // This default recognises the identifier only and has no name to report, so a value left by an
    // earlier test is cleared.
    name.clear();
    return InternalAtIdentifier(objectClass, reader);
}

// ---- Links ------------------------------------------------------------------------------

TAVORIN_DEFINE_CLASS_INFO(TPersaCodeObjectLink, TObject)

TPersaCodeObjectLink::~TPersaCodeObjectLink()
{
    // Without this the target would write into a dead link when it releases its links.
    if (FInstance)
        FInstance->FLinks.removeOne(this);
}

void TPersaCodeObjectLink::StoreInstance(TPersaCodeObject* value)
{
    // FInstance and the target's list have to change together: a link is listed in exactly the
    // object it points to.
    if (FInstance)
        FInstance->FLinks.removeOne(this);
    FInstance = value;
    if (FInstance)
        FInstance->FLinks.append(this);
}

TPersaCodeObject* TPersaCodeObjectLink::Instance()
{
    // An unresolved link tries again on each call, so it can succeed once the object it names has
    // been loaded.
    if (!FInstance)
        Resolve();
    return FInstance;
}

void TPersaCodeObjectLink::SetInstance(TPersaCodeObject* value)
{
    if (value != FInstance)
        ChangeInstance(value);
}

void TPersaCodeObjectLink::ChangeInstance(TPersaCodeObject* value)
{
    // DetachInstance runs while the old object is still set, AttachInstance when the new one is.
    // Setting null also drops the name, so the link will not resolve itself again.
    if (FInstance)
        DetachInstance();
    StoreInstance(value);
    if (FInstance)
        AttachInstance();
    else
        FName.clear();
}

QString TPersaCodeObjectLink::Name() const
{
    // While an object is set its current name counts, so renaming it shows through the link.
    return FInstance ? FInstance->Name() : FName;
}

void TPersaCodeObjectLink::SetName(const QString& value)
{
    // A change of case alone keeps the object. The assignment below has to come last, because
    // letting go of an object clears FName.
    if (!SameText(value, Name()))
        SetInstance(nullptr);
    FName = value;
}

TPersaCodeModule* TPersaCodeObjectLink::Module() const
{
    return FOwner ? FOwner->Module() : nullptr;
}

void TPersaCodeObjectLink::Resolve()
{
    if (!FName.isEmpty())
        SetInstance(Lookup());
}

TPersaCodeObject* TPersaCodeObjectLink::Lookup()
{
    return nullptr;
}

TAVORIN_DEFINE_CLASS_INFO(TPersaCodeTypeLink, TPersaCodeObjectLink)

TPersaCodeType* TPersaCodeTypeLink::Instance()
{
    // The cast relies on the link being filled with types only, as SetInstance and Lookup of this
    // class do.
    return static_cast<TPersaCodeType*>(TPersaCodeObjectLink::Instance());
}

void TPersaCodeTypeLink::SetInstance(TPersaCodeType* value)
{
    TPersaCodeObjectLink::SetInstance(value);
}

TPersaCodeObject* TPersaCodeTypeLink::Lookup()
{
    // FindType looks in the module of the link's owner first and then in its project; a link
    // without a module stays unresolved.
    TPersaCodeModule* module = Module();
    return module ? module->FindType(Name()) : nullptr;
}

// ---- Texts and uses items ---------------------------------------------------------------

TAVORIN_DEFINE_CLASS_INFO(TPersaCodeText, TPersaCodeObject)

TPersaCodeText::TPersaCodeText() : FLines(std::make_unique<TStringList>())
{
}

TPersaCodeText::~TPersaCodeText() = default;

QString TPersaCodeText::Text() const
{
    return FLines->Text();
}

void TPersaCodeText::SetText(const QString& value)
{
    FLines->SetText(value);
}

void TPersaCodeText::Assign(const TPersistent* source)
{
    TPersaCodeObject::Assign(source);
    // The lines are copied into this object's own list. A source that is not a text leaves them
    // alone, though its name and positions have been taken over.
    if (const auto* other = dynamic_cast<const TPersaCodeText*>(source))
        FLines->Assign(other->FLines.get());
}

void TPersaCodeText::Reset()
{
    TPersaCodeObject::Reset();
    FLines->Clear();
}

bool TPersaCodeText::GetIsEmpty() const
{
    // The number of lines decides, so a text of one blank line is not empty and is written.
    return FLines->Count() == 0;
}

void TPersaCodeText::InternalWrite(TPersaCodeWriter& writer)
{
    for (int i = 0; i < FLines->Count(); ++i)
        writer.WriteLn(FLines->Strings(i));
}

TAVORIN_DEFINE_CLASS_INFO(TPersaCodeBody, TPersaCodeText)

TAVORIN_DEFINE_CLASS_INFO(TPersaCodeUses, TPersaCodeObject)

void TPersaCodeUses::InternalRead(TPersaCodeReader& reader)
{
    SetName(reader.ReadIdent(true));
}

void TPersaCodeUses::InternalWrite(TPersaCodeWriter& writer)
{
    // Writes the bare name without comma or line end; separators are left to the caller.
    writer.Write(Name());
}
