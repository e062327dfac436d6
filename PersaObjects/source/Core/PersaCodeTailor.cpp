/*
 * Generates Pascal members for one attribute of a class: a backing field, a value property with
 * its accessors and, for arrays, a count property and container methods. Apply drives it: it
 * discards what the links remember, then builds again from the attribute's names and types. Each
 * result is held in an object link, which the getters, the discard steps and the destructor all
 * read. With no host class only the container methods are made, standing alone, and the destructor
 * frees those that have no owner.
 */
#include "PersaCodeInternal.h"

namespace {

using M = TPersaCodeContainerMethodType;

// The method of the attribute object that each container method calls.
QString FieldMethod(M methodType)
{
    switch (methodType) {
    case M::mtAdd:
        return QStringLiteral("Add");
    case M::mtClear:
        return QStringLiteral("Clear");
    case M::mtDelete:
        return QStringLiteral("Delete");
    case M::mtIndexOf:
        return QStringLiteral("IndexOf");
    case M::mtInsert:
        return QStringLiteral("Insert");
    case M::mtRemove:
        return QStringLiteral("Remove");
    }
    // Reached only by a value outside the six cases. The caller would then emit a call with
    // nothing after the dot, so a new enum value needs a case here.
    return QString();
}

// Decides whether a container method is a function. For these three the body starts with "Result
// := " and the result type is Integer; the others become plain procedures.
bool HasIntegerResult(M methodType)
{
    return methodType == M::mtAdd || methodType == M::mtIndexOf || methodType == M::mtRemove;
}

// Frees an accessor whose making failed halfway, with its procedure.
void FreeAccessor(TPersaCodeMethod* method)
{
    // Exceptions stop here because callers are a destructor, which must not throw, and a catch
    // block that still has to rethrow the first error. The delete below runs either way.
    try {
        method->Delete();
    } catch (...) {
    }
    delete method;
}

// Bounds the loops that turn 0, 1, 2 and so on into method types, so the enum values must run
// without gaps from zero.
constexpr int MethodTypeCount = int(EnumCount<M>());

} // namespace

TAVORIN_DEFINE_CLASS_INFO(TPersaCodeAttributeTailor, TObject)

TPersaCodeAttributeTailor::TPersaCodeAttributeTailor(TPersaCodeAttribute* attribute)
    : FAddMethod(std::make_unique<TPersaCodeObjectLink>()), FAttribute(attribute),
      FClearMethod(std::make_unique<TPersaCodeObjectLink>()), FCountProp(std::make_unique<TPersaCodeObjectLink>()),
      FDeleteMethod(std::make_unique<TPersaCodeObjectLink>()), FField(std::make_unique<TPersaCodeObjectLink>()),
      FIndexOfMethod(std::make_unique<TPersaCodeObjectLink>()),
      FInsertMethod(std::make_unique<TPersaCodeObjectLink>()),
      FRemoveMethod(std::make_unique<TPersaCodeObjectLink>()), FValueProp(std::make_unique<TPersaCodeObjectLink>())
{
}

TPersaCodeAttributeTailor::~TPersaCodeAttributeTailor()
{
    // Methods made without host class have no other owner.
    for (int i = 0; i < MethodTypeCount; ++i) {
        TPersaCodeMethod* method = GetMethodByType(M(i));
        // Only ownerless methods are freed. One that has an owner stays in place, so generated
        // code outlives the tailor.
        if (method && !static_cast<TPersaCodeObject*>(method)->Owner()) {
            // The link is emptied before the method is freed, so it never points at a deleted
            // object.
            SetMethodByType(M(i), nullptr);
            FreeAccessor(method);
        }
    }
}

// Dereferences without a check, as the constructor allocates every link. An empty link gives null.
// Callers cast the result statically, so each link must hold only its own kind of object.
TPersaCodeObject* TPersaCodeAttributeTailor::Linked(const TLink& link)
{
    return link->Instance();
}

