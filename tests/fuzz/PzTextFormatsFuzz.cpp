// Layout texts, SQL scripts and XML re-indentation on arbitrary text: no
// crash, layout errors are the library's exceptions, and every statement of
// a split script is trimmed and not empty.
#include "Exceptions.h"
#include "PzClasses.h"
#include "PzDbLib.h"
#include "PzMultiLanguage.h"
#include "PzXMLUtils.h"
#include "StringList.h"
#include "Strings.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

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

    TStringList statements;
    for (const QString& terminator : {QStringLiteral(";"), QStringLiteral("GO")}) {
        SplitSQLScript(text, terminator, statements);
        for (int i = 0; i < statements.Count(); ++i)
            if (statements[i].isEmpty() || Trim(statements[i]) != statements[i])
                std::abort();
    }

    FormatXMLText(text, 2);
    return 0;
}
