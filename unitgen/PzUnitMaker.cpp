/*
 * Turns a description of persistent classes and their attributes into Object Pascal source text
 * and saves it as units. A maker holds the classes, a class its attributes, and each attribute
 * words its own fields, accessors and metadata. Generating starts a run that copies the maker's
 * lists, refuses a faulty description, then builds the model unit, its resources unit and the
 * child units as strings in memory. Files are written once the whole run has been built, so a
 * refused description leaves the disk as it was. Child units are written last, and just where
 * their file does not exist yet.
 */
#include "PzUnitMaker.h"

#include "CodePage1252.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "PzStrUtils.h"
#include "PzUnitMakerMethods.h"
#include "Reflection.h"
#include "Strings.h"

#include <QHash>
#include <QIODevice>
#include <QSet>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Pascal line end for the statement fragments that the attribute list joins itself. Fragments
// built with it already end in a line break, so a caller adds none of its own.
const QString CRLF = QStringLiteral("\r\n");

// Indexed by the numeric value of TPOAttributeType, like the two tables below: the three hold 14
// entries in the same order, so a new kind needs an entry at the same place in each. The names are
// written into the metadata comment and into the attribute class names, which makes them part of
// the generated text.
const char* const KindNames[] = {"Unknown", "Integer", "Float", "Currency", "Boolean", "String",
                                 "DateTime", "Blob", "Memo", "Graphic", "Part", "Reference",
                                 "Parts", "References"};
// Pascal type of a generated property. The entries for Unknown and for the four object kinds are
// empty because an object attribute takes its type from its reference class instead; see
// GetPropertyType.
const char* const PropertyTypes[] = {"", "Integer", "Double", "Currency", "Boolean", "string",
                                     "TDateTime", "string", "string", "string", "", "", "", ""};
// Tells whether a generated setter takes its value as a const parameter: true for the four kinds
// whose property type is string, which are String, Blob, Memo and Graphic.
const bool ConstParameter[] = {false, false, false, false, false, true, false,
                               true,  true,  true,  false, false, false, false};

QString Num(int value)
{
    return QString::number(value);
}

} // namespace

// The name becomes the second half of a caption's message id, as in "Qty.ColumnTitle", so changing
// one of these words changes the ids that the generated unit registers. The array follows the
// order of TDescPropertyType.
QString DescPropertyName(TDescPropertyType kind)
{
    static const char* const names[] = {"DisplayLabel", "EditCaption", "ColumnTitle"};
    return QString::fromLatin1(names[int(kind)]);
}

QString POAttributeKindName(TPOAttributeType type)
{
    return QString::fromLatin1(KindNames[int(type)]);
}

// Puts the prefix after the first letter, so that the leading T of a Pascal class stays in front:
// "TOrder" with "App" gives "TAppOrder". An empty class name gives the prefix alone.
QString InsertChildPrefix(const QString& className, const QString& childPrefix)
{
    if (className.isEmpty())
        return childPrefix;
    return className.left(1) + childPrefix + className.mid(1);
}

// ---------------------------------------------------------------------------
// TPzPOAttribute

const TClassInfo& TPzPOAttribute::ClassInfo()
{
    using A = TPzPOAttribute;
    // Published in declaration order; reads go through the read accessors
    // (captions with their fallbacks), writes through the write accessors.
    static const TClassInfo info(
        TClassInfoBuilder<A>("TPzPOAttribute")
            .Parent<TCollectionItem>()
            .Factory<TCollection*>()
            .Property("StorageName", &A::StorageName, &A::SetStorageName)
            .Property("AttributeInherited", &A::AttributeInherited, &A::SetAttributeInherited)
            .Property("AttributeName", &A::AttributeName, &A::SetAttributeName)
            .Property("AttributeDesc", &A::AttributeDesc, &A::SetAttributeDesc)
            .Property("AttributeDesc2", &A::AttributeDesc2, &A::SetAttributeDesc2)
            .Property("AttributePrecision", &A::AttributePrecision, &A::SetAttributePrecision)
            .Property("AttributeReadOnly", &A::AttributeReadOnly, &A::SetAttributeReadOnly)
            .Property("AttributeRequired", &A::AttributeRequired, &A::SetAttributeRequired)
            .Property("AttributeUseNull", &A::AttributeUseNull, &A::SetAttributeUseNull)
            .Property("AttributeHelpContext", &A::AttributeHelpContext, &A::SetAttributeHelpContext)
            .Property("AttributeGetOnly", &A::AttributeGetOnly, &A::SetAttributeGetOnly)
            .Property("AttributeHidden", &A::AttributeHidden, &A::SetAttributeHidden)
            .Property("AttributeSize", &A::AttributeSize, &A::SetAttributeSize)
            .Property("AttributeType", &A::AttributeType, &A::SetAttributeType)
            .Property("AttributeMasterAttr", &A::AttributeMasterAttr, &A::SetAttributeMasterAttr)
            .Property("AttributeMasterField", &A::AttributeMasterField, &A::SetAttributeMasterField)
            .Property("AttributeContainer", &A::AttributeContainer, &A::SetAttributeContainer)
            .Property("AttributeEditMask", &A::AttributeEditMask, &A::SetAttributeEditMask)
            .Property("AttributeValidChars", &A::AttributeValidChars, &A::SetAttributeValidChars)
            .Property("AttributeDisplaySize", &A::AttributeDisplaySize, &A::SetAttributeDisplaySize)
            .Property("AttributeMinValue", &A::AttributeMinValue, &A::SetAttributeMinValue)
            .Property("AttributeMaxValue", &A::AttributeMaxValue, &A::SetAttributeMaxValue)
            .Property("AttributeDefValue", &A::AttributeDefValue, &A::SetAttributeDefValue)
            .Property("AttributeEditCaption", &A::AttributeEditCaption, &A::SetAttributeEditCaption)
            .Property("AttributeEditCaption2", &A::AttributeEditCaption2, &A::SetAttributeEditCaption2)
            .Property("AttributeColumnTitle", &A::AttributeColumnTitle, &A::SetAttributeColumnTitle)
            .Property("AttributeColumnTitle2", &A::AttributeColumnTitle2, &A::SetAttributeColumnTitle2)
            .Property("AttributeTranslate", &A::AttributeTranslate, &A::SetAttributeTranslate)
            .Property("AttributeDefaultTrx", &A::AttributeDefaultTrx, &A::SetAttributeDefaultTrx)
            .Property("AttributeTrxLang", &A::AttributeTrxLang, &A::SetAttributeTrxLang)
            .Property("AttributeCharCase", &A::AttributeCharCase, &A::SetAttributeCharCase)
            .Property("AttributeNoSerialize", &A::AttributeNoSerialize, &A::SetAttributeNoSerialize)
            .Property("ReferenceClass", &A::ReferenceClass, &A::SetReferenceClass)
            .Property("ReferenceContainer", &A::ReferenceContainer, &A::SetReferenceContainer)
            .Property("ReferenceReadOnly", &A::ReferenceReadOnly, &A::SetReferenceReadOnly)
            .Property("AttributeIsPrimaryKey", &A::AttributeIsPrimaryKey, &A::SetAttributeIsPrimaryKey)
            .Property("AttributeIsDescription", &A::AttributeIsDescription, &A::SetAttributeIsDescription)
            .Property("AttributeForeignKeys", &A::AttributeForeignKeys, &A::SetAttributeForeignKeys)
            .Property("AttributeJSONName", &A::AttributeJSONName, &A::SetAttributeJSONName));
    return info;
}

// FOwner stays null when the attribute is made in another kind of collection or in none.
// OwnerClass and the names derived from it allow for that.
TPzPOAttribute::TPzPOAttribute(TCollection* collection)
    : TCollectionItem(collection), FOwner(dynamic_cast<TPzPOAttributes*>(collection))
{
}

// Setter for the floating-point fields that reports a change just when there is one.
void TPzPOAttribute::SetNotifyFloat(double& field, double value)
{
    // NaN compares unequal to itself, so writing NaN counts as a change even over a NaN already
    // stored.
    if (field == value && !std::isnan(field) && !std::isnan(value))
        return;
    field = value;
    Changed(false);
}

// Renames the attribute and carries the storage name along while the two are the same. With name
// and storage name both "City", renaming to "Town" changes both; with storage name "CITY_NAME" the
// column keeps its name.
void TPzPOAttribute::SetAttributeName(const QString& value)
{
    if (FAttributeName == value)
        return;
    const QString old = FAttributeName;
    FAttributeName = value;
    // An empty old name is left out on purpose: a new attribute has an empty name and an empty
    // storage name, and naming it must not fill in the storage name. The field is written
    // directly, so the rename ends in a single change notice.
    if (!old.isEmpty() && old == FStorageName)
        FStorageName = value;
    Changed(false);
}

// Copies the properties one by one through the setters, so the target sends its own change
// notices. The owner is not copied: the target stays in its own list and its generated code names
// its own class.
void TPzPOAttribute::Assign(const TPersistent* source)
{
    // A null source fails the cast as well, so it takes the same way as a foreign type and is left
    // to the base class.
    const auto* s = dynamic_cast<const TPzPOAttribute*>(source);
    if (!s) {
        TCollectionItem::Assign(source);
        return;
    }
    SetStorageName(s->StorageName());
    SetAttributeInherited(s->AttributeInherited());
    SetAttributeName(s->AttributeName());
    SetAttributeDesc(s->AttributeDesc());
    SetAttributeDesc2(s->AttributeDesc2());
    SetAttributePrecision(s->AttributePrecision());
    SetAttributeReadOnly(s->AttributeReadOnly());
    SetAttributeRequired(s->AttributeRequired());
    SetAttributeUseNull(s->AttributeUseNull());
    SetAttributeHelpContext(s->AttributeHelpContext());
    SetAttributeGetOnly(s->AttributeGetOnly());
    SetAttributeHidden(s->AttributeHidden());
    SetAttributeSize(s->AttributeSize());
    SetAttributeType(s->AttributeType());
    SetAttributeMasterAttr(s->AttributeMasterAttr());
    SetAttributeMasterField(s->AttributeMasterField());
    SetAttributeContainer(s->AttributeContainer());
    SetAttributeEditMask(s->AttributeEditMask());
    SetAttributeValidChars(s->AttributeValidChars());
    SetAttributeDisplaySize(s->AttributeDisplaySize());
    SetAttributeMinValue(s->AttributeMinValue());
    SetAttributeMaxValue(s->AttributeMaxValue());
    SetAttributeDefValue(s->AttributeDefValue());
    // The captions are copied as they read, with their fallbacks resolved. A source that has just
    // a description "Quantity" therefore hands the copy "Quantity" as edit caption and column
    // title too.
    SetAttributeEditCaption(s->AttributeEditCaption());
    SetAttributeEditCaption2(s->AttributeEditCaption2());
    SetAttributeColumnTitle(s->AttributeColumnTitle());
    SetAttributeColumnTitle2(s->AttributeColumnTitle2());
    SetAttributeTranslate(s->AttributeTranslate());
    SetAttributeDefaultTrx(s->AttributeDefaultTrx());
    SetAttributeTrxLang(s->AttributeTrxLang());
    SetAttributeCharCase(s->AttributeCharCase());
    SetAttributeNoSerialize(s->AttributeNoSerialize());
    SetReferenceClass(s->ReferenceClass());
    SetReferenceContainer(s->ReferenceContainer());
    SetReferenceReadOnly(s->ReferenceReadOnly());
    SetAttributeIsPrimaryKey(s->AttributeIsPrimaryKey());
    SetAttributeIsDescription(s->AttributeIsDescription());
    SetAttributeForeignKeys(s->AttributeForeignKeys());
    SetAttributeJSONName(s->AttributeJSONName());
}

// The order of the arguments is the order of preference. The result is empty when each of the
// values is.
static QString FirstNonEmpty(std::initializer_list<QString> values)
{
    for (const QString& v : values)
        if (!v.isEmpty())
            return v;
    return QString();
}

// A missing edit caption borrows the column title before the description, as the shorter wording
// meant for display. With title "Qty" and description "Quantity" it reads "Qty".
QString TPzPOAttribute::AttributeEditCaption() const
{
    return FirstNonEmpty({FAttributeEditCaption, FAttributeColumnTitle, FAttributeDesc});
}

// Mirror of AttributeEditCaption: own text, then the edit caption, then the description. Both read
// the raw fields, because calling each other's accessors would recurse without end when both are
// empty.
QString TPzPOAttribute::AttributeColumnTitle() const
{
    return FirstNonEmpty({FAttributeColumnTitle, FAttributeEditCaption, FAttributeDesc});
}

// The second-language captions fall back among second-language texts and do not reach for the
// first language, so an untranslated attribute reads as empty here.
QString TPzPOAttribute::AttributeEditCaption2() const
{
    return FirstNonEmpty({FAttributeEditCaption2, FAttributeColumnTitle2, FAttributeDesc2});
}

QString TPzPOAttribute::AttributeColumnTitle2() const
{
    return FirstNonEmpty({FAttributeColumnTitle2, FAttributeEditCaption2, FAttributeDesc2});
}

// Null while the attribute stands outside a class's list. Code that reaches the class goes through
// here and tests the result.
TPzPOClass* TPzPOAttribute::OwnerClass() const
{
    return FOwner ? FOwner->POClass() : nullptr;
}

QString TPzPOAttribute::GetOwnerClassName() const
{
    const TPzPOClass* c = OwnerClass();
    return c ? c->POClassName() : QString();
}

// Containers hold many objects, so their generated accessors take an Index and they get the Add,
// Delete and similar methods. Single objects are covered by isLookup, and the two tests exclude
// each other.
bool TPzPOAttribute::isContainer() const
{
    return FAttributeType == TPOAttributeType::atParts || FAttributeType == TPOAttributeType::atReferences;
}

