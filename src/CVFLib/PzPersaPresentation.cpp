/*
 * Presents persistent objects as data set records and keeps fields and object attributes in step.
 * A shared template serves the exposer and the selector: it decides which fields exist, then
 * dresses them from the dictionary, the model's texts and the security hook, and turns edited
 * reference Ids into object references. The client data set instead holds rows of query data and
 * keeps one live object for the current row, with events running both ways and FUpdatingContent
 * stopping the echo. The usual path is field creation, attribute loading, then a new
 * synchronisation on scroll, cancel or change when a refresh list asks for it. The blob stream at
 * the end of the exposer part sends memo text to the translation of the current data language.
 */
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
#include "PzDbLib.h"
#include "Provider.h"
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

// Optional hook that may restrict a field after the class and dictionary settings are applied.
// While it is empty the security steps return at once. callFieldSecurity can hand it a null class,
// when the attribute has no owner or the owner is not a TPzPersaObject, so an installed function
// must cope with that.
TPzFieldSecurityProc FieldSecurityProc;
// Optional hook around the activation of a selector: SetActive calls it with true before opening
// and with false afterwards, also when opening fails.
TPzSelectorActivationProc SelectorActivationProc;

namespace {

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
    // The probe gets no connector and is deleted by the caller's unique_ptr, so neither it nor a
    // pointer into it may outlive the calling function.
    return std::unique_ptr<TObject>(aClass->CreateWith<TPersaConnector*>(nullptr));
}

// Copies only the texts the class really gives: an empty label, caption or title leaves what the
// field already has. ApplyModelLabels relies on this when it calls twice for one field, since the
// second call replaces just the texts it knows. Each call builds a probe of its own.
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

// Answers false for a null object as well as for a property that is not published, so it must
// guard each GetOrdProp and GetStrProp below; attributes and fields differ in the properties they
// publish.
bool hasProp(const TObject* object, const char* name)
{
    return object && IsPublishedProp(object, QString::fromLatin1(name));
}

bool boolProp(const TObject& object, const char* name)
{
    return GetOrdProp(object, QString::fromLatin1(name)) != 0;
}

// Accepts "Id" itself and any path ending in ".Id", in any case: "Customer.ID" matches, "PaId"
// does not because the dot is missing.
bool isIdFieldName(const QString& name)
{
    return SameText(name, QStringLiteral("Id")) || name.endsWith(QStringLiteral(".Id"), Qt::CaseInsensitive);
}

// The parts of a reference shown to the user by default: its Id, its Description and the
// description in an enabled language. DoIncludeField uses this to choose fields, InitField to
// choose the visible ones.
bool isKeyPart(const QString& part)
{
    return SameText(part, QStringLiteral("Id")) || SameText(part, QStringLiteral("Description")) ||
           IsLocalizedDescriptionName(part);
}

// The class an "R.Id" field names: the attribute's own referenced class,
// or the product's child class of it when one is registered.
QString referenceKeyClass(const TPersaAttributeMetadata* metadata)
{
    // The prefixed name is taken only when it differs from the attribute's own class name and is
    // registered; a product without a child class for this reference therefore falls back to the
    // own name.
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
    // The class stays null unless the owner is a library persistent object; the hook is called in
    // either case.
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
    // The field that stands for the reference itself carries no display settings of its own, so it
    // is left alone and reports no change.
    if (isReferenceAttribute(attribute) && attribute->Name() == fieldName)
        return 0;
    // The state before the changes is kept, because the result is worked out at the end by
    // comparison and not by noting each assignment. A setting that is written again with the same
    // value therefore counts as no change.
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
            // An empty format on the attribute means that it has no opinion, and the field keeps
            // the format it got elsewhere, for example from the dictionary.
            if (!attributeFormat.isEmpty())
                numeric->SetDisplayFormat(attributeFormat);
        }
    }
    const bool idField = isIdFieldName(fieldName);
    auto* single = dynamic_cast<TPersaReference*>(attribute);
    const bool reference = isReferenceAttribute(attribute);
    // The full settings go to the field that stands for the attribute. For a simple attribute that
    // is the field "Name"; for a reference Customer it is "Customer.Id". "Customer.Description"
    // goes to the branch below, and an Id field whose attribute is no reference matches neither
    // branch.
    if ((idField && reference) || (!idField && !reference)) {
        if (hasProp(attribute, "Required"))
            field->SetRequired(boolProp(*attribute, "Required"));
        // An Id field keeps its width whatever the attribute says, and a size of zero or less
        // means that none was given.
        if (!idField && hasProp(attribute, "DisplaySize")) {
            const int size = int(GetOrdProp(*attribute, QStringLiteral("DisplaySize")));
            if (size > 0)
                field->SetDisplayWidth(size);
        }
        if (hasProp(attribute, "Visible"))
            field->SetVisible(boolProp(*attribute, "Visible"));
        // Here ReadOnly works both ways: false makes the field editable again. The branch for the
        // other parts of a reference can only take editing away.
        if (hasProp(attribute, "ReadOnly"))
            SetFieldEditable(field, !boolProp(*attribute, "ReadOnly"));
        if (hasProp(attribute, "CharCase") && hasProp(field, "CharCase"))
            SetOrdProp(*field, QStringLiteral("CharCase"), GetOrdProp(*attribute, QStringLiteral("CharCase")));
    } else if (reference) {
        // For "Customer.Description" the dot is at 8, so the part starts at 9 and is
        // "Description". A name without a dot gives -1 + 1 = 0, which keeps the whole name.
        const QString part = fieldName.mid(fieldName.indexOf(u'.') + 1);
        // Required reaches the description as well as the Id of a reference; its other parts keep
        // their own setting.
        if (fieldName.endsWith(QStringLiteral(".Description"), Qt::CaseInsensitive) && hasProp(attribute, "Required"))
            field->SetRequired(boolProp(*attribute, "Required"));
        // A translated description belongs to the referenced object, so its visibility is read
        // from that object's attribute and not from the reference. It can be seen but not edited
        // here, since an edit would change the referenced object. Without a referenced object, or
        // when that object lacks the attribute, the field is hidden.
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
    // One bit for each kind of change: 1 required, 2 width, 4 numeric format, 8 visibility, 16
    // editability. A field that was hidden and made read-only in one pass gives 8 + 16 = 24.
    // Callers combine the results of many fields with "or" and ask only whether anything is set.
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
    // The assignments above may have shown or opened a field that the hook had restricted, so the
    // hook gets another turn after a change of visibility or editability. It runs after the flags
    // are computed: what it changes itself is not in the result.
    if (flags & (8 | 16))
        callFieldSecurity(attribute, field);
    return flags;
}

