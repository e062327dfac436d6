#pragma once

#include "PzXDBCtrls.h"
#include "PzXMask.h"

#include "DateTime.h"
#include "ImgList.h"
#include "Variant.h"

#include <QRect>
#include <memory>

class TCanvas;
class QWidget;

enum class TButtonEditStyle {
    besEllipsis, besDate, besDateHHMM, besDateHHMMSS, besTime, besTimeHHMMSS, besFind, besCalc, besFolder, besFile,
    besColor
};
TAVORIN_ENUM_NAMES(TButtonEditStyle, "besEllipsis", "besDate", "besDateHHMM", "besDateHHMMSS", "besTime",
                   "besTimeHHMMSS", "besFind", "besCalc", "besFolder", "besFile", "besColor");

// The edit mask a plain button edit takes for the style; empty for the
// styles that keep their mask.
QString ButtonEditStyleMask(TButtonEditStyle style);
bool IsDateTimeInputStyle(TButtonEditStyle style);
// A path a read-only or disabled file edit may hand to the file openers:
// an existing regular file that is not executable.
bool IsOpenableDocument(const QString& path);

class TPzXButtonEditButton;

// What the plain and the data-aware button edit share: the button inside
// the right edge of the edit (the left one when mirrored), its glyphs and
// states, its keys and mouse.
class TPzXButtonEditParts
{
public:
    virtual ~TPzXButtonEditParts();

    TButtonEditStyle ButtonEditStyle() const { return FButtonEditStyle; }
    int ButtonWidth() const { return FButtonWidth; }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut value) { FShortCut = value; }
    bool Collapsed() const { return FCollapsed; }
    bool isColorInput() const { return FButtonEditStyle == TButtonEditStyle::besColor; }
    bool isDateTimeInput() const { return IsDateTimeInputStyle(FButtonEditStyle); }
    const QRect& ButtonRect() const { return FButtonRect; }
    bool MouseOverButton() const { return FMouseOverButton; }
    bool ButtonDown() const { return FButtonDown; }
    TCustomImageList* TextIndicatorImages() const { return FTextIndicatorImages.get(); }
    TCustomImageList* CalendarIndicatorImages() const { return FCalendarIndicatorImages.get(); }
    QWidget* ButtonWidget() const;

    TNotifyEvent OnButtonEditClick;
    TNotifyEvent BeforeDialogExecute;

    // Paints the button into a canvas already clipped to ButtonRect.
    virtual void DrawButton(TCanvas* canvas);
    // What a click of the button does.
    virtual void ButtonEditClick() = 0;
    // Loads the glyph strips at numerator / denominator.
    void LoadGlyphs(int numerator, int denominator);
    // A change of screen scale: the button width and the glyphs follow.
    void ChangeScale(int numerator, int denominator);

    // Called by the button widget; a release at a point of the edit.
    void ButtonPressed();
    void ButtonReleased(const QPoint& at);
    // Whether a release at a point of the edit clicks the button: a point
    // in ButtonRect. A mirrored edit counts from its client area, which
    // begins at the button's right edge: the point is shifted right by that
    // edge and the rectangle's left is taken as 0.
    bool ButtonHit(const QPoint& at) const;
    void SetMouseOverButton(bool value);

protected:
    explicit TPzXButtonEditParts(TCustomEdit* edit);
    // The rectangle of the button and the room it takes from the text: at
    // the right edge, or at the left one under right-to-left alignment.
    void PlaceButton();
    void ReleaseButton();
    int CollapsedWidth() const;
    // True when the key was one of the button's own.
    bool ButtonKeyDown(TWord& key, const TShiftState& shift);
    void ButtonKeyPress(QChar& key);
    // Delete or Backspace on a collapsed edit.
    virtual void ClearValue() = 0;
    // The edit's text split into folder and name, the folder expanded; the
    // chosen file comes back with its folder in macro form.
    bool RunFileDialog(const QString& title, const QString& filter, QString& result);
    bool RunFolderDialog(QString& result);
    bool RunColorDialog(TColor& result);

    TCustomEdit* FEdit;
    TButtonEditStyle FButtonEditStyle = TButtonEditStyle::besEllipsis;
    std::unique_ptr<TCustomImageList> FTextIndicatorImages;
    std::unique_ptr<TCustomImageList> FCalendarIndicatorImages;
    int FButtonWidth = 20;
    QRect FButtonRect;
    bool FMouseOverButton = false;
    bool FButtonDown = false;
    TShortCut FShortCut = 114;
    bool FCollapsed = false;
    TPzXButtonEditButton* FButton = nullptr;
};

// A masked edit with a button that opens the picker of its style.
class TPzXButtonEdit : public TPzXMaskEdit, public TPzXButtonEditParts
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXButtonEdit(TComponent* owner);

    void SetButtonEditStyle(TButtonEditStyle value);
    void SetButtonWidth(int value);
    void SetCollapsed(bool value);
    // Nothing left once blanks and the date, time, thousand and decimal
    // separators are taken out.
    bool IsEmpty() const;
    // The text as a date-time for the date and time styles; 0 otherwise or
    // when it does not convert.
    TDateTime DateTimeValue() const;
    void SetDateTimeValue(TDateTime value);

    void SetBounds(int left, int top, int width, int height) override;
    void SetEnabled(bool value) override;
    void ButtonEditClick() override;

protected:
    void DoEnter() override;
    void DoExit() override;
    void KeyDown(TWord& key, const TShiftState& shift) override;
    void KeyPress(QChar& key) override;
    void Resize() override;
    void BiDiModeChanged() override;
    void ClearValue() override;
};

// The data-aware button edit: the field's own mask and formats apply, and
// the picked value goes to the field.
class TPzXDBButtonEdit : public TPzXDBEdit, public TPzXButtonEditParts
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXDBButtonEdit(TComponent* owner);

    void SetButtonEditStyle(TButtonEditStyle value);
    void SetButtonWidth(int value);
    void SetCollapsed(bool value);
    // A date or date-time field makes the style besDate.
    void SetDataField(const QString& value);
    // The edit has a field and it is null.
    bool IsEmpty() const override;
    TDateTime DateTimeValue() const;
    void SetDateTimeValue(TDateTime value);
    // A field whose data set edits or inserts, or a data source that edits
    // on its own.
    bool CanChangeData() const;
    void SetFieldValue(const Variant& value);

    void SetBounds(int left, int top, int width, int height) override;
    void SetEnabled(bool value) override;
    void ButtonEditClick() override;

protected:
    void DoExit() override;
    void KeyDown(TWord& key, const TShiftState& shift) override;
    void KeyPress(QChar& key) override;
    void Resize() override;
    void BiDiModeChanged() override;
    void ClearValue() override;
};

// Paints the border and the button of the button edits while a custom
// style is active; registered for both classes at start-up.
class TPzXButtonEditStyleHook
{
public:
    static void Register();
    static void Unregister();
    static bool IsRegistered();
    // The frame element state the edit takes: "focused", "hot", "normal" or
    // "disabled".
    static QString FrameState(const TPzXButtonEditParts& parts, const TCustomEdit& edit);
    static void PaintButton(TPzXButtonEditParts& parts, TCanvas* canvas);
};
