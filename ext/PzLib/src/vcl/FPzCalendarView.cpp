/*
 * Drops a calendar below a button edit and writes the chosen day, with a time of day in two of the
 * styles, back into the edit or its field. ShowCalendarPopUp makes the form, and InitForm builds,
 * places and fills it. A changed day or Enter leads to AcceptDate, Escape or loss of activation to
 * FormCancel. Both record the outcome in FormResult, 1 for accepted and 2 for cancelled, and close
 * the form; FormClose then writes the value only for 1.
 */
#include "FPzCalendarView.h"

#include "PzLibMessages.h"
#include "PzStrUtils.h"
#include "PzXMask.h"
#include "PzXTypes.h"

#include "DataSet.h"
#include "DateUtils.h"
#include "ExtCtrls.h"
#include "Fields.h"
#include "FormatSettings.h"
#include "Reflection.h"
#include "Strings.h"

#include <QLineEdit>
#include <cmath>

// Only the two button edits are accepted. Any other control, and a null pointer too, fails both
// casts and raises the error with the caller's message.
void CopyButtonEditFont(const TCustomEdit* edit, TFont& font, const QString& message)
{
    if (!dynamic_cast<const TPzXButtonEdit*>(edit) && !dynamic_cast<const TPzXDBButtonEdit*>(edit))
        throw EComponentError(message);
    font.Assign(edit->Font());
}

// The edit must be bound to a field that belongs to a data set. The data set is put into edit
// state if needed, but nothing is posted here, so the change stays pending in the current record.
void WriteMomentToField(TPzXDBButtonEdit* edit, TDateTime value, const QString& text)
{
    TField* field = edit->Field();
    TDataSet* ds = field->DataSet();
    if (ds->State() != TDataSetState::dsEdit && ds->State() != TDataSetState::dsInsert)
        ds->Edit();
    // A date-time field takes the moment itself, which its display format
    // then shows; a text written in that format could not be read back.
    if (dynamic_cast<const TDateTimeField*>(field))
        field->SetAsDateTime(value);
    else
        field->SetAsString(text);
}

// Does nothing for a null, hidden or unfocusable edit. After a successful InitForm the form frees
// itself on closing; if InitForm raises, that close never comes, so the form is deleted here and
// the error passed on.
void ShowCalendarPopUp(TCustomEdit* edit, TButtonEditStyle style)
{
    if (!edit || !edit->CanFocus() || !edit->Visible())
        return;
    auto* popUp = new TfrmCalViewPop(Application);
    try {
        popUp->InitForm(edit, style);
    } catch (...) {
        delete popUp;
        throw;
    }
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfrmCalViewPop, TfmCalPopBase)

TfrmCalViewPop::TfrmCalViewPop(TComponent* owner) : TfmCalPopBase(owner)
{
    SetBounds(343, 212, Width(), Height());
    SetClientHeight(200);
    SetClientWidth(190);
    SetColor(clWhite);
    SetKeyPreview(true);
    SetPixelsPerInch(96);
    OnKeyDown = [this](TObject*, TWord& key, TShiftState shift) { FormKeyDown(key, shift); };
    // Clicking elsewhere counts as cancelling. FormCancel keeps a result that is already set, so a
    // deactivation during an accepted close does not undo the choice.
    OnDeactivate = [this](TObject*) { FormCancel(); };
    OnClose = [this](TObject*, TCloseAction& action) { FormClose(action); };
}

