#pragma once

#include "Canvas.h"
#include "StdCtrls.h"

#include "Graphics.h"

#include <QImage>
#include <memory>

class QTimer;
class QRadioButton;

// A panel: bevels, a border and a caption; its children align inside.
class TCustomPanel : public TCustomControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TCustomPanel(TComponent* owner);

    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut value);
    TBevelKind BevelKind() const { return FBevelKind; }
    void SetBevelKind(TBevelKind value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool value);
    bool ParentBackground() const { return FParentBackground; }
    void SetParentBackground(bool value) { FParentBackground = value; }

protected:
public:
    QString GetText() const override { return FCaption; }
    void SetText(const QString& value) override;
protected:
    void AdjustClientRect(QRect& rect) const override;
    void Paint(TCanvas* canvas) override;

private:
    int FrameWidth() const;

    QString FCaption;
    TBevelCut FBevelOuter = TBevelCut::bvRaised;
    TBevelCut FBevelInner = TBevelCut::bvNone;
    TBevelKind FBevelKind = TBevelKind::bkNone;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    TBorderStyle FBorderStyle = TBorderStyle::bsNone;
    TAlignment FAlignment = TAlignment::taCenter;
    bool FShowCaption = true;
    bool FParentBackground = true;
};

class TPanel : public TCustomPanel
{
    TAVORIN_CLASS_INFO

public:
    explicit TPanel(TComponent* owner);
};

enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
TAVORIN_ENUM_NAMES(TBevelShape, "bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine",
                   "bsSpacer");
enum class TBevelStyle { bsLowered, bsRaised };
TAVORIN_ENUM_NAMES(TBevelStyle, "bsLowered", "bsRaised");

class TBevel : public TGraphicControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TBevel(TComponent* owner);
    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape value);
    TBevelStyle Style() const { return FStyle; }
    void SetStyle(TBevelStyle value);

protected:
    void Paint(TCanvas* canvas) override;

private:
    TBevelShape FShape = TBevelShape::bsBox;
    TBevelStyle FStyle = TBevelStyle::bsLowered;
};

// Shows a picture: decoded from the picture's bytes (any format Qt reads)
// or given directly as an image.
class TImage : public TGraphicControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TImage(TComponent* owner);
    ~TImage() override;

    TPicture* Picture() const { return FPicture.get(); }
    void SetPicture(TPicture* value) { FPicture->Assign(value); }
    // The decoded picture (a null image when empty or unreadable).
    const QImage& Image() const { return FImage; }
    void SetImage(const QImage& image);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value) { FTransparent = value; }
    // Where the picture is drawn inside the control.
    QRect DestRect() const;

protected:
    void Paint(TCanvas* canvas) override;

private:
    void PictureChanged();

    std::unique_ptr<TPicture> FPicture;
    QImage FImage;
    bool FStretch = false;
    bool FCenter = false;
    bool FProportional = false;
    bool FTransparent = false;
};

// A control that the program paints in OnPaint through Canvas.
class TPaintBox : public TGraphicControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TPaintBox(TComponent* owner);
    // Valid while OnPaint runs.
    TCanvas* Canvas() const { return FCanvas; }
    TNotifyEvent OnPaint;

protected:
    void Paint(TCanvas* canvas) override;
    bool HasPaint() const override { return true; }

private:
    TCanvas* FCanvas = nullptr;
};

// Fires OnTimer every Interval milliseconds while Enabled.
class TTimer : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    int Interval() const { return FInterval; }
    void SetInterval(int value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent handler);
    // Runs the handler as one tick does (tests).
    void Tick();

private:
    void UpdateTimer();

    int FInterval = 1000;
    bool FEnabled = true;
    TNotifyEvent FOnTimer;
    std::unique_ptr<QTimer> FTimer;
};

// A group box of radio buttons, one per item; ItemIndex the checked one.
class TCustomRadioGroup : public TCustomGroupBox
{
    TAVORIN_CLASS_INFO

public:
    explicit TCustomRadioGroup(TComponent* owner);
    ~TCustomRadioGroup() override;

    TStrings* Items() const { return FItems.get(); }
    void SetItems(TStrings* value) { FItems->Assign(value); }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    int Columns() const { return FColumns; }
    void SetColumns(int value);
    QRadioButton* Buttons(int index) const { return FButtons.at(index); }

protected:
    void Resize() override;

private:
    void RebuildButtons();
    void ArrangeButtons();

    std::unique_ptr<TStringList> FItems;
    QList<QRadioButton*> FButtons;
    int FItemIndex = -1;
    int FColumns = 1;
    bool FSetting = false;
};

class TRadioGroup : public TCustomRadioGroup
{
    TAVORIN_CLASS_INFO

public:
    explicit TRadioGroup(TComponent* owner);
};

// A drop-down list of named colours, each with its swatch: the sixteen
// standard colours, then money green, sky blue, cream and medium grey.
class TColorBox : public TCustomComboBox
{
    TAVORIN_CLASS_INFO

public:
    explicit TColorBox(TComponent* owner);

    // The colour of the selected item; clBlack without one. Selecting a
    // colour that is not listed selects nothing.
    TColor Selected() const;
    void SetSelected(TColor value);
    TColor Colors(int index) const;
    const QString& ColorNames(int index) const { return FNames.at(index); }
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int value);

protected:
    void ItemsChanged() override;

private:
    QList<TColor> FColors;
    QList<QString> FNames;
    int FItemHeight = 16;
};

// A scrollable box: children live on a content area as large as they need.
class TScrollBox : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TScrollBox(TComponent* owner);
    QWidget* ClientWidget() const override;
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value) { FBevelOuter = value; }
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut value) { FBevelInner = value; }
    TBevelKind BevelKind() const { return FBevelKind; }
    void SetBevelKind(TBevelKind value) { FBevelKind = value; }
    // On: the scroll range follows the children (bars as needed). Off: no
    // bars, the range stays as it is until it is switched on again.
    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool value);
    QRect ClientRect() const override;

protected:
    void AlignControls(QRect rect) override;

private:
    QWidget* FContent;
    bool FAutoScroll = true;
    TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
    TBevelCut FBevelOuter = TBevelCut::bvNone;
    TBevelCut FBevelInner = TBevelCut::bvNone;
    TBevelKind FBevelKind = TBevelKind::bkNone;
};
