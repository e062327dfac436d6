// Arbitrary text as a list of names each followed by ";" (the groups or
// partition lines of a table space, read from a rule's file) and a name,
// split at the first line break. Taking the name out leaves a list without
// it as a member, keeps every other name in its order and the unterminated
// rest unchanged, and a second removal changes nothing; a name that is no
// member leaves the list as it was.
#include "BvDictDbRule.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The terminated names of the list and what follows the last ";".
QStringList namesOf(const QString& list, QString& tail)
{
    QStringList names = list.split(QLatin1Char(';'));
    tail = names.takeLast();
    return names;
}

void check(bool condition)
{
    if (!condition)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype lineBreak = text.indexOf(QLatin1Char('\n'));
    const QString name = lineBreak < 0 ? text : text.left(lineBreak);
    const QString list = lineBreak < 0 ? QString() : text.mid(lineBreak + 1);

    QString tail;
    const QStringList names = namesOf(list, tail);
    const bool member = BvNameListHas(list, name);
    check(member == (!name.isEmpty() && names.contains(name)));

    const QString without = BvNameListWithout(list, name);
    check(!BvNameListHas(without, name));
    check(BvNameListWithout(without, name) == without);
    if (!member)
        check(without == list);

    QString tailAfter;
    const QStringList kept = namesOf(without, tailAfter);
    check(tailAfter == tail);
    QStringList expected = names;
    if (!name.isEmpty())
        expected.removeAll(name);
    check(kept == expected);
    for (const QString& other : expected)
        check(BvNameListHas(without, other) == !other.isEmpty());
    return 0;
}
