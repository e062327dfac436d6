#pragma once

#include "FieldTypes.h"

#include <QList>
#include <QString>

class TDataSet;
class TIndexDefs;

// The description of one index: its fields, options and the fields that
// sort descending or without regard to case.
class TIndexDef
{
public:
    TIndexDef(TIndexDefs* owner, const QString& name, const QString& fields, TIndexOptions options);

    TIndexDefs* Collection() const { return FOwner; }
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

private:
    TIndexDefs* FOwner;
    QString FName;
    QString FFields;
    TIndexOptions FOptions;
    QString FDescFields;
    QString FCaseInsFields;
    QString FExpression;
    int FGroupingLevel = 0;
};

class TIndexDefs
{
public:
    explicit TIndexDefs(TDataSet* dataSet) : FDataSet(dataSet) {}
    ~TIndexDefs();
    TIndexDefs(const TIndexDefs&) = delete;
    TIndexDefs& operator=(const TIndexDefs&) = delete;

    TDataSet* DataSet() const { return FDataSet; }
    int Count() const { return int(FItems.size()); }
    TIndexDef* Items(int index) const;
    TIndexDef* operator[](int index) const { return Items(index); }
    TIndexDef* AddIndexDef();
    void Add(const QString& name, const QString& fields, TIndexOptions options);
    void Clear();
    void Delete(int index);
    int IndexOf(const QString& name) const;
    TIndexDef* Find(const QString& name) const;  // EDatabaseError when absent
    // nullptr when no index has that name (ASCII case ignored).
    TIndexDef* FindIndex(const QString& name) const;
    void Assign(const TIndexDefs& source);
    bool Updated() const { return FUpdated; }
    void SetUpdated(bool value) { FUpdated = value; }

private:
    TDataSet* FDataSet;
    QList<TIndexDef*> FItems;
    bool FUpdated = false;
};