// Synchronises every field with the object; whether anything changed.
bool syncFieldAttributes(TDataSet* dataSet, TObject* current)
{
    // A null object or one of another class yields false, so callers need not check whether there
    // is a current record.
    auto* object = dynamic_cast<TPzPersaObject*>(current);
    if (!object)
        return false;
    int flags = 0;
    for (TField* field : dataSet->Fields()) {
        const QString name = field->FieldName();
        // A path with two dots, such as "Order.Customer.Name", reaches an object two references
        // away and is kept read-only; only one level of a reference can be edited from here.
        if (name.count(u'.') >= 2) {
            if (IsFieldEditable(field)) {
                SetFieldEditable(field, false);
                flags |= 16;
            }
            continue;
        }
        // "Customer.Id" and "Customer.Description" both have the root "Customer", so one reference
        // attribute serves all of its fields and applyAttribute tells them apart by name.
        const QString root = name.section(u'.', 0, 0);
        if (TPersaAttribute* attribute = object->GetAttribute(root))
            flags |= applyAttribute(attribute, field);
        else if (SameText(root, QStringLiteral("Id"))) {
            // The Id may be typed only while the object is not yet persistent; once it is stored
            // its Id field is closed.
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
    // The name must be a three-letter code followed by "_Description", in any case: for
    // "ENG_Description" the code is "ENG" and it counts only if EnabledLanguages, a list separated
    // by ";", contains it. The size test comes first so that short names are settled without
    // looking at the list.
    if (name.size() < 4 || !SameText(name.mid(3), QStringLiteral("_Description")))
        return false;
    const QStringList enabled = EnabledLanguages.split(u';', Qt::SkipEmptyParts);
    for (const QString& code : enabled)
        if (SameText(code.trimmed(), name.left(3)))
            return true;
    return false;
}

// Follows a path through the model to the class that can label its last part. "Customer.City.Name"
// is cut to "City.Name" on the class of Customer, then to "Name" on the class of City. At the last
// dot the texts of the referenced class come first and those the outer class has for the whole
// path after them, so the outer class can rename a part. An unknown property ends the walk without
// changing the field.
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
    // A property that is no object gives a null class; the recursive call then returns at once and
    // the field keeps its texts.
    const TClassInfo* referenced = prop->Kind() == TTypeKind::tkClass ? GetObjectPropClass(*prop) : nullptr;
    if (rest.contains(u'.')) {
        ApplyModelLabels(field, rest, referenced);
        return;
    }
    // The Id of a reference is labelled like the reference: "Customer.Id" takes the texts of
    // Customer, not the general text for "Id" in the referenced class.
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

// The base constructor gets no owner, because the data set already holds the options in a
// unique_ptr and a second owner would delete them twice. The data set is kept as a plain pointer,
// and an owner of another type is refused with EInvalidCast.
TPzIncludeFieldOptions::TPzIncludeFieldOptions(TComponent* owner)
    : TComponent(nullptr), FOwnerExposer(dynamic_cast<TPersaCustomExposer*>(owner))
{
    if (!FOwnerExposer)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    SetName(QStringLiteral("IncludeFieldOptions"));
}

// A running data set has to rebuild its field definitions when an option changes. The concrete
// type is looked up here and not in the constructor: the options are created while the data set is
// still under construction, when a cast to the exposer or selector would fail.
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
    // Copying goes through the setters, so equal options cause no refresh and each option that
    // differs causes one.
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
    // With eoAutoApply on by default, ChangeCount and UpdatesPending report nothing; a form that
    // wants to apply changes later must take that option out first.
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
    // The replacement works on a copy, so the stored text keeps its line breaks: "Open\r\nFrom
    // May" is shown as "Open - From May".
    QString text = FContentDescription;
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" - "));
}

// Hands the dictionary switch and the inclusion rule down to nested data sets, level by level.
// Either the handler or the options are passed on, in keeping with DoIncludeField, where a handler
// makes the options irrelevant.
template <class Base>
void TPzPersaDataSet<Base>::PropagateSettings()
{
    for (TField* field : this->Fields()) {
        auto* dataSetField = dynamic_cast<TDataSetField*>(field);
        if (!dataSetField)
            continue;
        TDataSet* nested = dataSetField->NestedDataSetIfAny();
        // A generic lambda, because the exposer and the selector come from two separate
        // instantiations of the template and have no common type with these members.
        auto apply = [this](auto* target) {
            target->SetGetDictionaryAttributes(FGetDictionaryAttributes);
            if (this->OnIncludeField)
                target->OnIncludeField = this->OnIncludeField;
            else
                target->IncludeFieldOptions()->Assign(FIncludeFieldOptions.get());
            // The setter above passes things on only when its value changes. This call is needed
            // for the other case, where the switch was equal already but the handler or the
            // options are new to the deeper levels.
            target->PropagateSettings();
        };
        if (auto* exposer = dynamic_cast<TPzPersaExposer*>(nested))
            apply(exposer);
        else if (auto* selector = dynamic_cast<TPzPersaSelector*>(nested))
            apply(selector);
    }
}

// Counts changed objects in memory. Under eoAutoApply the answer is 0 without looking at them;
// otherwise each object must be a TPzPersaObject, and another kind raises EInvalidCast.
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

// Walks all records and applies each one, opening the data set first if necessary. The position is
// restored and the controls are enabled again on success and on failure alike. After a failure the
// error is passed on, and nothing here takes back the records applied before it.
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
        // Applying may have removed or moved records, so the bookmark is tested before it is used.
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

// Joins the data set's own list with that of the current object: "Status" and "Kind" give
// "Status;Kind", and without a list of its own the result is ";Kind". Callers only test for
// emptiness or look for a name in it, so the leading separator does no harm.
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

// Dresses the fields in a fixed order: dictionary properties, then the attributes of the current
// object, then the model's texts, which replace dictionary labels wherever the class has one. The
// flag makes this run once for each set of fields; CreateFields clears it when new fields appear.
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
    // At design time the dictionary is disconnected and its path checked again before connecting,
    // so that a path changed in the meantime is taken up.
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
    // For a class that is not registered or not a library persistent class there is no probe, and
    // the combo lists and file filters stay as the dictionary left them.
    std::unique_ptr<TObject> probe = classProbe(registered);
    auto* object = dynamic_cast<TPzPersaObject*>(probe.get());
    for (TField* field : this->Fields()) {
        const QString propName = field->FieldName().section(u'.', -1);
        const TExtFieldType kind = GetFieldExtFieldType(field);
        if (kind == TExtFieldType::xftComboBox && object) {
            if (TStringList* values = GetFieldAllowedValues(field)) {
                // The lists are emptied first because GetAllowedValues only receives a list to
                // fill, and loading can happen again for the same fields.
                values->Clear();
                object->GetAllowedValues(propName, values);
            }
            if (TStringList* descriptions = GetFieldAllowedValueDescriptions(field)) {
                descriptions->Clear();
                object->GetAllowedValueDescriptions(propName, descriptions);
            }
        } else if (kind == TExtFieldType::xftFileName && object) {
            QString filter = GetFieldDialogFilter(field);
            // The filter goes to the class already filled in. The base implementation of
            // GetDialogFilter leaves it untouched, so the "all files" default survives unless the
            // class replaces it.
            if (filter.isEmpty())
                filter = PzCommonMessages::ALL_FILES_FILTER();
            object->GetDialogFilter(propName, filter);
            SetFieldDialogFilter(field, filter);
        }
    }
    // Set as the last step: if anything above raises, the attributes still count as not loaded and
    // the next call tries again.
    FDictionaryAttrUpdated = true;
}

