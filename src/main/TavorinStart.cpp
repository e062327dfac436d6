#include "TavorinStart.h"

#include "BvDictTable.h"
#include "BvPersaObject.h"
#include "DPersaHelpFunzioniNv.h"
#include "DTavorin.h"
#include "FDBStructureNv.h"
#include "FElencoModelliNv.h"
#include "FGryphelNv.h"
#include "FLogResult.h"
#include "FLogin.h"
#include "FProgressForm.h"
#include "GryGlobal.h"
#include "GryGlobalAppearance.h"
#include "PersaPersistence.h"
#include "PzDateTimeUtils.h"
#include "PzFopReport.h"
#include "PzWin32.h"
#include "PzXMessage.h"
#include "fmTrxBase.h"
#include "PzMultiLanguage.h"

#include "FileUtils.h"
#include "FormatSettings.h"
#include "Forms.h"
#include "StyledButton.h"
#include "Strings.h"

#include <QDir>
#include <QLocale>

// Class registration and start-up of the libraries the program links.
void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPlatformDacClasses();
void RegisterPersaObjectsCoreClasses();
void RegisterPzLibClasses();
void RegisterCDSTranslatorClasses();
void RegisterCVFLibClasses();
void RegisterPersaObjectsBrokersXMLClasses();
void RegisterZoppoSourceQelClasses();
void RegisterZoppoSourceQelFDClasses();
void RegisterZoppoSourceClasses();
void RegisterUnitgenClasses();
void RegisterSrcDictionaryClasses();
void RegisterSrcExtDictClasses();
void RegisterSrcFrameworkClasses();
void RegisterSrcHelpClasses();
void RegisterDBStructureClasses();
void RegisterPlatformVclClasses();
void RegisterPzLibVclClasses();
void RegisterPersaXMLConnectionDefEditClasses();
void RegisterCVFLibVclClasses();
void RegisterWorkspaceClasses();
void RegisterDBToolsClasses();

namespace {

// The process locale: dates and numbers follow `locale`.
void StartLocale(const QLocale& locale)
{
    QLocale::setDefault(locale);
    ResetLocaleCollator();
    FormatSettings = TFormatSettings::Create(locale);
}

// Every library in dependency order: the platform, the persistence framework
// with its class model, the text and report helpers, the stores, generators
// and dictionary, then the window layer and the workbench's own libraries.
void StartLibraries()
{
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    RegisterPlatformDacClasses();
    RegisterPersaObjectsCoreClasses();
    PersaPersistenceStartup();
    RegisterPzLibClasses();
    RegisterCDSTranslatorClasses();
    // The translation engine: its message translator, and the message lookup
    // of the libraries below it.
    StartPzMultiLanguage();
    // The field classes' unit: short dates show four-digit years.
    FixShortDateFormatYear();
    StartPzWin32();
    StartPzFopReport();
    RegisterCVFLibClasses();
    RegisterPersaObjectsBrokersXMLClasses();
    RegisterZoppoSourceQelClasses();
    RegisterZoppoSourceQelFDClasses();
    RegisterZoppoSourceClasses();
    RegisterUnitgenClasses();
    RegisterSrcDictionaryClasses();
    RegisterSrcExtDictClasses();
    // The framework's product classes take their place in the loaded model.
    RegisterSrcFrameworkClasses();
    RegisterSrcHelpClasses();
    RegisterDBStructureClasses();
    RegisterPlatformVclClasses();
    RegisterPzLibVclClasses();
    RegisterPersaXMLConnectionDefEditClasses();
    RegisterCVFLibVclClasses();
    RegisterWorkspaceClasses();
    RegisterDBToolsClasses();
    if (!Application || !Screen)
        throw Exception(QStringLiteral("Tavorin needs a QApplication before it starts"));
}

// The hooks of the headless libraries that reach the user.
void ConnectHooks()
{
    SetExtDictQuestionHook([](const QString& message) {
        return MessageDialog(message, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               == mrYes;
    });
    SetFopBusyHook([](bool busy) {
        static TCursor saved = crDefault;
        if (!Screen)
            return;
        if (busy) {
            saved = Screen->Cursor();
            Screen->SetCursor(crHourGlass);
        } else {
            Screen->SetCursor(saved);
        }
    });
}

// The end of the run: the forms and data modules (the last made first)
// before the objects they show, then the hooks.
void FinishProgram()
{
    Application->DestroyComponents();
    fmGryphelNv = nullptr;
    fmLogResult = nullptr;
    fmProgressForm = nullptr;
    fmLoginDB = nullptr;
    dmTavorin = nullptr;
    ClearRetrievedObjects();
    SetFopBusyHook(nullptr);
    SetExtDictQuestionHook(nullptr);
    FinishPzMultiLanguage();
}

} // namespace

int TavorinStart(const QLocale& locale)
{
    StartLocale(locale);
    StartLibraries();
    ConnectHooks();

    Application->SetTitle(QStringLiteral("Tavorin %1.%2").arg(AppVersionMajor).arg(AppVersionMinor));
    Application->SetAppVersion(AppVersionMajor, AppVersionMinor, AppVersionRelease, AppVersionBuild);
    TStyledButton::RegisterDefaultRenderingStyle(TStyledButtonDrawType::btRounded, QStringLiteral("Classic"),
                                                 QStringLiteral("Windows"), QStringLiteral("Normal"), 6,
                                                 crHandPoint);
    // The task-bar button and the border style of styled forms belong to
    // the window manager here; the flag is kept for the code that reads it.
    Application->SetMainFormOnTaskBar(true);
    Application->SetActionUpdateDelay(50);
    InitApplicationSettings();
    InitUILanguage();
    Application->SetHelpFile(QDir::cleanPath(ExtractFilePath(ParamStr(0)) + QStringLiteral("../Help/10.md")));

    try {
        Application->CreateForm(dmTavorin);
        dmTavorin->OnSelectModule = [](QString& moduleName) { return SelectModule(moduleName); };
        TdmPersaHelpFunzioni* helpFunctions = nullptr;
        Application->CreateForm(helpFunctions);
        Application->CreateForm(fmGryphelNv);
        Application->CreateForm(fmLogResult);
        Application->CreateForm(fmProgressForm);
        InitDBStructureUnit();
        Application->CreateForm(fmLoginDB);
        Application->Run();
    } catch (...) {
        FinishProgram();
        throw;
    }
    FinishProgram();
    return 0;
}