void TfrmCalViewPop::InitForm(TCustomEdit* owner, TButtonEditStyle style)
{
    FDropped = false;
    EditStyle = style;
    EditOwner = owner;
    isGestioneOra = style == TButtonEditStyle::besDateHHMM || style == TButtonEditStyle::besDateHHMMSS;
    CALENDAR_COLOR = GetStyledColor(clWindow);

    TFont font;
    CopyButtonEditFont(owner, font,
                       QStringLiteral("la Funzione TfrmCalPop.GetEditFont non è in grado di restituire un valore valido"));
    // Qt measures in device-independent pixels: the monitor and the font
    // share one resolution.
    FScaleFactor = 1;
    font.SetHeight(int(std::lround(font.Height() / FScaleFactor)));
    Widget()->setMinimumWidth(owner->Width());
    SetFont(&font);

    CV = new TPzCalendarView(this);
    CV->SetParent(this);
    CV->SetBounds(0, 0, 240, 260);
    CV->SetParentFont(false);
    CV->SetFont(&font);
    CV->HeaderFont()->Assign(&font);
    CV->DayOfWeekFont()->Assign(&font);
    TFontStyles bold = CV->HeaderFont()->Style();
    bold.Include(TFontStyle::fsBold);
    CV->HeaderFont()->SetStyle(bold);
    // Header text is 1.4 times as high, rounded to the nearest whole number: a height of -12
    // becomes -17.
    CV->HeaderFont()->SetHeight(int(std::lround(CV->HeaderFont()->Height() * 1.4)));
    CV->OnDrawDayItem = [this](TObject*, TDrawViewInfoParams& params) {
        // DateRect grows to the rectangle enclosing the day cells drawn so far; the first cell
        // starts it.
        DateRect = DateRect.isEmpty() ? params.CellRect : DateRect.united(params.CellRect);
        params.FontColor = DayColor(params.Date);
    };
    // Setting the start date below may also report a change. FDropped is still false then, so the
    // pop-up does not accept and close itself while being filled.
    CV->OnChange = [this](TObject*) {
        if (FDropped)
            AcceptDate();
    };
    CV->OnCanChangeDate = [this] { return CanEditOwner(); };
    SetClientWidth(CV->Width());
    SetClientHeight(CV->Height());
    CV->SetAlign(TAlign::alTop);

    if (isGestioneOra) {
        // The panel takes 36 but the form grows by only 20, so the calendar gives up 16: from 260,
        // the form becomes 280 and 244 remain. That is why the calendar changes to alClient.
        SetClientHeight(ClientHeight() + 20);
        PanelEdit = new TPanel(this);
        PanelEdit->SetParent(this);
        PanelEdit->SetCaption(QString());
        PanelEdit->SetHeight(36);
        PanelEdit->SetAlign(TAlign::alBottom);
        CV->SetAlign(TAlign::alClient);
        me = new TPzXMaskEdit(this);
        me->SetParent(PanelEdit);
        me->SetBoundCaption(PzLibMessages::TIME_LABEL());
        me->BoundLabel()->Font()->Assign(&font);
        me->BoundLabel()->SetLabelPosition(TPzXLabelPosition::lpLeftMiddle);
        me->BoundLabel()->SetAlignment(TAlignment::taRightJustify);
        me->BoundLabel()->SetLabelSpacing(3);
        me->SetFont(&font);
        me->SetBounds(80, 7, 70, me->Height());
        me->SetReadOnly(false);
        me->SetTabOrder(0);
        // The 1 in the mask keeps the separators in the text, which AcceptDate needs to parse it.
        // The lengths fit "09:05" and "09:05:30".
        if (style == TButtonEditStyle::besDateHHMM) {
            me->SetEditMask(QStringLiteral("!99:99;1; "));
            me->SetMaxLength(5);
        } else {
            me->SetEditMask(QStringLiteral("!99:99:99;1; "));
            me->SetMaxLength(8);
        }
        me->OnKeyDown = [this](TObject*, TWord& key, TShiftState shift) { meKeyDown(key, shift); };
    }

    ShowBelow(owner, FScaleFactor);

    // Text that cannot be read as a date and time falls back to the present moment, or to today
    // where no time is asked for.
    TDateTime value = 0;
    if (!TryStrToDateTime(owner->Text(), value))
        value = isGestioneOra ? Now() : ::Date();
    // The whole part of the value is the day and the fraction the time: 45000.75 gives day 45000
    // here and 18:00 in the time box.
    CV->SetDate(std::floor(value));
    if (isGestioneOra) {
        int h = 0, n = 0, s = 0, ms = 0;
        DecodeTime(value, h, n, s, ms);
        // Pads to two digits so that each part fills its places in the mask: 9 and 5 give "09" and
        // "05".
        auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        QString text = two(h) + FormatSettings.TimeSeparator + two(n);
        if (style == TButtonEditStyle::besDateHHMMSS)
            text += FormatSettings.TimeSeparator + two(s);
        me->SetText(text);
    }
    FDropped = true;
}

