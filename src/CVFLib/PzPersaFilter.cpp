/*
 * Builds the text of where conditions from property names and search values, and recalls a stored
 * selection when its description is set. The builders return text that either holds the values
 * themselves or names numbered parameters, and AddAndWhereCond and AddOrWhereCond join such pieces
 * in WhereCond. The parameter form takes two steps that must agree on the property:
 * CalcMultiORCondition or CalcMultiRangeCondition writes the names, then SetMultiORValues looks up
 * the same names and fills them. CalcStdWhereDescription ends in SetDescription, so a computed
 * description can also trigger a recall.
 */
#include "PzPersaFilter.h"

#include "FDConnection.h"

#include "Exceptions.h"
#include "Format.h"
#include "Numbers.h"
#include "Params.h"
#include "PersaAttribute.h"
#include "PersaBrokers.h"
#include "PersaComplex.h"
#include "PersaConnector.h"
#include "PersaMetadata.h"
#include "PersaPersistence.h"
#include "PersaQuery.h"
#include "PzPersaAttributes.h"
#include "PzPersaMessages.h"
#include "PzStrUtils.h"
#include "Reflection.h"
#include "Strings.h"

#include <QRegularExpression>
#include <memory>

bool DefaultSelectOption = false;

const TClassInfo& TPzSelectObject::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzSelectObject>("TPzSelectObject").Parent<TPzPersaObject>().Factory<TPersaConnector*>());
    return info;
}

namespace {

// The class model names no entry for the selection base: its metadata is
// made on first use and chained to the persistent base class, so that its
// subclasses inherit Description and UpdateTimeStamp.
void ensureSelectMetadata()
{
    // Runs for each constructed selection, but the parent name is written only while it is still
    // empty, so later calls change nothing.
    TPersaClassMetadata* metadata = TPersaObject::Metadata(TPzSelectObject::ClassInfo());
    if (metadata->ParentName().isEmpty())
        metadata->SetParentName(QStringLiteral("TPzPersaObject"));
}

// Accepts an optional sign and ASCII digits, with "." as the decimal mark. With decimals allowed
// "-12.5", "5." and ".5" pass, while "1,5", "1e3" and an empty text do not; without them only
// forms such as "+12" pass.
bool isNumberText(const QString& value, bool allowDecimals)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    return (allowDecimals ? decimal : integer).match(value).hasMatch();
}

// An Id put into a condition unquoted: letters, digits and the few marks
// Ids are made of, so that the value cannot change the condition.
bool isIdText(const QString& value)
{
    if (value.isEmpty())
        return false;
    for (const QChar ch : value)
        if (!ch.isLetterOrNumber() && ch != u'_' && ch != u'.' && ch != u'-' && ch != u'$')
            return false;
    return true;
}

} // namespace

TPzSelectObject::TPzSelectObject(TPersaConnector* connector) : TPzPersaObject(connector)
{
    ensureSelectMetadata();
}

TPzSelectObject::~TPzSelectObject() = default;

// Lists the criteria in use as one text, for example (City: "Rome" - Name: "Ros%"). With no
// criterion in use the present description stays as it is.
void TPzSelectObject::CalcStdWhereDescription()
{
    TPersaClassMetadata* metadata = Metadata();
    if (!metadata)
        return;
    QStringList parts;
    TPersaAttributeMetadatas* attributes = metadata->AttributeMetadatas();
    for (int i = 0; i < attributes->Count(); ++i) {
        const QString name = attributes->Items(i)->Name();
        // Metadata can name an attribute this object does not have; such a name is skipped.
        TPersaAttribute* attribute = FindAttribute(name);
        if (!attribute)
            continue;
        // A reference counts as soon as it has a value and is shown by its Id. Complex attributes
        // are left out, and other attributes must be both changed and non-empty, so untouched
        // defaults do not appear.
        if (auto* reference = dynamic_cast<TPersaReference*>(attribute)) {
            if (reference->HasValue())
                parts << GetEditCaption(name) + QStringLiteral(": \"") + reference->Value()->Id() + u'"';
        } else if (!dynamic_cast<TPersaComplex*>(attribute)) {
            const QString text = attribute->AsString();
            if (attribute->IsChanged() && !text.isEmpty())
                parts << GetEditCaption(name) + QStringLiteral(": \"") + text + u'"';
        }
    }
    if (!parts.isEmpty())
        SetDescription(u'(' + parts.join(QStringLiteral(" - ")) + u')');
}

