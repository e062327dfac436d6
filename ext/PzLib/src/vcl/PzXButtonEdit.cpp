/*
 * Puts a button inside the edge of a text edit and lets it open a calendar, clock, file, folder or
 * colour chooser, depending on the edit's style. TPzXButtonEditParts holds what the plain and the
 * data-bound edit share: geometry, glyphs, mouse state, key handling and dialogs. A mouse click
 * travels from the button widget through ButtonPressed and ButtonReleased to ButtonEditClick,
 * which each edit implements; keys arrive there through ButtonKeyDown and ButtonKeyPress. The
 * plain edit writes the chosen value to its text, the data-bound one to its field. The button's
 * rectangle is kept in the edit's coordinates, so PlaceButton must run after a change of size,
 * direction or button width.
 */
#include "PzXButtonEdit.h"

#include "FPzCalendarView.h"
#include "FPzClock.h"
#include "PzCommonMessages.h"
#include "PzFields.h"
#include "PzGraphicUtils.h"
#include "PzLibVclResources.h"
#include "PzStrUtils.h"
#include "PzWin32.h"
#include "PzXForms.h"
#include "PzXTypes.h"

#include "Canvas.h"
#include "DataSet.h"
#include "DataSource.h"
#include "DateUtils.h"
#include "Dialogs.h"
#include "FieldDataLink.h"
#include "Fields.h"
#include "FileUtils.h"
#include "FormatSettings.h"
#include "Reflection.h"
#include "Styles.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <cmath>

namespace {

// Halves round away from zero: 10 at 5/4 is 12.5 and gives 13. The denominator must not be zero.
int RoundScaled(int value, int numerator, int denominator)
{
    return int(std::lround(double(value) * numerator / denominator));
}

// MulDiv: the product over the divisor, halves away from zero.
int MulDivRounded(int value, int numerator, int denominator)
{
    // A zero divisor yields -1, as MulDiv does, instead of a division error.
    if (denominator == 0)
        return -1;
    // The product is formed in 64 bits, since two large ints could overflow 32.
    const int64_t product = int64_t(value) * numerator;
    const int64_t half = std::abs(int64_t(denominator)) / 2;
    // Half the divisor is added to the absolute value and the sign put back afterwards, so both
    // signs round alike: 21 * 3 / 2 gives (63 + 1) / 2 = 32, and -21 * 3 / 2 gives -32.
    const int64_t q = (product >= 0) == (denominator > 0) ? (std::abs(product) + half) / std::abs(int64_t(denominator))
                                                           : -((std::abs(product) + half) / std::abs(int64_t(denominator)));
    return int(q);
}

// Compares by position, so the date and time styles must stay next to each other in the
// enumeration. A value inserted between them would be taken for a date or time.
bool StyleIsDateOrTime(TButtonEditStyle style)
{
    return style >= TButtonEditStyle::besDate && style <= TButtonEditStyle::besTimeHHMMSS;
}

// Also depends on the enumeration's order: the three date styles must be adjacent.
bool StyleIsDate(TButtonEditStyle style)
{
    return style >= TButtonEditStyle::besDate && style <= TButtonEditStyle::besDateHHMMSS;
}

bool StyleIsTime(TButtonEditStyle style)
{
    return style == TButtonEditStyle::besTime || style == TButtonEditStyle::besTimeHHMMSS;
}

// One switch for the whole program, read at each paint of a button.
bool hookRegistered = false;

} // namespace

// The button inside the edit's right edge: paints through the edit and
// hands its mouse to it. Over it the cursor is the arrow.
class TPzXButtonEditButton : public QWidget
{
public:
    // The button refuses the focus so that a click on it does not take the focus from the edit;
    // ButtonPressed focuses the edit itself.
    TPzXButtonEditButton(QWidget* parent, TPzXButtonEditParts* parts) : QWidget(parent), FParts(parts)
    {
        setCursor(Qt::ArrowCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Drawing code uses FButtonRect, which is in the edit's coordinates. Mapping the button's
        // geometry onto its own area makes that work: for a button at (100, 1), the logical point
        // (100, 1) lands on the widget's pixel (0, 0). The clip rectangle is in the same logical
        // coordinates.
        painter.setWindow(geometry());
        painter.setViewport(rect());
        painter.setClipRect(geometry());
        TCanvas canvas(&painter);
        GuardedCall([&] {
            // The style's look is used only when the hook is registered and a custom style is
            // active; otherwise the button draws itself.
            if (TPzXButtonEditStyleHook::IsRegistered() && TStyleManager::IsCustomStyleActive())
                TPzXButtonEditStyleHook::PaintButton(*FParts, &canvas);
            else
                FParts->DrawButton(&canvas);
        });
    }
    // Other mouse buttons do nothing but are accepted too, since an ignored mouse event would be
    // passed on to the edit underneath.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            GuardedCall([this] { FParts->ButtonPressed(); });
        e->accept();
    }
    // Qt sends a double-click event in place of the second press. Without this, the second of two
    // quick clicks would have no press to match its release.
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) {
            // Turns the button's coordinates into the edit's: (5, 3) in a button at (100, 1)
            // becomes (105, 4). Qt keeps sending mouse events to the pressed widget, so the point
            // may lie outside the button.
            const QPoint at = e->position().toPoint() + pos();
            GuardedCall([this, at] { FParts->ButtonReleased(at); });
        }
        e->accept();
    }
    void enterEvent(QEnterEvent*) override { FParts->SetMouseOverButton(true); }
    void leaveEvent(QEvent*) override { FParts->SetMouseOverButton(false); }

