#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <stdexcept>

// An embedded Firebird database in a temporary folder, for tests that must run
// SQL on the real engine. Created empty (UTF8, page size 8192) on
// construction, dropped on destruction. Values come back as text: exact
// decimals as written by the engine ("1234567890123.4567"), dates as
// "yyyy-MM-dd", times as "hh:mm:ss.zzzz", time stamps as both joined by a
// blank, Booleans as "TRUE"/"FALSE", text BLOBs decoded as UTF-8; a null
// value is a null QString.
class FbTestDatabase
{
public:
    struct Error : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    FbTestDatabase();
    ~FbTestDatabase();
    FbTestDatabase(const FbTestDatabase&) = delete;
    FbTestDatabase& operator=(const FbTestDatabase&) = delete;

    // The database file, usable as an embedded connection name.
    QString Path() const { return FPath; }

    // Runs one statement in a transaction of its own and commits it.
    // Raises Error with the engine's message when the statement fails.
    void Execute(const QString& sql);
    // Runs a query and returns its rows. `params` are bound as text, in
    // order, to the statement's "?" markers (a null QString binds NULL).
    QVector<QStringList> Query(const QString& sql, const QStringList& params = {});
    // The first column of the first row, or a null QString when there is none.
    QString Scalar(const QString& sql);

private:
    QTemporaryDir FDir;
    QString FPath;
    unsigned FDb = 0; // isc_db_handle
};
