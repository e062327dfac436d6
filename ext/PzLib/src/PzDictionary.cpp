/*
 * Gives data-aware code a single component to ask about a data dictionary and passes its questions
 * to an attached resolver. A resolver must be assigned before the forwarding calls, which
 * otherwise raise EComponentError. Field metadata makes a round trip: a field's current properties
 * are collected into a record, the resolver changes what it knows, and the result is written back
 * to the field. One instance at a time can be the process-wide default, held in a pointer shared
 * by all instances. Changing the folder or the resolver first asks for a disconnect, and
 * reconnecting is left to the caller.
 */
#include "PzDictionary.h"

#include "DataSet.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "Fields.h"
#include "Format.h"
#include "PzTypInfo.h"
#include "Reflection.h"
#include "PzMultiLanguage.h"

namespace PzDictionaryMessages {

// The first %s takes the property name and the second the component name; a translated text must
// keep that order, because the arguments are passed by position.
QString ERR_PROPRIETA_NON_ASSEGNATA()
{
    return GetMsgMultiLanguage(QStringLiteral("PzDictionary"), QStringLiteral("ERR_PROPRIETA_NON_ASSEGNATA"),
                               QStringLiteral("La proprietà \"%s\" del componente \"%s\" non è stata assegnata"),
                               QStringLiteral("The property \"%s\" of component \"%s\" is not assigned"));
}

// The first %s takes the attribute name and the second the class name, again by position.
QString ERR_ATTRIBUTO_NON_TROVATO()
{
    return GetMsgMultiLanguage(QStringLiteral("PzDictionary"), QStringLiteral("ERR_ATTRIBUTO_NON_TROVATO"),
                               QStringLiteral("Attributo \"%s\" di \"%s\" non trovato!"),
                               QStringLiteral("Attribute \"%s\" of \"%s\" not found!"));
}

} // namespace PzDictionaryMessages


namespace {

// Points to a dictionary owned elsewhere. Making another dictionary the default just overwrites
// the pointer; the earlier one needs no update, because isDefault() compares the pointer with its
// own address.
TPzDictionary* DefaultDictionary = nullptr;

} // namespace

const TClassInfo& TPzDictionary::ClassInfo()
{
    // Built on the first call and shared afterwards. Active is excluded from storage because it
    // mirrors a live connection: assigning it calls the resolver rather than just setting a value.
    static const TClassInfo info(TClassInfoBuilder<TPzDictionary>("TPzDictionary")
                                     .Parent<TComponent>()
                                     .Factory()
                                     .Property("PathName", &TPzDictionary::PathName, &TPzDictionary::SetPathName)
                                     .Property("Version", &TPzDictionary::Version, &TPzDictionary::SetVersion)
                                     .Property("Active", &TPzDictionary::Active, &TPzDictionary::SetActive)
                                     .Stored(false)
                                     .Property("isDefault", &TPzDictionary::isDefault, &TPzDictionary::SetIsDefault)
                                     .Default(0)
                                     .Property("DictionaryResolver", &TPzDictionary::DictionaryResolver,
                                               &TPzDictionary::SetDictionaryResolver));
    return info;
}

TPzDictionary::TPzDictionary(TComponent* owner) : TComponent(owner) {}

TPzDictionary::~TPzDictionary()
{
    // Clears the shared pointer only if it refers to this instance, so destroying another
    // dictionary leaves the current default in place.
    SetIsDefault(false);
    // Without this the resolver would keep a destroyed dictionary in its notification list and
    // call it when the resolver itself is freed.
    if (FPzDictionaryResolver)
        FPzDictionaryResolver->RemoveFreeNotification(this);
}

TPzDictionary* TPzDictionary::GetDefaultDictionary()
{
    return DefaultDictionary;
}

bool TPzDictionary::isDefault() const
{
    return DefaultDictionary == this;
}

void TPzDictionary::SetIsDefault(bool value)
{
    // False is a request to step down, not to clear the default whoever holds it: on a dictionary
    // that is not the default it has no effect.
    if (value)
        DefaultDictionary = this;
    else if (DefaultDictionary == this)
        DefaultDictionary = nullptr;
}

