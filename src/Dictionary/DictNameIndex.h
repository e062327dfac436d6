#pragma once

// The dictionary-wide name index of a file store: per connector, the names
// of every stored table (with its relations and triggers), stored procedure,
// view and script, and the tables' physical names, so that the name checks
// of every write and the lookups by physical name read no object file.
//
// It is made from the stored objects on first use and kept current by this
// connector's own stores and deletes. Files written by anyone else (another
// program on the same folder, another connector in this one) are noticed by
// the storage folders themselves: every write of the store replaces a file
// by a rename, which changes the folder's modification time, and the index
// remembers the times it saw after its own writes. A folder that changed
// otherwise makes the index be read again from the files on its next use.
// Objects alive in memory are always taken as they are now, as the check
// that reads the files has always seen them.

#include <QString>

class TPersaConnector;
class TPersaObject;

// What a name clashes with.
enum class TDictNameClash { ncNone, ncTable, ncRelation, ncTrigger, ncStoredProc, ncView, ncScript };

// False when the connector keeps no index (it is no file store): the caller
// then reads the stored objects itself. Else `clash` is what the first
// object in the stored order, other than `self`, that carries the name
// (ignoring case) is.
bool DictNameIndexFindClash(TPersaConnector* connector, const QString& name, const TPersaObject* self,
                            TDictNameClash& clash);

// False when the connector keeps no index; else `tableId` is the Id of the
// first stored table, in the stored order, whose physical name is `phName`
// (ignoring case), empty for none.
bool DictNameIndexFindTable(TPersaConnector* connector, const QString& phName, QString& tableId);

// The hooks of the indexed classes: before and after a store or a delete of
// the object by its connector.
void DictNameIndexBeforeWrite(TPersaObject* object);
void DictNameIndexAfterStore(TPersaObject* object);
void DictNameIndexAfterDispose(TPersaObject* object);

// Drops the connector's index: it is read again on next use.
void DictNameIndexForget(TPersaConnector* connector);
