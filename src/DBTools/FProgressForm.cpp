/*
 * Shows a modeless progress dialog and lets a running loop learn that the user wants to stop.
 * StartProgress creates or resets the dialog, each step call adds to a counter and goes through
 * BarStep, and EndProgress destroys it. They share two pieces of state: fmProgressForm, which
 * tells whether a dialog exists, and ActiveProgress, which Esc or closing clears. A stop is
 * cooperative: the next step returns false and the caller has to leave its loop.
 */
#include "FProgressForm.h"

#include "UFrameWorkConst.h"

#include "Canvas.h"
#include "ExtCtrls.h"
#include "Keys.h"
#include "ProgressBar.h"
#include "StdCtrls.h"

#include "Numbers.h"
#include "Reflection.h"

#include <QApplication>
#include <QWindow>
#include <QtMath>
#include <limits>

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfmProgressForm, TfmTrxBase)

TfmProgressForm* fmProgressForm = nullptr;

namespace {

// One turn takes 12 ticks of 80 ms, just under a second, provided messages are being processed.
constexpr int SpinnerSegments = 12;
constexpr int SpinnerInterval = 80;

TLabel* NewLabel(TComponent* owner, TWinControl* parent, const QString& name, TAlign align, bool centred)
{
    auto* label = new TLabel(owner);
    label->SetName(name);
    label->SetParent(parent);
    // With automatic sizing off, the label keeps its fixed height and aligned width whatever its
    // text.
    label->SetAutoSize(false);
    label->SetHeight(17);
    label->SetAlign(align);
    if (centred)
        label->SetAlignment(TAlignment::taCenter);
    label->SetCaption(QString());
    return label;
}

TProgressBar* NewBar(TComponent* owner, TWinControl* parent, const QString& name)
{
    auto* bar = new TProgressBar(owner);
    bar->SetName(name);
    bar->SetParent(parent);
    bar->SetHeight(17);
    bar->SetAlign(TAlign::alTop);
    bar->SetStep(1);
    return bar;
}

TPanel* NewPanel(TComponent* owner, TWinControl* parent, const QString& name, TAlign align)
{
    auto* panel = new TPanel(owner);
    panel->SetName(name);
    panel->SetParent(parent);
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->SetShowCaption(false);
    panel->SetAlign(align);
    return panel;
}

// A label's text changes, and shows at once, only when it differs.
void ShowText(TLabel* label, const QString& text)
{
    if (label->Caption() != text) {
        label->SetCaption(text);
        label->Repaint();
    }
}

} // namespace

TfmProgressForm::TfmProgressForm(TComponent* owner) : TfmTrxBase(owner)
{
    SetName(QStringLiteral("fmProgressForm"));
    SetCaption(QStringLiteral("Operazione in corso..."));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    // No border icons, so the title bar offers no close button.
    SetBorderIcons({});
    SetPosition(TPosition::poScreenCenter);
    // The form gets keys before the focused control does, which KeyDown needs to catch Esc.
    SetKeyPreview(true);
    SetClientWidth(420);
    SetClientHeight(90);

    ClientPanel = NewPanel(this, this, QStringLiteral("ClientPanel"), TAlign::alClient);
    lbOperazione = NewLabel(this, ClientPanel, QStringLiteral("lbOperazione"), TAlign::alTop, true);
    paMain = NewPanel(this, ClientPanel, QStringLiteral("paMain"), TAlign::alTop);
    // The title of 17 and this panel of 60 fit the plain height of 90; with the detail panel of 80
    // they take 157 of the 180 that StartProgress sets.
    paMain->SetHeight(60);
    pb = NewBar(this, paMain, QStringLiteral("pb"));
    lbDescrizione = NewLabel(this, paMain, QStringLiteral("lbDescrizione"), TAlign::alClient, false);
    lbDescrizione->SetWordWrap(true);
    paDetail = NewPanel(this, ClientPanel, QStringLiteral("paDetail"), TAlign::alBottom);
    paDetail->SetHeight(80);
    paDetail->SetVisible(false);
    lbOperazioneDetail = NewLabel(this, paDetail, QStringLiteral("lbOperazioneDetail"), TAlign::alTop, true);
    pbDetail = NewBar(this, paDetail, QStringLiteral("pbDetail"));
    lbDescrizioneDetail = NewLabel(this, paDetail, QStringLiteral("lbDescrizioneDetail"), TAlign::alClient, false);
    lbDescrizioneDetail->SetWordWrap(true);

    // The spinner's paint box and timer are made in FormCreate, so StartSpinner relies on this
    // event having run.
    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    ReadState(QStringLiteral("fmProgressForm"));
}

