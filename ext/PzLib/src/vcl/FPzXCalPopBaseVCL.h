#pragma once

#include "Forms.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <functional>

class TFont;
class TCustomEdit;

// Where a pop-up of `popupHeight` (times `scale`) opens for an edit whose
// screen rectangle is `editRect`: below the edit; above it when it would
// pass the work area's bottom; at the work area's top when the edit's top
// lies above it.
QPoint PlacePopUp(const QRect& editRect, int popupHeight, double scale, const QRect& workArea);
// The work area of the screen that shows the edit.
QRect EditWorkArea(const TCustomEdit* edit);
// The edit's rectangle in screen coordinates.
QRect EditScreenRect(const TCustomEdit* edit);

// The borderless form the date and time pop-ups derive from. It is shown
// without being activated; losing activation, or a click outside it, is
// its deactivation.
class TfmCalPopBase : public TForm
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmCalPopBase(TComponent* owner);
    ~TfmCalPopBase() override;

    // Moves the pop-up to the place for the edit and shows it without
    // activating it.
    void ShowBelow(const TCustomEdit* edit, double scale);

private:
    class TOutsideClickWatcher;
    TOutsideClickWatcher* FWatcher = nullptr;
};
