/*
 * Passes lines to observers when their level is within the logger's limit, and tells the same
 * observers about configuration changes. LogFmt and LogStrings build text and go through Log,
 * which holds the lock and the level test. GlobalLogger returns null until CreateGlobalLogger has
 * run.
 */
#include "QelLogger.h"

#include "Format.h"

#include <memory>

namespace {

std::unique_ptr<TQelLogger>& globalLogger()
{
    static std::unique_ptr<TQelLogger> logger;
    return logger;
}

} // namespace

void TQelLogger::Log(const QString& AString, int ALogLevel)
{
    // The mutex is recursive, so an observer that logs from its callback re-enters on the same
    // thread instead of deadlocking.
    std::lock_guard<std::recursive_mutex> lock(FCriticalSection);
    if (FLogLevel >= ALogLevel)
        NotifyObservers(AString);
}

void TQelLogger::LogFmt(const QString& AString, std::initializer_list<TVarRec> AParams, int ALogLevel)
{
    Log(Format(AString, AParams), ALogLevel);
}

void TQelLogger::LogStrings(const QString& ATitle, const TStrings* AStrings, int ALogLevel)
{
    Assert(AStrings != nullptr, QStringLiteral("TQelLogger.LogStrings: Assigned(AStrings)"));
    Log(ATitle, ALogLevel);
    Log(AStrings->ToStringList().join(QStringLiteral("\r\n")), ALogLevel);
}

void TQelLogger::Configure(TQelNode* AConfig, TQelMacroExpansionEngine* AMacroExpansionEngine)
{
    if (AConfig)
        FLogLevel = AConfig->GetInteger(QStringLiteral("Level"), FLogLevel);
    // Clears both pointers on every exit, also when an observer throws, so neither outlives the
    // call.
    struct Reset
    {
        TQelLogger* logger;
        ~Reset()
        {
            logger->FConfig = nullptr;
            logger->FMacroExpansionEngine = nullptr;
        }
    } reset{this};
    FConfig = AConfig;
    FMacroExpansionEngine = AMacroExpansionEngine;
    NotifyObservers(QStringLiteral("{ConfigChanged}"));
}

TQelLogger* GlobalLogger()
{
    return globalLogger().get();
}

void CreateGlobalLogger()
{
    if (!globalLogger())
        globalLogger() = std::make_unique<TQelLogger>();
}

void FreeGlobalLogger()
{
    globalLogger().reset();
}
