#pragma once

// Options of a data-set index, as index definitions and database schemes
// describe them.

#include "Set.h"

enum class TIndexOption { ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression, ixNonMaintained };
TAVORIN_ENUM_NAMES(TIndexOption, "ixPrimary", "ixUnique", "ixDescending", "ixCaseInsensitive", "ixExpression",
                   "ixNonMaintained");
using TIndexOptions = TSet<TIndexOption>;