// Runs the hook over all fields with the record's class. It needs the switch, an installed hook
// and a library persistent class; if one is missing the fields stay as they are.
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

// Synchronises the fields as one step. While the flag is set DataEvent drops everything, so
// changing many fields does not cause a stream of notifications; a single layout change follows if
// something differed. The flag must be cleared before that event is sent, or it would be dropped
// too.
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
    // After a change of the data or of the position the calculated fields of the active record are
    // worked out again; a closed or empty data set has no record to do that for.
    if ((event == TDataEvent::deDataSetChange || event == TDataEvent::deDataSetScroll) && this->Active() &&
        !this->IsEmpty())
        this->CalculateFields(this->ActiveBuffer());
}

// Builds the exposer behind a detail field. Level 0 excludes every dotted name from it at first;
// when it creates its fields, CreateFields takes over the master's options. The handler, or else
// the field options without foRecurseNesting, are set before SetDataSetField links it, so that the
// link already finds them in place. If a step fails the new exposer is deleted.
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

// The field count at the start tells whether fields are created for the first time, which is when
// the security hook runs for all of them. The hook comes after the dictionary and after the
// AfterCreateFields handler, so its restrictions have the last word.
template <class Base>
void TPzPersaDataSet<Base>::CreateFields()
{
    const int before = this->FieldCount();
    if (TDataSetField* owner = this->DataSetField()) {
        TDataSet* master = owner->DataSet();
        // A nested data set copies the switch and the options of its master before the base
        // creates any field, because DoIncludeField consults them during that creation.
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
        // New fields have no attributes yet, so the mark of an earlier load must go or the loader
        // would return at once.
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
    // Cancelling restores the record, but the object may still hold changes. It is read again from
    // the store, which is possible only if it is persistent; a new object has nothing there to
    // read.
    if (auto* object = dynamic_cast<TPersaObject*>(this->CurrentObject()))
        if (object->IsChanged() && object->IsPersistent())
            object->Refresh();
    if (!RefreshList().isEmpty()) {
        // UpdateAttributes must come before the field update, which copies the attribute settings
        // as they are at that moment.
        if (auto* object = dynamic_cast<TPzPersaObject*>(this->CurrentObject()))
            object->UpdateAttributes();
        ExposerFieldsUpdate();
    }
}

// Moving to another record changes field settings only if some property is declared to influence
// the layout; with an empty list the synchronisation is spared.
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
    // Fields that exist already and are not default fields were not made by this opening, so the
    // work CreateFields does for new ones is done here, before the data set opens.
    if (this->FieldCount() > 0 && !this->DefaultFields()) {
        if (FGetDictionaryAttributes)
            LoadDictionaryAttributes();
        SetFieldSecurityAttributes();
    }
    Base::DoBeforeOpen();
}

// The base step with its handler runs first, so values filled in there are validated too. An error
// raised by ValidateObject passes out of this method to whoever posts.
template <class Base>
void TPzPersaDataSet<Base>::DoBeforePost()
{
    Base::DoBeforePost();
    if (auto* object = dynamic_cast<TPzPersaObject*>(this->CurrentObject()))
        object->ValidateObject();
}

// The library's own field classes take precedence; a type without an entry there gets the class of
// the base.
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
    // Definitions are derived from the object class at design time or when there are no fields
    // yet. With fields present the base builds them instead.
    if (designing(this) || this->FieldCount() == 0) {
        // "Self" has to be added by hand under foObjects, since DoIncludeField rejects that name
        // when no handler is installed.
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
    // Both sides are upper-cased, so the spelling in the refresh list need not match the case of
    // the field name.
    if (UpperCase(RefreshList()).contains(UpperCase(field->FieldName())))
        ExposerFieldsUpdate();
    Base::DoAfterPostField(field);
}

// Decides whether a property path becomes a field; an installed handler decides alone. With stop
// level 1 and keys only, "Customer.Id" stays, while "Customer.Name" and "Customer.City.Id" are
// refused at the first dot, because "Name" and "City.Id" are no key parts. Without keys only,
// "Customer.City.Id" is refused at the second dot, as 2 is greater than 1. A name without a dot
// keeps the value that came in.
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
    // The restriction to key parts holds for fields made automatically or at design time.
    // AllDetailFields lifts it, but the stop level still applies.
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
        // Starts as false, so a handler that does not set it refuses the name, and the method then
        // answers true.
        bool include = false;
        this->OnIncludeField(this, fieldName, include);
        return !include;
    }
    // With ThoroughLevels at 1, "Customer.Id" has one dot and gives false, while
    // "Customer.City.Id" has two and gives true.
    return ThoroughLevels() < int(fieldName.count(u'.'));
}

