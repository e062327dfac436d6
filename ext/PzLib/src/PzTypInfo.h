#pragma once

#include <QString>

class TObject;

// A published string property chosen by name (case ignored); an empty text,
// or no effect, when the class has no such property of a string kind.
QString GetStrPropIfExists(const TObject& instance, const QString& propName);
// A read-only property is left as it is.
void SetStrPropIfExists(TObject& instance, const QString& propName, const QString& value);
