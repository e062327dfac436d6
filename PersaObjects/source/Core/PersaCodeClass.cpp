#include "PersaCodeInternal.h"

#include "Reflection.h"

// ---- TPersaCodeClass -------------------------------------------------------------------

const TClassInfo& TPersaCodeClass::ClassInfo()
{
    using C = TPersaCodeClass;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeClass")
                                     .Parent<TPersaCodeType>()
                                     .Factory()
                                     .ClassMethod("Identifier", &C::ClassIdentifier));
    return info;
}
