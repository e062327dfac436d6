/*
 * Builds the framework's messages as functions rather than constants. Each call goes to
 * GetMsgMultiLanguage with the section "UFrameWorkConst", the message's own name as key and its
 * Italian and English texts, so the language is settled when the text is asked for and not at
 * start-up.
 */
#include "UFrameWorkConst.h"

#include "PzMultiLanguage.h"

// #Id turns the function's name into the lookup key, so renaming a message also changes its key:
// PWD_RULE_NUMBER is looked up as "PWD_RULE_NUMBER".
#define FRAMEWORK_MESSAGE(Id, ItalianText, EnglishText)                                            \
    QString Id()                                                                                   \
    {                                                                                              \
        return GetMsgMultiLanguage(QStringLiteral("UFrameWorkConst"), QStringLiteral(#Id),         \
                                   QStringLiteral(ItalianText), QStringLiteral(EnglishText));      \
    }

namespace UFrameWorkConst {

// The %s comes back unfilled, so both languages must keep it.
FRAMEWORK_MESSAGE(NOTFOUND_USER, "Utente \"%s\" non trovato!", "User \"%s\" not found!")
FRAMEWORK_MESSAGE(OPERATION_IN_PROGRESS, "Operazione in corso...", "Operation in progress")
FRAMEWORK_MESSAGE(ESC_TO_BREAK, "premere [Esc] per interrompere l'operazione",
                  "press [Esc] to abort")
FRAMEWORK_MESSAGE(PWD_RULE_LENGTH, "Deve avere almeno 8 caratteri.",
                  "Must have at least 8 characters.")
FRAMEWORK_MESSAGE(PWD_RULE_LOWER_CHAR, "Deve contenere almeno un carattere minuscolo.",
                  "Must contain at least one lowercase character.")
FRAMEWORK_MESSAGE(PWD_RULE_UPPER_CHAR, "Deve contenere almeno un carattere maiuscolo.",
                  "Must contain at least one uppercase character.")
FRAMEWORK_MESSAGE(PWD_RULE_NUMBER, "Deve contenere almeno un numero.",
                  "Must contain at least a number")
FRAMEWORK_MESSAGE(PWD_RULE_SPECIAL_CHAR, "Deve contenere almeno un carattere speciale: !#%&*@",
                  "Must contain at least a special character: !#%&*@")

} // namespace UFrameWorkConst