private:
    // Borrowed: the parts object creates this widget and passes itself in.
    TPzXButtonEditParts* FParts;
};

// An empty result means that the style brings no mask, and callers then leave the edit's mask
// alone. TPzXDBButtonEdit::ButtonEditClick compares field masks with two of these texts, so both
// places must be changed together.
QString ButtonEditStyleMask(TButtonEditStyle style)
{
    switch (style) {
    case TButtonEditStyle::besDate: return QStringLiteral("!99/99/9999;1; ");
    case TButtonEditStyle::besDateHHMM: return QStringLiteral("!99/99/9999 99:99;1; ");
    case TButtonEditStyle::besDateHHMMSS: return QStringLiteral("!99/99/9999 99:99:99;1; ");
    case TButtonEditStyle::besTime: return QStringLiteral("!99:99;1; ");
    case TButtonEditStyle::besColor: return QStringLiteral(">aaaaaa;1; ");
    default: return QString();
    }
}

// Lists exactly the styles for which ButtonEditStyleMask has a date or time mask.
bool IsDateTimeInputStyle(TButtonEditStyle style)
{
    return style == TButtonEditStyle::besDate || style == TButtonEditStyle::besDateHHMM
           || style == TButtonEditStyle::besDateHHMMSS || style == TButtonEditStyle::besTime;
}

// Accepts only an existing regular file without execute permission. An empty path, a folder and a
// missing file all give false.
bool IsOpenableDocument(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isExecutable();
}

// --- TPzXButtonEditParts ----------------------------------------------------

TPzXButtonEditParts::TPzXButtonEditParts(TCustomEdit* edit)
    : FEdit(edit), FTextIndicatorImages(std::make_unique<TCustomImageList>(nullptr)),
      FCalendarIndicatorImages(std::make_unique<TCustomImageList>(nullptr))
{
    // As a child of the edit's widget, the button is deleted by Qt together with it. It has no
    // position yet; the constructors of the two edits call PlaceButton.
    FButton = new TPzXButtonEditButton(edit->EditWidget(), this);
    FButton->show();
    LoadGlyphs(1, 1);
}

TPzXButtonEditParts::~TPzXButtonEditParts() = default;

QWidget* TPzXButtonEditParts::ButtonWidget() const
{
    return FButton;
}

// The resource is a strip of four equal cells side by side, one for each button state. A strip of
// 64 by 16 at 5/4 becomes 80 by 20, and the cells are cut at x = 0, 20, 40 and 60.
void TPzXButtonEditParts::LoadGlyphs(int numerator, int denominator)
{
    auto load = [&](TCustomImageList* list, const char* name) {
        QImage strip = LoadBitmapResource(QString::fromLatin1(name));
        const int w = RoundScaled(strip.width() / 4, numerator, denominator);
        const int h = RoundScaled(strip.height(), numerator, denominator);
        list->Clear();
        list->SetWidth(w);
        list->SetHeight(h);
        ResizeBitmap(strip, RoundScaled(strip.width(), numerator, denominator), h);
        for (int i = 0; i < 4; ++i)
            list->Add(QIcon(QPixmap::fromImage(strip.copy(i * w, 0, w, h))));
    };
    load(FTextIndicatorImages.get(), "PZXBUTTONEDIT_PZSEARCH");
    load(FCalendarIndicatorImages.get(), "PZXBUTTONEDIT_PZCALENDAR");
}

