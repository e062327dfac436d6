/*
 * Parses the type part of a persistent attribute's declaration, such as "String(20)" or
 * "Parts(TItem) stored 'ITEMS'", into attribute metadata. A registry maps type names to shared
 * processor objects: PersaCodeFindTypeProcessor delivers one, and its Read walks the parenthesised
 * arguments and, for object and container types, the options behind them. Each processor keeps the
 * reader and metadata of the current Read in its fields, so it can serve one Read at a time. The
 * registry must be created before lookups, which PersaCodeStartup does on its first call. Two
 * tables translate between attribute types and value type names.
 */
#include "PersaCodeAttribute.h"

#include "Exceptions.h"
#include "Numbers.h"
#include "StringList.h"
#include "Strings.h"

#include <array>

// Null until PersaCodeCreateTypeProcessors has run and again after PersaCodeDestroyTypeProcessors,
// which deletes both the entries and the list.
TStringList* PersaCodeTypeProcessors = nullptr;

namespace {

// Number of PersaCodeStartup calls not yet matched by PersaCodeShutdown.
int startupCount = 0;

// A letter or underscore, then letters, digits and underscores.
bool IsValidIdent(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        const bool letter = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || ch == u'_';
        const bool digit = ch >= u'0' && ch <= u'9';
        if (!(letter || (i > 0 && digit)))
            return false;
    }
    return true;
}

// A quoted token without its quotes, doubled quotes made single; any other
// token unchanged.
QString Unquoted(const QString& token)
{
    // A token of one character cannot hold an opening and a closing quote, so it is returned as it
    // is.
    if (token.size() < 2 || (token[0] != u'\'' && token[0] != u'"'))
        return token;
    TPersaCodeReader reader(token);
    return reader.ReadStringValue();
}

// True when a quoted literal follows (after spaces); nothing is consumed
// but the spaces.
bool AtStringLiteral(TPersaCodeReader* reader)
{
    reader->SkipSpace();
    return !reader->Eof() && reader->IsQuoteChar(reader->NextChar());
}

// Value type names by attribute type.
constexpr std::array<const char*, 17> PropTypeNames = {
    "",          // atUnknown
    "Integer",   // atInteger
    "Double",    // atFloat
    "Currency",  // atCurrency
    "Boolean",   // atBoolean
    "string",    // atString
    "TDateTime", // atDateTime
    "string",    // atBlob
    "string",    // atMemo
    "string",    // atGraphic
    "",          // atPart
    "",          // atReference
    "",          // atParts
    "",          // atReferences
    "TDate",     // atDate
    "TTime",     // atTime
    "",          // atEnum
};

// The reverse table: only the first type of each value type name.
constexpr std::array<const char*, 17> PropTypeNameLookup = {
    "", "Integer", "Double", "Currency", "Boolean", "string", "TDateTime", "", "", "", "", "", "", "", "TDate", "TTime", "",
};

} // namespace

// ---- TTypeProcessor ------------------------------------------------------------------

TAVORIN_DEFINE_CLASS_INFO(TTypeProcessor, TObject)
TAVORIN_DEFINE_CLASS_INFO(TSimpleTypeProcessor, TTypeProcessor)
TAVORIN_DEFINE_CLASS_INFO(TFloatTypeProcessor, TSimpleTypeProcessor)
TAVORIN_DEFINE_CLASS_INFO(TCurrencyTypeProcessor, TSimpleTypeProcessor)
TAVORIN_DEFINE_CLASS_INFO(TStringTypeProcessor, TSimpleTypeProcessor)
TAVORIN_DEFINE_CLASS_INFO(TDateTimeTypeProcessor, TSimpleTypeProcessor)
TAVORIN_DEFINE_CLASS_INFO(TEnumTypeProcessor, TSimpleTypeProcessor)
TAVORIN_DEFINE_CLASS_INFO(TComplexTypeProcessor, TTypeProcessor)
TAVORIN_DEFINE_CLASS_INFO(TObjectTypeProcessor, TComplexTypeProcessor)
TAVORIN_DEFINE_CLASS_INFO(TPartTypeProcessor, TObjectTypeProcessor)
TAVORIN_DEFINE_CLASS_INFO(TContainerTypeProcessor, TComplexTypeProcessor)

TTypeProcessor::~TTypeProcessor() = default;

// Both pointers are borrowed and stay in the fields after the call; the reader must stand directly
// at the "(" if there is one, as Process does not skip blanks before it.
void TTypeProcessor::Read(TPersaCodeReader* reader, TPersaAttributeMetadata* metadata)
{
    FReader = reader;
    FMetadata = metadata;
    Process();
}

// The base knows no options. False tells ProcessOptions to give the word back to the reader.
bool TTypeProcessor::ProcessOption(const QString& option)
{
    Q_UNUSED(option);
    return false;
}

