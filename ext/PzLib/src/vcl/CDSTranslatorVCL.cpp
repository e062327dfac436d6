/*
 * Reads and writes the translatable text of component properties through reflection. A kind
 * number, taken from the active TrxPropList, says what the property holds: 0 a string, 1 a
 * TStrings, 2 a label, 3 list columns, 4 status panels, 5 grid columns. For kinds 3 to 5 the
 * captions travel as one text with a line per item, matched by position. ReadByKind and
 * WriteByKind share these numbers and this format, so a change to one needs the same change in the
 * other. TFormTranslatorVCL creates the translator that does this work.
 */
#include "CDSTranslatorVCL.h"

#include "ComCtrls.h"
#include "StdCtrls.h"

#include "Collection.h"
#include "Reflection.h"

namespace {

// GetPropValue and SetPropValue receive no kind, so it is looked up at the moment of the call.
// Without a list, with an inactive one or without the field, the property is treated as a plain
// string.
int CurrentKind()
{
    TCDSTrxPropList* list = TrxPropList();
    return list && list->Active() && list->FieldTrxKind() ? list->FieldTrxKind()->AsInteger() : 0;
}

QStringList SplitLines(const QString& value)
{
    // Only one empty part is dropped, the one after the final break: "A\r\nB\r\n" gives A and B,
    // while "A\r\n\r\n" gives A and an empty caption. An empty value gives no lines at all.
    QStringList lines = value.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString JoinLines(const QStringList& lines)
{
    QString text;
    // The last line gets a break as well, so that a final empty caption survives SplitLines.
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
    return text;
}

// Gives the object held by a class-type property, or null when the property is missing, is not of
// class type, holds nothing or holds an object of another class. Callers can thus treat all these
// cases as "not this kind".
TObject* ObjectOf(TObject* instance, const QString& propName, const char* className)
{
    const TPropInfo* prop = GetPropInfo(instance, propName);
    if (!prop || prop->Kind() != TTypeKind::tkClass)
        return nullptr;
    TObject* object = GetObjectProp(*instance, *prop);
    // The class is compared by its registered name. For grid columns this allows a check for
    // TDBGridColumns while the caller casts only to TCollection.
    return object && object->InheritsFrom(QString::fromLatin1(className)) ? object : nullptr;
}

// The title captions of grid columns: each item's Title object's Caption.
TObject* ColumnTitle(TCollectionItem* item)
{
    const TPropInfo* prop = GetPropInfo(item, QStringLiteral("Title"));
    // Null for an item without a Title object; callers have to test for it.
    return prop && prop->Kind() == TTypeKind::tkClass ? GetObjectProp(*item, *prop) : nullptr;
}

} // namespace

const TClassInfo& TCDSTranslatorVCL::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TCDSTranslatorVCL>("TCDSTranslatorVCL")
                                     .Parent<TCDSTranslator>()
                                     .Factory<TComponent*>());
    return info;
}

TCDSTranslatorVCL::TCDSTranslatorVCL(TComponent* owner) : TCDSTranslator(owner) {}

TCDSTranslatorVCL* TCDSTranslatorVCL::CreateCDSTranslator(TComponent* owner, const QString& fileName,
                                                          TAppLanguage language)
{
    auto* translator = new TCDSTranslatorVCL(owner);
    translator->SetTranslateLang(language);
    translator->SetFileName(fileName);
    return translator;
}

bool TCDSTranslatorVCL::GetPropValue(TObject* instance, const QString& propName, QString& value)
{
    return ReadByKind(instance, propName, CurrentKind(), value);
}

void TCDSTranslatorVCL::SetPropValue(TObject* instance, const QString& propName, const QString& value)
{
    WriteByKind(instance, propName, CurrentKind(), value);
}