// A lookup holds one object in its Value, which the generated getter casts to the reference class.
bool TPzPOAttribute::isLookup() const
{
    return FAttributeType == TPOAttributeType::atPart || FAttributeType == TPOAttributeType::atReference;
}

// Asks for the text stored under this very kind, without the fallbacks that the caption accessors
// apply. An attribute with just a description has a display label here but no edit caption,
// although AttributeEditCaption() returns text.
bool TPzPOAttribute::isDescAvailable(TDescPropertyType kind) const
{
    switch (kind) {
    case TDescPropertyType::dpDisplayLabel:
        return !FAttributeDesc.isEmpty();
    case TDescPropertyType::dpEditCaption:
        return !FAttributeEditCaption.isEmpty();
    case TDescPropertyType::dpColumnTitle:
        return !FAttributeColumnTitle.isEmpty();
    }
    // Reached just for a value outside the enumeration, since the switch returns for each named
    // kind.
    return false;
}

// A reference class wins over the table whatever the kind is, so a plain attribute that names one
// is declared with that type. An Unknown attribute without a reference class gives an empty type,
// which CheckAttribute refuses where the type would be written.
QString TPzPOAttribute::GetPropertyType() const
{
    if (!FReferenceClass.isEmpty())
        return FReferenceClass;
    return QString::fromLatin1(PropertyTypes[int(FAttributeType)]);
}

// The class that wraps the value in the generated code. It depends on the owner's base: a String
// attribute is a TPersaString in a class derived from TPersaObject and a TPzPersaString in others,
// also when there is no owner.
QString TPzPOAttribute::GetAttributeClassName() const
{
    const TPzPOClass* c = OwnerClass();
    const QString prefix = c && c->BaseIsPersaObject() ? QStringLiteral("TPersa") : QStringLiteral("TPzPersa");
    return prefix + POAttributeKindName(FAttributeType);
}

// Shows the attribute in a list by its metadata line. Inherited and unnamed attributes have no
// such line, so those show the base class's name.
QString TPzPOAttribute::GetDisplayName() const
{
    const QString line = GetMetadataLine(*this, QString());
    return line.isEmpty() ? TCollectionItem::GetDisplayName() : line;
}

// Only the inherited multi-language Description gets accessors of its own:
// any other inherited master attribute is translated by the parent's
// accessors, which a generated parent keeps private.
static bool IsInheritedMasterDescription(const TPzPOAttribute& a)
{
    return a.AttributeInherited() && a.AttributeTranslate() == TAttributeTranslate::atMasterField
           && SameText(a.AttributeName(), QStringLiteral("Description"));
}

// Gives one generated accessor, either as the declaration with its directive (isBody false) or as
// the full implementation. An empty result means that the attribute has no such method. Callers
// hand the result on unchecked, because ML and its wrappers leave blank text out.
QString TPzPOAttribute::GetMethod(TAttributeMethod method, bool isBody) const
{
    const QString& n = FAttributeName;
    // Implementations are qualified by their class, as in "TOrder.GetName"; declarations stand
    // inside the class and are not.
    const QString c = isBody ? GetOwnerClassName() + u'.' : QString();
    const QString p = GetPropertyType();
    const QString r = FReferenceClass;
    const bool container = isContainer();
    const bool inherited = FAttributeInherited;
    const bool master = FAttributeTranslate == TAttributeTranslate::atMasterField;
    TLines t;

    // Shared frame of the six container methods. It gives nothing for a single-valued or inherited
    // attribute, the header with its directive for a declaration, and the header around one
    // statement for a body. The directive must stay out of the body, where Pascal does not repeat
    // it.
    auto containerMethod = [&](const QString& header, const QString& directive, const QString& statement) -> QString {
        if (!container || inherited)
            return QString();
        if (!isBody)
            return header + directive;
        t << header << QStringLiteral("begin") << statement << QStringLiteral("end;");
        return t.Text();
    };

    switch (method) {
    case TAttributeMethod::amReadMethod: {
        // The parent class already has the getter of an inherited attribute. The localized
        // Description is the exception and gets an override further down.
        if (inherited && !IsInheritedMasterDescription(*this))
            return QString();
        // A container's getter takes the position: "function TOrder.GetLines(Index: Integer):
        // TOrderLine;". A single value gives "function TOrder.GetName: string;".
        const QString header = QStringLiteral("function ") + c + QStringLiteral("Get") + n
                               + (container ? QStringLiteral("(Index: Integer)") : QString())
                               + QStringLiteral(": ") + p + u';';
        // DetailDescription is declared as an override even when the attribute is not marked
        // inherited, as is an inherited Description. Override needs a virtual method of that name
        // in an ancestor; the other getters open a new virtual method.
        const bool detailDescription = SameText(n, QStringLiteral("DetailDescription"));
        if (!isBody)
            return header + (inherited || detailDescription ? QStringLiteral(" override;") : QStringLiteral(" virtual;"));
        t << header << QStringLiteral("begin");
        // Containers and lookups hand out their objects in a general type, so the generated code
        // casts with "as" to the declared class.
        if (container)
            t << QStringLiteral("  Result := _") + n + QStringLiteral("[Index] as ") + r + u';';
        else if (isLookup())
            t << QStringLiteral("  Result := _") + n + QStringLiteral(".Value as ") + r + u';';
        else if (master) {
            // Source of the text in the database language. An overriding getter must ask its
            // parent, because the field belongs to the parent; otherwise the getter reads its own
            // field.
            const QString v = inherited ? QString(QStringLiteral("inherited Get") + n) : QString(u'_' + n + QStringLiteral(".Value"));
            // In another language the generated getter reads the property named by the language
            // id, an underscore and the attribute name. It is looked up by name at run time, which
            // is why such a property must be published and why TypInfo is among the implementation
            // units.
            t << QStringLiteral("  if POAppLanguage <> PODbLanguage then") << QStringLiteral("  begin")
              << QStringLiteral("    Result := GetStrProp(self, AAppLanguageID[POAppLanguage]+'_") + n + QStringLiteral("');");
            // An untranslated text shows the database text in brackets, so "Table" appears as
            // "[Table]". The second generated line turns "[]" back into an empty string, which is
            // what an empty database text would otherwise become.
            if (FAttributeDefaultTrx)
                t << QStringLiteral("    if Result = '' then Result := Format('[%s]',[") + v + QStringLiteral("]);")
                  << QStringLiteral("    if Result = '[]' then Result := '';");
            t << QStringLiteral("  end") << QStringLiteral("  else begin") << QStringLiteral("    Result := ") + v + u';'
              << QStringLiteral("  end;");
        } else
            t << QStringLiteral("  Result := _") + n + QStringLiteral(".Value;");
        // A detail description that is empty falls back to the object's Id, so that a detail still
        // has something to be known by. This comes after the value has been read in either way
        // above.
        if (!container && !isLookup() && detailDescription)
            t << QStringLiteral("  if Result = '' then") << QStringLiteral("    Result := Id;");
        t << QStringLiteral("end;");
        return t.Text();
    }
    // The count getter carries no directive, so its declaration is the same line as the header of
    // its body without the class name.
    case TAttributeMethod::amReadCountMethod: {
        if (!container || inherited)
            return QString();
        const QString header = QStringLiteral("function ") + c + QStringLiteral("Get") + n + QStringLiteral("Count: Integer;");
        if (!isBody)
            return header;
        t << header << QStringLiteral("begin") << QStringLiteral("  Result := _") + n + QStringLiteral(".Count;")
          << QStringLiteral("end;");
        return t.Text();
    }
    case TAttributeMethod::amWriteMethod: {
        // A get-only attribute has no setter. The property declarations leave out their write
        // clause on the same flag, so the two must be changed together or the generated property
        // would name a missing method.
        if (FAttributeGetOnly || (inherited && !IsInheritedMasterDescription(*this)))
            return QString();
        // The const word stands before the Index parameter, which works because the table holds
        // false for both container kinds: a header gets either one or the other. Examples are
        // "procedure TOrder.SetName(const Value: string);" and "procedure TOrder.SetLines(Index:
        // Integer; Value: TOrderLine);".
        const QString header = QStringLiteral("procedure ") + c + QStringLiteral("Set") + n + u'('
                               + (ConstParameter[int(FAttributeType)] ? QStringLiteral("const ") : QString())
                               + (container ? QStringLiteral("Index: Integer; ") : QString())
                               + QStringLiteral("Value: ") + p + QStringLiteral(");");
        if (!isBody)
            return header + (inherited ? QStringLiteral(" override;") : QStringLiteral(" virtual;"));
        t << header << QStringLiteral("begin");
        if (container)
            t << QStringLiteral("  _") + n + QStringLiteral("[Index] := Value;");
        else if (master) {
            // Generated setter of a localized text. In the database language the value goes to the
            // field, or through a bare "inherited", which passes the parameter on. In another
            // language a required but still empty field gets the value in brackets, "Chair"
            // becoming "[Chair]", so that the object stays valid. The language property is then
            // set in either case, because that statement stands after the whole if.
            t << QStringLiteral("  if (POAppLanguage = PODbLanguage) then")
              << (inherited ? QStringLiteral("    inherited") : QStringLiteral("    _") + n + QStringLiteral(".Value := Value"))
              << QStringLiteral("  else if _") + n + QStringLiteral(".Required and (_") + n + QStringLiteral(".Value = '') then")
              << (inherited ? QStringLiteral("    inherited Set") + n + QStringLiteral("(Format('[%s]',[Value]));")
                            : QStringLiteral("    _") + n + QStringLiteral(".Value := Format('[%s]',[Value]);"))
              << QStringLiteral("  SetStrProp(self, AAppLanguageID[POAppLanguage]+'_") + n + QStringLiteral("', Value);");
        } else {
            t << QStringLiteral("  _") + n + QStringLiteral(".Value := Value;");
            // A translation field holds one language of a master attribute. When its language is
            // that of the database, its setter also fills the master.
            if (FAttributeTranslate == TAttributeTranslate::atTranslateField) {
                // The master's name is the attribute's name from position 5 on, past the language
                // prefix. CheckClass uses the same cut to make sure that the master exists in the
                // class.
                const QString m = u'_' + CopyFromPos(n, 5);
                const QString l = EnumName(FAttributeTrxLang);
                // The comparison with the present value ends the exchange: the master's setter
                // writes the language property and that setter writes the master's field, so an
                // equal value needs no further write.
                t << QStringLiteral("  if (PODbLanguage = ") + l + QStringLiteral(") and (") + m + QStringLiteral(".Value <> Value) then")
                  << QStringLiteral("    ") + m + QStringLiteral(".Value := Value;");
            }
        }
        t << QStringLiteral("end;");
        return t.Text();
    }
    // The parameter takes the attribute's own name, as in "AddLines(Lines: TOrderLine)". Inside
    // the body that name means the parameter, and the container is reached through its field
    // _Lines.
    case TAttributeMethod::amAddMethod:
        return containerMethod(QStringLiteral("function ") + c + QStringLiteral("Add") + n + u'(' + n + QStringLiteral(": ") + r + QStringLiteral("): Integer;"),
                               QStringLiteral(" virtual;"),
                               QStringLiteral("  Result := _") + n + QStringLiteral(".Add(") + n + QStringLiteral(");"));
    case TAttributeMethod::amClearMethod:
        return containerMethod(QStringLiteral("procedure ") + c + QStringLiteral("Clear") + n + u';', QStringLiteral(" virtual;"),
                               QStringLiteral("  _") + n + QStringLiteral(".Clear;"));
    case TAttributeMethod::amDeleteMethod:
        return containerMethod(QStringLiteral("procedure ") + c + QStringLiteral("Delete") + n + QStringLiteral("(Index: Integer);"),
                               QStringLiteral(" virtual;"), QStringLiteral("  _") + n + QStringLiteral(".Delete(Index);"));
    // IndexOf passes an empty directive and is thus the one container method of this group that
    // descendants cannot override.
    case TAttributeMethod::amIndexOfMethod:
        return containerMethod(QStringLiteral("function ") + c + QStringLiteral("IndexOf") + n + u'(' + n + QStringLiteral(": ") + r + QStringLiteral("): Integer;"),
                               QString(), QStringLiteral("  Result := _") + n + QStringLiteral(".IndexOf(") + n + QStringLiteral(");"));
    case TAttributeMethod::amInsertMethod:
        return containerMethod(QStringLiteral("procedure ") + c + QStringLiteral("Insert") + n + QStringLiteral("(Index: Integer; ") + n + QStringLiteral(": ") + r + QStringLiteral(");"),
                               QStringLiteral(" virtual;"), QStringLiteral("  _") + n + QStringLiteral(".Insert(Index, ") + n + QStringLiteral(");"));
    case TAttributeMethod::amRemoveMethod:
        return containerMethod(QStringLiteral("function ") + c + QStringLiteral("Remove") + n + QStringLiteral("(Value : ") + r + QStringLiteral("): Integer;"),
                               QStringLiteral(" virtual;"), QStringLiteral("  Result := _") + n + QStringLiteral(".Remove(Value);"));
    }
    // Reached just for a value outside the enumeration.
    return QString();
}

// Inherited attributes have their field in the parent, and a second one would hide it. Example:
// "_Name: TPzPersaString;".
QString TPzPOAttribute::GetFieldDeclaration() const
{
    if (FAttributeInherited)
        return QString();
    return u'_' + FAttributeName + QStringLiteral(": ") + GetAttributeClassName() + u';';
}

// Form for a single value: "property Name: string read GetName write SetName;", without the write
// clause for a get-only attribute. It does not look at the kind, so the caller must leave out
// containers and inherited attributes first.
QString TPzPOAttribute::GetPropertyDeclaration() const
{
    return QStringLiteral("property ") + FAttributeName + QStringLiteral(": ") + GetPropertyType() + QStringLiteral(" read Get")
           + FAttributeName + (FAttributeGetOnly ? QString() : QStringLiteral(" write Set") + FAttributeName) + u';';
}

