#pragma once

#include "PzXCtrls.h"
#include "PzXExtCtrls.h"

#include "ActnList.h"
#include "FlowPanel.h"
#include "Forms.h"
#include "ImgList.h"

#include <QList>
#include <QRect>

// The client size of the theme selector for N styles in cells of the given
// size on a monitor, and whether its columns scroll.
struct TThemeSelectorSize
{
    int ClientWidth = 0;
    int ClientHeight = 0;
    bool ScrollBars = false;
};
TThemeSelectorSize ComputeThemeSelectorSize(int styleCount, int maxColumns, int maxRows, int cellWidth,
                                            int cellHeight, int topHeight, int bottomHeight, const QRect& monitor,
                                            int scrollBarWidth);

// A modal window with a live picture of every style, light ones on the
// left and dark ones on the right; a click on a style's button chooses it.
class TVCLThemeSelectorForm : public TForm
{
    TAVORIN_CLASS_INFO

public:
    explicit TVCLThemeSelectorForm(TComponent* owner);
    TVCLThemeSelectorForm(TComponent* owner, bool excludeWindows, int maxRows, int maxColumns);
    // A selector made with these settings, read and loaded.
    static TVCLThemeSelectorForm* CreatePreview(TComponent* owner, bool excludeWindows, int maxRows,
                                                int maxColumns);

    const QString& StyleName() const { return FStyleName; }
    const QString& PreviousStyleName() const { return FPreviousStyleName; }
    bool ExcludeWindows() const { return FExcludeWindows; }
    int MaxRows() const { return FMaxRows; }
    int MaxColumns() const { return FMaxColumns; }
    int StyleCount() const { return FStyleCount; }
    int LightCount() const { return FLightCount; }
    int DarkCount() const { return FDarkCount; }
    // The style buttons, light ones first, each in name order.
    const QList<TPzXButton*>& StyleButtons() const { return FButtons; }
    TPzXButton* StyleButton(const QString& styleName) const;

    TPzXPanel* TopPanel = nullptr;
    TPzXPanel* LightHeader = nullptr;
    TPzXPanel* DarkHeader = nullptr;
    TScrollBox* LeftScrollBox = nullptr;
    TScrollBox* RightScrollBox = nullptr;
    TFlowPanel* LeftFlowPanel = nullptr;
    TFlowPanel* RightFlowPanel = nullptr;
    TPzXPanel* BottomPanel = nullptr;
    TPzXLabel* SelectedLabel = nullptr;
    TPzXButton* ApplyButton = nullptr;
    TPzXButton* CancelButton = nullptr;
    TActionList* Actions = nullptr;
    TAction* acApply = nullptr;
    TAction* acCancel = nullptr;
    TSvgIconImageList* ImageList = nullptr;

    // The clicked button's style becomes the choice.
    void SelectionClick(TObject* sender);
    void UpdateSelectedLabel();

protected:
    void Resize() override;
    void MonitorChanged(int oldPPI, int newPPI) override;

private:
    class TWheelFilter;
    void BuildPreviews();
    void ApplySizing();

    QString FPreviousStyleName;
    QString FStyleName;
    bool FExcludeWindows = false;
    int FMaxRows = 3;
    int FMaxColumns = 4;
    int FStyleCount = 0;
    int FLightCount = 0;
    int FDarkCount = 0;
    QList<TPzXButton*> FButtons;
    TPzXPanel* FLastPanel = nullptr;
    TWheelFilter* FWheelFilter = nullptr;
};

// Shows the selector modally; true and the chosen style in styleName on
// Apply, false and styleName unchanged otherwise.
bool ShowVCLThemeSelector(QString& styleName, bool excludeWindows, int maxColumns, int maxRows);
