// The exporters on a device that refuses the bytes past a limit: the file
// there was keeps its bytes and the failure is raised naming the file.

#include "PzExport.h"
#include "PzExportExcel.h"

#include "ClientDataSet.h"
#include "Exceptions.h"
#include "FileSizeLimit.h"
#include "FileUtils.h"
#include "Fields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QByteArray contentOf(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// `rows` rows of a code and a varied text, about 30 bytes a row as text.
std::unique_ptr<TClientDataSet> Rows(int rows)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs().Add(QStringLiteral("CODE"), TFieldType::ftInteger);
    ds->FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 40);
    ds->CreateDataSet();
    for (int i = 0; i < rows; ++i) {
        ds->Append();
        ds->Fields()[0]->SetAsInteger(i);
        ds->Fields()[1]->SetAsString(QStringLiteral("name %1 %2").arg(i * 7919 % 100003).arg(i * 31 % 997));
        ds->Post();
    }
    ds->First();
    return ds;
}

struct ExporterCase
{
    const char* what;
    const char* fileName;
    std::function<std::unique_ptr<TPzDataSetToCustomExport>()> make;
    // The spreadsheet library writes its temporary files itself and does not
    // say why they came out short: the workbook is found incomplete instead.
    bool libraryWrites = false;
};

const ExporterCase exporters[] = {
    {"csv", "out.csv", [] { return std::make_unique<TPzDatasetToCSV>(); }},
    {"text", "out.txt", [] { return std::make_unique<TPzDatasetToText>(); }},
    {"xml elements", "out.xml", [] { return std::make_unique<TPzDatasetToXML>(); }},
    {"xml packet", "packet.xml",
     [] {
         auto xml = std::make_unique<TPzDatasetToXML>();
         xml->SetAsClientDataSet(true);
         return xml;
     }},
    {"new workbook", "out.xlsx", [] { return std::make_unique<TPzDatasetToExcel>(); }, true},
    {"sheet added to a workbook", "book.xlsx",
     [] {
         auto excel = std::make_unique<TPzDatasetToExcel>();
         excel->SetReplaceOutputfile(false);
         excel->SetExcelSheetName(QStringLiteral("Second"));
         return excel;
     }},
};

void Export(const ExporterCase& c, const QString& fileName, int rows)
{
    auto ds = Rows(rows);
    auto exporter = c.make();
    exporter->SetDataset(ds.get());
    exporter->ExportFile(fileName, nullptr);
}

} // namespace

TEST(NoSilentLossExport, AFullDeviceKeepsTheOldFileAndRaisesNamingIt)
{
    // About 3 KB and 30 KB of text.
    for (const int rows : {100, 1000}) {
        for (const ExporterCase& c : exporters) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(rows) + " rows");
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString name = dir.filePath(QString::fromLatin1(c.fileName));
            // The old file: a small export of the same kind (a workbook for
            // the sheet to be added to).
            {
                auto ds = Rows(2);
                auto first = c.make();
                if (auto* excel = dynamic_cast<TPzDatasetToExcel*>(first.get())) {
                    excel->SetReplaceOutputfile(true);
                    excel->SetExcelSheetName(QStringLiteral("Foglio1"));
                }
                first->SetDataset(ds.get());
                first->ExportFile(name, nullptr);
            }
            const QByteArray old = contentOf(name);
            ASSERT_FALSE(old.isEmpty());
            // The size of the new file with room enough, measured on a copy.
            const QString copy = dir.filePath(QStringLiteral("copy/") + QString::fromLatin1(c.fileName));
            ASSERT_TRUE(QDir().mkpath(ExtractFileDir(copy)));
            ASSERT_TRUE(QFile::copy(name, copy));
            Export(c, copy, rows);
            const qint64 size = QFileInfo(copy).size();
            ASSERT_GT(size, old.size());

            const TLimitedRun run = RunWithFileSizeLimit(rlim_t(size / 3), [&] { Export(c, name, rows); });

            EXPECT_FALSE(run.Completed) << "the export reported success";
            EXPECT_TRUE(run.Raised) << run.Message.toStdString();
            EXPECT_TRUE(run.Message.contains(name)) << run.Message.toStdString();
            EXPECT_TRUE(run.Message.contains(FileTooLargeReason())
                        || (c.libraryWrites && run.Message.contains("the workbook came out incomplete")))
                << run.Message.toStdString();
            EXPECT_EQ(contentOf(name), old);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList{QString::fromLatin1(c.fileName)});
        }
    }
}
