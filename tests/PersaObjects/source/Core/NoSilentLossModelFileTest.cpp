// The class model's files on a device that refuses the bytes past a limit:
// the file there was keeps its bytes and the failure is raised naming it.

#include "FileSizeLimit.h"
#include "PersaMetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A file that cannot be opened gives "<missing>" rather than an empty array, so a lost file and an
// emptied one look different in a failed comparison.
QByteArray contentOf(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A model with `classes` classes of three attributes each.
void fill(TPersaModel& model, int classes)
{
    for (int i = 0; i < classes; ++i) {
        TPersaClassMetadata* cls = model.ClassMetadatas()->Add();
        cls->SetName(QStringLiteral("TModelClass%1").arg(i));
        for (int a = 0; a < 3; ++a) {
            TPersaAttributeMetadata* attribute = cls->AttributeMetadatas()->Add();
            attribute->SetName(QStringLiteral("Attribute%1").arg(a));
            attribute->SetAttributeType(TPersaAttributeType::atString);
        }
    }
}

} // namespace

TEST(NoSilentLossModelFile, AModelFileThatDoesNotFitKeepsTheOldFile)
{
    const struct
    {
        const char* what;
        // The three entry points share one signature, so the measuring save and the limited save
        // below run the same writer.
        std::function<void(TPersaModel&, const QString&)> save;
    } writers[] = {
        {"XML", [](TPersaModel& m, const QString& f) { m.SaveToFile(f, TPersaStreamFormat::sfXML); }},
        {"binary", [](TPersaModel& m, const QString& f) { m.SaveToFile(f, TPersaStreamFormat::sfBinary); }},
        {"resource", [](TPersaModel& m, const QString& f) { m.SaveToResFile(f); }},
    };
    for (const auto& w : writers) {
        // The class counts that give about 3 KB and 30 KB of XML text.
        for (const int classes : {4, 40}) {
            SCOPED_TRACE(std::string(w.what) + ", " + std::to_string(classes) + " classes");
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString name = dir.filePath(QStringLiteral("model.dat"));
            const QString probe = dir.filePath(QStringLiteral("probe/model.dat"));
            // The probe has a folder of its own because the listing at the end takes only the
            // files directly in the temporary folder; a probe beside model.dat would show up
            // there.
            ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("probe"))));
            qint64 size = 0;
            {
                // An unlimited save of the same model measures the format's full size, so the
                // limit follows the writer instead of being a fixed number.
                TPersaModel model;
                fill(model, classes);
                w.save(model, probe);
                size = QFileInfo(probe).size();
            }
            // Above 600 bytes a third is at least 200, which leaves the limit well clear of the
            // nine bytes of "old model".
            ASSERT_GT(size, 600);
            {
                QFile f(name);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("old model");
            }
            // A third of the measured size cannot hold the file: a 3000-byte model meets a limit
            // of 1000. The model is filled exactly as for the probe, otherwise the size would not
            // apply.
            const TLimitedRun run = RunWithFileSizeLimit(rlim_t(size / 3), [&] {
                TPersaModel model;
                fill(model, classes);
                w.save(model, name);
            });
            EXPECT_FALSE(run.Completed) << "the save reported success";
            EXPECT_TRUE(run.Raised) << run.Message.toStdString();
            EXPECT_TRUE(run.Message.contains(name)) << run.Message.toStdString();
            EXPECT_TRUE(run.Message.contains(FileTooLargeReason())) << run.Message.toStdString();
            EXPECT_EQ(contentOf(name), QByteArray("old model"));
            // Hidden files are listed too, so a partial or temporary file left behind by the
            // failed save fails the test even if its name starts with a dot.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"model.dat"});
        }
    }
}
