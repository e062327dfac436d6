#pragma once

#include "ExtCtrls.h"
#include "HintWindow.h"
#include "StdCtrls.h"

#include <memory>

enum class TPzHintBalloonWindowType { blnInfo, blnError, blnWarning };
TAVORIN_ENUM_NAMES(TPzHintBalloonWindowType, "blnInfo", "blnError", "blnWarning");
enum class TPzHintBalloonWindowPosition {
    blnArrowTopLeft,
    blnArrowTopRight,
    blnArrowBottomLeft,
    blnArrowBottomRight
};
TAVORIN_ENUM_NAMES(TPzHintBalloonWindowPosition, "blnArrowTopLeft", "blnArrowTopRight", "blnArrowBottomLeft",
                   "blnArrowBottomRight");

// A hint window that shows every hint as a balloon: the title is the
// control's bound caption when it has one (the hint is the text), else the
// short part of its hint (the long part is the text). The balloon hides
// itself after 2000 ms; the window itself never shows.
class TPzHintBalloonWindow : public THintWindow
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzHintBalloonWindow(TComponent* owner);
    ~TPzHintBalloonWindow() override;

    void ActivateHint(const QRect& rect, const QString& hint) override;
    void ActivateHintData(const QRect& rect, const QString& hint, TObject* data) override;
    void ShowBalloon(const QPoint& point, const QString& blnTitle, const QString& blnText,
                     TPzHintBalloonWindowType blnType, TPzHintBalloonWindowPosition blnPosition);

    TBalloonHint* Balloon() const { return FBalloon.get(); }
    // The arrow the last balloon asked for.
    TPzHintBalloonWindowPosition LastPosition() const { return FLastPosition; }

private:
    TLabel* lblTitle = nullptr;
    TLabel* lblText = nullptr;
    TPanel* pnlAlign = nullptr;
    TImage* iconBitmap = nullptr;
    std::unique_ptr<TBalloonHint> FBalloon;
    TPzHintBalloonWindowPosition FLastPosition = TPzHintBalloonWindowPosition::blnArrowBottomRight;
};
