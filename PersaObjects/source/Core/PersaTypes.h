/*
 * Declares scoped enumerations and pairs each with a TAVORIN_ENUM_NAMES list that spells its
 * values as text. Each list has one string per value, in declaration order, so adding, removing or
 * moving a value needs the same change in its list. TPersaFieldOption and TPersaCatalogFeature
 * also get a TSet alias, so that several of their values can be held together. No value is given
 * an explicit number, so inserting one shifts the ordinals of those after it.
 */
#pragma once

// The persistence framework's enumerations. Their value names are part of the
// stored and written forms (streams write enumerated properties by name).

#include "Set.h"

enum class TPersaSQLEngine { seGenericSQL, seMSSQL, seOracle, seFirebird, seInterbase, seMySQL, sePostgres, seSQLLite, seSybase };
TAVORIN_ENUM_NAMES(TPersaSQLEngine, "seGenericSQL", "seMSSQL", "seOracle", "seFirebird", "seInterbase", "seMySQL",
                   "sePostgres", "seSQLLite", "seSybase");

enum class TPersaStorageKind { skEmbedded, skExternal, skVirtual, skForeignKeys };
TAVORIN_ENUM_NAMES(TPersaStorageKind, "skEmbedded", "skExternal", "skVirtual", "skForeignKeys");

// atUnknown is 0, so a value-initialised attribute type is unknown. The order does not group by
// kind: atDate (14), atTime and atEnum follow the part and reference values, so a range test from
// atInteger to atGraphic would miss them.
enum class TPersaAttributeType {
    atUnknown,
    atInteger,
    atFloat,
    atCurrency,
    atBoolean,
    atString,
    atDateTime,
    atBlob,
    atMemo,
    atGraphic,
    atPart,
    atReference,
    atParts,
    atReferences,
    atDate,
    atTime,
    atEnum
};
TAVORIN_ENUM_NAMES(TPersaAttributeType, "atUnknown", "atInteger", "atFloat", "atCurrency", "atBoolean", "atString",
                   "atDateTime", "atBlob", "atMemo", "atGraphic", "atPart", "atReference", "atParts",
                   "atReferences", "atDate", "atTime", "atEnum");

enum class TPersaAttributeCategory { acUnknown, acSimple, acElement, acContainer };
TAVORIN_ENUM_NAMES(TPersaAttributeCategory, "acUnknown", "acSimple", "acElement", "acContainer");

enum class TPersaPersistence { peEmbedded, peStored };
TAVORIN_ENUM_NAMES(TPersaPersistence, "peEmbedded", "peStored");

// There is no unknown value here: 0 is dtInteger. The ordinals differ from TPersaAttributeType, so
// a cast between the two changes the type: atInteger is 1, which is dtFloat here.
enum class TPersaDataType { dtInteger, dtFloat, dtCurrency, dtBoolean, dtString, dtMemo, dtDateTime, dtBlob, dtDate, dtTime, dtEnum };
TAVORIN_ENUM_NAMES(TPersaDataType, "dtInteger", "dtFloat", "dtCurrency", "dtBoolean", "dtString", "dtMemo",
                   "dtDateTime", "dtBlob", "dtDate", "dtTime", "dtEnum");

enum class TPersaFieldOption { foRequired, foIndexed, foUnique, foPrimaryKey, foMultiLanguage };
TAVORIN_ENUM_NAMES(TPersaFieldOption, "foRequired", "foIndexed", "foUnique", "foPrimaryKey", "foMultiLanguage");
using TPersaFieldOptions = TSet<TPersaFieldOption>;

enum class TPersaCatalogFeature { cfReadTableInfo, cfReadColumnInfo, cfReadIndexInfo };
TAVORIN_ENUM_NAMES(TPersaCatalogFeature, "cfReadTableInfo", "cfReadColumnInfo", "cfReadIndexInfo");
using TPersaCatalogFeatures = TSet<TPersaCatalogFeature>;

enum class TPersaContentChangeType { ctAdd, ctAddRef, ctRemove, ctReplace, ctClear };
TAVORIN_ENUM_NAMES(TPersaContentChangeType, "ctAdd", "ctAddRef", "ctRemove", "ctReplace", "ctClear");

// otNone is 0, so a value-initialised operation type means no operation.
enum class TPersaOperationType { otNone, otCreate, otStore, otRetrieve, otRefresh, otDispose };
TAVORIN_ENUM_NAMES(TPersaOperationType, "otNone", "otCreate", "otStore", "otRetrieve", "otRefresh", "otDispose");

enum class TPersaErrorAction { eaRetry, eaIgnore, eaError, eaRevert, eaCancel };
TAVORIN_ENUM_NAMES(TPersaErrorAction, "eaRetry", "eaIgnore", "eaError", "eaRevert", "eaCancel");

enum class TPersaConflictAction { caIgnore, caFail };
TAVORIN_ENUM_NAMES(TPersaConflictAction, "caIgnore", "caFail");

// ncRed is 0, so a value-initialised colour is red.
enum class TPersaCacheNodeColor { ncRed, ncBlack };
TAVORIN_ENUM_NAMES(TPersaCacheNodeColor, "ncRed", "ncBlack");

enum class TPersaDBBuildCommandType { ctAddTable, ctDropTable, ctAddField, ctAlterField, ctDropField, ctAddIndex, ctAlterIndex, ctDropIndex };
TAVORIN_ENUM_NAMES(TPersaDBBuildCommandType, "ctAddTable", "ctDropTable", "ctAddField", "ctAlterField",
                   "ctDropField", "ctAddIndex", "ctAlterIndex", "ctDropIndex");

enum class TPersaObjectNotification { onChanged, onCreated, onDisposed, onRefreshed, onRetrieved, onStored };
TAVORIN_ENUM_NAMES(TPersaObjectNotification, "onChanged", "onCreated", "onDisposed", "onRefreshed", "onRetrieved",
                   "onStored");

enum class TPersaLoadMode { lmKeysFirst, lmPartialBurst, lmFullBurst };
TAVORIN_ENUM_NAMES(TPersaLoadMode, "lmKeysFirst", "lmPartialBurst", "lmFullBurst");
