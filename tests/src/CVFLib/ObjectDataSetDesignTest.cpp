#include "PersaCode.h"
#include "PersaPresentation.h"

#include "Component.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const char* const DesignUnit =
    "unit Shapes;\n"
    "interface\n"
    "type\n"
    "  TCircle = class(TPersistent)\n"
    "  end;\n"
    "implementation\n"
    "end.\n";

// Clears the design-time project pointer whatever the test does.
struct DesignModelGuard {
    ~DesignModelGuard() { PersaCodeDesignModel = nullptr; }
};

} // namespace

// Only a data set made in design state while a design-time project is set
// registers with that project, looks its class up there, and leaves the
// list when freed.
TEST(ObjectDataSetDesign, DesignStateDataSetsUseTheDesignProject)
{
    DesignModelGuard guard;
    TPersaCodeProject project;
    project.LoadModule(QString::fromLatin1(DesignUnit), QStringLiteral("Shapes.pas"), TPersaCodeScope::scInterface);
    TComponent designForm(nullptr);
    designForm.SetDesigning(true);
    TComponent runningForm(nullptr);

    // No project set: nothing registers, even in design state.
    {
        TPersaExposer designed(&designForm);
        designed.SetObjectClassName(QStringLiteral("TCircle"));
        EXPECT_EQ(designed.DesignClass(), nullptr);
    }
    EXPECT_EQ(project.ExposerCount(), 0);

    TPersaCodeProject* holder = &project;
    PersaCodeDesignModel = &holder;
    {
        TPersaExposer running(&runningForm);
        running.SetObjectClassName(QStringLiteral("TCircle"));
        EXPECT_EQ(project.ExposerCount(), 0);
        EXPECT_EQ(running.DesignClass(), nullptr);

        auto designed = std::make_unique<TPersaExposer>(&designForm);
        ASSERT_EQ(project.ExposerCount(), 1);
        EXPECT_EQ(project.Exposers(0), designed.get());
        designed->SetObjectClassName(QStringLiteral("tcircle"));
        EXPECT_EQ(designed->DesignClass(), project.FindClass(QStringLiteral("TCircle")));
        ASSERT_NE(designed->DesignClass(), nullptr);
        designed->SetObjectClassName(QStringLiteral("TSquare"));
        EXPECT_EQ(designed->DesignClass(), nullptr);
        designed.reset();
        EXPECT_EQ(project.ExposerCount(), 0);
    }
    EXPECT_EQ(project.ExposerCount(), 0);
}
