/*
 * Shows message boxes and the file, folder, colour, font and print dialogs through Qt and returns
 * what the user chose. MessageDlg, MessageDlgPos and ShowMessage each build a request and meet in
 * ShowMessageDialogBox, which completes and records it, then returns a queued answer or runs a
 * QMessageBox. The other dialogs start at TCommonDialog::Execute, which hands over to an installed
 * hook or else calls the class's DoExecute; that fills a Qt dialog from the fields and copies the
 * result back only on acceptance. Queue, records and hook are process-wide, so they must be set
 * before the dialog opens and stay in force until cleared or replaced.
 */
#include "Dialogs.h"

#include "Forms.h"

#include "MessageText.h"
#include "Reflection.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <deque>
#include <map>

namespace {

// Answers wait here first in, first out. The function-local static is built on first use, so
// callers don't depend on the order in which static objects are initialised.
std::deque<TModalResult>& AnswerQueue()
{
    static std::deque<TModalResult> queue;
    return queue;
}

QList<TMessageDialogRequest>& DialogRecords()
{
    static QList<TMessageDialogRequest> records;
    return records;
}

// An empty function means no hook is installed; TCommonDialog::Execute tests for that before
// calling it.
std::function<bool(TCommonDialog&)>& CommonDialogHook()
{
    static std::function<bool(TCommonDialog&)> hook;
    return hook;
}

// The buttons are Qt's standard ones, so that their texts come from Qt's
// catalogue of the interface language; "All" has none of its own.
QMessageBox::StandardButton StandardButtonOf(TMsgDlgBtn button)
{
    switch (button) {
    case TMsgDlgBtn::mbYes: return QMessageBox::Yes;
    case TMsgDlgBtn::mbNo: return QMessageBox::No;
    case TMsgDlgBtn::mbOK: return QMessageBox::Ok;
    case TMsgDlgBtn::mbCancel: return QMessageBox::Cancel;
    case TMsgDlgBtn::mbAbort: return QMessageBox::Abort;
    case TMsgDlgBtn::mbRetry: return QMessageBox::Retry;
    case TMsgDlgBtn::mbIgnore: return QMessageBox::Ignore;
    case TMsgDlgBtn::mbNoToAll: return QMessageBox::NoToAll;
    case TMsgDlgBtn::mbYesToAll: return QMessageBox::YesToAll;
    case TMsgDlgBtn::mbHelp: return QMessageBox::Help;
    case TMsgDlgBtn::mbClose: return QMessageBox::Close;
    case TMsgDlgBtn::mbAll: return QMessageBox::NoButton;
    }
    // Reached only by a value outside the enumeration. NoButton tells the caller to add a button
    // with its own text and role.
    return QMessageBox::NoButton;
}

QString DialogsMessage(const char* id, const char* italianText, const char* englishText)
{
    return MessageText(QStringLiteral("Dialogs"), QString::fromLatin1(id), QString::fromUtf8(italianText),
                       QString::fromUtf8(englishText));
}

// Consulted only for a button that StandardButtonOf maps to NoButton. Qt assigns the role of its
// standard buttons itself, and the role decides where the platform's layout places the button.
QMessageBox::ButtonRole ButtonRole(TMsgDlgBtn button)
{
    switch (button) {
    case TMsgDlgBtn::mbYes:
    case TMsgDlgBtn::mbYesToAll:
    case TMsgDlgBtn::mbAll: return QMessageBox::YesRole;
    case TMsgDlgBtn::mbNo:
    case TMsgDlgBtn::mbNoToAll: return QMessageBox::NoRole;
    case TMsgDlgBtn::mbOK: return QMessageBox::AcceptRole;
    case TMsgDlgBtn::mbCancel:
    case TMsgDlgBtn::mbClose: return QMessageBox::RejectRole;
    case TMsgDlgBtn::mbHelp: return QMessageBox::HelpRole;
    default: return QMessageBox::ActionRole;
    }
}

QMessageBox::Icon DialogIcon(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning: return QMessageBox::Warning;
    case TMsgDlgType::mtError: return QMessageBox::Critical;
    case TMsgDlgType::mtInformation: return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}

// The result of closing the box without a choice: Cancel wins over No, and mrOk is the fallback.
// For example, Yes/No/Cancel gives mrCancel, Yes/No gives mrNo and a lone OK gives mrOk.
TModalResult EscapeResult(const TMsgDlgButtons& buttons)
{
    if (buttons.Contains(TMsgDlgBtn::mbCancel))
        return mrCancel;
    if (buttons.Contains(TMsgDlgBtn::mbNo))
        return mrNo;
    return mrOk;
}

} // namespace

