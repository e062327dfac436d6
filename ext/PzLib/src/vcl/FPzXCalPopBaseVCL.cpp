/*
 * Places a borderless pop-up at an edit and dismisses it when the user clicks elsewhere. ShowBelow
 * feeds the edit's screen rectangle and work area to PlacePopUp and shows the form there without
 * activating it. A window that was never active gets no deactivation of its own, so an
 * application-wide event filter raises OnDeactivate instead.
 */
#include "FPzXCalPopBaseVCL.h"

#include "StdCtrls.h"

#include "Reflection.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <cmath>

QPoint PlacePopUp(const QRect& editRect, int popupHeight, double scale, const QRect& workArea)
{
    const int top = editRect.top();
    const double h = popupHeight * scale;
    int y;
    // QRect::bottom() is the last row inside, hence the + 1. With the edit's top at 900, a height
    // of 152 and a bottom of 1039, 1052 exceeds 1040 and the pop-up opens at 748.
    if (top + h > workArea.bottom() + 1)
        y = int(std::lround(top - h));
    else if (top < workArea.top())
        y = workArea.top();
    else
        y = top + editRect.height();
    return QPoint(editRect.left(), y);
}

QRect EditScreenRect(const TCustomEdit* edit)
{
    const QWidget* w = edit->Widget();
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

QRect EditWorkArea(const TCustomEdit* edit)
{
    QScreen* screen = edit->Widget()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// A press anywhere outside the pop-up deactivates it.
class TfmCalPopBase::TOutsideClickWatcher : public QObject
{
public:
    explicit TOutsideClickWatcher(TfmCalPopBase* form) : FForm(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress && FForm->Visible()) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window() != FForm->Widget()) {
                TfmCalPopBase* form = FForm;
                GuardedCall([form] {
                    if (form->OnDeactivate)
                        form->OnDeactivate(form);
                });
            }
        }
        // The press is not consumed, so the control under the mouse still receives it.
        return false;
    }

private:
    TfmCalPopBase* FForm;
};

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfmCalPopBase, TForm)

TfmCalPopBase::TfmCalPopBase(TComponent* owner) : TForm(owner)
{
    SetBorderStyle(TFormBorderStyle::bsNone);
    SetBorderIcons(TBorderIcons{});
    SetCaption(QStringLiteral(" "));
    SetColor(clWhite);
    SetKeyPreview(true);
    Font()->SetName(QStringLiteral("Segoe UI"));
    Font()->SetHeight(-11);
    SetClientWidth(181);
    SetClientHeight(130);
    SetBounds(343, 212, Width(), Height());
    Widget()->setWindowFlag(Qt::Tool, true);
    FWatcher = new TOutsideClickWatcher(this);
    qApp->installEventFilter(FWatcher);
}

TfmCalPopBase::~TfmCalPopBase()
{
    qApp->removeEventFilter(FWatcher);
    delete FWatcher;
}

void TfmCalPopBase::ShowBelow(const TCustomEdit* edit, double scale)
{
    // The pop-up's present height decides the place, so its size must be final before this call.
    const QPoint at = PlacePopUp(EditScreenRect(edit), Height(), scale, EditWorkArea(edit));
    SetBounds(at.x(), at.y(), Width(), Height());
    ShowWithoutActivation();
}
