#pragma once

#include "PzXExtCtrls.h"
#include "fmTrxBase.h"

#include "ExtCtrls.h"

// The window shown while a dictionary folder loads: a picture, the
// application title in blue, the version in red and a waiting line.
class TSplashForm : public TfmTrxBase
{
    TAVORIN_CLASS_INFO

public:
    explicit TSplashForm(TComponent* owner);

    TPzXPanel* Panel1 = nullptr;
    TBevel* Bevel1 = nullptr;
    TImage* Image = nullptr;
    TPzXPanel* PzXPanel1 = nullptr;
    TPzXPanel* paVersion = nullptr;
    TPzXPanel* paTitle = nullptr;

    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
};

// The splash picture: the program's own artwork.
QImage SplashPicture();