void TPersaCodeAttributeTailor::Remember(TLink& link, TPersaCodeObject* object)
{
    link->SetInstance(object);
}

// Removes the remembered object from the code and frees it; an empty link is left as it is. The
// link is cleared first, so nothing can reach the object through it while it is being destroyed.
void TPersaCodeAttributeTailor::Discard(TLink& link)
{
    TPersaCodeObject* object = Linked(link);
    link->SetInstance(nullptr);
    if (!object)
        return;
    object->Delete();
    delete object;
}

void TPersaCodeAttributeTailor::DiscardProperty(TLink& link)
{
    if (auto* prop = static_cast<TPersaCodeProperty*>(Linked(link))) {
        prop->Getter();
        prop->Setter();
    }
    Discard(link);
}

void TPersaCodeAttributeTailor::DiscardMethods()
{
    for (TLink* link : {&FAddMethod, &FClearMethod, &FDeleteMethod, &FIndexOfMethod, &FInsertMethod, &FRemoveMethod})
        Discard(*link);
    // The list is emptied but kept allocated. Without this, CreateMethods would append the same
    // types again and MethodCount would count them twice.
    if (FMethodList)
        FMethodList->clear();
}

TPersaCodeField* TPersaCodeAttributeTailor::Field() const
{
    return static_cast<TPersaCodeField*>(Linked(FField));
}

TPersaCodeProperty* TPersaCodeAttributeTailor::ValueProp() const
{
    return static_cast<TPersaCodeProperty*>(Linked(FValueProp));
}

// An equal value returns early, so Changed runs only on a real change. The other two setters
// follow the same pattern.
void TPersaCodeAttributeTailor::SetIsArray(bool value)
{
    if (value == FIsArray)
        return;
    FIsArray = value;
    Changed();
}

void TPersaCodeAttributeTailor::SetMethodTypes(TPersaCodeContainerMethodTypes value)
{
    if (value == FMethodTypes)
        return;
    FMethodTypes = value;
    Changed();
}

void TPersaCodeAttributeTailor::SetReadOnly(bool value)
{
    if (value == FReadOnly)
        return;
    FReadOnly = value;
    Changed();
}

TPersaCodeMethod* TPersaCodeAttributeTailor::GetMethodByType(TPersaCodeContainerMethodType methodType) const
{
    // Indexed by the enum value, so the order must match the enum exactly. The array in
    // SetMethodByType and the list in DiscardMethods have to be extended together with this one.
    const TLink* links[] = {&FAddMethod, &FClearMethod, &FDeleteMethod, &FIndexOfMethod, &FInsertMethod, &FRemoveMethod};
    return static_cast<TPersaCodeMethod*>(Linked(*links[int(methodType)]));
}

void TPersaCodeAttributeTailor::SetMethodByType(TPersaCodeContainerMethodType methodType, TPersaCodeMethod* value)
{
    TLink* links[] = {&FAddMethod, &FClearMethod, &FDeleteMethod, &FIndexOfMethod, &FInsertMethod, &FRemoveMethod};
    Remember(*links[int(methodType)], value);
}

// Counts only listed types whose link still holds a method. Methods applies the same filter, which
// keeps its indexes running from 0 to MethodCount() - 1.
int TPersaCodeAttributeTailor::MethodCount() const
{
    int count = 0;
    if (FMethodList)
        for (M methodType : *FMethodList)
            if (GetMethodByType(methodType))
                ++count;
    return count;
}

TPersaCodeMethod* TPersaCodeAttributeTailor::Methods(int index) const
{
    QList<TPersaCodeMethod*> methods;
    if (FMethodList)
        for (M methodType : *FMethodList)
            if (TPersaCodeMethod* method = GetMethodByType(methodType))
                methods.append(method);
    return PersaCodeListItem(methods, index);
}

