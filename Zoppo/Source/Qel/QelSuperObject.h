#pragma once

#include "QelTree.h"

#include <QJsonObject>

// Sets each child of ANode from the member of the JSON object named like the
// child (the name passed through ATranslator when given). AValueIndex 0 or
// more takes that comma-separated part of the member's text. An empty member
// sets a Boolean child to false and leaves other children unchanged.
void SetChildValuesFromSuperObject(TQelNode* ANode, const QJsonObject& AObject, bool AUseJSDateFormat,
                                   const TFormatSettings& AFormatSettings, const TNameTranslator& ATranslator = {},
                                   int AValueIndex = -1);
