// The filter text of a data set from arbitrary bytes. A text either parses
// or is refused with EDatabaseError naming a position inside it; one that
// parses gives, on every row, the same answer inside parentheses and the
// opposite answer under "not".
#include "ClientDataSet.h"
#include "Exceptions.h"
#include "FilterExpression.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <optional>

void RegisterPlatformRtlClasses();

namespace {

TClientDataSet* rows()
{
    static TClientDataSet* ds = [] {
        RegisterPlatformRtlClasses();
        RegisterPlatformDbClasses();
        auto* d = new TClientDataSet;
        d->FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
        d->FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
        d->FieldDefs().Add(QStringLiteral("FLAG"), TFieldType::ftBoolean);
        d->FieldDefs().Add(QStringLiteral("PRICE"), TFieldType::ftFloat);
        d->CreateDataSet();
        const struct {
            int id;
            const char* name;
            bool flag;
            double price;
        } values[] = {{1, "Rossi", true, 2.5}, {2, "bianchi", false, -1}, {3, "It's", true, 0}};
        for (const auto& v : values) {
            d->Append();
            d->FieldByName(QStringLiteral("ID"))->SetAsInteger(v.id);
            d->FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromLatin1(v.name));
            d->FieldByName(QStringLiteral("FLAG"))->SetAsBoolean(v.flag);
            d->FieldByName(QStringLiteral("PRICE"))->SetAsFloat(v.price);
            d->Post();
        }
        d->Append(); // a row of nulls
        d->Post();
        return d;
    }();
    return ds;
}

// The answer of `expression` on the current row; none when evaluating it
// fails (a field the data set lacks).
std::optional<bool> answer(const TFilterExpression& expression, TFilterOptions options)
{
    try {
        return expression.Evaluate(options);
    } catch (const EDatabaseError&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    TClientDataSet* ds = rows();
    TFilterOptions options;
    if (data[0] & 1)
        options.Include(TFilterOption::foCaseInsensitive);
    if (data[0] & 2)
        options.Include(TFilterOption::foNoPartialCompare);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    std::unique_ptr<TFilterExpression> plain;
    try {
        plain = std::make_unique<TFilterExpression>(text, ds);
    } catch (const EDatabaseError& e) {
        const QString marker = QStringLiteral(" at position ");
        const qsizetype at = e.Message().lastIndexOf(marker);
        bool ok = false;
        const int position = at < 0 ? 0 : e.Message().mid(at + marker.size()).toInt(&ok);
        if (!ok || position < 1 || position > text.size() + 1)
            std::abort();
        return 0;
    }
    std::unique_ptr<TFilterExpression> wrapped, negated;
    try {
        wrapped = std::make_unique<TFilterExpression>(u'(' + text + u')', ds);
        negated = std::make_unique<TFilterExpression>(QStringLiteral("not (") + text + u')', ds);
    } catch (const EDatabaseError& e) {
        // One level more than the text had may pass the nesting limit.
        if (!e.Message().contains(QStringLiteral("nesting deeper than")))
            std::abort();
        return 0;
    }
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const std::optional<bool> a = answer(*plain, options);
        const std::optional<bool> b = answer(*wrapped, options);
        const std::optional<bool> c = answer(*negated, options);
        if (a.has_value() != b.has_value() || a.has_value() != c.has_value())
            std::abort();
        if (a && (*a != *b || *a == *c))
            std::abort();
    }
    return 0;
}
