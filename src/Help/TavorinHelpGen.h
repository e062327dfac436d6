#pragma once

// The Markdown documentation of the data model: the schema page of the whole
// dictionary, a page per class/table and a page per stored procedure, put
// with their index entries into a help set that is later written to disk.

#include "DateTime.h"
#include "PzClasses.h"

#include <QString>
#include <functional>

class TStrings;
class TMDHelpStructure;
class TPersaConnector;
class TDictTable;
class TDictStoredProc;
class TDictField;

// True while the help-menu pages are generated: no page then carries a
// revision line.
extern bool HelpMenuMode;
// Prefix of the context string of every page and index entry.
extern QString HelpContextPrefix;
// The clock of the revision lines of the schema and table pages; Now when
// empty. Tests set it.
extern std::function<TDateTime()> HelpGenClock;

// A dictionary text written into a Markdown table cell: "|" escaped and a
// line break (CR LF, CR or LF) made one blank.
QString MarkdownCellText(const QString& text);
// A dictionary text written as the text of a Markdown link: "\", "[" and "]"
// escaped.
QString MarkdownLinkText(const QString& text);

// The help id pass, then the pages of the tables and stored procedures with
// a help id and the schema page under `pageId`. False when the progress
// callback asked to stop.
bool GenerateSchemaHelp(TPersaConnector* connector, int pageId, const QString& helpName,
                        TMDHelpStructure* help, const TPzProgressEvent& progress);
void GenerateTableHelp(TDictTable* table, int pageId, TMDHelpStructure* help);
void GenerateStoredProcHelp(TDictStoredProc* proc, int pageId, TMDHelpStructure* help);
// Renumbers and stores the help ids of every table's parts; false when the
// progress callback asked to stop.
bool ReassignHelpIds(TPersaConnector* connector, const TPzProgressEvent& progress);
void AddNoteParagraph(TStrings* lines, const QString& note, bool withHeading);
void AddTextLines(const QString& text, TStrings* lines);
// The form page of `table` (unless `detailsOnly`) and, in turn, the form
// pages of its detail tables; a page id already in `doneList` is skipped.
// A container field naming no table raises EDictionaryError.
void GenerateFormHelp(TDictTable* table, int pageId, TMDHelpStructure* help, const QString& heading,
                      bool detailsOnly, TStrings* doneList);
void AddFieldHelpParagraph(TDictField* field, TStrings* lines);
void AddMenuTableLine(TPersaConnector* connector, const QString& physicalName, const QString& className,
                      const QString& description, TStrings* lines, const QString& indent);
void AddTableListRow(TDictTable* table, const QString& physicalName, const QString& className,
                     TStrings* lines);