// The width must be scaled before PlaceButton uses it: 20 at 120/96 becomes 25.
void TPzXButtonEditParts::ChangeScale(int numerator, int denominator)
{
    FButtonWidth = MulDivRounded(FButtonWidth, numerator, denominator);
    LoadGlyphs(numerator, denominator);
    PlaceButton();
}

// Button plus frame, with no room for text: a button 20 wide gives 24 with Ctl3D and 22 without.
int TPzXButtonEditParts::CollapsedWidth() const
{
    return FButtonWidth + (FEdit->Ctl3D() ? 4 : 2);
}

// The inset starts at 2 and drops by one for a missing border and by one for Ctl3D, so it ranges
// from 0 to 2. An edit of 121 by 21 with a border and Ctl3D has an inset of 1, leaving x = 1 to
// 119 for the inside; a button 20 wide then starts at 100.
void TPzXButtonEditParts::PlaceButton()
{
    int d = 2;
    if (FEdit->BorderStyle() == TBorderStyle::bsNone)
        --d;
    if (FEdit->Ctl3D())
        --d;
    const QRect window(0, 0, FEdit->Width(), FEdit->Height());
    const QRect inner = window.adjusted(d, d, -d, -d);
    if (FEdit->UseRightToLeftAlignment()) {
        FButtonRect = QRect(inner.left(), inner.top(), FButtonWidth, inner.height());
        // The margin on the button's side keeps the text from running underneath it; the opposite
        // margin goes back to 0 in case the direction has changed.
        FEdit->EditWidget()->setTextMargins(FButtonWidth, 0, 0, 0);
    } else {
        // QRect::right() is the last column inside the rectangle, not the one after it, hence the
        // + 1.
        FButtonRect = QRect(inner.right() - FButtonWidth + 1, inner.top(), FButtonWidth, inner.height());
        FEdit->EditWidget()->setTextMargins(0, 0, FButtonWidth, 0);
    }
    FButton->setGeometry(FButtonRect);
    FButton->update();
}

// Both edits also call this when they lose the focus, so a press that was under way no longer
// counts as a click.
void TPzXButtonEditParts::ReleaseButton()
{
    if (!FButtonDown)
        return;
    FButtonDown = false;
    FButton->update();
}

// The edit is focused first, because the button widget itself never takes the focus.
void TPzXButtonEditParts::ButtonPressed()
{
    if (!FEdit->Focused() && FEdit->CanFocus())
        FEdit->SetFocus();
    FButtonDown = true;
    FButton->update();
}

void TPzXButtonEditParts::ButtonReleased(const QPoint& at)
{
    // ReleaseButton clears the flag, so it is saved first. A click needs both the press and the
    // release on the button; dragging off it before letting go cancels. The button is up again
    // before a dialog can open.
    const bool wasDown = FButtonDown;
    ReleaseButton();
    if (wasDown && ButtonHit(at))
        ButtonEditClick();
}

// In right-to-left layout the hit area runs from the edit's left edge to the button's right edge,
// so the narrow border beside the button counts as well. With the button at x = 1 and 20 wide,
// right is 21 and x from 0 to 20 hits.
bool TPzXButtonEditParts::ButtonHit(const QPoint& at) const
{
    if (!FEdit->UseRightToLeftAlignment())
        return FButtonRect.contains(at);
    const int right = FButtonRect.left() + FButtonRect.width();
    const QPoint client(at.x() - right, at.y());
    const QRect rect(0, FButtonRect.top(), right, FButtonRect.height());
    return rect.contains(client.x() + right, client.y());
}

// Repaints only when the state really changes.
void TPzXButtonEditParts::SetMouseOverButton(bool value)
{
    if (FMouseOverButton == value)
        return;
    FMouseOverButton = value;
    FButton->update();
}

// The order of the tests sets the priority: disabled, then pressed, then hot. The state is also
// the index of the glyph in the strip: 0 normal, 1 hot, 2 pressed, 3 disabled.
void TPzXButtonEditParts::DrawButton(TCanvas* canvas)
{
    int state = 0;
    TColor color = GetStyledColor(clWindow);
    if (!FEdit->Enabled()) {
        state = 3;
        color = GetStyledColor(clBtnFace);
    } else if (FButtonDown) {
        state = 2;
        color = GetStyledColor(clBtnShadow);
    } else if (FMouseOverButton) {
        // The hot button takes the disabled button colour, as it always did.
        state = 1;
        color = GetStyledColor(clBtnFace);
    }
    canvas->Brush().Color = color;
    canvas->FillRect(FButtonRect);
    // Date and time styles keep calendar glyph 0 in every state, so there only the background
    // shows the difference.
    if (StyleIsDateOrTime(FButtonEditStyle))
        canvas->Draw(FButtonRect.left(), FButtonRect.top(), FCalendarIndicatorImages->GetImage(0));
    else
        canvas->Draw(FButtonRect.left(), FButtonRect.top(), FTextIndicatorImages->GetImage(state));
}

