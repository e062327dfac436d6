/*
 * Gives the manager tests their common ground: a manager whose dictionary is a map in memory, and
 * a fixture that opens it on a new Firebird database in a temporary folder. The manager finds the
 * database through an alias in the connection file, so WriteIni has to run before a manager is
 * opened. The remaining helpers turn rows, logs, scripts and exceptions into text that can be
 * compared.
 */
#pragma once

#include "DCVDbManagerFireDAC.h"
#include "Exceptions.h"
#include "FieldDefs.h"
#include "IndexDefs.h"
#include "StringList.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <utility>

// A table as the test's dictionary defines it.
struct TTestTable
{
    struct Field
    {
        Field() = default;
        // Precision comes last, after the default, so that a braced list can give a default
        // without naming a precision.
        Field(QString name, TFieldType type, int size = 0, bool required = false, QString defaultValue = {},
              int precision = 0)
            : Name(std::move(name)), Type(type), Size(size), Required(required), Default(std::move(defaultValue)),
              Precision(precision)
        {
        }
        QString Name;
        TFieldType Type = TFieldType::ftUnknown;
        int Size = 0;
        bool Required = false;
        QString Default;
        int Precision = 0;
    };
    struct Index
    {
        QString Name, Fields;
        TIndexOptions Options;
    };
    QList<Field> Fields;
    QList<Index> Indexes;
};

// A manager whose dictionary is a map of tables filled by the test.
class TTestDbManager : public TdmCVDBManagerFireDAC
{
public:
    explicit TTestDbManager(TComponent* owner = nullptr) : TdmCVDBManagerFireDAC(owner) {}
    // Keys must be upper case. Lookups convert the requested name but not the keys, so a table
    // stored as "Items" would never be found.
    QMap<QString, TTestTable> Tables;
    QStringList Views;

    bool IsPhysicalTable(const QString& name, TDictTable*) override { return Tables.contains(name.toUpper()); }
    bool IsDictionaryView(const QString& name) override { return Views.contains(name, Qt::CaseInsensitive); }
    bool IsDictionaryStoredProc(const QString&) override { return false; }
    void LoadTableDefinition(const QString&, const QString& physicalName, TFieldDefs& fieldDefs, TIndexDefs& indexDefs,
                             TStrings& defaults, bool, bool, bool) override
    {
        // A name that is not in the map yields an empty table, and so no fields and no indexes,
        // rather than an error.
        const TTestTable t = Tables.value(physicalName.toUpper());
        for (const auto& f : t.Fields) {
            fieldDefs.Add(f.Name, f.Type, f.Size, f.Required);
            // Add takes no precision, so it is set on the field just appended, which is the last
            // one.
            fieldDefs.Items(fieldDefs.Count() - 1)->SetPrecision(f.Precision);
            // Added even when empty, to keep the defaults in step with the fields.
            defaults.Add(f.Default);
        }
        for (const auto& i : t.Indexes)
            indexDefs.Add(i.Name, i.Fields, i.Options);
    }
};

// An embedded Firebird database in a temporary folder reached through an
// alias of the folder's connection-definition file.
class DbManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        // CreateDatabase=Yes has the file created on connecting. Each test has its own folder, so
        // each starts with an empty database.
        WriteIni(QStringLiteral("[TEST]\nDriverID=FB\nDatabase=%1\nCreateDatabase=Yes\nUser_Name=SYSDBA\n")
                     .arg(FDir.filePath(QStringLiteral("t.fdb"))));
        FManager = NewManager();
    }
    void TearDown() override
    {
        FManager.reset();
    }
    void WriteIni(const QString& text)
    {
        QFile f(FDir.filePath(QStringLiteral("FDconnections.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // With open set to false the manager knows its connection file but is not connected. The
    // values OpenDB returns through its arguments are not used here.
    std::unique_ptr<TTestDbManager> NewManager(bool open = true)
    {
        auto m = std::make_unique<TTestDbManager>();
        m->SetDictionaryParams(FDir.path() + u'/', QStringLiteral("FDconnections.ini"), nullptr);
        if (open) {
            bool xml = false, alter = false;
            QString company;
            m->OpenDB(QStringLiteral("TEST"), xml, alter, company);
        }
        return m;
    }
    void Exec(const QString& sql) { FManager->SQLMetaData->ExecSQL(sql); }
    QString Scalar(const QString& sql)
    {
        const TFDResultSet rs = FManager->SQLMetaData->Execute(sql, {});
        // No row and a NULL both give an empty string, so a test that must tell them apart should
        // use Rows.
        return rs.Rows.empty() || rs.Rows[0][0].IsNull() ? QString() : rs.Rows[0][0].Value.ToString();
    }
    QStringList Rows(const QString& sql)
    {
        QStringList out;
        const TFDResultSet rs = FManager->SQLMetaData->Execute(sql, {});
        for (const auto& row : rs.Rows) {
            QStringList cells;
            // A row becomes one string, such as "2|B|<null>|3|<null>", in which NULL differs from
            // an empty text.
            for (const auto& v : row)
                cells << (v.IsNull() ? QStringLiteral("<null>") : v.Value.ToString());
            out << cells.join(u'|');
        }
        return out;
    }
    QString Log() const { return FManager->LogResult().Text(); }
    QString Script() const { return FManager->SQLScript().Text(); }
    // Verifies one table afresh and gives the log lines it wrote.
    QString VerifyLog(const QString& table)
    {
        // Clearing the results keeps earlier lines out of the returned log, and invalidating the
        // schema makes the check see changes made through Exec.
        FManager->ClearResults();
        FManager->InvalidateSchema();
        FManager->VerifyTableStructure(table, table, false, false, false);
        return Log();
    }

    // Declared before FManager and so destroyed after it: the connection is gone by the time the
    // folder is removed.
    QTemporaryDir FDir;
    std::unique_ptr<TTestDbManager> FManager;
};

// Only exceptions derived from Exception are turned into text; another type passes through to the
// test. The fixed text at the end makes a comparison fail when nothing was thrown.
inline QString ExceptionMessage(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(no exception)");
}

// Compares a text with an expected file of tests/data/src/DBStructure;
// TAVORIN_WRITE_EXPECTED writes the file instead.
inline void CompareWithExpected(const QString& name, const QString& actual)
{
    const QString path = TestDataDir() + QStringLiteral("/src/DBStructure/") + name;
    // In writing mode nothing is compared, so a run with the variable set says nothing about
    // whether the text is right.
    if (qEnvironmentVariableIsSet("TAVORIN_WRITE_EXPECTED")) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(actual.toUtf8());
        return;
    }
    QFile f(path);
    // A missing expected file is a failure that names its path. ASSERT returns from this function
    // only, so the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(actual.toStdString(), QString::fromUtf8(f.readAll()).toStdString()) << path.toStdString();
}
