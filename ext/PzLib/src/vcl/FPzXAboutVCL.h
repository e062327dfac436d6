#pragma once

#include "PzXCtrls.h"
#include "PzXExtCtrls.h"

#include "ExtCtrls.h"
#include "Forms.h"

// The base of the program's about box: a picture, the application name,
// the version, the operating system, the memory and a logo that opens the
// maker's web site.
class TfmPzAbout : public TForm
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmPzAbout(TComponent* owner);

    TPzXPanel* paPicture = nullptr;
    TImage* imPicture = nullptr;
    TPzXLabel* lbAppName = nullptr;
    TPzXLabel* lbVersion = nullptr;
    TPzXLabel* lbOS = nullptr;
    TPzXLabel* lbMemoryCaption = nullptr;
    TPzXLabel* lbMemory = nullptr;
    TImage* imLogo = nullptr;
    TBevel* bvLine = nullptr;
    TPzXButton* bbOK = nullptr;

    // The address the logo opens.
    static QString MakerSite();
    // Loads "Splash.png", then "Splash.jpg" (which wins), from `folder`.
    void LoadSplashPicture(const QString& folder);
};

// "%s %d.%d (Build %d: %s)", "%s %d.%d (Build %d)" or "%s %d.%d" as the
// platform of the text allows.
QString OperatingSystemText(const QString& name, int major, int minor, int build, const QString& servicePack,
                            bool withBuild);
// The total physical memory in kilobytes, "#,###" with " KB".
QString MemoryText(qint64 bytes);

// Shows the about form of the class modally and frees it.
void ShowAbout(const TClassInfo& aboutFormClass, int major, int minor, int release, int build, int helpContext);
