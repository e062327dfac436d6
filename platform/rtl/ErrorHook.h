#pragma once

#include "Exceptions.h"

#include <functional>

// The process-wide error hook: where code that cannot raise (a destructor, a
// worker that has nobody to raise to) reports a failure. A headless library
// calls ReportUnhandledError; the program's start connects the hook to its
// exception handler. The default hook writes the message with qWarning.
using TErrorHook = std::function<void(const Exception&)>;

// Installs Hook and returns the hook that was installed before. An empty hook
// restores the default.
TErrorHook SetErrorHook(TErrorHook Hook);

// Hands E to the installed hook. Never throws: a hook that throws is contained
// and its own failure is written with qWarning.
void ReportUnhandledError(const Exception& E) noexcept;