void TPzDictionary::SetPathName(const QString& value)
{
    // A folder has to be passed with its trailing delimiter: "/data/dict/" is kept, while
    // "/data/dict" is read as a file in "/data/" and stores that folder. Two file names in one
    // folder compare equal here, so switching between them keeps the connection.
    const QString folder = ExtractFilePath(value);
    if (folder == FPathName)
        return;
    // Runs before the assignment because the open connection belongs to the old folder. If it
    // raises, the old path is still stored.
    Disconnect();
    FPathName = folder;
}

void TPzDictionary::SetActive(bool value)
{
    // Activation asks for class caching; call Connect(false) directly to do without it. There is
    // no test for an already active dictionary, so setting true twice calls the resolver's Connect
    // twice.
    if (value)
        Connect(true);
    else
        Disconnect();
}

void TPzDictionary::SetDictionaryResolver(TPzDictionaryResolver* resolver)
{
    // Reassigning the same resolver must neither drop the connection nor register for its
    // notification again.
    if (resolver == FPzDictionaryResolver)
        return;
    // Has to come while the old resolver is still attached, since Disconnect works through that
    // pointer.
    Disconnect();
    if (FPzDictionaryResolver)
        FPzDictionaryResolver->RemoveFreeNotification(this);
    FPzDictionaryResolver = resolver;
    // Null is a valid value and simply detaches the dictionary; otherwise registration is what
    // lets Notification clear the pointer when the resolver is freed first.
    if (resolver)
        resolver->FreeNotification(this);
}

void TPzDictionary::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Notifications also arrive for other components, hence the comparison. After the pointer is
    // cleared, later questions end in the "not assigned" error instead of reaching a freed object.
    if (operation == TOperation::opRemove && component == FPzDictionaryResolver)
        FPzDictionaryResolver = nullptr;
}

// Guard for the methods that forward to the resolver. The message carries the component's name, so
// that the dictionary at fault can be told apart when an application has several.
void TPzDictionary::CheckDictionaryResolver() const
{
    if (!FPzDictionaryResolver)
        throw EComponentError(Format(PzDictionaryMessages::ERR_PROPRIETA_NON_ASSEGNATA(),
                                     {QStringLiteral("DictionaryResolver"), Name()}));
}

void TPzDictionary::Connect(bool cacheDictionaryClasses)
{
    CheckDictionaryResolver();
    // The flag takes the resolver's answer, so a refused connection leaves the dictionary inactive
    // even if it was active before. An exception leaves the flag unchanged.
    FActive = FPzDictionaryResolver->Connect(FPathName, cacheDictionaryClasses);
}

void TPzDictionary::Disconnect()
{
    // This early return comes before the resolver check on purpose: an inactive dictionary without
    // a resolver can still be given a path or its first resolver.
    if (!FActive)
        return;
    CheckDictionaryResolver();
    // If the resolver answers false, the dictionary stays active and a later call tries again.
    if (FPzDictionaryResolver->Disconnect())
        FActive = false;
}

bool TPzDictionary::GetStandardLayout(const QString& className, const QString& codiceLayout, QString& dictLayout)
{
    // Cleared before the check, so the caller's variable holds no text from an earlier lookup even
    // when the resolver is missing.
    dictLayout.clear();
    CheckDictionaryResolver();
    return FPzDictionaryResolver->GetStandardLayout(className, codiceLayout, dictLayout);
}

void TPzDictionary::SaveStandardLayout(const QString& className, const QString& codiceLayout,
                                       const QString& dictLayout, const QString& layoutObj)
{
    CheckDictionaryResolver();
    FPzDictionaryResolver->SaveStandardLayout(className, codiceLayout, dictLayout, layoutObj);
}