// DayOfWeek counts from Sunday as 1 to Saturday as 7. Without a custom style, Sundays are red and
// Saturdays blue, unless the window background has that very colour; grey then keeps the number
// visible.
TColor TfrmCalViewPop::DayColor(TDateTime date) const
{
    const int day = DayOfWeek(date);
    const bool sunday = day == 1;
    const bool saturday = day == 7;
    if (IsCustomStyleActive())
        return GetStyledColor(sunday || saturday ? clHighlight : clWindowText);
    if (sunday)
        return CALENDAR_COLOR == clRed ? GetStyledColor(clGrayText) : clRed;
    if (saturday)
        return CALENDAR_COLOR == clBlue ? GetStyledColor(clGrayText) : clBlue;
    return GetStyledColor(clWindowText);
}

// A data-bound edit decides through CanChangeData, any other edit by being enabled, and a missing
// one refuses.
bool TfrmCalViewPop::CanEditOwner() const
{
    if (const auto* db = dynamic_cast<const TPzXDBButtonEdit*>(EditOwner))
        return db->CanChangeData();
    return EditOwner && EditOwner->Enabled();
}

void TfrmCalViewPop::FormCancel()
{
    if (FormResult == 0)
        FormResult = 2;
    Close();
}

// FormResult is set only after the time has been parsed, so a failed attempt leaves it untouched.
// In the style without seconds they are replaced by 0. An owner that cannot be edited turns the
// acceptance into a cancel.
void TfrmCalViewPop::AcceptDate()
{
    if (isGestioneOra) {
        // An invalid time raises here and the pop-up stays open.
        const TDateTime time = StrToTime(me->Text());
        int h = 0, n = 0, s = 0, ms = 0;
        DecodeTime(time, h, n, s, ms);
        m_CurrentDateSelected =
            std::floor(CV->Date()) + EncodeTime(h, n, EditStyle == TButtonEditStyle::besDateHHMMSS ? s : 0, 0);
    } else {
        m_CurrentDateSelected = CV->Date();
    }
    FormResult = CanEditOwner() ? 1 : 2;
    Close();
}

// Key combinations are left alone. Zeroing the key marks it as handled, so that Enter is not acted
// on a second time by the time box.
void TfrmCalViewPop::FormKeyDown(TWord& key, const TShiftState& shift)
{
    if (!shift.IsEmpty())
        return;
    if (key == VK_RETURN) {
        key = 0;
        AcceptDate();
    } else if (key == VK_ESCAPE) {
        key = 0;
        FormCancel();
    }
}

void TfrmCalViewPop::meKeyDown(TWord& key, const TShiftState& shift)
{
    if (key == VK_RETURN && shift.IsEmpty()) {
        key = 0;
        // Arrow keys are swallowed in the time box, with or without modifiers.
        AcceptDate();
    } else if (key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN) {
        key = 0;
    }
}

// Editability is checked again for a data-bound edit, since it may have changed since AcceptDate;
// on refusal, selection and focus are left alone too.
void TfrmCalViewPop::WriteBack()
{
    QString text;
    if (!isGestioneOra)
        text = FormatDateTime(FormatSettings.ShortDateFormat, m_CurrentDateSelected);
    else if (EditStyle == TButtonEditStyle::besDateHHMM)
        text = DateTimeToStrHM(m_CurrentDateSelected);
    else
        text = DateTimeToStrHMS(m_CurrentDateSelected);
    if (auto* db = dynamic_cast<TPzXDBButtonEdit*>(EditOwner)) {
        if (!db->CanChangeData())
            return;
        WriteMomentToField(db, m_CurrentDateSelected, text);
    } else {
        EditOwner->SetText(text);
    }
    EditOwner->SelectAll();
    EditOwner->SetFocus();
}

// The form is always freed on closing. A close that went through neither AcceptDate nor FormCancel
// leaves FormResult at a value other than 1 and writes nothing.
void TfrmCalViewPop::FormClose(TCloseAction& action)
{
    action = TCloseAction::caFree;
    if (FormResult == 1 && EditOwner)
        WriteBack();
}
