/*
 * Offers the screen's font names in an owner-drawn list and a track bar for the height, and
 * returns the choice through two reference parameters. ShowSelectFontDialog creates the form,
 * presets list and bar from the incoming values, shows it modally and writes back only after mrOk.
 * Heights keep the sign convention of the caller: the bar works with the absolute value, and the
 * sign is put back at the end.
 */
#include "FPzXSelectFont.h"

#include "Canvas.h"

#include "PzCommonMessages.h"

#include "Reflection.h"

#include <QCoreApplication>
#include <QPainter>
#include <cstdlib>
#include <memory>

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfmSelectFont, TForm)

TfmSelectFont::TfmSelectFont(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fmSelectFont"));
    SetCaption(QStringLiteral("Select Font"));
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(300);
    SetClientHeight(400);

    const TAnchors bottomLeft{TAnchorKind::akLeft, TAnchorKind::akBottom};
    lbFonts = new TPzXListBox(this);
    lbFonts->SetParent(this);
    lbFonts->SetBounds(9, 8, 281, 292);
    lbFonts->SetAnchors(TAnchors{TAnchorKind::akLeft, TAnchorKind::akTop, TAnchorKind::akRight, TAnchorKind::akBottom});
    // The list paints no text of its own in this style; DrawFontItem does it row by row.
    lbFonts->SetStyle(TListBoxStyle::lbOwnerDrawFixed);
    lbFonts->OnDrawItem = [this](TWinControl*, int index, const QRect& rect, TOwnerDrawState state) {
        DrawFontItem(index, rect, state);
    };
    lbHeight = new TPzXLabel(this);
    lbHeight->SetParent(this);
    lbHeight->SetBounds(9, 308, 80, 15);
    lbHeight->SetAnchors(bottomLeft);
    lbHeight->SetCaption(QStringLiteral("Font Height"));
    lbHeightValue = new TPzXLabel(this);
    lbHeightValue->SetParent(this);
    lbHeightValue->SetAutoSize(false);
    lbHeightValue->SetAlignment(TAlignment::taRightJustify);
    lbHeightValue->SetBounds(250, 308, 40, 15);
    lbHeightValue->SetAnchors(TAnchors{TAnchorKind::akRight, TAnchorKind::akBottom});
    tbHeight = new TTrackBar(this);
    tbHeight->SetParent(this);
    tbHeight->SetBounds(9, 326, 281, 36);
    tbHeight->SetAnchors(TAnchors{TAnchorKind::akLeft, TAnchorKind::akRight, TAnchorKind::akBottom});
    // The limits go in before the position, so that 10 is judged against 8 to 26.
    tbHeight->SetMin(8);
    tbHeight->SetMax(26);
    tbHeight->SetPosition(10);
    // Attached after the position was set, so the label gets its first number from the line below.
    // Later changes, including the preset in ShowSelectFontDialog, come through this handler.
    tbHeight->OnChange = [this](TObject*) { lbHeightValue->SetCaption(QString::number(tbHeight->Position())); };
    lbHeightValue->SetCaption(QString::number(tbHeight->Position()));

    paBottom = new TPzXPanel(this);
    paBottom->SetParent(this);
    paBottom->SetHeight(30);
    paBottom->SetAlign(TAlign::alBottom);
    bbOK = new TPzXButton(this);
    bbOK->SetParent(paBottom);
    bbOK->SetBounds(134, 3, 75, 25);
    bbOK->SetModalResult(mrOk);
    bbCancel = new TPzXButton(this);
    bbCancel->SetParent(paBottom);
    bbCancel->SetBounds(215, 3, 75, 25);
    bbCancel->SetModalResult(mrCancel);
    SetActiveControl(bbOK);

    lbHeight->SetCaption(PzCommonMessages::STR_DIMENSION());
    bbOK->SetCaption(PzCommonMessages::STR_OK());
    bbCancel->SetCaption(PzCommonMessages::STR_CANCEL());
    // Without a screen object the list stays empty, and the dialog can still return a height.
    if (Screen)
        lbFonts->Items()->Assign(Screen->Fonts());
    OnShow = [this](TObject*) {
        SetParentFont(false);
        // The keyboard starts in the list, although OK is the form's active control, so the arrow
        // keys pick a font at once.
        if (lbFonts->CanFocus())
            lbFonts->SetFocus();
    };
    ReadState(QStringLiteral("TfmSelectFont"));
}

void TfmSelectFont::DrawFontItem(int index, const QRect& rect, TOwnerDrawState state)
{
    TCanvas* canvas = lbFonts->Canvas();
    if (!canvas || index < 0 || index >= lbFonts->Items()->Count())
        return;
    const bool selected = state.Contains(TOwnerDrawStateFlag::odSelected);
    canvas->Brush().Color = selected ? clHighlight : clWindow;
    // The whole row is painted first, since an owner-drawn row would otherwise keep its previous
    // colours when the selection moves.
    canvas->FillRect(rect);
    QFont font(lbFonts->Items()->Strings(index));
    font.setBold(true);
    // Font() is the form's font here, not the local one. Its height may be negative, and Qt wants
    // a pixel size above 0: -12 gives 12 and 0 gives 1.
    font.setPixelSize(std::max(1, std::abs(Font()->Height())));
    QPainter* p = canvas->Painter();
    p->setFont(font);
    p->setPen(ColorToQColor(selected ? clHighlightText : clWindowText));
    p->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, lbFonts->Items()->Strings(index));
}

bool ShowSelectFontDialog(const QString& caption, QString& fontName, int& fontHeight)
{
    std::unique_ptr<TfmSelectFont> form(new TfmSelectFont(nullptr));
    form->AfterConstruction();
    form->bbOK->SetDefault(true);
    form->bbCancel->SetCancel(true);
    form->SetCaption(caption);
    // A name that is not in the list gives -1, thus no selection, and fontName stays as it came
    // unless the user picks one.
    form->lbFonts->SetItemIndex(form->lbFonts->Items()->IndexOf(fontName));
    form->tbHeight->SetPosition(std::abs(fontHeight));
    if (form->ShowModal() != mrOk)
        return false;
    // The focus may make a row current without selecting it.
    const int index = form->lbFonts->ItemIndex();
    if (index >= 0 && form->lbFonts->Selected(index))
        fontName = form->lbFonts->Items()->Strings(index);
    // Incoming -11 with the bar moved to 14 returns -14, and incoming 11 returns 14. A height of 0
    // counts as negative.
    fontHeight = fontHeight <= 0 ? -form->tbHeight->Position() : form->tbHeight->Position();
    return true;
}