QString TPzDictionary::GetCodiceLayoutElencoStd(const QString& className)
{
    // The suffix alone tells the two standard layouts of a class apart: "Cliente" gives
    // "Cliente_E" here and "Cliente_M" in GetCodiceLayoutMappaStd.
    return className + QStringLiteral("_E");
}

QString TPzDictionary::GetCodiceLayoutMappaStd(const QString& className)
{
    return className + QStringLiteral("_M");
}

int TPzDictionary::GetHelpContext(const QString& className, const QString& propertyName)
{
    CheckDictionaryResolver();
    return FPzDictionaryResolver->GetHelpContext(className, propertyName);
}

bool TPzDictionary::AdjustClassName(QString& className)
{
    CheckDictionaryResolver();
    return FPzDictionaryResolver->AdjustClassName(className);
}

void TPzDictionary::CheckPath()
{
    CheckDictionaryResolver();
    FPzDictionaryResolver->CheckPath();
}

TObject* TPzDictionary::GetConnectionObject()
{
    CheckDictionaryResolver();
    return FPzDictionaryResolver->GetConnectionObject();
}

void TPzDictionary::ComputeDictClasses(const TDictionaryClassEvent& handler)
{
    CheckDictionaryResolver();
    FPzDictionaryResolver->ComputeDictClasses(handler);
}

void TPzDictionary::GetDictClasses(TStringList* classList)
{
    CheckDictionaryResolver();
    FPzDictionaryResolver->GetDictClasses(classList);
}

TAttributeAndFieldProperties TPzDictionary::GetAttributeProperties(const QString& className,
                                                                   const QString& attributeName)
{
    CheckDictionaryResolver();
    TAttributeAndFieldProperties properties;
    // The lookup goes by class and attribute name, not by table and field. The record starts from
    // the struct's defaults, so anything the resolver leaves alone reads as, for example, width 0
    // and not visible. An unknown attribute is an error here, while GetFieldsProperties passes
    // over it.
    if (!FPzDictionaryResolver->GetAttributeProperties(properties, className, attributeName, TNameType::ntClassName,
                                                       TNameType::ntClassName, false, false))
        throw EComponentError(Format(PzDictionaryMessages::ERR_ATTRIBUTO_NON_TROVATO(),
                                     {attributeName, className}));
    return properties;
}

int TPzDictionary::GetFieldsProperties(TDataSet* dataSet, const QString& className, TNameType nameType,
                                       TNameType fieldNameType)
{
    int known = 0;
    for (TField* field : dataSet->Fields()) {
        // Checked inside the loop, so a dataset without fields returns 0 even when no resolver is
        // assigned.
        CheckDictionaryResolver();
        // Starting from the field's own values matters: a property the resolver does not touch is
        // written back as it was instead of being reset to a struct default.
        TAttributeAndFieldProperties properties = InitAttributeAndFieldProperties(field);
        if (FPzDictionaryResolver->GetAttributeProperties(properties, className, field->FieldName(), nameType,
                                                          fieldNameType, false, false)) {
            // Fields the resolver does not know keep their settings and are not counted: with five
            // fields of which three are known, the result is 3.
            UpdateFieldProperties(field, properties);
            ++known;
        }
    }
    return known;
}

