/*
 * Makes the library's visual classes available by name and then connects its search dialog and
 * multi-value input.
 */
#include "FPzSelectOptions.h"
#include "FPzXInputValueVCL.h"
#include "FPzXAboutVCL.h"
#include "FPzXRicercaVCL.h"
#include "PzDbMultiValue.h"
#include "FPzXSelectFont.h"
#include "FSplash.h"
#include "FVCLThemeSelector.h"
#include "PzVCLStylePreview.h"
#include "PzVCLStylePreviewForm.h"
#include "PzExProgressBar.h"
#include "PzHintBalloon.h"
#include "PzXButtons.h"
#include "PzXComCtrls.h"
#include "PzXCtrls.h"
#include "PzXExtCtrls.h"
#include "PzXGrids.h"

#include "Reflection.h"

// The buttons, panels and small controls, found by class name.
void RegisterPzXButtonClasses()
{
    // Names already registered are passed over, so a repeated call leaves existing registrations
    // alone. A control missing from this list is not registered here.
    for (const TClassInfo* info :
         {&TPzXLabel::ClassInfo(), &TPzXCheckBox::ClassInfo(), &TPzXRadioButton::ClassInfo(),
          &TPzXGroupBox::ClassInfo(), &TPzXButton::ClassInfo(), &TPzXBitBtn::ClassInfo(), &TPzXPanel::ClassInfo(),
          &TPzXTitle::ClassInfo(), &TPzXSplitter::ClassInfo(), &TPzXListView::ClassInfo(),
          &TPzXStringGrid::ClassInfo(), &TPzExProgressBar::ClassInfo(), &TPzXPageControl::ClassInfo(),
          &TPzXTabControl::ClassInfo(), &TPzHintBalloonWindow::ClassInfo(),
          &TfmRicerca::ClassInfo(), &TPzVclStylesPreview::ClassInfo(), &TPzVCLPreviewForm::ClassInfo(),
          &TVCLThemeSelectorForm::ClassInfo(), &TfmSelectOption::ClassInfo(), &TfmSelectFont::ClassInfo(),
          &TfmPzAbout::ClassInfo(), &TSplashForm::ClassInfo(), &TfmInputValue::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
    // Runs on each call, outside the name test above.
    InstallPzSearchDialog();
    // The standard input is only a fallback: an input function set before this call stays in
    // force.
    if (!MultiValueInput())
        SetMultiValueInput(InputMultiValue);
}
