/*
 * Supplies the runtime class entry and creating function for objects with explicit lifetime.
 */
#include "QelIntf.h"

const TClassInfo& TQelNoRefCountObject::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TQelNoRefCountObject"), &TObject::ClassInfo(),
                                 [] { return new TQelNoRefCountObject; });
    return info;
}