// Null means there is no attribute or the attribute has no host. The creating methods take null as
// the order to build standalone code.
TPersaCodeClass* TPersaCodeAttributeTailor::HostClass() const
{
    return FAttribute ? FAttribute->HostClass() : nullptr;
}

QString TPersaCodeAttributeTailor::FieldName() const
{
    return FAttribute ? FAttribute->FieldName() : QString();
}

QString TPersaCodeAttributeTailor::SingularName() const
{
    return FAttribute ? FAttribute->SingularName() : QString();
}

// The expression both accessors work on. For a field FItems it is "FItems[Index]" when the
// attribute is an array and "FItems.Value" when it is not; the first form relies on the accessor
// having an Index parameter.
QString TPersaCodeAttributeTailor::FieldValueName() const
{
    return FieldName() + (FIsArray ? QStringLiteral("[Index]") : QStringLiteral(".Value"));
}

QString TPersaCodeAttributeTailor::CountGetterCode() const
{
    return Format(QStringLiteral("Result := %s.Count;"), {FieldName()});
}

QString TPersaCodeAttributeTailor::ValueGetterCode() const
{
    QString result = QStringLiteral("Result := ");
    // An enum is converted from its stored ordinal, as in "Result := TColor(FColor.Value);". A
    // complex type gets a checked cast instead, as in "Result := FOwner.Value as TPerson;".
    // Anything else is returned unchanged.
    if (FAttribute && FAttribute->IsEnum()) {
        result += FAttribute->Metadata()->EnumName() + u'(' + FieldValueName() + u')';
    } else {
        result += FieldValueName();
        if (FAttribute && FAttribute->IsComplex())
            result += QStringLiteral(" as ") + FAttribute->PropTypeName();
    }
    return result + u';';
}

QString TPersaCodeAttributeTailor::ValueSetterCode() const
{
    // Mirrors the getter: an enum is stored as its ordinal, as in "FColor.Value := Ord(Value);".
    // Complex values need no cast on the way in.
    const bool isEnum = FAttribute && FAttribute->IsEnum();
    return FieldValueName() + QStringLiteral(" := ") + (isEnum ? QStringLiteral("Ord(Value)") : QStringLiteral("Value"))
           + u';';
}

void TPersaCodeAttributeTailor::Apply()
{
    if (!FAttribute)
        throw EPersaCodeError(QStringLiteral("The attribute tailor has no attribute"), nullptr);
    TPersaCodeClass* host = HostClass();
    // Checked before anything is removed: a failure leaves the class as it was.
    if (host && !host->Module())
        throw EPersaCodeError(QStringLiteral("Class %1 belongs to no module: the code of attribute %2 cannot be "
                                             "generated")
                                  .arg(host->Name(), FAttribute->Name()),
                              nullptr);
    // Old members go before new ones are made. If they were still there, the Find calls below
    // could return them, and changed settings would not reach the code.
    Discard(FField);
    DiscardProperty(FValueProp);
    DiscardProperty(FCountProp);
    DiscardMethods();
    if (host) {
        CreateField();
        CreateValueProp();
        if (FIsArray) {
            CreateCountProp();
            CreateMethods();
        }
    } else {
        // Without a class there is nowhere to put a field or property. The methods are made
        // whether or not the attribute is an array.
        CreateMethods();
    }
}

void TPersaCodeAttributeTailor::CreateField()
{
    // A field already declared is reused as it is. It is remembered like a new one, so the next
    // Apply discards it too.
    TPersaCodeField* field = FAttribute->FindField();
    if (!field) {
        field = HostClass()->AddField(TPersaCodeVisibility::viDefault);
        field->SetName(FieldName());
        field->SetTypeName(FAttribute->Metadata()->AttributeClassName());
    }
    Remember(FField, field);
}

