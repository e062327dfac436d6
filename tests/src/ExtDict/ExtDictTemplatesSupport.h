/*
 * Extends the base fixture by swapping its generated files for a copied dictionary. SetUp closes
 * the store, empties and refills root, points the program folder and dictionary path at the
 * temporary folders, then reopens the store. TearDown clears both settings before the base class
 * cleans up. The helpers read expected results and get or create objects through the open
 * connector.
 */
#pragma once

// The external dictionary of tests/data/extdict copied into a temporary
// folder and opened there, with the SQL templates of
// tests/data/extdict-templates installed in a "Templates" folder beside a
// program folder of its own.

#include "ExtDictTestSupport.h"

#include "BvDictStoredProc.h"
#include "PzWin32.h"
#include "TestEnvironment.h"

#include <QDirIterator>

class ExtDictWithTemplates : public ExtDictTest
{
protected:
    void SetUp() override
    {
        ExtDictTest::SetUp();
        // The base SetUp has already opened a store on root, so it is closed before the folder is
        // deleted under it.
        closeStore();
        ASSERT_TRUE(QDir(root).removeRecursively());
        const QString fixture = TestDataDir() + QStringLiteral("/extdict/");
        QDirIterator it(fixture, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Cutting off the fixture folder, final slash included, leaves a relative name that
            // writeFile recreates under root with its subfolders.
            const QString name = it.next().mid(fixture.size());
            writeFile(name, bytesOf(fixture + name));
        }
        // Only the templates themselves, not the expected results beside them.
        templates = temp.path() + QStringLiteral("/Templates/");
        QDir().mkpath(templates);
        const QString source = templatesData();
        for (const QString& name : QDir(source).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(source + name, templates + name)) << name.toStdString();
        QDir().mkpath(temp.path() + QStringLiteral("/bin"));
        SetExtDictProgramFolder(temp.path() + QStringLiteral("/bin/"));
        SetDictionaryPath(root);
        openStore();
    }
    void TearDown() override
    {
        SetExtDictProgramFolder(QString());
        SetDictionaryPath(QString());
        ExtDictTest::TearDown();
    }

    static QString templatesData() { return TestDataDir() + QStringLiteral("/extdict-templates/"); }
    static QByteArray expected(const QString& name)
    {
        const QString file = templatesData() + QStringLiteral("expected/") + name;
        // ASSERT_TRUE needs a void function, so a missing file is recorded here and empty bytes
        // are returned.
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        return bytesOf(file);
    }

    TPersaObjectPtr<TBvDictTable> table(const QString& name)
    {
        return TPersaObjectPtr<TBvDictTable>(
            TBvDictTable::Retrieve(name, false, false, connector.get()));
    }
    TPersaObjectPtr<TBvDictStoredProc> newProc()
    {
        return TPersaObjectPtr<TBvDictStoredProc>(
            TPersaObject::Create<TBvDictStoredProc>(connector.get()));
    }

    QString templates;
};
