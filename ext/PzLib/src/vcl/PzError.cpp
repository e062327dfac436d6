#include "PzError.h"

#include "Exceptions.h"


QString ErrorCategoryText(const QString& className, bool isAccessViolation)
{
    static const std::pair<const char*, const char*> rules[] = {
        {"Persa", "Errore nei dati"},
        {"Database", "Errore nei dati"},
        {"FilerError", "Errore nell'input/output dei files"},
        {"OpenOffice", "Errore nell'interfacciamento con OpenOffice"},
        {"LibreOffice", "Errore nell'interfacciamento con LibreOffice"},
    };
    for (const auto& [part, text] : rules)
        if (className.contains(QLatin1String(part), Qt::CaseSensitive))
            return QString::fromUtf8(text);
    if (isAccessViolation)
        return QStringLiteral("Errore non previsto nel programma");
    return QStringLiteral("Errore");
}

QString ExceptionCategoryText(const Exception& e)
{
    return ErrorCategoryText(e.ClassName(), e.ClassName() == QLatin1String("EAccessViolation"));
}