// Hides what a user should not see by default: the reference field itself, and dotted fields that
// are no key part. It also notes the referenced class on the Id field of each reference, from
// either side: when the reference is initialised and its Id field can already be found, or later
// when the Id field has its own turn.
template <class Base>
void TPzPersaDataSet<Base>::InitField(TField* field)
{
    Base::InitField(field);
    TPersaAttributeMetadata* metadata = this->FindAttributeMetadata(field->FieldName());
    const QString name = field->FieldName();
    if (metadata && metadata->AttributeType() == TPersaAttributeType::atReference) {
        field->SetVisible(false);
        if (TField* idField = this->FindField(name + QStringLiteral(".Id"))) {
            // KeyFields holds a class name here and not field names. SaveField and
            // UndoRecordBuffer read it back to learn which class an Id belongs to, so it must not
            // be used for anything else on these fields.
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
    // Applies to the record's own Id only, not to "Customer.Id"; 32 is also what GetIDSize of the
    // persistent base class answers.
    if (SameText(fieldDef->Name(), QStringLiteral("Id")))
        fieldDef->SetSize(32);
}

// After the base has saved the value, an Id typed into a reference field is turned into a
// reference to the object with that Id. WritePropertyValue leaves such fields alone, so this is
// where the object gets its new reference. Fields for which no class can be found are finished
// after the base call.
template <class Base>
void TPzPersaDataSet<Base>::SaveField(TField* field)
{
    Base::SaveField(field);
    auto* object = dynamic_cast<TPzPersaObject*>(this->CurrentObject());
    if (!object)
        return;
    QString className;
    const QString fieldReference = GetFieldReferenceClassName(field);
    // A class name set on the field itself takes precedence over KeyFields and holds for one save:
    // it is cleared as soon as it is read. Fields with several values are not handled this way.
    if (!fieldReference.isEmpty() && !IsMultiValueReferenceField(field)) {
        className = fieldReference;
        SetFieldReferenceClassName(field, QString());
    } else if (IsReferenceField(field))
        className = ResolvePersistentClassName(field->KeyFields());
    if (className.isEmpty())
        return;
    QString id = field->AsString();
    if (!id.isEmpty()) {
        // The Id is upper-cased and brought into the form of its class, then written back so that
        // the field shows what is really looked up. "ab1" therefore changes the field even if
        // upper-casing is the only difference. An empty Id skips this and clears the reference.
        const QString reformatted = ReformatIdForClass(UpperCase(id), className);
        if (reformatted != id) {
            field->SetAsString(reformatted);
            id = reformatted;
        }
    }
    const QString name = field->FieldName();
    // Cutting three characters removes ".Id": "Customer.Id" has 11, and the 8 that remain are the
    // property "Customer".
    AssignReferenceById(object, id, name.left(name.size() - 3), className, ReferenceConnector());
}

// Takes back an edit of the current record. References are restored here by assigning the
// remembered Ids, because WritePropertyValue does not write them. This comes before the base call,
// while the field still shows the edited value to compare with. UndoInProgress stops property
// writes meanwhile and is cleared on errors too, or later edits would never reach the object.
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
                // A remembered null or empty value means that there was no reference, and the
                // empty Id then clears the property.
                const QString old = remembered->PropertyValue.IsNull() || remembered->PropertyValue.IsEmpty()
                                        ? QString()
                                        : remembered->PropertyValue.ToString();
                // References that were not changed are skipped, which spares looking up their
                // object again.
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

// Keeps values from reaching the object in two cases: for reference fields, whose text is an Id
// and is handled by SaveField, and during an undo.
template <class Base>
void TPzPersaDataSet<Base>::WritePropertyValue(TField* field, TObject* object, const Variant& value)
{
    if (IsReferenceField(field) || UndoInProgress)
        return;
    Base::WritePropertyValue(field, object, value);
}

// The template's bodies are in this source file, so it can be used only with the bases
// instantiated here; a further base needs a line of its own.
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

// The handler is told before the base takes the new subject, so it can still see the old one on
// the exposer.
void TPzPersaExposer::DoSetSubject(TObject* value)
{
    if (OnChangingSubject)
        OnChangingSubject(this, value);
    TPersaExposer::DoSetSubject(value);
}

// Looks for the class in order of certainty: the exposer's own object class, the registered class
// of the given name, and in object mode the class of the current object. An EPersaError while
// asking for the first only means that it is not known yet. The result can be null, and callers
// test for that.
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

// A reference should be looked up where the edited object lives: in the connector of the subject
// or, for an exposer attached to a master, of the master link's subject. Otherwise the answer is
// null.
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
    // The selector passes its reactions as functions, so the link can trigger a private method
    // without knowing about it. They hold a pointer to the selector, which must therefore detach
    // the link before it goes away.
    TPzSelectorLink(TPzPersaSelector* selector, std::function<void()> changed, std::function<void()> disabled)
        : TPersaExposerLink(nullptr), FSelector(selector), FChanged(std::move(changed)), FDisabled(std::move(disabled))
    {
    }
    TDataSet* GetDetailDataSet() const override { return FSelector; }

protected:
    // Closing the master closes the selector; opening it fills the parameters again.
    void ActiveChanged() override
    {
        if (!Active())
            FDisabled();
        else
            FChanged();
    }
    void RecordChanged(TField* field) override
    {
        // A null field stands for a change of the whole record, such as a move to another row. An
        // edit of a single field does not rerun the query.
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
    // Detached while the selector is still whole, because the link's functions call back into it.
    if (FMasterLink)
        FMasterLink->SetDataSource(nullptr);
}

// The link is created on first use. DataSource answers null without creating it, so a selector
// without a master never has one.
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

// Carries the master's current values into the parameters of the same name, for example a
// parameter "CustomerId" from the field "CustomerId"; parameters without such a field keep their
// value. Whether to reopen is settled before closing. A selector that was closed gets its
// parameters but stays closed.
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
        // If filling failed, a selector that had been open is opened again before the error is
        // passed on.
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
    // The mode changes only on a closed selector, because a one-way run drops objects from the
    // result as it reads. The caller has to open it again.
    if (Active())
        Close();
    FUniDirectional = value;
}

// BuildAutoCommand reads the condition from the member, so the new value must be stored first. If
// the command is refused, the old value returns and again matches the command text.
// SetOrderByClause works the same way.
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

// Reduces the order clause to one property name: "Name DESC" becomes "Name". A clause with several
// names, or one that is no published property of the object class, gives an empty string, as does
// an unknown class.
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

// Sets both parts and builds the command once, where the single setters would build it twice. An
// empty description keeps the present one.
void TPzPersaSelector::SetAutoCommand(const QString& whereCond, const QString& orderBy, const QString& contentDesc)
{
    FWhereCondition = whereCond;
    FOrderByClause = orderBy;
    if (!contentDesc.isEmpty())
        FContentDescription = contentDesc;
    BuildAutoCommand();
}

// Writes the query from class, condition and order: "TOrder", "Total > 5" and "Name" give "SELECT
// * FROM TOrder", " WHERE Total > 5" and " ORDER BY Name", each ending in a line break; the
// keys-first mode adds ANY before the class. Without a class name nothing is built and the parts
// wait for a later call. An open selector is closed for the change and opened again afterwards.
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
        // Has to follow SetText, because the parameters it fills are those of the new text.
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
        // The caller gets the error of the new text; whatever went wrong while going back to the
        // previous one was swallowed above.
        throw;
    }
    if (wasActive)
        Open();
}

void TPzPersaSelector::UpdateParams()
{
    TPersaSelector::UpdateParams();
}

// Lets the class fill the parameters it knows, through a probe, and collects in FHiddenParams
// those that should not be shown. A class already resolved is preferred to a search by name.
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

// Asks for parameter values only when a closed selector is about to open and has parameters.
// Opening is framed by the activation hook, true before and false after, and the closing call is
// made on failure too, so that something like a wait cursor cannot get stuck. Closing the selector
// does not involve the hook.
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
    // A query bound to another connector is closed before the connector is switched, so that the
    // base opens a new one on the right connector.
    if (HasQuery() && Query()->Connector() != own)
        InternalClose();
    if (own && Connector() != own)
        SetConnector(own);
    TPersaSelector::InternalOpen();
}

