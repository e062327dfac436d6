#pragma once

// The log viewer: the lines an operation collected (the workspace's log,
// or the database manager's result log and script), which the user may
// reload, save, print and filter of warnings.

#include "fmTrxBase.h"

#include <QString>

class TButton;
class TCheckBox;
class TMemo;
class TOpenDialog;
class TPanel;
class TPzAction;
class TPzXActionList;
class TSaveDialog;
class TStringList;

class TfmLogResult : public TfmTrxBase
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmLogResult(TComponent* owner);

    QString DatabaseName;
    QString DefaultDir;
    QString Action;
    // The caller's lines; referenced, never owned or copied.
    TStringList* LogResult = nullptr;

    TMemo* meVerifyResult;
    TPanel* paBottom;
    TButton* bbCarica;
    TButton* bbSave;
    TButton* bbStampa;
    TButton* bbClose;
    TCheckBox* cbWarning;
    TPzXActionList* alLog;
    TPzAction* acCarica;
    TPzAction* acSalva;
    TPzAction* acStampa;
    TPzAction* acEsci;
    TSaveDialog* sdSaveLog;
    TOpenDialog* odLoadLog;

    void FormShow(TObject* sender);
    void cbWarningClick(TObject* sender);
    void acCaricaExecute(TObject* sender);
    void acSalvaExecute(TObject* sender);
    void acStampaExecute(TObject* sender);
    void acEsciExecute(TObject* sender);

    // The folder and file name the save dialog proposes.
    void ProposedSaveName(QString& folder, QString& fileName) const;

private:
    void BindButtons();
    void ShowAllLines();
};

// The log viewer of the program; made on first use when program start has
// not made it.
extern TfmLogResult* fmLogResult;

// Shows `lines` modally; nothing when there is no line. The window caption
// is `action`.
void ShowLogResult(const QString& databaseName, const QString& defaultDir, const QString& action, TStringList* lines);
