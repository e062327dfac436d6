/*
 * Keeps the persistence data of a class in a tagged brace comment in its source, and reads and
 * writes that comment. Reading takes statements until the closing brace: the kind of persistence,
 * with a table name for a stored class, and otherwise attributes. The underlying class metadata is
 * created on first need, and the attributes are child objects that are also held in a second list,
 * which must be kept in step. The change info at the end tells whether an attribute is new,
 * renamed or deleted, working from lists that its creator keeps alive.
 */
#include "PersaCodeAttribute.h"

#include "Format.h"
#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"

namespace {

// Shared by the test, the reader and the writer, so all three agree on the tag.
const QString MetadataTag = QStringLiteral("POMETADATA");

// Writes `text` as it is, with no margin: after a value that holds a line
// break the column says nothing about where the line began.
void WriteRaw(TPersaCodeWriter& writer, const QString& text)
{
    for (QChar ch : text)
        writer.TPersaTextWriter::WriteChar(ch);
}

// Comments visible for one step, hidden again however it ends.
class TCommentsVisible
{
public:
    // The metadata is itself a comment, so a reader that ignores comments would pass over the tag.
    // The old setting is saved before it is changed.
    explicit TCommentsVisible(TPersaCodeReader& reader) : FReader(reader), FOld(reader.IgnoreComments())
    {
        FReader.SetIgnoreComments(false);
    }
    ~TCommentsVisible() { FReader.SetIgnoreComments(FOld); }
    // A copy would restore the old setting a second time, at the wrong moment.
    TCommentsVisible(const TCommentsVisible&) = delete;
    TCommentsVisible& operator=(const TCommentsVisible&) = delete;

private:
    TPersaCodeReader& FReader;
    bool FOld;
};

// The reader's severity for one step, restored however it ends.
class TSeverityScope
{
public:
    TSeverityScope(TPersaCodeReader& reader, TPersaCodeErrorSeverity severity)
        : FReader(reader), FOld(reader.ErrorSeverity())
    {
        FReader.SetErrorSeverity(severity);
    }
    ~TSeverityScope() { FReader.SetErrorSeverity(FOld); }
    TSeverityScope(const TSeverityScope&) = delete;
    TSeverityScope& operator=(const TSeverityScope&) = delete;

private:
    TPersaCodeReader& FReader;
    TPersaCodeErrorSeverity FOld;
};

} // namespace

// ---- TPersaCodeMetadataInfo ----------------------------------------------------------

const TClassInfo& TPersaCodeMetadataInfo::ClassInfo()
{
    using C = TPersaCodeMetadataInfo;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeMetadataInfo")
                                     .Parent<TPersaCodeObject>()
                                     .Factory()
                                     .ClassMethod("InternalAtInstance", &C::ClassInternalAtInstance));
    return info;
}

TPersaCodeMetadataInfo::~TPersaCodeMetadataInfo()
{
    // The attributes leave the list and take their items out of the class
    // metadata, so they go before it.
    DestroyObjects();
    FAttributes.clear();
    FMetadata.reset();
}

// Created on first use, so a call can add an item to the project's model. Code that only wants to
// look, such as GetName, tests the field instead.
TPersaClassMetadata* TPersaCodeMetadataInfo::Metadata()
{
    if (!FMetadata) {
        // Within a project the item joins the project's class model, which
        // it leaves again when freed with the info.
        TPersaCodeProject* project = Project();
        FMetadata.reset(project ? project->CreateClassMetadata() : new TPersaClassMetadata());
        if (TPersaCodeClass* owner = Owner())
            FMetadata->SetParentName(owner->BaseClassName());
    }
    return FMetadata.get();
}

TPersaCodeClass* TPersaCodeMetadataInfo::Owner() const
{
    return dynamic_cast<TPersaCodeClass*>(TPersaCodeObject::Owner());
}

// Empty for a class that is not stored, even if its metadata could give a table name.
QString TPersaCodeMetadataInfo::StorageName()
{
    return IsStored() ? Metadata()->TableName() : QString();
}

TPersaCodeAttribute* TPersaCodeMetadataInfo::Attributes(int index) const
{
    if (index < 0 || index >= FAttributes.size())
        throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), {index}));
    return FAttributes[index];
}

TPersaCodeAttribute* TPersaCodeMetadataInfo::AddAttribute()
{
    return TPersaCodeObject::Create<TPersaCodeAttribute>(this);
}

// Null and an attribute already listed are ignored, so the list holds each attribute once.
void TPersaCodeMetadataInfo::InsertAttribute(TPersaCodeAttribute* attribute)
{
    if (attribute && !FAttributes.contains(attribute))
        FAttributes.append(attribute);
}

void TPersaCodeMetadataInfo::RemoveAttribute(TPersaCodeAttribute* attribute)
{
    // Takes the attribute out of the list without freeing it.
    FAttributes.removeAll(attribute);
}

// Ignores case, as Pascal names do.
TPersaCodeAttribute* TPersaCodeMetadataInfo::FindAttribute(const QString& name) const
{
    for (TPersaCodeAttribute* attribute : FAttributes)
        if (SameText(attribute->Name(), name))
            return attribute;
    return nullptr;
}