// Returns true when the key was used up; the KeyDown overrides then skip the inherited handling.
// Setting key to 0 tells later handlers the same. Space opens the chooser only when collapsed,
// because otherwise it is ordinary text.
bool TPzXButtonEditParts::ButtonKeyDown(TWord& key, const TShiftState& shift)
{
    const bool altDown = key == VK_DOWN && shift.Contains(TShiftStateFlag::ssAlt);
    if (altDown || key == FShortCut || (key == VK_SPACE && FCollapsed)) {
        key = 0;
        ButtonEditClick();
        return true;
    }
    // A collapsed edit shows no text to edit, so these keys clear the whole value.
    if ((key == VK_DELETE || key == VK_BACK) && FCollapsed) {
        key = 0;
        ClearValue();
        return true;
    }
    return false;
}

// Enter acts as a click only in the ellipsis style. The key is blanked so that it is not processed
// further.
void TPzXButtonEditParts::ButtonKeyPress(QChar& key)
{
    if (key == u'\r' && FButtonEditStyle == TButtonEditStyle::besEllipsis) {
        key = QChar();
        ButtonEditClick();
    }
}

bool TPzXButtonEditParts::RunFileDialog(const QString& title, const QString& filter, QString& result)
{
    const QString text = FEdit->Text();
    // Either kind of slash may end the folder part. "docs\a.txt" splits into "docs\" and "a.txt";
    // with no slash the index is -1, the folder is empty and the whole text is the name.
    const int slash = int(qMax(text.lastIndexOf(u'/'), text.lastIndexOf(u'\\')));
    const QString folder = slash >= 0 ? text.left(slash + 1) : QString();
    const QString name = text.mid(slash + 1);
    // Macros are expanded in the folder only, so the dialog opens at a real path while the name
    // stays as typed. A bare name skips the folder steps.
    QString fileName = folder.isEmpty() ? name : IncludeTrailingPathDelimiter(ExpandPathMacros(0, folder)) + name;
    const TNotifyEvent before = BeforeDialogExecute;
    // The handler gets the dialog for its own adjustments. On cancel the function returns before
    // result is written.
    if (!SelectFileWithDialog(fileName, title, filter, [before](TCommonDialog* dialog) {
            if (before)
                before(dialog);
        }))
        return false;
    const QFileInfo chosen(fileName);
    // The chosen folder is turned back into its macro form before it is stored. The delimiter is
    // ensured again afterwards, so folder and name are joined properly whatever the collapsing
    // left at the end.
    QString chosenFolder = IncludeTrailingPathDelimiter(chosen.absolutePath());
    CollapsePathMacros(0, chosenFolder);
    result = IncludeTrailingPathDelimiter(chosenFolder) + chosen.fileName();
    return true;
}

// Like the file dialog, it expands macros for display and collapses them in the result; result is
// untouched on cancel.
bool TPzXButtonEditParts::RunFolderDialog(QString& result)
{
    TFolderDialog dialog(nullptr);
    dialog.Directory = ExpandPathMacros(0, FEdit->Text());
    if (!dialog.Execute())
        return false;
    QString folder = IncludeTrailingPathDelimiter(dialog.Directory);
    CollapsePathMacros(0, folder);
    result = folder;
    return true;
}

// The dialog starts from the colour written as hex text in the edit, and result is set only when
// the user accepts.
bool TPzXButtonEditParts::RunColorDialog(TColor& result)
{
    TColor color = HexStringToColor(FEdit->Text());
    const TNotifyEvent before = BeforeDialogExecute;
    if (!SelectColorWithDialog(color, nullptr, [before](TCommonDialog* dialog) {
            if (before)
                before(dialog);
        }))
        return false;
    result = color;
    return true;
}

// --- TPzXButtonEdit ---------------------------------------------------------

