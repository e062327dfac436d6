/*
 * Builds and runs a modal dialog that offers a list of options as radio buttons. SelectOption
 * splits its text into lines, measures them in the dialog's font, and passes the resulting size to
 * the longer constructor. Both constructors call Build first, since it creates the controls and
 * sets the scale factor that the sizing depends on. The dialog's modal result decides whether the
 * selected index or -1 goes back to the caller.
 */
#include "FPzSelectOptions.h"

#include "PzXTypes.h"

#include "PzCommonMessages.h"
#include "PzLibMessages.h"

#include "Reflection.h"

#include <QApplication>
#include <cmath>
#include <memory>

namespace {

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Rounded(double value)
{
    return int(std::nearbyint(value));
}

// 20 options give 19 / 20 + 1 = 1 column and 21 give 2. A count of 0 gives -1 / 20 + 1 = 1, so
// SelectOption can divide by the result.
int ColumnsFor(int count)
{
    return (count - 1) / 20 + 1;
}

} // namespace

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfmSelectOption, TForm)

TfmSelectOption::TfmSelectOption(TComponent* owner) : TForm(owner)
{
    Build();
    ReadState(QStringLiteral("TfmSelectOption"));
}

TfmSelectOption::TfmSelectOption(TComponent* owner, TFont* newFont, bool resize, TStrings* options,
                                 const QString& title, int newWidth, int newHeight, int helpContext,
                                 int selectedIndex)
    : TForm(owner)
{
    Build();
    ReadState(QStringLiteral("TfmSelectOption"));
    if (newFont)
        Font()->Assign(newFont);
    else
        Font()->SetFromQFont(QApplication::font());
    SetClientWidth(Rounded(newWidth * FScaleFactor));
    SetClientHeight(Rounded(newHeight * FScaleFactor));
    if (resize) {
        // One panel height makes up for the bottom panel, the other is spare room for the group.
        // At 96 PPI this adds 2 * 37 = 74 pixels.
        SetClientHeight(ClientHeight() + 2 * Rounded(paBottom->Height() * FScaleFactor));
        // The width never falls below both button panels and a gap, 86 + 10 + 171 = 267 at 96 PPI,
        // even while the help panel is hidden.
        SetClientWidth(std::max(ClientWidth(), paHelp->Width() + Rounded(10 * FScaleFactor) + paButtons->Width()));
    }
    if (options)
        rgOptions->Items()->Assign(options);
    // The columns and the selected index both refer to the items, so the list has to be filled
    // first.
    rgOptions->SetColumns(ColumnsFor(rgOptions->Items()->Count()));
    rgOptions->SetItemIndex(selectedIndex);
    SetCaption(title);
    if (helpContext != 0) {
        paHelp->SetVisible(true);
        SetHelpContext(helpContext);
    }
}

void TfmSelectOption::Build()
{
    SetName(QStringLiteral("fmSelectOption"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(292);
    SetClientHeight(329);
    FScaleFactor = CurrentPPI() / 96.0;

    paBottom = new TPzXPanel(this);
    paBottom->SetParent(this);
    paBottom->SetHeight(37);
    paBottom->SetAlign(TAlign::alBottom);
    paHelp = new TPzXPanel(this);
    paHelp->SetParent(paBottom);
    paHelp->SetBevelOuter(TBevelCut::bvLowered);
    paHelp->SetWidth(86);
    paHelp->SetAlign(TAlign::alRight);
    paHelp->SetVisible(false);
    paButtons = new TPzXPanel(this);
    paButtons->SetParent(paBottom);
    paButtons->SetBevelOuter(TBevelCut::bvLowered);
    paButtons->SetBounds(0, 0, 171, 37);
    paButtons->SetAlign(TAlign::alRight);
    bbSelect = new TPzXButton(this);
    bbSelect->SetParent(paButtons);
    bbSelect->SetBounds(6, 5, 77, 27);
    bbSelect->SetDefault(true);
    bbSelect->SetModalResult(mrOk);
    bbExit = new TPzXButton(this);
    bbExit->SetParent(paButtons);
    bbExit->SetBounds(88, 5, 77, 27);
    bbExit->SetCancel(true);
    bbExit->SetModalResult(mrClose);
    bbHelp = new TPzXButton(this);
    bbHelp->SetParent(paHelp);
    bbHelp->SetBounds(4, 5, 77, 27);
    // Help also ends the dialog: SelectOption sees mrHelp, not mrOk, and returns -1.
    bbHelp->OnClick = [this](TObject*) {
        if (Application)
            Application->HelpContext(HelpContext());
        SetModalResult(mrHelp);
    };

    rgOptions = new TPzXRadioGroup(this);
    rgOptions->SetParent(this);
    rgOptions->SetAlign(TAlign::alClient);
    rgOptions->SetCaption(PzLibMessages::STR_OPTIONS());
    bbSelect->SetCaption(PzLibMessages::STR_SELECT());
    bbExit->SetCaption(PzCommonMessages::STR_EXIT());
    bbHelp->SetCaption(PzCommonMessages::STR_HELP());
    OnShow = [this](TObject*) {
        if (rgOptions->CanFocus())
            rgOptions->SetFocus();
    };
}

int SelectOption(const QString& options, TFont* font, bool, const QString& title, int helpContext, int selectedIndex)
{
    TStringList lines;
    lines.SetText(options);
    // Has to follow the same font choice as the constructor, or the measured size would not match
    // the dialog.
    TFont measured;
    if (font)
        measured.Assign(font);
    else
        measured.SetFromQFont(QApplication::font());
    int charWidth = 0;
    int rowHeight = 0;
    GetFontEditMetrics(&measured, true, charWidth, rowHeight);
    const int cw = charWidth + 4;
    const int count = lines.Count();
    const int columns = ColumnsFor(count);
    // Multiplying before dividing keeps the loss below one pixel: 25 options of 15 pixels in 2
    // columns give 375 / 2 = 187.
    const int height = rowHeight * count / columns;
    int width = cw * int(title.size()) * columns;
    // The longest text sets the width of every column. With cw at 10, a title of 8 characters and
    // a longest option of 12 in 2 columns give 240.
    for (int i = 0; i < count; ++i)
        width = std::max(width, cw * int(lines.Strings(i).size()) * columns);
    std::unique_ptr<TfmSelectOption> dialog(
        new TfmSelectOption(nullptr, font, true, &lines, title, width, height, helpContext, selectedIndex));
    // Plain new runs only the constructor, so this step is called by hand.
    dialog->AfterConstruction();
    if (dialog->ShowModal() != mrOk)
        return -1;
    return dialog->rgOptions->ItemIndex();
}
