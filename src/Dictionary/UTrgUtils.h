#pragma once

// The SQL bodies of the three automatic triggers, built from the text
// templates kept beside the dictionary (the "Templates" folder, else the one
// beside the program): the class-fields trigger fills the class column of
// optional references, the audit trigger stamps creation and last update,
// the master-container trigger keeps the containers of masters up to date.
// An empty result means no trigger.
//
// Each template is read from its file the first time a build needs it for a
// dialect and kept until ResetTriggerTemplates; a missing file is tried
// again at the next build.

#include "PzDbLib.h"

#include <QString>

class TDictTable;

QString BuildAutoClassFieldsTrigger(TSQLType dialect, const TDictTable* table, int position, bool raiseIfMissing);
QString BuildServerSideAuditTrigger(TSQLType dialect, int position, const QString& creationTimeStampField,
                                    const QString& creationUserIdField, const QString& lastUpdateTimeStampField,
                                    const QString& lastUpdateUserIdField, bool raiseIfMissing);
QString BuildAutoContainersTrigger(TSQLType dialect, const TDictTable* table, int position, bool raiseIfMissing);
void ResetTriggerTemplates();

// The pieces of the builders. Placeholders are matched ignoring case.
QString SubstituteAutoClassField(const QString& piece, const QString& fieldPhName, const QString& lkClass);
QString SubstituteAuditPiece(const QString& piece, const QString& operation, const QString& timeStampField,
                             const QString& userIdField);
QString SubstituteAutoContainerField(const QString& piece, const QString& fieldPhName, const QString& ownerTable,
                                     const QString& ownerContainer);
// "position N", or empty for 0.
QString TriggerPositionText(int position);
// Every occurrence, or the first only.
QString ReplacePlaceholder(const QString& text, const QString& placeholder, const QString& value, bool everyOccurrence);