#define PZX_BUTTON_EDIT_PROPERTIES(C)                                                                    \
    .Property("IsEmpty", [](const C& c) { return c.IsEmpty(); })                                         \
        .Stored(false)                                                                                   \
        .Property("ButtonWidth", &C::ButtonWidth, &C::SetButtonWidth)                                    \
        .Default(20)                                                                                     \
        .Property("ButtonEditStyle", &C::ButtonEditStyle, &C::SetButtonEditStyle)                        \
        .Default(TButtonEditStyle::besEllipsis)                                                          \
        .Property("OnButtonEditClick", &C::OnButtonEditClick, &C::OnButtonEditClick)                     \
        .Property("ShortCut", [](const C& c) { return int(c.ShortCut()); },                               \
                  [](C& c, int v) { c.SetShortCut(TShortCut(v)); })                                      \
        .Default(114)                                                                                    \
        .Property("Collapsed", &C::Collapsed, &C::SetCollapsed)                                          \
        .Default(false)                                                                                  \
        .Property("BeforeDialogExecute", &C::BeforeDialogExecute, &C::BeforeDialogExecute)              \
        .Property("DateTimeValue", &C::DateTimeValue, &C::SetDateTimeValue)

// The property list comes from a macro shared with the data-bound edit, so both publish the same
// names and defaults. The defaults must match the initial values of the fields behind them.
const TClassInfo& TPzXButtonEdit::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzXButtonEdit>("TPzXButtonEdit")
                                     .Parent<TPzXMaskEdit>()
                                     .Factory<TComponent*>() PZX_BUTTON_EDIT_PROPERTIES(TPzXButtonEdit));
    return info;
}

// The parts constructor leaves the button without a position, so it is placed here once the edit
// exists.
TPzXButtonEdit::TPzXButtonEdit(TComponent* owner) : TPzXMaskEdit(owner), TPzXButtonEditParts(this)
{
    ApplyStyleAttributes(this);
    PlaceButton();
}

void TPzXButtonEdit::SetButtonEditStyle(TButtonEditStyle value)
{
    if (value == FButtonEditStyle)
        return;
    FButtonEditStyle = value;
    const QString mask = ButtonEditStyleMask(value);
    if (!mask.isEmpty())
        SetEditMask(mask);
    // Placing also repaints, which is needed because the glyph depends on the style.
    PlaceButton();
}

void TPzXButtonEdit::SetButtonWidth(int value)
{
    if (value == FButtonWidth)
        return;
    FButtonWidth = value;
    PlaceButton();
}

// The flag is set before the bounds, since SetBounds reads it. The former width is not kept:
// switching back to false leaves the edit narrow until new bounds are set.
void TPzXButtonEdit::SetCollapsed(bool value)
{
    FCollapsed = value;
    if (value)
        SetBounds(Left(), Top(), CollapsedWidth(), Height());
}

// While collapsed, any requested width is overridden, so a layout change cannot stretch the edit.
void TPzXButtonEdit::SetBounds(int left, int top, int width, int height)
{
    if (FCollapsed)
        width = CollapsedWidth();
    TPzXMaskEdit::SetBounds(left, top, width, height);
}

void TPzXButtonEdit::Resize()
{
    TPzXMaskEdit::Resize();
    PlaceButton();
}

void TPzXButtonEdit::BiDiModeChanged()
{
    TPzXMaskEdit::BiDiModeChanged();
    // The button changes sides with the reading direction, and the text margins go with it.
    PlaceButton();
}

void TPzXButtonEdit::SetEnabled(bool value)
{
    TPzXMaskEdit::SetEnabled(value);
    // The button's look depends on the edit's enabled state, so it has to be repainted as well.
    ButtonWidget()->update();
}

// A masked date with nothing typed still holds its separators. With "/" as date separator, "  /  /
// " loses its blanks and slashes and counts as empty; so does text made up only of number
// separators.
bool TPzXButtonEdit::IsEmpty() const
{
    const TCharSet separators{u' ', FormatSettings.DateSeparator.unicode(), FormatSettings.TimeSeparator.unicode(),
                              FormatSettings.ThousandSeparator.unicode(), FormatSettings.DecimalSeparator.unicode()};
    return RemoveCharsInSet(Text(), separators).isEmpty();
}

// Text that does not parse and an edit without date input both give 0, so the result alone does
// not tell these cases from a real zero value.
TDateTime TPzXButtonEdit::DateTimeValue() const
{
    TDateTime value = 0;
    if (isDateTimeInput() && TryStrToDateTime(Text(), value))
        return value;
    return 0;
}

void TPzXButtonEdit::SetDateTimeValue(TDateTime value)
{
    SetText(DateTimeToStr(value));
}

void TPzXButtonEdit::ClearValue()
{
    SetText(QString());
}

