#include "PzPersaPresentation.h"

#include "Exceptions.h"
#include "Format.h"
#include "PersaAttribute.h"
#include "PersaBlob.h"
#include "PersaComplex.h"
#include "PersaConnector.h"
#include "PersaContainer.h"
#include "PersaMetadata.h"
#include "PersaPersistence.h"
#include "PersaQuery.h"
#include "PzCommonMessages.h"
#include "PzDictionary.h"
#include "PzFields.h"
#include "PzMultiLanguage.h"
#include "PzPersaAttributes.h"
#include "PzPersaMessages.h"
#include "PzPersaPersistence.h"
#include "PzTypInfo.h"
#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"

#include <QStringList>

TPzFieldSecurityProc FieldSecurityProc;
TPzSelectorActivationProc SelectorActivationProc;

namespace {

bool isPzDataSet(const TObject* object)
{
    return dynamic_cast<const TPzPersaExposer*>(object) || dynamic_cast<const TPzPersaSelector*>(object);
}

bool designing(const TComponent* component)
{
    return component->ComponentState().Contains(TComponentStateFlag::csDesigning);
}

// A transient instance of a library persistent class, for its class-level
// texts and lists; nullptr for other classes.
std::unique_ptr<TObject> classProbe(const TClassInfo* aClass)
{
    if (!aClass || !aClass->InheritsFrom(TPzPersaObject::ClassInfo()))
        return nullptr;
    return std::unique_ptr<TObject>(aClass->CreateWith<TPersaConnector*>(nullptr));
}

void applyClassLabels(TField* field, const TClassInfo* aClass, const QString& propName)
{
    std::unique_ptr<TObject> probe = classProbe(aClass);
    auto* object = dynamic_cast<TPzPersaObject*>(probe.get());
    if (!object)
        return;
    const QString label = object->GetDisplayLabel(propName);
    if (!label.isEmpty())
        field->SetDisplayLabel(label);
    const QString caption = object->GetEditCaption(propName);
    if (!caption.isEmpty())
        SetStrPropIfExists(*field, QStringLiteral("EditCaption"), caption);
    const QString title = object->GetColumnTitle(propName);
    if (!title.isEmpty())
        SetStrPropIfExists(*field, QStringLiteral("ColumnTitle"), title);
}

bool hasProp(const TObject* object, const char* name)
{
    return object && IsPublishedProp(object, QString::fromLatin1(name));
}

bool boolProp(const TObject& object, const char* name)
{
    return GetOrdProp(object, QString::fromLatin1(name)) != 0;
}

bool isIdFieldName(const QString& name)
{
    return SameText(name, QStringLiteral("Id")) || name.endsWith(QStringLiteral(".Id"), Qt::CaseInsensitive);
}

bool isKeyPart(const QString& part)
{
    return SameText(part, QStringLiteral("Id")) || SameText(part, QStringLiteral("Description")) ||
           IsLocalizedDescriptionName(part);
}

// The class an "R.Id" field names: the attribute's own referenced class,
// or the product's child class of it when one is registered.
QString referenceKeyClass(const TPersaAttributeMetadata* metadata)
{
    const QString own = metadata->ObjectClassName();
    const QString prefixed = AddPOClassPrefix(own);
    return prefixed != own && FindClass(prefixed) ? prefixed : own;
}

bool isReferenceAttribute(const TPersaAttribute* attribute)
{
    return dynamic_cast<const TPersaReference*>(attribute) || dynamic_cast<const TPersaReferences*>(attribute);
}

void callFieldSecurity(TPersaAttribute* attribute, TField* field)
{
    if (!FieldSecurityProc)
        return;
    const TClassInfo* ownerClass = nullptr;
    if (TPersaObject* owner = attribute->Owner())
        if (owner->ClassType().InheritsFrom(TPzPersaObject::ClassInfo()))
            ownerClass = &owner->ClassType();
    FieldSecurityProc(ownerClass, field);
}

// Applies attribute A to field F; the flags of what changed.
int applyAttribute(TPersaAttribute* attribute, TField* field)
{
    const QString fieldName = field->FieldName();
    if (isReferenceAttribute(attribute) && attribute->Name() == fieldName)
        return 0;
    const bool required = field->Required();
    const int width = field->DisplayWidth();
    const bool visible = field->Visible();
    const bool editable = IsFieldEditable(field);
    QString format;
    auto* numeric = dynamic_cast<TNumericField*>(field);
    if (numeric) {
        format = numeric->DisplayFormat();
        if (hasProp(attribute, "DisplayFormat")) {
            const QString attributeFormat = GetStrProp(*attribute, QStringLiteral("DisplayFormat"));
            if (!attributeFormat.isEmpty())
                numeric->SetDisplayFormat(attributeFormat);
        }
    }
    const bool idField = isIdFieldName(fieldName);
    auto* single = dynamic_cast<TPersaReference*>(attribute);
    const bool reference = isReferenceAttribute(attribute);
    if ((idField && reference) || (!idField && !reference)) {
        if (hasProp(attribute, "Required"))
            field->SetRequired(boolProp(*attribute, "Required"));
        if (!idField && hasProp(attribute, "DisplaySize")) {
            const int size = int(GetOrdProp(*attribute, QStringLiteral("DisplaySize")));
            if (size > 0)
                field->SetDisplayWidth(size);
        }
        if (hasProp(attribute, "Visible"))
            field->SetVisible(boolProp(*attribute, "Visible"));
        if (hasProp(attribute, "ReadOnly"))
            SetFieldEditable(field, !boolProp(*attribute, "ReadOnly"));
        if (hasProp(attribute, "CharCase") && hasProp(field, "CharCase"))
            SetOrdProp(*field, QStringLiteral("CharCase"), GetOrdProp(*attribute, QStringLiteral("CharCase")));
    } else if (reference) {
        const QString part = fieldName.mid(fieldName.indexOf(u'.') + 1);
        if (fieldName.endsWith(QStringLiteral(".Description"), Qt::CaseInsensitive) && hasProp(attribute, "Required"))
            field->SetRequired(boolProp(*attribute, "Required"));
        if (single && IsLocalizedDescriptionName(part)) {
            TPersaAttribute* translated = nullptr;
            if (single->HasValue())
                if (TPersaObject* referenced = single->Value())
                    translated = referenced->FindAttribute(part);
            if (translated) {
                if (hasProp(translated, "Visible"))
                    field->SetVisible(boolProp(*translated, "Visible"));
                SetFieldEditable(field, false);
            } else {
                field->SetVisible(false);
                SetFieldEditable(field, false);
            }
        } else {
            if (hasProp(attribute, "Visible"))
                field->SetVisible(boolProp(*attribute, "Visible"));
            if (hasProp(attribute, "ReadOnly") && boolProp(*attribute, "ReadOnly"))
                SetFieldEditable(field, false);
        }
    }
    int flags = 0;
    if (required != field->Required())
        flags |= 1;
    if (width != field->DisplayWidth())
        flags |= 2;
    if (numeric && format != numeric->DisplayFormat())
        flags |= 4;
    if (visible != field->Visible())
        flags |= 8;
    if (editable != IsFieldEditable(field))
        flags |= 16;
    if (flags & (8 | 16))
        callFieldSecurity(attribute, field);
    return flags;
}

// Synchronises every field with the object; whether anything changed.
bool syncFieldAttributes(TDataSet* dataSet, TObject* current)
{
    auto* object = dynamic_cast<TPzPersaObject*>(current);
    if (!object)
        return false;
    int flags = 0;
    for (TField* field : dataSet->Fields()) {
        const QString name = field->FieldName();
        if (name.count(u'.') >= 2) {
            if (IsFieldEditable(field)) {
                SetFieldEditable(field, false);
                flags |= 16;
            }
            continue;
        }
        const QString root = name.section(u'.', 0, 0);
        if (TPersaAttribute* attribute = object->GetAttribute(root))
            flags |= applyAttribute(attribute, field);
        else if (SameText(root, QStringLiteral("Id"))) {
            const bool editable = object->IsNotPersistent();
            if (IsFieldEditable(field) != editable) {
                SetFieldEditable(field, editable);
                flags |= 16;
            }
        }
    }
    return flags != 0;
}

} // namespace