// The answer starts from DefaultSelectOption, and a class derived from TPzPersaObject may then
// adjust it. A null class or one outside that family gets the default unchanged. The probe is
// built without a connector, so AdjustSelectOption must not count on having one there.
bool TPzSelectObject::GetSelectOption(const TClassInfo* aClass)
{
    bool value = DefaultSelectOption;
    if (aClass && aClass->InheritsFrom(TPzPersaObject::ClassInfo())) {
        // The class's adjustment is asked of a transient instance.
        std::unique_ptr<TObject> probe(aClass->CreateWith<TPersaConnector*>(nullptr));
        if (auto* object = dynamic_cast<TPzPersaObject*>(probe.get()))
            object->AdjustSelectOption(this, value);
    }
    return value;
}

QString TPzSelectObject::GetSelectClassDescription(const QString&) const
{
    return GetClassDescription();
}

// A subclass must override this without calling it, since the base version does nothing but throw.
void TPzSelectObject::CalcSelectionCriteria()
{
    throw EPersaError(ERR_SELECT());
}

// The broker decides the quote character when it is a relational one. Without a connector, or with
// another kind of broker, the double quote is used.
QString TPzSelectObject::SQLQuote() const
{
    if (TPersaConnector* connector = Connector())
        if (auto* broker = dynamic_cast<TPersaCustomRelationalBroker*>(connector->Broker()))
            return broker->SQLQuote();
    return QStringLiteral("\"");
}

// Differs from Quoted only for an empty value, which gives an empty text here instead of a pair of
// quotes.
QString TPzSelectObject::QuotedValue(const QString& value) const
{
    return value.isEmpty() ? QString() : Quoted(value);
}

QString TPzSelectObject::Quoted(const QString& value) const
{
    const QString q = SQLQuote();
    QString inner = value;
    // Doubling keeps a quote inside the value from ending the literal early: with the double
    // quote, a"b becomes "a""b".
    if (!q.isEmpty())
        inner.replace(q, q + q);
    return q + inner + q;
}

// When the flag is true both sides are put in upper case, so the comparison ignores case; when it
// is false the value is compared as written.
QString TPzSelectObject::CalcEqualCondition(const QString& propName, const QString& value, bool caseSentive) const
{
    if (caseSentive)
        return QStringLiteral("Upper(") + propName + QStringLiteral(") = ") + Quoted(UpperCase(value));
    return propName + QStringLiteral(" = ") + Quoted(value);
}

QString TPzSelectObject::CalcLikeCondition(const QString& propName, const QString& value, bool caseSentive) const
{
    // A value without "%" becomes a prefix search: "ros" turns into "ros%". A value that already
    // holds "%" is used as the caller wrote it, so "%ros" stays a suffix search.
    const QString pattern = value.contains(u'%') ? value : value + u'%';
    if (caseSentive)
        return QStringLiteral("Upper(") + propName + QStringLiteral(") LIKE ") + Quoted(UpperCase(pattern));
    return propName + QStringLiteral(" LIKE ") + Quoted(pattern);
}

QString TPzSelectObject::CalcFullLikeCondition(const QString& propName, const QString& value, bool caseSentive) const
{
    // Wrapping the value first means CalcLikeCondition finds a "%" and adds none of its own: "ros"
    // becomes "%ros%" and matches anywhere in the text.
    return CalcLikeCondition(propName, value.contains(u'%') ? value : u'%' + value + u'%', caseSentive);
}

QString TPzSelectObject::OperatorCondition(const QString& propName, const QString& op, const QString& value) const
{
    // Only the value is quoted. The property name and operator enter the text unchanged, so they
    // must come from code and not from typed input.
    return propName + u' ' + op + u' ' + Quoted(value);
}

QString TPzSelectObject::OperatorCondition(const QString& propName, const QString& op, int value) const
{
    return propName + u' ' + op + u' ' + QString::number(value);
}

// Gives the parameter name shared by the condition text and the code that fills it, with i counted
// from 1. The first dot becomes an underscore, so "Customer.City" with 2 gives "Customer_City_2";
// later dots stay.
QString TPzSelectObject::CalcMultiValueParamName(const QString& propName, int i)
{
    QString name = propName;
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name[dot] = u'_';
    return name + u'_' + QString::number(i);
}

