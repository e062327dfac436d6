/*
 * Fills the children of a node from a JSON object. Each member is first turned into text and then
 * handed to the child, whose data type decides how that text is read.
 */
#include "QelSuperObject.h"

#include "QelStrUtils.h"

#include "Numbers.h"

#include <QJsonValue>

namespace {

// A member read as a string: texts as they are, numbers and Booleans in
// their JSON form, anything else (missing, null, objects) empty.
QString memberText(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        return FloatToStr(d, TFormatSettings::Invariant());
    }
    default: return QString();
    }
}

} // namespace

void SetChildValuesFromSuperObject(TQelNode* ANode, const QJsonObject& AObject, bool AUseJSDateFormat,
                                   const TFormatSettings& AFormatSettings, const TNameTranslator& ATranslator,
                                   int AValueIndex)
{
    Assert(ANode != nullptr, QStringLiteral("SetChildValuesFromSuperObject: Assigned(ANode)"));
    // The children drive the loop, so a member without a child of that name is ignored and no
    // child is created.
    for (TQelNode* child : ANode->NodeList()) {
        const QString key = ATranslator ? ATranslator(child->Name()) : child->Name();
        Assert(!key.isEmpty(), QStringLiteral("SetChildValuesFromSuperObject: key <> ''"));
        QString text = memberText(AObject, key);
        if (!text.isEmpty()) {
            // With index 1 the text "a,b" gives "b". An index past the last part hands an empty
            // text to the child; the child is not skipped, as it is when the member itself is
            // empty.
            if (AValueIndex >= 0) {
                const QStringList parts = SplitText(text, QStringLiteral(","));
                text = AValueIndex < parts.size() ? parts.at(AValueIndex) : QString();
            }
            child->SetAsJSONValue(text, AUseJSDateFormat, AFormatSettings);
        } else if (child->DataType()->IsBoolean()) {
            child->SetAsBoolean(false);
        }
    }
}
