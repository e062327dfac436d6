#pragma once

#include "Collection.h"
#include "FieldTypes.h"
#include "Fields.h"

#include <QString>
#include <memory>

class TDataSet;
class TFieldDefs;

// The description of one column: name, type, size, attributes.
class TFieldDef : public TCollectionItem
{
    TAVORIN_CLASS_INFO

public:
    explicit TFieldDef(TCollection* collection = nullptr);
    TFieldDef(TFieldDefs* owner, const QString& name, TFieldType dataType, int size, bool required, int fieldNo);
    ~TFieldDef() override;

    TFieldDefs* FieldDefs() const;
    const QString& Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType type) { FDataType = type; }
    int Size() const { return FSize; }
    void SetSize(int size) { FSize = size; }
    int Precision() const { return FPrecision; }
    void SetPrecision(int value) { FPrecision = value; }
    TFieldAttributes Attributes() const { return FAttributes; }
    void SetAttributes(TFieldAttributes value) { FAttributes = value; }
    bool Required() const { return FAttributes.Contains(TFieldAttribute::faRequired); }
    void SetRequired(bool value);
    int FieldNo() const { return FFieldNo; }
    void SetFieldNo(int value) { FFieldNo = value; }
    // The field class the data set makes for this definition.
    TFieldClass FieldClass() const;
    // Makes a field of FieldClass in `dataSet` (owned by its Fields).
    TField* CreateField(TDataSet* dataSet) const;
    // Definitions of the nested fields (data-set fields).
    TFieldDefs& ChildDefs();
    bool HasChildDefs() const;
    void Assign(const TPersistent* source) override;

protected:
    QString GetDisplayName() const override { return FName; }

private:
    QString FName;
    TFieldType FDataType = TFieldType::ftUnknown;
    int FSize = 0;
    int FPrecision = 0;
    TFieldAttributes FAttributes;
    int FFieldNo = 0;
    std::unique_ptr<TFieldDefs> FChildDefs;
};

class TFieldDefs : public TCollection
{
    TAVORIN_CLASS_INFO

public:
    explicit TFieldDefs(TDataSet* dataSet);

    TDataSet* DataSet() const { return FDataSet; }
    TPersistent* GetOwner() const override;
    TFieldDef* Items(int index) const { return static_cast<TFieldDef*>(TCollection::Items(index)); }
    TFieldDef* operator[](int index) const { return Items(index); }
    // A new definition numbered Count() + 1.
    TFieldDef* AddFieldDef();
    // EDatabaseError for an empty or a duplicate name.
    void Add(const QString& name, TFieldType dataType, int size = 0, bool required = false);
    int IndexOf(const QString& name) const;
    TFieldDef* Find(const QString& name) const;  // EDatabaseError when absent
    // Copies every definition of `source`.
    void Assign(const TFieldDefs& source) { TCollection::Assign(&source); }
    using TCollection::Assign;
    // Reads the definitions from the data set when they are not up to date.
    void Update();
    bool Updated() const { return FUpdated; }
    void SetUpdated(bool value) { FUpdated = value; }

protected:
    void Update(TCollectionItem* item) override { FUpdated = false; }
    void Notify(TCollectionItem* item, TCollectionNotification action) override { FUpdated = false; }

private:
    TDataSet* FDataSet;
    bool FUpdated = false;
};