bool TPersaCodeMetadataInfo::FindNearestAttributes(TPersaCodeAttribute* instance, TPersaCodeObject*& prior,
                                                   TPersaCodeObject*& next)
{
    return FindNearest(FAttributes, instance, prior, next);
}

// Replaces the attributes with copies of those given; null entries are skipped. If even one of
// them belongs to this object, nothing changes.
void TPersaCodeMetadataInfo::AssignAttributes(const QList<TPersaCodeAttribute*>& list)
{
    // Assigning the own attributes would free them before they are read.
    for (TPersaCodeAttribute* item : list)
        if (item && item->Owner() == this)
            return;
    // The loop ends because each attribute takes itself out of the list as it is deleted.
    while (!FAttributes.isEmpty())
        delete FAttributes.first();
    for (TPersaCodeAttribute* item : list)
        if (item)
            AddAttribute()->Assign(item);
}

// The copies have no owner and belong to the caller's list, so they outlive the attributes they
// came from.
void TPersaCodeMetadataInfo::CloneAttributes(std::vector<std::unique_ptr<TPersaCodeAttribute>>& list)
{
    list.clear();
    for (TPersaCodeAttribute* attribute : FAttributes) {
        std::unique_ptr<TPersaCodeAttribute> copy(TPersaCodeObject::Create<TPersaCodeAttribute>(nullptr));
        copy->Assign(attribute);
        list.push_back(std::move(copy));
    }
}

// Links the metadata of this class below that of another, or unlinks it when given null. The
// metadata is created on either side if it is not there yet.
void TPersaCodeMetadataInfo::AttachTo(TPersaCodeMetadataInfo* metadataInfo)
{
    Metadata()->SetParent(metadataInfo ? metadataInfo->Metadata() : nullptr);
}

void TPersaCodeMetadataInfo::Assign(const TPersistent* source)
{
    TPersaCodeObject::Assign(source);
    // The const is cast away because reading the storage name may create the source's metadata.
    auto* other = const_cast<TPersaCodeMetadataInfo*>(dynamic_cast<const TPersaCodeMetadataInfo*>(source));
    if (!other || other == this)
        return;
    SetPersistence(other->Persistence());
    SetStorageName(other->StorageName());
    AssignAttributes(other->FAttributes);
}

QString TPersaCodeMetadataInfo::GetName() const
{
    return FMetadata ? FMetadata->Name() : QString();
}

void TPersaCodeMetadataInfo::SetName(const QString& value)
{
    Metadata()->SetName(value);
}

// The children and the attribute list are separate lists, so both are sorted.
void TPersaCodeMetadataInfo::Sort()
{
    TPersaCodeObject::Sort();
    SortObjects(FAttributes);
}

// Only a brace comment that starts with the tag counts; other comments give false.
bool TPersaCodeMetadataInfo::ClassInternalAtInstance(const TClassInfo&, TPersaCodeReader& reader, QString& name)
{
    name.clear();
    if (reader.Eof() || reader.NextChar() != u'{')
        return false;
    if (!reader.EnterComment())
        return false;
    return reader.ReadMatching(MetadataTag);
}

void TPersaCodeMetadataInfo::InternalRead(TPersaCodeReader& reader)
{
    {
        // Comments are visible just for the tag. Within the metadata they are ignored again once
        // this block ends.
        TCommentsVisible visible(reader);
        if (!reader.ReadMatching(u'{' + MetadataTag + u' '))
            reader.ErrorExpected(QStringLiteral("'{POMETADATA ' tag in ") + Name(), false);
    }
    // The starting assumption: a comment that lists only attributes is embedded, which is also how
    // GetPersistenceText leaves the word out.
    SetPersistence(TPersaPersistence::peEmbedded);
    // From here to the end of the method errors count as fatal; the old severity returns on
    // leaving, also by exception.
    TSeverityScope fatal(reader, TPersaCodeErrorSeverity::esFatal);
    while (!reader.Finished()) {
        reader.SkipSpace();
        const TPersaTextPos saved = reader.Position();
        const QString token = reader.ReadToken();
        if (token.isEmpty())
            break; // a comment never closed ends with the text
        if (SameText(token, QStringLiteral("embedded"))) {
            // An embedded class has no table: a storage name read before
            // goes, as the comment written back could not hold it.
            SetPersistence(TPersaPersistence::peEmbedded);
            SetStorageName(QString());
            reader.ReadEndOfStatement(true);
        } else if (SameText(token, QStringLiteral("stored"))) {
            // "stored 'PERSON';" sets the kind and the storage name PERSON.
            SetPersistence(TPersaPersistence::peStored);
            SetStorageName(reader.ReadStringValue());
            reader.ReadEndOfStatement(true);
        } else if (token == u'}') {
            break;
        } else {
            // The token is the start of an attribute, so it is put back for the attribute to read.
            // The pointer frees the attribute if reading throws; after success it is released,
            // since the info owns it.
            reader.SetPosition(saved);
            std::unique_ptr<TPersaCodeAttribute> attribute(AddAttribute());
            attribute->Read(reader);
            attribute.release();
        }
    }
}

