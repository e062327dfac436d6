/*
 * Keeps the marquee settings of a progress bar and turns them into the base class's style and
 * interval. The setters drop a value that changes nothing, and both marquee switches end in
 * Recreate, which alone picks the style.
 */
#include "PzExProgressBar.h"

#include "Reflection.h"

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzExProgressBar, TProgressBar)

TPzExProgressBar::TPzExProgressBar(TComponent* owner) : TProgressBar(owner) {}

void TPzExProgressBar::SetMarqueeDelay(int value)
{
    if (value == FDelay || value <= 0)
        return;
    FDelay = value;
    if (FMarquee)
        SetMarqueeInterval(FDelay);
}

void TPzExProgressBar::SetCanMarquee(bool value)
{
    if (value == FCanMarquee)
        return;
    FCanMarquee = value;
    ++FRecreateCount;
    Recreate();
}

void TPzExProgressBar::SetMarquee(bool value)
{
    if (value == FMarquee)
        return;
    FMarquee = value;
    // FMarquee is already set here, so the Recreate inside SetCanMarquee sees it. The call below
    // covers a stop, or a bar that could already run as a marquee.
    if (value)
        SetCanMarquee(true);
    Recreate();
}

void TPzExProgressBar::Recreate()
{
    // The moving bar needs both the marquee style and the marquee running;
    // it moves one step every MarqueeDelay milliseconds.
    SetMarqueeInterval(FDelay);
    SetStyle(FCanMarquee && FMarquee ? TProgressBarStyle::pbstMarquee : TProgressBarStyle::pbstNormal);
}

void TPzExProgressBar::SetColor(TColor value)
{
    SetBarColor(value);
}