// Hands each argument to ProcessArgument with its index, counted from 1. "(20)" gives (1, "20"),
// "()" gives (1, "") and a missing list gives (0, ""), so a type can tell an empty list from none.
// For "(a,)" the calls are (1, "a") and (2, "").
void TTypeProcessor::Process()
{
    if (!FReader->Eof() && FReader->NextChar() == u'(') {
        FReader->ReadChar();
        int count = 0;
        for (;;) {
            const QString token = FReader->Finished() ? QString() : FReader->ReadToken();
            // A list that the text ends in would lose its arguments unseen.
            if (token.isEmpty())
                FReader->ErrorExpected(QStringLiteral(")"), true);
            if (token == u')') {
                if (count == 0)
                    ProcessArgument(1, QString());
                break;
            }
            if (token == u',') {
                FReader->SkipSpace();
                // A trailing comma hands an empty value to the next index.
                if (!FReader->Eof() && FReader->NextChar() == u')')
                    ProcessArgument(count + 1, QString());
                continue;
            }
            ++count;
            ProcessArgument(count, token);
        }
        return;
    }
    // Index 0 asks the type whether it may stand without a list. A type that may not leaves by an
    // exception, whatever its kind, and that is reported as a missing "(".
    try {
        ProcessArgument(0, QString());
    } catch (...) {
        FReader->ReadToken();
        Error(QStringLiteral("Expected '('"));
    }
}

// The default takes no arguments: index 0 passes and any higher index is refused. Derived classes
// handle the indexes they know and pass the others on to here.
void TTypeProcessor::ProcessArgument(int index, const QString& value)
{
    Q_UNUSED(value);
    if (index > 0)
        Error(QStringLiteral("Too many arguments"));
}

// Reads options until a ";", the end of the text or a word that ProcessOption does not know. Words
// are lowered first, so ProcessOption can compare them directly.
void TTypeProcessor::ProcessOptions()
{
    while (!FReader->Finished()) {
        // Taken before the blanks, so that a refused word is given back together with everything
        // ProcessOption read after it.
        const TPersaTextPos saved = FReader->Position();
        FReader->SkipSpace();
        if (FReader->Eof() || FReader->NextChar() == u';')
            break;
        const QString token = FReader->ReadToken();
        if (token.isEmpty() || !ProcessOption(LowerCase(token))) {
            FReader->SetPosition(saved);
            break;
        }
    }
}

void TTypeProcessor::Error(const QString& msg)
{
    FReader->ErrorMessage(msg);
}

// ---- Simple types --------------------------------------------------------------------

void TStringTypeProcessor::ProcessArgument(int index, const QString& value)
{
    // Argument 1 is the size. Index 0 passes in the base, so "String" without a list leaves the
    // size in the metadata untouched.
    if (index != 1) {
        TSimpleTypeProcessor::ProcessArgument(index, value);
        return;
    }
    int size = 0;
    if (!TryStrToInt(value, size))
        Error(QStringLiteral("Expected size as integer"));
    FMetadata->SetSize(size);
}

// The optional argument is an edit mask, stored without its quotes: "DateTime('dd/mm')" sets
// dd/mm.
void TDateTimeTypeProcessor::ProcessArgument(int index, const QString& value)
{
    if (index != 1) {
        TSimpleTypeProcessor::ProcessArgument(index, value);
        return;
    }
    FMetadata->SetEditMask(Unquoted(value));
}

// Looks at argument 1 alone; a missing list and further arguments are passed over. A first
// argument that is no identifier goes to the base class.
void TEnumTypeProcessor::ProcessArgument(int index, const QString& value)
{
    if (index != 1)
        return;
    if (IsValidIdent(value))
        FMetadata->SetEnumName(value);
    else
        TSimpleTypeProcessor::ProcessArgument(index, value);
}

// ---- Complex types -------------------------------------------------------------------

void TComplexTypeProcessor::ProcessArgument(int index, const QString& value)
{
    // A class name is required. Abort leaves by an exception, which Process catches and turns into
    // "Expected '('".
    if (index == 0)
        Abort();
    if (index != 1) {
        TTypeProcessor::ProcessArgument(index, value);
        return;
    }
    // An empty list arrives as argument 1 with an empty value and fails here as well.
    if (!IsValidIdent(value))
        Error(QStringLiteral("Expected class name"));
    FMetadata->SetObjectClassName(value);
}

// The options stand behind the closing parenthesis, so they can be read only after the arguments.
void TObjectTypeProcessor::Process()
{
    TComplexTypeProcessor::Process();
    ProcessOptions();
}

// Reads the value that follows each known word. "external" and "foreignkeyfields" also switch the
// storage kind, while "stored" changes the name alone.
bool TObjectTypeProcessor::ProcessOption(const QString& option)
{
    if (option == u"stored") {
        FMetadata->SetStorageName(FReader->ReadStringValue());
    } else if (option == u"external") {
        // The line writer puts the external storage name after the keyword.
        FMetadata->SetStorageKind(TPersaStorageKind::skExternal);
        FMetadata->SetExternalStorageName(FReader->ReadStringValue());
    } else if (option == u"foreignkeyfields") {
        FMetadata->SetStorageKind(TPersaStorageKind::skForeignKeys);
        FMetadata->SetForeignKeyFields(FReader->ReadStringValue());
    } else {
        return false;
    }
    return true;
}