// ---------------------------------------------------------------------------

bool IsLocalizedDescriptionName(const QString& name)
{
    if (name.size() < 4 || !SameText(name.mid(3), QStringLiteral("_Description")))
        return false;
    const QStringList enabled = EnabledLanguages.split(u';', Qt::SkipEmptyParts);
    for (const QString& code : enabled)
        if (SameText(code.trimmed(), name.left(3)))
            return true;
    return false;
}

void ApplyModelLabels(TField* field, const QString& path, const TClassInfo* aClass)
{
    if (!field || !aClass)
        return;
    const qsizetype dot = path.indexOf(u'.');
    if (dot < 0) {
        applyClassLabels(field, aClass, path);
        return;
    }
    const QString head = path.left(dot);
    const QString rest = path.mid(dot + 1);
    const TPropInfo* prop = GetPropInfo(*aClass, head);
    if (!prop)
        return;
    const TClassInfo* referenced = prop->Kind() == TTypeKind::tkClass ? GetObjectPropClass(*prop) : nullptr;
    if (rest.contains(u'.')) {
        ApplyModelLabels(field, rest, referenced);
        return;
    }
    if (path.endsWith(QStringLiteral(".Id"), Qt::CaseInsensitive))
        applyClassLabels(field, aClass, head);
    else if (referenced)
        applyClassLabels(field, referenced, rest);
    applyClassLabels(field, aClass, path);
}

// ---------------------------------------------------------------------------
// Inclusion options

const TClassInfo& TPzIncludeFieldOptions::ClassInfo()
{
    using C = TPzIncludeFieldOptions;
    static const TClassInfo info(TClassInfoBuilder<C>("TPzIncludeFieldOptions")
                                     .Parent<TComponent>()
                                     .Property("AllDetailFields", &C::AllDetailFields, &C::SetAllDetailFields)
                                     .Property("ReferenceStopLevel", &C::ReferenceStopLevel,
                                               &C::SetReferenceStopLevel));
    return info;
}

TPzIncludeFieldOptions::TPzIncludeFieldOptions(TComponent* owner)
    : TComponent(nullptr), FOwnerExposer(dynamic_cast<TPersaCustomExposer*>(owner))
{
    if (!FOwnerExposer)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    SetName(QStringLiteral("IncludeFieldOptions"));
}

