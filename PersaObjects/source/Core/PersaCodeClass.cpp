#include "PersaCodeInternal.h"

#include "Reflection.h"
#include "Streams.h"

#include <QFileInfo>
#include <QSet>

namespace {

template <class T>
T* FindByName(const QList<T*>& list, const QString& name)
{
    for (T* item : list)
        if (SameText(item->Name(), name))
            return item;
    return nullptr;
}

template <class T>
void RemoveFrom(QList<T*>& list, const TPersaCodeMember* member)
{
    list.removeIf([member](const T* item) { return static_cast<const TPersaCodeMember*>(item) == member; });
}

class TIndentGuard
{
public:
    explicit TIndentGuard(TPersaCodeWriter& writer) : FWriter(writer) { FWriter.Indent(); }
    ~TIndentGuard() { FWriter.Unindent(); }
    TIndentGuard(const TIndentGuard&) = delete;
    TIndentGuard& operator=(const TIndentGuard&) = delete;

private:
    TPersaCodeWriter& FWriter;
};

const TPersaCodeVisibility KeywordVisibilities[] = {TPersaCodeVisibility::viPrivate, TPersaCodeVisibility::viProtected,
                                                    TPersaCodeVisibility::viPublic, TPersaCodeVisibility::viPublished};

// The visibility a keyword of the source names; false for any other word.
bool VisibilityOf(const QString& token, TPersaCodeVisibility& visibility)
{
    for (TPersaCodeVisibility candidate : KeywordVisibilities)
        if (SameText(token, TPersaCodeDivision::VisibilityKeyword(candidate))) {
            visibility = candidate;
            return true;
        }
    return false;
}

// A visibility keyword, "strict private" and "strict protected" taken as
// their plain forms; false, the reader set back, for anything else.
bool ReadVisibility(TPersaCodeReader& reader, TPersaCodeVisibility& visibility)
{
    const TPersaTextPos saved = reader.Position();
    QString token = reader.ReadToken();
    if (PersaCodeIsKeyword(token, "strict")) {
        token = reader.ReadToken();
        if (!PersaCodeIsKeyword(token, "private") && !PersaCodeIsKeyword(token, "protected")) {
            reader.SetPosition(saved);
            return false;
        }
    }
    if (VisibilityOf(token, visibility))
        return true;
    reader.SetPosition(saved);
    return false;
}

bool IsIdentifierToken(const QString& token)
{
    return !token.isEmpty() && (token[0].isLetter() || token[0] == u'_');
}

// One declaration of a nested block, up to and including its ";" outside
// brackets, records and nested class bodies. An "end" that closes nothing
// opened here is the class's own: the reader stops before it.
void SkipNestedDeclaration(TPersaCodeReader& reader)
{
    int brackets = 0;
    int blocks = 0;
    QString previous;
    while (!reader.Finished()) {
        const TPersaTextPos before = reader.Position();
        const QString token = reader.ReadToken();
        if (token.isEmpty())
            return;
        const bool afterEquals = PersaCodeIsToken(previous, "=") || PersaCodeIsKeyword(previous, "packed");
        previous = token;
        if (PersaCodeIsToken(token, "(") || PersaCodeIsToken(token, "["))
            ++brackets;
        else if ((PersaCodeIsToken(token, ")") || PersaCodeIsToken(token, "]")) && brackets > 0)
            --brackets;
        else if (PersaCodeIsKeyword(token, "record"))
            ++blocks;
        else if (afterEquals
                 && (PersaCodeIsKeyword(token, "class") || PersaCodeIsKeyword(token, "object")
                     || PersaCodeIsKeyword(token, "interface") || PersaCodeIsKeyword(token, "dispinterface"))) {
            if (PersaCodeTypeHasBody(reader))
                ++blocks;
        } else if (PersaCodeIsKeyword(token, "end")) {
            if (blocks == 0) {
                reader.SetPosition(before);
                return;
            }
            --blocks;
        } else if (PersaCodeIsToken(token, ";") && brackets == 0 && blocks == 0) {
            return;
        }
    }
}

// A block of a class body the model keeps no members of: nested types and
// constants ("type", "const") and class variables ("class var", "class
// threadvar"), each with the declarations that follow it; of a plain "var"
// only the keyword (its fields are members). False, the reader set back,
// when none stands here.
bool SkipNestedBlock(TPersaCodeReader& reader)
{
    const TPersaTextPos saved = reader.Position();
    QString token = reader.ReadToken();
    if (PersaCodeIsKeyword(token, "class")) {
        token = reader.ReadToken();
        if (!PersaCodeIsKeyword(token, "var") && !PersaCodeIsKeyword(token, "threadvar")) {
            reader.SetPosition(saved);
            return false;
        }
    } else if (PersaCodeIsKeyword(token, "var")) {
        // Plain fields follow: read as the members they are.
        return true;
    } else if (!PersaCodeIsKeyword(token, "type") && !PersaCodeIsKeyword(token, "const")) {
        reader.SetPosition(saved);
        return false;
    }
    // Declarations: a name followed by "=", ":" or "," (a list of names).
    while (!reader.Finished()) {
        const TPersaTextPos before = reader.Position();
        const QString name = reader.ReadToken();
        const QString next = IsIdentifierToken(name) ? reader.ReadToken() : QString();
        reader.SetPosition(before);
        if (!PersaCodeIsToken(next, "=") && !PersaCodeIsToken(next, ":") && !PersaCodeIsToken(next, ","))
            break;
        SkipNestedDeclaration(reader);
        if (reader.Position().Offset == before.Offset)
            break;
    }
    return true;
}

// The word after "class", the reader left where it was.
QString WordAfterClass(TPersaCodeReader& reader)
{
    reader.SkipSpace();
    return reader.ReadToken();
}

} // namespace

