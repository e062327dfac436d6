#pragma once

// The workspace over a copy of the sample dictionary in a temporary folder,
// with the settings the model reads put back after each test.

#include "DTavorin.h"

#include "DictModel.h"
#include "ExtDictRegistration.h"
#include "GryGlobal.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PzMultiLanguage.h"
#include "PzPersaPresentation.h"
#include "PzPersaXML.h"
#include "StringList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// Copies a folder tree; false when a file cannot be copied.
inline bool CopyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else if (!QFile::copy(path, target))
            return false;
    }
    return true;
}

inline QByteArray FileBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below `folder` with its bytes, by relative path.
inline QMap<QString, QByteArray> FolderSnapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), FileBytes(path));
    }
    return files;
}

class WorkspaceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        PersaPersistenceStartup();
        PersaRegisterClasses({&TPzPersaObject::ClassInfo()});
        RegisterDictModelPersistentClasses();
        RegisterExtDictPersistentClasses();
    }
    static void TearDownTestSuite() { PersaPersistenceShutdown(); }

    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        PersaCreateObjectNotifiers();
        SetCurrentLanguage(TAppLanguage::mlEnglish);
        savedGui = GUILanguages;
        savedData = DataLanguages;
        root = temp.path() + QStringLiteral("/Orders/");
        if (CopySample())
            ASSERT_TRUE(CopyTree(QStringLiteral(TAVORIN_SAMPLES "/Orders"), root));
        else
            QDir().mkpath(root);
        dm = CreateDataModule<TdmTavorin>(nullptr);
    }
    void TearDown() override
    {
        delete dm;
        dm = nullptr;
        PersaFreeObjectNotifiers();
        ::DictionaryDir.clear();
        GUILanguages = savedGui;
        DataLanguages = savedData;
        ClassImportViewPrefix.clear();
        SpacedFieldDescription = false;
        SetCurrentLanguage(TAppLanguage::mlItalian);
    }

    virtual bool CopySample() const { return true; }

    // The sample opened as the main window opens a folder.
    void openSample()
    {
        dm->SetDictionaryDir(root);
        dm->OpenXMLRepository(root);
    }
    // Every record of the data set, by the field's text, joined with ",".
    static QString column(TDataSet* dataSet, const char* fieldName)
    {
        QStringList values;
        const TBookmark mark = dataSet->Bookmark();
        dataSet->First();
        while (!dataSet->Eof()) {
            values << dataSet->FieldByName(QString::fromLatin1(fieldName))->AsString();
            dataSet->Next();
        }
        if (!mark.isEmpty() && dataSet->BookmarkValid(mark))
            dataSet->GotoBookmark(mark);
        return values.join(u',');
    }
    // The records the data set shows (its filter applied).
    static int visible(TDataSet* dataSet)
    {
        int count = 0;
        dataSet->First();
        while (!dataSet->Eof()) {
            ++count;
            dataSet->Next();
        }
        return count;
    }
    bool locateModule(const QString& name)
    {
        return dm->tbModels->Locate(QStringLiteral("ModName"), Variant(name), {TLocateOption::loCaseInsensitive});
    }
    bool locateTable(const QString& lgName)
    {
        return dm->tbTables->Locate(QStringLiteral("TabLgName"), Variant(lgName), {TLocateOption::loCaseInsensitive});
    }
    QStringList filesIn(const QString& folder) const
    {
        return QDir(root + folder).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir temp;
    QString root, savedGui, savedData;
    TdmTavorin* dm = nullptr;
};

// Expects `body` to raise E whose message contains every part.
// The lines a generation run reported, without the lines that close its
// log: the files written under their folders and the line of counts, or
// that nothing was written (in either language).
inline QStringList ReportedLogLines(const TStringList* log)
{
    QStringList lines;
    for (int i = 0; i < log->Count(); ++i) {
        const QString line = log->Strings(i);
        if (line.startsWith(QStringLiteral("  ")) || line.startsWith(QStringLiteral("In the folder \"")) ||
            line.startsWith(QStringLiteral("Nella cartella \"")))
            continue;
        if (i == log->Count() - 1 &&
            (line.contains(QStringLiteral(" files written for ")) || line.contains(QStringLiteral(" file scritti per ")) ||
             line == QStringLiteral("No file was written.") || line == QStringLiteral("Nessun file scritto.")))
            continue;
        lines << line;
    }
    return lines;
}

template <class E, class F>
void ExpectRaisesWith(F&& body, std::initializer_list<QString> parts)
{
    try {
        body();
        ADD_FAILURE() << "nothing raised";
    } catch (const E& e) {
        for (const QString& part : parts)
            EXPECT_TRUE(e.Message().contains(part)) << e.Message().toStdString() << " lacks " << part.toStdString();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "other exception: " << e.what();
    }
}