// A disabled or read-only edit never opens a chooser; at most it opens the file it names.
// Otherwise an OnButtonEditClick handler replaces the built-in action entirely, and only without
// one does the style decide. The ellipsis style has no built-in action and relies on the handler.
void TPzXButtonEdit::ButtonEditClick()
{
    if (!Enabled() || ReadOnly()) {
        // Only an existing document is handed on, never a program.
        if (FButtonEditStyle == TButtonEditStyle::besFile) {
            const QString path = ExpandPathMacros(0, Text());
            if (IsOpenableDocument(path))
                OpenFileWithRegisteredOpener(Widget(), 0, path, nullptr);
        }
        return;
    }
    if (OnButtonEditClick) {
        OnButtonEditClick(this);
        return;
    }
    if (StyleIsDate(FButtonEditStyle)) {
        ShowCalendarPopUp(this, FButtonEditStyle);
    } else if (StyleIsTime(FButtonEditStyle)) {
        ShowClockPopUp(this, FButtonEditStyle);
    } else if (FButtonEditStyle == TButtonEditStyle::besFile) {
        // The text changes only if the dialog was accepted; the folder and colour branches work
        // the same way.
        QString chosen;
        if (RunFileDialog(PzCommonMessages::DEFAULT_DIALOG_TITLE(), PzCommonMessages::ALL_FILES_FILTER(), chosen))
            SetText(chosen);
    } else if (FButtonEditStyle == TButtonEditStyle::besFolder) {
        QString chosen;
        if (RunFolderDialog(chosen))
            SetText(chosen);
    } else if (FButtonEditStyle == TButtonEditStyle::besColor) {
        TColor color = 0;
        if (RunColorDialog(color))
            SetText(ColorToHexString(color));
    }
}

// DoExit removes the mask from an empty date edit, so it is put back here before the inherited
// handling sees the edit.
void TPzXButtonEdit::DoEnter()
{
    const QString mask = ButtonEditStyleMask(FButtonEditStyle);
    if (!mask.isEmpty())
        SetEditMask(mask);
    TPzXMaskEdit::DoEnter();
}

// On leaving, a date or time is either cleared completely or rewritten in the default format of
// its style, so entries end up looking alike.
void TPzXButtonEdit::DoExit()
{
    ReleaseButton();
    if (isDateTimeInput()) {
        if (IsEmpty()) {
            // Without its mask the edit would keep the mask's literals.
            SetText(QString());
            SetEditMask(QString());
            SetText(QString());
        } else {
            TDateTime value = 0;
            if (!TryStrToDateTime(Text(), value)) {
                // The edit gets the focus back and keeps the typed text.
                SetFocus();
                // Parses the text that has just failed, this time with the call that raises an
                // error. The exception leaves DoExit here, so neither the formatting below nor the
                // inherited exit runs.
                StrToDateTime(Text());
            }
            switch (FButtonEditStyle) {
            case TButtonEditStyle::besDate: SetText(FormatDateTime(GetDefaultDateFormat(), value)); break;
            case TButtonEditStyle::besDateHHMM: SetText(FormatDateTime(GetDefaultDateTimeFormat(), value)); break;
            case TButtonEditStyle::besDateHHMMSS:
                SetText(FormatDateTime(GetDefaultDateTimeSecFormat(), value));
                break;
            // Keeps the first five characters of the time format, so that one such as "hh:nn:ss"
            // is cut to "hh:nn" and the seconds are dropped.
            default: SetText(FormatDateTime(GetDefaultTimeSecFormat().left(5), value)); break;
            }
        }
    }
    TPzXMaskEdit::DoExit();
}

// A key that worked the button does not reach the inherited edit.
void TPzXButtonEdit::KeyDown(TWord& key, const TShiftState& shift)
{
    if (ButtonKeyDown(key, shift))
        return;
    TPzXMaskEdit::KeyDown(key, shift);
}

// The inherited handling comes first, so a key it has blanked no longer triggers the button.
void TPzXButtonEdit::KeyPress(QChar& key)
{
    TPzXMaskEdit::KeyPress(key);
    ButtonKeyPress(key);
}

// --- TPzXDBButtonEdit -------------------------------------------------------

const TClassInfo& TPzXDBButtonEdit::ClassInfo()
{
    // DataField is bound to this class's setter, which also selects the date style.
    static const TClassInfo info(TClassInfoBuilder<TPzXDBButtonEdit>("TPzXDBButtonEdit")
                                     .Parent<TPzXDBEdit>()
                                     .Factory<TComponent*>() PZX_BUTTON_EDIT_PROPERTIES(TPzXDBButtonEdit)
                                     .Property("DataField", &TPzXDBButtonEdit::DataField,
                                               &TPzXDBButtonEdit::SetDataField));
    return info;
}

