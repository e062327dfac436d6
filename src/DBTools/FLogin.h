#pragma once

#include "fmTrxBase.h"

#include <QString>

class TButton;
class TCheckBox;
class TFDConnection;
class TGroupBox;
class TPzXEdit;
class TStrings;

// Asks for the user name and password of a database connection while it
// opens. Installed as the login event of the database tools' connections.
class TfmLoginDB : public TfmTrxBase
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmLoginDB(TComponent* owner);

    // The login event: fills the edits from `params`, asks, and writes the
    // answer back into `params` and into the connection's own parameters
    // (kept in memory only, for its reconnections). Anything but OK raises
    // EAbort. `connection` must be a TPzFDConnection.
    void FireDACLogin(TFDConnection* connection, TStrings& params);

    // Windows authentication ticked: the password is emptied and disabled.
    void cbUseWindowsAuthClick(TObject* sender);
    void FormShow(TObject* sender);

    TGroupBox* gbDB;
    TPzXEdit* edUserName;
    TPzXEdit* edPassword;
    TCheckBox* cbUseWindowsAuth;
    TButton* btOK;
    TButton* btCancel;
};

// The login dialog of the program, made by program start; nullptr before.
extern TfmLoginDB* fmLoginDB;

// Registers the classes of the database windows and sets the database
// manager class the structure window creates.
void RegisterDBToolsClasses();
