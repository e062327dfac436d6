/*
 * Builds the log window in code and runs it for ShowLogResult, which lends the caller's list and
 * texts to one reused form and blocks until the window closes. FormShow puts the lent lines into
 * the memo, and from then on the warning filter, load, save and print act on the memo, so a saved
 * or printed log is the text on screen. The form keeps just a pointer to the caller's list, which
 * therefore has to live through the modal call.
 */
#include "FLogResult.h"

#include "DCVDbManagerFireDACMessages.h"
#include "DPzXActionResourcesVCL.h"
#include "PzXActnList.h"

#include "Canvas.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Printers.h"
#include "StdCtrls.h"

#include "Format.h"
#include "Reflection.h"
#include "StringList.h"

#include <QDir>
#include <QFileInfo>
#include "PzMultiLanguage.h"

namespace FLogResultMessages {

// The text is made of description and mask pairs split by bars, so a changed wording must keep the
// bars and masks. The constructor hands it to both file dialogs once, when the form is made.
QString STR_FILTRO_LOG()
{
    return GetMsgMultiLanguage(QStringLiteral("FLogResult"), QStringLiteral("STR_FILTRO_LOG"),
                               QStringLiteral("Solo testo (*.txt)|*.txt|Tutti i file (*.*)|*"),
                               QStringLiteral("Text only (*.txt)|*.txt|All files (*.*)|*"));
}

QString STR_SALVA_LOG()
{
    return GetMsgMultiLanguage(QStringLiteral("FLogResult"), QStringLiteral("STR_SALVA_LOG"),
                               QStringLiteral("Salva il Log"),
                               QStringLiteral("Save the log"));
}

QString STR_CARICA_LOG()
{
    return GetMsgMultiLanguage(QStringLiteral("FLogResult"), QStringLiteral("STR_CARICA_LOG"),
                               QStringLiteral("Carica un log salvato"),
                               QStringLiteral("Load a saved log"));
}

} // namespace FLogResultMessages


TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfmLogResult, TfmTrxBase)

TfmLogResult* fmLogResult = nullptr;

namespace {


// The caption is left out because the action bound later supplies it. The left edges passed in
// step by 94: a button 90 wide plus a gap of 4, so the last one ends at 662 + 90 = 752, leaving 8
// of the 760 client width.
TButton* NewButton(TComponent* owner, TWinControl* parent, const QString& name, int left)
{
    auto* button = new TButton(owner);
    button->SetName(name);
    button->SetParent(parent);
    button->SetBounds(left, 8, 90, 27);
    return button;
}

} // namespace

