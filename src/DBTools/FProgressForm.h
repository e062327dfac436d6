#pragma once

// The progress dialog every long operation shares: a main bar, an optional
// detail bar and, for a stoppable operation, Esc to stop it. The operation
// runs on the user-interface thread; each step processes the pending
// window messages, which is when Esc and closing take effect.

#include "fmTrxBase.h"

#include <QString>

class TLabel;
class TPaintBox;
class TPanel;
class TProgressBar;
class TTimer;

class TfmProgressForm : public TfmTrxBase
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmProgressForm(TComponent* owner);
    ~TfmProgressForm() override;

    // StepProgress(step, operation): usable as a progress event.
    bool DefaultProgressHandler(const QString& operation, int step);

    // True while the operation may go on; False once the user stopped it
    // or closed the window.
    bool ActiveProgress = false;

    TPanel* ClientPanel;
    TLabel* lbOperazione;
    TPanel* paMain;
    TProgressBar* pb;
    TLabel* lbDescrizione;
    TPanel* paDetail;
    TLabel* lbOperazioneDetail;
    TProgressBar* pbDetail;
    TLabel* lbDescrizioneDetail;
    // The working animation: a painted spinner.
    TPaintBox* SkAnimatedImage;

    bool CanStop() const { return FCanStop; }
    int SpinnerPhase() const { return FSpinnerPhase; }

    void KeyDown(TWord& key, const TShiftState& shift) override;
    void KeyPress(QChar& key) override;

private:
    friend void StartProgress(const QString&, int, bool, int, int, bool);
    friend void StartDetailProgress(const QString&, int, bool, int);
    friend bool StepProgress(int, const QString&);
    friend bool StepDetailProgress(int, const QString&);
    friend void EndProgress();

    void FormCreate(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void SetStopMode(bool canStop);
    void KeepAboveModalWindow();
    void StartSpinner();
    void StopSpinner();
    void PaintSpinner(TObject* sender);
    bool BarStep(TProgressBar* bar, TLabel* label, const QString& text, int position, int range);

    int FMin = 0;
    int FMax = 0;
    int FPosition = 0;
    int FDetailMin = 0;
    int FDetailMax = 0;
    int FDetailPosition = 0;
    bool FCanStop = false;
    int FSpinnerPhase = 0;
    TTimer* FSpinnerTimer = nullptr;
};

// The dialog of the running operation; nullptr when none runs.
extern TfmProgressForm* fmProgressForm;

// Opens the dialog for an operation of max - min steps.
void StartProgress(const QString& caption, int max, bool canStop = true, int min = 0, int step = 1,
                   bool showDetail = false);
// Starts the detail bar for a sub-operation; opens the dialog first (with
// its detail panel hidden) when none runs.
void StartDetailProgress(const QString& caption, int max, bool canStop = true, int min = 0);
// Advance the main or detail bar by `step` and show `text`; false once the
// user stopped the operation: the caller must stop.
bool StepProgress(int step, const QString& text);
bool StepDetailProgress(int step, const QString& text);
// Closes and frees the dialog.
void EndProgress();

// The percentage a bar shows for `position` steps of `range`: 0 for no
// step yet; a zero range counts as done. Not limited to 100.
int ProgressPercent(int position, int range);