// The timer is null if FormCreate never ran. The global is cleared just when it names this form,
// and BarStep depends on that to notice that the dialog has gone.
TfmProgressForm::~TfmProgressForm()
{
    if (FSpinnerTimer)
        FSpinnerTimer->SetEnabled(false);
    if (fmProgressForm == this)
        fmProgressForm = nullptr;
}

void TfmProgressForm::FormCreate(TObject*)
{
    TFontStyles bold = lbOperazione->Font()->Style();
    bold.Include(TFontStyle::fsBold);
    lbOperazione->Font()->SetStyle(bold);
    SetClientHeight(90);
    SkAnimatedImage = new TPaintBox(this);
    SkAnimatedImage->SetName(QStringLiteral("SkAnimatedImage"));
    SkAnimatedImage->SetParent(this);
    SkAnimatedImage->SetAlign(TAlign::alLeft);
    // As wide as the panel is high, which gives the spinner a square.
    SkAnimatedImage->SetWidth(ClientPanel->Height());
    SkAnimatedImage->OnPaint = [this](TObject* sender) { PaintSpinner(sender); };
    FSpinnerTimer = new TTimer(this);
    FSpinnerTimer->SetEnabled(false);
    FSpinnerTimer->SetInterval(SpinnerInterval);
    FSpinnerTimer->SetOnTimer([this](TObject*) {
        // The phase wraps from 11 to 0, and Invalidate asks for a repaint with the new phase.
        FSpinnerPhase = (FSpinnerPhase + 1) % SpinnerSegments;
        SkAnimatedImage->Invalidate();
    });
}

// Frees nothing itself: the flag makes the next step return false, and EndProgress does the
// deletion.
void TfmProgressForm::FormClose(TObject*, TCloseAction&)
{
    ActiveProgress = false;
}

void TfmProgressForm::KeepAboveModalWindow()
{
    // Shown from a modal window (the database structure window runs its
    // passes from one), the dialog would be blocked by it like every other
    // window, and Esc could never reach it: it becomes that window's own.
    QWidget* widget = Widget();
    if (!widget)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    // The dialog cannot be its own transient parent.
    if (modal == widget)
        modal = nullptr;
    // Asking for winId() makes Qt create the native window, without which windowHandle() may be
    // null before the first show.
    if (!widget->windowHandle())
        widget->winId();
    // With no modal window, null also removes a parent set by an earlier call.
    if (QWindow* handle = widget->windowHandle())
        handle->setTransientParent(modal ? modal->window()->windowHandle() : nullptr);
}

bool TfmProgressForm::DefaultProgressHandler(const QString& operation, int step)
{
    return StepProgress(step, operation);
}

// Every key is swallowed, so typing during an operation does nothing here. Esc merely clears the
// flag, and does so just for a stoppable operation; the loop notices at its next step.
void TfmProgressForm::KeyDown(TWord& key, const TShiftState&)
{
    if (FCanStop && key == VK_ESCAPE)
        ActiveProgress = false;
    key = 0;
}

void TfmProgressForm::KeyPress(QChar& key)
{
    key = QChar();
}

