/*
 * Keeps an exception's text also as UTF-8 bytes, updated together with the QString, because what()
 * must return a pointer that outlives the call.
 */
#include "Exceptions.h"

Exception::Exception(const QString& message, int helpContext)
    : FMessage(message), FWhat(message.toUtf8()), FHelpContext(helpContext),
      FOriginalException(std::current_exception())
{
}

void Exception::SetMessage(const QString& message)
{
    FMessage = message;
    FWhat = message.toUtf8();
}

void Abort()
{
    throw EAbort();
}

void Assert(bool condition, const QString& message)
{
    if (!condition)
        throw EAssertionFailed(message);
}