void TPzIncludeFieldOptions::OptionsChanged()
{
    if (designing(this))
        return;
    if (auto* exposer = dynamic_cast<TPzPersaExposer*>(FOwnerExposer))
        exposer->RefreshFieldDefs();
    else if (auto* selector = dynamic_cast<TPzPersaSelector*>(FOwnerExposer))
        selector->RefreshFieldDefs();
}

void TPzIncludeFieldOptions::SetAllDetailFields(bool value)
{
    if (value == FAllDetailFields)
        return;
    FAllDetailFields = value;
    OptionsChanged();
}

void TPzIncludeFieldOptions::SetReferenceStopLevel(int value)
{
    if (value == FReferenceStopLevel)
        return;
    FReferenceStopLevel = value;
    OptionsChanged();
}

void TPzIncludeFieldOptions::Assign(const TPersistent* source)
{
    if (auto* other = dynamic_cast<const TPzIncludeFieldOptions*>(source)) {
        SetAllDetailFields(other->AllDetailFields());
        SetReferenceStopLevel(other->ReferenceStopLevel());
        return;
    }
    TComponent::Assign(source);
}

// ---------------------------------------------------------------------------
// Shared behaviour

template <class Base>
TPzPersaDataSet<Base>::TPzPersaDataSet(TComponent* owner) : Base(owner)
{
    FIncludeFieldOptions = std::make_unique<TPzIncludeFieldOptions>(this);
    this->SetOptions({TPersaExposerOption::eoAutoApply, TPersaExposerOption::eoSyncEdit});
}

template <class Base>
TPzPersaDataSet<Base>::~TPzPersaDataSet() = default;

template <class Base>
void TPzPersaDataSet<Base>::SetGetDictionaryAttributes(bool value)
{
    if (value == FGetDictionaryAttributes)
        return;
    FGetDictionaryAttributes = value;
    PropagateSettings();
}

template <class Base>
QString TPzPersaDataSet<Base>::ContentDescription() const
{
    QString text = FContentDescription;
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" - "));
}

template <class Base>
void TPzPersaDataSet<Base>::PropagateSettings()
{
    for (TField* field : this->Fields()) {
        auto* dataSetField = dynamic_cast<TDataSetField*>(field);
        if (!dataSetField)
            continue;
        TDataSet* nested = dataSetField->NestedDataSetIfAny();
        auto apply = [this](auto* target) {
            target->SetGetDictionaryAttributes(FGetDictionaryAttributes);
            if (this->OnIncludeField)
                target->OnIncludeField = this->OnIncludeField;
            else
                target->IncludeFieldOptions()->Assign(FIncludeFieldOptions.get());
            target->PropagateSettings();
        };
        if (auto* exposer = dynamic_cast<TPzPersaExposer*>(nested))
            apply(exposer);
        else if (auto* selector = dynamic_cast<TPzPersaSelector*>(nested))
            apply(selector);
    }
}

template <class Base>
int TPzPersaDataSet<Base>::ChangeCount()
{
    if (this->Options().Contains(TPersaExposerOption::eoAutoApply))
        return 0;
    int count = 0;
    const int total = this->ObjectCount();
    for (int i = 0; i < total; ++i) {
        auto* object = dynamic_cast<TPzPersaObject*>(this->Objects(i));
        if (!object)
            throw EInvalidCast(QStringLiteral("Invalid class typecast"));
        if (object->IsChanged())
            ++count;
    }
    return count;
}

template <class Base>
bool TPzPersaDataSet<Base>::UpdatesPending()
{
    return !this->Options().Contains(TPersaExposerOption::eoAutoApply) && ChangeCount() >= 1;
}

template <class Base>
void TPzPersaDataSet<Base>::ApplyAllChanges()
{
    if (!this->Active())
        this->Open();
    const TBookmark bookmark = this->Bookmark();
    this->DisableControls();
    try {
        this->First();
        while (!this->Eof()) {
            this->ApplyChanges();
            this->Next();
        }
    } catch (...) {
        if (this->BookmarkValid(bookmark))
            this->GotoBookmark(bookmark);
        this->EnableControls();
        throw;
    }
    if (this->BookmarkValid(bookmark))
        this->GotoBookmark(bookmark);
    this->EnableControls();
}

template <class Base>
void TPzPersaDataSet<Base>::UpdateFieldsDescriptions()
{
    const TClassInfo* aClass = this->ObjectClass();
    for (TField* field : this->Fields())
        ApplyModelLabels(field, field->FieldName(), aClass);
}

template <class Base>
QString TPzPersaDataSet<Base>::RefreshList()
{
    QString list = FRefreshLayoutFields;
    if (auto* object = dynamic_cast<TPzPersaObject*>(this->CurrentObject())) {
        const QString own = object->GetRefreshLayoutFields();
        if (!own.isEmpty())
            list += u';' + own;
    }
    return list;
}