// The setting belongs to the whole dialog, so the latest StartProgress or StartDetailProgress call
// decides whether Esc works and whether the caption mentions it.
void TfmProgressForm::SetStopMode(bool canStop)
{
    FCanStop = canStop;
    QString caption = UFrameWorkConst::OPERATION_IN_PROGRESS();
    if (canStop)
        caption += QStringLiteral(" - ") + UFrameWorkConst::ESC_TO_BREAK();
    SetCaption(caption);
}

void TfmProgressForm::StartSpinner()
{
    // Measured again here because StartProgress has just changed the client height.
    SkAnimatedImage->SetWidth(ClientPanel->Height());
    FSpinnerTimer->SetEnabled(true);
}

void TfmProgressForm::StopSpinner()
{
    FSpinnerTimer->SetEnabled(false);
}

void TfmProgressForm::PaintSpinner(TObject*)
{
    TCanvas* canvas = SkAnimatedImage->Canvas();
    QPainter* painter = canvas ? canvas->Painter() : nullptr;
    if (!painter)
        return;
    // The smaller side keeps the drawing inside the box; for 90 the spokes run from 18 to 34.2
    // from the centre. Under 8 nothing is drawn.
    const int side = std::min(SkAnimatedImage->Width(), SkAnimatedImage->Height());
    if (side < 8)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(SkAnimatedImage->Width() / 2.0, SkAnimatedImage->Height() / 2.0);
    const double outer = side * 0.38;
    const double inner = side * 0.20;
    QPen pen(painter->pen());
    pen.setWidthF(std::max(2.0, side / 16.0));
    pen.setCapStyle(Qt::RoundCap);
    // Adding the segment count keeps the remainder from going negative. In phase 2, segment 2 has
    // age 0 and full opacity, segment 1 has age 1 and about 0.92, and segment 3 has age 11 and
    // about 0.08.
    for (int i = 0; i < SpinnerSegments; ++i) {
        // The leading segment is the darkest; the others fade behind it.
        const int age = (FSpinnerPhase - i + SpinnerSegments) % SpinnerSegments;
        // The colour comes from the pen set in the previous round, but its alpha is replaced, not
        // multiplied, so the fading does not build up.
        QColor colour = painter->pen().color();
        colour.setAlphaF(1.0 - age / double(SpinnerSegments));
        pen.setColor(colour);
        painter->setPen(pen);
        const double angle = 2 * M_PI * i / SpinnerSegments;
        painter->drawLine(QPointF(inner * std::cos(angle), inner * std::sin(angle)),
                          QPointF(outer * std::cos(angle), outer * std::sin(angle)));
    }
    painter->restore();
}

int ProgressPercent(int position, int range)
{
    // Tested before the range, so position 0 of range 0 gives 0, not 100. Otherwise 5 of 20 gives
    // 25, and 30 of 20 gives 150.
    if (position <= 0)
        return 0;
    if (range <= 0)
        return 100;
    // In 64 bits: a long run's step count times 100 must not wrap; a share
    // far past the range stays a number the bar can take.
    const double percent = double(int64_t(position) * 100) / range;
    return percent >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(Round(percent));
}

bool TfmProgressForm::BarStep(TProgressBar* bar, TLabel* label, const QString& text, int position, int range)
{
    // After a stop, further steps return at once without processing messages or touching the bar.
    if (!ActiveProgress)
        return false;
    // Esc reaches the dialog only while it has the focus, so each step takes it back.
    if (Screen && Screen->ActiveForm() != this && CanFocus())
        SetFocus();
    // Handlers run in here may end the operation and delete this form. The test that follows
    // therefore compares the global pointer first, and reads the member just when the form still
    // exists.
    if (Application)
        Application->ProcessMessages();
    // Esc or a close handled just now stops this step already: the item it
    // stands for is not begun after the user asked to stop.
    if (fmProgressForm != this || !ActiveProgress)
        return false;
    ShowText(label, text);
    const int percent = ProgressPercent(position, range);
    // The bar is set only when the whole percentage changes: 1000 single steps move it 100 times.
    if (bar->Position() != percent)
        bar->SetPosition(percent);
    return true;
}