// A stored class gives "stored;" or, with a name, "stored 'A''B';" for A'B, with quotes doubled as
// Pascal needs. An embedded class gives "embedded;" only if it has no attributes, and otherwise an
// empty text.
QString TPersaCodeMetadataInfo::GetPersistenceText()
{
    if (Persistence() == TPersaPersistence::peStored) {
        QString text = QStringLiteral("stored");
        QString own = Metadata()->StorageName();
        if (!own.isEmpty())
            text += QStringLiteral(" '") + own.replace(u'\'', QStringLiteral("''")) + u'\'';
        return text + u';';
    }
    return FAttributes.isEmpty() ? QStringLiteral("embedded;") : QString();
}

void TPersaCodeMetadataInfo::InternalWrite(TPersaCodeWriter& writer)
{
    // The closing brace is written however the attributes end.
    try {
        WriteAttributes(writer);
    } catch (...) {
        WriteRaw(writer, QStringLiteral(" }"));
        throw;
    }
    WriteRaw(writer, QStringLiteral(" }"));
}

void TPersaCodeMetadataInfo::WriteAttributes(TPersaCodeWriter& writer)
{
    writer.Write(u'{' + MetadataTag + u' ');
    // With a persistence text the attributes all go on lines below it. Without one the first
    // attribute takes its place beside the tag, and the loop starts at index 1.
    const QString persistence = GetPersistenceText();
    int first = 0;
    if (!persistence.isEmpty()) {
        WriteRaw(writer, persistence);
    } else if (!FAttributes.isEmpty()) {
        FAttributes.first()->Write(writer);
        first = 1;
    }
    // With nothing left to write, the closing brace follows on the same line.
    if (first >= FAttributes.size())
        return;
    WriteRaw(writer, QStringLiteral("\r\n"));
    writer.Indent();
    // Takes the indent back when the method ends, also when an attribute throws while writing.
    struct TUnindent {
        TPersaCodeWriter& writer;
        ~TUnindent() { writer.Unindent(); }
    } unindent{writer};
    for (int i = first; i < FAttributes.size(); ++i) {
        if (i > first)
            WriteRaw(writer, QStringLiteral("\r\n"));
        FAttributes[i]->Write(writer);
    }
}

// ---- TPersaCodeClassChangeInfo -------------------------------------------------------

const TClassInfo& TPersaCodeClassChangeInfo::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TPersaCodeClassChangeInfo"), &TObject::ClassInfo());
    return info;
}

// Both lists are kept as pointers and not copied, so they must outlive this object. Either may be
// null, which the queries take as no such changes.
TPersaCodeClassChangeInfo::TPersaCodeClassChangeInfo(TPersaCodeClass* instance, TPersaCodeChangeType changeType,
                                                     const QString& oldName, const TStringList* changedAttributes,
                                                     const QList<TPersaCodeAttribute*>* newAttributes)
    : FChangedAttributes(changedAttributes), FChangeType(changeType), FInstance(instance),
      FNewAttributes(newAttributes), FOldName(oldName)
{
}

TPersaCodeClassChangeInfo::~TPersaCodeClassChangeInfo() = default;

// Each entry pairs an attribute with its earlier name. The attribute is matched by identity, and
// the name is empty when the result is false.
bool TPersaCodeClassChangeInfo::IsChangedAttribute(const TPersaCodeAttribute* attribute, QString& oldName) const
{
    oldName.clear();
    if (!FChangedAttributes || !attribute)
        return false;
    for (int i = 0; i < FChangedAttributes->Count(); ++i)
        if (FChangedAttributes->Objects(i) == attribute) {
            oldName = FChangedAttributes->Strings(i);
            return true;
        }
    return false;
}

bool TPersaCodeClassChangeInfo::IsNewAttribute(const TPersaCodeAttribute* attribute) const
{
    return FNewAttributes && attribute && FNewAttributes->contains(const_cast<TPersaCodeAttribute*>(attribute));
}

// Decides by name whether an attribute of the earlier state is gone. If the class has one of that
// name now, the earlier one is gone only if the present one is new and took its place. If not, it
// may have been renamed: with Age now called Years, "Age" is found among the old names and the
// answer is false.
bool TPersaCodeClassChangeInfo::IsDeletedAttribute(const TPersaCodeAttribute* attribute) const
{
    if (!attribute)
        return false;
    const QString name = attribute->Name();
    // The class's metadata info is one of its children.
    const auto* info = FInstance ? dynamic_cast<const TPersaCodeMetadataInfo*>(
                                       FInstance->FindFirst(TPersaCodeMetadataInfo::ClassInfo()))
                                 : nullptr;
    if (const TPersaCodeAttribute* current = info ? info->FindAttribute(name) : nullptr)
        return IsNewAttribute(current);
    if (FChangedAttributes)
        for (int i = 0; i < FChangedAttributes->Count(); ++i)
            if (SameText(FChangedAttributes->Strings(i), name))
                return false;
    return true;
}
