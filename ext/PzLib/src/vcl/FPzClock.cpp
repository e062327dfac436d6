/*
 * Runs the pop-up that edits a time of day below an edit. InitForm seeds FCurrentTime from the
 * edit's text and passes it to the clock. Changes reported by the clock are copied into the spin
 * edits, and changes typed in the spin edits go back through SetCurrentTime, with Updating
 * breaking the loop between the two. Accept and Cancel record FormResult and close the form;
 * FormClose then decides from it whether WriteBack touches the edit.
 */
#include "FPzClock.h"

#include "FPzCalendarView.h"
#include "PzLibMessages.h"
#include "PzStrUtils.h"
#include "PzXComCtrls.h"
#include "PzXTypes.h"

#include "Canvas.h"
#include "DataSet.h"
#include "DateUtils.h"
#include "Fields.h"
#include "Reflection.h"

#include <cmath>

void ShowClockPopUp(TCustomEdit* edit, TButtonEditStyle style)
{
    if (!edit || !edit->CanFocus() || !edit->Visible())
        return;
    auto* popUp = new TfmPzClock(Application);
    try {
        popUp->InitForm(edit, style);
    } catch (...) {
        // Once shown, the form frees itself through FormClose. A failing InitForm never gets that
        // far, so the form is deleted here instead of lingering under Application.
        delete popUp;
        throw;
    }
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfmPzClock, TfmCalPopBase)

TfmPzClock::TfmPzClock(TComponent* owner) : TfmCalPopBase(owner)
{
    SetClientWidth(167);
    SetClientHeight(152);
    SetBounds(100, 100, Width(), Height());
    SetColor(clWhite);
    SetKeyPreview(true);
    SetShowHint(true);

    PzClock = new TPzClock(this);
    PzClock->SetParent(this);
    PzClock->SetBounds(33, 8, 100, 100);
    PzClock->SetCursor(crHandPoint);
    PzClock->SetHint(QStringLiteral("Clicca per confermare l'orario impostato"));
    PzClock->HoursIndicator()->SetBackOffset(0);
    PzClock->HoursIndicator()->SetColor(clBlack);
    PzClock->HoursIndicator()->SetRadius(28);
    PzClock->MinutesIndicator()->SetBackOffset(0);
    PzClock->MinutesIndicator()->SetColor(clGray);
    PzClock->MinutesIndicator()->SetRadius(36);
    PzClock->SecondsIndicator()->SetRadius(40);
    PzClock->SecondsIndicator()->SetWidth(2);
    PzClock->OnTimeChanged = [this](TObject*) { PzClockTimeChanged(); };
    PzClock->OnClick = [this](TObject*) { Accept(); };

    auto makeSpin = [this](int left, int maxValue) {
        auto* spin = new TPzXSpinEdit(this);
        spin->SetParent(this);
        spin->SetBounds(left, 127, 48, 22);
        spin->SetMinValue(0);
        spin->SetMaxValue(maxValue);
        spin->OnChange = [this](TObject*) { seInputChange(); };
        return spin;
    };
    seHours = makeSpin(12, 23);
    seMinutes = makeSpin(60, 59);
    seSeconds = makeSpin(108, 59);

    OnKeyDown = [this](TObject*, TWord& key, TShiftState shift) { FormKeyDown(key, shift); };
    // The base class also calls this handler for a mouse press outside the pop-up, so both ways of
    // leaving end in Cancel.
    OnDeactivate = [this](TObject*) { Cancel(); };
    OnClose = [this](TObject*, TCloseAction& action) { FormClose(action); };
    OnPaintCanvas = [this](TObject*, TCanvas* canvas) {
        canvas->Pen().Color = GetStyledColor(clWindowFrame);
        canvas->Brush().Style = TBrushStyle::bsClear;
        canvas->Rectangle(0, 0, ClientWidth(), ClientHeight());
    };
}

void TfmPzClock::SetInputSeconds(bool value)
{
    FInputSeconds = value;
    seSeconds->SetEnabled(value);
}

void TfmPzClock::SetCurrentTime(TDateTime value)
{
    FCurrentTime = value;
    PzClock->UpdateClock(value);
}

