/*
 * Makes the library's visual classes known by name, so that FindClass can return them, and then
 * runs the registration functions of the other groups. The two lists here are handled alike, and
 * the blob support is started last, once its classes are registered.
 */
#include "CDSTranslatorVCL.h"
#include "FRichEditor.h"
#include "FTextEditor.h"
#include "PzDbMultiValue.h"
#include "PzDbReferenceButtons.h"
#include "DPzXActionResourcesVCL.h"
#include "fmTrxBase.h"
#include "PzXActnList.h"
#include "PzXCheckLst.h"
#include "PzXColorGrd.h"
#include "PzXComCtrls.h"
#include "PzXCtrls.h"
#include "PzXMask.h"
#include "PzXExtCtrls.h"
#include "PzXForms.h"
#include "PzXMenus.h"
#include "PzXTypes.h"
#include "PzXEditControlsClasses.h"

#include "Object.h"

// Declared here by hand, so each signature must stay equal to its definition, or the program no
// longer links.
void RegisterPzXButtonClasses();
void RegisterPzXDBControlClasses();
void RegisterPzXDbGridClasses();
void RegisterPzDbBlobClasses();
void StartPzDbBlob();

void RegisterPzLibVclClasses()
{
    // A name that is already registered is left alone, so a repeated call does not register these
    // classes twice, and a class registered earlier under the same name wins. A new class must be
    // added to a list or to one of the functions below before it can be found by name.
    for (const TClassInfo* info : {&TPzXMainMenu::ClassInfo(), &TPzXMenuItem::ClassInfo(), &TPzXPopupMenu::ClassInfo(),
                                   &TDmActionResources::ClassInfo(), &TPzXBoundLabel::ClassInfo(),
                                   &TPzStyleAttributes::ClassInfo(), &TPzXScrollBox::ClassInfo(),
                                   &TFormTranslator::ClassInfo(), &TFormTranslatorVCL::ClassInfo(),
                                   &TCDSTranslatorVCL::ClassInfo(), &TfmTrxBase::ClassInfo(), &TPzXEdit::ClassInfo(), &TPzXComboBox::ClassInfo(),
                                   &TPzXListBox::ClassInfo(), &TPzXMemo::ClassInfo(), &TPzXRadioGroup::ClassInfo(),
                                   &TPzXImage::ClassInfo(), &TPzXCheckListBox::ClassInfo(),
                                   &TPzXMaskEdit::ClassInfo(), &TPzXSpinEdit::ClassInfo(), &TPzXColorBox::ClassInfo(), &TPzXColorGrid::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
    for (const TClassInfo* info : {&TPzXRichEdit::ClassInfo(), &TfmTextEditor::ClassInfo(), &TfmRichEditor::ClassInfo(),
                                   &TPzGlyphButton::ClassInfo(), &TReferenceButtonsPopUpMenu::ClassInfo(),
                                   &TPzDbReferenceButtons::ClassInfo(), &TMultiValueViewerPopUpMenu::ClassInfo(),
                                   &TPzDbMultiValue::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
    // The bound-label font list knows the multi-value editor by another name.
    AcceptEditControlFontClass(QStringLiteral("TPzDbMultiValue"));
    // Unlike the lists above, these calls are made on each run without a test here.
    RegisterPzXActnListClasses();
    RegisterPzXButtonClasses();
    RegisterPzXEditControlsClasses();
    RegisterPzXDBControlClasses();
    RegisterPzXDbGridClasses();
    // The blob panel's viewer lists and its PDF file opener.
    RegisterPzDbBlobClasses();
    StartPzDbBlob();
}