// Array form for a container: "property Lines [Index: Integer]: TOrderLine read GetLines write
// SetLines;". Empty for other attributes, so it can be called for the whole list.
QString TPzPOAttribute::GetIndexedPropertyDeclaration() const
{
    if (!isContainer() || FAttributeInherited)
        return QString();
    return QStringLiteral("property ") + FAttributeName + QStringLiteral(" [Index: Integer]: ") + FReferenceClass
           + QStringLiteral(" read Get") + FAttributeName
           + (FAttributeGetOnly ? QString() : QStringLiteral(" write Set") + FAttributeName) + u';';
}

// Companion of the indexed property, for example "property LinesCount: Integer read
// GetLinesCount;". There is no setter, since the count follows from the container's content.
QString TPzPOAttribute::GetCountPropertyDeclaration() const
{
    if (!isContainer() || FAttributeInherited)
        return QString();
    return QStringLiteral("property ") + FAttributeName + QStringLiteral("Count: Integer read Get") + FAttributeName
           + QStringLiteral("Count;");
}

// Object attributes are serialized through their field rather than through their property.
// NeonProperty is given even without a JSON name, because the field is called _Lines and the
// output should say Lines.
QString TPzPOAttribute::GetNeonFieldAttribute() const
{
    if (!isObjectAttribute() || FAttributeInherited || FAttributeNoSerialize)
        return QString();
    return QStringLiteral("[NeonInclude, NeonProperty(%1)]")
        .arg(Apostrophes(FAttributeJSONName.isEmpty() ? FAttributeName : FAttributeJSONName));
}

// Attribute line of a plain property. With a condition C and the JSON name qty it gives
// "[NeonInclude(C), NeonProperty('qty')]"; with neither it gives "[NeonInclude]", and the property
// keeps its own name.
QString TPzPOAttribute::GetNeonPropertyAttribute(const QString& condition) const
{
    QString s = QStringLiteral("[NeonInclude");
    if (!condition.isEmpty())
        s += u'(' + condition + u')';
    if (!FAttributeJSONName.isEmpty())
        s += QStringLiteral(", NeonProperty(") + Apostrophes(FAttributeJSONName) + u')';
    return s + u']';
}

// Drops the first letter of the class and joins the rest with the attribute: TOrder and Qty give
// ORDER_QTY. Different attributes can meet in one name, since the edit caption of "Line" is
// ORDER_LINE_EDIT and so is the label of "Line_Edit"; Check refuses such a pair.
static QString CaptionIdentifierBase(const TPzPOAttribute& a)
{
    return UpperCase(a.GetOwnerClassName().mid(1) + u'_' + a.AttributeName());
}

// Without a description there is no caption to refer to, so the generated code gets the
// attribute's name as a quoted literal instead of an identifier.
QString TPzPOAttribute::GetDisplayLabelIdentifier() const
{
    if (FAttributeDesc.isEmpty())
        return u'\'' + FAttributeName + u'\'';
    return CaptionIdentifierBase(*this);
}

// This and the title's identifier are given whether or not the caption has text. CollectCaptions
// decides which of them come to exist in the resources unit.
QString TPzPOAttribute::GetEditCaptionIdentifier() const
{
    return CaptionIdentifierBase(*this) + QStringLiteral("_EDIT");
}

QString TPzPOAttribute::GetColumnTitleIdentifier() const
{
    return CaptionIdentifierBase(*this) + QStringLiteral("_TITLE");
}

// ---------------------------------------------------------------------------
// Metadata line

static bool IsFrameworkPersistentBase(const QString& name)
{
    // Framework classes keep their names in the metadata: the child prefix belongs to the classes
    // of the described application.
    return SameText(name, QStringLiteral("TFWPersaObject")) || SameText(name, QStringLiteral("TPzPersaObject"))
           || SameText(name, QStringLiteral("TPzSelectObject"));
}

// Words one attribute for the comment after the class header. A required String "Name" of size 40
// stored as NAME gives "Name: String(40) stored 'NAME' required;". The order of the words is fixed
// by the order of the tests below. Inherited attributes are described in the parent and unnamed
// ones cannot be, so both give an empty line.
QString GetMetadataLine(const TPzPOAttribute& a, const QString& childPrefix)
{
    if (a.AttributeInherited() || a.AttributeName().isEmpty())
        return QString();
    // Values between apostrophes double their apostrophes, the default value
    // its double quotes, so that the comment reads back as it was meant.
    QString s = a.AttributeName() + QStringLiteral(": ") + POAttributeKindName(a.AttributeType());
    // With a child prefix the line names the descendant class, so that TOrder with prefix App is
    // written as TAppOrder. GetDisplayName passes no prefix and shows the class as described.
    if (!a.ReferenceClass().isEmpty()) {
        const QString ref = !childPrefix.isEmpty() && !IsFrameworkPersistentBase(a.ReferenceClass())
                                ? InsertChildPrefix(a.ReferenceClass(), childPrefix)
                                : a.ReferenceClass();
        s += u'(' + ref + u')';
    }
    // The size of an integer is left out even when one is set. Size 0 means none and writes
    // nothing.
    if (a.AttributeSize() != 0 && a.AttributeType() != TPOAttributeType::atInteger)
        s += u'(' + Num(a.AttributeSize()) + u')';
    // A get-only references list has no storage of its own; its items are found through the
    // container and the two fields that point back. Container "Lines" and master field "Owner"
    // give "virtual 'Lines;OwnerCLASS;OwnerID'". This takes the place of the storage name, which
    // is ignored here.
    if (a.AttributeType() == TPOAttributeType::atReferences && a.AttributeGetOnly())
        s += QStringLiteral(" virtual ")
             + Apostrophes(a.AttributeContainer() + u';' + a.AttributeMasterField() + QStringLiteral("CLASS;")
                           + a.AttributeMasterField() + QStringLiteral("ID"));
    else if (!a.StorageName().isEmpty())
        s += QStringLiteral(" stored ") + Apostrophes(a.StorageName());
    if (!a.AttributeEditMask().isEmpty())
        s += QStringLiteral(" mask ") + Apostrophes(a.AttributeEditMask());
    if (!a.AttributeValidChars().isEmpty())
        s += QStringLiteral(" valid ") + Apostrophes(a.AttributeValidChars());
    if (a.AttributeDisplaySize() != 0)
        s += QStringLiteral(" width ") + Num(a.AttributeDisplaySize());
    // The default stands between double quotes, so 5" is written as "5""".
    if (!a.AttributeDefValue().isEmpty())
        s += QStringLiteral(" default \"") + ReplaceAllOccurrences(a.AttributeDefValue(), QStringLiteral("\""), QStringLiteral("\"\""))
             + u'"';
    if (a.AttributeRequired())
        s += QStringLiteral(" required");
    if (a.AttributeUseNull())
        s += QStringLiteral(" usenull");
    // The word marks the master attribute. A translation field is not marked, though its translate
    // mode is set as well.
    if (a.AttributeTranslate() == TAttributeTranslate::atMasterField)
        s += QStringLiteral(" localized");
    if (a.AttributeIsPrimaryKey())
        s += QStringLiteral(" primarykey");
    if (a.AttributeIsDescription())
        s += QStringLiteral(" description");
    if (!a.AttributeForeignKeys().isEmpty())
        s += QStringLiteral(" foreignkeyfields ") + Apostrophes(a.AttributeForeignKeys());
    return s + u';';
}

// ---------------------------------------------------------------------------
// TPzPOAttributes

const TClassInfo& TPzPOAttributes::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzPOAttributes>("TPzPOAttributes").Parent<TOwnedCollection>());
    return info;
}

// The item class given to the base makes Add() create attributes. FPOClass is fixed here for the
// list's whole life, and SetAttributeList relies on it to recognize a list made for another class.
TPzPOAttributes::TPzPOAttributes(TPzPOClass* poClass)
    : TOwnedCollection(poClass, TPzPOAttribute::ClassInfo()), FPOClass(poClass)
{
}

// Uses the same test as GetDetailContainers, so the number equals the number of case arms written
// there. Change the two together.
int TPzPOAttributes::AttributeContainerCount() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += !Items(i)->AttributeContainer().isEmpty();
    return n;
}

// Uses the same test as GetReferencesToMaster and GetReferencesToMasterName, so the number equals
// the arms of both.
int TPzPOAttributes::ReferenceContainerCount() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += !Items(i)->ReferenceContainer().isEmpty();
    return n;
}

int TPzPOAttributes::AttributeDetailsCount() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += !Items(i)->AttributeMasterAttr().isEmpty();
    return n;
}

// Searches by storage name, not by attribute name, and with the exact letter case. The first match
// wins. Without a match the index is left as it was, so read it just after a true result.
bool TPzPOAttributes::GetPOAttributePos(const QString& POPhisicalName, int& index) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->StorageName() == POPhisicalName) {
            index = i;
            return true;
        }
    return false;
}

// A size of -1 tells an unknown storage name from a known attribute that has size 0.
bool TPzPOAttributes::GetPOSize(const QString& POPhisicalName, int& size) const
{
    int i = 0;
    if (!GetPOAttributePos(POPhisicalName, i)) {
        size = -1;
        return false;
    }
    size = Items(i)->AttributeSize();
    return true;
}

// Follows the rule of GetPOSize: -1 with a false result for an unknown storage name, 0 for an
// attribute without a display width.
bool TPzPOAttributes::GetPODisplaySize(const QString& POPhisicalName, int& displaySize) const
{
    int i = 0;
    if (!GetPOAttributePos(POPhisicalName, i)) {
        displaySize = -1;
        return false;
    }
    displaySize = Items(i)->AttributeDisplaySize();
    return true;
}

// A details container whose items the framework disposes with their master
// and hands out as references: only a references container is one.
static bool IsDetailReferences(const TPzPOAttribute& a)
{
    return !a.AttributeMasterAttr().isEmpty() && a.AttributeType() == TPOAttributeType::atReferences;
}

// Statements that keep the details of a master linked to it, for one event of the generated class.
// Just attributes with a master attribute take part, and inherited ones are left to the parent's
// own method, which would otherwise do the work twice.
QString TPzPOAttributes::GetMasterAttributes(TContentOperation operation) const
{
    QString s;
    for (int i = 0; i < Count(); ++i) {
        const TPzPOAttribute& a = *Items(i);
        if (a.AttributeInherited() || a.AttributeMasterAttr().isEmpty())
            continue;
        const QString& n = a.AttributeName();
        const QString& ma = a.AttributeMasterAttr();
        switch (operation) {
        case TContentOperation::coAdd:
        case TContentOperation::coRemove: {
            // For container Lines and master attribute Order, adding sets Lines[Index].Order to
            // Self when it is nil, and removing clears it when it is Self. The tests keep an item
            // that already belongs to another master from being taken over or cut loose, and keep
            // a link that is already right from being written again.
            const bool add = operation == TContentOperation::coAdd;
            s += QStringLiteral("    if (Container = _") + n + QStringLiteral(") and (") + n + QStringLiteral("[Index] <> nil) and (")
                 + n + QStringLiteral("[Index].") + ma + (add ? QStringLiteral("=nil) then") : QStringLiteral("=Self) then")) + CRLF
                 + QStringLiteral("    begin") + CRLF + QStringLiteral("      ") + n + QStringLiteral("[Index].") + ma
                 + (add ? QStringLiteral(" := Self;") : QStringLiteral(" := nil;")) + CRLF + QStringLiteral("    end;") + CRLF;
            break;
        }
        case TContentOperation::coDispose:
            // A parts container gets no statement here; its items are not handed out as
            // references.
            if (IsDetailReferences(a))
                s += QStringLiteral("  DisposeReferences(_") + n + QStringLiteral(");") + CRLF;
            break;
        case TContentOperation::coAssign:
            // A copied master must not share the details of its source, so the generated code
            // empties the container after the assignment.
            s += QStringLiteral("  _") + n + QStringLiteral(".Clear;") + CRLF;
            break;
        }
    }
    return s;
}

// Case arms that find a reference and its container by number. Skipped attributes use up no
// number: when the second and fifth attribute name a reference container, they become arms 0 and
// 1.
QString TPzPOAttributes::GetReferencesToMaster() const
{
    QString s;
    int arm = 0;
    for (int i = 0; i < Count(); ++i) {
        const TPzPOAttribute& a = *Items(i);
        if (a.ReferenceContainer().isEmpty())
            continue;
        s += QStringLiteral("    ") + Num(arm++) + QStringLiteral(" : begin MasterReference := _") + a.AttributeName()
             + QStringLiteral("; MasterContainerName := ") + Apostrophes(a.ReferenceContainer()) + QStringLiteral(" end;") + CRLF;
    }
    return s;
}

// Walks the list with the same test and the same numbering as GetReferencesToMaster, so number n
// means the same attribute in both generated methods.
QString TPzPOAttributes::GetReferencesToMasterName(const QString& AChildPrefix) const
{
    QString s;
    int arm = 0;
    for (int i = 0; i < Count(); ++i) {
        const TPzPOAttribute& a = *Items(i);
        if (a.ReferenceContainer().isEmpty())
            continue;
        // The generated code names the child class when there is a prefix, since that is the class
        // the application works with.
        const QString cls = AChildPrefix.isEmpty() ? a.ReferenceClass() : InsertChildPrefix(a.ReferenceClass(), AChildPrefix);
        s += QStringLiteral("    ") + Num(arm++) + QStringLiteral(" : begin") + CRLF + QStringLiteral("      AClassName := ")
             + Apostrophes(cls) + QStringLiteral("; ") + CRLF + QStringLiteral("      AAttributeName := ")
             + Apostrophes(a.AttributeName()) + QStringLiteral("; ") + CRLF + QStringLiteral("    end;") + CRLF;
    }
    return s;
}

