#pragma once

// Pieces the database windows share.

#include "FieldTypes.h"
#include "PzDbLib.h"

#include <QString>

class TPageControl;
class TWinControl;
class TPzXDbGrid;
class TStringGrid;
class TStrings;

// What a summary grid shows of a connection parameter: secrets masked
// ("Password", and "Pwd" inside "ODBCAdvanced"), everything else as it is.
QString ShownParamValue(const QString& name, const QString& value);

// Fills `grid` with a header row and one row per name=value pair.
void FillParamsGrid(TStringGrid* grid, const TStrings& pairs, const QString& nameTitle, const QString& valueTitle);

// The schema the catalog of a connection is read in: "dbo" on SQL Server,
// "MetaDefSchema" (else the user) upper-cased on Oracle, the database on
// NexusDB, the user elsewhere; none on Firebird, which has no schemas.
QString MetadataSchemaOf(TSQLType sqlType, const TStrings& params);

// The dictionary's form of a column default read from the database: a text
// column's string literal loses its quotes ('it''s' gives it's), because the
// dictionary keeps text defaults bare and quotes them when it writes a
// table; USER and CURRENT_USER give CURRENT_USER and CURRENT_ROLE stays
// (the text-column keywords the dictionary keeps); DEFAULT NULL gives no
// default. Any other default of a text column (an expression, another
// keyword, the text 'CURRENT_USER') cannot be held and gives an empty value
// with `refused` set. Every other column keeps its default as the database
// has it.
QString DictionaryDefaultValue(TFieldType type, const QString& databaseDefault, bool* refused = nullptr);

// A file name made of the file-safe characters of `name` (letters, digits,
// "_", "-", "." and "$"; a leading "." dropped); "table" when none is left.
QString FileSafeName(const QString& name);

// The grid's columns made again from the fields its data set holds now.
void ShowFieldsOf(TPzXDbGrid* grid);
// The same, then the widths capped and the listed columns hidden.
void FitGridColumns(TPzXDbGrid* grid, int maxWidth, const QString& hiddenFields);

// Only the active page of each page control under `root` stays shown: the
// window layer shows every page of a control when the window is shown.
void HideInactivePages(TWinControl* root);