template <class Base>
void TPzPersaDataSet<Base>::LoadDictionaryAttributes()
{
    if (FDictionaryAttrUpdated)
        return;
    const TClassInfo* recordClass = RecordClass();
    if (!recordClass)
        return;
    QString className = RecordClassName();
    TPzDictionary* dictionary = TPzDictionary::GetDefaultDictionary();
    if (!dictionary)
        throw EComponentError(PzCommonMessages::ERR_DEFAULT_DICT_NOT_FOUND());
    if (designing(this)) {
        dictionary->Disconnect();
        dictionary->CheckPath();
    }
    dictionary->Connect(true);
    if (dictionary->AdjustClassName(className)) {
        dictionary->GetFieldsProperties(this, className, TNameType::ntClassName, TNameType::ntClassName);
        if (!RefreshList().isEmpty())
            ExposerFieldsUpdate();
    }
    UpdateFieldsDescriptions();
    const TClassInfo* registered = FindClass(className);
    std::unique_ptr<TObject> probe = classProbe(registered);
    auto* object = dynamic_cast<TPzPersaObject*>(probe.get());
    for (TField* field : this->Fields()) {
        const QString propName = field->FieldName().section(u'.', -1);
        const TExtFieldType kind = GetFieldExtFieldType(field);
        if (kind == TExtFieldType::xftComboBox && object) {
            if (TStringList* values = GetFieldAllowedValues(field)) {
                values->Clear();
                object->GetAllowedValues(propName, values);
            }
            if (TStringList* descriptions = GetFieldAllowedValueDescriptions(field)) {
                descriptions->Clear();
                object->GetAllowedValueDescriptions(propName, descriptions);
            }
        } else if (kind == TExtFieldType::xftFileName && object) {
            QString filter = GetFieldDialogFilter(field);
            if (filter.isEmpty())
                filter = PzCommonMessages::ALL_FILES_FILTER();
            object->GetDialogFilter(propName, filter);
            SetFieldDialogFilter(field, filter);
        }
    }
    FDictionaryAttrUpdated = true;
}

template <class Base>
void TPzPersaDataSet<Base>::SetFieldSecurityAttributes()
{
    if (!FApplyFieldSecurityAttributes || !FieldSecurityProc)
        return;
    const TClassInfo* recordClass = RecordClass();
    if (!recordClass || !recordClass->InheritsFrom(TPzPersaObject::ClassInfo()))
        return;
    for (TField* field : this->Fields())
        FieldSecurityProc(recordClass, field);
}

template <class Base>
void TPzPersaDataSet<Base>::ExposerFieldsUpdate()
{
    FUpdatingFieldsAttributes = true;
    bool changed = false;
    try {
        changed = syncFieldAttributes(this, this->CurrentObject());
    } catch (...) {
        FUpdatingFieldsAttributes = false;
        throw;
    }
    FUpdatingFieldsAttributes = false;
    if (changed)
        this->DataEvent(TDataEvent::deLayoutChange, 0);
}

template <class Base>
std::unique_ptr<TStream> TPzPersaDataSet<Base>::CreateBlobStream(TField* field, TBlobStreamMode mode)
{
    return std::make_unique<TPzPersaBlobStream>(field, mode);
}

template <class Base>
void TPzPersaDataSet<Base>::DataEvent(TDataEvent event, intptr_t info)
{
    if (FUpdatingFieldsAttributes)
        return;
    Base::DataEvent(event, info);
    if ((event == TDataEvent::deDataSetChange || event == TDataEvent::deDataSetScroll) && this->Active() &&
        !this->IsEmpty())
        this->CalculateFields(this->ActiveBuffer());
}

template <class Base>
TDataSet* TPzPersaDataSet<Base>::CreateNestedDataSet(TDataSetField* field)
{
    auto* nested = new TPzPersaExposer(this);
    try {
        nested->IncludeFieldOptions()->SetReferenceStopLevel(0);
        if (this->OnIncludeField)
            nested->OnIncludeField = this->OnIncludeField;
        else {
            TPersaExposerFieldOptions options = this->FieldOptions();
            options.Exclude(TPersaExposerFieldOption::foRecurseNesting);
            nested->SetFieldOptions(options);
        }
        nested->SetDataSetField(field);
    } catch (...) {
        delete nested;
        throw;
    }
    if (OnCreateNestedDataSet)
        OnCreateNestedDataSet(nested);
    return nested;
}

template <class Base>
void TPzPersaDataSet<Base>::CreateFields()
{
    const int before = this->FieldCount();
    if (TDataSetField* owner = this->DataSetField()) {
        TDataSet* master = owner->DataSet();
        auto take = [this](auto* m) {
            SetGetDictionaryAttributes(m->GetDictionaryAttributes());
            FIncludeFieldOptions->Assign(m->IncludeFieldOptions());
        };
        if (auto* exposer = dynamic_cast<TPzPersaExposer*>(master))
            take(exposer);
        else if (auto* selector = dynamic_cast<TPzPersaSelector*>(master))
            take(selector);
    }
    Base::CreateFields();
    if (this->State() != TDataSetState::dsInactive)
        PropagateSettings();
    if (FGetDictionaryAttributes) {
        FDictionaryAttrUpdated = false;
        LoadDictionaryAttributes();
    }
    if (AfterCreateFields)
        AfterCreateFields(this);
    if (before == 0 && this->FieldCount() > 0)
        SetFieldSecurityAttributes();
}

template <class Base>
void TPzPersaDataSet<Base>::DoAfterCancel()
{
    Base::DoAfterCancel();
    if (auto* object = dynamic_cast<TPersaObject*>(this->CurrentObject()))
        if (object->IsChanged() && object->IsPersistent())
            object->Refresh();
    if (!RefreshList().isEmpty()) {
        if (auto* object = dynamic_cast<TPzPersaObject*>(this->CurrentObject()))
            object->UpdateAttributes();
        ExposerFieldsUpdate();
    }
}

template <class Base>
void TPzPersaDataSet<Base>::DoAfterScroll()
{
    Base::DoAfterScroll();
    if (!RefreshList().isEmpty())
        ExposerFieldsUpdate();
}

