/*
 * Declares an index description and the typed collection of such descriptions belonging to a data
 * set. The description is a plain record whose setters store what they are given, without checking
 * it against the data set or the other descriptions. The collection adds typed access and lookup
 * by name to TCollection, along with a flag that its callers set and that adding a named index
 * clears.
 */
#pragma once

#include "Collection.h"
#include "FieldTypes.h"

#include <QString>

class TDataSet;
class TIndexDefs;

// The description of one index: its fields, options and the fields that
// sort descending or without regard to case.
class TIndexDef : public TCollectionItem
{
    TAVORIN_CLASS_INFO

public:
    explicit TIndexDef(TCollection* collection = nullptr);
    TIndexDef(TIndexDefs* owner, const QString& name, const QString& fields, TIndexOptions options);

    TIndexDefs* IndexDefs() const;
    const QString& Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }
    const QString& Fields() const { return FFields; }
    void SetFields(const QString& fields) { FFields = fields; }
    TIndexOptions Options() const { return FOptions; }
    void SetOptions(TIndexOptions options) { FOptions = options; }
    const QString& DescFields() const { return FDescFields; }
    void SetDescFields(const QString& fields) { FDescFields = fields; }
    const QString& CaseInsFields() const { return FCaseInsFields; }
    void SetCaseInsFields(const QString& fields) { FCaseInsFields = fields; }
    const QString& Expression() const { return FExpression; }
    void SetExpression(const QString& expression) { FExpression = expression; }
    int GroupingLevel() const { return FGroupingLevel; }
    void SetGroupingLevel(int level) { FGroupingLevel = level; }
    void Assign(const TPersistent* source) override;

protected:
    QString GetDisplayName() const override { return FName; }

private:
    QString FName;
    QString FFields;
    TIndexOptions FOptions;
    QString FDescFields;
    QString FCaseInsFields;
    QString FExpression;
    int FGroupingLevel = 0;
};

class TIndexDefs : public TCollection
{
    TAVORIN_CLASS_INFO

public:
    explicit TIndexDefs(TDataSet* dataSet);

    TDataSet* DataSet() const { return FDataSet; }
    TPersistent* GetOwner() const override;
    // The unchecked cast relies on the constructor naming TIndexDef as the item class; items of
    // another class must not be put in.
    TIndexDef* Items(int index) const { return static_cast<TIndexDef*>(TCollection::Items(index)); }
    TIndexDef* operator[](int index) const { return Items(index); }
    // Calls the base Add without arguments, visible here only through the using declaration below,
    // since the three-argument Add would hide it. The new item has no name yet and skips the
    // duplicate test.
    TIndexDef* AddIndexDef() { return static_cast<TIndexDef*>(Add()); }
    // EDatabaseError for a duplicate name.
    void Add(const QString& name, const QString& fields, TIndexOptions options);
    using TCollection::Add;
    int IndexOf(const QString& name) const;
    TIndexDef* Find(const QString& name) const;  // EDatabaseError when absent
    // nullptr when no index has that name (ASCII case ignored).
    TIndexDef* FindIndex(const QString& name) const;
    // Passes the address on to the base version; FUpdated is not copied here.
    void Assign(const TIndexDefs& source) { TCollection::Assign(&source); }
    using TCollection::Assign;
    bool Updated() const { return FUpdated; }
    void SetUpdated(bool value) { FUpdated = value; }

private:
    // A plain pointer that this class does not delete; GetOwner returns it as the owner.
    TDataSet* FDataSet;
    bool FUpdated = false;
};
