/*
 * Keeps the named, typed values that a command takes, and copies them between parameters, fields
 * and streams. SetValue, SetTyped and AssignFieldValue store a value and set the bound mark with
 * it. The list looks names up one after another from the front: FindParam answers an unknown name
 * with nullptr, while ParamByName raises, and so do the calls for ";"-separated names, which go
 * through it. Adding and removing work by changing the collection that a parameter belongs to.
 */
#include "Params.h"

#include "DataSet.h"
#include "Exceptions.h"
#include "Fields.h"
#include "Reflection.h"
#include "Streams.h"
#include "Strings.h"

const TClassInfo& TParam::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TParam>("TParam")
                                     .Parent<TCollectionItem>()
                                     .Factory()
                                     .Factory<TCollection*>()
                                     .Property("DataType", &TParam::DataType, &TParam::SetDataType)
                                     .Property("Name", &TParam::Name, &TParam::SetName)
                                     .Property("NumericScale", &TParam::NumericScale, &TParam::SetNumericScale)
                                     .Property("ParamType", &TParam::ParamType, &TParam::SetParamType)
                                     .Property("Precision", &TParam::Precision, &TParam::SetPrecision)
                                     .Property("Size", &TParam::Size, &TParam::SetSize));
    return info;
}

const TClassInfo& TParams::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TParams>("TParams").Parent<TCollection>());
    return info;
}

TParam::TParam(TCollection* collection) : TCollectionItem(collection) {}

TParam::TParam(TParams* params, TParamType paramType) : TCollectionItem(params), FParamType(paramType) {}

void TParam::SetDataType(TFieldType type)
{
    FDataType = type;
}

void TParam::SetValue(const Variant& value)
{
    // The type is worked out only while it is still unknown, so the first real value decides it.
    // After an integer 5 the type is ftInteger, and a later string is stored unconverted under
    // that type. Null and empty values leave the type open for a later value.
    if (FDataType == TFieldType::ftUnknown && !value.IsNull() && !value.IsEmpty()) {
        switch (value.VType()) {
        case varSmallint: case varShortInt: case varByte: case varWord: FDataType = TFieldType::ftSmallint; break;
        case varInteger: case varLongWord: FDataType = TFieldType::ftInteger; break;
        case varInt64: case varUInt64: FDataType = TFieldType::ftLargeint; break;
        case varSingle: case varDouble: FDataType = TFieldType::ftFloat; break;
        case varCurrency: FDataType = TFieldType::ftCurrency; break;
        case varDate: FDataType = TFieldType::ftDateTime; break;
        case varBoolean: FDataType = TFieldType::ftBoolean; break;
        default: FDataType = TFieldType::ftString; break;
        }
    }
    FValue = value;
    FBound = true;
}

void TParam::SetTyped(TFieldType type, const Variant& value)
{
    // Unlike SetValue, this replaces a type set earlier: SetAsInteger on an ftString parameter
    // makes it ftInteger.
    FDataType = type;
    FValue = value;
    FBound = true;
}

void TParam::LoadFromStream(TStream& stream, TFieldType blobType)
{
    // Rewinding first makes the read of Size() bytes cover the whole stream, wherever it stood
    // before.
    stream.SetPosition(0);
    const QByteArray bytes = stream.ReadBytes(stream.Size());
    // The upper bound is inclusive, so 3 bytes give the bounds 0 to 2.
    Variant value = VarArrayCreate(0, int(bytes.size()) - 1, varByte);
    for (int i = 0; i < bytes.size(); ++i)
        value.SetElement(i, Variant(quint8(bytes.at(i))));
    SetTyped(blobType, value);
}

void TParam::Clear()
{
    // Type and bound mark stay, so a parameter that was bound now counts as bound to Null.
    FValue = Variant::Null();
}

void TParam::Assign(const TPersistent* source)
{
    // A null source fails both casts and ends in the base class. The collection, and so the
    // position in it, is not copied.
    if (const auto* p = dynamic_cast<const TParam*>(source)) {
        FName = p->FName;
        FDataType = p->FDataType;
        FParamType = p->FParamType;
        FSize = p->FSize;
        FPrecision = p->FPrecision;
        FNumericScale = p->FNumericScale;
        FBound = p->FBound;
        FValue = p->FValue;
        return;
    }
    if (const auto* f = dynamic_cast<const TField*>(source)) {
        AssignField(f);
        return;
    }
    TCollectionItem::Assign(source);
}

