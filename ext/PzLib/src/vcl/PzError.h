#pragma once

#include <QString>

class Exception;

// A short title for an error of the class named: data, file input/output,
// office interfacing, an unexpected program error, or a plain "Errore".
QString ErrorCategoryText(const QString& className, bool isAccessViolation);
// The same for an exception; an access violation is an EAccessViolation.
QString ExceptionCategoryText(const Exception& e);
