/*
 * Builds the program's about box on top of the common about form. The constructor loads the splash
 * picture through FormCreate and then translates the window, while ShowTavorinAbout hands
 * ShowAbout the form's class info instead of a finished form.
 */
#include "FAboutGryphel.h"

#include "FSplash.h"
#include "fmTrxBase.h"
#include "GryGlobal.h"

#include "ExtCtrls.h"
#include "Reflection.h"

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfmAboutTavorin, TfmPzAbout)

TfmAboutTavorin::TfmAboutTavorin(TComponent* owner) : TfmPzAbout(owner)
{
    SetName(QStringLiteral("fmAboutTavorin"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetCaption(QStringLiteral("Informazioni"));
    imPicture->SetTransparent(false);
    FormCreate(this);
    TranslateWindow(this);
}

void TfmAboutTavorin::FormCreate(TObject*)
{
    imPicture->SetImage(SplashPicture());
}

void ShowTavorinAbout(int helpContext)
{
    ShowAbout(TfmAboutTavorin::ClassInfo(), AppVersionMajor, AppVersionMinor, AppVersionRelease, AppVersionBuild,
              helpContext);
}
