/*
 * Hands texts to the one registered tool, or returns them untranslated while none is registered.
 */
#include "QelLocalization.h"

namespace {

std::unique_ptr<IQelLocalizationTool>& currentTool()
{
    // Built on first use, so a tool can be registered even during static initialisation.
    static std::unique_ptr<IQelLocalizationTool> tool;
    return tool;
}

} // namespace

QString TQelNullLocalizationTool::TranslateString(const QString& AString, const QString&)
{
    return AString;
}

void TQelLocalizationToolRegistry::RegisterTool(IQelLocalizationTool* ATool)
{
    currentTool().reset(ATool);
}

void TQelLocalizationToolRegistry::UnregisterTool()
{
    currentTool().reset();
}

IQelLocalizationTool* TQelLocalizationToolRegistry::CurrentTool()
{
    return currentTool().get();
}

QString TranslateText(const QString& AString, const QString& AIdString)
{
    // Empty input returns here and the tool is not asked.
    if (AString.isEmpty())
        return QString();
    QString text = AString;
    // "_(Open)" has 7 characters, so mid(2, 4) leaves "Open".
    if (text.startsWith(QLatin1String("_(")) && text.endsWith(u')') && text.size() >= 3)
        text = text.mid(2, text.size() - 3);
    IQelLocalizationTool* tool = TQelLocalizationToolRegistry::CurrentTool();
    return tool ? tool->TranslateString(text, AIdString) : text;
}