// ---- Class links -----------------------------------------------------------------------

TAVORIN_DEFINE_CLASS_INFO(TPersaCodeClassLink, TPersaCodeTypeLink)

TPersaCodeClass* TPersaCodeClassLink::Instance()
{
    return static_cast<TPersaCodeClass*>(TPersaCodeObjectLink::Instance());
}

void TPersaCodeClassLink::SetInstance(TPersaCodeClass* value)
{
    TPersaCodeObjectLink::SetInstance(value);
}

TPersaCodeObject* TPersaCodeClassLink::Lookup()
{
    TPersaCodeModule* module = Module();
    return module ? module->FindClass(Name()) : nullptr;
}

TAVORIN_DEFINE_CLASS_INFO(TPersaCodeBaseClassLink, TPersaCodeClassLink)

TPersaCodeBaseClassLink::TPersaCodeBaseClassLink(TPersaCodeClass* owner) : TPersaCodeClassLink(owner)
{
}

TPersaCodeClass* TPersaCodeBaseClassLink::Owner() const
{
    return static_cast<TPersaCodeClass*>(TPersaCodeObjectLink::Owner());
}

void TPersaCodeBaseClassLink::ChangeInstance(TPersaCodeObject* value)
{
    const auto* base = dynamic_cast<const TPersaCodeClass*>(value);
    if (base && Owner() && base->DerivesFrom(Owner()))
        return;
    TPersaCodeClassLink::ChangeInstance(value);
}

void TPersaCodeBaseClassLink::AttachInstance()
{
    if (Owner())
        Owner()->AttachToBaseClass();
}

void TPersaCodeBaseClassLink::DetachInstance()
{
    if (Owner())
        Owner()->DetachFromBaseClass();
}

// ---- TPersaCodeDivision ----------------------------------------------------------------

const TClassInfo& TPersaCodeDivision::ClassInfo()
{
    using C = TPersaCodeDivision;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeDivision")
                                     .Parent<TPersaCodeMembers>()
                                     .Factory()
                                     .ClassMethod("InternalAtInstance", &C::ClassInternalAtInstance));
    return info;
}

TPersaCodeDivision::~TPersaCodeDivision()
{
    DestroyObjects();
    if (FRegisteredClass)
        FRegisteredClass->RemoveDivision(this);
}

void TPersaCodeDivision::AfterCreate()
{
    TPersaCodeMembers::AfterCreate();
    if (TPersaCodeClass* owner = Owner()) {
        owner->InsertDivision(this);
        FRegisteredClass = owner;
    }
}