QStringList TPzSelectObject::SplitMultiValue(const QString& propName, const QString& multiValue)
{
    // Empty parts are kept: "a;;b" gives three values and an empty text gives one empty value, so
    // the list is never empty. Exactly MaxMultiValueCount values still pass.
    const QStringList values = multiValue.split(u';');
    if (values.size() > MaxMultiValueCount)
        throw EPersaError(QStringLiteral("Too many values (%d, at most %d) for the property %s"),
                          {int(values.size()), MaxMultiValueCount, propName});
    return values;
}

// For "T.City" and "Rome;Oslo" the result is (T.City = :T_City_1 OR T.City = :T_City_2). The
// values themselves do not appear, only their number matters.
QString TPzSelectObject::CalcMultiORCondition(const QString& propName, const QString& multiValue) const
{
    const QStringList values = SplitMultiValue(propName, multiValue);
    QStringList parts;
    for (int i = 1; i <= values.size(); ++i)
        parts << propName + QStringLiteral(" = :") + CalcMultiValueParamName(propName, i);
    return u'(' + parts.join(QStringLiteral(" OR ")) + u')';
}

// Turns one value into condition text. References and numbers are written without quotes, which is
// why their form is checked first and an empty one throws; dates and strings are quoted.
QString TPzSelectObject::LiteralValue(const QString& propName, const QString& value,
                                      TMultiValueContentType contentType) const
{
    switch (contentType) {
    case TMultiValueContentType::mcReference:
        if (!isIdText(value))
            throw EPersaError(QStringLiteral("Invalid Id \"%s\" for the property %s"), {value, propName});
        return AnsiUpperCase(value);
    case TMultiValueContentType::mcInteger:
        if (!isNumberText(value, false))
            throw EPersaError(QStringLiteral("Invalid integer \"%s\" for the property %s"), {value, propName});
        return value;
    case TMultiValueContentType::mcCurrency:
    case TMultiValueContentType::mcFloat:
        if (!isNumberText(value, true))
            throw EPersaError(QStringLiteral("Invalid number \"%s\" for the property %s"), {value, propName});
        return value;
    case TMultiValueContentType::mcDate:
    case TMultiValueContentType::mcString:
        break;
    }
    // An empty text is a value too: it matches the empty text.
    return Quoted(value);
}

// Needs no parameters afterwards, since the values stand in the text: "3;5" as mcInteger for "Qty"
// gives (Qty = 3 OR Qty = 5). One badly formed value throws for the whole list.
QString TPzSelectObject::CalcMultiORConditionValues(const QString& propName, const QString& multiValue,
                                                    TMultiValueContentType contentType) const
{
    const QStringList values = SplitMultiValue(propName, multiValue);
    QStringList parts;
    for (const QString& value : values)
        parts << propName + QStringLiteral(" = ") + LiteralValue(propName, value, contentType);
    return u'(' + parts.join(QStringLiteral(" OR ")) + u')';
}

// Both bounds are inclusive. Parameter 1 is the lower and parameter 2 the upper one, so
// SetMultiORValues can fill them from a list such as "10;20".
QString TPzSelectObject::CalcMultiRangeCondition(const QString& propName) const
{
    return u'(' + propName + QStringLiteral(">= :") + CalcMultiValueParamName(propName, 1) + QStringLiteral(" AND ") +
           propName + QStringLiteral("<= :") + CalcMultiValueParamName(propName, 2) + u')';
}

QString TPzSelectObject::CalcMultiRangeConditionValues(const QString& propName, const QString& multiValue,
                                                       TMultiValueContentType contentType) const
{
    const QStringList values = SplitMultiValue(propName, multiValue);
    // Three or more values are no range; the empty result is then ignored by AddCondition.
    if (values.size() >= 3)
        return QString();
    const QString first = LiteralValue(propName, values.value(0), contentType);
    // A single value leaves the upper bound without a value.
    const QString second = values.size() > 1 ? LiteralValue(propName, values.at(1), contentType) : QString();
    return u'(' + propName + QStringLiteral(">= ") + first + QStringLiteral(" AND ") + propName +
           QStringLiteral("<= ") + second + u')';
}

// The operator is used only when text is already there, so the first condition's operator is
// dropped: adding a, then b with "and", gives (a) and (b). Each piece gets its own brackets but
// the gathered text as a whole does not, so mixing "and" with "or" leaves the grouping to operator
// precedence.
void TPzSelectObject::AddCondition(QString& whereCondition, const QString& op, const QString& condition)
{
    if (condition.isEmpty())
        return;
    if (whereCondition.isEmpty())
        whereCondition = u'(' + condition + u')';
    else
        whereCondition += u' ' + op + QStringLiteral(" (") + condition + u')';
}

