/*
 * Builds a borderless splash window in code and fills it in two stages. The constructor creates
 * the controls and hooks up the handlers; the create handler then supplies the drawn picture, the
 * colours and the application title, and the show handler puts the version numbers into a caption
 * that serves as their template until then.
 */
#include "FSplash.h"

#include "Format.h"
#include "Reflection.h"

#include <QLinearGradient>
#include <QPainter>

QImage SplashPicture()
{
    // A QImage of this size starts with undefined pixels, so the gradient fill below must cover
    // the whole rectangle.
    QImage image(300, 200, QImage::Format_RGB32);
    QPainter p(&image);
    // Both ends share x = 0, so the colour changes only from top to bottom; halfway down, at y =
    // 100, it is about (55, 105, 165).
    QLinearGradient gradient(0, 0, 0, 200);
    gradient.setColorAt(0, QColor(20, 60, 120));
    gradient.setColorAt(1, QColor(90, 150, 210));
    p.fillRect(image.rect(), gradient);
    p.setPen(QColor(255, 255, 255));
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the lettering in proportion to the fixed 300 by 200 image whatever
    // the screen DPI.
    font.setPixelSize(44);
    font.setBold(true);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Tavorin"));
    return image;
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TSplashForm, TfmTrxBase)

TSplashForm::TSplashForm(TComponent* owner) : TfmTrxBase(owner)
{
    SetBorderStyle(TFormBorderStyle::bsNone);
    SetBorderIcons(TBorderIcons());
    SetClientWidth(304);
    SetClientHeight(281);
    Font()->SetColor(clBlack);

    Panel1 = new TPzXPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetParent(this);
    Panel1->SetAlign(TAlign::alClient);
    Panel1->SetBevelInner(TBevelCut::bvLowered);
    Panel1->SetColor(clWhite);
    Bevel1 = new TBevel(this);
    Bevel1->SetName(QStringLiteral("Bevel1"));
    Bevel1->SetParent(Panel1);
    Bevel1->SetBounds(0, 0, 300, 2);
    Bevel1->SetAlign(TAlign::alTop);
    Bevel1->SetShape(TBevelShape::bsTopLine);
    auto band = [this](const char* name, const QString& caption) {
        auto* panel = new TPzXPanel(this);
        panel->SetName(QString::fromLatin1(name));
        panel->SetParent(Panel1);
        // The top of 1000 lies far below the 281-high client area, so a new band starts out
        // beneath everything else.
        panel->SetBounds(0, 1000, 300, 25);
        panel->SetAlign(TAlign::alBottom);
        panel->SetBevelOuter(TBevelCut::bvLowered);
        panel->SetCaption(caption);
        return panel;
    };
    // Bottom first: each later band sits above the one before.
    PzXPanel1 = band("PzXPanel1", QStringLiteral("Caricamento in corso... attendere."));
    paVersion = band("paVersion", QStringLiteral("Versione %d.%d.%d"));
    paVersion->SetTop(PzXPanel1->Top() - 25);
    paTitle = band("paTitle", QString());
    paTitle->SetTop(paVersion->Top() - 25);
    Image = new TImage(this);
    Image->SetName(QStringLiteral("Image"));
    Image->SetParent(Panel1);
    Image->SetAlign(TAlign::alClient);
    Image->SetCenter(true);
    // Keeps the picture's 3:2 shape when it is stretched into the space the bands leave.
    Image->SetProportional(true);
    Image->SetStretch(true);

    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnShow = [this](TObject* sender) { FormShow(sender); };
    // Runs last, once the controls and both handlers are in place.
    ReadState(QStringLiteral("SplashForm"));
}

void TSplashForm::FormCreate(TObject*)
{
    Image->SetImage(SplashPicture());
    paTitle->Font()->SetColor(clBlue);
    paTitle->Font()->SetStyle(TFontStyles{TFontStyle::fsBold});
    paVersion->Font()->SetColor(clRed);
    paVersion->Font()->SetStyle(TFontStyles{TFontStyle::fsBold});
    // Without an application object the title band stays blank.
    paTitle->SetCaption(Application ? Application->Title() : QString());
}

void TSplashForm::FormShow(TObject*)
{
    SetCaption(QStringLiteral(" "));
    const int major = Application ? Application->AppVersionMajor() : 0;
    const int minor = Application ? Application->AppVersionMinor() : 0;
    const int release = Application ? Application->AppVersionRelease() : 0;
    // The current caption is the format string, so it must still hold its three %d here: 2, 5 and
    // 1 give "Versione 2.5.1", and no application object gives "Versione 0.0.0".
    paVersion->SetCaption(Format(paVersion->Caption(), {major, minor, release}));
}
