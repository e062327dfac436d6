/*
 * Translates a small component tree without a user interface. A first pass records the captions
 * into XML files, the test enters translations there, and a second pass applies them to a newly
 * built tree. InitTranslator sets the language and mode for the whole process and must run before
 * Build, because AddForm already acts on them; TearDown returns to the default language.
 */
#include "FormTranslator.h"

#include "Reflection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A component with one translatable text.
class TCaptioned : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TCaptioned(TComponent* owner = nullptr) : TComponent(owner) {}
    QString Caption;
};

const TClassInfo& TCaptioned::ClassInfo()
{
    // Built once, on the first call. The name "Caption" is what the string property functions and
    // the row in TrxDefine.xml refer to.
    static const TClassInfo info(TClassInfoBuilder<TCaptioned>("TCaptioned")
                                     .Parent<TComponent>()
                                     .Factory<TComponent*>()
                                     .Property("Caption", &TCaptioned::Caption, &TCaptioned::Caption));
    return info;
}

// Reads and writes texts only, as a headless program would.
class TTextTranslator : public TCDSTranslator
{
public:
    using TCDSTranslator::TCDSTranslator;
    bool GetPropValue(TObject* instance, const QString& propName, QString& value) override
    {
        value = GetStrProp(*instance, propName);
        return true;
    }
    void SetPropValue(TObject* instance, const QString& propName, const QString& value) override
    {
        SetStrProp(*instance, propName, value);
    }
};

class TTextFormTranslator : public TFormTranslator
{
public:
    using TFormTranslator::TFormTranslator;

protected:
    // Supplies the text-only translator in place of the default one. File name and language are
    // set here, before the caller gets the object, and this form translator is passed as its
    // owner.
    TCDSTranslator* NewCDSTranslator(const QString& fileName, TAppLanguage language) override
    {
        auto* file = new TTextTranslator(this);
        file->SetFileName(fileName);
        file->SetTranslateLang(language);
        return file;
    }
};

class HeadlessFormTranslatorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Repo.isValid());
        // The class registry outlives a test, so the second test finds the class already
        // registered.
        if (!FindClass(QStringLiteral("TCaptioned")))
            RegisterClass(TCaptioned::ClassInfo());
        UpdateMode = true;
        // Writes the list that names Caption of TCaptioned as a property to translate. It lies in
        // the folder passed to InitTranslator and has to be saved before a form is added.
        TCDSTrxPropList list;
        list.SetFileName(Repo.filePath(QStringLiteral("TrxDefine.xml")));
        list.OpenCDS();
        list.Append();
        list.ComponentClassNameField()->SetAsString(QStringLiteral("TCaptioned"));
        list.PropertyNameField()->SetAsString(QStringLiteral("Caption"));
        list.FieldTrxKind()->SetAsInteger(0);
        list.Post();
        list.SaveReformatXMLUTF8(true);
    }
    void TearDown() override { InitTranslator(QString(), TAppLanguage::mlItalian, false, TAppLanguage::mlItalian); }

    // A two-level "form": the base level holds `base`, the derived one `own`.
    std::unique_ptr<TCaptioned> Build(TTextFormTranslator*& translator)
    {
        auto form = std::make_unique<TCaptioned>();
        form->SetName(QStringLiteral("dmOrdini_1"));
        auto* base = new TCaptioned(form.get());
        base->SetName(QStringLiteral("base"));
        base->Caption = QStringLiteral("Cliente");
        // Owned by the form like the components, so the pointer handed to the caller is valid only
        // while the returned form lives.
        translator = new TTextFormTranslator(form.get());
        // Called between the two components on purpose: "base" exists and "own" does not, so only
        // "base" belongs to the level dmBase. The result is the index of the level, or -1 when no
        // translation is active.
        EXPECT_EQ(translator->AddForm(form.get(), QStringLiteral("dmBase")), IsTranslationActive() ? 0 : -1);
        auto* own = new TCaptioned(form.get());
        own->SetName(QStringLiteral("own"));
        own->Caption = QStringLiteral("Ordine");
        // Takes the rest, here "own", as the second level. The name "dmOrdini_1" is stored as
        // "dmOrdini", without the instance suffix.
        translator->AddForm(form.get(), form->Name());
        return form;
    }
    QString Text(const TCaptioned& form, const char* name)
    {
        // The result of FindComponent is not checked, so the name must be that of a component
        // created by Build.
        return static_cast<TCaptioned*>(form.FindComponent(QString::fromLatin1(name)))->Caption;
    }
    QTemporaryDir Repo;
};

TEST_F(HeadlessFormTranslatorFixture, RecordsTranslatesAndFallsBack)
{
    InitTranslator(Repo.path(), TAppLanguage::mlEnglish, true, TAppLanguage::mlItalian);
    TTextFormTranslator* translator = nullptr;
    auto recorded = Build(translator);
    ASSERT_EQ(translator->GetFormList()->Count(), 2);
    EXPECT_EQ(translator->GetFormList()->Get(1), QStringLiteral("dmOrdini"));

    // Both files exist at this point because AddForm wrote them while recording; DoFormTranslation
    // has not been called yet.
    for (const auto& [level, component, text] :
         {std::tuple{"dmBase", "base", "Customer"}, std::tuple{"dmOrdini", "own", "Order"}}) {
        TCDSTranslator file;
        file.SetFileName(Repo.filePath(QStringLiteral("ENG/Forms/%1.xml").arg(QString::fromLatin1(level))));
        file.OpenCDS();
        QString old;
        // Also moves the cursor to the row that SetRecordValues changes next.
        ASSERT_TRUE(file.FindTranslation(QString::fromLatin1(component), QStringLiteral("Caption"), old)) << level;
        file.SetRecordValues(TAppTrxStatus::tsTradotto, std::nullopt, QString::fromLatin1(text));
        file.SaveReformatXMLUTF8(true);
    }

    // Frees the translator too, so the pointer must not be used until the next Build assigns it
    // again.
    recorded.reset();
    InitTranslator(Repo.path(), TAppLanguage::mlEnglish, false, TAppLanguage::mlItalian);
    auto form = Build(translator);
    // Build sets the Italian captions again, so the English texts checked below can only come from
    // the files.
    translator->DoFormTranslation();
    EXPECT_EQ(Text(*form, "base"), QStringLiteral("Customer"));
    EXPECT_EQ(Text(*form, "own"), QStringLiteral("Order"));
}

TEST_F(HeadlessFormTranslatorFixture, NothingHappensInTheDefaultLanguage)
{
    InitTranslator(Repo.path(), TAppLanguage::mlItalian, false, TAppLanguage::mlItalian);
    TTextFormTranslator* translator = nullptr;
    auto form = Build(translator);
    translator->DoFormTranslation();
    // AddForm returned -1 for both levels and stored neither, which leaves DoFormTranslation with
    // nothing to change.
    EXPECT_EQ(translator->GetFormList()->Count(), 0);
    EXPECT_EQ(Text(*form, "own"), QStringLiteral("Ordine"));
}

} // namespace