// In one-way mode the object just left is removed from the result, so memory does not grow with
// the rows read. At FRecNo 1 the object at index 0 is remembered; the base moves to 2, the old
// object is removed, the new one slides to index 0 and FRecNo becomes 0 + 1 = 1 again. The buffer
// is loaded once more because the record number changed.
TGetResult TPzPersaSelector::InternalGetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck)
{
    if (!FUniDirectional)
        return TPersaSelector::InternalGetRecord(buffer, mode, doCheck);
    // Earlier objects are gone, so a step back can only be an error.
    if (mode == TGetMode::gmPrior)
        DatabaseError(ERR_UNIDIR_DATASET(), this);
    TObject* before = mode == TGetMode::gmNext && FRecNo >= 1 && FRecNo <= ObjectCount() ? Objects(FRecNo - 1) : nullptr;
    if (!dynamic_cast<TPersaObject*>(before))
        return TPersaSelector::InternalGetRecord(buffer, mode, doCheck);
    const TGetResult result = TPersaSelector::InternalGetRecord(buffer, mode, doCheck);
    // At the end nothing was read, so the last object stays in the result and the cursor still has
    // a record.
    if (result == TGetResult::grEOF)
        return result;
    // The object passed leaves the result; the cursor stays on the one read.
    TObject* now = Objects(FRecNo - 1);
    InternalRemoveObject(before);
    FRecNo = IndexOfObject(now) + 1;
    LoadRecord(FRecNo, buffer);
    return result;
}

// Stores every persistent object of the result in one transaction, stopping at the first conflict.
// The Ids are collected on the way for the error message. If nothing had been stored, the original
// exception passes on with its own type; otherwise an EPersaError carries its text and the list.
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

// Chooses the attribute that the stream really works on. If the user writes ENG while the master
// language is ITA, the memo "Note" is replaced by "ENG_Note" of the current object. The master
// attribute is kept when the languages are equal, the memo has no translations, there is no
// current object, or the translation is missing.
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

// Keeps the master memo and its translation in the master language equal after each write. When
// writing in the master language the text goes from the memo to that translation; otherwise a
// translation named after the master language, like "ITA_Note" for ITA, is copied back to its
// memo. Other translations, such as "ENG_Note", stand alone.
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


// ---------------------------------------------------------------------------
// Object-aware client data set

namespace {

// The name is reserved for the index that SetOrderByClause builds; DoBeforeOpen recognises it by
// this name, so no other index should use it.
const QString OrderByIndexName = QStringLiteral("ORDERBY_INDEX");

bool inEditStates(TDataSetState state)
{
    return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert || state == TDataSetState::dsSetKey;
}

} // namespace

// Splits "Name DESC" into the field and the direction: DESC is found at 5, and the 4 characters
// before the blank are the field. For "DESC" alone the length is held at 0 and the field is empty.
// The word is searched in capitals, and it applies to the whole list: "A;B DESC" sorts both fields
// downwards.
TPzOrderClause ParseOrderClause(const QString& clause)
{
    TPzOrderClause result;
    const qsizetype desc = clause.indexOf(QStringLiteral("DESC"));
    if (desc >= 0) {
        result.Descending = true;
        result.Fields = clause.left(std::max<qsizetype>(desc - 1, 0)).trimmed();
    } else
        result.Fields = clause.trimmed();
    return result;
}

// Finds the quoted alias of a column in a select statement. In 'select T.NAME as "Name"' the
// column T.NAME starts at 7 and is 6 long; with one separator the alias mark is expected at 14,
// the alias starts at 18 and runs to the next quote. Only the first occurrence of the column is
// examined. A different spacing, no alias or a missing closing quote gives an empty string.
QString FindColumnAlias(const QString& statement, const QString& column)
{
    if (column.isEmpty())
        return QString();
    const qsizetype at = statement.indexOf(column, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    const qsizetype after = at + column.size() + 1;
    if (statement.mid(after, 4).compare(QStringLiteral("as \""), Qt::CaseInsensitive) != 0)
        return QString();
    const qsizetype start = after + 4;
    const qsizetype end = statement.indexOf(u'"', start);
    return end < 0 ? QString() : statement.mid(start, end - start);
}

const TClassInfo& TPzPersaClientDataSet::ClassInfo()
{
    using C = TPzPersaClientDataSet;
    static const TClassInfo info(
        TClassInfoBuilder<C>("TPzPersaClientDataSet")
            .Parent<TPzClientDataSet>()
            .Factory<TComponent*>()
            .Property("GetDictionaryAttributes", &C::GetDictionaryAttributes, &C::SetGetDictionaryAttributes)
            .Property("ApplyFieldSecurityAttributes", &C::ApplyFieldSecurityAttributes,
                      &C::SetApplyFieldSecurityAttributes)
            .Property("ObjectClassName", &C::ObjectClassName, &C::SetObjectClassName)
            .Property("AutoLoadCurrentObject", &C::AutoLoadCurrentObject, &C::SetAutoLoadCurrentObject)
            .Property("AutoUpdateRecordContent", &C::AutoUpdateRecordContent, &C::SetAutoUpdateRecordContent)
            .Property("OrderByClause", &C::OrderByClause, &C::SetOrderByClause));
    return info;
}

TPzPersaClientDataSet::TPzPersaClientDataSet(TComponent* owner) : TPzClientDataSet(owner) {}

TPzPersaClientDataSet::~TPzPersaClientDataSet()
{
    // FreeCurrentObject does nothing while this flag is set, so it is cleared to be sure that the
    // object is released and its events no longer point here.
    FUpdatingContent = false;
    FreeCurrentObject();
    if (FConnector)
        FConnector->RemoveFreeNotification(this);
}

void TPzPersaClientDataSet::Notification(TComponent* component, TOperation operation)
{
    TPzClientDataSet::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FConnector) {
        // The object works through the connector, so it is released before the pointer to the
        // connector is dropped.
        FreeCurrentObject();
        FConnector = nullptr;
    }
}

void TPzPersaClientDataSet::SetConnector(TPersaConnector* value)
{
    if (value == FConnector)
        return;
    // Closing frees the current object through CloseCursor, while the connector it came from is
    // still set.
    Close();
    if (FConnector)
        FConnector->RemoveFreeNotification(this);
    FConnector = value;
    if (FConnector)
        FConnector->FreeNotification(this);
}