TPzXDBButtonEdit::TPzXDBButtonEdit(TComponent* owner) : TPzXDBEdit(owner), TPzXButtonEditParts(this)
{
    PlaceButton();
}

// Unlike the plain edit, no mask is set here.
void TPzXDBButtonEdit::SetButtonEditStyle(TButtonEditStyle value)
{
    if (value == FButtonEditStyle)
        return;
    FButtonEditStyle = value;
    PlaceButton();
}

void TPzXDBButtonEdit::SetButtonWidth(int value)
{
    if (value == FButtonWidth)
        return;
    FButtonWidth = value;
    PlaceButton();
}

void TPzXDBButtonEdit::SetCollapsed(bool value)
{
    FCollapsed = value;
    if (value)
        SetBounds(Left(), Top(), CollapsedWidth(), Height());
}

// The field can be looked up only after the inherited setter has stored its name. A date or
// date-time field selects the date style; with another type or no field, the style stays as it
// was.
void TPzXDBButtonEdit::SetDataField(const QString& value)
{
    TPzXDBEdit::SetDataField(value);
    if (TField* field = Field();
        field && (field->DataType() == TFieldType::ftDate || field->DataType() == TFieldType::ftDateTime))
        SetButtonEditStyle(TButtonEditStyle::besDate);
}

// Judged by the field and not by the text on screen, so typed characters that have not reached the
// field do not count.
bool TPzXDBButtonEdit::IsEmpty() const
{
    return Field() && Field()->IsNull();
}

TDateTime TPzXDBButtonEdit::DateTimeValue() const
{
    TDateTime value = 0;
    if (isDateTimeInput() && TryStrToDateTime(Text(), value))
        return value;
    return 0;
}

void TPzXDBButtonEdit::SetDateTimeValue(TDateTime value)
{
    SetText(DateTimeToStr(value));
}

// True if the data set is already editing or inserting, or if its data source may start an edit by
// itself. A browsing data set with AutoEdit off gives false.
bool TPzXDBButtonEdit::CanChangeData() const
{
    if (TField* field = Field(); field && field->DataSet()
                                 && (field->DataSet()->State() == TDataSetState::dsEdit
                                     || field->DataSet()->State() == TDataSetState::dsInsert))
        return true;
    return Field() && DataSource() && DataSource()->AutoEdit();
}

// Does nothing when the data may not change. A successful CanChangeData also guarantees that there
// is a field. Edit() is called only when no edit or insert is under way, as the value can be set
// only in those states.
void TPzXDBButtonEdit::SetFieldValue(const Variant& value)
{
    if (!CanChangeData())
        return;
    TDataSet* ds = Field()->DataSet();
    if (ds->State() != TDataSetState::dsEdit && ds->State() != TDataSetState::dsInsert)
        ds->Edit();
    Field()->SetAsVariant(value);
}

void TPzXDBButtonEdit::SetBounds(int left, int top, int width, int height)
{
    if (FCollapsed)
        width = CollapsedWidth();
    TPzXDBEdit::SetBounds(left, top, width, height);
}

void TPzXDBButtonEdit::Resize()
{
    TPzXDBEdit::Resize();
    PlaceButton();
}

void TPzXDBButtonEdit::BiDiModeChanged()
{
    TPzXDBEdit::BiDiModeChanged();
    PlaceButton();
}

void TPzXDBButtonEdit::SetEnabled(bool value)
{
    TPzXDBEdit::SetEnabled(value);
    ButtonWidget()->update();
}

// The data link must allow the change and enter edit state first; the field is then cleared, not
// given an empty string.
void TPzXDBButtonEdit::ClearValue()
{
    if (DataLink()->CanModify() && DataLink()->Edit())
        Field()->Clear();
}

