/*
 * Shows a month calendar through QCalendarWidget, which holds the selected date; the control keeps
 * no copy and converts on reading and writing. The widget subclass paints day cells with the help
 * of OnDrawDayItem when it is set and hands mouse moves over the days to DaysMouseMove. A user's
 * pick goes from the Qt signals through Change to OnChange. DayRect searches Qt's inner day table
 * for the cell of a date.
 */
#include "CalendarView.h"

#include "Canvas.h"

#include "Reflection.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QTextCharFormat>

// The Qt calendar with the control's day painting and mouse.
class TCalendarViewWidget : public TControlWidget<QCalendarWidget>
{
public:
    explicit TCalendarViewWidget(TCalendarView* control) : TControlWidget<QCalendarWidget>(control), FView(control)
    {
        setGridVisible(false);
        setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        if (QTableView* table = findChild<QTableView*>()) {
            // The days live in the table's viewport, which gets their mouse events in place of the
            // calendar. Without tracking, moves would arrive only while a button is down.
            table->viewport()->setMouseTracking(true);
            table->viewport()->installEventFilter(this);
        }
    }
    QTableView* Table() const { return findChild<QTableView*>(); }

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override
    {
        if (!FView->OnDrawDayItem) {
            QCalendarWidget::paintCell(painter, rect, date);
            return;
        }
        TDrawViewInfoParams params;
        TCanvas canvas(painter);
        // The canvas is local, so a handler must not keep the pointer after it returns. The hook
        // runs before the painting below, so what it draws lies under the highlight and the day
        // number.
        params.Canvas = &canvas;
        params.CellRect = rect;
        params.Date = QDateToDays(date);
        params.Selected = date == selectedDate();
        params.InMonth = date.month() == monthShown();
        params.FontColor = clWindowText;
        GuardedCall([&] { FView->OnDrawDayItem(FView, params); });
        painter->save();
        const QPalette& pal = palette();
        if (params.Selected)
            painter->fillRect(rect, pal.color(QPalette::Highlight));
        // The highlight beats the handler's FontColor, and lying outside the shown month beats
        // both: a selected day of the next month gets the highlight fill with disabled text.
        QColor text = params.Selected ? pal.color(QPalette::HighlightedText) : ColorToQColor(params.FontColor);
        if (!params.InMonth)
            text = pal.color(QPalette::Disabled, QPalette::Text);
        painter->setPen(text);
        painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
        painter->restore();
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::MouseMove) {
            const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
            // DaysMouseMove gets positions in the calendar, not the viewport: with the viewport 40
            // pixels down, a move at (10, 5) is reported as (10, 45). The event still goes on to
            // Qt.
            const QPoint at = static_cast<QWidget*>(watched)->mapTo(this, p);
            GuardedCall([&] { FView->DaysMouseMove(at.x(), at.y()); });
        }
        return QCalendarWidget::eventFilter(watched, e);
    }

private:
    TCalendarView* FView;
};

const TClassInfo& TCalendarView::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TCalendarView>("TCalendarView")
                                     .Parent<TWinControl>()
                                     .Factory<TComponent*>()
                                     .Property("Date", &TCalendarView::Date, &TCalendarView::SetDate)
                                     .Property("FirstDayOfWeek", &TCalendarView::FirstDayOfWeek,
                                               &TCalendarView::SetFirstDayOfWeek)
                                     .Default(TDaysOfWeek::dwSunday)
                                     .Property("OnChange", &TCalendarView::OnChange, &TCalendarView::OnChange));
    return info;
}

TCalendarView::TCalendarView(TComponent* owner)
    : TWinControl(owner, new TCalendarViewWidget(this)), FHeaderFont(std::make_unique<TFont>()),
      FDayOfWeekFont(std::make_unique<TFont>())
{
    SetBoundsInternal(0, 0, 240, 260);
    SetTabStop(true);
    CalendarWidget()->setFocusPolicy(Qt::StrongFocus);
    SetFirstDayOfWeek(TDaysOfWeek::dwSunday);
    FHeaderFont->OnChange = [this](TObject*) { ApplyFonts(); };
    FDayOfWeekFont->OnChange = [this](TObject*) { ApplyFonts(); };
    // Both signals come from the user, whereas selectionChanged would also follow SetDate. A click
    // on the day already selected calls Change again.
    QObject::connect(CalendarWidget(), &QCalendarWidget::clicked, CalendarWidget(),
                     [this](QDate) { GuardedCall([this] { Change(); }); });
    QObject::connect(CalendarWidget(), &QCalendarWidget::activated, CalendarWidget(),
                     [this](QDate) { GuardedCall([this] { Change(); }); });
}

TCalendarView::~TCalendarView() = default;

QCalendarWidget* TCalendarView::CalendarWidget() const
{
    return static_cast<QCalendarWidget*>(Widget());
}

TDateTime TCalendarView::Date() const
{
    return QDateToDays(CalendarWidget()->selectedDate());
}

void TCalendarView::SetDate(TDateTime value)
{
    const QDate date = DaysToQDate(value);
    CalendarWidget()->setSelectedDate(date);
    // Setting the page as well brings the month back when the day was already selected but the
    // user had paged elsewhere.
    CalendarWidget()->setCurrentPage(date.year(), date.month());
}

void TCalendarView::SetFirstDayOfWeek(TDaysOfWeek value)
{
    // The enum runs from Sunday 0 to Saturday 6, so Wednesday is 3 on both sides and Sunday alone
    // needs changing, from 0 to 7.
    FFirstDayOfWeek = value;
    // Qt counts Monday 1 .. Sunday 7.
    const int qtDay = value == TDaysOfWeek::dwSunday ? 7 : int(value);
    CalendarWidget()->setFirstDayOfWeek(Qt::DayOfWeek(qtDay));
}

QRect TCalendarView::DayRect(TDateTime value) const
{
    auto* widget = static_cast<TCalendarViewWidget*>(CalendarWidget());
    QTableView* table = widget->Table();
    if (!table || !table->model())
        return QRect();
    const QDate date = DaysToQDate(value);
    QAbstractItemModel* model = table->model();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            if (model->data(index, Qt::DisplayRole).toInt() != date.day())
                continue;
            // A day number appears at most twice: keep the cell of the shown month.
            const bool early = row < 2 && date.day() > 20;
            // A 28 in row 1 is the tail of the month before (early), a 3 in row 5 the start of the
            // next (late); both are skipped. A date whose month is not the shown one matches no
            // cell, even if its number stands there.
            const bool late = row > 3 && date.day() < 15;
            if (date.month() != widget->monthShown() || early || late)
                continue;
            // visualRect is relative to the viewport, so the corner is moved into the calendar's
            // coordinates.
            const QRect cell = table->visualRect(index);
            return QRect(table->viewport()->mapTo(widget, cell.topLeft()), cell.size());
        }
    return QRect();
}

void TCalendarView::DaysMouseMove(int, int) {}

void TCalendarView::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCalendarView::FontChanged()
{
    TWinControl::FontChanged();
    ApplyFonts();
}

void TCalendarView::ApplyFonts()
{
    QTextCharFormat header;
    header.setFont(FDayOfWeekFont->ToQFont());
    CalendarWidget()->setHeaderTextFormat(header);
    // The title's font is set on Qt's navigation bar, found by its object name; if there is no
    // such child, the title stays as it is.
    if (QWidget* nav = CalendarWidget()->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar")))
        nav->setFont(FHeaderFont->ToQFont());
}