void TParam::AssignField(const TField* field)
{
    if (!field)
        return;
    // The name is taken only here; AssignFieldValue leaves it, so it can fill a parameter named
    // differently from the field.
    FName = field->FieldName();
    AssignFieldValue(field, field->AsVariant());
}

void TParam::AssignFieldValue(const TField* field, const Variant& value)
{
    if (!field)
        return;
    FDataType = field->DataType();
    // For other types FSize keeps its earlier value.
    if (field->DataType() == TFieldType::ftString || field->DataType() == TFieldType::ftWideString)
        FSize = field->Size();
    FValue = value;
    FBound = true;
}

// The item class given here is what Add creates; the casts to TParam in Params and CreateParam
// rest on it.
TParams::TParams(TPersistent* owner) : TCollection(TParam::ClassInfo()), FOwner(owner) {}

TParam* TParams::FindParam(const QString& name) const
{
    // With duplicate names the first one wins; CreateParam does not check for them.
    for (int i = 0; i < Count(); ++i)
        if (SameText(Params(i)->Name(), name))
            return Params(i);
    return nullptr;
}

TParam* TParams::ParamByName(const QString& name) const
{
    TParam* p = FindParam(name);
    if (!p)
        throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    return p;
}

TParam* TParams::CreateParam(TFieldType type, const QString& name, TParamType paramType)
{
    auto* p = static_cast<TParam*>(Add());
    p->SetParamType(paramType);
    p->SetName(name);
    p->SetDataType(type);
    return p;
}

void TParams::AddParam(TParam* param)
{
    // A parameter from another list leaves that one first, then goes to the end of this one, which
    // deletes it when destroyed.
    param->SetCollection(this);
}

void TParams::RemoveParam(TParam* param)
{
    // Parameters of other lists are left alone. The one removed is not deleted, so it is the
    // caller's from here on.
    if (param && param->Collection() == this)
        param->SetCollection(nullptr);
}

void TParams::AssignValues(const TParams& source)
{
    // Assign copies type, direction, sizes and bound mark along with the value. Parameters without
    // a partner on the other side are passed over.
    for (int i = 0; i < source.Count(); ++i)
        if (TParam* p = FindParam(source.Params(i)->Name()))
            p->Assign(source.Params(i));
}

bool TParams::IsEqual(const TParams& other) const
{
    if (Count() != other.Count())
        return false;
    for (int i = 0; i < Count(); ++i) {
        const TParam* a = Params(i);
        const TParam* b = other.Params(i);
        // Compared by position and with letter case, unlike FindParam. Size, precision and scale
        // do not count.
        if (a->Name() != b->Name() || a->DataType() != b->DataType() || a->ParamType() != b->ParamType()
            || a->Bound() != b->Bound() || !(a->Value() == b->Value()))
            return false;
    }
    return true;
}

void TParams::GetParamList(QList<TParam*>& list, const QString& names) const
{
    list.clear();
    // Blanks and empty parts are dropped, so " a; ;b;" gives a and b. An unknown name raises, with
    // the names before it already in the list.
    for (const QString& part : names.split(u';', Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            list.append(ParamByName(part.trimmed()));
}

Variant TParams::ParamValues(const QString& names) const
{
    QList<TParam*> list;
    GetParamList(list, names);
    if (list.size() == 1)
        return list[0]->Value();
    QList<Variant> values;
    for (TParam* p : list)
        values.append(p->Value());
    return VarArrayOf(values);
}

void TParams::SetParamValues(const QString& names, const Variant& value)
{
    QList<TParam*> list;
    GetParamList(list, names);
    if (list.size() == 1) {
        list[0]->SetValue(value);
        return;
    }
    // Counting from LowBound allows arrays that do not start at 0: for "a;b" and the bounds 1 to
    // 2, a takes element 1 and b element 2. The array needs an element for each name.
    for (int i = 0; i < list.size(); ++i)
        list[i]->SetValue(value[value.LowBound() + i]);
}
