#pragma once

#include "PzXCtrls.h"
#include "PzXExtCtrls.h"

#include "Forms.h"

#include "StringList.h"

// A dialog that asks for one of several options, shown as radio buttons in
// one column per started 20 options.
class TfmSelectOption : public TForm
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmSelectOption(TComponent* owner);
    // The dialog for these options in a client area of newWidth x newHeight
    // design pixels; a help context other than 0 shows the Help button.
    TfmSelectOption(TComponent* owner, TFont* newFont, bool resize, TStrings* options, const QString& title,
                    int newWidth, int newHeight, int helpContext, int selectedIndex);

    double ScaleFactor() const { return FScaleFactor; }

    TPzXRadioGroup* rgOptions = nullptr;
    TPzXPanel* paBottom = nullptr;
    TPzXPanel* paButtons = nullptr;
    TPzXButton* bbSelect = nullptr;
    TPzXButton* bbExit = nullptr;
    TPzXPanel* paHelp = nullptr;
    TPzXButton* bbHelp = nullptr;

private:
    void Build();

    double FScaleFactor = 1.0;
};

// The position of the chosen option when the dialog closes with Select,
// else -1. `resize` has no effect: the dialog always fits its options.
int SelectOption(const QString& options, TFont* font, bool resize, const QString& title, int helpContext,
                 int selectedIndex);
