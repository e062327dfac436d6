#pragma once

#include <QString>

// Messages of the framework's user and progress handling, section
// "UFrameWorkConst", each in the current user-interface language.
namespace UFrameWorkConst {

QString NOTFOUND_USER();
QString OPERATION_IN_PROGRESS();
QString ESC_TO_BREAK();
QString PWD_RULE_LENGTH();
QString PWD_RULE_LOWER_CHAR();
QString PWD_RULE_UPPER_CHAR();
QString PWD_RULE_NUMBER();
QString PWD_RULE_SPECIAL_CHAR();

} // namespace UFrameWorkConst
