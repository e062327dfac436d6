/*
 * Gives every form built on the class a translator, holds back painting during a monitor change,
 * and sets up the interface language at program start. The constructor and each ReadState register
 * the form with its translator, and AfterConstruction then translates it. InitUILanguage reads the
 * stored language, installs Qt's catalogues, then opens the repository and calls the hook. The
 * locked window, the hook and the Qt translators are single values shared by the whole program, so
 * a hook must be set before InitUILanguage runs.
 */
#include "fmTrxBase.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"

#include "Fields.h"
#include "Reflection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <memory>
#include <utility>
#include <vector>

namespace {

QPointer<QWidget>& LockedWindow()
{
    // A QPointer turns null by itself when the widget is destroyed, so a window closed while
    // locked leaves no dangling pointer.
    static QPointer<QWidget> window;
    return window;
}

std::function<void(TAppLanguage)>& UILanguageHook()
{
    static std::function<void(TAppLanguage)> hook;
    return hook;
}

std::vector<std::unique_ptr<QTranslator>>& QtTranslators()
{
    // QCoreApplication does not own the translators installed in it, so this list keeps them alive
    // as long as they are in use.
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

} // namespace

const TClassInfo& TfmTrxBase::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TfmTrxBase>("TfmTrxBase").Parent<TForm>().Factory<TComponent*>());
    return info;
}

TfmTrxBase::TfmTrxBase(TComponent* owner) : TForm(owner)
{
    SetClientWidth(354);
    SetClientHeight(202);
    SetColor(clBtnFace);
    Font()->SetName(QStringLiteral("Segoe UI"));
    Font()->SetHeight(-12);
    SetPosition(TPosition::poScreenCenter);
    SetShowHint(true);
    OnBeforeMonitorDpiChanged = [this](TObject* s, int o, int n) { FormBeforeMonitorDpiChanged(s, o, n); };
    OnAfterMonitorDpiChanged = [this](TObject* s, int o, int n) { FormAfterMonitorDpiChanged(s, o, n); };
    // Inside a constructor the virtual call stays at this class, even for a derived form, so this
    // level is always registered first.
    ReadState(QStringLiteral("fmTrxBase"));
}

TFormTranslatorVCL* TfmTrxBase::GetFormTranslator()
{
    // Made on first use, because the constructor already needs it through ReadState.
    if (!FFormTranslator)
        FFormTranslator = new TFormTranslatorVCL(this);
    return FFormTranslator;
}

void TfmTrxBase::ReadState(const QString& name)
{
    TForm::ReadState(name);
    // Comes after the inherited read, so the form is registered under the name it holds once that
    // read is done.
    GetFormTranslator()->AddForm(this, Name());
}
void TfmTrxBase::AfterConstruction()
{
    GetFormTranslator()->AddForm(this, Name());
    GetFormTranslator()->DoFormTranslation();
    TForm::AfterConstruction();
}

void TfmTrxBase::FormBeforeMonitorDpiChanged(TObject*, int, int)
{
    // If window A is still locked when B starts its change, A paints again before the lock passes
    // to B; otherwise A would stay frozen.
    if (LockedWindow() && LockedWindow() != Widget())
        LockedWindow()->setUpdatesEnabled(true);
    LockedWindow() = Widget();
    if (Widget())
        Widget()->setUpdatesEnabled(false);
}

void TfmTrxBase::FormAfterMonitorDpiChanged(TObject*, int, int)
{
    if (Widget())
        Widget()->setUpdatesEnabled(true);
    // A late end of change from A must not release the lock that B has taken meanwhile.
    if (LockedWindow() == Widget())
        LockedWindow() = nullptr;
}

void TranslateWindow(TCustomForm* window)
{
    if (!window || !IsTranslationActive())
        return;
    auto* translator = new TFormTranslatorVCL(window);
    translator->AddForm(window, window->Name());
    translator->DoFormTranslation();
}

QWidget* DpiLockedWindow()
{
    return LockedWindow().data();
}

TAppLanguage ReadUILanguage()
{
    const TAppLanguage saved = GetCurrentLanguage();
    // English is current only during the read. Both the normal and the throwing exit put the saved
    // language back, so InitUILanguage finds Italian again afterwards.
    SetCurrentLanguage(TAppLanguage::mlEnglish);
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // Only the last suffix is dropped: /opt/app/bin/Tool.2.exe gives the key /opt/app/bin/Tool.2.
    const QString appKey = QDir(program.absolutePath()).filePath(program.completeBaseName());
    try {
        const TAppLanguage language = ReadAppLanguage(QStringLiteral("Varunel"), appKey);
        SetCurrentLanguage(saved);
        return language;
    } catch (...) {
        SetCurrentLanguage(saved);
        throw;
    }
}

void InitUILanguage()
{
    SetCurrentLanguage(TAppLanguage::mlItalian);
    const TAppLanguage language = ReadUILanguage();
    // Stands before the early return, so the default language gets Qt's own texts too.
    InstallQtTranslations(language);
    if (language == GetDefaultLanguage())
        return;
    OpenTranslationRepository(language);
    if (UILanguageHook())
        UILanguageHook()(language);
}

QStringList InstallQtTranslations(TAppLanguage language)
{
    for (const auto& translator : QtTranslators())
        QCoreApplication::removeTranslator(translator.get());
    // Emptied even when English follows, so a change of language never leaves older catalogues
    // installed.
    QtTranslators().clear();
    QStringList loaded;
    if (language == TAppLanguage::mlEnglish)
        return loaded;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QString iso = AppLanguageIsoCode(language);
    for (const char* catalogue : {"qtbase_", "qscintilla_"}) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(QString::fromLatin1(catalogue) + iso, folder))
            continue;
        QCoreApplication::installTranslator(translator.get());
        loaded << translator->filePath();
        // Moving the unique_ptr leaves the QTranslator at its address, so the pointer installed
        // above stays valid.
        QtTranslators().push_back(std::move(translator));
    }
    return loaded;
}

void OpenTranslationRepositoryAt(const QString& folder, TAppLanguage language)
{
    InitTranslator(folder, language, false, TAppLanguage::mlItalian);
    for (const TClassInfo* info : {&TAction::ClassInfo(), &TComponent::ClassInfo(), &TTabSheet::ClassInfo(),
                                   &TLabel::ClassInfo(), &TRadioGroup::ClassInfo(), &TCheckBox::ClassInfo(),
                                   &TField::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
}

void OpenTranslationRepository(TAppLanguage language)
{
    OpenTranslationRepositoryAt(
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../TrxRepository")), language);
}

// Replaces the earlier hook; an empty function switches the call off, since InitUILanguage tests
// it first.
void SetUILanguageHook(std::function<void(TAppLanguage)> hook)
{
    UILanguageHook() = std::move(hook);
}