void TPzPersaClientDataSet::SetObjectClassName(const QString& value)
{
    // An object of another class no longer fits the rows and is released; a name differing only in
    // case is the same class.
    if (FCurrentObject && !SameText(value, FCurrentObject->ClassName()))
        FreeCurrentObject();
    FObjectClassName = value;
}

const TClassInfo* TPzPersaClientDataSet::ObjectClass() const
{
    return FObjectClassName.isEmpty() ? nullptr : PersaFindClass(FObjectClassName);
}

// Takes effect at once: switching off releases the object, switching on loads the one of the
// current row if the data set is open.
void TPzPersaClientDataSet::SetAutoLoadCurrentObject(bool value)
{
    if (value == FAutoLoadCurrentObject)
        return;
    FAutoLoadCurrentObject = value;
    if (!value)
        FreeCurrentObject();
    else if (Active())
        UpdateCurrentObject();
}

// Prefers the field remembered by CreateFields, which spares a search by name on each use; until
// one is remembered it searches.
TField* TPzPersaClientDataSet::IdField() const
{
    return FIdField ? FIdField : FindField(QStringLiteral("ID"));
}

TField* TPzPersaClientDataSet::ClassField() const
{
    return FClassField ? FClassField : FindField(QStringLiteral("CLASS"));
}

const TClassInfo* TPzPersaClientDataSet::RecordClass()
{
    const TClassInfo* base = ObjectClass();
    TField* id = IdField();
    TField* classField = ClassField();
    // A row without an Id, or without a class value, is taken to be of the data set's own class,
    // which may be null.
    if (!id || id->AsString().isEmpty() || !classField || classField->IsNull())
        return base;
    // Query data names the class: only the data set's class or one of its
    // registered descendants may be created or disposed through it.
    const QString text = classField->AsString();
    const TClassInfo* named = PersaFindClass(text.trimmed());
    // Without a class on the data set the row may still name one, but it must at least be a
    // library persistent class. With TOrder set, a row naming a descendant of TOrder is accepted
    // and one naming TCustomer raises.
    const TClassInfo& required = base ? *base : TPzPersaObject::ClassInfo();
    if (!named || !named->InheritsFrom(required))
        throw EPersaError(QStringLiteral("The class \"%s\" of the row %d is not %s or one of its descendants"),
                          {text, RecNo(), required.Name()});
    return named;
}

// The three handlers capture this data set, while the object may be shared and live longer than
// the link to it. UnhookObject must therefore run before the reference is given back, as
// FreeCurrentObject does.
void TPzPersaClientDataSet::HookObject(TPzPersaObject* object)
{
    object->OnAttributeChanged = [this](TPersaObject*, TPersaAttribute* attribute) { AttributeChanged(attribute); };
    object->OnIdChanged = [this](TPersaObject*, const QString& id) { IdChanged(id); };
    object->OnStoreAction = [this](TPersaObject*, bool before) { StoreAction(before); };
}

void TPzPersaClientDataSet::UnhookObject(TPzPersaObject* object)
{
    object->OnAttributeChanged = nullptr;
    object->OnIdChanged = nullptr;
    object->OnStoreAction = nullptr;
}

// Fetches the object of the current row without creating a missing one, and keeps the reference
// until FreeCurrentObject returns it. It does not release an earlier object itself, so call it
// through UpdateCurrentObject.
void TPzPersaClientDataSet::LoadCurrentObject()
{
    const TClassInfo* recordClass = RecordClass();
    if (!recordClass || !recordClass->InheritsFrom(TPzPersaObject::ClassInfo()))
        return;
    TField* id = IdField();
    if (!id)
        throw EAssertionFailed(QStringLiteral("The data set has no \"ID\" field"));
    TPzPersaObject* object = TPzPersaObject::Retrieve(*recordClass, id->AsString(), false, false, FConnector);
    FCurrentObject = object;
    if (object)
        HookObject(object);
}

// Does nothing during an update between object and row, because the code doing the update still
// uses the object. The member is cleared before the release, so that events raised on the way find
// no current object.
void TPzPersaClientDataSet::FreeCurrentObject()
{
    if (FUpdatingContent || !FCurrentObject)
        return;
    TPzPersaObject* object = FCurrentObject;
    FCurrentObject = nullptr;
    UnhookObject(object);
    TPersaObject::Free(object);
}

void TPzPersaClientDataSet::UpdateCurrentObject()
{
    FreeCurrentObject();
    if (FAutoLoadCurrentObject && Active() && !IsEmpty())
        LoadCurrentObject();
}

// Writes a value coming from the object into the row. FUpdatingContent makes DataEvent ignore the
// change, otherwise the value would go straight back to the object. A row being browsed is put
// into edit state and stays there after success; StoreAction posts it once the object is stored.
// On failure the edit is cancelled only if it was begun here.
void TPzPersaClientDataSet::WriteField(TField* field, const Variant& value)
{
    const bool entered = !inEditStates(State());
    DisableControls();
    FUpdatingContent = true;
    try {
        if (entered)
            Edit();
        SetFieldValueNoEvents(field, value);
    } catch (...) {
        FUpdatingContent = false;
        if (entered && inEditStates(State()))
            TDataSet::Cancel();
        EnableControls();
        throw;
    }
    FUpdatingContent = false;
    EnableControls();
}

// Brings a change of the object into the row, unless the change came from the row itself, which
// FUpdatingContent shows. For a reference Customer it rewrites "Customer.Id" and each simple
// attribute that has a field, such as "Customer.Name"; when the reference was cleared they all
// become null.
void TPzPersaClientDataSet::AttributeChanged(TPersaAttribute* attribute)
{
    if (!FAutoUpdateRecordContent || !FCurrentObject || FUpdatingContent)
        return;
    const QString name = attribute->Name();
    if (auto* reference = dynamic_cast<TPersaReference*>(attribute)) {
        TPersaObject* referenced = reference->HasValue() ? reference->Value() : nullptr;
        if (TField* idField = FindField(name + QStringLiteral(".Id")))
            WriteField(idField, referenced ? Variant(referenced->Id()) : Variant::Null());
        TStringList names;
        // The names come from the class the reference requires and not from the referenced object,
        // so that the fields can be found and emptied when there is no object.
        GetAttributeNamesByCategory(reference->RequiredClass(), {TPersaAttributeCategory::acSimple}, &names);
        for (int i = 0; i < names.Count(); ++i) {
            TField* field = FindField(name + u'.' + names.Strings(i));
            if (!field)
                continue;
            TPersaAttribute* value = referenced ? referenced->FindAttribute(names.Strings(i)) : nullptr;
            WriteField(field, value ? PersaAttributeToVariant(value) : Variant::Null());
        }
        return;
    }
    if (dynamic_cast<TPersaComplex*>(attribute))
        return;
    if (TField* field = FindField(name))
        WriteField(field, PersaAttributeToVariant(attribute));
}

