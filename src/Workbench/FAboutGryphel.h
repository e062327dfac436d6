#pragma once

#include "FPzXAboutVCL.h"

// The workbench's about box: the common about form with the program's own
// picture, not transparent.
class TfmAboutTavorin : public TfmPzAbout
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmAboutTavorin(TComponent* owner);

    void FormCreate(TObject* sender);
};

// Shows the about box with the program's version numbers.
void ShowTavorinAbout(int helpContext = 0);