template <class Base>
void TPzPersaDataSet<Base>::DoBeforeOpen()
{
    if (this->FieldCount() > 0 && !this->DefaultFields()) {
        if (FGetDictionaryAttributes)
            LoadDictionaryAttributes();
        SetFieldSecurityAttributes();
    }
    Base::DoBeforeOpen();
}

template <class Base>
void TPzPersaDataSet<Base>::DoBeforePost()
{
    Base::DoBeforePost();
    if (auto* object = dynamic_cast<TPzPersaObject*>(this->CurrentObject()))
        object->ValidateObject();
}

template <class Base>
TFieldClass TPzPersaDataSet<Base>::GetFieldClass(TFieldType type) const
{
    if (TFieldClass fieldClass = PzFieldClasses(type))
        return fieldClass;
    return Base::GetFieldClass(type);
}

template <class Base>
void TPzPersaDataSet<Base>::InternalInitFieldDefs()
{
    this->FieldDefs().Clear();
    if (designing(this) || this->FieldCount() == 0) {
        if (this->FieldOptions().Contains(TPersaExposerFieldOption::foObjects))
            this->AddFieldDef(QStringLiteral("Self"), TFieldType::ftLargeint, 0, {});
        // Kept in the order they were added.
        this->AddClassFieldDefs(QString(), this->ObjectClass());
        return;
    }
    Base::InternalInitFieldDefs();
}

template <class Base>
void TPzPersaDataSet<Base>::DoAfterPostField(TField* field)
{
    if (UpperCase(RefreshList()).contains(UpperCase(field->FieldName())))
        ExposerFieldsUpdate();
    Base::DoAfterPostField(field);
}

template <class Base>
void TPzPersaDataSet<Base>::DoIncludeField(const QString& fieldName, bool& include)
{
    if (this->OnIncludeField) {
        Base::DoIncludeField(fieldName, include);
        return;
    }
    if (SameText(fieldName, QStringLiteral("Self"))) {
        include = false;
        return;
    }
    const int stopLevel = FIncludeFieldOptions->ReferenceStopLevel();
    const bool keysOnly = !FIncludeFieldOptions->AllDetailFields() && (designing(this) || this->IsDefaultFields());
    int dots = 0;
    qsizetype lastDot = -1;
    for (qsizetype i = 0; i < fieldName.size(); ++i) {
        if (fieldName.at(i) != u'.')
            continue;
        ++dots;
        lastDot = i;
        if (dots > stopLevel) {
            include = false;
            return;
        }
        if (keysOnly) {
            const QString part = fieldName.mid(lastDot + 1);
            if (!isKeyPart(part))
                include = false;
            return;
        }
    }
}

template <class Base>
bool TPzPersaDataSet<Base>::DoAddClassFieldDef(const QString& fieldName)
{
    if (Base::DoAddClassFieldDef(fieldName))
        return true;
    if (this->OnIncludeField) {
        bool include = false;
        this->OnIncludeField(this, fieldName, include);
        return !include;
    }
    return ThoroughLevels() < int(fieldName.count(u'.'));
}

template <class Base>
void TPzPersaDataSet<Base>::InitField(TField* field)
{
    Base::InitField(field);
    TPersaAttributeMetadata* metadata = this->FindAttributeMetadata(field->FieldName());
    const QString name = field->FieldName();
    if (metadata && metadata->AttributeType() == TPersaAttributeType::atReference) {
        field->SetVisible(false);
        if (TField* idField = this->FindField(name + QStringLiteral(".Id"))) {
            idField->SetKeyFields(referenceKeyClass(metadata));
        }
        return;
    }
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0 && !isKeyPart(name.mid(dot + 1)))
        field->SetVisible(false);
    // The Id field of a reference names the referenced class also when the
    // data set has no field for the reference itself.
    if (dot >= 0 && name.count(u'.') == 1 && name.endsWith(QStringLiteral(".Id"), Qt::CaseInsensitive) &&
        field->KeyFields().isEmpty())
        if (TPersaAttributeMetadata* root = this->FindAttributeMetadata(name.left(dot)))
            if (root->AttributeType() == TPersaAttributeType::atReference)
                field->SetKeyFields(referenceKeyClass(root));
}

template <class Base>
void TPzPersaDataSet<Base>::InitFieldDef(TFieldDef* fieldDef)
{
    Base::InitFieldDef(fieldDef);
    if (SameText(fieldDef->Name(), QStringLiteral("Id")))
        fieldDef->SetSize(32);
}

template <class Base>
void TPzPersaDataSet<Base>::SaveField(TField* field)
{
    Base::SaveField(field);
    auto* object = dynamic_cast<TPzPersaObject*>(this->CurrentObject());
    if (!object)
        return;
    QString className;
    const QString fieldReference = GetFieldReferenceClassName(field);
    if (!fieldReference.isEmpty() && !IsMultiValueReferenceField(field)) {
        className = fieldReference;
        SetFieldReferenceClassName(field, QString());
    } else if (IsReferenceField(field))
        className = ResolvePersistentClassName(field->KeyFields());
    if (className.isEmpty())
        return;
    QString id = field->AsString();
    if (!id.isEmpty()) {
        const QString reformatted = ReformatIdForClass(UpperCase(id), className);
        if (reformatted != id) {
            field->SetAsString(reformatted);
            id = reformatted;
        }
    }
    const QString name = field->FieldName();
    AssignReferenceById(object, id, name.left(name.size() - 3), className, ReferenceConnector());
}