void TPzPersaClientDataSet::IdChanged(const QString& id)
{
    if (TField* field = IdField())
        WriteField(field, Variant(id));
}

// Ties storing the object to posting the row: before the store the BeforePost handler is called,
// after it a row still in an edit state is posted. DoAfterPost then stores only if the object is
// still changed.
void TPzPersaClientDataSet::StoreAction(bool before)
{
    if (!FAutoUpdateRecordContent)
        return;
    if (before) {
        if (BeforePost)
            BeforePost(this);
    } else if (inEditStates(State()) && !FUpdatingContent)
        Post();
}

// The opposite direction of AttributeChanged: an edited field goes into the attribute of the same
// name, or into the Id. For this event the info value is the field itself. Blobs and complex
// attributes are left out, as they have no simple value to copy. The flag is set meanwhile so that
// the object's change event does not write the row again.
void TPzPersaClientDataSet::DataEvent(TDataEvent event, intptr_t info)
{
    TPzClientDataSet::DataEvent(event, info);
    if (event != TDataEvent::deFieldChange || !FCurrentObject || FUpdatingContent)
        return;
    auto* field = reinterpret_cast<TField*>(info);
    if (!field || field->IsBlob())
        return;
    FUpdatingContent = true;
    try {
        if (SameText(field->FieldName(), QStringLiteral("Id"))) {
            if (FCurrentObject->Id() != field->AsString())
                FCurrentObject->SetId(field->AsString());
        } else if (TPersaAttribute* attribute = FCurrentObject->GetAttribute(field->FieldName()))
            if (!dynamic_cast<TPersaComplex*>(attribute))
                attribute->SetAsVariant(field->Value());
    } catch (...) {
        FUpdatingContent = false;
        throw;
    }
    FUpdatingContent = false;
    if (UpperCase(RefreshList()).contains(UpperCase(field->FieldName())))
        ExposerFieldsUpdate();
}

// The list comes from the object alone, so a non-empty answer also proves that there is a current
// object.
QString TPzPersaClientDataSet::RefreshList() const
{
    return FCurrentObject ? FCurrentObject->GetRefreshLayoutFields() : QString();
}

// Fills a new row with the defaults of its object, without field events. The Id and class fields
// are skipped because DoOnNewRecord has written them already, and so are paths of more than one
// dot. For a reference only its parts, like "Customer.Id", are filled, and only if it refers to
// something.
void TPzPersaClientDataSet::FillFromObject(TPzPersaObject* object)
{
    for (TField* field : Fields()) {
        const QString name = field->FieldName();
        if (name.count(u'.') > 1 || field == IdField() || field == ClassField())
            continue;
        const QString root = name.section(u'.', 0, 0);
        TPersaAttribute* attribute = object->GetAttribute(root);
        if (auto* reference = dynamic_cast<TPersaReference*>(attribute)) {
            TPersaObject* referenced = reference->HasValue() ? reference->Value() : nullptr;
            if (!referenced || !name.contains(u'.'))
                continue;
            const QString part = name.section(u'.', 1);
            if (SameText(part, QStringLiteral("Id")))
                SetFieldValueNoEvents(field, Variant(referenced->Id()));
            else if (TPersaAttribute* value = referenced->FindAttribute(part))
                if (!dynamic_cast<TPersaComplex*>(value))
                    SetFieldValueNoEvents(field, PersaAttributeToVariant(value));
        } else if (SameText(name, QStringLiteral("Id")))
            SetFieldValueNoEvents(field, Variant(object->Id()));
        else if (attribute && !dynamic_cast<TPersaComplex*>(attribute))
            SetFieldValueNoEvents(field, PersaAttributeToVariant(attribute));
    }
}

// Gives a new row a new object of the data set's class; the class field cannot be asked, since the
// row is still empty. This happens even when loading of the current object is switched off. The
// class test comes first because the cast after Create does not check anything itself.
void TPzPersaClientDataSet::DoOnNewRecord()
{
    TPzClientDataSet::DoOnNewRecord();
    FreeCurrentObject();
    const TClassInfo* recordClass = ObjectClass();
    if (!recordClass || !recordClass->InheritsFrom(TPzPersaObject::ClassInfo()))
        return;
    auto* object = static_cast<TPzPersaObject*>(TPersaObject::Create(*recordClass, FConnector));
    FCurrentObject = object;
    HookObject(object);
    FUpdatingContent = true;
    try {
        if (TField* id = IdField())
            SetFieldValueNoEvents(id, Variant(object->Id()));
        if (TField* classField = ClassField())
            SetFieldValueNoEvents(classField, Variant(object->ClassName()));
        FillFromObject(object);
    } catch (...) {
        FUpdatingContent = false;
        throw;
    }
    FUpdatingContent = false;
}

// Deletes the row first and disposes the object only when that worked. The extra reference keeps
// the object alive after FreeCurrentObject, which has already taken off the event handlers, so the
// disposal cannot write to the data set. The reference is given back on both ways out. Without a
// current object only the row goes.
void TPzPersaClientDataSet::InternalDelete()
{
    TPzPersaObject* object = FCurrentObject;
    if (object)
        object->AddRef();
    try {
        FreeCurrentObject();
        TPzClientDataSet::InternalDelete();
        if (object)
            object->Dispose(TPersaConflictAction::caFail);
    } catch (...) {
        if (object)
            TPersaObject::Free(object);
        throw;
    }
    if (object)
        TPersaObject::Free(object);
}

// This holds for an edited row too: the object is released without Store, along with the changes
// made to it.
void TPzPersaClientDataSet::DoBeforeCancel()
{
    // An insert's new object goes unstored.
    FreeCurrentObject();
    TPzClientDataSet::DoBeforeCancel();
}

// Posting the row is what stores its object, if it has changes. The object is then loaded again,
// because the row may now stand for another Id. During an update driven by the object neither step
// is taken.
void TPzPersaClientDataSet::DoAfterPost()
{
    if (!FUpdatingContent) {
        if (FCurrentObject && FCurrentObject->IsChanged())
            FCurrentObject->Store(TPersaConflictAction::caFail);
        UpdateCurrentObject();
    }
    TPzClientDataSet::DoAfterPost();
}

void TPzPersaClientDataSet::DoAfterScroll()
{
    // Restricted to browsing: in an insert the object made by DoOnNewRecord is not stored yet, and
    // loading by Id would lose it.
    if (State() == TDataSetState::dsBrowse)
        UpdateCurrentObject();
    TPzClientDataSet::DoAfterScroll();
    if (!RefreshList().isEmpty())
        ExposerFieldsUpdate();
}

