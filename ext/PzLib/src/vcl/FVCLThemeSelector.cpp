/*
 * Shows the available styles as clickable previews, light ones in the left column and dark ones in
 * the right, and returns the chosen name. ShowVCLThemeSelector builds the form through
 * CreatePreview and runs it modally. The constructor creates the frame, then BuildPreviews adds
 * and counts the styles, and ApplySizing turns the count into a window size. A click stores the
 * name in FStyleName; its difference from FPreviousStyleName, the style active at the start,
 * decides whether Apply is enabled and the label visible. Both columns scroll together through one
 * wheel filter.
 */
#include "FVCLThemeSelector.h"

#include "PzVCLStylePreview.h"
#include "PzVCLStylePreviewForm.h"
#include "PzXTypes.h"

#include "PzCommonMessages.h"
#include "PzLibMessages.h"

#include "Styles.h"

#include "Format.h"
#include "Reflection.h"
#include "Strings.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <memory>

namespace {

const int PanelWidth = 300;
const int PanelHeight = 190;
const int PanelMargin = 4;

} // namespace

// Fits the window to the grid if the grid fits the monitor, else falls back to scroll bars. Ten
// styles in 4 columns need (10 + 3) / 4 = 3 rows; with cells of 312 by 202, a top of 25 and a
// bottom of 38, that is 1248 by 669. On a 1920 by 1080 monitor with maxRows 3 this fits without
// scroll bars. Two styles would need only 2 * 312 = 624 in width.
TThemeSelectorSize ComputeThemeSelectorSize(int styleCount, int maxColumns, int maxRows, int cellWidth,
                                            int cellHeight, int topHeight, int bottomHeight, const QRect& monitor,
                                            int scrollBarWidth)
{
    // Pixels of the monitor's width and height that the window leaves free.
    const int reserve = 100;
    maxColumns = std::max(1, maxColumns);
    const int rows = (styleCount + maxColumns - 1) / maxColumns;
    const int neededHeight = std::min(maxRows, rows) * cellHeight + bottomHeight + topHeight;
    const int neededWidth = cellWidth * maxColumns;
    TThemeSelectorSize size;
    if (monitor.height() - reserve >= neededHeight && maxRows >= rows && monitor.width() - reserve >= neededWidth) {
        size.ScrollBars = false;
        size.ClientHeight = neededHeight;
        size.ClientWidth = styleCount < maxColumns ? cellWidth * styleCount : cellWidth * maxColumns;
        return size;
    }
    size.ScrollBars = true;
    size.ClientHeight = std::min(topHeight + cellHeight * maxRows + bottomHeight, monitor.height() - reserve);
    int columns = maxColumns;
    int width = columns * cellWidth + 2 * scrollBarWidth + 6;
    // Drops columns until the width fits, counting a scroll bar for each of the two boxes. With
    // cells of 312, bars of 17 and a monitor 1024 wide, the limit is 924: four columns take 1288,
    // three take 976, two take 664 and fit. One column always stays, even if it is wider than the
    // limit.
    while (monitor.width() - reserve < width && columns > 1) {
        --columns;
        width = columns * cellWidth + 2 * scrollBarWidth + 6;
    }
    size.ClientWidth = width;
    return size;
}

// The wheel over either column scrolls both together.
class TVCLThemeSelectorForm::TWheelFilter : public QObject
{
public:
    explicit TWheelFilter(TVCLThemeSelectorForm* form) : FForm(form) {}

protected:
    // Moves both boxes by the same number of steps, whichever one the pointer is over. Returning
    // true stops the event there; otherwise the box under the pointer would scroll a second time
    // on its own.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::Wheel)
            return QObject::eventFilter(watched, e);
        const auto* wheel = static_cast<QWheelEvent*>(e);
        const bool horizontal = wheel->modifiers() & Qt::ShiftModifier;
        const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
        // The distance depends on the system's wheel setting, not on the size of the delta: with 3
        // lines per notch, each event makes 12 single steps. triggerAction stops at the end of a
        // bar's range.
        const int steps = 4 * QApplication::wheelScrollLines();
        for (TScrollBox* box : {FForm->LeftScrollBox, FForm->RightScrollBox}) {
            auto* area = static_cast<QScrollArea*>(box->Widget());
            QScrollBar* bar = horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
            for (int i = 0; i < steps; ++i)
                bar->triggerAction(delta > 0 ? QAbstractSlider::SliderSingleStepSub
                                             : QAbstractSlider::SliderSingleStepAdd);
        }
        return true;
    }

