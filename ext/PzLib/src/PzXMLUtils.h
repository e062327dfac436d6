#pragma once

#include <QString>

class TObject;

// "<?xml version="1.0" encoding="..."?>" for the encodings 0 UTF-8,
// 1 and 2 UTF-16, 3 ISO-8859-1.
QString XMLDeclaration(int encoding);
// "<Tag>Value</Tag>"; the value is inserted as given (the caller escapes it).
QString XMLElement(const QString& tag, const QString& value);
// Compact XML broken into one tag per line, each indented by its depth.
QString FormatXMLText(const QString& xmlText, int indentSize);

// Debug logging of the library; it writes nothing here.
void LogSendValue(const QString& name, const QString& value);
void LogSendObject(const QString& name, const TObject* object);
void LogEnterMethod(const QString& name);
void LogExitMethod(const QString& name);