// Help yields mrNone because it does not end the dialog; ShowMessageDialogBox handles that button
// before it asks for a result.
TModalResult ModalResultOf(TMsgDlgBtn button)
{
    switch (button) {
    case TMsgDlgBtn::mbYes: return mrYes;
    case TMsgDlgBtn::mbNo: return mrNo;
    case TMsgDlgBtn::mbOK: return mrOk;
    case TMsgDlgBtn::mbCancel: return mrCancel;
    case TMsgDlgBtn::mbAbort: return mrAbort;
    case TMsgDlgBtn::mbRetry: return mrRetry;
    case TMsgDlgBtn::mbIgnore: return mrIgnore;
    case TMsgDlgBtn::mbAll: return mrAll;
    case TMsgDlgBtn::mbNoToAll: return mrNoToAll;
    case TMsgDlgBtn::mbYesToAll: return mrYesToAll;
    case TMsgDlgBtn::mbClose: return mrClose;
    case TMsgDlgBtn::mbHelp: return mrNone;
    }
    return mrNone;
}

// Types without a caption of their own take the application's title, or Qt's application name
// while no Application object exists.
QString DialogCaption(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning: return DialogsMessage("STR_WARNING", "Attenzione", "Warning");
    case TMsgDlgType::mtError: return DialogsMessage("STR_ERROR", "Errore", "Error");
    case TMsgDlgType::mtInformation: return DialogsMessage("STR_INFORMATION", "Informazione", "Information");
    case TMsgDlgType::mtConfirmation: return DialogsMessage("STR_CONFIRM", "Conferma", "Confirm");
    default: return Application ? Application->Title() : QCoreApplication::applicationName();
    }
}

// The one place all message dialogs pass through. A queued answer is returned as it is, without
// checking that the request has a button giving that result, and no widget is created on that
// path.
TModalResult ShowMessageDialogBox(const TMessageDialogRequest& original)
{
    // Defaults are filled into a copy, so the caller's request stays unchanged.
    TMessageDialogRequest request = original;
    if (request.Buttons.IsEmpty())
        request.Buttons = TMsgDlgButtons{TMsgDlgBtn::mbOK};
    if (request.Caption.isEmpty())
        request.Caption = DialogCaption(request.DlgType);
    // Recording comes after the defaults and before the queue is looked at, so the records show
    // the effective caption and buttons both for dialogs answered from the queue and for those
    // really shown.
    DialogRecords().append(request);
    if (!AnswerQueue().empty()) {
        const TModalResult answer = AnswerQueue().front();
        AnswerQueue().pop_front();
        return answer;
    }

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(request.Caption);
    box.setText(request.Text);
    box.setIcon(DialogIcon(request.DlgType));
    // Maps each Qt button back to its kind, since the clicked button is all that Qt reports here.
    std::map<QAbstractButton*, TMsgDlgBtn> buttons;
    QAbstractButton* escape = nullptr;
    const TModalResult escapeResult = EscapeResult(request.Buttons);
    // Walks the whole enumeration, so buttons are added in its order whatever order the caller
    // named them in.
    for (std::size_t i = 0; i < EnumCount<TMsgDlgBtn>(); ++i) {
        const auto kind = TMsgDlgBtn(i);
        if (!request.Buttons.Contains(kind))
            continue;
        const QMessageBox::StandardButton standard = StandardButtonOf(kind);
        QPushButton* button = standard != QMessageBox::NoButton
                                  ? box.addButton(standard)
                                  : box.addButton(DialogsMessage("STR_ALL", "&Tutti", "&All"), ButtonRole(kind));
        buttons[button] = kind;
        if (kind == request.DefaultButton)
            box.setDefaultButton(button);
        // The button whose result equals the escape result also becomes Qt's escape button, so the
        // Escape key and a click on it agree. With Yes/No, escapeResult is mrNo and the No button
        // is taken.
        if (ModalResultOf(kind) == escapeResult && !escape)
            escape = button;
    }
    if (escape)
        box.setEscapeButton(escape);
    // Both coordinates must be zero or more; otherwise Qt places the box. MessageDlg relies on
    // this by passing -1, -1.
    if (request.X >= 0 && request.Y >= 0)
        box.move(request.X, request.Y);
    // Repeats only after Help; any other outcome returns.
    for (;;) {
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        const auto found = buttons.find(clicked);
        // clickedButton() is null when the box closed without a button. Null is not a key of the
        // map, so this case gives the escape result.
        if (found == buttons.end())
            return escapeResult;
        if (found->second == TMsgDlgBtn::mbHelp) {
            // The help shows and the question stays open.
            GuardedCall([&] {
                if (Application)
                    Application->HelpContext(request.HelpContext);
            });
            // Runs exec() again on the same box, so its buttons, default and position settings are
            // kept.
            continue;
        }
        return ModalResultOf(found->second);
    }
}

TModalResult MessageDlg(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons, int helpContext)
{
    return MessageDlgPos(text, type, buttons, helpContext, -1, -1);
}