bool TPersaCodeDivision::GetIsEmpty() const
{
    for (const TPersaCodeObject* member : ObjectList())
        if (!member->IsEmpty())
            return false;
    return true;
}

QString TPersaCodeDivision::VisibilityKeyword(TPersaCodeVisibility visibility)
{
    return QString::fromLatin1(EnumNames(visibility)[int(visibility)]).mid(2).toLower();
}

TPersaCodeMember* TPersaCodeDivision::AddMember(const TClassInfo& memberClass)
{
    auto* member = static_cast<TPersaCodeMember*>(Create(memberClass, this));
    member->SetVisibility(FVisibility);
    return member;
}

TPersaCodeField* TPersaCodeDivision::AddField()
{
    return static_cast<TPersaCodeField*>(AddMember(TPersaCodeField::ClassInfo()));
}

TPersaCodeMethod* TPersaCodeDivision::AddMethod()
{
    return static_cast<TPersaCodeMethod*>(AddMember(TPersaCodeMethod::ClassInfo()));
}

TPersaCodeProperty* TPersaCodeDivision::AddProperty()
{
    return static_cast<TPersaCodeProperty*>(AddMember(TPersaCodeProperty::ClassInfo()));
}

bool TPersaCodeDivision::ClassInternalAtInstance(const TClassInfo&, TPersaCodeReader& reader, QString& name)
{
    name.clear();
    const TPersaTextPos saved = reader.Position();
    TPersaCodeVisibility visibility;
    if (ReadVisibility(reader, visibility))
        return true;
    reader.SetPosition(saved);
    return InternalAtInstance(TPersaCodeMembers::ClassInfo(), reader, name);
}

void TPersaCodeDivision::InternalRead(TPersaCodeReader& reader)
{
    if (!ReadVisibility(reader, FVisibility))
        FVisibility = TPersaCodeVisibility::viDefault;
    TPersaCodeMembers::InternalRead(reader);
    for (TPersaCodeObject* member : ObjectList())
        static_cast<TPersaCodeMember*>(member)->SetVisibility(FVisibility);
}

void TPersaCodeDivision::InternalWrite(TPersaCodeWriter& writer)
{
    if (FVisibility != TPersaCodeVisibility::viDefault)
        writer.WriteLn(VisibilityKeyword(FVisibility));
    TIndentGuard indent(writer);
    TPersaCodeMembers::InternalWrite(writer);
}

// ---- TPersaCodeClass -------------------------------------------------------------------

const TClassInfo& TPersaCodeClass::ClassInfo()
{
    using C = TPersaCodeClass;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeClass")
                                     .Parent<TPersaCodeType>()
                                     .Factory()
                                     .Property("BaseClassName", &C::BaseClassName, &C::SetBaseClassName)
                                     .Property("PascalUnitName", &C::PascalUnitName)
                                     .ClassMethod("Identifier", &C::ClassIdentifier)
                                     .ClassMethod("InternalAtIdentifier", &C::ClassInternalAtIdentifier));
    return info;
}

TPersaCodeClass::TPersaCodeClass() : FBaseClassLink(std::make_unique<TPersaCodeBaseClassLink>(this))
{
}

TPersaCodeClass::~TPersaCodeClass()
{
    // Links held elsewhere (types of symbols, results) let go when the type
    // part goes, after the subclasses below.
    // Subclasses move to this class's base, or lose their base.
    TPersaCodeClass* base = FAttachedBase;
    for (qsizetype i = FSubClassList.size() - 1; i >= 0; --i) {
        if (i >= FSubClassList.size())
            continue;
        TPersaCodeClass* sub = FSubClassList[i];
        if (base)
            sub->SetBaseClass(base);
        else
            sub->FBaseClassLink->SetInstance(nullptr);
        FSubClassList.removeAll(sub);
    }
    DetachFromBaseClass();
    for (TPersaCodeClass* sub : QList<TPersaCodeClass*>(FSubClassList))
        sub->FBaseClassLink->SetInstance(nullptr);
    FSubClassList.clear();
    // Members and divisions leave the lists as they go.
    DestroyObjects();
}

QString TPersaCodeClass::BaseClassName() const
{
    return FBaseClassLink->Name();
}

