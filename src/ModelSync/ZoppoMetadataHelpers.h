#pragma once

// Reading a dictionary column in the web framework's terms and the small
// model edits the model synchroniser makes. No state of its own.

#include <QString>

class TDictField;
class TZModel;
class TZModelField;
class TZModelDetailReference;
class TZModelDetailReferences;

// The data type written for a dictionary field type: one the framework
// reads, the nearest one for a type it lacks, empty for a type with no
// counterpart (the unknown type).
QString ZoppoDataTypeName(int AFieldType);
// The data type of a column written as a plain model field: as above, and a
// "Blob" for a reference or container column that holds its object.
QString ZoppoColumnDataTypeName(TDictField* AColumn);

// "TCustomer" and "tCustomer" give "Customer"; any other name stays.
QString StripTypePrefix(const QString& AName);

// The field's value: type name, then "(model)" for a reference, else
// "(size)" or "(size, scale)" when the size is not 0; then " not null" and
// " primary key" as marked.
void SetFieldSpec(TZModelField* AField, const QString& ATypeName, int ASize, int AScale, bool ANotNull, bool AIsKey,
                  const QString& AReferencedModelName = QString());
// The field's value read as its field spec; a value that does not read
// raises with the model and the field named.
struct TZFieldSpec;
TZFieldSpec ModelFieldSpec(TZModelField* AField);
// Rewrites the field's value with the primary-key mark given.
void SetIsKey(TZModelField* AField, bool AIsKey);

// Whether the field already holds what the field actions would write for
// the column (name, physical name, type, size, required mark, and the
// labels, flags, width and default value where the actions write them).
bool IsSameField(TZModelField* AField, TDictField* AColumn);
// The same for a reference field and its reference column.
bool IsSameReferenceField(TZModelField* AField, TDictField* AColumn);
bool IsSameDetailReference(TZModelDetailReference* ADetailReference, TDictField* AColumn);

// The physical name of a reference field: DETAILFOREIGNKEYFORMAT for a
// column of a container, else FOREIGNKEYFORMAT, of the owning table's
// physical name and the column's.
QString ReferenceForeignKeyName(TDictField* AColumn);
// The physical name of the detail reference of a container column: the
// detail format of the detail table's physical name and the physical name
// of its back-reference column (empty when there is none).
QString DetailForeignKeyName(TDictField* AColumn);
// EConvertError naming the setting when a foreign-key format does not hold
// exactly two "%s" placeholders (and no other).
void CheckForeignKeyFormats();

// False for a hidden column and for the columns CLASS and UPDATECOUNT.
bool IsFieldVisible(TDictField* AColumn);

// Model edits; the node arguments are required. Removing frees the node.
void AddField(TZModel* AModel, TZModelField* AField);
void RemoveField(TZModel* AModel, TZModelField* AField);
void AddDetailReference(TZModel* AModel, TZModelDetailReference* ADetailReference);
void RemoveDetailReference(TZModel* AModel, TZModelDetailReference* ADetailReference);
void AddDetailReference(TZModelDetailReferences* AReferences, TZModelDetailReference* ADetailReference);
void RemoveDetailReference(TZModelDetailReferences* AReferences, TZModelDetailReference* ADetailReference);
// Sub-fields of a field.
void AddField(TZModelField* AParent, TZModelField* AField);
void RemoveField(TZModelField* AParent, TZModelField* AField);
// Sets the ModelName node and the name of the model's file; a name that
// cannot be a file name raises EZError first.
void SetModelName(TZModel* AModel, const QString& AName);
