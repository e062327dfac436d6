#pragma once

#include "FieldTypes.h"
#include "Fields.h"

#include <QList>
#include <QString>
#include <memory>

class TDataSet;
class TFieldDefs;

// The description of one column: name, type, size, attributes.
class TFieldDef
{
public:
    TFieldDef(TFieldDefs* owner, const QString& name, TFieldType dataType, int size,
              bool required, int fieldNo);

    TFieldDefs* Collection() const { return FOwner; }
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
    // Position in its list.
    int Index() const;
    // The field class the data set makes for this definition.
    TFieldClass FieldClass() const;
    // Makes a field of FieldClass in `dataSet` (owned by its Fields).
    TField* CreateField(TDataSet* dataSet) const;
    // Definitions of the nested fields (data-set fields).
    TFieldDefs& ChildDefs();
    bool HasChildDefs() const { return FChildDefs && FChildDefsCount() > 0; }

private:
    friend class TFieldDefs;
    int FChildDefsCount() const;

    TFieldDefs* FOwner;
    QString FName;
    TFieldType FDataType;
    int FSize;
    int FPrecision = 0;
    TFieldAttributes FAttributes;
    int FFieldNo;
    std::unique_ptr<TFieldDefs> FChildDefs;
};

class TFieldDefs
{
public:
    explicit TFieldDefs(TDataSet* dataSet) : FDataSet(dataSet) {}
    ~TFieldDefs();
    TFieldDefs(const TFieldDefs&) = delete;
    TFieldDefs& operator=(const TFieldDefs&) = delete;

    TDataSet* DataSet() const { return FDataSet; }
    int Count() const { return int(FItems.size()); }
    TFieldDef* Items(int index) const;
    TFieldDef* operator[](int index) const { return Items(index); }
    // A new definition numbered Count() + 1.
    TFieldDef* AddFieldDef();
    void Add(const QString& name, TFieldType dataType, int size = 0, bool required = false);
    void Clear();
    void Delete(int index);
    int IndexOf(const QString& name) const;
    TFieldDef* Find(const QString& name) const;  // EDatabaseError when absent
    // Copies every definition of `source`.
    void Assign(const TFieldDefs& source);
    // Reads the definitions from the data set when they are not up to date.
    void Update();
    bool Updated() const { return FUpdated; }
    void SetUpdated(bool value) { FUpdated = value; }

private:
    TDataSet* FDataSet;
    QList<TFieldDef*> FItems;
    bool FUpdated = false;
};