void TPersaCodeAttributeTailor::CreateValueProp()
{
    TPersaCodeProperty* prop = FAttribute->FindValueProp();
    if (!prop) {
        prop = HostClass()->AddProperty(FAttribute->Visibility());
        prop->SetName(FAttribute->ValuePropName());
        prop->SetTypeName(FAttribute->PropTypeName());
        prop->SetIsArray(FIsArray);
        // Remembered at once: should an accessor fail, the next Apply
        // removes what was made.
        Remember(FValueProp, prop);

        TPersaCodeMethod* getter = CreateAccessor(QStringLiteral("Get") + prop->Name(), TPersaCodeVisibility::viPrivate);
        prop->SetGetter(getter);
        TPersaCodeProc* proc = getter->Proc();
        // Result type, parameters and body are all filled in before UpdatePrototype is called. The
        // setter, the count getter and the container methods keep to the same order.
        proc->SetResultTypeName(prop->TypeName());
        if (FIsArray)
            proc->Parameters()->AddParameter(QStringLiteral("Index"), QStringLiteral("Integer"));
        proc->Body()->SetText(FAttribute->ValueGetterCode());
        getter->UpdatePrototype();

        // A read-only attribute gets no setter, which leaves the property without write access.
        if (!FReadOnly) {
            TPersaCodeMethod* setter =
                CreateAccessor(QStringLiteral("Set") + prop->Name(), TPersaCodeVisibility::viPrivate);
            prop->SetSetter(setter);
            proc = setter->Proc();
            // Index has to come before Value: Pascal passes the indexes of an array property to
            // its setter first and the assigned value last.
            if (FIsArray)
                proc->Parameters()->AddParameter(QStringLiteral("Index"), QStringLiteral("Integer"));
            TPersaCodeParameterOptions options;
            // Strings are passed as const, which spares the reference counting of a by-value
            // parameter. The comparison is case-sensitive.
            if (prop->TypeName() == u"string")
                options.Include(TPersaCodeParameterOption::poConst);
            proc->Parameters()->AddParameter(QStringLiteral("Value"), prop->TypeName(), options);
            proc->Body()->SetText(FAttribute->ValueSetterCode());
            setter->UpdatePrototype();
        }
    }
    Remember(FValueProp, prop);
}

void TPersaCodeAttributeTailor::CreateCountProp()
{
    TPersaCodeProperty* prop = FAttribute->FindCountProp();
    if (!prop) {
        prop = HostClass()->AddProperty(FAttribute->Visibility());
        prop->SetName(FAttribute->CountPropName());
        prop->SetTypeName(QStringLiteral("Integer"));
        // Remembered before the getter is made, for the same reason as the value property.
        Remember(FCountProp, prop);

        TPersaCodeMethod* getter = CreateAccessor(QStringLiteral("Get") + prop->Name(), TPersaCodeVisibility::viPrivate);
        prop->SetGetter(getter);
        TPersaCodeProc* proc = getter->Proc();
        proc->SetResultTypeName(QStringLiteral("Integer"));
        proc->Body()->SetText(CountGetterCode());
        getter->UpdatePrototype();
    }
    Remember(FCountProp, prop);
}

void TPersaCodeAttributeTailor::CreateMethods()
{
    if (!FMethodList)
        FMethodList = std::make_unique<QList<M>>();
    // Walks the enum rather than the set, so methods are created and listed in enum order however
    // the set was filled.
    for (int i = 0; i < MethodTypeCount; ++i) {
        const M methodType = M(i);
        if (!FMethodTypes.Contains(methodType))
            continue;
        // A method the class declares already is taken, as the field and
        // the properties are: a second one of the name would not compile.
        TPersaCodeMethod* method = HostClass() ? FAttribute->FindMethod(methodType) : nullptr;
        // The type is listed only after its method exists. If creation throws, the list still
        // names just the finished ones, and the next Apply can discard them.
        SetMethodByType(methodType, method ? method : CreateMethod(methodType));
        FMethodList->append(methodType);
    }
}

