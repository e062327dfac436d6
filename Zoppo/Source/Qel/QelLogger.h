#pragma once

#include "QelMacros.h"
#include "QelObserverIntf.h"
#include "QelTree.h"

#include "StringList.h"
#include "VarRec.h"

#include <QString>
#include <initializer_list>
#include <mutex>

// Filters lines by level and hands each accepted line to its observers,
// which decide where lines go. Higher levels mean more detail.
class TQelLogger : public TQelSubjectAndObserver
{
public:
    TQelLogger() = default;

    int LogLevel() const { return FLogLevel; }
    void SetLogLevel(int AValue) { FLogLevel = AValue; }

    // Any thread may log: observers receive one line at a time.
    void Log(const QString& AString, int ALogLevel = 1);
    void LogFmt(const QString& AString, std::initializer_list<TVarRec> AParams, int ALogLevel = 1);
    void LogStrings(const QString& ATitle, const TStrings* AStrings, int ALogLevel = 1);

    // Takes "Level" from AConfig (when given) and sends "{ConfigChanged}";
    // while the observers run, Config and MacroExpansionEngine hold the
    // arguments.
    void Configure(TQelNode* AConfig, TQelMacroExpansionEngine* AMacroExpansionEngine);
    TQelNode* Config() const { return FConfig; }
    TQelMacroExpansionEngine* MacroExpansionEngine() const { return FMacroExpansionEngine; }

private:
    std::recursive_mutex FCriticalSection;
    int FLogLevel = 1;
    TQelNode* FConfig = nullptr;
    TQelMacroExpansionEngine* FMacroExpansionEngine = nullptr;
};

// The process-wide logger, made by the base library's start-up.
TQelLogger* GlobalLogger();
void CreateGlobalLogger();
void FreeGlobalLogger();
