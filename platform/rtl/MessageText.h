#pragma once

#include <QString>

#include <functional>

// The process-wide message lookup for the libraries below the translation
// engine (the run-time library, the window layer, the persistence framework):
// a message of theirs that the user reads goes through MessageText with its
// unit, identifier and its Italian and English texts, as a message function of
// the engine does. The program's start connects the engine; without it the
// Italian text, the language of the original texts, is returned.
using TMessageTextHook = std::function<QString(const QString& unitName, const QString& messageId,
                                               const QString& italianText, const QString& englishText)>;

// Installs Hook and returns the hook that was installed before. An empty hook
// restores the default.
TMessageTextHook SetMessageTextHook(TMessageTextHook hook);

QString MessageText(const QString& unitName, const QString& messageId, const QString& italianText,
                    const QString& englishText);
