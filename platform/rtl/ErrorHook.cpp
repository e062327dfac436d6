/*
 * Keeps one process-wide error hook behind a mutex and passes reported exceptions to it, or to
 * qWarning when the hook is empty. The function-local statics are built on first use, so the hook
 * also works during static initialisation.
 */
#include "ErrorHook.h"

#include <QtGlobal>

#include <mutex>

namespace {

std::mutex& HookMutex()
{
    static std::mutex M;
    return M;
}

TErrorHook& InstalledHook()
{
    static TErrorHook Hook;
    return Hook;
}

void DefaultErrorHook(const Exception& E)
{
    qWarning("%s: %s", qUtf8Printable(E.ClassName()), qUtf8Printable(E.Message()));
}

} // namespace

TErrorHook SetErrorHook(TErrorHook Hook)
{
    std::lock_guard<std::mutex> Lock(HookMutex());
    TErrorHook Previous = std::move(InstalledHook());
    InstalledHook() = std::move(Hook);
    return Previous;
}

void ReportUnhandledError(const Exception& E) noexcept
{
    try {
        TErrorHook Hook;
        {
            // The hook is copied under the lock and called after its release, so a hook may itself
            // call SetErrorHook without blocking on this mutex.
            std::lock_guard<std::mutex> Lock(HookMutex());
            Hook = InstalledHook();
        }
        if (Hook)
            Hook(E);
        else
            DefaultErrorHook(E);
        return;
    } catch (const Exception& Failure) {
        // Building the message can throw as well, which would end the program in a noexcept
        // function.
        try {
            qWarning("Error hook failed (%s) while reporting: %s",
                     qUtf8Printable(Failure.Message()), qUtf8Printable(E.Message()));
        } catch (...) {
        }
    } catch (const std::exception& Failure) {
        try {
            qWarning("Error hook failed (%s) while reporting: %s", Failure.what(),
                     qUtf8Printable(E.Message()));
        } catch (...) {
        }
    } catch (...) {
        try {
            qWarning("Error hook failed while reporting: %s", qUtf8Printable(E.Message()));
        } catch (...) {
        }
    }
}