TModalResult MessageDlgPos(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons, int helpContext,
                           int x, int y)
{
    TMessageDialogRequest request;
    request.Text = text;
    request.DlgType = type;
    request.Buttons = buttons;
    request.HelpContext = helpContext;
    request.X = x;
    request.Y = y;
    // Order of preference for the default button, not display order: the first one present wins.
    // Yes/No/Cancel defaults to Yes, and Abort/Retry/Ignore to Retry.
    static constexpr TMsgDlgBtn order[] = {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbYes, TMsgDlgBtn::mbYesToAll,
                                           TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbAll, TMsgDlgBtn::mbNo,
                                           TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbClose};
    // Stays in force when none of the preferred buttons is present. With an empty set it matches
    // the OK button that ShowMessageDialogBox adds; with a set such as Abort/Ignore it matches
    // nothing, and no default is set on the box.
    request.DefaultButton = TMsgDlgBtn::mbOK;
    for (TMsgDlgBtn b : order)
        if (buttons.Contains(b)) {
            request.DefaultButton = b;
            break;
        }
    return ShowMessageDialogBox(request);
}

// Leaves Buttons untouched and lets ShowMessageDialogBox settle an empty set as a single OK. An
// empty caption is likewise replaced there.
void ShowMessage(const QString& text)
{
    TMessageDialogRequest request;
    request.Caption = Application ? Application->Title() : QString();
    request.Text = text;
    request.DlgType = TMsgDlgType::mtCustom;
    ShowMessageDialogBox(request);
}

// Appends to what is already waiting, so several calls build one sequence. Each message dialog
// takes one answer; once the queue is empty, the next one opens a real box and waits for the user.
void TDialogTestHook::QueueAnswers(std::initializer_list<TModalResult> answers)
{
    for (TModalResult a : answers)
        AnswerQueue().push_back(a);
}

// A count above zero after a scenario means that fewer message dialogs came up than answers were
// queued.
int TDialogTestHook::PendingAnswers()
{
    return int(AnswerQueue().size());
}

// Returns the live list, not a snapshot: later dialogs append to it and Reset empties it. Copy it
// to keep the entries.
const QList<TMessageDialogRequest>& TDialogTestHook::Recorded()
{
    return DialogRecords();
}

// Clears answers and records only. A hook set with TCommonDialog::SetTestHook stays installed.
void TDialogTestHook::Reset()
{
    AnswerQueue().clear();
    DialogRecords().clear();
}

// --- Common dialogs -------------------------------------------------------

const TClassInfo& TCommonDialog::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TCommonDialog>("TCommonDialog")
                                     .Parent<TComponent>()
                                     .Property("HelpContext", &TCommonDialog::HelpContext,
                                               &TCommonDialog::SetHelpContext)
                                     .Default(0));
    return info;
}

TCommonDialog::TCommonDialog(TComponent* owner) : TComponent(owner) {}

// Replaces the hook for all common dialogs; passing an empty function restores the real ones.
void TCommonDialog::SetTestHook(std::function<bool(TCommonDialog&)> hook)
{
    CommonDialogHook() = std::move(hook);
}

bool TCommonDialog::Execute()
{
    // The hook stands in for the whole dialog: its return value becomes the result, and OnShow,
    // DoExecute and OnClose are not run. It receives the dialog itself, so it can set fields as a
    // user's choice would.
    if (CommonDialogHook())
        return CommonDialogHook()(*this);
    if (OnShow)
        OnShow(this);
    const bool result = DoExecute();
    // Runs after acceptance and cancellation alike, when DoExecute has already stored any result
    // in the fields.
    if (OnClose)
        OnClose(this);
    return result;
}