void TPersaCodeClass::SetBaseClassName(const QString& value)
{
    const bool otherBase = !SameText(value, BaseClassName());
    FBaseClassLink->SetName(value);
    // The class metadata names the new base until the base is found.
    if (otherBase && FMetadataInfo && ObjectList().contains(FMetadataInfo))
        FMetadataInfo->Metadata()->SetParentName(value);
}

TPersaCodeClass* TPersaCodeClass::BaseClass() const
{
    return FBaseClassLink->Instance();
}

void TPersaCodeClass::SetBaseClass(TPersaCodeClass* value)
{
    FBaseClassLink->SetInstance(value);
}

TPersaCodeDivision* TPersaCodeClass::Divisions(int index) const
{
    return PersaCodeListItem(FDivisions, index);
}

TPersaCodeMember* TPersaCodeClass::Members(int index) const
{
    return PersaCodeListItem(FMembers, index);
}

TPersaCodeField* TPersaCodeClass::Fields(int index) const
{
    return PersaCodeListItem(FFields, index);
}

TPersaCodeMethod* TPersaCodeClass::Methods(int index) const
{
    return PersaCodeListItem(FMethods, index);
}

TPersaCodeProperty* TPersaCodeClass::Properties(int index) const
{
    return PersaCodeListItem(FProperties, index);
}

TPersaCodeClass* TPersaCodeClass::SubClasses(int index) const
{
    return PersaCodeListItem(FSubClassList, index);
}

void TPersaCodeClass::SetSubClass(int index, TPersaCodeClass* value)
{
    PersaCodeListItem(FSubClassList, index);
    FSubClassList[index] = value;
}

void TPersaCodeClass::RemoveSubClass(TPersaCodeClass* aClass)
{
    FSubClassList.removeAll(aClass);
}

void TPersaCodeClass::AttachToBaseClass()
{
    TPersaCodeClass* base = FBaseClassLink->Instance();
    if (!base)
        return;
    if (!base->FSubClassList.contains(this))
        base->FSubClassList.append(this);
    FAttachedBase = base;
    MetadataInfo()->AttachTo(base->MetadataInfo());
}

void TPersaCodeClass::DetachFromBaseClass()
{
    if (FAttachedBase)
        FAttachedBase->RemoveSubClass(this);
    FAttachedBase = nullptr;
}

TPersaCodeMember* TPersaCodeClass::AddMember(const TClassInfo& memberClass, TPersaCodeVisibility visibility)
{
    TPersaCodeDivision* division = FindDivision(visibility);
    if (!division) {
        division = Create<TPersaCodeDivision>(this);
        division->SetVisibility(visibility);
    }
    return division->AddMember(memberClass);
}

TPersaCodeField* TPersaCodeClass::AddField(TPersaCodeVisibility visibility)
{
    return static_cast<TPersaCodeField*>(AddMember(TPersaCodeField::ClassInfo(), visibility));
}

TPersaCodeMethod* TPersaCodeClass::AddMethod(TPersaCodeVisibility visibility)
{
    return static_cast<TPersaCodeMethod*>(AddMember(TPersaCodeMethod::ClassInfo(), visibility));
}

TPersaCodeProperty* TPersaCodeClass::AddProperty(TPersaCodeVisibility visibility)
{
    return static_cast<TPersaCodeProperty*>(AddMember(TPersaCodeProperty::ClassInfo(), visibility));
}

bool TPersaCodeClass::DerivesFrom(const TPersaCodeClass* aClass) const
{
    QSet<const TPersaCodeClass*> seen;
    for (const TPersaCodeClass* c = this; c && !seen.contains(c); c = c->BaseClass()) {
        if (c == aClass)
            return true;
        seen.insert(c);
    }
    return false;
}

bool TPersaCodeClass::DerivesFrom(const QString& aClassName) const
{
    QSet<const TPersaCodeClass*> seen;
    for (const TPersaCodeClass* c = this; c && !seen.contains(c); c = c->BaseClass()) {
        if (SameText(c->Name(), aClassName) || SameText(c->BaseClassName(), aClassName))
            return true;
        seen.insert(c);
    }
    return false;
}

TPersaCodeDivision* TPersaCodeClass::FindDivision(TPersaCodeVisibility visibility) const
{
    for (TPersaCodeDivision* division : FDivisions)
        if (division->Visibility() == visibility)
            return division;
    return nullptr;
}

