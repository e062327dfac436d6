/*
 * Sorts variants into a small set of kinds and converts, prints and compares them. Objects are
 * carried as handles and bytes as arrays, with Null standing for no object. Of the two
 * comparisons, QelSameValue demands equal type codes and rejects arrays, while QelEquals compares
 * arrays by content and leaves mixed types to the variant's own operator.
 */
#include "QelValue.h"

#include "DateUtils.h"
#include "Exceptions.h"
#include "Numbers.h"
#include "Object.h"
#include "ObjectHandles.h"
#include "Strings.h"

TQelValueKind QelValueKind(const Variant& AValue)
{
    // Arrays are tested before the type code, so an array counts as Bytes whatever its elements
    // are.
    if (AValue.IsArray())
        return TQelValueKind::Bytes;
    switch (AValue.VType()) {
    case varEmpty: return TQelValueKind::Empty;
    case varNull: return TQelValueKind::Null;
    case varOleStr:
    case varString:
    case varUString: return TQelValueKind::String;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64: return TQelValueKind::Integer;
    case varBoolean: return TQelValueKind::Boolean;
    case varSingle:
    case varDouble: return TQelValueKind::Float;
    case varCurrency: return TQelValueKind::Currency;
    case varDate: return TQelValueKind::DateTime;
    default: return TQelValueKind::Other;
    }
}

bool QelIsNullOrEmpty(const Variant& AValue)
{
    return AValue.IsNull() || AValue.IsEmpty();
}

Variant QelObjectToVariant(TObject* AObject)
{
    return AObject ? Variant(ObjectToHandle(AObject)) : Variant::Null();
}

TObject* QelVariantToObject(const Variant& AValue)
{
    if (QelIsNullOrEmpty(AValue))
        return nullptr;
    return ObjectByHandle(AValue.ToInt64());
}

Variant QelBytesToVariant(const QByteArray& ABytes)
{
    // The upper bound is inclusive: three bytes give bounds 0 to 2, and empty input gives 0 to -1.
    Variant result = VarArrayCreate(0, int(ABytes.size()) - 1, varByte);
    for (int i = 0; i < ABytes.size(); ++i)
        result.SetElement(i, Variant(quint8(ABytes.at(i))));
    return result;
}

QByteArray QelVariantToBytes(const Variant& AValue)
{
    if (QelIsNullOrEmpty(AValue))
        return QByteArray();
    // A scalar yields the UTF-8 bytes of its text, so the integer 12 becomes the two characters 1
    // and 2.
    if (!AValue.IsArray())
        return VarToStr(AValue).toUtf8();
    QByteArray bytes;
    for (int i = AValue.LowBound(); i <= AValue.HighBound(); ++i)
        bytes.append(char(AValue[i].ToInteger()));
    return bytes;
}

QString QelValueText(const Variant& AValue, const TFormatSettings& fs)
{
    switch (QelValueKind(AValue)) {
    case TQelValueKind::Float: return FloatToStr(AValue.ToDouble(), fs);
    case TQelValueKind::Currency: return CurrToStr(AValue.ToCurrency(), fs);
    case TQelValueKind::DateTime: return DateTimeToStr(AValue.ToDateTime(), fs);
    case TQelValueKind::Bytes: return QString::fromUtf8(QelVariantToBytes(AValue));
    default: return VarToStr(AValue);
    }
}

bool QelSameValue(const Variant& A, const Variant& B)
{
    if (A.IsArray() || B.IsArray())
        return false;
    // An integer 1 and a double 1.0 already differ here, before their values are looked at.
    if (A.VType() != B.VType())
        return false;
    try {
        return VarSameValue(A, B);
    } catch (const Exception&) {
        return false;
    }
}

bool QelEquals(const Variant& A, const Variant& B)
{
    // Null equals only Null; an Empty value passes this test and is left to the later comparison.
    if (A.IsNull() || B.IsNull())
        return A.IsNull() && B.IsNull();
    if (A.IsArray() || B.IsArray())
        return A.IsArray() && B.IsArray() && QelVariantToBytes(A) == QelVariantToBytes(B);
    // Values whose comparison throws count as unequal, so the caller sees no Exception from it.
    try {
        return A == B;
    } catch (const Exception&) {
        return false;
    }
}

bool TryStrToBool(const QString& AText, bool& AValue)
{
    if (SameText(AText, QStringLiteral("True"))) {
        AValue = true;
        return true;
    }
    if (SameText(AText, QStringLiteral("False"))) {
        AValue = false;
        return true;
    }
    // Other text is tried as a number in the global format settings: 0 gives false, 2 or -1 gives
    // true. If that fails too, AValue keeps its old content.
    double v = 0;
    if (TryStrToFloat(AText, v, FormatSettings)) {
        AValue = v != 0;
        return true;
    }
    return false;
}

bool StrToBool(const QString& AText)
{
    bool v = false;
    if (!TryStrToBool(AText, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(AText));
    return v;
}
