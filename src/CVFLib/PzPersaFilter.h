#pragma once

// Persistent selection objects: the attributes of a selection (declared by a
// subclass) hold search values, ranges and multi-value lists; the object
// turns them into a PQL where condition and order clause, into query
// parameters and into a readable description of the criteria. A selection is
// stored under its description and recalled by setting that description.

#include "PzClasses.h"
#include "PzPersaPersistence.h"

#include <QString>

class TParams;
class TFDParams;

// The selection option a class starts from before its own adjustment.
extern bool DefaultSelectOption;

// At most this many values of a multi-value list are handled.
constexpr int MaxMultiValueCount = 1001;

class TPzSelectObject : public TPzPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzSelectObject(TPersaConnector* connector = nullptr);
    ~TPzSelectObject() override;

    // The description is not required when the selection is validated.
    bool QuickSearchMode = false;
    // Free for subclasses.
    bool NativeMode = false;

    const QString& WhereCondition() const { return WhereCond; }
    const QString& OrderByCondition() const { return OrderByCond; }

    virtual void CalcStdWhereDescription();
    virtual bool GetSelectOption(const TClassInfo* aClass);
    virtual bool ReservedSelectCheck() { return true; }
    virtual QString GetSelectClassDescription(const QString& arg) const;
    virtual int ReservedSelectFlagA() { return 0; }
    virtual int ReservedSelectFlagB() { return 0; }
    // Subclasses compute their criteria here; EPersaError ERR_SELECT in the base.
    virtual void CalcSelectionCriteria();
    virtual QString ReservedSelectTextA() { return QString(); }
    virtual QString ReservedSelectTextB() { return QString(); }
    virtual void ReservedSelectHookA() {}
    virtual void ReservedSelectHookB() {}

    // ---- Condition builders; none changes WhereCond ----
    // Every quoted value has the quote character doubled inside it.
    QString CalcEqualCondition(const QString& propName, const QString& value, bool caseSentive) const;
    QString CalcLikeCondition(const QString& propName, const QString& value, bool caseSentive) const;
    QString CalcFullLikeCondition(const QString& propName, const QString& value, bool caseSentive) const;
    QString OperatorCondition(const QString& propName, const QString& op, const QString& value) const;
    QString OperatorCondition(const QString& propName, const QString& op, int value) const;
    // EPersaError for more than MaxMultiValueCount values.
    QString CalcMultiORCondition(const QString& propName, const QString& multiValue) const;
    // The literal form: numbers must read as numbers with "." and references
    // must be well-formed Ids (EPersaError naming the value and the property).
    QString CalcMultiORConditionValues(const QString& propName, const QString& multiValue,
                                       TMultiValueContentType contentType) const;
    QString CalcMultiRangeCondition(const QString& propName) const;
    QString CalcMultiRangeConditionValues(const QString& propName, const QString& multiValue,
                                          TMultiValueContentType contentType) const;
    static QString CalcMultiValueParamName(const QString& propName, int i);
    QString QuotedValue(const QString& value) const;
    QString SQLQuote() const;

    // ---- Accumulation and parameters ----
    static void AddCondition(QString& whereCondition, const QString& op, const QString& condition);
    void AddAndWhereCond(const QString& condition);
    void AddOrWhereCond(const QString& condition);
    void SetMultiORValues(const QString& propName, const QString& multiValue, TMultiValueContentType contentType,
                          TParams* paramValues) const;
    void SetMultiORValues(const QString& propName, const QString& multiValue, TMultiValueContentType contentType,
                          TFDParams* paramValues) const;

    void ValidateObject() override;
    // A new, non-empty description recalls the selection stored under it:
    // the first stored selection of the class whose description equals the
    // value gives this one its values and Id; without one nothing changes.
    void SetDescription(const QString& value) override;

protected:
    void AfterCreate() override;

    QString WhereCond;
    QString OrderByCond;

private:
    // The values of a multi-value text; EPersaError beyond the limit.
    // The value between quote characters, each quote inside doubled.
    QString Quoted(const QString& value) const;
    static QStringList SplitMultiValue(const QString& propName, const QString& multiValue);
    QString LiteralValue(const QString& propName, const QString& value, TMultiValueContentType contentType) const;
};

void RegisterPzPersaFilterClasses();
