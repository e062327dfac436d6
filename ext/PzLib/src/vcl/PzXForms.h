#pragma once

#include "Controls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"

#include <QImage>
#include <QList>
#include <functional>
#include <memory>

// Enables or shows a control without losing the keyboard focus: a control
// that loses the focus hands it to the next tab stop, and gets it back
// from there when it returns.
void EnableControlEx(bool enable, TControl* control);
void ShowControlEx(bool visible, TControl* control);
// The next focusable tab stop after `control` in its parent's tab order,
// wrapping round (the control itself when nothing else qualifies).
TWinControl* FindNextTabControl(TControl* control);
// True when a direct windowed child of `control` has the focus.
bool HasFocusedChild(TControl* control);

enum class dsMode { dsAllargato, dsCentrato, dsAffiancato };
TAVORIN_ENUM_NAMES(dsMode, "dsAllargato", "dsCentrato", "dsAffiancato");

// Draws `bitmap` into `dc` over `rect`'s size (stretched, centred or tiled
// from the origin), then merges the watermark (inverted source OR
// destination) and the mask (AND) at the watermark's place; -1 places the
// watermark 10 pixels from the right or bottom edge.
void DrawBackgroundBitmap(const QImage* bitmap, const QImage* watermark, const QImage* mask, QImage& dc,
                          const QRect& rect, dsMode style, int watermarkTop, int watermarkLeft);

using TDialogBeforeExecute = std::function<void(TCommonDialog* dialog)>;
// The file-open dialog over FileName's folder and name; true with the chosen file.
bool SelectFileWithDialog(QString& fileName, const QString& title, const QString& filter,
                          const TDialogBeforeExecute& beforeExecute = {});
bool SelectColorWithDialog(TColor& color, const QStringList* customColors = nullptr,
                           const TDialogBeforeExecute& beforeExecute = {});

// The appearance settings under "\Software\<company>\<appName>" of the
// user's settings store. Font may be nil. A key that cannot be opened reads
// the defaults; writing to it raises the settings store's error.
void ReadAppearanceSettingsEx(const QString& company, const QString& appName, QString& appStyle, TFont* font,
                              bool& colorIcon, bool& largeIcon, bool useWindows10Name);
void ReadAppearanceSettings(const QString& company, const QString& appName, QString& appStyle, TFont* font,
                            bool useWindows10Name);
void WriteAppearanceSettings(const QString& company, const QString& appName, const QString& appStyle, TFont* font,
                             bool colorIcon, bool largeIcon);

// A scroll box with a background picture.
class TPzXScrollBox : public TScrollBox
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXScrollBox(TComponent* owner);
    ~TPzXScrollBox() override;

    const QString& BackgroundBitmapfileName() const { return FBackgroundBitmapfileName; }
    // Loads the picture (any format the image readers know) when the name
    // changes, drops it for an empty name; an unreadable file raises the
    // picture error and leaves no bitmap.
    void SetBackgroundBitmapfileName(const QString& value);
    dsMode BackgroundDrawStyle() const { return FBackgroundDrawStyle; }
    void SetBackgroundDrawStyle(dsMode value) { FBackgroundDrawStyle = value; }
    const QImage* BackgroundBitmap() const { return FBackgroundBitmap.get(); }

    TBevelCut PzBevelInner() const;
    void SetPzBevelInner(TBevelCut value);
    TBevelCut PzBevelOuter() const;
    void SetPzBevelOuter(TBevelCut value);
    void SetPzBorderStyle(TBorderStyle value);
    void Loaded() override;

private:
    QString FBackgroundBitmapfileName;
    std::unique_ptr<QImage> FBackgroundBitmap;
    dsMode FBackgroundDrawStyle = dsMode::dsAllargato;
};