template <class Base>
void TPzPersaDataSet<Base>::UndoRecordBuffer()
{
    UndoInProgress = true;
    try {
        TPersaRecordBuffer* buffer = this->PendingRecordBuffer();
        auto* object = dynamic_cast<TPersaObject*>(this->CurrentObject());
        if (buffer && object && buffer->UpdateStatus() == TUpdateStatus::usModified) {
            for (int i = buffer->FieldBufferCount() - 1; i >= 0; --i) {
                TPersaFieldBuffer* remembered = buffer->GetFieldBuffer(i);
                TField* field = remembered->Field;
                if (!field || !field->FieldName().contains(u'.') || !IsReferenceField(field))
                    continue;
                const QString old = remembered->PropertyValue.IsNull() || remembered->PropertyValue.IsEmpty()
                                        ? QString()
                                        : remembered->PropertyValue.ToString();
                if (field->AsString() == old)
                    continue;
                const QString className = ResolvePersistentClassName(field->KeyFields());
                if (className.isEmpty())
                    continue;
                const QString name = field->FieldName();
                AssignReferenceById(object, old, name.left(name.size() - 3), className, object->Connector());
            }
        }
        Base::UndoRecordBuffer();
    } catch (...) {
        UndoInProgress = false;
        throw;
    }
    UndoInProgress = false;
}

template <class Base>
void TPzPersaDataSet<Base>::WritePropertyValue(TField* field, TObject* object, const Variant& value)
{
    if (IsReferenceField(field) || UndoInProgress)
        return;
    Base::WritePropertyValue(field, object, value);
}

template class TPzPersaDataSet<TPersaExposer>;
template class TPzPersaDataSet<TPersaSelector>;

// ---------------------------------------------------------------------------
// Exposer

const TClassInfo& TPzPersaExposer::ClassInfo()
{
    using C = TPzPersaExposer;
    static const TClassInfo info(
        TClassInfoBuilder<C>("TPzPersaExposer")
            .Parent<TPersaExposer>()
            .Factory<TComponent*>()
            .Property("GetDictionaryAttributes", &C::GetDictionaryAttributes, &C::SetGetDictionaryAttributes)
            .Property("ApplyFieldSecurityAttributes", &C::ApplyFieldSecurityAttributes,
                      &C::SetApplyFieldSecurityAttributes)
            .Property("RefreshLayoutFields", &C::RefreshLayoutFields, &C::SetRefreshLayoutFields)
            .Property("PzClassName", &C::PzClassName)
            .Property("ContentDescription", &C::ContentDescription, &C::SetContentDescription));
    return info;
}

TPzPersaExposer::TPzPersaExposer(TComponent* owner) : TPzPersaDataSet<TPersaExposer>(owner) {}

TPzPersaExposer::~TPzPersaExposer() = default;

void TPzPersaExposer::DoSetSubject(TObject* value)
{
    if (OnChangingSubject)
        OnChangingSubject(this, value);
    TPersaExposer::DoSetSubject(value);
}

const TClassInfo* TPzPersaExposer::RecordClass()
{
    const TClassInfo* own = nullptr;
    try {
        own = ObjectClass();
    } catch (const EPersaError&) {
        own = nullptr;
    }
    if (own)
        return own;
    if (!FObjectClassName.isEmpty())
        if (const TClassInfo* registered = FindClass(FObjectClassName))
            return registered;
    if (FMode == TPersaAccessMode::amObject)
        if (TObject* current = CurrentObject())
            return &current->ClassType();
    return nullptr;
}

QString TPzPersaExposer::RecordClassName()
{
    const TClassInfo* recordClass = RecordClass();
    return recordClass ? recordClass->Name() : QString();
}

