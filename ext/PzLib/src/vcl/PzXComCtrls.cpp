#include "PzXComCtrls.h"

#include "Reflection.h"

const TClassInfo& TPzXSpinEdit::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzXSpinEdit>("TPzXSpinEdit")
            .Parent<TSpinEdit>()
            .Factory<TComponent*>()
            .Property("IsEmpty", [](const TPzXSpinEdit& c) { return c.IsEmpty(); })
            .Stored(false)
            .Property("BoundCaption", [](const TPzXSpinEdit& c) { return c.BoundCaption(); },
                      [](TPzXSpinEdit& c, const QString& v) { c.SetBoundCaption(v); })
            .Property("BoundLabel", [](const TPzXSpinEdit& c) { return c.BoundLabel(); })
            .Property("BevelInner", &TPzXSpinEdit::BevelInner, &TPzXSpinEdit::BevelInner)
            .Default(TBevelCut::bvRaised)
            .Property("BevelOuter", &TPzXSpinEdit::BevelOuter, &TPzXSpinEdit::BevelOuter)
            .Default(TBevelCut::bvLowered)
            .Property("BorderStyle", &TPzXSpinEdit::BorderStyle, &TPzXSpinEdit::BorderStyle)
            .Default(TBorderStyle::bsSingle)
            .Property("BevelEdges", &TPzXSpinEdit::BevelEdges, &TPzXSpinEdit::BevelEdges)
            .Property("BevelKind", &TPzXSpinEdit::BevelKind, &TPzXSpinEdit::BevelKind)
            .Default(TBevelKind::bkNone)
            .Property("OriginalColor", [](const TPzXSpinEdit& c) { return c.OriginalColor(); },
                      [](TPzXSpinEdit& c, TColor v) { c.SetOriginalColor(v); })
            .Stored(false));
    return info;
}

TPzXSpinEdit::TPzXSpinEdit(TComponent* owner) : TPzXBoundWinHost(owner), FOriginalColor(Color()) {}

// --- List view ------------------------------------------------------------------

#include "PzXTypes.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QTreeWidget>

class TPzXListView::TEmptySpaceFilter : public QObject
{
public:
    explicit TEmptySpaceFilter(QTreeWidget* tree) : QObject(tree), FTree(tree) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::LeftButton && !FTree->itemAt(me->position().toPoint()))
                return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    QTreeWidget* FTree;
};

const TClassInfo& TPzXListView::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzXListView>("TPzXListView")
            .Parent<TListView>()
            .Factory<TComponent*>()
            .Property("BevelEdges", &TPzXListView::BevelEdges, &TPzXListView::SetBevelEdges)
            .Property("BevelInner", &TPzXListView::BevelInner, &TPzXListView::SetBevelInner)
            .Default(TBevelCut::bvNone)
            .Property("BevelOuter", &TPzXListView::BevelOuter, &TPzXListView::SetBevelOuter)
            .Default(TBevelCut::bvRaised)
            .Property("BorderStyle", &TPzXListView::BorderStyle, &TPzXListView::SetBorderStyle)
            .Default(TBorderStyle::bsNone));
    return info;
}

TPzXListView::TPzXListView(TComponent* owner) : TListView(owner)
{
    FFilter = new TEmptySpaceFilter(TreeWidget());
    TreeWidget()->viewport()->installEventFilter(FFilter);
    SetBorderStyle(TBorderStyle::bsNone);
    FBevelInner = TBevelCut::bvNone;
    FBevelOuter = GetNoBevels() ? TBevelCut::bvNone : TBevelCut::bvRaised;
}

TPzXListView::~TPzXListView() = default;

void TPzXListView::SetBevelInner(TBevelCut value)
{
    FBevelInner = GetNoBevels() && !ComponentState().Contains(TComponentStateFlag::csDesigning) ? TBevelCut::bvNone
                                                                                                 : value;
}

void TPzXListView::SetBevelOuter(TBevelCut value)
{
    FBevelOuter = GetNoBevels() && !ComponentState().Contains(TComponentStateFlag::csDesigning) ? TBevelCut::bvNone
                                                                                                 : value;
}

void TPzXListView::SetBorderStyle(TBorderStyle value)
{
    FBorderStyle = GetNoBorders() && !ComponentState().Contains(TComponentStateFlag::csDesigning)
                       ? TBorderStyle::bsNone
                       : value;
    TreeWidget()->setFrameShape(FBorderStyle == TBorderStyle::bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}
