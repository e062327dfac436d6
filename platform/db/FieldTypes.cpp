/*
 * Classifies field types and gives their display names. Each function depends on nothing but its
 * argument, so none needs a data set or any set-up. The three classifications are separate lists
 * and may overlap: ftMemo, ftFmtMemo, ftWideMemo and ftOraClob count both as blob and as string
 * types. A type that a list does not name falls to the default and is answered with false.
 */
#include "FieldTypes.h"

namespace {

// Indexed by the ordinal of TFieldType, so the order must follow the enum: ftInteger has ordinal 3
// and finds "Integer".
const char* const DisplayNames[] = {
    "Unknown", "String", "SmallInt", "Integer", "Word", "Boolean", "Float", "Currency", "BCD",
    "Date", "Time", "DateTime", "Bytes", "VarBytes", "AutoInc", "Blob", "Memo", "Graphic",
    "FmtMemo", "ParadoxOle", "dBaseOle", "TypedBinary", "Cursor", "FixedChar", "WideString",
    "LargeInt", "ADT", "Array", "Reference", "DataSet", "OraBlob", "OraClob", "Variant",
    "Interface", "IDispatch", "Guid", "TimeStamp", "FMTBcd", "FixedWideChar", "WideMemo",
    "OraTimeStamp", "OraInterval", "LongWord", "ShortInt", "Byte", "Extended", "Connection",
    "Params", "Stream", "TimeStampOffset", "Object", "Single"};
// Catches a type added without a name, but not two names in the wrong order, since just the counts
// are compared.
static_assert(std::size(DisplayNames) == EnumCount<TFieldType>());

} // namespace

QString FieldTypeDisplayName(TFieldType type)
{
    // A negative ordinal becomes a huge unsigned number, so the one upper bound check below covers
    // both ends and yields an empty string.
    const auto index = std::size_t(type);
    return index < std::size(DisplayNames) ? QString::fromLatin1(DisplayNames[index]) : QString();
}

bool IsNumericFieldType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
    case TFieldType::ftLongWord:
    case TFieldType::ftExtended:
    case TFieldType::ftSingle:
        return true;
    default:
        return false;
    }
}

bool IsBlobFieldType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftGraphic:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftParadoxOle:
    case TFieldType::ftDBaseOle:
    case TFieldType::ftTypedBinary:
    case TFieldType::ftOraBlob:
    case TFieldType::ftOraClob:
    case TFieldType::ftWideMemo:
        return true;
    default:
        return false;
    }
}

bool IsStringFieldType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftGuid:
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftWideMemo:
    case TFieldType::ftOraClob:
        return true;
    default:
        return false;
    }
}