void TPzSelectObject::AddAndWhereCond(const QString& condition)
{
    AddCondition(WhereCond, QStringLiteral("and"), condition);
}

void TPzSelectObject::AddOrWhereCond(const QString& condition)
{
    AddCondition(WhereCond, QStringLiteral("or"), condition);
}

void TPzSelectObject::SetMultiORValues(const QString& propName, const QString& multiValue,
                                       TMultiValueContentType contentType, TParams* paramValues) const
{
    if (!paramValues)
        return;
    const QStringList values = SplitMultiValue(propName, multiValue);
    for (int i = 1; i <= values.size(); ++i) {
        // The names must match those in the condition, so the same property name has to be passed
        // to both. A parameter that is not found is skipped without an error.
        TParam* param = paramValues->FindParam(CalcMultiValueParamName(propName, i));
        if (!param)
            continue;
        // Parameter names count from 1, the list from 0.
        const QString& value = values.at(i - 1);
        switch (contentType) {
        case TMultiValueContentType::mcReference:
            param->SetAsString(AnsiUpperCase(value));
            break;
        case TMultiValueContentType::mcDate:
            param->SetValue(DateStampToVar(value));
            break;
        case TMultiValueContentType::mcInteger:
            param->SetAsInteger(StrToInt(value));
            break;
        case TMultiValueContentType::mcCurrency:
            param->SetAsCurrency(DotStrToCurr(value));
            break;
        case TMultiValueContentType::mcFloat:
            param->SetAsFloat(DotStrToFloat(value));
            break;
        case TMultiValueContentType::mcString:
            param->SetAsString(value);
            break;
        }
    }
}

void TPzSelectObject::SetMultiORValues(const QString& propName, const QString& multiValue,
                                       TMultiValueContentType contentType, TFDParams* paramValues) const
{
    // The cast selects the TParams overload; without it the call would come back to this method
    // without end.
    SetMultiORValues(propName, multiValue, contentType, static_cast<TParams*>(paramValues));
}

void TPzSelectObject::AfterCreate()
{
    TPzPersaObject::AfterCreate();
    if (_Description)
        _Description->SetRequired(false);
}

void TPzSelectObject::SetDescription(const QString& value)
{
    // The old value must be read before the base setter runs. Setting the same description again,
    // or an empty one, then ends without a query.
    const QString previous = GetDescription();
    TPzPersaObject::SetDescription(value);
    const QString wanted = GetDescription();
    if (wanted.isEmpty() || wanted == previous)
        return;
    TPersaConnector* connector = Connector();
    if (!connector)
        return;
    const QString command =
        Format(QStringLiteral("SELECT * FROM %s WHERE %s = :DX"), {ClassName(), QStringLiteral("Description")});
    std::unique_ptr<TPersaQuery> query(connector->CreateQuery());
    query->SetCommand(command);
    // The parameters have to be fetched from the command before DX can be found. Binding the
    // description as a parameter spares quoting it in the command.
    if (TParams* params = query->Params()) {
        query->FetchParams(command, params);
        if (TParam* dx = params->FindParam(QStringLiteral("DX")))
            dx->SetAsString(wanted);
    }
    query->Open();
    // A store that does not evaluate the condition returns every selection
    // of the class: only one stored under this very description is taken.
    for (int i = 0; i < query->ObjectCount(); ++i) {
        auto* stored = dynamic_cast<TPzPersaObject*>(query->Objects(i));
        if (stored && stored != this && stored->GetDescription() == wanted) {
            Assign(stored);
            break;
        }
    }
    query->Close();
}

void TPzSelectObject::ValidateObject()
{
    // The Id is assigned before the base validation runs, and an existing Id is kept.
    if (Id().isEmpty())
        SetId(NewGuidHex32());
    // QuickSearchMode can be switched on after creation, so the requirement is lifted again before
    // the base class validates.
    if (QuickSearchMode && _Description)
        _Description->SetRequired(false);
    TPzPersaObject::ValidateObject();
}

void RegisterPzPersaFilterClasses()
{
    PersaRegisterClasses({&TPzSelectObject::ClassInfo()});
}
