/*
 * Sends message requests through one replaceable process-wide callback.
 */
#include "MessageText.h"

#include <utility>

namespace {

TMessageTextHook& Hook()
{
    // Built on first use, so the hook can be set or read even during static initialisation.
    static TMessageTextHook hook;
    return hook;
}

} // namespace

TMessageTextHook SetMessageTextHook(TMessageTextHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}

QString MessageText(const QString& unitName, const QString& messageId, const QString& italianText,
                    const QString& englishText)
{
    if (Hook())
        return Hook()(unitName, messageId, italianText, englishText);
    return italianText;
}
