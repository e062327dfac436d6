#pragma once

#include "ZoppoConfig.h"
#include "ZoppoMetadataDataView.h"
#include "ZoppoMetadataViews.h"

#include "FileUtils.h"
#include "FormatSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A copy of the views project fixture (models, views, layouts) as the
// application home of its own test; the process-wide home, labels and
// configuration are put back afterwards.
class ZoppoViewsProject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedHome = TZConfig::GetAppHomePath();
        home = IncludeTrailingPathDelimiter(dir.path());
        const QString source = QStringLiteral(TAVORIN_TEST_DATA "/zoppo/views/");
        QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = home + file.mid(source.size());
            ASSERT_TRUE(QDir().mkpath(ExtractFileDir(target)));
            ASSERT_TRUE(QFile::copy(file, target)) << target.toStdString();
        }
        TZConfig::SetAppHomePath(home);
    }
    void TearDown() override
    {
        TZConfig::DestroyInstance();
        TZConfig::SetAppHomePath(savedHome);
        TZConfig::SetUseAltLabels(false);
    }

    // Written before the views catalog is first opened, or followed by Refresh.
    void write(const QString& relative, const QByteArray& bytes)
    {
        const QString path = home + QStringLiteral("Metadata/") + relative;
        ASSERT_TRUE(QDir().mkpath(ExtractFileDir(path)));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    TZViews* views() { return TZConfig::Instance()->Views(); }
    TZDataView* dataView(const char* name)
    {
        return As<TZDataView>(views()->ViewByName(QString::fromLatin1(name)));
    }

    QTemporaryDir dir;
    QString home;
    QString savedHome;
    ScopedFormatSettings formatGuard{FormatSettings};
};
