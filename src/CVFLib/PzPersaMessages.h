#pragma once

// The messages of the persistence extensions, each in Italian and English.

#include <QString>

QString STR_ID_DESC();
QString STR_DX_DESC();
QString ERR_CLASSE_RIF();
QString ERR_SELECT();
QString FILTER_XML();
QString IMPORT_TITLE();
QString EXPORT_TITLE();
QString ERR_ID_NOT_FOUND();
QString ERR_FIELD_REQUIRED();
QString ERR_INTEGER_MIN_MAX();
QString ERR_FLOAT_MIN_MAX();
QString ERR_DATE_MIN_MAX();
QString ERR_UNIDIR_DATASET();