TPersaConnector* TPzPersaExposer::ReferenceConnector()
{
    if (auto* subject = dynamic_cast<TPersaObject*>(Subject()))
        return subject->Connector();
    if (MasterSource())
        if (auto* subject = dynamic_cast<TPersaObject*>(MasterLink()->Subject()))
            return subject->Connector();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Selector

namespace {

// The selector's link to the master data source whose fields fill its
// parameters.
class TPzSelectorLink : public TPersaExposerLink
{
public:
    TPzSelectorLink(TPzPersaSelector* selector, std::function<void()> changed, std::function<void()> disabled)
        : TPersaExposerLink(nullptr), FSelector(selector), FChanged(std::move(changed)), FDisabled(std::move(disabled))
    {
    }
    TDataSet* GetDetailDataSet() const override { return FSelector; }

protected:
    void ActiveChanged() override
    {
        if (!Active())
            FDisabled();
        else
            FChanged();
    }
    void RecordChanged(TField* field) override
    {
        if (!field)
            FChanged();
    }

private:
    TPzPersaSelector* FSelector;
    std::function<void()> FChanged;
    std::function<void()> FDisabled;
};

} // namespace

const TClassInfo& TPzPersaSelector::ClassInfo()
{
    using C = TPzPersaSelector;
    static const TClassInfo info(
        TClassInfoBuilder<C>("TPzPersaSelector")
            .Parent<TPersaSelector>()
            .Factory<TComponent*>()
            .Property("GetDictionaryAttributes", &C::GetDictionaryAttributes, &C::SetGetDictionaryAttributes)
            .Property("ApplyFieldSecurityAttributes", &C::ApplyFieldSecurityAttributes,
                      &C::SetApplyFieldSecurityAttributes)
            .Property("RefreshLayoutFields", &C::RefreshLayoutFields, &C::SetRefreshLayoutFields)
            .Property("PzClassName", &C::PzClassName)
            .Property("UniDirectional", &C::UniDirectional, &C::SetUniDirectional)
            .Property("WhereCondition", &C::WhereCondition, &C::SetWhereCondition)
            .Property("OrderByClause", &C::OrderByClause, &C::SetOrderByClause)
            .Property("ContentDescription", &C::ContentDescription, &C::SetContentDescription));
    return info;
}

TPzPersaSelector::TPzPersaSelector(TComponent* owner) : TPzPersaDataSet<TPersaSelector>(owner) {}

TPzPersaSelector::~TPzPersaSelector()
{
    if (FMasterLink)
        FMasterLink->SetDataSource(nullptr);
}

TPersaExposerLink* TPzPersaSelector::SelectorLink()
{
    if (!FMasterLink)
        FMasterLink = std::make_unique<TPzSelectorLink>(
            this, [this] { MasterChanged(); }, [this] { Close(); });
    return FMasterLink.get();
}

TDataSource* TPzPersaSelector::DataSource() const
{
    return FMasterLink ? FMasterLink->DataSource() : nullptr;
}

void TPzPersaSelector::SetDataSource(TDataSource* value)
{
    if (value == DataSource())
        return;
    SelectorLink()->SetDataSource(value);
    Reset();
}

void TPzPersaSelector::MasterChanged()
{
    TDataSource* source = DataSource();
    if (!source || !source->DataSet())
        return;
    TDataSet* master = source->DataSet();
    const bool reopen = master->Active() && Active();
    try {
        Close();
        TParams* params = Params();
        for (int i = 0; i < params->Count(); ++i) {
            TParam* param = params->Params(i);
            if (TField* field = master->FindField(param->Name()))
                param->SetValue(field->Value());
        }
    } catch (...) {
        if (reopen && !Active())
            Open();
        throw;
    }
    if (reopen)
        Open();
}

void TPzPersaSelector::SetUniDirectional(bool value)
{
    if (value == FUniDirectional)
        return;
    if (Active())
        Close();
    FUniDirectional = value;
}

void TPzPersaSelector::SetWhereCondition(const QString& value)
{
    if (value == FWhereCondition)
        return;
    const QString previous = FWhereCondition;
    FWhereCondition = value;
    try {
        BuildAutoCommand();
    } catch (...) {
        FWhereCondition = previous;
        throw;
    }
}

void TPzPersaSelector::SetOrderByClause(const QString& value)
{
    if (value == FOrderByClause)
        return;
    const QString previous = FOrderByClause;
    FOrderByClause = value;
    try {
        BuildAutoCommand();
    } catch (...) {
        FOrderByClause = previous;
        throw;
    }
}

QString TPzPersaSelector::OrderPropName()
{
    QString name = FOrderByClause;
    if (IsOrderDescending())
        name = name.left(name.indexOf(QStringLiteral(" DESC")));
    name = name.trimmed();
    const TClassInfo* aClass = nullptr;
    try {
        aClass = ObjectClass();
    } catch (const EPersaError&) {
        aClass = nullptr;
    }
    if (!aClass || !IsPublishedProp(*aClass, name))
        return QString();
    return name;
}

void TPzPersaSelector::SetAutoCommand(const QString& whereCond, const QString& orderBy, const QString& contentDesc)
{
    FWhereCondition = whereCond;
    FOrderByClause = orderBy;
    if (!contentDesc.isEmpty())
        FContentDescription = contentDesc;
    BuildAutoCommand();
}

void TPzPersaSelector::BuildAutoCommand()
{
    const QString className = FObjectClassName;
    if (className.isEmpty())
        return;
    QString text = RequestedLoadMode() == TPersaLoadMode::lmKeysFirst ? QStringLiteral("SELECT * FROM ANY ")
                                                                       : QStringLiteral("SELECT * FROM ");
    text += className + QStringLiteral("\r\n");
    if (!FWhereCondition.isEmpty())
        text += QStringLiteral(" WHERE ") + FWhereCondition + QStringLiteral("\r\n");
    if (!FOrderByClause.isEmpty())
        text += QStringLiteral(" ORDER BY ") + FOrderByClause + QStringLiteral("\r\n");
    const bool wasActive = Active();
    const QString previous = Command()->Text();
    try {
        Close();
        Command()->SetText(text);
        UpdateParamsFromClass();
    } catch (...) {
        // A command the query refuses gives way to the one before, and the
        // selector opens again on it.
        try {
            if (Command()->Text() != previous)
                Command()->SetText(previous);
            if (wasActive)
                Open();
        } catch (...) {
        }
        throw;
    }
    if (wasActive)
        Open();
}

void TPzPersaSelector::UpdateParams()
{
    TPersaSelector::UpdateParams();
}

void TPzPersaSelector::UpdateParamsFromClass()
{
    TParams* params = Params();
    if (!params || params->Count() == 0)
        return;
    FHiddenParams.clear();
    const TClassInfo* aClass = FObjectClass ? FObjectClass : FindClass(FObjectClassName);
    std::unique_ptr<TObject> probe = classProbe(aClass);
    if (auto* object = dynamic_cast<TPzPersaObject*>(probe.get()))
        object->AssignMacroParams(params, FHiddenParams);
}

void TPzPersaSelector::SetActive(bool value)
{
    if (value && !Active() && OnGetParamValues && Params()->Count() > 0)
        OnGetParamValues(this);
    if (!value || !SelectorActivationProc) {
        TPersaSelector::SetActive(value);
        return;
    }
    SelectorActivationProc(true);
    try {
        TPersaSelector::SetActive(value);
    } catch (...) {
        SelectorActivationProc(false);
        throw;
    }
    SelectorActivationProc(false);
}

void TPzPersaSelector::InternalOpen()
{
    TPersaConnector* own = EffectiveConnector();
    if (HasQuery() && Query()->Connector() != own)
        InternalClose();
    if (own && Connector() != own)
        SetConnector(own);
    TPersaSelector::InternalOpen();
}

TGetResult TPzPersaSelector::InternalGetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck)
{
    if (!FUniDirectional)
        return TPersaSelector::InternalGetRecord(buffer, mode, doCheck);
    if (mode == TGetMode::gmPrior)
        DatabaseError(ERR_UNIDIR_DATASET(), this);
    TObject* before = mode == TGetMode::gmNext && FRecNo >= 1 && FRecNo <= ObjectCount() ? Objects(FRecNo - 1) : nullptr;
    if (!dynamic_cast<TPersaObject*>(before))
        return TPersaSelector::InternalGetRecord(buffer, mode, doCheck);
    const TGetResult result = TPersaSelector::InternalGetRecord(buffer, mode, doCheck);
    if (result == TGetResult::grEOF)
        return result;
    // The object passed leaves the result; the cursor stays on the one read.
    TObject* now = Objects(FRecNo - 1);
    InternalRemoveObject(before);
    FRecNo = IndexOfObject(now) + 1;
    LoadRecord(FRecNo, buffer);
    return result;
}

