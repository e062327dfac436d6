#pragma once

// Helpers shared by the implementation files of the code model.

#include "PersaCode.h"

#include "Strings.h"

// The token is exactly `text` (one-character tokens such as "=" or ";").
inline bool PersaCodeIsToken(const QString& token, const char* text)
{
    return token == QLatin1String(text);
}

// The token equals the keyword, ignoring case.
inline bool PersaCodeIsKeyword(const QString& token, const char* keyword)
{
    return SameText(token, QLatin1String(keyword));
}

// True when the next character, after spaces, is `ch` (nothing consumed but
// the spaces).
bool PersaCodeNextCharIs(TPersaCodeReader& reader, QChar ch);

// Consumes a bracketed text from its "[" to the matching "]" (nested
// brackets counted), or to the end of the text.
void PersaCodeSkipBrackets(TPersaCodeReader& reader);

// A type as written after ":", up to (not including) a ";", ")", "=" or
// "end" that stands outside brackets and records; blanks and comments
// between tokens become single blanks.
QString PersaCodeReadTypeText(TPersaCodeReader& reader);

// Reads tokens up to and including the first ";" or ")" outside brackets;
// returns that token (empty at the end of the text).
QString PersaCodeSkipToSeparator(TPersaCodeReader& reader);

[[noreturn]] void PersaCodeListIndexError(int index);

template <class T>
T* PersaCodeListItem(const QList<T*>& list, int index)
{
    if (index < 0 || index >= list.size())
        PersaCodeListIndexError(index);
    return list[index];
}

// After "=" (or "packed"): whether the "class", "interface" or "object" that
// follows has a body closed by "end" (forwards and class references have
// none). The reader is left where it was.
bool PersaCodeTypeHasBody(TPersaCodeReader& reader);

// At a "[": reads it and the attribute name after it into `name`; false
// (and `name` empty) anywhere else.
bool PersaCodeAtBracketedAttribute(TPersaCodeReader& reader, QString& name);