private:
    TVCLThemeSelectorForm* FForm;
};

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TVCLThemeSelectorForm, TForm)

TVCLThemeSelectorForm::TVCLThemeSelectorForm(TComponent* owner) : TVCLThemeSelectorForm(owner, false, 3, 4) {}

// Builds the frame first and fills it at the end, so the form is complete, previews included, when
// the constructor returns. At least one column is enforced here, as in ComputeThemeSelectorSize.
TVCLThemeSelectorForm::TVCLThemeSelectorForm(TComponent* owner, bool excludeWindows, int maxRows, int maxColumns)
    : TForm(owner), FExcludeWindows(excludeWindows), FMaxRows(maxRows), FMaxColumns(std::max(1, maxColumns))
{
    SetName(QStringLiteral("VCLThemeSelectorForm"));
    SetCaption(QStringLiteral("Select Light or Dark theme"));
    SetHint(QStringLiteral("Select theme by clicking on the name"));
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(1057);
    SetClientHeight(500);

    TopPanel = new TPzXPanel(this);
    TopPanel->SetParent(this);
    TopPanel->SetHeight(25);
    TopPanel->SetAlign(TAlign::alTop);
    LightHeader = new TPzXPanel(this);
    LightHeader->SetParent(TopPanel);
    LightHeader->SetBevelOuter(TBevelCut::bvLowered);
    LightHeader->SetWidth(ClientWidth() / 2);
    LightHeader->SetAlign(TAlign::alLeft);
    LightHeader->SetCaption(QStringLiteral("Light themes"));
    DarkHeader = new TPzXPanel(this);
    DarkHeader->SetParent(TopPanel);
    DarkHeader->SetBevelOuter(TBevelCut::bvLowered);
    DarkHeader->SetAlign(TAlign::alClient);
    DarkHeader->SetCaption(QStringLiteral("Dark themes"));

    BottomPanel = new TPzXPanel(this);
    BottomPanel->SetParent(this);
    BottomPanel->SetHeight(38);
    BottomPanel->SetAlign(TAlign::alBottom);

    LeftScrollBox = new TScrollBox(this);
    LeftScrollBox->SetParent(this);
    LeftScrollBox->SetWidth(ClientWidth() / 2);
    LeftScrollBox->SetAlign(TAlign::alLeft);
    RightScrollBox = new TScrollBox(this);
    RightScrollBox->SetParent(this);
    RightScrollBox->SetAlign(TAlign::alClient);
    // Each column is a flow panel inside a scroll box. Aligned to the top and sizing itself, it
    // takes the box's width and grows downwards as previews wrap, which gives the box something to
    // scroll.
    auto flow = [this](TScrollBox* box) {
        auto* panel = new TFlowPanel(this);
        panel->SetParent(box);
        panel->SetBevelOuter(TBevelCut::bvNone);
        panel->SetAlign(TAlign::alTop);
        panel->SetControlMargin(PanelMargin);
        panel->SetAutoSize(true);
        return panel;
    };
    LeftFlowPanel = flow(LeftScrollBox);
    RightFlowPanel = flow(RightScrollBox);

    ImageList = new TSvgIconImageList(this);
    ImageList->SetSize(24);
    ImageList->AddIcons({QStringLiteral("check"), QStringLiteral("close")});
    Actions = new TActionList(this);
    Actions->SetImages(ImageList);
    acApply = new TAction(this);
    acApply->SetActionList(Actions);
    acApply->SetCategory(QStringLiteral("Settings"));
    acApply->SetCaption(QStringLiteral("Apply"));
    acApply->SetHint(QStringLiteral("Apply selected Theme"));
    acApply->SetImageIndex(0);
    acApply->SetImageName(QStringLiteral("check"));
    acApply->OnExecute = [this](TObject*) { SetModalResult(mrOk); };
    acApply->OnUpdate = [this](TObject*) { acApply->SetEnabled(FStyleName != FPreviousStyleName); };
    acCancel = new TAction(this);
    acCancel->SetActionList(Actions);
    acCancel->SetCaption(QStringLiteral("Cancel"));
    acCancel->SetHint(QStringLiteral("Cancel selection"));
    acCancel->SetImageIndex(1);
    acCancel->SetImageName(QStringLiteral("close"));
    acCancel->OnExecute = [this](TObject*) { SetModalResult(mrCancel); };

    const TAnchors topRight{TAnchorKind::akTop, TAnchorKind::akRight};
    CancelButton = new TPzXButton(this);
    CancelButton->SetParent(BottomPanel);
    CancelButton->SetBounds(BottomPanel->Width() - 100, 5, 95, 28);
    CancelButton->SetAnchors(topRight);
    ApplyButton = new TPzXButton(this);
    ApplyButton->SetParent(BottomPanel);
    ApplyButton->SetBounds(BottomPanel->Width() - 200, 5, 95, 28);
    ApplyButton->SetAnchors(topRight);
    SelectedLabel = new TPzXLabel(this);
    SelectedLabel->SetParent(BottomPanel);
    SelectedLabel->SetAlignment(TAlignment::taRightJustify);
    // Ends at the panel's width minus 208, which leaves 8 pixels before the Apply button at minus
    // 200.
    SelectedLabel->SetBounds(8, 12, BottomPanel->Width() - 216, 17);
    SelectedLabel->SetAnchors(TAnchors{TAnchorKind::akLeft, TAnchorKind::akTop, TAnchorKind::akRight});
    SelectedLabel->SetCaption(QStringLiteral("New selected theme: %s"));

    // Creation: the texts in the user's language, the buttons on their actions.
    SetCaption(PzLibMessages::SELECT_THEME());
    acApply->SetCaption(PzCommonMessages::STR_APPLY());
    acCancel->SetCaption(PzCommonMessages::STR_CANCEL());
    LightHeader->SetCaption(PzLibMessages::LIGHT_THEMES());
    DarkHeader->SetCaption(PzLibMessages::DARK_THEMES());
    ApplyButton->SetAction(acApply);
    CancelButton->SetAction(acCancel);

    FWheelFilter = new TWheelFilter(this);
    // Installed on the viewports, because a scroll area receives its wheel events there.
    for (TScrollBox* box : {LeftScrollBox, RightScrollBox})
        static_cast<QScrollArea*>(box->Widget())->viewport()->installEventFilter(FWheelFilter);
    ReadState(QStringLiteral("TVCLThemeSelectorForm"));

    // Loaded: the icon font at 96 pixels per inch, then the pictures.
    SetParentFont(false);
    if (Screen) {
        Font()->SetName(Screen->IconFont()->Name());
        // Brings the icon font back to its height at 96 pixels per inch: a height of -18 at 144
        // becomes -18 * 96 / 144 = -12.
        Font()->SetHeight(MulDiv(Screen->IconFont()->Height(), 96, Screen->PixelsPerInch()));
    }
    // The order counts: BuildPreviews supplies the style count that ApplySizing needs and the two
    // style names that the label and the Apply action compare.
    BuildPreviews();
    ApplySizing();
    UpdateSelectedLabel();
    acApply->SetEnabled(FStyleName != FPreviousStyleName);
}

