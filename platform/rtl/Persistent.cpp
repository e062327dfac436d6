/*
 * Supplies the fallback behaviour of copying and name paths. Assign turns the request round to the
 * source's AssignTo, whose base version ends in AssignError, so a copy works once either side
 * overrides its half.
 */
#include "Persistent.h"

#include "Exceptions.h"
#include "Reflection.h"

const TClassInfo& TPersistent::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersistent>("TPersistent").Parent<TObject>());
    return info;
}

TPersistent::~TPersistent() = default;

void TPersistent::Assign(const TPersistent* source)
{
    if (source)
        source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest) const
{
    dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent* source) const
{
    const QString sourceName = source ? source->ClassName() : QStringLiteral("nil");
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(sourceName, ClassName()));
}

QString TPersistent::GetNamePath() const
{
    QString result = ClassName();
    if (const TPersistent* owner = GetOwner()) {
        // Recurses up the owners: with owner path A.B and class C the result is A.B.C.
        const QString ownerPath = owner->GetNamePath();
        if (!ownerPath.isEmpty())
            result = ownerPath + QLatin1Char('.') + result;
    }
    return result;
}
