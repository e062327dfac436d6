/*
 * Fills and shows an about box. The constructor lays out the controls and writes the system and
 * memory lines at once, while the picture is read from the program's folder when the form is
 * shown. ShowAbout creates the form from class information, so a program can pass its own
 * descendant of TfmPzAbout. It then completes the version and name and runs the form modally.
 */
#include "FPzXAboutVCL.h"

#include "Format.h"
#include "Numbers.h"
#include "Reflection.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QOperatingSystemVersion>
#include <QSysInfo>
#include <QUrl>
#include <memory>
#include <unistd.h>

namespace {

// sysconf returns -1 for a value it cannot supply; the result is then 0. Both factors are widened
// before the multiplication, so a 32-bit long does not overflow.
qint64 PhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? qint64(pages) * qint64(pageSize) : 0;
}

} // namespace

QString OperatingSystemText(const QString& name, int major, int minor, int build, const QString& servicePack,
                            bool withBuild)
{
    // Without the build the service pack is dropped as well: "Linux", 6 and 8 give "Linux 6.8".
    if (!withBuild)
        return Format(QStringLiteral("%s %d.%d"), {name, major, minor});
    if (!servicePack.isEmpty())
        return Format(QStringLiteral("%s %d.%d (Build %d: %s)"), {name, major, minor, build, servicePack});
    return Format(QStringLiteral("%s %d.%d (Build %d)"), {name, major, minor, build});
}

QString MemoryText(qint64 bytes)
{
    // The integer division drops a started kilobyte, and the quoted part of the mask is literal
    // text. 8589934592 bytes give 8388608, shown with thousands separators and " KB".
    return FormatFloat(QStringLiteral("#,###\" KB\""), double(bytes / 1024));
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfmPzAbout, TForm)

TfmPzAbout::TfmPzAbout(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fmPzAbout"));
    SetCaption(QStringLiteral("About"));
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(397);
    SetClientHeight(391);

    paPicture = new TPzXPanel(this);
    paPicture->SetParent(this);
    paPicture->SetBevelOuter(TBevelCut::bvLowered);
    paPicture->SetBounds(47, 8, 302, 202);
    imPicture = new TImage(this);
    imPicture->SetParent(paPicture);
    imPicture->SetBounds(1, 1, 300, 200);
    // Together these settings fit the picture into 300 x 200 without distorting it: one of 600 x
    // 600 is drawn at 200 x 200, centred.
    imPicture->SetCenter(true);
    imPicture->SetProportional(true);
    imPicture->SetStretch(true);
    imPicture->SetTransparent(true);

    auto label = [this](int left, int top, int width, const QString& caption) {
        auto* l = new TPzXLabel(this);
        l->SetParent(this);
        // A fixed size keeps labels that start empty from shrinking, and gives right-aligned text
        // a width to align in.
        l->SetAutoSize(false);
        l->SetBounds(left, top, width, 17);
        l->SetCaption(caption);
        return l;
    };
    lbAppName = label(8, 218, 381, QString());
    lbAppName->SetAlignment(TAlignment::taRightJustify);
    lbAppName->SetWordWrap(true);
    lbAppName->SetHeight(36);
    // This caption is a format string that ShowAbout fills in; a descendant that changes it must
    // keep four integer places in the same order.
    lbVersion = label(8, 258, 381, QStringLiteral("Version %d.%d (Build %d.%d)"));
    lbOS = label(8, 280, 381, QString());
    lbMemoryCaption = label(8, 302, 150, QStringLiteral("Memory available:"));
    lbMemory = label(160, 302, 229, QString());
    lbMemory->SetAlignment(TAlignment::taRightJustify);
    imLogo = new TImage(this);
    imLogo->SetParent(this);
    imLogo->SetBounds(8, 340, 120, 40);
    imLogo->SetCursor(crHandPoint);
    imLogo->OnClick = [](TObject*) { QDesktopServices::openUrl(QUrl(MakerSite())); };
    bvLine = new TBevel(this);
    bvLine->SetParent(this);
    bvLine->SetShape(TBevelShape::bsTopLine);
    bvLine->SetBounds(8, 328, 381, 2);
    bbOK = new TPzXButton(this);
    bbOK->SetParent(this);
    bbOK->SetBounds(314, 352, 75, 27);
    bbOK->SetCaption(QStringLiteral("OK"));
    bbOK->SetDefault(true);
    bbOK->SetCancel(true);
    bbOK->SetModalResult(mrOk);

    // The running system, with the version its kernel reports.
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    // Qt has no type of its own for Linux and reports Unknown there, so the name then comes from
    // the distribution's product name.
    const QString name = os.type() == QOperatingSystemVersion::Unknown ? QSysInfo::prettyProductName() : os.name();
    // Qt uses a negative number for a part it does not know; it is shown as 0.
    int major = os.majorVersion() < 0 ? 0 : os.majorVersion();
    int minor = os.minorVersion() < 0 ? 0 : os.minorVersion();
    if (os.type() == QOperatingSystemVersion::Unknown) {
        // A kernel version such as "6.8.0-45-generic" splits into "6", "8" and "0-45-generic", of
        // which the first two are used. A missing part reads as an empty string and becomes 0.
        const QStringList kernel = QSysInfo::kernelVersion().split(QLatin1Char('.'));
        major = kernel.value(0).toInt();
        minor = kernel.value(1).toInt();
    }
    lbOS->SetCaption(OperatingSystemText(name, major, minor, 0, QString(), false));
    lbMemory->SetCaption(MemoryText(PhysicalMemory()));

    OnShow = [this](TObject*) { LoadSplashPicture(QCoreApplication::applicationDirPath()); };
    ReadState(QStringLiteral("TfmPzAbout"));
}

QString TfmPzAbout::MakerSite()
{
    return QStringLiteral("https://www.varunel.com");
}

void TfmPzAbout::LoadSplashPicture(const QString& folder)
{
    const QDir dir(folder);
    for (const char* name : {"Splash.png", "Splash.jpg"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        if (QFileInfo(path).isFile()) {
            QImageReader reader(path);
            const QImage image = reader.read();
            // A file that cannot be decoded leaves the picture loaded before it in place.
            if (!image.isNull())
                imPicture->SetImage(image);
        }
    }
}

void ShowAbout(const TClassInfo& aboutFormClass, int major, int minor, int release, int build, int helpContext)
{
    // Held as a TObject until the class is checked, so an object of the wrong class is freed when
    // the exception leaves.
    std::unique_ptr<TObject> created(aboutFormClass.CreateWith<TComponent*>(nullptr));
    auto* form = dynamic_cast<TfmPzAbout*>(created.get());
    if (!form)
        throw EInvalidOperation(
            QStringLiteral("The about form class %1 is no TfmPzAbout").arg(aboutFormClass.Name()));
    form->AfterConstruction();
    // With 3, 2, 1 and 45 the default caption becomes "Version 3.2 (Build 1.45)".
    form->lbVersion->SetCaption(Format(form->lbVersion->Caption(), {major, minor, release, build}));
    form->lbAppName->Font()->SetStyle(TFontStyles{TFontStyle::fsBold});
    form->lbAppName->SetCaption(Application ? Application->Title() : QString());
    if (helpContext != 0)
        form->SetHelpContext(helpContext);
    form->ShowModal();
}
