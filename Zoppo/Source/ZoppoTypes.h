#pragma once

#include "QelTypes.h"

// The exception of the web framework's own classes.
class EZError : public EQelError
{
public:
    using EQelError::EQelError;
    QString ClassName() const override { return QStringLiteral("EZError"); }
};