// Runs AfterConstruction by hand, since a plain new does not call it, and deletes the form if that
// throws. With a null owner the caller has to delete the returned form.
TVCLThemeSelectorForm* TVCLThemeSelectorForm::CreatePreview(TComponent* owner, bool excludeWindows, int maxRows,
                                                            int maxColumns)
{
    auto* form = new TVCLThemeSelectorForm(owner, excludeWindows, maxRows, maxColumns);
    try {
        form->AfterConstruction();
    } catch (...) {
        delete form;
        throw;
    }
    return form;
}

// Finds the button by its caption, which is the style name, ignoring case. The result is null for
// an unknown name and for the Windows style when it is excluded, as that one gets no button.
TPzXButton* TVCLThemeSelectorForm::StyleButton(const QString& styleName) const
{
    for (TPzXButton* button : FButtons)
        if (SameText(button->Caption(), styleName))
            return button;
    return nullptr;
}

// Adds one panel per style, with a button on top and a preview below, in the sorted order of the
// names. While the Windows style is active the previews are painted controls; under another style
// they are preview forms shown in the style they stand for. Either kind is owned by its panel.
void TVCLThemeSelectorForm::BuildPreviews()
{
    const QString active = TStyleManager::ActiveStyleName();
    QStringList names = TStyleManager::StyleNames();
    names.sort();
    const bool paintedPreview = SameText(active, QStringLiteral("Windows"));
    for (const QString& name : names) {
        TPzThemeAttribute* attributes = nullptr;
        GetThemeAttributes(name, attributes);
        const bool light = attributes->ThemeType == TPzThemeType::ttLight;
        TFlowPanel* flow = light ? LeftFlowPanel : RightFlowPanel;
        auto* panel = new TPzXPanel(this);
        // Counted before the exclusion test, so the window size and the choice of the wider column
        // go by all style names, Windows included.
        ++FStyleCount;
        ++(light ? FLightCount : FDarkCount);
        if (FExcludeWindows && SameText(name, QStringLiteral("Windows")))
            continue;
        panel->SetBounds(0, 0, PanelWidth, PanelHeight);
        panel->SetParent(flow);
        FLastPanel = panel;

        auto* button = new TPzXButton(this);
        button->SetParent(panel);
        button->SetHeight(25);
        button->SetAlign(TAlign::alTop);
        button->SetCaption(name);
        button->SetCursor(crHandPoint);
        button->OnClick = [this](TObject* sender) { SelectionClick(sender); };
        FButtons.append(button);

        if (!paintedPreview) {
            auto* form = new TPzVCLPreviewForm(panel);
            form->SetCaption(PzLibMessages::STR_PREVIEW());
            form->SetCaptions(PzLibMessages::THEME_PREVIEW_VALUES());
            form->SetStyleName(name);
            const QPalette palette = TStyleManager::StylePalette(name);
            form->SetEditColors(attributes->EditRequiredColor, attributes->EditReadonlyColor,
                                QColorToColor(palette.color(QPalette::WindowText)));
            if (SameText(name, QStringLiteral("Windows")))
                form->SetStylingEnabled(false);
            form->SetParent(panel);
            form->SetAlign(TAlign::alClient);
            form->ShowStyled();
        } else {
            auto* preview = new TPzVclStylesPreview(panel);
            preview->SetCaption(PzLibMessages::STR_PREVIEW());
            preview->SetEditColors(attributes->EditRequiredColor, attributes->EditReadonlyColor);
            preview->SetCaptions(PzLibMessages::THEME_PREVIEW_VALUES());
            preview->SetParent(panel);
            preview->SetCustomStyle(name);
            preview->SetAlign(TAlign::alClient);
        }
        // Both names start equal, which keeps Apply disabled and the label hidden until another
        // style is clicked. If the active style is the excluded Windows one, this is not reached
        // and neither name is set here.
        if (SameText(name, active)) {
            FPreviousStyleName = name;
            FStyleName = name;
            button->Font()->SetStyle(TFontStyles{TFontStyle::fsBold});
        }
    }
    // With more light than dark styles the left box fills the free space and the right one gets a
    // set width. Resize reads this alignment to tell which box to size.
    if (FDarkCount < FLightCount) {
        LeftScrollBox->SetAlign(TAlign::alClient);
        RightScrollBox->SetAlign(TAlign::alRight);
    }
}

