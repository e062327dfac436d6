/*
 * Checks how forms are created, named, published by property name and run modally. NewForm
 * constructs a form whose class levels each build their components and then read their state;
 * Loaded and OnCreate follow after the last constructor. Panels and forms write these steps to one
 * shared journal, whose order is the thing tested. For modal forms, the callback given to
 * WhenModal acts while ShowModal is blocking.
 */
#include "VclTestSupport.h"

#include "ExtCtrls.h"
#include "StdCtrls.h"

#include "Reflection.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Shared by all forms of these classes, so a test that compares it has to clear it first.
QStringList Journal;

class TJournalPanel : public TPanel
{
public:
    using TPanel::TPanel;
    void Loaded() override
    {
        TPanel::Loaded();
        Journal << QStringLiteral("Loaded ") + Name();
    }
};

// Two class levels, each building its own components and then reading its state.
class TBaseForm : public TForm
{
public:
    // The panel is created and named before ReadState, so it exists when the state of this level
    // is read.
    explicit TBaseForm(TComponent* owner) : TForm(owner)
    {
        BasePanel = new TJournalPanel(this);
        BasePanel->SetName(QStringLiteral("BasePanel"));
        BasePanel->SetParent(this);
        ReadState(QStringLiteral("fmBase"));
    }
    void ReadState(const QString& name) override
    {
        // Runs first because it sets the name: the entry below then reads "fmBase" at the base
        // level and "fmDerived" at the derived one.
        TForm::ReadState(name);
        Journal << QStringLiteral("ReadState ") + Name() + (ComponentState().Contains(TComponentStateFlag::csLoading)
                                                                ? QStringLiteral(" loading")
                                                                : QString());
    }
    TJournalPanel* BasePanel;
};

class TDerivedForm : public TBaseForm
{
public:
    explicit TDerivedForm(TComponent* owner) : TBaseForm(owner)
    {
        OwnPanel = new TJournalPanel(this);
        OwnPanel->SetName(QStringLiteral("OwnPanel"));
        OwnPanel->SetParent(this);
        // Set inside the constructor, since the event fires before NewForm returns and a later
        // assignment would miss it.
        OnCreate = [this](TObject*) { Journal << QStringLiteral("OnCreate ") + Name(); };
        ReadState(QStringLiteral("fmDerived"));
    }
    TJournalPanel* OwnPanel;
};

TEST(FormCreationTest, LevelsReadTheirStateThenLoadedRunsOnEveryComponentThenOnCreate)
{
    Journal.clear();
    auto owner = std::make_unique<TComponent>(nullptr);
    TDerivedForm* form = NewForm<TDerivedForm>(owner.get());
    // BasePanel is not loaded after the base level: both panels wait until the derived level has
    // read its state, and the form is still loading during both reads.
    EXPECT_EQ(Journal, (QStringList{QStringLiteral("ReadState fmBase loading"),
                                    QStringLiteral("ReadState fmDerived loading"), QStringLiteral("Loaded BasePanel"),
                                    QStringLiteral("Loaded OwnPanel"), QStringLiteral("OnCreate fmDerived")}));
    EXPECT_FALSE(form->ComponentState().Contains(TComponentStateFlag::csLoading));
    EXPECT_FALSE(form->OwnPanel->ComponentState().Contains(TComponentStateFlag::csLoading));
}

TEST(FormCreationTest, ASecondFormOfOneNameUnderOneOwnerTakesTheNextSuffix)
{
    auto owner = std::make_unique<TComponent>(nullptr);
    TDerivedForm* first = NewForm<TDerivedForm>(owner.get());
    TDerivedForm* second = NewForm<TDerivedForm>(owner.get());
    TDerivedForm* third = NewForm<TDerivedForm>(owner.get());
    EXPECT_EQ(first->Name(), QStringLiteral("fmDerived"));
    // Names must be unique under one owner, so the second and third forms get _1 and _2 while the
    // first keeps the plain name.
    EXPECT_EQ(second->Name(), QStringLiteral("fmDerived_1"));
    EXPECT_EQ(third->Name(), QStringLiteral("fmDerived_2"));
}

TEST(FormCreationTest, CreateFormMakesTheFirstFormTheMainFormAndAcceptsDataModules)
{
    TCustomForm* savedMain = Application->MainForm();
    // With a main form already present, the rule that the first form becomes the main one could
    // not be observed.
    if (savedMain)
        GTEST_SKIP() << "a main form exists already";
    TDataModule* module = nullptr;
    Application->CreateForm(module);
    // A data module is created the same way but does not take the place of the main form.
    EXPECT_EQ(Application->MainForm(), nullptr);
    TForm* form = nullptr;
    Application->CreateForm(form);
    EXPECT_EQ(Application->MainForm(), form);
    TForm* other = nullptr;
    Application->CreateForm(other);
    EXPECT_EQ(Application->MainForm(), form);
    delete other;
    delete form;
    delete module;
    // Deleting the main form clears the application's pointer to it, which also leaves the state
    // as it was found.
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST(FormCreationTest, ControlsPublishTheirPropertiesInTheClassRegistry)
{
    auto form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    SetStrProp(*label, QStringLiteral("Caption"), QStringLiteral("Nome"));
    EXPECT_EQ(label->Caption(), QStringLiteral("Nome"));
    SetStrProp(*form, QStringLiteral("Caption"), QStringLiteral("Finestra"));
    EXPECT_EQ(form->Widget()->windowTitle(), QStringLiteral("Finestra"));
    auto* memo = new TMemo(form.get());
    memo->SetParent(form.get());
    // The property comes back as a general object; the cast gives null if it is not a string list.
    auto* lines = dynamic_cast<TStrings*>(GetObjectProp(*memo, QStringLiteral("Lines")));
    ASSERT_NE(lines, nullptr);
    // The final line break ends "due" and does not start a third line, so the memo shows two lines
    // joined by a single newline.
    lines->SetText(QStringLiteral("uno\r\ndue\r\n"));
    EXPECT_EQ(memo->MemoWidget()->toPlainText(), QStringLiteral("uno\ndue"));
    ASSERT_NE(FindClass(QStringLiteral("TTabSheet")), nullptr);
    EXPECT_TRUE(FindClass(QStringLiteral("TLabel"))->InheritsFrom(QStringLiteral("TCustomLabel")));
}

TEST(ModalFormTest, ButtonsWithModalResultsEndTheLoopAndCloseQueryCanRefuse)
{
    auto form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
    auto* ok = new TButton(form.get());
    ok->SetParent(form.get());
    ok->SetModalResult(mrOk);
    int queries = 0;
    // The first query compares 1 > 1 and refuses; the second compares 2 > 1 and lets the form
    // close.
    form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++queries > 1; };
    WhenModal([&](QWidget*) {
        ok->ButtonWidget()->click();
        EXPECT_EQ(form->ModalResult(), mrNone); // refused once
        ok->ButtonWidget()->click();
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(queries, 2);
    EXPECT_FALSE(form->Visible());
}

TEST(ModalFormTest, ClosingAModalFormGivesCancel)
{
    auto form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
    // Closes the window without setting a modal result, so ShowModal has to supply mrCancel
    // itself.
    WhenModal([&](QWidget*) { form->Widget()->close(); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
}

} // namespace
