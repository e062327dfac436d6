// The component walk of the translation files: how a form translator reads
// and records the translatable properties of a form's components.

#include "CDSTranslator.h"

#include "PzMultiLanguage.h"

#include "Reflection.h"

// The walk moves the cursor of the property list, while the lookups it triggers move the cursor of
// this data set, so neither disturbs the other.
bool TCDSTranslator::TranslateComponent(TObject* instance, const QString& componentName, bool updateMode)
{
    TCDSTrxPropList* list = TrxPropList();
    if (!instance || !list || !list->Active())
        return false;
    bool result = false;
    // A finished walk leaves the list at its end, so it is rewound for each component.
    list->First();
    while (!list->Eof()) {
        const TClassInfo* cls = list->RegisteredClass(list->ComponentClassNameField()->AsString());
        const QString propName = list->PropertyNameField()->AsString();
        // A row naming a base class also covers its descendants. A name that resolves to no class
        // gives nullptr and the row is skipped.
        if (cls && instance->InheritsFrom(*cls) && IsPublishedProp(instance, propName)) {
            QString value;
            if (GetPropValue(instance, propName, value)) {
                result = true;
                if (!value.isEmpty()) {
                    if (updateMode)
                        UpdateComponentRecord(instance, componentName, propName, value);
                    else
                        TranslateProperty(instance, componentName, propName);
                }
            }
        }
        list->Next();
    }
    return result;
}

// Recurses from this level towards the ancestors on the same instance, so the nearest stored row
// wins. A level without an ancestor ends the search with false.
bool TCDSTranslator::TranslateProperty(TObject* instance, const QString& componentName, const QString& propertyName)
{
    QString translation;
    if (FindTranslation(componentName, propertyName, translation)) {
        if (translation.isEmpty())
            return false;
        SetPropValue(instance, propertyName, translation);
        return true;
    }
    return FInheritedTranslator && FInheritedTranslator->TranslateProperty(instance, componentName, propertyName);
}

void TCDSTranslator::UpdateComponentRecord(TObject* instance, const QString& componentName,
                                           const QString& propertyName, const QString& value)
{
    // CheckRecord runs first even for an empty component name, because it also refreshes an
    // existing row. Only the adding of a row needs a name.
    if (CheckRecord(instance, componentName, propertyName, value, true) || componentName.isEmpty())
        return;
    Append();
    try {
        RequireField(FTypeField, "Type")->SetAsString(QStringLiteral("F"));
        RequireField(FCompNameField, "ComponentName")->SetAsString(componentName);
        RequireField(FPropNameField, "PropertyName")->SetAsString(propertyName);
        RequireField(FOrigValueField, "OriginalValue")->SetAsString(value);
        RequireField(FTrxField, "Translation")->Clear();
        RequireField(FStatusField, "Status")->SetAsString(QString(TrxStatusChar(TAppTrxStatus::tsDaTradurre)));
        RequireField(FDeletedField, "Deleted")->SetAsBoolean(false);
        RequireField(FClassNameField, "ClassName")->SetAsString(instance->ClassName());
        // OriginalValue keeps the full text. A text of 300 units is cut here to 250, or to 249
        // when the cut would split a character.
        RequireField(FOrigStrField, "OriginalStr")->SetAsString(LeftWholeChars(value, 250));
        RequireField(FTrxStrField, "TranslationStr")->Clear();
        Post();
    } catch (...) {
        // Leaves insert mode, so a failed row is not left pending when the error reaches the
        // caller.
        Cancel();
        throw;
    }
}

// False means that the caller needs a row of its own: no level has the key, or the nearest
// ancestor row has another text. With "Close" in the ancestor and "Exit" in the form, the form's
// level gets a new row.
bool TCDSTranslator::CheckRecord(TObject* instance, const QString& componentName, const QString& propertyName,
                                 const QString& value, bool ownLevel)
{
    // FindKey matches its values against the fields of the current index, so the index must be set
    // before the search.
    if (IndexName() != QLatin1String("PK"))
        SetIndexName(QStringLiteral("PK"));
    if (!FindKey({componentName, propertyName}))
        return FInheritedTranslator
               && FInheritedTranslator->CheckRecord(instance, componentName, propertyName, value, false);
    bool result = true;
    if (RequireField(FOrigValueField, "OriginalValue")->AsString() != value) {
        if (ownLevel)
            SetRecordValues(TAppTrxStatus::tsDaVerificare, value, std::nullopt);
        else
            result = false;
    }
    // A row whose text an ancestor also holds keeps its deleted mark as it is; otherwise the row
    // is in use and the mark is cleared. This also runs on ancestor levels, as ownLevel guards
    // only the text and the status.
    if (!FInheritedTranslator
        || !FInheritedTranslator->CheckRecord(instance, componentName, propertyName, value, false)) {
        // The ancestor's search moved nothing here, but find the row again to be sure.
        if (FindKey({componentName, propertyName}))
            SetDeleted(false, instance->ClassName());
    }
    return result;
}