TPersaCodeMethod* TPersaCodeAttributeTailor::CreateMethod(TPersaCodeContainerMethodType methodType)
{
    return CreateContainerMethod(methodType);
}

// Builds a method that forwards to the field's method of the same kind. With field FItems,
// singular name Item and type TItem, mtAdd gives "Result := FItems.Add(Item);", mtInsert gives
// "FItems.Insert(Index, Item);" and mtClear gives "FItems.Clear;".
TPersaCodeMethod* TPersaCodeAttributeTailor::CreateContainerMethod(TPersaCodeContainerMethodType methodType)
{
    if (!FAttribute)
        throw EPersaCodeError(QStringLiteral("The attribute tailor has no attribute"), nullptr);
    TPersaCodeMethod* method = CreateAccessor(FAttribute->GetMethodName(methodType), FAttribute->Visibility());
    try {
        TPersaCodeProc* proc = method->Proc();
        QString body;
        if (HasIntegerResult(methodType)) {
            proc->SetResultTypeName(QStringLiteral("Integer"));
            body = QStringLiteral("Result := ");
        }
        body += FieldName() + u'.' + FieldMethod(methodType);

        QList<std::pair<QString, QString>> parameters;
        const std::pair<QString, QString> item{SingularName(), FAttribute->PropTypeName()};
        const std::pair<QString, QString> index{QStringLiteral("Index"), QStringLiteral("Integer")};
        switch (methodType) {
        case M::mtAdd:
        case M::mtIndexOf:
        case M::mtRemove:
            parameters = {item};
            break;
        case M::mtDelete:
            parameters = {index};
            break;
        case M::mtInsert:
            parameters = {index, item};
            break;
        case M::mtClear:
            break;
        }
        // Declares each parameter and passes it on under the same name, so the declaration and the
        // call cannot drift apart. The first one opens the bracket; with no parameters no brackets
        // are written at all.
        for (qsizetype i = 0; i < parameters.size(); ++i) {
            proc->Parameters()->AddParameter(parameters[i].first, parameters[i].second);
            body += (i == 0 ? QStringLiteral("(") : QStringLiteral(", ")) + parameters[i].first;
        }
        if (!parameters.isEmpty())
            body += u')';
        body += u';';
        proc->Body()->SetText(body);
        method->UpdatePrototype();
    } catch (...) {
        // No link holds the method yet, so it would be lost if it were not freed before the error
        // goes on.
        FreeAccessor(method);
        throw;
    }
    return method;
}

// Makes a method together with its procedure and ties the two. With a host, the declaration goes
// into the class and the body into the module's implementation section; without one, both are
// created on their own and the caller has to keep them.
TPersaCodeMethod* TPersaCodeAttributeTailor::CreateAccessor(const QString& name, TPersaCodeVisibility visibility)
{
    TPersaCodeClass* host = HostClass();
    TPersaCodeModule* module = host ? host->Module() : nullptr;
    if (host && !module)
        throw EPersaCodeError(
            QStringLiteral("Class %1 belongs to no module: method %2 has no implementation section to go to")
                .arg(host->Name(), name),
            nullptr);
    // Both start as null so that the catch block can delete them whatever point was reached;
    // deleting null does nothing.
    TPersaCodeMethod* method = nullptr;
    TPersaCodeProc* proc = nullptr;
    try {
        if (host) {
            method = host->AddMethod(visibility);
            proc = module->ImplementationSection()->AddProc();
            // An implementation carries the class name, as in "TOrder.GetItems", while the
            // declaration in the class is just "GetItems". A standalone procedure keeps the plain
            // name.
            proc->SetName(host->Name() + u'.' + name);
        } else {
            method = TPersaCodeObject::Create<TPersaCodeMethod>();
            proc = TPersaCodeObject::Create<TPersaCodeProc>();
            proc->SetName(name);
        }
        method->SetName(name);
        method->SetProc(proc);
    } catch (...) {
        delete proc;
        delete method;
        throw;
    }
    return method;
}