// Numbered arms again, for the references containers that name a master attribute. Parts
// containers are passed over without using a number.
QString TPzPOAttributes::GetDetailReferences() const
{
    QString s;
    int arm = 0;
    for (int i = 0; i < Count(); ++i) {
        const TPzPOAttribute& a = *Items(i);
        if (!IsDetailReferences(a))
            continue;
        s += QStringLiteral("    ") + Num(arm++) + QStringLiteral(" : begin References := _") + a.AttributeName()
             + QStringLiteral("; MasterAttribName := ") + Apostrophes(a.AttributeMasterAttr()) + QStringLiteral(" end;") + CRLF;
    }
    return s;
}

// Arms that return the container field itself, as in "0 : Result := _Lines;". Inherited attributes
// are not filtered here or in AttributeContainerCount, which keeps count and numbers in step.
QString TPzPOAttributes::GetDetailContainers() const
{
    QString s;
    int arm = 0;
    for (int i = 0; i < Count(); ++i) {
        const TPzPOAttribute& a = *Items(i);
        if (a.AttributeContainer().isEmpty())
            continue;
        s += QStringLiteral("    ") + Num(arm++) + QStringLiteral(" : Result := _") + a.AttributeName() + u';' + CRLF;
    }
    return s;
}

// One line for each attribute that the class declares itself, as in "  _Name :=
// TPzPersaString.Create(self);". Inherited fields are created by the parent, and creating them
// again would replace its objects.
QString TPzPOAttributes::GetCreateStatement() const
{
    QString s;
    for (int i = 0; i < Count(); ++i) {
        const TPzPOAttribute& a = *Items(i);
        if (!a.AttributeInherited())
            s += QStringLiteral("  _") + a.AttributeName() + QStringLiteral(" := ") + a.GetAttributeClassName()
                 + QStringLiteral(".Create(self);") + CRLF;
    }
    return s;
}

// Checks for the class's own attributes. Translation fields are left out, so a missing translation
// is not reported as an error. The label is asked for at run time, so the message appears in the
// user's language.
QString TPzPOAttributes::GetCheckValidStatement() const
{
    TLines t;
    for (int i = 0; i < Count(); ++i) {
        const TPzPOAttribute& a = *Items(i);
        if (!a.AttributeInherited() && a.AttributeTranslate() != TAttributeTranslate::atTranslateField)
            t << QStringLiteral("  _") + a.AttributeName() + QStringLiteral(".CheckValid(ErrorList, GetDisplayLabel(")
                     + Apostrophes(a.AttributeName()) + QStringLiteral("));");
    }
    return t.Text();
}

// ---------------------------------------------------------------------------
// TPzPOClass

const TClassInfo& TPzPOClass::ClassInfo()
{
    using C = TPzPOClass;
    // Written by name, the attribute list takes copies of the given list's
    // descriptors: the caller keeps the list it gave, and the class keeps
    // owning its own.
    auto setAttributeList = [](C& c, TPzPOAttributes* value) {
        // Writing back the list that was just read changes nothing and spares a copy and a change
        // notice.
        if (value == c.AttributeList())
            return;
        // The new list is filled before it replaces the old one, so a failure while copying leaves
        // the class with its former attributes. A null value skips the loop and gives an empty
        // list.
        auto list = std::make_unique<TPzPOAttributes>(&c);
        for (int i = 0; value && i < value->Count(); ++i)
            list->Add()->Assign(value->Items(i));
        c.SetAttributeList(std::move(list));
    };
    static const TClassInfo info(TClassInfoBuilder<C>("TPzPOClass")
                                     .Parent<TCollectionItem>()
                                     .Factory<TCollection*>()
                                     .Property("POClassName", &C::POClassName, &C::SetPOClassName)
                                     .Property("POClassDesc", &C::POClassDesc, &C::SetPOClassDesc)
                                     .Property("POClassDesc2", &C::POClassDesc2, &C::SetPOClassDesc2)
                                     .Property("HelpContext", &C::HelpContext, &C::SetHelpContext)
                                     .Property("BaseClass", &C::BaseClass, &C::SetBaseClass)
                                     .Property("ChildUnitPrefix", &C::ChildUnitPrefix, &C::SetChildUnitPrefix)
                                     .Property("StorageName", &C::StorageName, &C::SetStorageName)
                                     .Property("AttributeList", &C::AttributeList, setAttributeList)
                                     .Property("ChildUnitName", &C::ChildUnitName, &C::SetChildUnitName)
                                     .Property("isSystemClass", &C::isSystemClass, &C::SetisSystemClass)
                                     .Property("HasMultiLangAttr", &C::HasMultiLangAttr, &C::SetHasMultiLangAttr)
                                     .Property("HasDescriptionLocalized", &C::HasDescriptionLocalized,
                                               &C::SetHasDescriptionLocalized)
                                     .Property("ConstValues", &C::ConstValues, &C::SetConstValues)
                                     .Property("HelpContextDetailed", &C::HelpContextDetailed,
                                               &C::SetHelpContextDetailed));
    return info;
}

// The attribute list is made with this class as its owner, which SetAttributeList later demands of
// a list it is given. FOwner is null outside a TPzPOClasses collection, and Maker() then returns
// null.
TPzPOClass::TPzPOClass(TCollection* collection)
    : TCollectionItem(collection),
      FOwner(dynamic_cast<TPzPOClasses*>(collection)),
      FAttributeList(std::make_unique<TPzPOAttributes>(this)),
      FConstValues(std::make_unique<TStringList>())
{
}

TPzPOClass::~TPzPOClass() = default;

// Takes over the given list. Null is turned into a new empty list, so AttributeList() has
// something to return at all times. A list of another class is refused before anything changes,
// and the present list stays.
void TPzPOClass::SetAttributeList(std::unique_ptr<TPzPOAttributes> value)
{
    if (!value)
        value = std::make_unique<TPzPOAttributes>(this);
    else if (value->POClass() != this)
        // Its descriptors would name another class in the generated code.
        throw Exception(QStringLiteral("The attribute list of class %1 was made for another class")
                            .arg(FPOClassName));
    FAttributeList = std::move(value);
    Changed(false);
}

// Deep copy: the attributes are made anew in this class's own list, so their generated code names
// this class and not the source.
void TPzPOClass::Assign(const TPersistent* source)
{
    const auto* s = dynamic_cast<const TPzPOClass*>(source);
    if (!s) {
        TCollectionItem::Assign(source);
        return;
    }
    SetPOClassName(s->POClassName());
    // Read through its accessor, a missing description arrives as the class name. The copy then
    // keeps that text as its own description, even if it is renamed later.
    SetPOClassDesc(s->POClassDesc());
    SetPOClassDesc2(s->POClassDesc2());
    SetHelpContext(s->HelpContext());
    SetChildUnitPrefix(s->ChildUnitPrefix());
    SetBaseClass(s->BaseClass());
    SetStorageName(s->StorageName());
    // Emptied first, so that a target already in use ends with the source's attributes and not
    // with both sets.
    FAttributeList->Clear();
    for (int i = 0; i < s->AttributeList()->Count(); ++i)
        FAttributeList->Add()->Assign(s->AttributeList()->Items(i));
    SetChildUnitName(s->ChildUnitName());
    SetisSystemClass(s->isSystemClass());
    SetHasMultiLangAttr(s->HasMultiLangAttr());
    SetHasDescriptionLocalized(s->HasDescriptionLocalized());
    SetConstValues(s->ConstValues());
    SetHelpContextDetailed(s->HelpContextDetailed());
}

// Falls back to the class name, so a class has a description as long as it has a name.
// CollectCaptions relies on this and adds the class caption without a test.
QString TPzPOClass::POClassDesc() const
{
    return FPOClassDesc.isEmpty() ? FPOClassName : FPOClassDesc;
}

// Falls back to the first description as stored, not as read: with both texts empty the result is
// empty and not the class name.
QString TPzPOClass::POClassDesc2() const
{
    return FPOClassDesc2.isEmpty() ? FPOClassDesc : FPOClassDesc2;
}

// A name given by hand wins. Otherwise it is the unit prefix and the class name without its first
// letter, so prefix "U" and TOrder give "UOrder". A class name of one letter or none leaves
// nothing to build on, and the result is empty.
QString TPzPOClass::ChildUnitName() const
{
    if (!FChildUnitName.isEmpty())
        return FChildUnitName;
    if (FPOClassName.size() > 1)
        return FChildUnitPrefix + FPOClassName.mid(1);
    return FChildUnitName;
}

TPzUnitMaker* TPzPOClass::Maker() const
{
    return FOwner ? FOwner->Maker() : nullptr;
}

// Decides which family of attribute classes GetAttributeClassName uses. The letter case must match
// exactly.
bool TPzPOClass::BaseIsPersaObject() const
{
    return FBaseClass == QStringLiteral("TPersaObject");
}

// TOrder gives ORDER_CLASS_DESCRIPTION. It shares one namespace with the attribute captions in the
// resources unit, so Check compares them together.
QString TPzPOClass::GetClassDescIdentifier() const
{
    return UpperCase(FPOClassName.mid(1)) + QStringLiteral("_CLASS_DESCRIPTION");
}

QString TPzPOClass::GetDisplayName() const
{
    const QString s = FPOClassName + QStringLiteral(" - ") + FBaseClass + QStringLiteral(" - ") + FStorageName;
    // The text to compare with is what remains when name, base and storage name are all empty: the
    // two separators and nothing else.
    return s == QStringLiteral(" -  - ") ? TCollectionItem::GetDisplayName() : s;
}

// ---------------------------------------------------------------------------
// TPzPOClasses

const TClassInfo& TPzPOClasses::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzPOClasses>("TPzPOClasses").Parent<TOwnedCollection>());
    return info;
}

TPzPOClasses::TPzPOClasses(TPzUnitMaker* maker) : TOwnedCollection(maker, TPzPOClass::ClassInfo()), FMaker(maker) {}