bool TCDSTranslatorVCL::ReadByKind(TObject* instance, const QString& propName, int kind, QString& value)
{
    // Cleared first, so that every false return leaves an empty value behind.
    value.clear();
    if (!instance)
        return false;
    switch (kind) {
    case 0: {
        const TPropInfo* prop = GetPropInfo(instance, propName);
        // A property that exists but is not of a string type counts as unreadable, since
        // GetStrProp is meant for string kinds only.
        if (!prop || !StringTypeKinds().Contains(prop->Kind()))
            return false;
        value = GetStrProp(*instance, *prop);
        return true;
    }
    case 1:
        if (auto* strings = dynamic_cast<TStrings*>(ObjectOf(instance, propName, "TStrings"))) {
            value = strings->Text();
            return true;
        }
        return false;
    case 2:
        if (auto* label = dynamic_cast<TCustomLabel*>(ObjectOf(instance, propName, "TCustomLabel"))) {
            value = label->Caption();
            return true;
        }
        return false;
    case 3:
        if (auto* columns = dynamic_cast<TListColumns*>(ObjectOf(instance, propName, "TListColumns"))) {
            QStringList lines;
            for (int i = 0; i < columns->Count(); ++i)
                lines << columns->Items(i)->Caption();
            value = JoinLines(lines);
            return true;
        }
        return false;
    case 4:
        if (auto* panels = dynamic_cast<TStatusPanels*>(ObjectOf(instance, propName, "TStatusPanels"))) {
            QStringList lines;
            for (int i = 0; i < panels->Count(); ++i)
                lines << panels->Items(i)->Text();
            value = JoinLines(lines);
            return true;
        }
        return false;
    case 5:
        if (auto* columns = dynamic_cast<TCollection*>(ObjectOf(instance, propName, "TDBGridColumns"))) {
            QStringList lines;
            for (int i = 0; i < columns->Count(); ++i) {
                TObject* title = ColumnTitle(columns->Items(i));
                // A column without a title still adds an empty line; otherwise the captions after
                // it would move up one column when written back.
                lines << (title ? GetStrProp(*title, QStringLiteral("Caption")) : QString());
            }
            value = JoinLines(lines);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TCDSTranslatorVCL::WriteByKind(TObject* instance, const QString& propName, int kind, const QString& value)
{
    if (!instance)
        return;
    // Used by kinds 3 to 5 only; kinds 0 to 2 take the value whole, with its line breaks.
    const QStringList lines = SplitLines(value);
    switch (kind) {
    case 0:
        // A property that does not fit the kind is passed over silently, here and in the other
        // cases; the caller gets no sign of it.
        if (const TPropInfo* prop = GetPropInfo(instance, propName); prop && StringTypeKinds().Contains(prop->Kind()))
            SetStrProp(*instance, *prop, value);
        break;
    case 1:
        if (auto* strings = dynamic_cast<TStrings*>(ObjectOf(instance, propName, "TStrings")))
            strings->SetText(value);
        break;
    case 2:
        if (auto* label = dynamic_cast<TCustomLabel*>(ObjectOf(instance, propName, "TCustomLabel")))
            label->SetCaption(value);
        break;
    case 3:
        if (auto* columns = dynamic_cast<TListColumns*>(ObjectOf(instance, propName, "TListColumns")))
            for (int i = 0; i < lines.size() && i < columns->Count(); ++i)
                columns->Items(i)->SetCaption(lines[i]);
        break;
    case 4:
        if (auto* panels = dynamic_cast<TStatusPanels*>(ObjectOf(instance, propName, "TStatusPanels")))
            for (int i = 0; i < lines.size() && i < panels->Count(); ++i)
                panels->Items(i)->SetText(lines[i]);
        break;
    case 5:
        if (auto* columns = dynamic_cast<TCollection*>(ObjectOf(instance, propName, "TDBGridColumns")))
            for (int i = 0; i < lines.size() && i < columns->Count(); ++i)
                if (TObject* title = ColumnTitle(columns->Items(i)))
                    SetStrProp(*title, QStringLiteral("Caption"), lines[i]);
        break;
    default: break;
    }
}

const TClassInfo& TFormTranslatorVCL::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TFormTranslatorVCL>("TFormTranslatorVCL")
                                     .Parent<TFormTranslator>()
                                     .Factory<TComponent*>());
    return info;
}

TFormTranslatorVCL::TFormTranslatorVCL(TComponent* owner) : TFormTranslator(owner) {}

TCDSTranslator* TFormTranslatorVCL::NewCDSTranslator(const QString& fileName, TAppLanguage language)
{
    // The new translator gets this form translator as its owner.
    return TCDSTranslatorVCL::CreateCDSTranslator(this, fileName, TranslateLang());
}
