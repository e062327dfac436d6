// The program as the window test runs it: the same start routine on the
// folder given as the first argument, in the en_US locale (two-digit years),
// with a look at the running program once its first action update is done.
// What it sees goes, one "key=value" a line, to the file named by the
// environment variable TAVORIN_PROBE_REPORT.

#include "TavorinStart.h"

#include "DCVDbManagerFireDAC.h"
#include "DTavorin.h"
#include "PzPersaPresentation.h"
#include "FDBStructureNv.h"
#include "FGryphelNv.h"
#include "FLogResult.h"
#include "FLogin.h"
#include "FProgressForm.h"

#include "DataSet.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "Fields.h"
#include "FormatSettings.h"
#include "Forms.h"
#include "StyledButton.h"
#include "Styles.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <cstdio>

namespace {

QStringList report;

void Put(const char* key, const QString& value)
{
    report << QString::fromLatin1(key) + u'=' + value;
}

QString Flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

void LookAtTheRunningProgram()
{
    Application->UpdateActions();
    Put("caption", fmGryphelNv ? fmGryphelNv->Caption() : QString());
    Put("title", Application->Title());
    Put("mainform", Flag(fmGryphelNv && Application->MainForm() == fmGryphelNv));
    QStringList order;
    for (int i = 0; i < Application->ComponentCount(); ++i)
        order << Application->Components(i)->ClassName();
    Put("created", order.join(u','));
    Put("globals", Flag(dmTavorin && fmLogResult && fmProgressForm && fmLoginDB));
    Put("selectmodule", Flag(dmTavorin && dmTavorin->OnSelectModule != nullptr));
    Put("dbmanager", DBManagerClass() ? DBManagerClass()->Name() : QString());
    Put("updatedelay", QString::number(Application->ActionUpdateDelay()));
    Put("version", QStringLiteral("%1.%2").arg(Application->AppVersionMajor()).arg(Application->AppVersionMinor()));
    Put("helpfile", Application->HelpFile());
    Put("shortdate", FormatSettings.ShortDateFormat);
    Put("buttons", QStringLiteral("%1,%2,%3")
                       .arg(int(TStyledButton::DefaultDrawType() == TStyledButtonDrawType::btRounded))
                       .arg(TStyledButton::DefaultRadius())
                       .arg(int(TStyledButton::DefaultCursor() == crHandPoint)));
    Put("style", TStyleManager::ActiveStyleName());
    QStringList tables;
    if (dmTavorin && dmTavorin->tbTables->Active()) {
        // Every module's tables: the module filter is lifted for the count.
        const bool filtered = dmTavorin->ModuleFilterEnabled();
        dmTavorin->SetModuleFilterEnabled(false);
        TDataSet* set = dmTavorin->tbTables;
        set->First();
        while (!set->Eof()) {
            tables << set->FieldByName(QStringLiteral("TabLgName"))->AsString().toUpper();
            set->Next();
        }
        dmTavorin->SetModuleFilterEnabled(filtered);
    }
    tables.sort();
    Put("tables", tables.join(u','));
    QStringList dialogs;
    for (const TMessageDialogRequest& request : TDialogTestHook::Recorded())
        dialogs << request.Text;
    Put("dialogs", dialogs.join(QStringLiteral(" | ")));
    TDialogTestHook::Reset();
    // Whatever closing asks is answered and not counted.
    TDialogTestHook::QueueAnswers({mrYes, mrYes, mrYes, mrYes});
    if (fmGryphelNv)
        fmGryphelNv->Close();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A dialog during the start is answered (and recorded) instead of
    // waiting for a user that is not there.
    TDialogTestHook::QueueAnswers({mrCancel, mrCancel, mrCancel, mrCancel});
    QTimer::singleShot(0, &app, LookAtTheRunningProgram);
    int code = 1;
    try {
        code = TavorinStart(QLocale(QStringLiteral("en_US")));
    } catch (const Exception& e) {
        Put("error", e.Message());
    }
    Put("exit", QString::number(code));
    QFile out(qEnvironmentVariable("TAVORIN_PROBE_REPORT"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "probe: cannot write the report\n");
        return 2;
    }
    out.write((report.join(u'\n') + u'\n').toUtf8());
    return code;
}
