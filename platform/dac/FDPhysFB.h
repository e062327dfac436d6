#pragma once

#include "FDPhys.h"

class TStrings;

// Firebird on fbclient's own API. A Database without a host opens embedded
// in-process; "host[/port]:path" or the Server/Port parameters reach a
// server through the same client.
std::unique_ptr<TFDPhysConnection> FDCreateFirebirdConnection(const TStrings& params);

// Creates an empty database (UTF8, page size 8192) at `path`, which may name
// a server ("host/port:path"); the text is quoted as a literal.
void FDFirebirdCreateDatabase(const QString& path, const QString& userName, const QString& password);
