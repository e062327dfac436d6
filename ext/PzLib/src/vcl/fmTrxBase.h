#pragma once

#include "CDSTranslatorVCL.h"

#include "Forms.h"

#include <QStringList>

#include <functional>

// The base of every window that speaks the user's language: each designed
// level registers with the form's translator while it is read, and the
// form translates itself once it is built (before Loaded and OnCreate).
class TfmTrxBase : public TForm
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmTrxBase(TComponent* owner);

    void ReadState(const QString& name) override;
    void AfterConstruction() override;
    TFormTranslatorVCL* GetFormTranslator();

    // Stop and resume the painting of the window while the monitor's
    // resolution changes; one window is locked at a time.
    void FormBeforeMonitorDpiChanged(TObject* sender, int oldDPI, int newDPI);
    void FormAfterMonitorDpiChanged(TObject* sender, int oldDPI, int newDPI);

private:
    TFormTranslatorVCL* FFormTranslator = nullptr;
};

// A window made on the platform's form class, translated at the end of its
// construction as a form of one level named after the window (in update mode
// its texts are recorded), so that it speaks the interface language as the
// translatable windows do. Nothing happens while translation is not active.
void TranslateWindow(TCustomForm* window);

// The window whose painting is stopped (nullptr: none).
QWidget* DpiLockedWindow();

// The language chosen by the user: the "Language" value under the program's
// full path without extension; English when none is stored.
TAppLanguage ReadUILanguage();
// Italian first; another language opens the translation repository beside
// the program ("../TrxRepository") and is handed to the language hook.
void InitUILanguage();
void OpenTranslationRepository(TAppLanguage language);
// Qt's own catalogues of Language (standard buttons, the editor's context
// menu), from Qt's translations folder, in place of those installed before;
// English needs none. Returns the files loaded; a missing catalogue is
// skipped and the English texts stay.
QStringList InstallQtTranslations(TAppLanguage language);
// The same with an explicit repository folder.
void OpenTranslationRepositoryAt(const QString& folder, TAppLanguage language);
// Where InitUILanguage hands a language other than Italian: the language of
// localised attribute values, connected by the program start.
void SetUILanguageHook(std::function<void(TAppLanguage)> hook);