void TVCLThemeSelectorForm::ApplySizing()
{
    // The cell is the panel plus three margins: 190 + 12 = 202 high and 300 + 12 = 312 wide.
    const int cellHeight = PanelHeight + PanelMargin + 2 * PanelMargin;
    const int cellWidth = PanelWidth + PanelMargin + 2 * PanelMargin;
    const TMonitor monitor = Screen ? Screen->MonitorFromWidget(Widget()) : TMonitor();
    const int scrollBarWidth = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const TThemeSelectorSize size =
        ComputeThemeSelectorSize(FStyleCount, FMaxColumns, FMaxRows, cellWidth, cellHeight, TopPanel->Height(),
                                 BottomPanel->Height(), monitor.BoundsRect, scrollBarWidth);
    const Qt::ScrollBarPolicy policy = size.ScrollBars ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    for (TScrollBox* box : {LeftScrollBox, RightScrollBox})
        static_cast<QScrollArea*>(box->Widget())->setVerticalScrollBarPolicy(policy);
    SetClientHeight(size.ClientHeight);
    SetClientWidth(size.ClientWidth);
    // Taken after the client size is set, so the computed size becomes the smallest the user can
    // drag the window to.
    Widget()->setMinimumSize(Widget()->size());
}

void TVCLThemeSelectorForm::Resize()
{
    TForm::Resize();
    // Early in the constructor the header does not exist yet, and a resize then has nothing to lay
    // out.
    if (!LightHeader)
        return;
    LightHeader->SetWidth(ClientWidth() / 2 - 1);
    TScrollBox* sized = LeftScrollBox->Align() == TAlign::alClient ? RightScrollBox : LeftScrollBox;
    TScrollBox* follower = sized == LeftScrollBox ? RightScrollBox : LeftScrollBox;
    sized->SetWidth(ClientWidth() / 2);
    auto* from = static_cast<QScrollArea*>(sized->Widget())->verticalScrollBar();
    auto* to = static_cast<QScrollArea*>(follower->Widget())->verticalScrollBar();
    to->setRange(from->minimum(), from->maximum());
}

