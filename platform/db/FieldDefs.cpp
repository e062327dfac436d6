#include "FieldDefs.h"

#include "DataSet.h"
#include "Exceptions.h"
#include "Strings.h"

TFieldDef::TFieldDef(TFieldDefs* owner, const QString& name, TFieldType dataType, int size,
                     bool required, int fieldNo)
    : FOwner(owner), FName(name), FDataType(dataType), FSize(size), FFieldNo(fieldNo)
{
    SetRequired(required);
}

void TFieldDef::SetRequired(bool value)
{
    if (value)
        FAttributes.Include(TFieldAttribute::faRequired);
    else
        FAttributes.Exclude(TFieldAttribute::faRequired);
}

int TFieldDef::Index() const
{
    for (int i = 0; i < FOwner->Count(); ++i)
        if (FOwner->Items(i) == this)
            return i;
    return -1;
}

TFieldClass TFieldDef::FieldClass() const
{
    TDataSet* ds = FOwner->DataSet();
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
        if (field->DataType() != FDataType && field->IsBlob())
            static_cast<TBlobField*>(field)->SetBlobType(FDataType);
        else if (field->DataType() != FDataType)
            field->SetDataType(FDataType);
        if (FSize != 0 && !field->IsBlob())
            field->SetSize(FSize);
        if (auto* bcd = dynamic_cast<TBCDField*>(field))
            bcd->SetPrecision(FPrecision);
        else if (auto* fmt = dynamic_cast<TFMTBCDField*>(field))
            fmt->SetPrecision(FPrecision);
        else if (auto* flt = dynamic_cast<TFloatField*>(field); flt && FPrecision > 0)
            flt->SetPrecision(FPrecision);
        field->SetFieldName(FName);
        field->SetRequired(Required());
        field->SetReadOnly(FAttributes.Contains(TFieldAttribute::faReadonly));
        field->SetDataSet(dataSet);
    } catch (...) {
        delete field;
        throw;
    }
    return field;
}

TFieldDefs& TFieldDef::ChildDefs()
{
    if (!FChildDefs)
        FChildDefs = std::make_unique<TFieldDefs>(FOwner->DataSet());
    return *FChildDefs;
}

int TFieldDef::FChildDefsCount() const
{
    return FChildDefs ? FChildDefs->Count() : 0;
}

TFieldDefs::~TFieldDefs()
{
    Clear();
}

TFieldDef* TFieldDefs::Items(int index) const
{
    if (index < 0 || index >= FItems.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FItems[index];
}

TFieldDef* TFieldDefs::AddFieldDef()
{
    auto* def = new TFieldDef(this, QString(), TFieldType::ftUnknown, 0, false, Count() + 1);
    FItems.append(def);
    FUpdated = false;
    return def;
}

void TFieldDefs::Add(const QString& name, TFieldType dataType, int size, bool required)
{
    if (name.isEmpty())
        throw EDatabaseError(QStringLiteral("Field name missing"));
    if (IndexOf(name) >= 0)
        throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
    FItems.append(new TFieldDef(this, name, dataType, size, required, Count() + 1));
    FUpdated = false;
}

void TFieldDefs::Clear()
{
    qDeleteAll(FItems);
    FItems.clear();
    FUpdated = false;
}

void TFieldDefs::Delete(int index)
{
    delete Items(index);
    FItems.removeAt(index);
    FUpdated = false;
}

int TFieldDefs::IndexOf(const QString& name) const
{
    for (int i = 0; i < FItems.size(); ++i)
        if (SameText(FItems[i]->Name(), name))
            return i;
    return -1;
}

TFieldDef* TFieldDefs::Find(const QString& name) const
{
    const int i = IndexOf(name);
    if (i < 0)
        DatabaseError(QStringLiteral("Field '%1' not found").arg(name), FDataSet);
    return FItems[i];
}

void TFieldDefs::Assign(const TFieldDefs& source)
{
    if (&source == this)
        return;
    Clear();
    for (const TFieldDef* s : source.FItems) {
        auto* def = new TFieldDef(this, s->Name(), s->DataType(), s->Size(), s->Required(), Count() + 1);
        def->SetPrecision(s->Precision());
        def->SetAttributes(s->Attributes());
        if (s->HasChildDefs())
            def->ChildDefs().Assign(*s->FChildDefs);
        FItems.append(def);
    }
}

void TFieldDefs::Update()
{
    if (!FUpdated && FDataSet)
        FDataSet->FieldDefsUpdate();
}
