/*
 * Describes the columns of a data set and turns each description into a live field. A definition
 * is filled through Add, Assign or its setters, takes its field class from the data set or from
 * the default table, and CreateField then builds and configures the field. A definition may own a
 * child list, so descriptions can nest. Add refuses empty and duplicate names.
 */
#include "FieldDefs.h"

#include "DataSet.h"
#include "Exceptions.h"
#include "Reflection.h"
#include "Strings.h"

const TClassInfo& TFieldDef::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TFieldDef>("TFieldDef")
                                     .Parent<TCollectionItem>()
                                     .Factory<TCollection*>()
                                     .Property("Name", &TFieldDef::Name, &TFieldDef::SetName)
                                     .Property("DataType", &TFieldDef::DataType, &TFieldDef::SetDataType)
                                     .Property("Precision", &TFieldDef::Precision, &TFieldDef::SetPrecision)
                                     .Property("Size", &TFieldDef::Size, &TFieldDef::SetSize));
    return info;
}

const TClassInfo& TFieldDefs::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TFieldDefs>("TFieldDefs").Parent<TCollection>());
    return info;
}

TFieldDef::TFieldDef(TCollection* collection) : TCollectionItem(collection)
{
    if (collection)
        FFieldNo = collection->Count();
}

TFieldDef::TFieldDef(TFieldDefs* owner, const QString& name, TFieldType dataType, int size,
                     bool required, int fieldNo)
    : TCollectionItem(owner), FName(name), FDataType(dataType), FSize(size), FFieldNo(fieldNo)
{
    SetRequired(required);
}

TFieldDef::~TFieldDef() = default;

TFieldDefs* TFieldDef::FieldDefs() const
{
    return static_cast<TFieldDefs*>(Collection());
}

void TFieldDef::SetRequired(bool value)
{
    if (value)
        FAttributes.Include(TFieldAttribute::faRequired);
    else
        FAttributes.Exclude(TFieldAttribute::faRequired);
}

bool TFieldDef::HasChildDefs() const
{
    return FChildDefs && FChildDefs->Count() > 0;
}

void TFieldDef::Assign(const TPersistent* source)
{
    const auto* s = dynamic_cast<const TFieldDef*>(source);
    if (!s) {
        TCollectionItem::Assign(source);
        return;
    }
    FName = s->FName;
    FDataType = s->FDataType;
    FSize = s->FSize;
    FPrecision = s->FPrecision;
    FAttributes = s->FAttributes;
    // Copying a whole list assigns each new last item: its place is known
    // without searching the list (a search per item made wide lists slow).
    if (TFieldDefs* defs = FieldDefs()) {
        const int last = defs->Count() - 1;
        // Numbers count from 1, so the last of five items gets 4 + 1 = 5. The source's own number
        // is not copied, as its place in another list may differ.
        FFieldNo = (last >= 0 && defs->Items(last) == this ? last : Index()) + 1;
    }
    // A source without child definitions empties an existing child list but does not create one.
    if (s->HasChildDefs())
        ChildDefs().Assign(*s->FChildDefs);
    else if (FChildDefs)
        FChildDefs->Clear();
}

TFieldClass TFieldDef::FieldClass() const
{
    TDataSet* ds = FieldDefs() ? FieldDefs()->DataSet() : nullptr;
    // A data set can supply its own classes; the default table serves definitions that have no
    // data set.
    return ds ? ds->GetFieldClass(FDataType) : DefaultFieldClass(FDataType);
}

TField* TFieldDef::CreateField(TDataSet* dataSet) const
{
    TFieldClass fieldClass = FieldClass();
    if (!fieldClass)
        throw EDatabaseError(QStringLiteral("Field '%1' is of an unknown type").arg(FName));
    TObject* object = fieldClass->Create();
    auto* field = dynamic_cast<TField*>(object);
    if (!field) {
        delete object;
        throw EDatabaseError(QStringLiteral("Field '%1' is of an unknown type").arg(FName));
    }
    try {
        // A blob field has its own setter for the type. The static_cast relies on IsBlob being
        // true only for TBlobField and its children.
        if (field->DataType() != FDataType && field->IsBlob())
            static_cast<TBlobField*>(field)->SetBlobType(FDataType);
        else if (field->DataType() != FDataType)
            field->SetDataType(FDataType);
        // Size 0 leaves the size the field class chose for itself.
        if (FSize != 0 && !field->IsBlob())
            field->SetSize(FSize);
        // The BCD classes take the precision even when it is 0, the float classes only a positive
        // one.
        if (auto* bcd = dynamic_cast<TBCDField*>(field))
            bcd->SetPrecision(FPrecision);
        else if (auto* fmt = dynamic_cast<TFMTBCDField*>(field))
            fmt->SetPrecision(FPrecision);
        else if (auto* flt = dynamic_cast<TFloatField*>(field); flt && FPrecision > 0)
            flt->SetPrecision(FPrecision);
        field->SetFieldName(FName);
        field->SetRequired(Required());
        field->SetReadOnly(FAttributes.Contains(TFieldAttribute::faReadonly));
        // Attached last, so the data set receives a field that is already set up. An exception in
        // any of these steps deletes the field and is passed on.
        field->SetDataSet(dataSet);
    } catch (...) {
        delete field;
        throw;
    }
    return field;
}

TFieldDefs& TFieldDef::ChildDefs()
{
    // Created on first use with the same data set, so nested definitions ask it for their field
    // classes too.
    if (!FChildDefs)
        FChildDefs = std::make_unique<TFieldDefs>(FieldDefs() ? FieldDefs()->DataSet() : nullptr);
    return *FChildDefs;
}

TFieldDefs::TFieldDefs(TDataSet* dataSet) : TCollection(TFieldDef::ClassInfo()), FDataSet(dataSet) {}

TPersistent* TFieldDefs::GetOwner() const
{
    return FDataSet;
}

TFieldDef* TFieldDefs::AddFieldDef()
{
    // Count() is read before the new item exists, so with two definitions present the next one
    // gets number 3.
    return new TFieldDef(this, QString(), TFieldType::ftUnknown, 0, false, Count() + 1);
}

void TFieldDefs::Add(const QString& name, TFieldType dataType, int size, bool required)
{
    if (name.isEmpty())
        throw EDatabaseError(QStringLiteral("Field name missing"));
    if (IndexOf(name) >= 0)
        throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
    new TFieldDef(this, name, dataType, size, required, Count() + 1);
}

int TFieldDefs::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameText(Items(i)->Name(), name))
            return i;
    return -1;
}

// Raises an error for a missing name; IndexOf returns -1 for callers that only want to test.
TFieldDef* TFieldDefs::Find(const QString& name) const
{
    const int i = IndexOf(name);
    if (i < 0)
        DatabaseError(QStringLiteral("Field '%1' not found").arg(name), FDataSet);
    return Items(i);
}

void TFieldDefs::Update()
{
    if (!FUpdated && FDataSet)
        FDataSet->FieldDefsUpdate();
}