TfmLogResult::TfmLogResult(TComponent* owner) : TfmTrxBase(owner)
{
    SetName(QStringLiteral("fmLogResult"));
    SetCaption(QStringLiteral("Risultati"));
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(760);
    SetClientHeight(480);
    Widget()->setMinimumSize(200, 150);

    TDmActionResources::Singleton();
    auto* images = new TSvgIconImageList(this);
    images->SetName(QStringLiteral("ilLog"));
    alLog = new TPzXActionList(this);
    alLog->SetName(QStringLiteral("alLog"));
    alLog->SetImages(images);
    // The event lambda captures the handler by value because it runs long after the constructor's
    // locals are gone. Sharing the image list lets each action find its icon index by name.
    auto newAction = [&](const QString& name, const QString& caption, const QString& image,
                         void (TfmLogResult::*handler)(TObject*)) {
        auto* action = new TPzAction(this);
        action->SetName(name);
        action->SetActionList(alLog);
        action->SetCategory(QStringLiteral("PzAction"));
        action->SetCaption(caption);
        action->SetImageName(image);
        action->SetImageIndex(images->IconIndex(image));
        action->OnExecute = [this, handler](TObject* sender) { (this->*handler)(sender); };
        return action;
    };
    acCarica = newAction(QStringLiteral("acCarica"), QStringLiteral("Carica"), QStringLiteral("folder-download"),
                         &TfmLogResult::acCaricaExecute);
    acSalva = newAction(QStringLiteral("acSalva"), QStringLiteral("Salva"), QStringLiteral("content-save-all-outline"),
                        &TfmLogResult::acSalvaExecute);
    acStampa = newAction(QStringLiteral("acStampa"), QStringLiteral("Stampa"), QStringLiteral("printer"),
                         &TfmLogResult::acStampaExecute);
    acEsci = newAction(QStringLiteral("acEsci"), QStringLiteral("Esci"), QStringLiteral("door-open"),
                       &TfmLogResult::acEsciExecute);

    paBottom = new TPanel(this);
    paBottom->SetName(QStringLiteral("paBottom"));
    paBottom->SetParent(this);
    paBottom->SetShowCaption(false);
    paBottom->SetBevelOuter(TBevelCut::bvNone);
    paBottom->SetHeight(43);
    paBottom->SetAlign(TAlign::alBottom);
    cbWarning = new TCheckBox(this);
    cbWarning->SetName(QStringLiteral("cbWarning"));
    cbWarning->SetParent(paBottom);
    cbWarning->SetBounds(8, 13, 170, 17);
    cbWarning->SetCaption(QStringLiteral("Visualizza WARNING"));
    cbWarning->SetChecked(true);
    // Attached after the box is ticked, so that first tick cannot run the handler while the memo
    // does not exist yet.
    cbWarning->OnClick = [this](TObject* sender) { cbWarningClick(sender); };
    bbCarica = NewButton(this, paBottom, QStringLiteral("bbCarica"), 380);
    bbSave = NewButton(this, paBottom, QStringLiteral("bbSave"), 474);
    bbStampa = NewButton(this, paBottom, QStringLiteral("bbStampa"), 568);
    bbClose = NewButton(this, paBottom, QStringLiteral("bbClose"), 662);
    // Esc presses this button, which runs acEsciExecute through its action.
    bbClose->SetCancel(true);
    BindButtons();

    meVerifyResult = new TMemo(this);
    meVerifyResult->SetName(QStringLiteral("meVerifyResult"));
    meVerifyResult->SetParent(this);
    meVerifyResult->SetAlign(TAlign::alClient);
    meVerifyResult->SetReadOnly(true);
    meVerifyResult->SetScrollBars(TScrollStyle::ssBoth);
    // Without wrapping, one log line stays one row, and the horizontal scroll bar reaches the long
    // ones.
    meVerifyResult->SetWordWrap(false);

    sdSaveLog = new TSaveDialog(this);
    sdSaveLog->SetName(QStringLiteral("sdSaveLog"));
    sdSaveLog->DefaultExt = QStringLiteral("txt");
    sdSaveLog->Filter = FLogResultMessages::STR_FILTRO_LOG();
    sdSaveLog->Options.Include(TOpenOption::ofOverwritePrompt);
    sdSaveLog->Title = FLogResultMessages::STR_SALVA_LOG();
    odLoadLog = new TOpenDialog(this);
    odLoadLog->SetName(QStringLiteral("odLoadLog"));
    odLoadLog->DefaultExt = QStringLiteral("txt");
    odLoadLog->Filter = FLogResultMessages::STR_FILTRO_LOG();
    odLoadLog->Title = FLogResultMessages::STR_CARICA_LOG();

    OnShow = [this](TObject* sender) { FormShow(sender); };
    // Comes last, when the components above exist and carry their names.
    ReadState(QStringLiteral("fmLogResult"));
}

// Needs the actions and buttons to exist already. It runs in the constructor and again at each
// show, linking the same pairs, so repeating it is harmless.
void TfmLogResult::BindButtons()
{
    bbCarica->SetAction(acCarica);
    bbSave->SetAction(acSalva);
    bbStampa->SetAction(acStampa);
    bbClose->SetAction(acEsci);
}

// A null LogResult empties the memo, so lines of an earlier showing do not remain.
void TfmLogResult::ShowAllLines()
{
    if (LogResult)
        meVerifyResult->Lines()->Assign(LogResult);
    else
        meVerifyResult->Lines()->Clear();
}

void TfmLogResult::FormShow(TObject*)
{
    BindButtons();
    ShowAllLines();
    // The form is reused, so the box may still be unticked from the last showing. Setting a box
    // that is already ticked raises no click, hence the direct call; either way the window opens
    // with warnings visible.
    if (cbWarning->Checked())
        cbWarningClick(cbWarning);
    else
        cbWarning->SetChecked(true); // runs the click handler
}

// Unticking drops the lines that begin with the warning prefix from the memo; ticking fills it
// again from LogResult, the place where the dropped lines still exist. The match is case-sensitive
// and at the very start, so a line with a blank before the prefix stays.
void TfmLogResult::cbWarningClick(TObject*)
{
    if (cbWarning->Checked()) {
        ShowAllLines();
        return;
    }
    const QString prefix = DCVDbManagerFireDACMessages::WARNING_PREFIX();
    // The remaining lines are gathered apart, so no index shifts while the memo is being read, and
    // the memo is replaced in one go.
    TStringList kept;
    TStrings* lines = meVerifyResult->Lines();
    for (int i = 0; i < lines->Count(); ++i)
        if (!lines->Get(i).startsWith(prefix))
            kept.Add(lines->Get(i));
    meVerifyResult->Lines()->Assign(&kept);
}

