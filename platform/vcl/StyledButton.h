#pragma once

#include "StdCtrls.h"

#include <QString>

class TCustomImageList;

// How a styled button draws its face.
enum class TStyledButtonDrawType { btRect, btRoundRect, btRounded, btEllipse };
TAVORIN_ENUM_NAMES(TStyledButtonDrawType, "btRect", "btRoundRect", "btRounded", "btEllipse");

// Where the image of a styled button sits beside its caption.
enum class TImageAlignment { iaLeft, iaRight, iaTop, iaBottom, iaCenter };
TAVORIN_ENUM_NAMES(TImageAlignment, "iaLeft", "iaRight", "iaTop", "iaBottom", "iaCenter");

// A push button drawn by a rendering style: a family, a class and an
// appearance name, a draw type and a corner radius. Buttons made without
// explicit names take the registered default rendering (family "Classic",
// class "Windows", appearance "Normal", square corners, the default cursor,
// until RegisterDefaultRenderingStyle changes it).
class TStyledButton : public TButton
{
    TAVORIN_CLASS_INFO

public:
    explicit TStyledButton(TComponent* owner);
    TStyledButton(TComponent* owner, const QString& family, const QString& styleClass, const QString& appearance);
    ~TStyledButton() override;

    // The default rendering of every button made afterwards.
    static void RegisterDefaultRenderingStyle(TStyledButtonDrawType drawType, const QString& family,
                                              const QString& styleClass, const QString& appearance, int radius,
                                              TCursor cursor);
    static TStyledButtonDrawType DefaultDrawType();
    static const QString& DefaultFamily();
    static const QString& DefaultClass();
    static const QString& DefaultAppearance();
    static int DefaultRadius();
    static TCursor DefaultCursor();
    // Back to the built-in default rendering.
    static void ResetDefaultRenderingStyle();

    const QString& StyleFamily() const { return FFamily; }
    void SetStyleFamily(const QString& value);
    const QString& StyleClass() const { return FClass; }
    void SetStyleClass(const QString& value);
    const QString& StyleAppearance() const { return FAppearance; }
    void SetStyleAppearance(const QString& value);
    TStyledButtonDrawType StyleDrawType() const { return FDrawType; }
    void SetStyleDrawType(TStyledButtonDrawType value);
    int StyleRadius() const { return FRadius; }
    void SetStyleRadius(int value);

    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    const QString& ImageName() const { return FImageName; }
    void SetImageName(const QString& value);
    TImageAlignment ImageAlignment() const { return FImageAlignment; }
    void SetImageAlignment(TImageAlignment value);

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // The image and the caption of a linked action.
    void ActionChange(TCustomAction* action) override;
    // Draws the face again after a change of rendering.
    void UpdateRendering();
    void UpdateImage();
    // An image at the right lays the face out right-to-left; a mirrored
    // button changes the sides.
    Qt::LayoutDirection BiDiLayoutDirection() const override;

private:
    QString FFamily;
    QString FClass;
    QString FAppearance;
    TStyledButtonDrawType FDrawType;
    int FRadius;
    TCustomImageList* FImages = nullptr;
    int FImageIndex = -1;
    QString FImageName;
    TImageAlignment FImageAlignment = TImageAlignment::iaLeft;
};
