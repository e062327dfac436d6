/*
 * Supplies the library's user-visible texts, each as an Italian and English pair under a fixed id.
 * The functions go through one helper, which passes the pair to GetMsgMultiLanguage under a common
 * group name. Several texts are format patterns, and the caller must fill in the arguments in the
 * order of their placeholders.
 */
#include "PzPersaMessages.h"

#include "PzMultiLanguage.h"

namespace {

// The id repeats the name of the calling function. Both languages must keep the same placeholders
// in the same order, because callers format the result without knowing which text they received.
QString message(const QString& id, const QString& italian, const QString& english)
{
    return GetMsgMultiLanguage(QStringLiteral("PzPersaMessages"), id, italian, english);
}

} // namespace

QString STR_ID_DESC()
{
    return message(QStringLiteral("STR_ID_DESC"), QStringLiteral("Codice"), QStringLiteral("Id"));
}

QString STR_DX_DESC()
{
    return message(QStringLiteral("STR_DX_DESC"), QStringLiteral("Descrizione"), QStringLiteral("Description"));
}

// Takes three texts in this order: the class, the property and the property's type.
QString ERR_CLASSE_RIF()
{
    return message(QStringLiteral("ERR_CLASSE_RIF"), QStringLiteral("Errato riferimento alla classe %s per la proprietà %s di tipo %s. Correggere la definizione!"), QStringLiteral("Wrong reference to class %s for the property %s of type %s. Correct definition!"));
}

// Has no placeholders, so TPzSelectObject::CalcSelectionCriteria throws it without arguments.
QString ERR_SELECT()
{
    return message(QStringLiteral("ERR_SELECT"), QStringLiteral("Criterio di selezione non ancora implementato!"), QStringLiteral("Selection criteria not yet impemented!"));
}

// The bar separates the label shown to the user from the file pattern, so a translation must keep
// the bar and leave "*.xml" after it.
QString FILTER_XML()
{
    return message(QStringLiteral("FILTER_XML"), QStringLiteral("Oggetti o Dati in formato XML (*.xml)|*.xml"), QStringLiteral("Objects or data in XML format (*.xml)|*.xml"));
}

QString IMPORT_TITLE()
{
    return message(QStringLiteral("IMPORT_TITLE"), QStringLiteral("Importazione Dati in formato XML"), QStringLiteral("Import data in XML format"));
}

QString EXPORT_TITLE()
{
    return message(QStringLiteral("EXPORT_TITLE"), QStringLiteral("Esportazione Dati in formato XML"), QStringLiteral("Export data in XML format"));
}

// The first argument says what kind of object was sought, the second is the Id that was not found.
QString ERR_ID_NOT_FOUND()
{
    return message(QStringLiteral("ERR_ID_NOT_FOUND"), QStringLiteral("Non esiste %s avente codice \"%s\""), QStringLiteral("A %s with \"%s\" id doesn't exists"));
}

QString ERR_FIELD_REQUIRED()
{
    return message(QStringLiteral("ERR_FIELD_REQUIRED"), QStringLiteral("Il campo \"%s\" è obbligatorio!"), QStringLiteral("Field \"%s\" is required!"));
}

// The limits must be passed as integers, minimum before maximum, after the field's name.
QString ERR_INTEGER_MIN_MAX()
{
    return message(QStringLiteral("ERR_INTEGER_MIN_MAX"), QStringLiteral("Il campo \"%s\" eccede i limiti! Valore minimo: %d; Valore massimo: %d"), QStringLiteral("Field \"%s\" exceed limits! Min value: %d; Max value: %d"));
}

// The limits are floating-point values shown with two decimals and padded to eight characters, so
// 12.5 appears as "12.50" after three spaces.
QString ERR_FLOAT_MIN_MAX()
{
    return message(QStringLiteral("ERR_FLOAT_MIN_MAX"), QStringLiteral("Il campo \"%s\" eccede i limiti! Valore minimo: %8.2f; Valore massimo: %8.2f"), QStringLiteral("Field \"%s\" exceed limits! Min value: %8.2f; Max value: %8.2f"));
}

// Unlike the numeric limits, the dates are text placeholders, so the caller must turn them into
// text first.
QString ERR_DATE_MIN_MAX()
{
    return message(QStringLiteral("ERR_DATE_MIN_MAX"), QStringLiteral("Il campo \"%s\" eccede i limiti! Data minima: %s; Data massima: %s"), QStringLiteral("Field \"%s\" exceed limits! Min date: %s; Max date: %s"));
}

QString ERR_UNIDIR_DATASET()
{
    return message(QStringLiteral("ERR_UNIDIR_DATASET"), QStringLiteral("Operazione non disponibile su un selector unidirezionale"), QStringLiteral("Operation not allowed on an unidirectional selector"));
}
