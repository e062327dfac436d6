// YAML models on a device that refuses the bytes past a limit: the model
// there was keeps its bytes, a new model leaves no file, and the failure is
// raised naming the file and the system's reason.

#include "FileSizeLimit.h"
#include "QelYAML.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray contentOf(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A model of about `size` bytes.
void saveModel(const QString& fileName, int size)
{
    TQelTree tree;
    for (int i = 0; i * 20 < size; ++i)
        tree.AddChild(QStringLiteral("Field%1").arg(i))->SetAsString(QStringLiteral("value %1").arg(i));
    TQelYAMLWriter::SaveTree(&tree, fileName);
}

} // namespace

TEST(NoSilentLossQelYaml, AModelThatDoesNotFitKeepsTheOldOneOrLeavesNone)
{
    // A 3 KB model fits in a write buffer; a 30 KB one is cut after 8 KB.
    const struct
    {
        int size;
        rlim_t limit;
    } sizes[] = {{3 * 1024, 1024}, {30 * 1024, 8 * 1024}};
    for (const auto& s : sizes) {
        for (const bool existing : {true, false}) {
            SCOPED_TRACE(std::to_string(s.size) + (existing ? " over a model" : " new"));
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString name = dir.filePath(QStringLiteral("model.yaml"));
            if (existing) {
                QFile f(name);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("old: content\r\n");
            }
            const TLimitedRun run = RunWithFileSizeLimit(s.limit, [&] { saveModel(name, s.size); });
            EXPECT_FALSE(run.Completed) << "the save reported success";
            EXPECT_TRUE(run.Raised) << run.Message.toStdString();
            EXPECT_TRUE(run.Message.contains(name)) << run.Message.toStdString();
            EXPECT_TRUE(run.Message.contains(FileTooLargeReason())) << run.Message.toStdString();
            if (existing) {
                EXPECT_EQ(contentOf(name), QByteArray("old: content\r\n"));
                EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"model.yaml"});
            } else {
                EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
            }
        }
    }
}