void TPzPersaClientDataSet::DoAfterCancel()
{
    TPzClientDataSet::DoAfterCancel();
    if (!RefreshList().isEmpty()) {
        // Used without a test because RefreshList is empty when there is no current object.
        FCurrentObject->UpdateAttributes();
        ExposerFieldsUpdate();
    }
}

void TPzPersaClientDataSet::CloseCursor()
{
    FreeCurrentObject();
    TPzClientDataSet::CloseCursor();
}

void TPzPersaClientDataSet::CreateFields()
{
    const int before = FieldCount();
    TPzClientDataSet::CreateFields();
    if (FGetDictionaryAttributes) {
        FDictionaryAttrUpdated = false;
        LoadDictionaryAttributes();
    }
    if (AfterCreateFields)
        AfterCreateFields(this);
    if (before == 0 && FieldCount() > 0) {
        SetFieldSecurityAttributes();
        // Remembered when the fields are first created, so that IdField and ClassField need no
        // search for each row.
        FIdField = FindField(QStringLiteral("ID"));
        FClassField = FindField(QStringLiteral("CLASS"));
    }
}

void TPzPersaClientDataSet::DoBeforeOpen()
{
    TPzClientDataSet::DoBeforeOpen();
    // The index for the order clause is built on open data by SetOrderByClause, so its name is
    // taken off before the next opening; DoAfterOpen sets an order again if the source gives one.
    if (SameText(IndexName(), OrderByIndexName))
        SetIndexName(QString());
    if (FieldCount() > 0 && !DefaultFields()) {
        if (FGetDictionaryAttributes)
            LoadDictionaryAttributes();
        SetFieldSecurityAttributes();
    }
}

// Takes over the order of the data set behind the provider. The order names a column of the
// statement while this data set knows its alias, so "T.NAME DESC" with T.NAME aliased as "Name"
// becomes "Name DESC". The source is asked by property name, so any data set publishing both texts
// will do. Without a provider, an order or a matching field the rows stay as delivered.
void TPzPersaClientDataSet::DoAfterOpen()
{
    TPzClientDataSet::DoAfterOpen();
    // Changes go straight into the rows without a log; saving is done through the objects in
    // DoAfterPost.
    SetLogChanges(false);
    TComponent* owner = Owner();
    if (!owner || ProviderName().isEmpty())
        return;
    auto* provider = dynamic_cast<TDataSetProvider*>(owner->FindComponent(ProviderName()));
    TDataSet* source = provider ? provider->DataSet() : nullptr;
    if (!source)
        return;
    const QString statement = GetStrPropIfExists(*source, QStringLiteral("SQLStatement"));
    const QString order = GetStrPropIfExists(*source, QStringLiteral("OrderByClause"));
    if (statement.isEmpty() || order.isEmpty())
        return;
    const TPzOrderClause clause = ParseOrderClause(order);
    const QString alias = FindColumnAlias(statement, clause.Fields);
    if (!alias.isEmpty() && FindField(alias))
        SetOrderByClause(clause.Descending ? alias + QStringLiteral(" DESC") : alias);
}

// On a closed data set the clause is only remembered. On an open one every name must be a field,
// so an empty clause raises as well; then the index is built anew under its fixed name and the
// cursor goes to the first row. "A;B DESC" passes both names again as the descending fields. The
// clause is stored last, so after an error the old one is still reported.
void TPzPersaClientDataSet::SetOrderByClause(const QString& value)
{
    const TPzOrderClause clause = ParseOrderClause(value);
    if (Active()) {
        const QStringList names = clause.Fields.split(u';', Qt::SkipEmptyParts);
        bool known = !names.isEmpty();
        for (const QString& name : names)
            known = known && FindField(name.trimmed());
        if (!known)
            DatabaseError(QStringLiteral("The order clause \"%1\" names no field of the data set").arg(value), this);
        // The name must be free before AddIndex uses it again, so the index now in use is removed
        // first.
        if (IndexDefs().FindIndex(OrderByIndexName) && SameText(IndexName(), OrderByIndexName))
            DeleteIndex(OrderByIndexName);
        AddIndex(OrderByIndexName, clause.Fields, {}, clause.Descending ? clause.Fields : QString());
        SetIndexName(OrderByIndexName);
        First();
    }
    FOrderByClause = value;
}

void TPzPersaClientDataSet::LoadDictionaryAttributes()
{
    if (FDictionaryAttrUpdated)
        return;
    const TClassInfo* aClass = ObjectClass();
    if (!aClass)
        return;
    QString className = FObjectClassName;
    TPzDictionary* dictionary = TPzDictionary::GetDefaultDictionary();
    if (!dictionary)
        throw EComponentError(PzCommonMessages::ERR_DEFAULT_DICT_NOT_FOUND());
    dictionary->Connect(true);
    if (dictionary->AdjustClassName(className)) {
        // Fields are matched by the physical names of the dictionary, because the rows come from a
        // query; the object data sets match them by class names.
        dictionary->GetFieldsProperties(this, className, TNameType::ntClassName, TNameType::ntPhisicalName);
        if (!RefreshList().isEmpty())
            ExposerFieldsUpdate();
    }
    UpdateFieldsDescriptions();
    FDictionaryAttrUpdated = true;
}

void TPzPersaClientDataSet::UpdateFieldsDescriptions()
{
    const TClassInfo* aClass = ObjectClass();
    for (TField* field : Fields())
        ApplyModelLabels(field, field->FieldName(), aClass);
}

// Uses the class of the data set and not that of the current row, since the restrictions are set
// once for all rows.
void TPzPersaClientDataSet::SetFieldSecurityAttributes()
{
    const TClassInfo* aClass = ObjectClass();
    if (!FApplyFieldSecurityAttributes || !FieldSecurityProc || !aClass ||
        !aClass->InheritsFrom(TPzPersaObject::ClassInfo()))
        return;
    for (TField* field : Fields())
        FieldSecurityProc(aClass, field);
}

// Without a current object the synchronisation reports no change, so no layout event is sent.
void TPzPersaClientDataSet::ExposerFieldsUpdate()
{
    if (syncFieldAttributes(this, FCurrentObject))
        DataEvent(TDataEvent::deLayoutChange, 0);
}

TFieldClass TPzPersaClientDataSet::GetFieldClass(TFieldType type) const
{
    if (TFieldClass fieldClass = PzFieldClasses(type))
        return fieldClass;
    return TPzClientDataSet::GetFieldClass(type);
}

// Registration makes the classes known by name, so it has to run before anything looks them up or
// creates them that way.
void RegisterPzPersaPresentationClasses()
{
    RegisterClass(TPzIncludeFieldOptions::ClassInfo());
    RegisterClass(TPzPersaExposer::ClassInfo());
    RegisterClass(TPzPersaSelector::ClassInfo());
    RegisterClass(TPzPersaClientDataSet::ClassInfo());
}
