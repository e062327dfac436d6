// Placeholder replacement of the trigger templates over arbitrary template
// text. Values made of marker characters the text does not hold are put in
// place and turned back into their placeholders: the text comes back (up to
// the case of the placeholders), and no placeholder is left behind.
#include "UTrgUtils.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {

const QChar Markers[] = {QChar(0x01), QChar(0x02), QChar(0x03)};

bool holdsMarker(const QString& text)
{
    for (QChar marker : Markers)
        if (text.contains(marker))
            return true;
    return false;
}

QString restore(QString text, std::initializer_list<const char*> placeholders)
{
    int i = 0;
    for (const char* placeholder : placeholders)
        text.replace(Markers[i++], QLatin1String(placeholder));
    return text;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (holdsMarker(text))
        return 0;

    // Every occurrence: an audit piece.
    const QString piece = SubstituteAuditPiece(text, Markers[0], Markers[1], Markers[2]);
    for (const char* placeholder : {"<OPERATION>", "<TIMESTAMP_FIELD>", "<USERID_FIELD>"})
        check(!piece.contains(QLatin1String(placeholder), Qt::CaseInsensitive));
    check(restore(piece, {"<OPERATION>", "<TIMESTAMP_FIELD>", "<USERID_FIELD>"}).compare(text, Qt::CaseInsensitive) ==
          0);

    // The first occurrence only: a trigger template.
    QString first = ReplacePlaceholder(text, QStringLiteral("<POSITION>"), Markers[0], false);
    check(first.count(Markers[0]) == (text.contains(QLatin1String("<POSITION>"), Qt::CaseInsensitive) ? 1 : 0));
    check(restore(first, {"<POSITION>"}).compare(text, Qt::CaseInsensitive) == 0);

    // The class-fields and container pieces never leave their placeholders
    // (values that begin with a character no placeholder holds cannot help
    // to form a new one).
    const QString field = SubstituteAutoClassField(text, QStringLiteral("9"), QStringLiteral("TX"));
    const QString container = SubstituteAutoContainerField(text, QStringLiteral("9"), QStringLiteral("1"),
                                                           QStringLiteral("2"));
    for (const char* placeholder : {"<FIELD_ID>", "<FIELD_CLASS>", "<FIELD_CLASS_DEFAULTVALUE>"})
        check(!field.contains(QLatin1String(placeholder), Qt::CaseInsensitive));
    for (const char* placeholder : {"<FIELD_ID>", "<FIELD_CLASS>", "<OWNER_TABLE>", "<OWNER_CONTAINER>"})
        check(!container.contains(QLatin1String(placeholder), Qt::CaseInsensitive));
    return 0;
}