const TClassInfo& TOpenDialog::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TOpenDialog>("TOpenDialog")
                                     .Parent<TCommonDialog>()
                                     .Factory<TComponent*>()
                                     .Property("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::DefaultExt)
                                     .Property("FileName", &TOpenDialog::FileName, &TOpenDialog::FileName)
                                     .Property("Filter", &TOpenDialog::Filter, &TOpenDialog::Filter)
                                     .Property("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::FilterIndex)
                                     .Property("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::InitialDir)
                                     .Property("Title", &TOpenDialog::Title, &TOpenDialog::Title));
    return info;
}

TOpenDialog::TOpenDialog(TComponent* owner) : TCommonDialog(owner), FFiles(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

// Turns caption|patterns pairs into Qt's form. "Text|*.txt;*.log|All|*.*" splits into four parts
// and gives "Text (*.txt *.log)" and "All (*.*)". A last caption without patterns is dropped, and
// an empty Filter gives an empty list.
QStringList TOpenDialog::NameFilters() const
{
    QStringList result;
    const QStringList parts = Filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The two-argument arg() replaces both markers in one pass, so a "%2" inside a caption is
        // not taken for a marker.
        result << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return result;
}

// Serves opening and saving, with IsSave() choosing between them. On cancel FileName, FilterIndex
// and FFiles keep their former values.
bool TOpenDialog::DoExecute()
{
    QFileDialog dialog(QApplication::activeWindow(), Title, InitialDir);
    dialog.setAcceptMode(IsSave() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (IsSave())
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (Options.Contains(TOpenOption::ofAllowMultiSelect))
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        dialog.setFileMode(Options.Contains(TOpenOption::ofFileMustExist) ? QFileDialog::ExistingFile
                                                                          : QFileDialog::AnyFile);
    // Qt asks before overwriting unless told not to, so the question remains only for a save
    // dialog with ofOverwritePrompt.
    if (!IsSave() || !Options.Contains(TOpenOption::ofOverwritePrompt))
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList filters = NameFilters();
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1 while the list counts from 0: with two filters, 2 selects
        // filters[1]. A value out of range leaves Qt's own selection.
        if (FilterIndex >= 1 && FilterIndex <= filters.size())
            dialog.selectNameFilter(filters[FilterIndex - 1]);
    }
    if (!DefaultExt.isEmpty())
        dialog.setDefaultSuffix(DefaultExt);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList selected = dialog.selectedFiles();
    FFiles->Clear();
    for (const QString& f : selected)
        FFiles->Add(f);
    // value(0) gives an empty string for an empty list, where indexing would be out of bounds.
    // With several files FileName holds the first and FFiles all of them.
    FileName = selected.value(0);
    // Back to counting from 1; a filter not found in the list gives -1 + 1 = 0, as when no filters
    // were set.
    FilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TSaveDialog, TOpenDialog)

TSaveDialog::TSaveDialog(TComponent* owner) : TOpenDialog(owner)
{
    // Only the initial setting: code that later removes the option turns the overwrite question
    // off.
    Options.Include(TOpenOption::ofOverwritePrompt);
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TFolderDialog, TCommonDialog)

TFolderDialog::TFolderDialog(TComponent* owner) : TCommonDialog(owner) {}

bool TFolderDialog::DoExecute()
{
    const QString dir = QFileDialog::getExistingDirectory(QApplication::activeWindow(), Title, Directory);
    // Qt returns an empty string on cancel, and Directory then keeps its value.
    if (dir.isEmpty())
        return false;
    Directory = dir;
    return true;
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TColorDialog, TCommonDialog)

TColorDialog::TColorDialog(TComponent* owner) : TCommonDialog(owner) {}

// Loads the custom colours into Qt's palette before the dialog opens. That palette is shared by
// the whole process, and slots that no valid entry names keep their current colour.
bool TColorDialog::DoExecute()
{
    for (const QString& entry : CustomColors) {
        const int eq = int(entry.indexOf(QLatin1Char('=')));
        const QString key = entry.left(eq).trimmed().toUpper();
        // Accepts only names made of "Color" and one further character, in any case. Without "=",
        // eq is -1 and left() returns the whole entry, so eq is tested here as well.
        if (eq < 0 || key.size() != 6 || !key.startsWith(QLatin1String("COLOR")))
            continue;
        // The letter picks the slot: "ColorA" gives 0 and "ColorC" gives 2. A character below A,
        // as in "Color1", gives a negative index, which the range test below rejects.
        const int index = key[5].unicode() - u'A';
        bool ok = false;
        const uint rgb = entry.mid(eq + 1).trimmed().toUInt(&ok, 16);
        if (ok && index >= 0 && index < QColorDialog::customCount())
            QColorDialog::setCustomColor(index, QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    }
    const QColor c = QColorDialog::getColor(ColorToQColor(Color), QApplication::activeWindow());
    // An invalid colour is how Qt reports cancel; it must not reach the conversion, so Color stays
    // as it was.
    if (!c.isValid())
        return false;
    Color = QColorToColor(c);
    return true;
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TFontDialog, TCommonDialog)

TFontDialog::TFontDialog(TComponent* owner) : TCommonDialog(owner), FFont(std::make_unique<TFont>()) {}

TFontDialog::~TFontDialog() = default;

bool TFontDialog::DoExecute()
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, FFont->ToQFont(), QApplication::activeWindow());
    // On cancel getFont still returns a font, so ok, not the returned value, decides whether FFont
    // changes.
    if (ok)
        FFont->SetFromQFont(f);
    return ok;
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPrintDialog, TCommonDialog)

TPrintDialog::TPrintDialog(TComponent* owner) : TCommonDialog(owner) {}

bool TPrintDialog::DoExecute()
{
    QPrinter printer;
    // The printer carries the copy count into the dialog and back out. It lives only for this
    // call, and Copies is updated only on acceptance.
    printer.setCopyCount(Copies);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Copies = printer.copyCount();
    return true;
}