TPersaCodeField* TPersaCodeClass::FindField(const QString& name) const
{
    return FindByName(FFields, name);
}

TPersaCodeMethod* TPersaCodeClass::FindMethod(const QString& name) const
{
    return FindByName(FMethods, name);
}

TPersaCodeProperty* TPersaCodeClass::FindProperty(const QString& name) const
{
    return FindByName(FProperties, name);
}

TPersaCodeMember* TPersaCodeClass::FindMember(const TClassInfo& memberClass, const QString& name) const
{
    for (TPersaCodeMember* member : FMembers)
        if (&member->ClassType() == &memberClass && SameText(member->Name(), name))
            return member;
    return nullptr;
}

bool TPersaCodeClass::FindNearestDivisions(TPersaCodeDivision* division, TPersaCodeObject*& prior,
                                           TPersaCodeObject*& next) const
{
    const TStringListSortCompare byVisibility = [](TStringList& list, int a, int b) {
        return int(static_cast<TPersaCodeDivision*>(list.Objects(a))->Visibility())
               - int(static_cast<TPersaCodeDivision*>(list.Objects(b))->Visibility());
    };
    return FindNearest(FDivisions, division, prior, next, {}, nullptr, byVisibility);
}

bool TPersaCodeClass::FindNearestMembers(const QList<TPersaCodeMember*>* list, TPersaCodeMember* instance,
                                         TPersaCodeVisibilities visibilities, TPersaCodeObject*& prior,
                                         TPersaCodeObject*& next) const
{
    const TPersaCodeFilterEvent byVisibility = [visibilities](TPersaCodeObject* item, bool& accept, void*) {
        accept = visibilities.Contains(static_cast<TPersaCodeMember*>(item)->Visibility());
    };
    return FindNearest(list ? *list : FMembers, instance, prior, next, byVisibility, nullptr,
                       &TPersaCodeMembers::CompareMemberItems);
}

bool TPersaCodeClass::FindNearestFields(TPersaCodeField* field, TPersaCodeObject*& prior,
                                        TPersaCodeObject*& next) const
{
    const QList<TPersaCodeMember*> list(FFields.begin(), FFields.end());
    return FindNearestMembers(&list, field, {field->Visibility()}, prior, next);
}

bool TPersaCodeClass::FindNearestMethods(TPersaCodeMethod* method, TPersaCodeObject*& prior,
                                         TPersaCodeObject*& next) const
{
    const QList<TPersaCodeMember*> list(FMethods.begin(), FMethods.end());
    return FindNearestMembers(&list, method, {method->Visibility()}, prior, next);
}

bool TPersaCodeClass::FindNearestProperties(TPersaCodeProperty* prop, TPersaCodeObject*& prior,
                                            TPersaCodeObject*& next) const
{
    const QList<TPersaCodeMember*> list(FProperties.begin(), FProperties.end());
    return FindNearestMembers(&list, prop, {prop->Visibility()}, prior, next);
}

QString TPersaCodeClass::ImplementationComment() const
{
    return Format(QStringLiteral("{ %s }"), {Name()});
}

QString TPersaCodeClass::ImplementationString()
{
    TPersaCodeWriter writer{QString()};
    for (TPersaCodeMethod* method : QList<TPersaCodeMethod*>(FMethods))
        if (TPersaCodeProc* proc = method->Proc()) {
            writer.WriteLn();
            proc->Write(writer);
            writer.WriteLn();
        }
    return static_cast<TStringStream*>(writer.Stream())->DataString();
}

QString TPersaCodeClass::PascalUnitName() const
{
    TPersaCodeModule* module = Module();
    return module ? module->PascalUnitName() : QString();
}

void TPersaCodeClass::SetPascalUnitName(const QString& value)
{
    TPersaCodeProject* project = Project();
    TPersaCodeModule* target = project ? project->FindModule(value) : nullptr;
    if (!target || target == Module())
        return;
    target->InterfaceSection()->AddClass(this);
}

