#pragma once

// Exceptions of the library's class and reference lookups.

#include "PersaStreamable.h"

TAVORIN_DECLARE_EXCEPTION(EPzLookupException, EPersaError);
