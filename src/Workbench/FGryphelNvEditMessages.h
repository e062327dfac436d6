#pragma once

// The texts of the main window's editing questions (the kind of object a
// deletion or a pending edit is about, and the closing question), in the
// interface language, looked up in the unit translation file "FGryphelNv".

#include <QString>

namespace FGryphelNvEditMessages {

QString STR_KIND_MODULE();
QString STR_KIND_CLASS();
QString STR_KIND_ATTRIBUTE();
QString STR_KIND_INDEX();
QString STR_KIND_RELATION();
QString STR_KIND_TRIGGER();
QString STR_KIND_LAYOUT();
QString STR_KIND_PROCEDURE();
QString STR_KIND_VIEW();
QString STR_KIND_SCRIPT();
QString ASK_SAVE_PENDING_EDIT();

} // namespace FGryphelNvEditMessages