void TPersaCodeClass::ApplyToSource(QString& source, TPersaCodeClassChangeInfo* changeInfo)
{
    if (!changeInfo)
        throw EPersaCodeError(Format(QStringLiteral("Class %s cannot be applied to the unit: no change is given"),
                                     {Name()}),
                              nullptr);
    TPersaCodeModifier* shared = changeInfo->Modifier();
    if (shared && &shared->Code() != &source)
        throw EPersaCodeError(Format(QStringLiteral("Class %s cannot be applied to the unit: the change's modifier "
                                                    "edits another text"),
                                     {Name()}),
                              nullptr);
    Organize();
    TPersaCodeProject* project = Project();
    // Each step runs through the shared modifier, or through one of its own
    // over the text as the step before left it.
    auto step = [&](const std::function<void(TPersaCodeModifier&)>& edit) {
        if (shared) {
            edit(*shared);
            return;
        }
        TPersaCodeModifier modifier(source, project);
        edit(modifier);
    };
    auto steps = [&] {
        step([&](TPersaCodeModifier& m) {
            switch (changeInfo->ChangeType()) {
            case TPersaCodeChangeType::ctNew:
                m.AddClass(this);
                break;
            case TPersaCodeChangeType::ctEdit:
                m.ChangeClass(changeInfo, this);
                break;
            case TPersaCodeChangeType::ctDelete:
                m.DeleteClass(this);
                break;
            }
        });
        const QStringList framework{QStringLiteral("PersaPersistence"), QStringLiteral("PersaTypes")};
        step([&](TPersaCodeModifier& m) {
            m.AddUses(framework, TPersaCodeScope::scInterface);
            m.RemoveUses(framework, TPersaCodeScope::scImplementation);
        });
        step([&](TPersaCodeModifier& m) {
            QStringList names{QStringLiteral("PersaMetadata")};
            m.AdjustForUnitNamesInInterface(names);
            m.AddUses(names, TPersaCodeScope::scImplementation);
        });
    };
    if (shared) {
        // The modifier takes the text back and reads it again itself.
        shared->ApplyAll(steps);
        return;
    }
    const QString saved = source;
    try {
        steps();
    } catch (...) {
        source = saved;
        throw;
    }
}

void TPersaCodeClass::AfterCreate()
{
    TPersaCodeType::AfterCreate();
    MetadataInfo();
}

TPersaCodeMetadataInfo* TPersaCodeClass::MetadataInfo()
{
    // Made again should someone have freed it with the children.
    if (!FMetadataInfo || !ObjectList().contains(FMetadataInfo)) {
        FMetadataInfo = Create<TPersaCodeMetadataInfo>(this);
        if (!Name().isEmpty())
            FMetadataInfo->SetName(Name());
    }
    return FMetadataInfo;
}

TPersaPersistence TPersaCodeClass::Persistence()
{
    return MetadataInfo()->Persistence();
}

void TPersaCodeClass::SetPersistence(TPersaPersistence value)
{
    MetadataInfo()->SetPersistence(value);
}

QString TPersaCodeClass::StorageName()
{
    return MetadataInfo()->StorageName();
}

void TPersaCodeClass::SetStorageName(const QString& value)
{
    MetadataInfo()->SetStorageName(value);
}

bool TPersaCodeClass::IsStored()
{
    return MetadataInfo()->IsStored();
}

TPersaClassMetadata* TPersaCodeClass::Metadata()
{
    return MetadataInfo()->Metadata();
}

int TPersaCodeClass::AttributeCount()
{
    return MetadataInfo()->AttributeCount();
}

TPersaCodeAttribute* TPersaCodeClass::Attributes(int index)
{
    return MetadataInfo()->Attributes(index);
}

TPersaCodeAttribute* TPersaCodeClass::AddAttribute()
{
    return MetadataInfo()->AddAttribute();
}

void TPersaCodeClass::AssignAttributes(const QList<TPersaCodeAttribute*>& list)
{
    MetadataInfo()->AssignAttributes(list);
}

void TPersaCodeClass::CloneAttributes(std::vector<std::unique_ptr<TPersaCodeAttribute>>& list)
{
    MetadataInfo()->CloneAttributes(list);
}

TPersaCodeAttribute* TPersaCodeClass::FindAttribute(const QString& name)
{
    return MetadataInfo()->FindAttribute(name);
}

