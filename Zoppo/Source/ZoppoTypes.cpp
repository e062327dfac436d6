#include "ZoppoTypes.h"
