/*
 * Translates a form and the components it owns from a list of translation files, one per level in
 * the order AddForm registered them. PrepareLevel links each level to the one before it, so
 * ancestors have to be added first. DoFormTranslation applies the last level, while UpdateFiles
 * refreshes the files from a given level onwards; both visit the components through Walk and save
 * the file even when the walk throws.
 */
#include "FormTranslator.h"

#include "Reflection.h"

const TClassInfo& TFormTranslator::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TFormTranslator>("TFormTranslator").Parent<TComponent>());
    return info;
}

TFormTranslator::TFormTranslator(TComponent* owner) : TComponent(owner), FFormList(std::make_unique<TStringList>()) {}

TFormTranslator::~TFormTranslator() = default;

QString TFormTranslator::LevelName(const QString& formName)
{
    const int underscore = int(formName.lastIndexOf(QLatin1Char('_')));
    if (underscore < 0)
        return formName;
    // "Order_2" becomes "Order", while "Order_Form" stays whole because "Form" is not an integer.
    bool isNumber = false;
    formName.mid(underscore + 1).toInt(&isNumber);
    return isNumber ? formName.left(underscore) : formName;
}

TCDSTranslator* TFormTranslator::Level(int index) const
{
    // The cast relies on the list holding translators only, as AddForm puts them there.
    return static_cast<TCDSTranslator*>(FFormList->GetObject(index));
}

int TFormTranslator::AddForm(TComponent*, const QString& formName)
{
    if (!IsTranslationActive())
        return -1;
    const QString name = LevelName(formName);
    int level = FFormList->IndexOf(name);
    if (level < 0) {
        const QString fileName = ::RepositoryPath + AppLanguageCode(TranslateLang()) + QLatin1Char('/')
                                 + QString::fromLatin1(TrxFormsFolder) + QLatin1Char('/') + name
                                 + QStringLiteral(".xml");
        TCDSTranslator* file = NewCDSTranslator(fileName, TranslateLang());
        level = FFormList->AddObject(name, file);
    }
    // Runs for a name that was already registered as well, not just for a new level.
    if (::UpdateMode)
        UpdateFiles(level);
    return level;
}

void TFormTranslator::PrepareLevel(int index)
{
    TCDSTranslator* level = Level(index);
    if (index > 0)
        level->SetInheritedTranslator(Level(index - 1));
    if (!level->Active())
        level->OpenCDS();
}

void TFormTranslator::Walk(TCDSTranslator* level, bool updateMode)
{
    auto* form = Owner();
    if (!form)
        return;
    level->TranslateComponent(form, QStringLiteral("Self"), updateMode);
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* c = form->Components(i);
        // The translator is itself owned by the form and must not translate itself.
        if (c == this)
            continue;
        level->TranslateComponent(c, c->Name(), updateMode);
    }
}

void TFormTranslator::DoFormTranslation()
{
    if (!IsTranslationActive() || FFormList->Count() == 0)
        return;
    for (int i = 0; i < FFormList->Count(); ++i)
        PrepareLevel(i);
    TCDSTranslator* last = Level(FFormList->Count() - 1);
    try {
        Walk(last, false);
    } catch (...) {
        last->SaveReformatXMLUTF8(false);
        throw;
    }
    last->SaveReformatXMLUTF8(false);
}

void TFormTranslator::UpdateFiles(int inheritedLevel)
{
    // The ancestor levels are looked up by the pass: they are open even when
    // their own pass did not run.
    for (int i = 0; i < inheritedLevel && i < FFormList->Count(); ++i)
        PrepareLevel(i);
    // The test for i >= 0 makes a negative level, such as the -1 AddForm returns, do nothing.
    for (int i = inheritedLevel; i >= 0 && i < FFormList->Count(); ++i) {
        PrepareLevel(i);
        TCDSTranslator* level = Level(i);
        // Has to come before the walk; afterwards it would also mark the rows the walk has just
        // handled.
        level->MarkAllDeleted();
        try {
            Walk(level, true);
        } catch (...) {
            level->SaveReformatXMLUTF8(false);
            throw;
        }
        level->SaveReformatXMLUTF8(false);
    }
}

bool TFormTranslator::GotoComponent(TComponent* activeComponent, int& formIndex)
{
    if (!activeComponent)
        return false;
    // Goes from the last level back to the first, opening files that are still closed.
    for (int i = FFormList->Count() - 1; i >= 0; --i) {
        TCDSTranslator* level = Level(i);
        if (!level->Active())
            level->OpenCDS();
        if (level->Locate(QStringLiteral("ComponentName"), Variant(activeComponent->Name()), TLocateOptions())) {
            formIndex = i;
            return true;
        }
    }
    return false;
}