void TfmPzClock::InitForm(TCustomEdit* owner, TButtonEditStyle style)
{
    EditStyle = style;
    EditOwner = owner;
    SetInputSeconds(style != TButtonEditStyle::besTime);
    Clock_Color = GetStyledColor(clWindow);
    SetColor(Clock_Color);
    seHours->SetBoundCaption(PzLibMessages::STR_ORE());
    seMinutes->SetBoundCaption(PzLibMessages::STR_MINUTI());
    seSeconds->SetBoundCaption(PzLibMessages::STR_SECONDI());

    TFont font;
    CopyButtonEditFont(owner, font,
                       QStringLiteral("la Funzione TfmPzClock.GetEditFont non è in grado di restituire un valore valido"));
    TDateTime value = 0;
    // Text that does not parse as a time starts the clock at the present time.
    if (!TryStrToTime(owner->Text(), value))
        value = Time();
    SetCurrentTime(value);
    if (style == TButtonEditStyle::besTime) {
        PzClock->SecondsIndicator()->SetVisible(false);
        seSeconds->SetVisible(false);
        // Without the seconds the two remaining fields move right by half their width, from 12 and
        // 60 to 36 and 84 at the constructor's sizes. They then span 36 to 132, the middle of the
        // 167 pixel form.
        seHours->SetLeft(seHours->Left() + seHours->Width() / 2);
        seMinutes->SetLeft(seMinutes->Left() + seMinutes->Width() / 2);
    }
    FScaleFactor = 1;
    font.SetHeight(int(std::lround(font.Height() / FScaleFactor)));
    Widget()->setMinimumWidth(owner->Width());
    SetFont(&font);
    ShowBelow(owner, FScaleFactor);
}

void TfmPzClock::seInputChange()
{
    if (Updating)
        return;
    SetCurrentTime(EncodeTime(seHours->Value(), seMinutes->Value(), seSeconds->Value(), 0));
}

void TfmPzClock::PzClockTimeChanged()
{
    // Keeps seInputChange quiet while the fields are filled one by one. Going from 10:59 to 11:00,
    // the new hour would otherwise be encoded with the old minutes and send 11:59 back to the
    // clock.
    Updating = true;
    try {
        // A field with the focus may be in the middle of typing, so it is not overwritten; the
        // same holds for the other two.
        if (!seHours->Focused())
            seHours->SetValue(PzClock->Hour());
        if (!seMinutes->Focused())
            seMinutes->SetValue(PzClock->Minutes());
        if (!seSeconds->Focused())
            seSeconds->SetValue(PzClock->Seconds());
    } catch (...) {
        // A flag left set would make seInputChange ignore later typing.
        Updating = false;
        throw;
    }
    Updating = false;
}

bool TfmPzClock::CanEditOwner() const
{
    if (const auto* db = dynamic_cast<const TPzXDBButtonEdit*>(EditOwner))
        return db->CanChangeData();
    return EditOwner && EditOwner->Enabled();
}

void TfmPzClock::Accept()
{
    // Must be set before Close, because FormClose reads it.
    FormResult = 1;
    Close();
}

void TfmPzClock::Cancel()
{
    // A deactivation can still arrive while an accepted form closes; the test keeps the 1 of
    // Accept from becoming a cancel.
    if (FormResult == 0)
        FormResult = 2;
    Close();
}

void TfmPzClock::FormKeyDown(TWord& key, const TShiftState& shift)
{
    if (!shift.IsEmpty())
        return;
    if (key == VK_RETURN) {
        // Clearing the key marks it as handled, so the focused spin edit does not act on it too.
        key = 0;
        Accept();
    } else if (key == VK_ESCAPE) {
        key = 0;
        Cancel();
    }
}

void TfmPzClock::WriteBack()
{
    const QString text =
        EditStyle == TButtonEditStyle::besTime ? TimeToStrHM(FCurrentTime) : TimeToStrHMS(FCurrentTime);
    if (auto* db = dynamic_cast<TPzXDBButtonEdit*>(EditOwner)) {
        // A field that may not change is left alone, and the edit gets neither selection nor
        // focus.
        if (!CanEditOwner())
            return;
        WriteMomentToField(db, FCurrentTime, text);
    } else {
        EditOwner->SetText(text);
    }
    EditOwner->SelectAll();
    EditOwner->SetFocus();
}

void TfmPzClock::FormClose(TCloseAction& action)
{
    action = TCloseAction::caFree;
    if (FormResult == 1 && EditOwner)
        WriteBack();
}
