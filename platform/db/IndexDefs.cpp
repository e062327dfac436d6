/*
 * Implements index descriptions and the collection that holds them for a data set. Both classes
 * publish a ClassInfo, and the collection hands that of TIndexDef to its base as the item class.
 * Lookups by name all go through IndexOf, so adding, FindIndex and Find agree on what counts as
 * the same name.
 */
#include "IndexDefs.h"

#include "DataSet.h"
#include "Exceptions.h"
#include "Reflection.h"
#include "Strings.h"

const TClassInfo& TIndexDef::ClassInfo()
{
    // Built once, on the first call. The TCollection* factory argument matches the constructor
    // that takes just a collection.
    static const TClassInfo info(TClassInfoBuilder<TIndexDef>("TIndexDef")
                                     .Parent<TCollectionItem>()
                                     .Factory<TCollection*>()
                                     .Property("Name", &TIndexDef::Name, &TIndexDef::SetName)
                                     .Property("CaseInsFields", &TIndexDef::CaseInsFields, &TIndexDef::SetCaseInsFields)
                                     .Property("DescFields", &TIndexDef::DescFields, &TIndexDef::SetDescFields)
                                     .Property("Expression", &TIndexDef::Expression, &TIndexDef::SetExpression)
                                     .Property("Fields", &TIndexDef::Fields, &TIndexDef::SetFields)
                                     .Property("Options", &TIndexDef::Options, &TIndexDef::SetOptions)
                                     .Property("GroupingLevel", &TIndexDef::GroupingLevel, &TIndexDef::SetGroupingLevel));
    return info;
}

const TClassInfo& TIndexDefs::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TIndexDefs>("TIndexDefs").Parent<TCollection>());
    return info;
}

TIndexDef::TIndexDef(TCollection* collection) : TCollectionItem(collection) {}

TIndexDef::TIndexDef(TIndexDefs* owner, const QString& name, const QString& fields, TIndexOptions options)
    : TCollectionItem(owner), FName(name), FFields(fields), FOptions(options)
{
}

TIndexDefs* TIndexDef::IndexDefs() const
{
    // The cast is unchecked: it holds only when the item's collection is a TIndexDefs, although
    // the constructor accepts any TCollection.
    return static_cast<TIndexDefs*>(Collection());
}

void TIndexDef::Assign(const TPersistent* source)
{
    // A null source or one of another class gives null here and is left to the base class. A field
    // added to TIndexDef must also be copied below.
    const auto* s = dynamic_cast<const TIndexDef*>(source);
    if (!s) {
        TCollectionItem::Assign(source);
        return;
    }
    FName = s->FName;
    FFields = s->FFields;
    FOptions = s->FOptions;
    FDescFields = s->FDescFields;
    FCaseInsFields = s->FCaseInsFields;
    FExpression = s->FExpression;
    FGroupingLevel = s->FGroupingLevel;
}

TIndexDefs::TIndexDefs(TDataSet* dataSet) : TCollection(TIndexDef::ClassInfo()), FDataSet(dataSet) {}

TPersistent* TIndexDefs::GetOwner() const
{
    return FDataSet;
}

void TIndexDefs::Add(const QString& name, const QString& fields, TIndexOptions options)
{
    // The test comes before the item is created, so a duplicate leaves the collection and FUpdated
    // unchanged. Case is ignored: ByName clashes with BYNAME.
    if (IndexOf(name) >= 0)
        throw EDatabaseError(QStringLiteral("Duplicate name '%1' in TIndexDefs").arg(name));
    // The pointer is not kept here; the item is tied to the collection through the owner passed to
    // its base constructor.
    new TIndexDef(this, name, fields, options);
    FUpdated = false;
}

int TIndexDefs::IndexOf(const QString& name) const
{
    // A linear search that returns the lowest matching position.
    for (int i = 0; i < Count(); ++i)
        if (SameText(Items(i)->Name(), name))
            return i;
    return -1;
}

TIndexDef* TIndexDefs::FindIndex(const QString& name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : Items(i);
}

TIndexDef* TIndexDefs::Find(const QString& name) const
{
    TIndexDef* def = FindIndex(name);
    if (!def)
        DatabaseError(QStringLiteral("Index '%1' not found").arg(name), FDataSet);
    return def;
}
