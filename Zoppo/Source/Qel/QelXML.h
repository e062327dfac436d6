#pragma once

#include <QString>

QString XMLEscape(const QString& AText);
// 1-based position of the XML header (with or without the blank before "?>"),
// 0 when absent.
int XMLHeaderPos(const QString& AText);
bool StripXMLHeader(QString& AText);
bool StripXMLDocType(QString& AText);
bool StripXMLNamespaces(QString& AText);
