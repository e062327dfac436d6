/*
 * Shared vocabulary of the data layer: the enums and sets that fields, field definitions and data
 * sets pass to one another. Each enum is followed by a TAVORIN_ENUM_NAMES list that repeats its
 * enumerators as text in the same order, so a change to one has to be made in the other. Options
 * that can be combined also get a TSet alias. The three predicates sort field types into
 * overlapping groups and are implemented as switches that answer false for a type they don't list.
 */
#pragma once

#include "Set.h"

#include <QString>

// Types of fields, in the original order: the data dictionary stores the
// ordinals, so a new type may only ever be appended.
enum class TFieldType {
    // The ordinal also indexes the table of display names behind FieldTypeDisplayName, so an
    // appended type needs a name at the end of that table as well as in the list below. Getters,
    // setters and predicates switch on these values, and an unlisted one takes the default branch
    // there.
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency,
    ftBCD, ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo,
    ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar,
    ftWideString, ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob,
    ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar,
    ftWideMemo, ftOraTimeStamp, ftOraInterval, ftLongWord, ftShortint, ftByte, ftExtended,
    ftConnection, ftParams, ftStream, ftTimeStampOffset, ftObject, ftSingle
};
// These are the identifiers themselves, in enum order. The texts meant for people come from
// FieldTypeDisplayName and differ, as "ftSmallint" and "SmallInt" do.
TAVORIN_ENUM_NAMES(TFieldType,
    "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
    "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes",
    "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle",
    "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString", "ftLargeint", "ftADT",
    "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant",
    "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd", "ftFixedWideChar",
    "ftWideMemo", "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint", "ftByte",
    "ftExtended", "ftConnection", "ftParams", "ftStream", "ftTimeStampOffset", "ftObject",
    "ftSingle");
using TFieldTypes = TSet<TFieldType>;

// Human names of the field types, as the platform's messages show them
// ("String", "Integer", ...), by ordinal.
QString FieldTypeDisplayName(TFieldType type);

// The blob types: no slot in the record buffer, read through blob streams.
bool IsBlobFieldType(TFieldType type);
// Integer, floating, currency and BCD types: shown right-aligned.
bool IsNumericFieldType(TFieldType type);
// Field types whose values are text (string, fixed and wide kinds, memo kinds).
bool IsStringFieldType(TFieldType type);

// The kind decides who may write: TField::CanModify treats calculated and lookup fields apart from
// the rest, and the read-only check in TField::SetData applies to fkData alone.
enum class TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
TAVORIN_ENUM_NAMES(TFieldKind, "fkData", "fkCalculated", "fkLookup", "fkInternalCalc", "fkAggregate");

// TField::SetData accepts writes in dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue
// and dsInternalCalc, and calls Validate in the first three. A state added here is refused for
// writing until InWriteStates in Fields.cpp lists it.
enum class TDataSetState {
    dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue,
    dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening
};
TAVORIN_ENUM_NAMES(TDataSetState, "dsInactive", "dsBrowse", "dsEdit", "dsInsert", "dsSetKey",
    "dsCalcFields", "dsFilter", "dsNewValue", "dsOldValue", "dsCurValue", "dsBlockRead",
    "dsInternalCalc", "dsOpening");

// Sent through TDataSet::DataEvent with one integer argument. For deFocusControl a field passes
// its own address in it; the layout, field list and data set changes that fields report carry 0.
enum class TDataEvent {
    deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
    deUpdateRecord, deUpdateState, deCheckBrowseMode, dePropertyChange, deFieldListChange,
    deFocusControl, deParentScroll, deConnectChange, deReconcileError, deDisabledStateChange
};
TAVORIN_ENUM_NAMES(TDataEvent, "deFieldChange", "deRecordChange", "deDataSetChange",
    "deDataSetScroll", "deLayoutChange", "deUpdateRecord", "deUpdateState",
    "deCheckBrowseMode", "dePropertyChange", "deFieldListChange", "deFocusControl",
    "deParentScroll", "deConnectChange", "deReconcileError", "deDisabledStateChange");

enum class TGetMode { gmCurrent, gmNext, gmPrior };
TAVORIN_ENUM_NAMES(TGetMode, "gmCurrent", "gmNext", "gmPrior");

enum class TGetResult { grOK, grBOF, grEOF, grError };
TAVORIN_ENUM_NAMES(TGetResult, "grOK", "grBOF", "grEOF", "grError");

enum class TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };
TAVORIN_ENUM_NAMES(TBookmarkFlag, "bfCurrent", "bfBOF", "bfEOF", "bfInserted");

enum class TResyncModeItem { rmExact, rmCenter };
TAVORIN_ENUM_NAMES(TResyncModeItem, "rmExact", "rmCenter");
using TResyncMode = TSet<TResyncModeItem>;

enum class TLocateOption { loCaseInsensitive, loPartialKey };
TAVORIN_ENUM_NAMES(TLocateOption, "loCaseInsensitive", "loPartialKey");
using TLocateOptions = TSet<TLocateOption>;

enum class TFilterOption { foCaseInsensitive, foNoPartialCompare };
TAVORIN_ENUM_NAMES(TFilterOption, "foCaseInsensitive", "foNoPartialCompare");
using TFilterOptions = TSet<TFilterOption>;

enum class TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
TAVORIN_ENUM_NAMES(TUpdateStatus, "usUnmodified", "usModified", "usInserted", "usDeleted");
using TUpdateStatusSet = TSet<TUpdateStatus>;

// TBlobField opens its streams with bmRead to fetch a value and with bmWrite to replace it.
enum class TBlobStreamMode { bmRead, bmWrite, bmReadWrite };
TAVORIN_ENUM_NAMES(TBlobStreamMode, "bmRead", "bmWrite", "bmReadWrite");

// TFieldDef keeps these as a set, and its Required() is just the test for faRequired in that set.
enum class TFieldAttribute { faHiddenCol, faReadonly, faRequired, faLink, faUnNamed, faFixed };
TAVORIN_ENUM_NAMES(TFieldAttribute, "faHiddenCol", "faReadonly", "faRequired", "faLink",
    "faUnNamed", "faFixed");
using TFieldAttributes = TSet<TFieldAttribute>;

enum class TProviderFlag { pfInUpdate, pfInWhere, pfInKey, pfHidden, pfRefreshOnInsert, pfRefreshOnUpdate };
TAVORIN_ENUM_NAMES(TProviderFlag, "pfInUpdate", "pfInWhere", "pfInKey", "pfHidden",
    "pfRefreshOnInsert", "pfRefreshOnUpdate");
using TProviderFlags = TSet<TProviderFlag>;

enum class TIndexOption { ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression, ixNonMaintained };
TAVORIN_ENUM_NAMES(TIndexOption, "ixPrimary", "ixUnique", "ixDescending", "ixCaseInsensitive",
    "ixExpression", "ixNonMaintained");
using TIndexOptions = TSet<TIndexOption>;

enum class TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
TAVORIN_ENUM_NAMES(TParamType, "ptUnknown", "ptInput", "ptOutput", "ptInputOutput", "ptResult");

enum class TDataPacketFormat { dfBinary, dfXML, dfXMLUTF8 };
TAVORIN_ENUM_NAMES(TDataPacketFormat, "dfBinary", "dfXML", "dfXMLUTF8");
