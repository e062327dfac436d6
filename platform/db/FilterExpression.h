#pragma once

#include "FieldTypes.h"

#include <QString>
#include <memory>

class TDataSet;

// The filter text of a data set, parsed once: comparisons of fields with
// quoted literals, numbers or other fields (=, <>, <, >, <=, >=), joined by
// and, or, not and parentheses. Field names may stand in [brackets]. A string
// literal ending in "*" matches a leading part unless foNoPartialCompare.
class TFilterExpression
{
public:
    // EDatabaseError naming the text and the position of a syntax error.
    TFilterExpression(const QString& text, TDataSet* dataSet);
    ~TFilterExpression();

    const QString& Text() const { return FText; }
    // True when the record whose fields the data set currently shows matches.
    bool Evaluate(TFilterOptions options) const;

    struct TNode;

private:
    QString FText;
    TDataSet* FDataSet;
    std::unique_ptr<TNode> FRoot;
};