void TContainerTypeProcessor::Process()
{
    TComplexTypeProcessor::Process();
    ProcessOptions();
}

// Differs from the object types in knowing "default" and "virtual" and in having no
// "foreignkeyfields".
bool TContainerTypeProcessor::ProcessOption(const QString& option)
{
    if (option == u"stored") {
        FMetadata->SetStorageName(FReader->ReadStringValue());
    } else if (option == u"default") {
        // "default" followed by a quoted literal is not the flag of a default container. Returning
        // false makes ProcessOptions put the reader back before the word, so whoever reads next
        // finds it with its value.
        if (AtStringLiteral(FReader))
            return false;
        FMetadata->SetIsDefault(true);
    } else if (option == u"external") {
        FMetadata->SetStorageKind(TPersaStorageKind::skExternal);
        FMetadata->SetExternalStorageName(FReader->ReadStringValue());
    } else if (option == u"virtual") {
        FMetadata->SetStorageKind(TPersaStorageKind::skVirtual);
        FMetadata->SetExternalStorageName(FReader->ReadStringValue());
    } else {
        return false;
    }
    return true;
}

// ---- Registry ------------------------------------------------------------------------

void PersaCodeCreateTypeProcessors()
{
    // Calling again while the registry exists changes nothing, so processors handed out earlier
    // stay valid.
    if (PersaCodeTypeProcessors)
        return;
    auto* list = new TStringList;
    auto add = [list](const char* name, TTypeProcessor* processor) { list->AddObject(QString::fromLatin1(name), processor); };
    add("Boolean", new TSimpleTypeProcessor);
    add("Integer", new TSimpleTypeProcessor);
    add("Blob", new TSimpleTypeProcessor);
    add("Graphic", new TSimpleTypeProcessor);
    add("Float", new TFloatTypeProcessor);
    add("Currency", new TCurrencyTypeProcessor);
    add("String", new TStringTypeProcessor);
    // Memo shares the string processor class and so accepts a size too, but each name gets an
    // instance of its own.
    add("Memo", new TStringTypeProcessor);
    add("DateTime", new TDateTimeTypeProcessor);
    add("Date", new TDateTimeTypeProcessor);
    add("Time", new TDateTimeTypeProcessor);
    add("Part", new TPartTypeProcessor);
    add("Reference", new TObjectTypeProcessor);
    add("Parts", new TContainerTypeProcessor);
    add("References", new TContainerTypeProcessor);
    add("Enum", new TEnumTypeProcessor);
    // Published once it is complete, so a lookup cannot meet a half-filled list.
    PersaCodeTypeProcessors = list;
}

// The global is cleared before anything is deleted, so a lookup from here on gives nullptr instead
// of a dying processor. Does nothing when there is no registry.
void PersaCodeDestroyTypeProcessors()
{
    TStringList* list = PersaCodeTypeProcessors;
    if (!list)
        return;
    PersaCodeTypeProcessors = nullptr;
    for (int i = 0; i < list->Count(); ++i)
        delete list->Objects(i);
    delete list;
}

// Startups nest: after two of them the first shutdown keeps the registry and the second destroys
// it.
void PersaCodeStartup()
{
    if (startupCount++ == 0)
        PersaCodeCreateTypeProcessors();
}

void PersaCodeShutdown()
{
    // A shutdown without startup is ignored, which keeps the count from going below zero.
    if (startupCount == 0)
        return;
    if (--startupCount == 0)
        PersaCodeDestroyTypeProcessors();
}

// Compares names without regard to case. The processor returned still belongs to the registry and
// must not be freed; nullptr means an unknown name or no registry.
TTypeProcessor* PersaCodeFindTypeProcessor(const QString& name)
{
    if (!PersaCodeTypeProcessors)
        return nullptr;
    for (int i = 0; i < PersaCodeTypeProcessors->Count(); ++i)
        if (SameText(PersaCodeTypeProcessors->Strings(i), name))
            return static_cast<TTypeProcessor*>(PersaCodeTypeProcessors->Objects(i));
    // The cast above relies on the entries being TTypeProcessor objects, which is all that add
    // accepts.
    return nullptr;
}

// Gives an empty string for types without a fixed value type name, such as atPart or atEnum, and
// for a value outside the table.
QString PersaCodeAttributeTypeToPropTypeName(TPersaAttributeType attributeType)
{
    const auto index = std::size_t(attributeType);
    return index < PropTypeNames.size() ? QString::fromLatin1(PropTypeNames[index]) : QString();
}

// The index of the entry found is the attribute type itself, so the table must keep the order of
// the enumeration. The way back is not exact: atMemo gives "string", and "string" gives atString.
TPersaAttributeType PersaCodePropTypeNameToAttributeType(const QString& name)
{
    for (std::size_t i = 0; i < PropTypeNameLookup.size(); ++i) {
        const QString entry = QString::fromLatin1(PropTypeNameLookup[i]);
        // Empty entries never match, so an empty name gives atUnknown.
        if (!entry.isEmpty() && SameText(entry, name))
            return TPersaAttributeType(i);
    }
    return TPersaAttributeType::atUnknown;
}
