#pragma once

#include "ProgressBar.h"

// A progress bar that can run as a marquee and take colours of its own.
class TPzExProgressBar : public TProgressBar
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzExProgressBar(TComponent* owner);

    int MarqueeDelay() const { return FDelay; }
    // A value equal to the current one or <= 0 is ignored.
    void SetMarqueeDelay(int value);
    bool CanMarquee() const { return FCanMarquee; }
    void SetCanMarquee(bool value);
    bool Marquee() const { return FMarquee; }
    // True switches CanMarquee on and starts the moving bar.
    void SetMarquee(bool value);
    // How often the bar was built again for a change of CanMarquee.
    int RecreateCount() const { return FRecreateCount; }

    // The bar's colour (a platform colour; clDefault for the style's).
    void SetColor(TColor value) override;
    void SetBackgroundColor(TColor value) { TProgressBar::SetBackgroundColor(value); }

private:
    void Recreate();

    int FDelay = 50;
    bool FCanMarquee = false;
    bool FMarquee = false;
    int FRecreateCount = 0;
};