void StartProgress(const QString& caption, int max, bool canStop, int min, int step, bool showDetail)
{
    if (!fmProgressForm)
        fmProgressForm = NewForm<TfmProgressForm>(Application);
    TfmProgressForm* f = fmProgressForm;
    ShowText(f->lbOperazione, caption);
    // Min and max serve just to give the range, while the count starts at 0. From 50 to 250 the
    // range is 200, so 50 steps show 25 percent.
    f->FMax = max;
    f->FMin = min;
    f->FPosition = 0;
    f->pb->SetPosition(0);
    f->pbDetail->SetPosition(0);
    // The bar itself runs from 0 to 100 because BarStep hands it percentages.
    f->pb->SetMin(0);
    f->pb->SetMax(100);
    f->pb->SetStep(step);
    f->SetStopMode(canStop);
    f->KeepAboveModalWindow();
    f->Show();
    f->BringToFront();
    // Must be set before the first step, which would otherwise report a stop. It also clears a
    // stop left from an earlier run of the same dialog.
    f->ActiveProgress = true;
    f->lbDescrizione->SetCaption(QString());
    // The heights are meant for 96 PPI: at 144 the scale is 1.5, giving 135 without the detail
    // panel and 270 with it.
    const double scale = f->CurrentPPI() / 96.0;
    if (showDetail) {
        f->SetClientHeight(int(Round(scale * 180)));
        f->paDetail->SetVisible(true);
    } else {
        f->SetClientHeight(int(Round(scale * 90)));
        f->paDetail->SetVisible(false);
    }
    f->StartSpinner();
}

void StartDetailProgress(const QString& caption, int max, bool canStop, int min)
{
    // The main bar gets a range of 1 here. ActiveProgress is not set again for a dialog already
    // open, so a stop the user made earlier holds for the sub-operation too.
    if (!fmProgressForm)
        StartProgress(caption, 1, canStop, 0, 1, false);
    TfmProgressForm* f = fmProgressForm;
    ShowText(f->lbOperazioneDetail, caption);
    f->FDetailMax = max;
    f->FDetailMin = min;
    f->FDetailPosition = 0;
    f->pbDetail->SetPosition(0);
    f->pbDetail->SetMin(0);
    f->pbDetail->SetMax(100);
    f->SetStopMode(canStop);
    f->KeepAboveModalWindow();
    f->Show();
    f->BringToFront();
    f->lbDescrizioneDetail->SetCaption(QString());
}

bool StepProgress(int step, const QString& text)
{
    TfmProgressForm* f = fmProgressForm;
    // Without a dialog the answer is false, so a step before StartProgress or after EndProgress
    // tells the caller to stop.
    if (!f)
        return false;
    f->FPosition += step;
    return f->BarStep(f->pb, f->lbDescrizione, text, f->FPosition, f->FMax - f->FMin);
}

bool StepDetailProgress(int step, const QString& text)
{
    TfmProgressForm* f = fmProgressForm;
    if (!f)
        return false;
    // The detail count is separate: this moves the lower bar and leaves the main one for
    // StepProgress.
    f->FDetailPosition += step;
    return f->BarStep(f->pbDetail, f->lbDescrizioneDetail, text, f->FDetailPosition, f->FDetailMax - f->FDetailMin);
}

void EndProgress()
{
    TfmProgressForm* f = fmProgressForm;
    if (!f)
        return;
    // The timer stops first, then Close runs FormClose and clears ActiveProgress. The global is
    // emptied before the delete, so a step made meanwhile finds no dialog; a second EndProgress
    // call does nothing.
    f->StopSpinner();
    f->Close();
    fmProgressForm = nullptr;
    delete f;
}