void TPzPersaSelector::StoreAllObjects()
{
    TPersaConnector* connector = EffectiveConnector();
    if (!connector)
        throw EPersaError(QStringLiteral("Connettore non assegnato"));
    QStringList stored;
    connector->StartTransaction();
    try {
        const int count = ObjectCount();
        for (int i = 0; i < count; ++i)
            if (auto* object = dynamic_cast<TPersaObject*>(Objects(i))) {
                object->Store(TPersaConflictAction::caFail);
                stored << object->Id();
            }
        connector->CommitTransaction();
    } catch (const Exception& e) {
        connector->RollbackTransaction();
        if (stored.isEmpty())
            throw;
        // The store may not undo what it wrote: the caller learns which
        // objects are stored already.
        throw EPersaError(e.Message() + QStringLiteral("\r\nAlready stored: ") + stored.join(QStringLiteral(", ")));
    } catch (...) {
        connector->RollbackTransaction();
        throw;
    }
}

// ---------------------------------------------------------------------------
// Blob stream

TPzPersaBlobStream::TPzPersaBlobStream(TField* field, TBlobStreamMode mode)
    : TPersaBlobStream(field, mode, [field](TPersaBlob* master) { return Redirect(field, master); })
{
    // Looked up once, before the stream first touched the attribute.
    auto* memo = dynamic_cast<TPzPersaMemo*>(Attribute());
    if (memo && memo->IsTranslation())
        FTranslationAttr = memo;
}

TPersaBlob* TPzPersaBlobStream::Redirect(TField* field, TPersaBlob* master)
{
    auto* memo = dynamic_cast<TPzPersaMemo*>(master);
    if (!memo || !memo->IsMultiLanguage() || DataLanguage == MasterDataLanguage)
        return master;
    auto* exposer = dynamic_cast<TPersaCustomExposer*>(field->DataSet());
    auto* object = exposer ? dynamic_cast<TPersaObject*>(exposer->CurrentObject()) : nullptr;
    if (!object)
        return master;
    const QString name = AppLanguageCode(DataLanguage) + u'_' + master->Name();
    auto* translation = dynamic_cast<TPzPersaMemo*>(PersaFindAttribute(name, object, false));
    return translation && translation->IsTranslation() ? translation : master;
}

int64_t TPzPersaBlobStream::Write(const void* buffer, int64_t count)
{
    const int64_t written = TPersaBlobStream::Write(buffer, count);
    auto* attribute = dynamic_cast<TPzPersaMemo*>(Attribute());
    if (!attribute)
        return written;
    if (DataLanguage == MasterDataLanguage) {
        if (attribute->IsMultiLanguage())
            if (TPzPersaMemo* translation = attribute->MultiLangTrxAttributes[int(MasterDataLanguage)])
                translation->SetValue(attribute->GetValue());
    } else if (attribute->IsTranslation() && attribute->Name().startsWith(AppLanguageCode(MasterDataLanguage)) &&
               attribute->OwnerMultiLangAttr) {
        attribute->OwnerMultiLangAttr->SetValue(attribute->GetValue());
    }
    return written;
}

void RegisterPzPersaPresentationClasses()
{
    RegisterClass(TPzIncludeFieldOptions::ClassInfo());
    RegisterClass(TPzPersaExposer::ClassInfo());
    RegisterClass(TPzPersaSelector::ClassInfo());
}
