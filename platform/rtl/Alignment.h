#pragma once

#include "Set.h"

// Horizontal alignment of a text in its column or control.
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
TAVORIN_ENUM_NAMES(TAlignment, "taLeftJustify", "taRightJustify", "taCenter");