TAttributeAndFieldProperties TPzDictionary::InitAttributeAndFieldProperties(const TField* field)
{
    TAttributeAndFieldProperties p;
    p.ExtFieldType = GetFieldExtFieldType(field);
    // For other field types these two members keep the struct's defaults, mcReference and false.
    if (IsPzStringField(field)) {
        p.MultiValueContentType = GetFieldMultiValueContentType(field);
        if (auto* s = dynamic_cast<const TPzStringField*>(field))
            p.OnlyAllowed = s->OnlyAllowed();
        else if (auto* w = dynamic_cast<const TPzWideStringField*>(field))
            p.OnlyAllowed = w->OnlyAllowed();
    }
    p.ExtMemoFieldType = GetFieldExtMemoFieldType(field);
    p.FieldName = field->FieldName();
    // The platform's fields publish Origin only where a class has one.
    p.Origin = GetStrPropIfExists(*field, QStringLiteral("Origin"));
    p.EditCaption = GetStrPropIfExists(*field, QStringLiteral("EditCaption"));
    p.ColumnTitle = GetStrPropIfExists(*field, QStringLiteral("ColumnTitle"));
    // Date fields supply a display format only; numeric fields supply an edit format too. Other
    // types leave both empty.
    if (auto* dt = dynamic_cast<const TDateTimeField*>(field)) {
        p.DisplayFormat = dt->DisplayFormat();
    } else if (auto* n = dynamic_cast<const TNumericField*>(field)) {
        p.DisplayFormat = n->DisplayFormat();
        p.EditFormat = n->EditFormat();
    }
    p.DisplayLabel = field->DisplayLabel();
    p.DisplayWidth = field->DisplayWidth();
    p.EditMask = field->EditMask();
    p.KeyFields = field->KeyFields();
    p.Required = field->Required();
    p.Visible = field->Visible();
    p.Editable = IsFieldEditable(field);
    return p;
}

void TPzDictionary::UpdateFieldProperties(TField* field, const TAttributeAndFieldProperties& p)
{
    // Here and below, a setter that follows a comparison is called only when the value differs, so
    // an unchanged field does not go through it.
    if (field->DisplayLabel() != p.DisplayLabel)
        field->SetDisplayLabel(p.DisplayLabel);
    SetStrPropIfExists(*field, QStringLiteral("EditCaption"), p.EditCaption);
    SetStrPropIfExists(*field, QStringLiteral("ColumnTitle"), p.ColumnTitle);
    if (field->Visible() != p.Visible)
        field->SetVisible(p.Visible);
    if (field->Required() != p.Required)
        field->SetRequired(p.Required);
    // Key fields are left alone while the dataset is open, and an empty value in the record never
    // erases those the field already has.
    if (!p.KeyFields.isEmpty() && !(field->DataSet() && field->DataSet()->Active()))
        field->SetKeyFields(p.KeyFields);
    SetFieldEditable(field, p.Editable);
    if (field->DisplayWidth() != p.DisplayWidth)
        field->SetDisplayWidth(p.DisplayWidth);
    if (field->EditMask() != p.EditMask)
        field->SetEditMask(p.EditMask);
    // A generic lambda, so the narrow and wide string classes can share the code through their
    // equally named setters.
    auto setString = [&](auto& f) {
        f.SetExtFieldType(p.ExtFieldType);
        f.SetMultiValueContentType(p.MultiValueContentType);
        f.SetOnlyAllowed(p.OnlyAllowed);
    };
    // At most one branch of this chain runs, so a string or memo field gets its extended types but
    // no display format. The field's real class decides, not its DataType.
    if (auto* s = dynamic_cast<TPzStringField*>(field)) {
        setString(*s);
    } else if (auto* w = dynamic_cast<TPzWideStringField*>(field)) {
        setString(*w);
    } else if (auto* m = dynamic_cast<TPzMemoField*>(field)) {
        m->SetExtMemoFieldType(p.ExtMemoFieldType);
    } else if (auto* wm = dynamic_cast<TPzWideMemoField*>(field)) {
        wm->SetExtMemoFieldType(p.ExtMemoFieldType);
    } else if (auto* dt = dynamic_cast<TDateTimeField*>(field)) {
        if (dt->DisplayFormat() != p.DisplayFormat)
            dt->SetDisplayFormat(p.DisplayFormat);
    } else if (auto* n = dynamic_cast<TNumericField*>(field)) {
        if (n->DisplayFormat() != p.DisplayFormat)
            n->SetDisplayFormat(p.DisplayFormat);
        if (auto* i = dynamic_cast<TPzIntegerField*>(field); i && i->ForColor() != p.ForColor)
            i->SetForColor(p.ForColor);
    }
    if (GetStrPropIfExists(*field, QStringLiteral("Origin")) != p.Origin)
        SetStrPropIfExists(*field, QStringLiteral("Origin"), p.Origin);
}
