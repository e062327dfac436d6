// Layout texts, SQL scripts and XML re-indentation on arbitrary text: no
// crash, layout errors are the library's exceptions, and every statement of
// a split script is trimmed and not empty. A layout that parses is written
// line by line again and parses to the same items; well-formed XML stays
// well-formed when re-indented, and re-indenting it again changes nothing.
#include "Exceptions.h"
#include "PzClasses.h"
#include "PzDbLib.h"
#include "PzMultiLanguage.h"
#include "PzXMLUtils.h"
#include "StringList.h"
#include "Strings.h"

#include <QString>
#include <QXmlStreamReader>
#include <cstdint>
#include <cstdlib>

namespace {

// An item as the layout consumers see it: a position left out and "0" are
// the same place.
QString itemText(const TPzLayoutInfo& item)
{
    const auto place = [](const QString& value) { return value == QLatin1String("0") ? QString() : value; };
    return QStringList{item.FieldName, place(item.Top), place(item.Left), QString::number(item.Width),
                       QString::number(item.Height), item.Caption, QString::number(int(item.CaptionPosition)),
                       QString::number(item.CaptionWidth), QString::number(int(item.CaptionAlignment))}
        .join(u'\x1F');
}

QStringList itemsOf(const TPzCustomLayout& layout)
{
    QStringList items;
    for (int i = 0; i < layout.ItemCount(); ++i)
        items << itemText(*layout.GetLayoutItem(i));
    return items;
}

bool wellFormed(const QString& text)
{
    QXmlStreamReader xml(text);
    bool element = false;
    while (!xml.atEnd())
        element = xml.readNext() == QXmlStreamReader::StartElement || element;
    return !xml.hasError() && element;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        StartPzMultiLanguage();
        return true;
    }();
    (void)started;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    TPzCustomLayout layout;
    try {
        layout.SetText(text);
    } catch (const Exception&) {
    }
    for (int i = 0; i < layout.ItemCount(); ++i)
        if (layout.GetLayoutItem(i)->index != i + 1)
            std::abort();
    if (layout.ItemCount() > 0) {
        TPzCustomLayout written;
        for (int i = 0; i < layout.ItemCount(); ++i) {
            const TPzLayoutInfo& item = *layout.GetLayoutItem(i);
            written.AddLayoutInfo(item.FieldName, item.Top, item.Left, item.Width, item.Height, item.Caption,
                                  item.CaptionPosition, item.CaptionWidth, item.CaptionAlignment);
        }
        TPzCustomLayout reread;
        reread.SetText(written.Text());
        // An item at "0", "0" without a size is written as its field name
        // alone, whatever its caption: it reads back as a bare name.
        QStringList expected;
        for (int i = 0; i < layout.ItemCount(); ++i) {
            const TPzLayoutInfo& item = *layout.GetLayoutItem(i);
            const bool shortForm = !item.FieldName.isEmpty() && item.Top == QLatin1String("0")
                                   && item.Left == QLatin1String("0") && item.Width == 0 && item.Height == 0;
            expected << (shortForm ? itemText(TPzLayoutInfo(i + 1, item.FieldName)) : itemText(item));
        }
        if (itemsOf(reread) != expected)
            std::abort();
    }

    TStringList statements;
    for (const QString& terminator : {QStringLiteral(";"), QStringLiteral("GO")}) {
        SplitSQLScript(text, terminator, statements);
        for (int i = 0; i < statements.Count(); ++i)
            if (statements[i].isEmpty() || Trim(statements[i]) != statements[i])
                std::abort();
    }

    const QString formatted = FormatXMLText(text, 2);
    if (wellFormed(text) && (!wellFormed(formatted) || FormatXMLText(formatted, 2) != formatted))
        std::abort();
    return 0;
}