void TPersaCodeClass::InsertMember(TPersaCodeMember* member)
{
    if (!member || FMembers.contains(member))
        return;
    FMembers.append(member);
    if (auto* field = dynamic_cast<TPersaCodeField*>(member))
        FFields.append(field);
    else if (auto* method = dynamic_cast<TPersaCodeMethod*>(member))
        FMethods.append(method);
    else if (auto* property = dynamic_cast<TPersaCodeProperty*>(member))
        FProperties.append(property);
}

void TPersaCodeClass::RemoveMember(TPersaCodeMember* member)
{
    FMembers.removeAll(member);
    RemoveFrom(FFields, member);
    RemoveFrom(FMethods, member);
    RemoveFrom(FProperties, member);
}

void TPersaCodeClass::InsertDivision(TPersaCodeDivision* division)
{
    if (division && !FDivisions.contains(division))
        FDivisions.append(division);
}

void TPersaCodeClass::RemoveDivision(TPersaCodeDivision* division)
{
    FDivisions.removeAll(division);
}

void TPersaCodeClass::SetName(const QString& value)
{
    TPersaCodeType::SetName(value);
    if (FMetadataInfo && ObjectList().contains(FMetadataInfo))
        FMetadataInfo->SetName(value);
    for (TPersaCodeMethod* method : QList<TPersaCodeMethod*>(FMethods))
        method->UpdateProcName();
}

void TPersaCodeClass::Fixup()
{
    TPersaCodeType::Fixup();
    FBaseClassLink->Resolve();
}

void TPersaCodeClass::Organize()
{
    TPersaCodeType::Organize();
    Sort();
}

void TPersaCodeClass::Sort()
{
    std::stable_sort(FDivisions.begin(), FDivisions.end(), [](const TPersaCodeDivision* a, const TPersaCodeDivision* b) {
        return a->Visibility() < b->Visibility();
    });
    for (TPersaCodeDivision* division : FDivisions)
        division->Sort();
    SortObjects(FMembers);
    SortObjects(FFields);
    SortObjects(FMethods);
    SortObjects(FProperties);
}

bool TPersaCodeClass::ClassInternalAtIdentifier(const TClassInfo& objectClass, TPersaCodeReader& reader)
{
    if (!IsIdentifier(objectClass, reader.ReadToken()))
        return false;
    const QString next = WordAfterClass(reader);
    return !PersaCodeIsToken(next, ";") && !PersaCodeIsKeyword(next, "of");
}

void TPersaCodeClass::InternalRead(TPersaCodeReader& reader)
{
    TPersaCodeType::InternalRead(reader);
    reader.ReadTokenMatching(QStringLiteral("class"));
    reader.SkipBlanks();
    QString baseClassName;
    if (!reader.Eof() && reader.NextChar() == u'(') {
        const TPersaTextPos beforeParen = reader.Position();
        if (PersaCodeIsToken(reader.ReadToken(), "(")) {
            baseClassName = reader.ReadToken();
            reader.ReadNext(QStringLiteral(")"));
            reader.SkipBlanks();
        } else {
            reader.SetPosition(beforeParen);
        }
    }
    SetBaseClassName(baseClassName);
    if (TPersaCodeObject::AtInstance(TPersaCodeMetadataInfo::ClassInfo(), reader)) {
        MetadataInfo()->Read(reader);
        reader.SkipSpace();
    }
    if (PersaCodeNextCharIs(reader, u';')) {
        reader.ReadChar();
        return;
    }
    bool afterBlock = false;
    while (!reader.Finished()) {
        reader.SkipSpace();
        const TPersaTextPos beforeToken = reader.Position();
        if (PersaCodeIsKeyword(reader.ReadToken(), "end")) {
            reader.ReadStatement();
            return;
        }
        reader.SetPosition(beforeToken);
        if (SkipNestedBlock(reader)) {
            // Members after the block stand under the visibility before it.
            afterBlock = true;
            continue;
        }
        if (!AtInstance(TPersaCodeDivision::ClassInfo(), reader))
            return;
        auto* division = Create<TPersaCodeDivision>(this);
        division->Read(reader);
        if (afterBlock && division->Visibility() == TPersaCodeVisibility::viDefault && FDivisions.size() > 1) {
            const TPersaCodeVisibility visibility = FDivisions[FDivisions.size() - 2]->Visibility();
            division->SetVisibility(visibility);
            for (TPersaCodeObject* member : division->ObjectList())
                static_cast<TPersaCodeMember*>(member)->SetVisibility(visibility);
        }
        afterBlock = false;
        if (reader.Position().Offset == beforeToken.Offset)
            return;
    }
}