void TfmLogResult::acCaricaExecute(TObject*)
{
    // Set at each use, since DefaultDir changes with each ShowLogResult call. A loaded file
    // replaces the memo text but not LogResult; cancelling leaves both alone.
    odLoadLog->InitialDir = DefaultDir;
    if (odLoadLog->Execute())
        meVerifyResult->Lines()->LoadFromFile(odLoadLog->FileName);
}

// Fills both outputs on either path: next to a local database file when its folder exists,
// otherwise in DefaultDir with the database name made part of the file name.
void TfmLogResult::ProposedSaveName(QString& folder, QString& fileName) const
{
    // The operation text is a title ("Create / update database "Orders""):
    // a slash would make it a path and quotes make an awkward name.
    QString action = Action;
    // With the title above this gives "Create - update database Orders"; simplified() then trims
    // the ends and reduces runs of blanks to one.
    action.remove(u'"').replace(u'/', u'-').replace(u':', u'-');
    action = action.simplified();
    // A database name may be a local path, or name a server and a path on
    // it ("host:/data/x.fdb"): only a folder that exists here is proposed.
    if (DatabaseName.contains(u'/') || DatabaseName.contains(u':')) {
        // "/data/x.fdb" passes if /data is a folder here, and gives that folder and
        // "<action>_Database.txt". "host:/data/x.fdb" is not absolute, so it falls through to the
        // default folder.
        const QFileInfo info(DatabaseName);
        const QString dir = info.path();
        if (info.isAbsolute() && !dir.isEmpty() && QFileInfo(dir).isDir()) {
            folder = dir;
            fileName = action + QStringLiteral("_Database.txt");
            return;
        }
    }
    // "host:/data/x.fdb" becomes "host__data_x.fdb": the colon and each slash turn into an
    // underscore, so the name can no longer be read as a path.
    QString name = DatabaseName;
    name.replace(u'/', u'_').replace(u':', u'_');
    folder = DefaultDir;
    name.remove(u'"');
    fileName = Format(QStringLiteral("%s_%s.txt"), {action, name});
}

void TfmLogResult::acSalvaExecute(TObject*)
{
    // The dialog's own fields are passed as the outputs, so a name chosen in an earlier save is
    // replaced by a fresh proposal.
    ProposedSaveName(sdSaveLog->InitialDir, sdSaveLog->FileName);
    if (sdSaveLog->Execute())
        meVerifyResult->Lines()->SaveToFile(sdSaveLog->FileName);
}

void TfmLogResult::acStampaExecute(TObject*)
{
    TPrinter* printer = Printer();
    printer->Title = Caption();
    printer->BeginDoc();
    try {
        TCanvas* canvas = printer->Canvas();
        canvas->Font()->Assign(meVerifyResult->Font());
        // "Wg" has both a tall letter and a descender. The floor of 1 keeps y advancing even if
        // the measured height is 0.
        const int lineHeight = std::max(1, canvas->TextHeight(QStringLiteral("Wg")));
        int y = 0;
        TStrings* lines = meVerifyResult->Lines();
        for (int i = 0; i < lines->Count(); ++i) {
            // With a page height of 1000 and lines of 30, 33 lines fit; the next would end at 1020
            // and starts a new page. The y > 0 test keeps a line taller than the page from leaving
            // an empty page before it.
            if (y + lineHeight > printer->PageHeight() && y > 0) {
                printer->NewPage();
                y = 0;
            }
            canvas->TextOut(0, y, lines->Get(i));
            y += lineHeight;
        }
    } catch (...) {
        // Drops the open print job before the error travels on, since EndDoc is skipped then.
        printer->Abort();
        throw;
    }
    printer->EndDoc();
}

void TfmLogResult::acEsciExecute(TObject*)
{
    // The modal result is what ends ShowModal; ShowLogResult does not look at its value.
    SetModalResult(mrCancel);
    Close();
}

void ShowLogResult(const QString& databaseName, const QString& defaultDir, const QString& action, TStringList* lines)
{
    if (!lines || lines->Count() == 0)
        return;
    // Made once, owned by Application and kept for later calls.
    if (!fmLogResult)
        fmLogResult = NewForm<TfmLogResult>(Application);
    // These fields must be set before ShowModal, because FormShow reads LogResult as the window
    // opens.
    fmLogResult->DatabaseName = databaseName;
    fmLogResult->DefaultDir = defaultDir;
    fmLogResult->Action = action;
    fmLogResult->LogResult = lines;
    fmLogResult->SetCaption(action);
    try {
        fmLogResult->ShowModal();
    } catch (...) {
        // The form outlives this call, so the pointer is cleared on failure too; otherwise it
        // could point to a list already freed.
        fmLogResult->LogResult = nullptr;
        throw;
    }
    // The caller's list may go once the window is closed.
    fmLogResult->LogResult = nullptr;
}
