/*
 * Defines one function per message of this unit; each passes its built-in Italian and English
 * texts to GetMsgMultiLanguage on every call, so a change of language takes effect at once.
 */
#include "PzMultiLanguageMessages.h"

#include "PzMultiLanguage.h"

// #Id makes the function's name the message key in the translation files, so renaming a function
// cuts it off from its stored translations.
#define PZ_MESSAGE(Id, ItalianText, EnglishText)                                        \
    QString Id()                                                                       \
    {                                                                                  \
        return GetMsgMultiLanguage(UnitName(), QStringLiteral(#Id), QStringLiteral(ItalianText), \
                                   QStringLiteral(EnglishText));                       \
    }

namespace PzMultiLanguageMessages {

namespace {

// This is also the stem of the unit's translation file.
QString UnitName()
{
    return QStringLiteral("PzMultiLanguageMessages");
}

} // namespace

PZ_MESSAGE(STR_ITA, "Italiano", "Italian")
PZ_MESSAGE(STR_ENG, "Inglese", "English")
PZ_MESSAGE(STR_DEU, "Tedesco", "German")
PZ_MESSAGE(STR_ESP, "Spagnolo", "Spanish")
PZ_MESSAGE(STR_FRA, "Francese", "French")
PZ_MESSAGE(STR_PTG, "Portoghese", "Portuguese")
PZ_MESSAGE(ROOT_DIR_TITLE, "Selezionare la directory radice", "Select root directory")
PZ_MESSAGE(RIAVVIA_APP,
           "Riavviare l'applicazione per ottenere la nuova lingua \"%s\"",
           "Restart application to activate the new language \"%s\"")

} // namespace PzMultiLanguageMessages
