#pragma once

#include "PzXCtrls.h"
#include "PzXExtCtrls.h"

#include "ComCtrls.h"
#include "Forms.h"

// Picks a font name from the screen's fonts, each drawn in itself, and a
// height from 8 to 26.
class TfmSelectFont : public TForm
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmSelectFont(TComponent* owner);

    TPzXListBox* lbFonts = nullptr;
    TPzXLabel* lbHeight = nullptr;
    TPzXLabel* lbHeightValue = nullptr;
    TTrackBar* tbHeight = nullptr;
    TPzXPanel* paBottom = nullptr;
    TPzXButton* bbOK = nullptr;
    TPzXButton* bbCancel = nullptr;

    // Draws the item's font name in that font, bold, at the form's size.
    void DrawFontItem(int index, const QRect& rect, TOwnerDrawState state);
};

// True when confirmed: the chosen name (unchanged without a selection) and
// the bar's height, negative when the incoming height was 0 or below.
bool ShowSelectFontDialog(const QString& caption, QString& fontName, int& fontHeight);