// On another monitor than the main window, a window that takes its parent's
// font scales the font by the monitors' resolutions; the buttons then take
// their actions' captions and images again.
void TVCLThemeSelectorForm::MonitorChanged(int oldPPI, int newPPI)
{
    TForm::MonitorChanged(oldPPI, newPPI);
    TCustomForm* main = Application ? Application->MainForm() : nullptr;
    // Needs a font taken from the parent, which the constructor turns off, so this applies only if
    // it is turned on again. Going from 96 to 144 then makes a height of -12 into -18. The test of
    // oldPPI also rules out a division by zero.
    if (ParentFont() && Screen && main && main != this && oldPPI > 0 && newPPI > 0 &&
        Screen->MonitorFromWidget(Widget()).MonitorNum != Screen->MonitorFromWidget(main->Widget()).MonitorNum)
        Font()->SetHeight(MulDiv(Font()->Height(), newPPI, oldPPI));
    for (TControl* button : {static_cast<TControl*>(ApplyButton), static_cast<TControl*>(CancelButton)}) {
        TBasicAction* action = button->Action();
        button->SetAction(nullptr);
        button->SetAction(action);
    }
}

void TVCLThemeSelectorForm::UpdateSelectedLabel()
{
    if (FStyleName != FPreviousStyleName) {
        SelectedLabel->SetCaption(Format(PzLibMessages::THEME_SELECTED(), {FStyleName}));
        SelectedLabel->SetVisible(true);
    } else {
        SelectedLabel->SetVisible(false);
    }
}

// The caption is both the label the user clicks and the style name that is stored, so captions
// must stay exact style names. The bold mark moves to the clicked button, and clicking the active
// style again withdraws the choice.
void TVCLThemeSelectorForm::SelectionClick(TObject* sender)
{
    auto* clicked = dynamic_cast<TPzXButton*>(sender);
    if (!clicked)
        return;
    FStyleName = clicked->Caption();
    for (TPzXButton* button : FButtons)
        button->Font()->SetStyle(button == clicked ? TFontStyles{TFontStyle::fsBold} : TFontStyles());
    UpdateSelectedLabel();
    // Done before the focus is moved, because a disabled button cannot take it.
    acApply->SetEnabled(FStyleName != FPreviousStyleName);
    if (ApplyButton->CanFocus())
        ApplyButton->SetFocus();
}

// Writes styleName only when the user applied a choice. Note the order of the limits: columns come
// first here, but CreatePreview takes rows first. The form has no owner, so the unique_ptr is what
// destroys it.
bool ShowVCLThemeSelector(QString& styleName, bool excludeWindows, int maxColumns, int maxRows)
{
    std::unique_ptr<TVCLThemeSelectorForm> form;
    {
        // The inner block limits the hourglass to building the previews; the cursor is restored
        // before the dialog opens.
        TCursorGuard hourglass(crHourGlass);
        form.reset(TVCLThemeSelectorForm::CreatePreview(nullptr, excludeWindows, maxRows, maxColumns));
    }
    if (form->ShowModal() != mrOk)
        return false;
    styleName = form->StyleName();
    return true;
}
