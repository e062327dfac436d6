/*
 * Turns an exception's class name into a short localized text for its broad category, such as data
 * or file errors. One macro generates a function per text, and ErrorCategoryText chooses among
 * them by looking for known fragments in the name.
 */
#include "PzError.h"

#include "Exceptions.h"
#include "PzMultiLanguage.h"

namespace PzErrorMessages {

// The function's name doubles as the message key through #Id, so renaming one also changes the key
// that is looked up.
#define PZERROR_MESSAGE(Id, ItalianText, EnglishText)                                                   \
    QString Id()                                                                                       \
    {                                                                                                  \
        return GetMsgMultiLanguage(QStringLiteral("PzError"), QStringLiteral(#Id),                      \
                                   QStringLiteral(ItalianText), QStringLiteral(EnglishText));          \
    }

PZERROR_MESSAGE(ERR_DATI, "Errore nei dati", "Data error")
PZERROR_MESSAGE(ERR_INPUT_OUTPUT, "Errore nell'input/output dei files", "File input/output error")
PZERROR_MESSAGE(ERR_OPENOFFICE, "Errore nell'interfacciamento con OpenOffice", "Error interfacing with OpenOffice")
PZERROR_MESSAGE(ERR_LIBREOFFICE, "Errore nell'interfacciamento con LibreOffice",
                "Error interfacing with LibreOffice")
PZERROR_MESSAGE(ERR_NON_PREVISTO, "Errore non previsto nel programma", "Unexpected program error")
PZERROR_MESSAGE(ERR_GENERICO, "Errore", "Error")

#undef PZERROR_MESSAGE

} // namespace PzErrorMessages

QString ErrorCategoryText(const QString& className, bool isAccessViolation)
{
    using namespace PzErrorMessages;
    // Holds functions, not strings, so each text is fetched when needed rather than fixed at the
    // first call.
    static const std::pair<const char*, QString (*)()> rules[] = {
        {"Persa", &ERR_DATI},
        {"Database", &ERR_DATI},
        {"FilerError", &ERR_INPUT_OUTPUT},
        {"OpenOffice", &ERR_OPENOFFICE},
        {"LibreOffice", &ERR_LIBREOFFICE},
    };
    // The first matching fragment wins: "EDatabaseError" contains "Database" and gives ERR_DATI.
    // The access violation flag counts only when no fragment matches.
    for (const auto& [part, text] : rules)
        if (className.contains(QLatin1String(part), Qt::CaseSensitive))
            return text();
    if (isAccessViolation)
        return ERR_NON_PREVISTO();
    return ERR_GENERICO();
}

QString ExceptionCategoryText(const Exception& e)
{
    return ErrorCategoryText(e.ClassName(), e.ClassName() == QLatin1String("EAccessViolation"));
}