// Follows the same order as the plain edit: locked state, then handler, then style. Results go
// through SetFieldValue, so they are dropped if the data set cannot be edited.
void TPzXDBButtonEdit::ButtonEditClick()
{
    TField* field = Field();
    if (!Enabled() || ReadOnly()) {
        // The stored name is expanded, and only an existing document is
        // handed on, never a program.
        if (FButtonEditStyle == TButtonEditStyle::besFile && field && IsFileNameField(field)) {
            const QString path = ExpandPathMacros(0, field->AsString());
            if (IsOpenableDocument(path))
                OpenFileWithRegisteredOpener(Widget(), 0, path, DataSource() ? DataSource()->DataSet() : nullptr);
        }
        return;
    }
    if (OnButtonEditClick) {
        OnButtonEditClick(this);
        return;
    }
    // The field's mask decides whether the chooser also asks for minutes or seconds, which
    // SetDataField cannot tell from the type. The style is assigned directly, without placing the
    // button again, as all date styles share the same glyph and position. The new style stays in
    // force after the click.
    if (field) {
        if (field->EditMask() == QStringLiteral("!99/99/9999 99:99;1; "))
            FButtonEditStyle = TButtonEditStyle::besDateHHMM;
        else if (field->EditMask() == QStringLiteral("!99/99/9999 99:99:99;1; "))
            FButtonEditStyle = TButtonEditStyle::besDateHHMMSS;
    }
    if (StyleIsDate(FButtonEditStyle)) {
        ShowCalendarPopUp(this, FButtonEditStyle);
    } else if (StyleIsTime(FButtonEditStyle)) {
        ShowClockPopUp(this, FButtonEditStyle);
    } else if (FButtonEditStyle == TButtonEditStyle::besFile) {
        QString filter = PzCommonMessages::ALL_FILES_FILTER();
        // A field class with its own dialog filter overrides the general one. With no field both
        // casts give null and the all-files filter remains.
        if (const auto* pzString = dynamic_cast<const TPzStringField*>(field))
            filter = pzString->DialogFilter();
        else if (const auto* pzWide = dynamic_cast<const TPzWideStringField*>(field))
            filter = pzWide->DialogFilter();
        QString chosen;
        if (RunFileDialog(field ? field->DisplayLabel() : QString(), filter, chosen))
            SetFieldValue(Variant(chosen));
    } else if (FButtonEditStyle == TButtonEditStyle::besFolder) {
        QString chosen;
        if (RunFolderDialog(chosen))
            SetFieldValue(Variant(chosen));
    } else if (FButtonEditStyle == TButtonEditStyle::besColor) {
        TColor color = 0;
        if (RunColorDialog(color))
            SetFieldValue(Variant(int(color)));
    }
}

// A pressed button is let go before the inherited exit, which may raise an error.
void TPzXDBButtonEdit::DoExit()
{
    ReleaseButton();
    TPzXDBEdit::DoExit();
}

void TPzXDBButtonEdit::KeyDown(TWord& key, const TShiftState& shift)
{
    if (ButtonKeyDown(key, shift))
        return;
    TPzXDBEdit::KeyDown(key, shift);
}

void TPzXDBButtonEdit::KeyPress(QChar& key)
{
    TPzXDBEdit::KeyPress(key);
    ButtonKeyPress(key);
}

// --- TPzXButtonEditStyleHook ------------------------------------------------

void TPzXButtonEditStyleHook::Register()
{
    // Only sets the flag; existing buttons show the change at their next paint.
    hookRegistered = true;
}

void TPzXButtonEditStyleHook::Unregister()
{
    hookRegistered = false;
}

bool TPzXButtonEditStyleHook::IsRegistered()
{
    return hookRegistered;
}

// The first match wins: focus, then the mouse over the button or the edit, then the enabled state.
QString TPzXButtonEditStyleHook::FrameState(const TPzXButtonEditParts& parts, const TCustomEdit& edit)
{
    if (edit.Focused())
        return QStringLiteral("focused");
    if (parts.MouseOverButton() || (edit.EditWidget() && edit.EditWidget()->underMouse()))
        return QStringLiteral("hot");
    return edit.Enabled() ? QStringLiteral("normal") : QStringLiteral("disabled");
}

void TPzXButtonEditStyleHook::PaintButton(TPzXButtonEditParts& parts, TCanvas* canvas)
{
    QPainter* painter = canvas->Painter();
    QWidget* button = parts.ButtonWidget();
    // Styles other than date and time, and a canvas without a painter, fall back to the edit's own
    // drawing.
    if (!StyleIsDateOrTime(parts.ButtonEditStyle()) || !painter || !button) {
        parts.DrawButton(canvas);
        return;
    }
    // Date and time edits show the style's drop-down button.
    QStyleOption option;
    // initFrom fills in the widget's own rectangle, which starts at (0, 0). It is replaced because
    // the painter works in the edit's coordinates, as set up in paintEvent.
    option.initFrom(button);
    option.rect = parts.ButtonRect();
    // The pressed state is kept in the parts object and is unknown to the widget, so it has to be
    // added by hand.
    if (parts.ButtonDown())
        option.state |= QStyle::State_Sunken;
    if (parts.MouseOverButton())
        option.state |= QStyle::State_MouseOver;
    // The panel must be drawn before the arrow, or it would cover it.
    button->style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, painter, button);
    button->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, painter, button);
}
