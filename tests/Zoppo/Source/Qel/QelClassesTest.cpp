/*
 * Checks that a component loads its configuration from the file named by GetConfigFileName on
 * first use and keeps it until InvalidateConfig, and that ids come from class names. FileComponent
 * makes the file name settable.
 */
#include "QelClasses.h"
#include "QelYAML.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FileComponent : public TQelComponent
{
public:
    QString FileName;

protected:
    QString GetConfigFileName() override { return FileName; }
};

} // namespace

TEST(QelComponent, ConfigurationIsLoadedOnFirstUseAndAfterInvalidation)
{
    QTemporaryDir dir;
    FileComponent component;
    component.FileName = dir.filePath(QStringLiteral("Component.yaml"));
    // A missing file gives an empty tree, which still carries the file name.
    EXPECT_EQ(component.Config()->ChildCount(), 0);
    EXPECT_EQ(component.Config()->PersistentName(), component.FileName);

    QFile file(component.FileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Level: 3\r\n");
    file.close();
    // The file exists by now, but the tree loaded earlier is still in use.
    EXPECT_EQ(component.Config()->ChildCount(), 0);
    component.InvalidateConfig();
    EXPECT_EQ(component.Config()->GetInteger(QStringLiteral("Level")), 3);
    EXPECT_EQ(component.Config()->PersistentName(), component.FileName);
    EXPECT_EQ(component.LogLevel(), 1);
}

TEST(QelComponent, ClassIds)
{
    // Only one leading T is dropped: TZConfig becomes ZConfig, and a name without it stays whole.
    EXPECT_EQ(TQelComponent::ClassIdOf(QStringLiteral("TQelComponent")), QStringLiteral("Component"));
    EXPECT_EQ(TQelComponent::ClassIdOf(QStringLiteral("TZConfig")), QStringLiteral("ZConfig"));
    EXPECT_EQ(TQelComponent::ClassIdOf(QStringLiteral("Plain")), QStringLiteral("Plain"));
    TQelComponent component;
    EXPECT_EQ(component.GetClassId(), QStringLiteral("Component"));
    EXPECT_EQ(component.GetId(), QStringLiteral("Component"));
}