// Exact letter case and first match, unlike the checks of a run, which treat names that differ in
// case as the same. The index is not touched when nothing is found.
bool TPzPOClasses::GetPOClassPos(const QString& POClassName, int& index) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->POClassName() == POClassName) {
            index = i;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------
// TPzUnitMaker

namespace {

// Must stay in lower case, since IsReservedWord lowers its argument and looks it up as it is.
const QStringList ReservedWords = {
    "and", "array", "as", "asm", "begin", "case", "class", "const", "constructor", "destructor",
    "dispinterface", "div", "do", "downto", "else", "end", "except", "exports", "file",
    "finalization", "finally", "for", "function", "goto", "if", "implementation", "in", "inherited",
    "initialization", "inline", "interface", "is", "label", "library", "mod", "nil", "not", "object",
    "of", "or", "out", "packed", "procedure", "program", "property", "raise",
    "record", "repeat", "resourcestring", "set", "shl", "shr", "string", "then", "threadvar", "to",
    "try", "type", "unit", "until", "uses", "var", "while", "with", "xor"};

// Pascal ignores case, so "Begin" is as reserved as "begin". The set is built at the first call
// and kept for the later ones.
bool IsReservedWord(const QString& s)
{
    static const QSet<QString> words(ReservedWords.begin(), ReservedWords.end());
    return words.contains(LowerCase(s));
}

// Accepts plain ASCII letters, digits and underscores, with no digit in front: "Line2" passes
// while "2Line", "Größe" and an empty text do not.
bool IsIdentifier(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (int i = 0; i < s.size(); ++i) {
        const char16_t ch = s[i].unicode();
        const bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_';
        const bool digit = ch >= '0' && ch <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// Why `s` cannot stand as a name in the unit; empty when it can. A dotted
// name (a unit, or a class qualified by its unit) checks each part.
QString NameFault(const QString& s, bool dotted)
{
    // Splitting keeps empty parts, so "Data..Orders" and a name that ends in a dot are refused as
    // well. The message quotes the whole name rather than the part, as that is what the user has
    // typed.
    const QStringList parts = dotted ? s.split(u'.') : QStringList{s};
    for (const QString& part : parts) {
        if (!IsIdentifier(part))
            return QStringLiteral("\"%1\" is not an identifier").arg(s);
        if (IsReservedWord(part))
            return QStringLiteral("\"%1\" is a reserved word").arg(s);
    }
    return QString();
}

// Does not return. Callers can go on as if the condition held, and the checks need no result to
// pass back. The location comes first in the message: "Class "TOrder": the class has no base
// class".
[[noreturn]] void Refuse(const QString& where, const QString& reason)
{
    throw EComponentError(where + QStringLiteral(": ") + reason);
}

QString ClassWhere(const TPzPOClass& c)
{
    return QStringLiteral("Class \"%1\"").arg(c.POClassName());
}

QString AttributeWhere(const TPzPOAttribute& a)
{
    return QStringLiteral("Class \"%1\", attribute \"%2\"").arg(a.GetOwnerClassName(), a.AttributeName());
}

// The kinds that may be translated and that receive the Neon attribute for strings. Blob and
// Graphic also have the property type string but are not text.
bool IsTextKind(TPOAttributeType t)
{
    return t == TPOAttributeType::atString || t == TPOAttributeType::atMemo;
}

// The unit names one uses-clause entry holds ("A, B {$IFDEF X}, C{$ENDIF}"),
// in lower case; comments and directives are skipped, so a conditional unit
// counts as named.
QStringList UnitNamesOf(const QString& entry)
{
    // The entry is first copied with its comments blanked. The example above becomes "A, B",
    // blanks, ", C", and splitting at the commas gives a, b and c.
    QString plain;
    int depth = 0;
    for (int i = 0; i < entry.size(); ++i) {
        const QChar ch = entry[i];
        if (ch == u'{') {
            ++depth;
            // A blank takes the place of the brace, so that words on its two sides do not run
            // together into one name.
            plain += u' ';
            continue;
        }
        if (ch == u'}') {
            // A closing brace without an opening one must not bring the depth below zero, or a
            // later comment would be read as text.
            depth = qMax(0, depth - 1);
            plain += u' ';
            continue;
        }
        plain += depth > 0 ? QChar(u' ') : ch;
    }
    // A directive's own words ("IFDEF DELPHI_NEON") were blanked above; what
    // is left are the unit names and "in 'file'" parts.
    QStringList names;
    for (const QString& part : plain.split(u',')) {
        const QString t = Trim(part);
        int end = 0;
        // Takes the leading run of name characters and stops at the first other one, so "Orders in
        // 'Orders.pas'" gives "orders". Dots belong to the name, as in Neon.Core.Types.
        while (end < t.size() && (t[end].isLetterOrNumber() || t[end] == u'_' || t[end] == u'.'))
            ++end;
        if (end > 0)
            names << LowerCase(t.left(end));
    }
    return names;
}

// An empty folder gives the bare file name, which is then relative to the current directory. A
// slash is added just when the folder does not end in one.
QString JoinPath(const QString& folder, const QString& fileName)
{
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder + fileName;
    return folder + u'/' + fileName;
}

const QString NeonUnits[] = {QStringLiteral("Neon.Core.Types"), QStringLiteral("Neon.Core.Nullables"),
                             QStringLiteral("Neon.Core.Attributes")};

// An error while saving, already worded with its file name.
class EUnitFileError : public Exception
{
public:
    using Exception::Exception;
    // Outwardly the error passes for a plain Exception. Its separate C++ type is there for
    // SaveUnitFile alone, which recognizes by it a message that already names its file.
    QString ClassName() const override { return QStringLiteral("Exception"); }
};

// Saves one unit and words a failure with the file name. The call for the resources unit runs as
// the beforeCommit step of the call for the model unit, so an error can pass through two of these
// frames.
void SaveUnitFile(const QString& fileName, const QByteArray& bytes, const std::function<void()>& beforeCommit = {})
{
    try {
        // The unit committed with this one is saved once this unit's bytes
        // are on the device: a device that refuses them names this unit,
        // and the other keeps its old file.
        SaveFileAtomically(
            fileName,
            [&](QIODevice& device) {
                // A device can take fewer bytes than offered without throwing, so the count is
                // compared and a short write is raised as an error.
                if (device.write(bytes) != bytes.size())
                    throw EInOutError(device.errorString());
            },
            beforeCommit);
    } catch (const EUnitFileError&) {
        // Comes from the nested save and already names the other unit. Wrapping it again would add
        // this unit's name to a fault that is not its own.
        throw;
    } catch (const Exception& e) {
        throw EUnitFileError(e.Message() + QStringLiteral(": fileName: ") + u'"' + fileName + u'"');
    }
}

// One text of the resources unit, with its two languages and the place it comes from.
struct TCaption
{
    QString Identifier;
    QString Text1;
    QString Text2;
    // Points into the maker's own lists, as Attribute does. Both hold as long as the classes are
    // not changed during the run.
    const TPzPOClass* Class = nullptr;
    // Null for the description of the class itself. Kind then has no meaning, and the message id
    // and the error texts choose their wording by this null.
    const TPzPOAttribute* Attribute = nullptr;
    TDescPropertyType Kind = TDescPropertyType::dpDisplayLabel;
};

} // namespace

// One run of a generator: per-run copies of its lists, the texts of its
// units and its child generators.
class TUnitRun
{
public:
    // The run adds units and constants to its own copies, so generating twice from the same maker
    // gives the same text. The maker is held by reference and must outlive the run.
    explicit TUnitRun(const TPzUnitMaker& maker) : M(maker)
    {
        FIntfUses = M.FInterfaceUses->ToStringList();
        FIntfConsts = M.FInterfaceConsts->ToStringList();
        FImplUses = M.FImplementationUses->ToStringList();
        FResStrings = M.FResourceStrings->ToStringList();
    }

    void Build();
    // Both add the names of the files they wrote to `written`.
    void Write(QStringList& written) const;
    // Writes the child units that do not exist yet, in the order of creation.
    void WriteChildren(QStringList& written) const;

    // The runs in FChildRuns refer to these makers. They are declared later and so destroyed
    // first, which keeps the references valid to the end.
    std::vector<std::unique_ptr<TPzUnitMaker>> Children;

private:
    void Check();
    void CheckClass(const TPzPOClass& c);
    void CheckAttribute(const TPzPOAttribute& a);
    void CheckText(const QString& where, const QString& value) const;
    QList<const TPzPOClass*> DeclarationOrder() const;
    void CollectCaptions();
    void AddNeededUnits();
    void AddUnit(QStringList& list, const QString& unit);
    bool Named(const QString& unit) const;
    void AddClassConstants();
    void AddChildClass(const TPzPOClass& c);

    void WriteUsesClause(const QStringList& list);
    void WriteClassDeclaration(const TPzPOClass& c);
    void WriteClassImplementation(const TPzPOClass& c);
    void WriteResourcesInterface();
    void WriteResourcesImplementation();
    QString CaptionFunction(const TCaption& caption) const;

    // A line of blanks and controls only is left out.
    static bool IsBlank(const QString& text)
    {
        for (const QChar ch : text)
            if (ch.unicode() > u' ')
                return false;
        return true;
    }
    // Writes a line to the model unit and drops blank text. This lets the callers pass the empty
    // results of GetMethod and the like straight on; an intended blank line needs MB.
    void ML(const QString& text)
    {
        if (!IsBlank(text))
            FModel += text + QStringLiteral("\r\n");
    }
    void MB() { FModel += QStringLiteral("\r\n"); }
    // Counterpart of ML for the resources unit. Outside a master unit it does nothing, so the code
    // that writes resources needs no test of its own.
    void CL(const QString& text)
    {
        if (M.isMasterClass() && !IsBlank(text))
            FConsts += text + QStringLiteral("\r\n");
    }
    void CB()
    {
        if (M.isMasterClass())
            FConsts += QStringLiteral("\r\n");
    }

    const TPzUnitMaker& M;
    QStringList FIntfUses, FIntfConsts, FImplUses, FResStrings;
    QList<TCaption> FCaptions;
    // Filled by Check and read by Build. The forward declarations and implementations follow the
    // maker's order; just the full declarations need this one.
    QList<const TPzPOClass*> FOrder;
    std::vector<std::unique_ptr<TUnitRun>> FChildRuns;
    QString FModel, FConsts;
    QString FIndent = QStringLiteral("  ");
};

// The units are saved in code page 1252. Testing the described values one by one allows a message
// that names the class or attribute, which a test of the finished text could not give.
void TUnitRun::CheckText(const QString& where, const QString& value) const
{
    if (!IsCp1252Encodable(value))
        Refuse(where, QStringLiteral("\"%1\" holds a character outside code page 1252").arg(value));
}

// Refuses a description that would give broken Pascal, at the first fault found. It also prepares
// FOrder and, for a master unit, FCaptions, so it must run before any text is written.
void TUnitRun::Check()
{
    const QString unitWhere = QStringLiteral("Unit \"%1\"").arg(M.OutUnitName());
    QString fault = NameFault(M.OutUnitName(), true);
    if (!fault.isEmpty())
        Refuse(unitWhere, fault);
    // The path is tested along with the texts that are written into the unit.
    for (const QString& s : {M.OutUnitName(), M.PathName(), M.ChildPrefix(), M.AppMultiLanguageUnit(),
                             M.NeonAttributeString(), M.NeonAttributeDate(), M.NeonAttributeNumber(),
                             M.MsgMultilangSuffix()})
        CheckText(unitWhere, s);
    for (const QStringList* list : {&FIntfUses, &FIntfConsts, &FImplUses, &FResStrings})
        for (const QString& s : *list)
            CheckText(unitWhere, s);

    const TPzPOClasses& classes = *M.Classes();
    QSet<QString> names;
    QSet<QString> childClasses;
    for (int i = 0; i < classes.Count(); ++i) {
        const TPzPOClass& c = *classes.Items(i);
        // Names are compared in lower case because Pascal takes TOrder and TORDER for the same
        // class.
        if (names.contains(LowerCase(c.POClassName())))
            Refuse(ClassWhere(c), QStringLiteral("the class is described twice"));
        names.insert(LowerCase(c.POClassName()));
        // The names of the child classes are gathered in a full pass of their own, so the next
        // loop also finds the child of a class that comes later in the list.
        if (M.isMasterClass() && !c.ChildUnitPrefix().isEmpty())
            childClasses.insert(LowerCase(InsertChildPrefix(c.POClassName(), M.ChildPrefix())));
    }
    for (int i = 0; i < classes.Count(); ++i) {
        const TPzPOClass& c = *classes.Items(i);
        CheckClass(c);
        // Such a base would make two units need each other in their interfaces: the child unit
        // uses this one for its base class, and this one would use the child unit. Pascal does not
        // allow that circle.
        if (childClasses.contains(LowerCase(c.BaseClass())))
            Refuse(ClassWhere(c), QStringLiteral("its base class %1 is a child class of this unit, which uses this unit")
                                      .arg(c.BaseClass()));
    }
    // Placed after the checks above, because the order is worked out by name and needs names that
    // are valid and occur once.
    FOrder = DeclarationOrder();
    if (!M.isMasterClass())
        return;
    CollectCaptions();
    // Holds pointers into FCaptions, which stays unchanged while they are in use.
    QHash<QString, const TCaption*> identifiers;
    for (const TCaption& caption : FCaptions) {
        const QString key = UpperCase(caption.Identifier);
        // A key that is not there yields null, so the branch is taken just for a second caption
        // with the same identifier. The message names both places, since either could be renamed.
        if (const TCaption* other = identifiers.value(key)) {
            const QString where = caption.Attribute ? AttributeWhere(*caption.Attribute) : ClassWhere(*caption.Class);
            const QString otherWhere = other->Attribute
                                           ? QStringLiteral("attribute %1 of class %2")
                                                 .arg(other->Attribute->AttributeName(), other->Class->POClassName())
                                           : QStringLiteral("class %1").arg(other->Class->POClassName());
            Refuse(where, QStringLiteral("the caption identifier %1 is also that of %2").arg(caption.Identifier, otherWhere));
        }
        identifiers.insert(key, &caption);
    }
}

void TUnitRun::CheckClass(const TPzPOClass& c)
{
    const QString where = ClassWhere(c);
    QString fault = NameFault(c.POClassName(), false);
    if (!fault.isEmpty())
        Refuse(where, fault);
    if (c.BaseClass().isEmpty())
        Refuse(where, QStringLiteral("the class has no base class"));
    fault = NameFault(c.BaseClass(), true);
    if (!fault.isEmpty())
        Refuse(where, QStringLiteral("base class: ") + fault);
    // The metadata stands in a brace comment, which Pascal ends at the first closing brace,
    // wherever it occurs.
    if (c.StorageName().contains(u'}'))
        Refuse(where, QStringLiteral("the storage name \"%1\" holds a \"}\", which would end the metadata comment")
                          .arg(c.StorageName()));
    for (const QString& s : {c.POClassName(), c.POClassDesc(), c.POClassDesc2(), c.BaseClass(), c.StorageName(),
                             c.ChildUnitPrefix(), c.ChildUnitName(), c.ConstValues()})
        CheckText(where, s);
    // The derived names matter only where a child is generated, which is the same condition under
    // which Build calls AddChildClass. Both are checked here because they appear in no field that
    // the user has filled in directly.
    if (M.isMasterClass() && !c.ChildUnitPrefix().isEmpty()) {
        fault = NameFault(c.ChildUnitName(), true);
        if (!fault.isEmpty())
            Refuse(where, QStringLiteral("child unit: ") + fault);
        fault = NameFault(InsertChildPrefix(c.POClassName(), M.ChildPrefix()), false);
        if (!fault.isEmpty())
            Refuse(where, QStringLiteral("child class: ") + fault);
    }
    const TPzPOAttributes& list = *c.AttributeList();
    QSet<QString> names;
    // A first pass collects the names, so that the second can find the master of a translation
    // field even when it stands further down.
    for (int i = 0; i < list.Count(); ++i) {
        const TPzPOAttribute& a = *list.Items(i);
        if (names.contains(LowerCase(a.AttributeName())))
            Refuse(AttributeWhere(a), QStringLiteral("the attribute is described twice"));
        names.insert(LowerCase(a.AttributeName()));
    }
    for (int i = 0; i < list.Count(); ++i) {
        const TPzPOAttribute& a = *list.Items(i);
        CheckAttribute(a);
        if (a.AttributeTranslate() == TAttributeTranslate::atTranslateField
            && !names.contains(LowerCase(CopyFromPos(a.AttributeName(), 5))))
            Refuse(AttributeWhere(a), QStringLiteral("the class has no attribute %1 to translate").arg(CopyFromPos(a.AttributeName(), 5)));
    }
}

// Checks one attribute by itself; what depends on its neighbours is left to CheckClass.
void TUnitRun::CheckAttribute(const TPzPOAttribute& a)
{
    const QString where = AttributeWhere(a);
    QString fault = NameFault(a.AttributeName(), false);
    if (!fault.isEmpty())
        Refuse(where, fault);
    for (const QString& s : {a.StorageName(), a.AttributeDesc(), a.AttributeDesc2(), a.AttributeMasterAttr(),
                             a.AttributeMasterField(), a.AttributeContainer(), a.AttributeEditMask(),
                             a.AttributeValidChars(), a.AttributeDefValue(), a.AttributeEditCaption(),
                             a.AttributeEditCaption2(), a.AttributeColumnTitle(), a.AttributeColumnTitle2(),
                             a.ReferenceClass(), a.ReferenceContainer(), a.AttributeForeignKeys(), a.AttributeJSONName()})
        CheckText(where, s);
    const bool master = a.AttributeTranslate() == TAttributeTranslate::atMasterField;
    // An inherited attribute writes nothing that needs its type, so it may lack one. An inherited
    // localized attribute may not, because its overriding accessors state the type again.
    if (a.AttributeType() == TPOAttributeType::atUnknown && (!a.AttributeInherited() || master))
        Refuse(where, QStringLiteral("the attribute has no type"));
    if (a.AttributeTranslate() != TAttributeTranslate::atNone && !IsTextKind(a.AttributeType()))
        Refuse(where, QStringLiteral("only a string or memo attribute can have translations"));
    if (a.isObjectAttribute() && a.ReferenceClass().isEmpty())
        Refuse(where, QStringLiteral("the attribute names no referenced class"));
    if (!a.ReferenceClass().isEmpty()) {
        fault = NameFault(a.ReferenceClass(), true);
        if (!fault.isEmpty())
            Refuse(where, QStringLiteral("referenced class: ") + fault);
    }
    if (!a.AttributeMasterAttr().isEmpty()) {
        fault = NameFault(a.AttributeMasterAttr(), false);
        if (!fault.isEmpty())
            Refuse(where, QStringLiteral("master attribute: ") + fault);
    }
    // NaN and the infinities fail this test; there is no Pascal number to write for them.
    if (!std::isfinite(a.AttributeMinValue()) || !std::isfinite(a.AttributeMaxValue()))
        Refuse(where, QStringLiteral("the minimum and maximum must be numbers"));
    // Inherited attributes have no metadata line, so their values cannot end the comment and are
    // not tested further.
    if (a.AttributeInherited())
        return;
    // The values that GetMetadataLine puts into the comment, each with the wording for the
    // message. A value added to that line belongs here too.
    const std::pair<const char*, QString> commentValues[] = {
        {"storage name", a.StorageName()},        {"edit mask", a.AttributeEditMask()},
        {"valid characters", a.AttributeValidChars()}, {"default value", a.AttributeDefValue()},
        {"foreign keys", a.AttributeForeignKeys()}, {"container", a.AttributeContainer()},
        {"master field", a.AttributeMasterField()}, {"referenced class", a.ReferenceClass()}};
    for (const auto& [what, value] : commentValues)
        if (value.contains(u'}'))
            Refuse(where, QStringLiteral("the %1 \"%2\" holds a \"}\", which would end the metadata comment")
                              .arg(QLatin1String(what), value));
}

// Declaration order: a class whose base is declared in the same unit comes
// right after that base.
QList<const TPzPOClass*> TUnitRun::DeclarationOrder() const
{
    const TPzPOClasses& classes = *M.Classes();
    // Maps a class name in lower case to its position. A base that is missing from the map comes
    // from another unit and reads as -1.
    QHash<QString, int> byName;
    for (int i = 0; i < classes.Count(); ++i)
        byName.insert(LowerCase(classes.Items(i)->POClassName()), i);
    QList<const TPzPOClass*> order;
    QList<bool> done(classes.Count(), false);
    // Places a class and then, depth first, the classes derived from it. For the list C(B), A,
    // B(A), class C has to wait; A is placed, which brings B and then C, and the order is A, B, C.
    std::function<void(int)> place = [&](int i) {
        done[i] = true;
        order << classes.Items(i);
        for (int j = 0; j < classes.Count(); ++j)
            if (!done[j] && byName.value(LowerCase(classes.Items(j)->BaseClass()), -1) == i)
                place(j);
    };
    // Starts from the classes whose base is outside the unit. The recursion reaches their
    // descendants, so one pass through the list is enough.
    for (int i = 0; i < classes.Count(); ++i) {
        const int base = byName.value(LowerCase(classes.Items(i)->BaseClass()), -1);
        if (!done[i] && (base < 0 || done[base]))
            place(i);
    }
    // What is still unplaced has no way out of the unit: the class is part of a circle, names
    // itself as its base, or descends from such a class.
    for (int i = 0; i < classes.Count(); ++i)
        if (!done[i])
            Refuse(ClassWhere(*classes.Items(i)), QStringLiteral("its base classes in this unit derive from it"));
    return order;
}

// Lists the captions class by class: the description, then for each attribute its label, edit
// caption and column title. Their order is the order of the text in the resources unit.
void TUnitRun::CollectCaptions()
{
    FCaptions.clear();
    const TPzPOClasses& classes = *M.Classes();
    for (int i = 0; i < classes.Count(); ++i) {
        const TPzPOClass& c = *classes.Items(i);
        FCaptions << TCaption{c.GetClassDescIdentifier(), c.POClassDesc(), c.POClassDesc2(), &c, nullptr,
                              TDescPropertyType::dpDisplayLabel};
        const TPzPOAttributes& list = *c.AttributeList();
        for (int j = 0; j < list.Count(); ++j) {
            const TPzPOAttribute& a = *list.Items(j);
            // The tests use the accessors with their fallbacks, so a described attribute yields
            // three captions. With just the description "Quantity", Qty in TOrder gives ORDER_QTY,
            // ORDER_QTY_EDIT and ORDER_QTY_TITLE, each with that text.
            if (!a.AttributeDesc().isEmpty())
                FCaptions << TCaption{a.GetDisplayLabelIdentifier(), a.AttributeDesc(), a.AttributeDesc2(), &c, &a,
                                      TDescPropertyType::dpDisplayLabel};
            if (!a.AttributeEditCaption().isEmpty())
                FCaptions << TCaption{a.GetEditCaptionIdentifier(), a.AttributeEditCaption(), a.AttributeEditCaption2(),
                                      &c, &a, TDescPropertyType::dpEditCaption};
            if (!a.AttributeColumnTitle().isEmpty())
                FCaptions << TCaption{a.GetColumnTitleIdentifier(), a.AttributeColumnTitle(), a.AttributeColumnTitle2(),
                                      &c, &a, TDescPropertyType::dpColumnTitle};
        }
    }
}

// Looks through both uses clauses, because Pascal does not accept a unit that is named in the
// interface and again in the implementation. An entry can hold several names and directives, so
// each one is taken apart rather than compared as a whole.
bool TUnitRun::Named(const QString& unit) const
{
    const QString key = LowerCase(unit);
    for (const QStringList* list : {&FIntfUses, &FImplUses})
        for (const QString& entry : *list)
            if (UnitNamesOf(entry).contains(key))
                return true;
    return false;
}

void TUnitRun::AddUnit(QStringList& list, const QString& unit)
{
    if (!Named(unit))
        list << unit;
}

// The framework units the text takes names from, each named once across
// both clauses.
void TUnitRun::AddNeededUnits()
{
    const TPzPOClasses& classes = *M.Classes();
    // Child classes without attributes derive from the model unit's classes,
    // which comes first in their clause; everything else needs the framework.
    bool framework = M.isMasterClass();
    // A class derived from TPzSelectObject needs the filter unit besides the others.
    bool selection = false;
    for (int i = 0; i < classes.Count(); ++i) {
        const QString& base = classes.Items(i)->BaseClass();
        framework = framework || classes.Items(i)->AttributeList()->Count() > 0 || SameText(base, QStringLiteral("TPersaObject"))
                    || SameText(base, QStringLiteral("TPzPersaObject")) || SameText(base, QStringLiteral("TPzSelectObject"));
        selection = selection || SameText(base, QStringLiteral("TPzSelectObject"));
    }
    const bool full = framework;
    if (!full && classes.Count() == 0)
        return;
    // Entries from this position on are the ones added below. It serves to tell the PzClasses
    // entry made here from one that the user has listed.
    const int before = int(FIntfUses.size());
    AddUnit(FIntfUses, QStringLiteral("PersaPersistence"));
    if (full) {
        AddUnit(FIntfUses, QStringLiteral("PersaTypes"));
        AddUnit(FIntfUses, QStringLiteral("PersaClasses"));
        AddUnit(FIntfUses, QStringLiteral("PzClasses"));
    }
    if (M.NeonSupport()) {
        QStringList neon;
        for (const QString& unit : NeonUnits)
            if (!Named(unit))
                neon << unit;
        if (!neon.isEmpty()) {
            // The comma stands inside the directive and the text is appended to an entry already
            // there. Without DELPHI_NEON the comma disappears along with the units and the clause
            // stays correct; as an entry of its own it would leave a comma behind.
            const QString condition = QStringLiteral(" {$IFDEF DELPHI_NEON}, ") + neon.join(QStringLiteral(", ")) + QStringLiteral("{$ENDIF}");
            const int pz = int(FIntfUses.indexOf(QStringLiteral("PzClasses")));
            // Joined to the PzClasses entry when that was added in this call, and otherwise to the
            // last entry. A missing PzClasses gives -1, which is below any position.
            if (pz >= before)
                FIntfUses[pz] += condition;
            else if (!FIntfUses.isEmpty())
                FIntfUses.last() += condition;
        }
    }
    // Comes after the Neon units, which have to be attached before further entries follow.
    AddUnit(FIntfUses, QStringLiteral("Classes"));
    if (full) {
        AddUnit(FIntfUses, QStringLiteral("PzPersaPersistence"));
        AddUnit(FIntfUses, QStringLiteral("PzPersaAttributes"));
    }
    if (selection)
        AddUnit(FIntfUses, QStringLiteral("PzPersaFilter"));
}

// Turns the fixed values of a class into constants. It applies to a unit that is not a master and
// holds one class, so a child unit shared by several classes gets none.
void TUnitRun::AddClassConstants()
{
    const TPzPOClasses& classes = *M.Classes();
    if (M.isMasterClass() || classes.Count() != 1)
        return;
    const TPzPOClass& c = *classes.Items(0);
    const TStringList& lines = *c.ConstValueLines();
    QSet<QString> seen;
    for (int i = 0; i < lines.Count(); ++i) {
        const QString line = lines[i];
        // A line has the form value, bar, name. Without a bar it gives no constant and is passed
        // over.
        const int bar = int(line.indexOf(u'|'));
        if (bar < 0)
            continue;
        const QString value = line.left(bar);
        QString name = line.mid(bar + 1);
        // Text after a second bar is dropped: "1|Open|x" has the value "1" and the name "Open".
        const int next = int(name.indexOf(u'|'));
        if (next >= 0)
            name = name.left(next);
        // A constant's name keeps only what an identifier may hold.
        QString ident;
        for (const QChar ch : MakeValidIdentifier(name, u'_'))
            if ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9') || ch == u'_')
                ident += ch;
        // The part of the class name from position 7 on stands in front, followed by an
        // underscore. That underscore also guarantees a first character for the test on the next
        // line.
        QString constName = CopyFromPos(c.POClassName(), 7) + u'_' + ident;
        if (constName[0].isDigit())
            constName.prepend(u'_');
        // Compared without case, so "Open" and "OPEN" meet here. Values that differ just in
        // characters removed above meet as well, and the compiler would refuse the second
        // constant.
        if (seen.contains(LowerCase(constName)))
            Refuse(ClassWhere(c), QStringLiteral("the constant %1 is named twice in its fixed values").arg(constName));
        seen.insert(LowerCase(constName));
        FIntfConsts << constName + QStringLiteral(" = ") + PascalLiteral(value) + u';';
    }
}

// Adds the descendant of one class to the maker of its child unit and creates that maker at the
// first need. Classes that name the same child unit share it.
void TUnitRun::AddChildClass(const TPzPOClass& c)
{
    const QString unitName = c.ChildUnitName();
    TPzUnitMaker* child = nullptr;
    for (const auto& existing : Children)
        if (SameText(existing->OutUnitName(), unitName))
            child = existing.get();
    // The new maker takes over this run's lists as they stand, so the framework units must have
    // been added by then. The constants and resource strings go along too.
    if (!child) {
        auto made = std::make_unique<TPzUnitMaker>(nullptr, M.Support64Bit());
        made->SetOutUnitName(unitName);
        made->SetPathName(M.PathName());
        // The model unit comes first, as the child class derives from a class declared there. It
        // shares its line with the first entry, so that line holds several names, which
        // UnitNamesOf separates.
        made->InterfaceUses()->SetText(FIntfUses.isEmpty() ? M.OutUnitName()
                                                           : M.OutUnitName() + QStringLiteral(", ") + FIntfUses.join(u'\n'));
        made->InterfaceConsts()->SetText(FIntfConsts.join(u'\n'));
        made->ImplementationUses()->SetText(FImplUses.join(u'\n'));
        made->ResourceStrings()->SetText(FResStrings.join(u'\n'));
        child = made.get();
        Children.push_back(std::move(made));
    }
    // The child gets no attributes. It inherits them, and an empty list selects the short form in
    // the writers of declaration and implementation. The storage name and fixed values are handed
    // on.
    TPzPOClass* cc = child->Classes()->Add();
    cc->SetPOClassName(InsertChildPrefix(c.POClassName(), M.ChildPrefix()));
    cc->SetBaseClass(c.POClassName());
    cc->SetStorageName(c.StorageName());
    cc->SetConstValues(c.ConstValues());
}

// Writes one entry to a line with the comma in front and the semicolon on a line of its own. An
// entry that ends in a directive or holds several units then needs no special handling.
void TUnitRun::WriteUsesClause(const QStringList& list)
{
    ML(QStringLiteral("uses"));
    for (int i = 0; i < list.size(); ++i)
        ML(FIndent + (i == 0 ? QString() : QStringLiteral(", ")) + list[i]);
    ML(FIndent + u';');
}

// Writes the class with its metadata comment first, then the fields, then the private, protected,
// public and published sections. Methods that a class does not need come back empty and leave no
// line.
void TUnitRun::WriteClassDeclaration(const TPzPOClass& c)
{
    const QString member = FIndent + FIndent;
    // An empty text becomes a line of blanks alone, which ML drops as well.
    auto memberLine = [&](const QString& text) { ML(member + text); };
    // Wraps a Neon attribute in its condition, since compilers without Neon do not know it. It
    // must be followed directly by the member it belongs to, because a Pascal attribute applies to
    // the next declaration.
    auto neonLine = [&](const QString& text) {
        if (text.isEmpty())
            return;
        memberLine(QStringLiteral("{$IFDEF DELPHI_NEON}"));
        memberLine(text);
        memberLine(QStringLiteral("{$ENDIF}"));
    };
    ML(FIndent + c.POClassName() + QStringLiteral(" = class(") + c.BaseClass() + u')');

    QString comment = FIndent + QStringLiteral("{POMETADATA");
    if (!c.StorageName().isEmpty())
        comment += QStringLiteral(" stored ") + u'\'' + ReplaceAllOccurrences(c.StorageName(), QStringLiteral("'"), QStringLiteral("''"))
                   + QStringLiteral("';");
    // Equal to the comment so far when the class has no storage name. The first attribute then
    // shares the line of the tag; the others, and the first one after a storage name, start a line
    // of their own.
    const QString tagOnly = FIndent + QStringLiteral("{POMETADATA");
    const TPzPOAttributes& list = *c.AttributeList();
    for (int i = 0; i < list.Count(); ++i) {
        const QString line = GetMetadataLine(*list.Items(i), M.ChildPrefix());
        if (Trim(line).isEmpty())
            continue;
        if (comment == tagOnly)
            comment += u' ' + line;
        else
            comment += QStringLiteral("\r\n") + member + line;
    }
    // The comment goes out as one text with line breaks inside. It is never blank, because the tag
    // is there even without content.
    ML(comment + QStringLiteral(" }"));

    // Short form for a class without attributes, such as a generated child: it adds its typed
    // Retrieve and inherits the rest.
    if (list.Count() == 0) {
        if (M.Support64Bit())
            ML(QStringLiteral("  public"));
        memberLine(GetClassMethod(TPOClassMethod::Retrieve, c, false));
        ML(QStringLiteral("  end;"));
        return;
    }
    for (int i = 0; i < list.Count(); ++i) {
        const TPzPOAttribute& a = *list.Items(i);
        if (M.NeonSupport() && a.isObjectAttribute() && !a.AttributeNoSerialize() && !a.AttributeInherited())
            neonLine(a.GetNeonFieldAttribute());
        memberLine(a.GetFieldDeclaration());
    }
    ML(QStringLiteral("  private"));
    // The getters come with their counts here, and the setters follow in a loop of their own.
    for (int i = 0; i < list.Count(); ++i) {
        memberLine(list.Items(i)->GetMethod(TAttributeMethod::amReadMethod, false));
        if (list.Items(i)->isContainer())
            memberLine(list.Items(i)->GetMethod(TAttributeMethod::amReadCountMethod, false));
    }
    for (int i = 0; i < list.Count(); ++i)
        memberLine(list.Items(i)->GetMethod(TAttributeMethod::amWriteMethod, false));
    ML(QStringLiteral("  protected"));
    for (TPOClassMethod m : {TPOClassMethod::BeforeCreateAttributes, TPOClassMethod::BeforeDispose, TPOClassMethod::AfterAssign,
                             TPOClassMethod::AfterCreateAttributes, TPOClassMethod::CheckValues,
                             TPOClassMethod::BeforeContentChange, TPOClassMethod::AfterContentChange,
                             TPOClassMethod::GetReferenceToMaster})
        memberLine(GetClassMethod(m, c, false));
    ML(QStringLiteral("  public"));
    for (TPOClassMethod m :
         {TPOClassMethod::Retrieve, TPOClassMethod::ReferenceToMasterCount, TPOClassMethod::GetReferenceToMasterName,
          TPOClassMethod::DetailReferencesCount, TPOClassMethod::ContainerCount, TPOClassMethod::GetDetailReference,
          TPOClassMethod::GetDetailContainer, TPOClassMethod::GetClassDescription, TPOClassMethod::GetPropHelpContext,
          TPOClassMethod::GetDisplayLabel, TPOClassMethod::GetEditCaption, TPOClassMethod::GetColumnTitle,
          TPOClassMethod::GetIDSize, TPOClassMethod::isDictionarySystemClass, TPOClassMethod::GetAttribute,
          TPOClassMethod::HasMultiLanguageAttributes, TPOClassMethod::HasDescriptionLocalized})
        memberLine(GetClassMethod(m, c, false));
    bool containers = false;
    for (int i = 0; i < list.Count(); ++i)
        containers = containers || list.Items(i)->isContainer();
    // Written method by method across the attributes: first the Add methods, then the Clear
    // methods, and so on. The indexed properties stand in the public section because Pascal cannot
    // publish array properties.
    if (containers) {
        for (TAttributeMethod m : {TAttributeMethod::amAddMethod, TAttributeMethod::amClearMethod, TAttributeMethod::amDeleteMethod,
                                   TAttributeMethod::amIndexOfMethod, TAttributeMethod::amInsertMethod,
                                   TAttributeMethod::amRemoveMethod})
            for (int i = 0; i < list.Count(); ++i)
                memberLine(list.Items(i)->GetMethod(m, false));
        for (int i = 0; i < list.Count(); ++i) {
            memberLine(list.Items(i)->GetIndexedPropertyDeclaration());
            memberLine(list.Items(i)->GetCountPropertyDeclaration());
        }
    }
    ML(QStringLiteral("  published"));
    for (int i = 0; i < list.Count(); ++i) {
        const TPzPOAttribute& a = *list.Items(i);
        // Containers have been declared above, and the parent has already published the inherited
        // properties.
        if (a.isContainer() || a.AttributeInherited())
            continue;
        if (M.NeonSupport()) {
            const TPOAttributeType t = a.AttributeType();
            QString attr;
            // The first match decides. An object reference is ignored here even when it is
            // serialized, because the attribute on its field does that and the property would
            // write it a second time. A JSON name alone matters just when no attribute is set for
            // the kind; otherwise it is included in that one.
            if (a.AttributeNoSerialize() || a.isLookup())
                attr = QStringLiteral("[NeonIgnore]");
            else if (IsTextKind(t) && !M.NeonAttributeString().isEmpty())
                attr = a.GetNeonPropertyAttribute(M.NeonAttributeString());
            else if ((t == TPOAttributeType::atInteger || t == TPOAttributeType::atFloat || t == TPOAttributeType::atCurrency)
                     && !M.NeonAttributeNumber().isEmpty())
                attr = a.GetNeonPropertyAttribute(M.NeonAttributeNumber());
            else if (t == TPOAttributeType::atDateTime && !M.NeonAttributeDate().isEmpty())
                attr = a.GetNeonPropertyAttribute(M.NeonAttributeDate());
            else if (!a.AttributeJSONName().isEmpty())
                attr = a.GetNeonPropertyAttribute(QString());
            neonLine(attr);
        }
        memberLine(a.GetPropertyDeclaration());
    }
    ML(QStringLiteral("  end;"));
}

// Writes the bodies in an order of its own, which Pascal permits once the class is declared.
// Methods in the declaration and here must match one for one, so a new method has to be added to
// both lists.
void TUnitRun::WriteClassImplementation(const TPzPOClass& c)
{
    const TPzPOAttributes& list = *c.AttributeList();
    // Counterpart of the short form in WriteClassDeclaration. Retrieve is tested so that an empty
    // one leaves no blank line behind.
    if (list.Count() == 0) {
        ML(QStringLiteral("{ ") + c.POClassName() + u'}');
        MB();
        const QString retrieve = GetClassMethod(TPOClassMethod::Retrieve, c, true);
        if (!retrieve.isEmpty()) {
            ML(retrieve);
            MB();
        }
        return;
    }
    ML(QStringLiteral("{ ") + c.POClassName() + QStringLiteral(" }"));
    for (TPOClassMethod m :
         {TPOClassMethod::DetailReferencesCount, TPOClassMethod::ContainerCount, TPOClassMethod::GetDetailReference,
          TPOClassMethod::GetDetailContainer, TPOClassMethod::GetClassDescription, TPOClassMethod::GetPropHelpContext,
          TPOClassMethod::GetDisplayLabel, TPOClassMethod::GetEditCaption, TPOClassMethod::GetColumnTitle,
          TPOClassMethod::GetIDSize, TPOClassMethod::isDictionarySystemClass, TPOClassMethod::GetAttribute,
          TPOClassMethod::HasMultiLanguageAttributes, TPOClassMethod::HasDescriptionLocalized,
          TPOClassMethod::BeforeCreateAttributes, TPOClassMethod::BeforeDispose, TPOClassMethod::AfterAssign,
          TPOClassMethod::AfterCreateAttributes, TPOClassMethod::CheckValues, TPOClassMethod::BeforeContentChange,
          TPOClassMethod::AfterContentChange, TPOClassMethod::GetReferenceToMaster, TPOClassMethod::Retrieve,
          TPOClassMethod::ReferenceToMasterCount, TPOClassMethod::GetReferenceToMasterName})
        ML(GetClassMethod(m, c, true));
    for (TAttributeMethod m : {TAttributeMethod::amAddMethod, TAttributeMethod::amClearMethod, TAttributeMethod::amDeleteMethod})
        for (int i = 0; i < list.Count(); ++i)
            ML(list.Items(i)->GetMethod(m, true));
    // Getter and count of one attribute stand together, unlike the methods around them, which are
    // grouped by kind.
    for (int i = 0; i < list.Count(); ++i) {
        ML(list.Items(i)->GetMethod(TAttributeMethod::amReadMethod, true));
        ML(list.Items(i)->GetMethod(TAttributeMethod::amReadCountMethod, true));
    }
    for (TAttributeMethod m : {TAttributeMethod::amIndexOfMethod, TAttributeMethod::amInsertMethod, TAttributeMethod::amRemoveMethod})
        for (int i = 0; i < list.Count(); ++i)
            ML(list.Items(i)->GetMethod(m, true));
    for (int i = 0; i < list.Count(); ++i)
        ML(list.Items(i)->GetMethod(TAttributeMethod::amWriteMethod, true));
}

// Puts the captions in the interface of the resources unit. Without a multi-language unit they are
// resourcestrings holding the first text alone; with one they are functions that pick the language
// at run time, and the generated model refers to them by the same identifiers either way.
void TUnitRun::WriteResourcesInterface()
{
    if (M.AppMultiLanguageUnit().isEmpty()) {
        // The user's own resource strings come first. Collecting both in one list shows whether
        // there is anything to write, as a resourcestring heading without entries is not valid
        // Pascal.
        QStringList work = FResStrings;
        for (const TCaption& caption : FCaptions)
            work << caption.Identifier + QStringLiteral(" = ") + PascalLiteral(caption.Text1) + u';';
        if (!work.isEmpty()) {
            CL(QStringLiteral("resourcestring"));
            for (const QString& line : work)
                CL(QStringLiteral("  ") + line);
        }
        return;
    }
    if (!FResStrings.isEmpty()) {
        CL(QStringLiteral("resourcestring"));
        for (const QString& line : FResStrings)
            CL(QStringLiteral("  ") + line);
    }
    for (const TCaption& caption : FCaptions)
        CL(QStringLiteral("  function ") + caption.Identifier + QStringLiteral(" : string;"));
}

// Words the function behind one caption. For Qty in TOrder it is ORDER_QTY, which asks for the
// message 'Qty.DisplayLabel' of 'TOrder' and passes both texts along.
QString TUnitRun::CaptionFunction(const TCaption& caption) const
{
    // The texts are trimmed where the caption line would be.
    QString first = TrimLeft(caption.Text1);
    QString second = TrimRight(caption.Text2);
    QString messageId = QStringLiteral("_Class_description");
    if (caption.Attribute) {
        messageId = caption.Attribute->AttributeName() + u'.' + DescPropertyName(caption.Kind);
        // The caption of a translation field is followed by the name of its language, so the
        // fields of one master can be told apart on screen. The first index of LanguageNames is
        // the language the name is written in, the second the language that is named.
        if (caption.Attribute->AttributeTranslate() == TAttributeTranslate::atTranslateField) {
            const int lang = int(caption.Attribute->AttributeTrxLang());
            const QString italian = QString::fromUtf8(LanguageNames[int(TAppLanguage::mlItalian)][lang]);
            const QString english = QString::fromUtf8(LanguageNames[int(TAppLanguage::mlEnglish)][lang]);
            const bool italianFirst = M.AppDefaultLanguage() == TAppLanguage::mlItalian;
            first += QStringLiteral(" (") + (italianFirst ? italian : english) + u')';
            second += QStringLiteral(" (") + (italianFirst ? english : italian) + u')';
        }
    }
    const bool italianFirst = M.AppDefaultLanguage() == TAppLanguage::mlItalian;
    // The first text is in the default language, but the generated call expects Italian and then
    // English. With Italian as the default the order stays; with another default the first text is
    // taken as the English one and the two change places.
    const QString italianText = italianFirst ? first : second;
    const QString englishText = italianFirst ? second : first;
    return QStringLiteral("  function ") + caption.Identifier + QStringLiteral(" : string; begin Result := GetMsgMultiLanguage")
           + M.MsgMultilangSuffix() + u'(' + PascalLiteral(caption.Class->POClassName()) + u',' + PascalLiteral(messageId) + u','
           + PascalLiteral(italianText) + u',' + PascalLiteral(englishText) + QStringLiteral("); end;");
}

void TUnitRun::WriteResourcesImplementation()
{
    // The same condition under which Build declares RegisterMessages in the interface, so that the
    // declaration and the body appear together.
    if (M.AppMultiLanguageUnit().isEmpty() || FCaptions.isEmpty())
        return;
    CL(QStringLiteral("uses ") + M.AppMultiLanguageUnit() + u';');
    for (const TCaption& caption : FCaptions)
        CL(CaptionFunction(caption));
    CL(QStringLiteral("  procedure RegisterMessages;"));
    CL(QStringLiteral("  begin"));
    const TPzPOClasses& classes = *M.Classes();
    for (int i = 0; i < classes.Count(); ++i) {
        const QString name = classes.Items(i)->POClassName();
        CL(QStringLiteral("    StartMessagesRegistration(") + PascalLiteral(name) + QStringLiteral(");"));
        CL(QStringLiteral("    Try"));
        // The generated procedure calls each caption function and drops its result. The call
        // itself makes the message known, between the start and the end of the registration for
        // its class.
        for (const TCaption& caption : FCaptions)
            if (SameText(caption.Class->POClassName(), name))
                CL(QStringLiteral("      ") + caption.Identifier + u';');
        CL(QStringLiteral("    Finally"));
        CL(QStringLiteral("      EndMessagesRegistration(") + PascalLiteral(name) + QStringLiteral(");"));
        CL(QStringLiteral("    End;"));
    }
    CL(QStringLiteral("  end;"));
}

// Builds the texts in memory and writes no file. The steps append to the run's strings and lists,
// so a run is built once. Several steps depend on the one before: the checks give the order and
// the captions, and the units must be complete before the uses clause and the children take them.
void TUnitRun::Build()
{
    Check();
    const TPzPOClasses& classes = *M.Classes();
    const bool master = M.isMasterClass();
    const bool italian = GetCurrentLanguage() == TAppLanguage::mlItalian;
    // Two slashes and 68 stars make 70 characters, the width to which the lines of the box are
    // filled.
    const QString stars = QStringLiteral("//") + QString(68, u'*');
    auto box = [&](const QStringList& lines, auto write) {
        write(stars);
        for (int i = 0; i < lines.size(); ++i)
            write(lines[i].leftJustified(italian && i == 1 ? 69 : 70, u' '));
        write(stars);
    };
    const QString line3 = QStringLiteral("//");
    const QString secondLine = italian ? QStringLiteral("// da Tavorin con l'uso del componente PzUnitMaker.")
                                       : QStringLiteral("// by Tavorin with the component PzUnitMaker.");
    const QString fourthLine = italian ? QStringLiteral("// NON MODIFICARE MAI MANUALMENTE QUESTA UNIT!")
                                       : QStringLiteral("// NEVER MODIFY THIS UNIT BY HAND!");
    auto model = [this](const QString& s) { ML(s); };
    auto consts = [this](const QString& s) { CL(s); };

    ML(QStringLiteral("unit ") + M.OutUnitName() + u';');
    MB();
    if (master) {
        box({italian ? QStringLiteral("// Unit di Modello delle classi PersaObject generata automaticamente")
                     : QStringLiteral("// Model Unit for PersaObjects classes automatically generated"),
             secondLine, line3, fourthLine},
            model);
        if (M.NeonSupport()) {
            // Other compilers know neither the constant nor the warnings.
            ML(QStringLiteral("{$IFDEF DELPHI_NEON}"));
            ML(QStringLiteral("{$IF CompilerVersion > 32}"));
            ML(QStringLiteral("{$WARN UNKNOWN_CUSTOM_ATTRIBUTE OFF}"));
            ML(QStringLiteral("{$ENDIF}"));
            ML(QStringLiteral("{$WARN UNSUPPORTED_CONSTRUCT OFF}"));
            ML(QStringLiteral("{$ENDIF}"));
        }
        MB();
        CL(QStringLiteral("unit ") + M.UnitConstsName() + u';');
        box({italian ? QStringLiteral("// Unit di risorse delle classi PersaObject generata automaticamente")
                     : QStringLiteral("// Resources Unit for PersaObjects classes automatically generated"),
             secondLine, line3, fourthLine},
            consts);
        CB();
        CL(QStringLiteral("interface"));
        CB();
    }
    ML(QStringLiteral("interface"));
    MB();
    ML(QStringLiteral("{$I CVFLib.inc}"));
    MB();
    // Has to come before the clause is written and before the loop below hands the list to the
    // child makers.
    AddNeededUnits();
    if (!FIntfUses.isEmpty())
        WriteUsesClause(FIntfUses);
    MB();
    WriteResourcesInterface();
    // Adds to the list tested on the next line, so a unit can have a Const section even when the
    // user gave no constants.
    AddClassConstants();
    if (!FIntfConsts.isEmpty()) {
        ML(QStringLiteral("Const"));
        for (const QString& line : FIntfConsts)
            ML(FIndent + line);
    }
    if (classes.Count() > 0)
        ML(QStringLiteral("type"));
    // Announces the classes before the first full declaration, so they can refer to each other in
    // either direction. A base class is not helped by this, as it must be fully declared first;
    // hence the second loop in FOrder.
    for (int i = 0; i < classes.Count(); ++i) {
        ML(FIndent + classes.Items(i)->POClassName() + QStringLiteral(" = class;"));
        if (master && !classes.Items(i)->ChildUnitPrefix().isEmpty())
            AddChildClass(*classes.Items(i));
    }
    MB();
    for (const TPzPOClass* c : FOrder)
        WriteClassDeclaration(*c);
    MB();
    ML(QStringLiteral("implementation"));
    MB();
    CB();
    // Announces the procedure that WriteResourcesImplementation defines below, so that other units
    // can call it.
    if (master && !M.AppMultiLanguageUnit().isEmpty() && !FCaptions.isEmpty())
        CL(QStringLiteral("  procedure RegisterMessages;"));
    CL(QStringLiteral("implementation"));
    CB();
    WriteResourcesImplementation();
    // The generated bodies use Format from SysUtils and GetStrProp and SetStrProp from TypInfo. A
    // unit already named in the interface is not repeated.
    for (const QString& unit : {QStringLiteral("SysUtils"), QStringLiteral("TypInfo"), QStringLiteral("PzMultiLanguage")})
        AddUnit(FImplUses, unit);
    // The caption identifiers used in the bodies are declared there.
    if (master)
        AddUnit(FImplUses, M.UnitConstsName());
    WriteUsesClause(FImplUses);
    MB();
    FIndent.clear();
    for (int i = 0; i < classes.Count(); ++i)
        WriteClassImplementation(*classes.Items(i));
    ML(QStringLiteral("initialization"));
    FIndent = QStringLiteral("  ");
    // A master unit sets the prefix by which its child classes are known. Another unit registers
    // its classes instead, so that they can be found by name.
    if (master)
        ML(FIndent + QStringLiteral("PzPersaPersistence.POClassPrefix := ") + PascalLiteral(M.ChildPrefix()) + u';');
    else if (classes.Count() > 0) {
        ML(FIndent + QStringLiteral("PersaRegisterClasses(["));
        // The last entry takes no comma, which a Pascal list does not allow before its closing
        // bracket.
        for (int i = 0; i < classes.Count(); ++i)
            ML(FIndent + FIndent + classes.Items(i)->POClassName() + (i + 1 < classes.Count() ? QStringLiteral(",") : QString()));
        ML(FIndent + QStringLiteral("]);"));
    }
    ML(QStringLiteral("end."));
    CL(QStringLiteral("end."));

    const QString unitWhere = QStringLiteral("Unit \"%1\"").arg(M.OutUnitName());
    // Covers the text that the program has added to the checked values. After this the encoding in
    // Write cannot meet a character it has no code for.
    if (!IsCp1252Encodable(FModel) || !IsCp1252Encodable(FConsts))
        Refuse(unitWhere, QStringLiteral("the text holds a character outside code page 1252"));
    // A child unit's faults refuse the whole run before anything is written.
    for (const auto& child : Children) {
        auto childRun = std::make_unique<TUnitRun>(*child);
        // A child is checked and built by the same steps as its parent, with its own copies of the
        // lists.
        childRun->Build();
        FChildRuns.push_back(std::move(childRun));
    }
}

// An existing child unit is kept, since it is the place for hand-written code. The file is looked
// for at the moment of writing.
void TUnitRun::WriteChildren(QStringList& written) const
{
    for (const auto& child : FChildRuns)
        if (!FileExists(child->M.GetUnitFileName()))
            child->Write(written);
}

// Saves what Build has prepared and must follow it. A name is added to the list after its save has
// succeeded.
void TUnitRun::Write(QStringList& written) const
{
    const QByteArray model = EncodeCp1252(FModel);
    if (!M.isMasterClass()) {
        SaveUnitFile(M.GetUnitFileName(), model);
        written << M.GetUnitFileName();
        return;
    }
    // The resources unit is committed inside the model unit's save: a file
    // that cannot be created leaves both old files as they were.
    const QByteArray consts = EncodeCp1252(FConsts);
    // The model's bytes are written first, then the resources unit is saved as a whole, and then
    // the model takes the place of its old file. An error in the inner save passes through and
    // stops the outer one before that last step.
    SaveUnitFile(M.GetUnitFileName(), model, [&] { SaveUnitFile(M.GetConstsFileName(), consts); });
    written << M.GetUnitFileName() << M.GetConstsFileName();
}

const TClassInfo& TPzUnitMaker::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzUnitMaker>("TPzUnitMaker").Parent<TComponent>());
    return info;
}

// This form does not tell whether 64-bit support is wanted, so it refuses and points to
// CreateMaker.
TPzUnitMaker::TPzUnitMaker(TComponent* owner) : TComponent(owner)
{
    throw Exception(QStringLiteral("use TPzUnitMaker.CreateMaker constructor"));
}

TPzUnitMaker::TPzUnitMaker(TComponent* owner, bool support64Bit)
    : TComponent(owner),
      FInterfaceUses(std::make_unique<TStringList>()),
      FInterfaceConsts(std::make_unique<TStringList>()),
      FImplementationUses(std::make_unique<TStringList>()),
      FResourceStrings(std::make_unique<TStringList>()),
      FClasses(std::make_unique<TPzPOClasses>(this)),
      FSupport64Bit(support64Bit)
{
}

// Returns a maker with empty lists. It still needs a unit name before CreateUnit or CheckUnit
// accepts it.
TPzUnitMaker* TPzUnitMaker::CreateMaker(TComponent* owner, bool support64Bit)
{
    return new TPzUnitMaker(owner, support64Bit);
}

TPzUnitMaker::~TPzUnitMaker()
{
    // The classes go first, while the maker's other members still exist, because they can reach it
    // through Maker().
    FClasses.reset();
}

// Cuts at the first ".pas" in either letter case, because GetUnitFileName adds the extension
// itself: "Orders.PAS" becomes "Orders". What follows the extension is dropped too.
void TPzUnitMaker::SetOutUnitName(const QString& value)
{
    const int pos = int(value.indexOf(QStringLiteral(".PAS"), 0, Qt::CaseInsensitive));
    FOutUnitName = pos >= 0 ? value.left(pos) : value;
}

// Takes ownership of the list. The comparison is needed, as resetting the pointer to the list it
// already holds would delete that list and keep its address.
void TPzUnitMaker::SetClasses(TPzPOClasses* value)
{
    if (value != FClasses.get())
        FClasses.reset(value);
}

QString TPzUnitMaker::GetUnitFileName() const
{
    return JoinPath(FPathName, FOutUnitName + QStringLiteral(".pas"));
}

// The resources unit lies beside the model unit, in the same folder and under the name that the
// model's uses clause states.
QString TPzUnitMaker::GetConstsFileName() const
{
    return JoinPath(FPathName, UnitConstsName() + QStringLiteral(".pas"));
}

void TPzUnitMaker::CheckOutUnitName() const
{
    if (FOutUnitName.isEmpty())
        throw EComponentError(QStringLiteral("UnitName mancante"));
}

// Generates the unit and its children. Failures arrive as exceptions.
void TPzUnitMaker::CreateUnit(bool OverWrite, bool StorageNameForBaseClasses)
{
    // Cleared before the early return, so an empty list afterwards means that this call wrote
    // nothing.
    FWrittenFiles.clear();
    CheckOutUnitName();
    // An existing model unit ends the call altogether: the child units are then not written
    // either, even where their files are missing.
    if (!OverWrite && FileExists(GetUnitFileName()))
        return;
    // The child generators' runs are those of CreateUnit(False, ...): each
    // writes its unit only while the file does not exist. The storage-name
    // switch changes nothing in the written text.
    TUnitRun run(*this);
    run.Build();
    // The names go straight into the member list. If a child unit fails later, the files saved
    // before it are still listed.
    run.Write(FWrittenFiles);
    run.WriteChildren(FWrittenFiles);
}

// Goes through the whole build, children included, and throws the text away. It thus reports the
// faults of the description that would stop CreateUnit, but not those of the file system.
void TPzUnitMaker::CheckUnit()
{
    CheckOutUnitName();
    TUnitRun run(*this);
    run.Build();
}

// Tests a single name without dots. An empty result means that the name can be used; otherwise it
// is the reason in words.
QString UnitNameFault(const QString& name)
{
    return NameFault(name, false);
}

// Empties the description for a new unit and keeps the list objects themselves, so pointers to
// them stay valid. The default language returns to English and Neon support is switched off.
void TPzUnitMaker::ClearAll()
{
    FOutUnitName.clear();
    FPathName.clear();
    FChildPrefix.clear();
    FAppMultiLanguageUnit.clear();
    FMsgMultilangSuffix.clear();
    FInterfaceUses->Clear();
    FInterfaceConsts->Clear();
    FImplementationUses->Clear();
    FResourceStrings->Clear();
    FClasses->Clear();
    FAppDefaultLanguage = TAppLanguage::mlEnglish;
    FNeonSupport = false;
}

// Makes the three classes known to the streaming registry by name. The two collection classes are
// not registered, because a class makes its own attribute list and the maker its own class list.
void RegisterUnitgenClasses()
{
    RegisterClass(TPzPOAttribute::ClassInfo());
    RegisterClass(TPzPOClass::ClassInfo());
    RegisterClass(TPzUnitMaker::ClassInfo());
}