void TPersaCodeClass::InternalWrite(TPersaCodeWriter& writer)
{
    TPersaCodeType::InternalWrite(writer);
    if (BaseClassName().isEmpty())
        writer.WriteLn(QStringLiteral("class"));
    else
        writer.WriteLn(Format(QStringLiteral("class(%s)"), {BaseClassName()}));
    TPersaCodeMetadataInfo* info = MetadataInfo();
    info->Write(writer);
    if (!info->IsEmpty())
        writer.WriteLn();
    for (TPersaCodeDivision* division : QList<TPersaCodeDivision*>(FDivisions)) {
        division->Write(writer);
        if (!division->IsEmpty())
            writer.WriteLn();
    }
    writer.Write(QStringLiteral("end;"));
}

// ---- Forward declarations, class references, interfaces ----------------------------------

const TClassInfo& TPersaCodeClassForward::ClassInfo()
{
    using C = TPersaCodeClassForward;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeClassForward")
                                     .Parent<TPersaCodeType>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier)
                                     .ClassMethod("InternalAtIdentifier", &C::ClassInternalAtIdentifier));
    return info;
}

bool TPersaCodeClassForward::ClassInternalAtIdentifier(const TClassInfo& objectClass, TPersaCodeReader& reader)
{
    return IsIdentifier(objectClass, reader.ReadToken()) && PersaCodeIsToken(WordAfterClass(reader), ";");
}

void TPersaCodeClassForward::InternalRead(TPersaCodeReader& reader)
{
    TPersaCodeType::InternalRead(reader);
    reader.ReadStatement();
}

void TPersaCodeClassForward::InternalWrite(TPersaCodeWriter& writer)
{
    TPersaCodeType::InternalWrite(writer);
    writer.Write(QStringLiteral("class;"));
}

const TClassInfo& TPersaCodeClassRef::ClassInfo()
{
    using C = TPersaCodeClassRef;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeClassRef")
                                     .Parent<TPersaCodeType>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier)
                                     .ClassMethod("InternalAtIdentifier", &C::ClassInternalAtIdentifier));
    return info;
}

bool TPersaCodeClassRef::ClassInternalAtIdentifier(const TClassInfo& objectClass, TPersaCodeReader& reader)
{
    return IsIdentifier(objectClass, reader.ReadToken()) && PersaCodeIsKeyword(WordAfterClass(reader), "of");
}

void TPersaCodeClassRef::InternalRead(TPersaCodeReader& reader)
{
    TPersaCodeType::InternalRead(reader);
    reader.ReadStatement();
}

const TClassInfo& TPersaCodeInterface::ClassInfo()
{
    using C = TPersaCodeInterface;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeInterface")
                                     .Parent<TPersaCodeType>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier));
    return info;
}

void TPersaCodeInterface::InternalRead(TPersaCodeReader& reader)
{
    TPersaCodeType::InternalRead(reader);
    reader.ReadToken();
    QString current = reader.ReadToken().toLower();
    if (current == u"(") {
        reader.ReadNext(QStringLiteral(")"));
        current = reader.ReadToken().toLower();
    }
    if (current == u"[") {
        reader.ReadNext(QStringLiteral("]"));
        current = reader.ReadToken().toLower();
    }
    while (!reader.Finished()) {
        // The declaration ends with the statement that starts with "end";
        // "IFoo = interface;" ends at once.
        if (current == u";")
            return;
        const bool atEnd = current == u"end";
        reader.ReadStatement();
        if (atEnd)
            return;
        current = reader.ReadToken().toLower();
    }
}

const TClassInfo& TPersaCodeDispInterface::ClassInfo()
{
    using C = TPersaCodeDispInterface;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeDispInterface")
                                     .Parent<TPersaCodeInterface>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier));
    return info;
}
