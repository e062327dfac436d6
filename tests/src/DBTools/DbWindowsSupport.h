/*
 * Shared base for the tests of the database windows: a temporary folder set as the dictionary
 * path, and scripted answers in place of real dialogs. Set-up and tear-down both reset the dialog
 * hook, so no answer passes from one test to another.
 */
#pragma once

#include "Dialogs.h"
#include "Exceptions.h"
#include "PzWin32.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// GoogleTest finds this overload by the argument's type and prints the text itself in failure
// messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// A temporary dictionary folder with a connection-definition file whose
// aliases name embedded Firebird databases of the folder.
class DbWindowsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SetDictionaryPath(Dir.path() + u'/');
        TDialogTestHook::Reset();
    }
    void TearDown() override
    {
        // An answer left over means that an expected dialog did not appear. This has to be read
        // before Reset() clears the queue.
        EXPECT_EQ(TDialogTestHook::PendingAnswers(), 0);
        TDialogTestHook::Reset();
        TCommonDialog::SetTestHook({});
    }
    QString Path(const QString& name) const { return QDir(Dir.path()).filePath(name); }
    QString IniPath() const { return Path(QStringLiteral("FDconnections.ini")); }
    void WriteIni(const QString& text)
    {
        QFile f(IniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    // [ORDERS] with user and password, through the folder macro; [NOPW]
    // without a password; [EMPTY] without parameters.
    void WriteDefaultIni()
    {
        // The password holds a semicolon on purpose, the character that separates parameters
        // elsewhere.
        WriteIni(QStringLiteral("[ORDERS]\r\nDriverID=FB\r\nDatabase={DictionaryPath}\\orders.fdb\r\nCreateDatabase=Yes\r\n"
                                "User_Name=SYSDBA\r\nPassword=Se;cret\r\nBlobStreamFormat=sfXML\r\n"
                                "ODBCAdvanced=Pwd=Hidden;App=Tavorin\r\n"
                                "[NOPW]\r\nDriverID=FB\r\nDatabase=%1\r\nCreateDatabase=Yes\r\nUser_Name=SYSDBA\r\n"
                                "[EMPTY]\r\n")
                     .arg(Path(QStringLiteral("nopw.fdb"))));
    }
    // Returns a fixed text when nothing is thrown, so a comparison with an expected message then
    // fails.
    static QString MessageOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("(no exception)");
    }

    QTemporaryDir Dir;
};
