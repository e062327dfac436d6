#pragma once

#include "FieldTypes.h"

#include <QString>

// Data packets: the stored form of a client data set.
//
// XML form (one line, no white space between elements):
//
//   <?xml version="1.0" encoding="UTF-8" standalone="yes"?>     (UTF-8 form)
//   <?xml version="1.0" standalone="yes"?>                      (ANSI form)
//   <DATAPACKET Version="2.0"><METADATA><FIELDS>
//     <FIELD attrname="NAME" fieldtype="string" WIDTH="20" required="true"/>...
//   </FIELDS>[<INDEXES><INDEX name="..." fields="A;B" options="ixUnique,..."
//     descfields="..." caseinsfields="..." expression="..."/>...</INDEXES>]
//   [<PARAMS CHANGE_LOG="..."/>]</METADATA>
//   <ROWDATA><ROW NAME="Rossi" .../>...</ROWDATA></DATAPACKET>
//
// A data-set field is a FIELD with fieldtype="nested" holding the FIELDS of
// its nested rows; a row's nested rows sit inside its ROW, in an element
// named after the field holding one ROW<field> element per nested row:
//
//   <ROW ID="1"><LINES><ROWLINES ITEM="bolt"/>...</LINES></ROW>
//
// Nested rows carry no RowState (their changes are changes of the row that
// holds them). INDEXES lists the index definitions of the data set.
//
// The ANSI form is Windows-1252; a character outside the code page is
// written as a character reference, so no text is lost. A packet that
// declares no encoding is read as text files are (valid UTF-8 as UTF-8, else
// 1252), so the writer keeps the ANSI form from ever being valid UTF-8 while
// it holds non-ASCII bytes (it writes references until it is not). A null value has no
// attribute. Values: integers in decimal; Booleans TRUE/FALSE; floats in
// their shortest exact form with "."; BCD and FMTBcd as exact decimals;
// dates "yyyymmdd", times "hh:nn:ss[.zzz]", date-times joined by "T"; text and
// memo values as text; bytes and binary blobs in Base64.
//
// Pending changes: every stored row is written in store order, deleted rows
// and earlier versions of modified rows included, each marked by RowState
// (absent: unchanged; 1 an earlier version; 2 deleted, plus 4 inserted or
// 8 modified). CHANGE_LOG lists the changes oldest first, four numbers each:
// the kind (4 insert, 8 modify, 2 delete), the 1-based row, the row of the
// earlier version (0 when none) and the update status the row had before.
//
// Binary form: "TVDP", a format number (2; 1 is read too: it has no
// indexes), then the same content in a QDataStream (field definitions, a
// data-set field's followed by its nested ones, rows with their state, the
// change log, the index definitions). A data-set field's value is the
// binary packet of its nested rows.

// The packet's fieldtype and SUBTYPE of a field type; false for a type that
// a packet cannot hold (cursors, objects, interfaces ...).
bool PacketFieldType(TFieldType type, QString& fieldType, QString& subType);
// The field type of a packet's fieldtype and SUBTYPE; false when unknown.
bool FieldTypeOfPacket(const QString& fieldType, const QString& subType, TFieldType& type);
