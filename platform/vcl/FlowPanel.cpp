/*
 * Flows a panel's visible children into rows and, when asked, fits the panel's height to those
 * rows. The setters store a value and ask for a realignment; AlignControls then does all the
 * placing and, as its last step, the resizing.
 */
#include "FlowPanel.h"

#include "Reflection.h"

const TClassInfo& TFlowPanel::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TFlowPanel>("TFlowPanel")
                                     .Parent<TCustomPanel>()
                                     .Factory<TComponent*>()
                                     .Property("AutoSize", &TFlowPanel::AutoSize, &TFlowPanel::SetAutoSize)
                                     .Default(false)
                                     .Property("ControlMargin", &TFlowPanel::ControlMargin,
                                               &TFlowPanel::SetControlMargin)
                                     .Default(0));
    return info;
}

TFlowPanel::TFlowPanel(TComponent* owner) : TCustomPanel(owner) {}

void TFlowPanel::SetAutoSize(bool value)
{
    FAutoSize = value;
    Realign();
}

void TFlowPanel::SetControlMargin(int value)
{
    // A negative margin becomes 0, so neighbours never overlap.
    FControlMargin = std::max(0, value);
    Realign();
}

void TFlowPanel::AlignControls(QRect rect)
{
    const int m = FControlMargin;
    int x = rect.left();
    int y = rect.top();
    int rowHeight = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->Visible())
            continue;
        const int w = c->Width();
        const int h = c->Height();
        // The first test keeps a child wider than the panel from leaving an empty row above it.
        // With width 100 and margin 5, two children 40 wide fill a row exactly (50 + 50), and a
        // third wraps.
        if (x > rect.left() && x + w + 2 * m > rect.left() + rect.width()) {
            x = rect.left();
            y += rowHeight;
            rowHeight = 0;
        }
        c->SetBounds(x + m, y + m, w, h);
        x += w + 2 * m;
        rowHeight = std::max(rowHeight, h + 2 * m);
    }
    if (FAutoSize && !FSizing) {
        // The height outside the client rectangle is added back, since SetHeight takes the outer
        // height.
        const int frame = Height() - rect.height();
        const int needed = (y - rect.top()) + rowHeight + frame;
        if (needed != Height()) {
            // Setting the height can bring control back here; the flag stops a second resize.
            FSizing = true;
            SetHeight(needed);
            FSizing = false;
        }
    }
}
