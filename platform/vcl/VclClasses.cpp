/*
 * Makes the visual, dialog, action and data-aware classes findable by name at run time and creates
 * the Application and Screen globals. RegisterPlatformVclClasses is the entry point: it walks its
 * own lists first, then calls the registration functions of the neighbouring units, and creates
 * the globals last. Each loop here asks FindClass before it registers, so a second call, or a
 * class that two lists share, adds nothing.
 */
#include "ActnList.h"
#include "ComCtrls.h"
#include "DBActns.h"
#include "ExtCtrls.h"
#include "StdActns.h"
#include "TreeView.h"
#include "Dialogs.h"
#include "Forms.h"
#include "ImgList.h"
#include "ColorGrd.h"
#include "Mask.h"
#include "Menus.h"
#include "RichEdit.h"
#include "SpinButton.h"
#include "Spin.h"
#include "StdCtrls.h"
#include "VclEditClasses.h"

#include "DataModule.h"
#include "FieldDataLink.h"

#include <QApplication>

// The button function is defined at the end of this unit; the other two are resolved at link time,
// so a program that links this unit must also link the units that define them.
void RegisterPlatformVclButtonClasses();
void RegisterPlatformVclDBClasses();
void RegisterPlatformVclGridClasses();

void RegisterPlatformVclClasses()
{
    // The first class registered under a name keeps it. A later class of the same name is passed
    // over without an error, so a new entry that seems to have no effect may be clashing with an
    // earlier one.
    for (const TClassInfo* info : {
             &TDataModule::ClassInfo(), &TControl::ClassInfo(), &TWinControl::ClassInfo(),
             &TCustomControl::ClassInfo(), &TGraphicControl::ClassInfo(), &TCustomForm::ClassInfo(),
             &TForm::ClassInfo(), &TBasicAction::ClassInfo(), &TContainedAction::ClassInfo(),
             &TCustomAction::ClassInfo(), &TAction::ClassInfo(), &TCustomActionList::ClassInfo(),
             &TActionList::ClassInfo(), &TMenuItem::ClassInfo(), &TMenu::ClassInfo(), &TMainMenu::ClassInfo(),
             &TPopupMenu::ClassInfo(), &TCustomImageList::ClassInfo(), &TImageList::ClassInfo(),
             &TSvgIconImageList::ClassInfo(), &TCommonDialog::ClassInfo(), &TOpenDialog::ClassInfo(),
             &TSaveDialog::ClassInfo(), &TFolderDialog::ClassInfo(), &TColorDialog::ClassInfo(),
             &TFontDialog::ClassInfo(), &TPrintDialog::ClassInfo(), &TFont::ClassInfo(),
             &TCustomLabel::ClassInfo(), &TLabel::ClassInfo(), &TButtonControl::ClassInfo(),
             &TButton::ClassInfo(), &TCheckBox::ClassInfo(), &TRadioButton::ClassInfo(),
             &TCustomGroupBox::ClassInfo(), &TGroupBox::ClassInfo(), &TCustomEdit::ClassInfo(),
             &TEdit::ClassInfo(), &TCustomMemo::ClassInfo(), &TMemo::ClassInfo(),
             &TCustomComboBox::ClassInfo(), &TComboBox::ClassInfo(), &TCustomListBox::ClassInfo(),
             &TListBox::ClassInfo(), &TCheckListBox::ClassInfo(), &TMaskEdit::ClassInfo(), &TSpinEdit::ClassInfo(), &TColorBox::ClassInfo(), &TColorGrid::ClassInfo(), &TCustomPanel::ClassInfo(), &TPanel::ClassInfo(), &TBevel::ClassInfo(),
             &TImage::ClassInfo(), &TPaintBox::ClassInfo(), &TTimer::ClassInfo(), &TCustomRadioGroup::ClassInfo(),
             &TRadioGroup::ClassInfo(), &TScrollBox::ClassInfo(), &TTrackBar::ClassInfo(), &TTabSheet::ClassInfo(),
             &TPageControl::ClassInfo(), &TToolButton::ClassInfo(), &TToolBar::ClassInfo(),
             &TStatusPanel::ClassInfo(), &TStatusPanels::ClassInfo(), &TStatusBar::ClassInfo(),
             &TListColumn::ClassInfo(), &TListColumns::ClassInfo(), &TListView::ClassInfo(),
             &TDataSetAction::ClassInfo(), &TDataSetFirst::ClassInfo(), &TDataSetPrior::ClassInfo(),
             &TDataSetNext::ClassInfo(), &TDataSetLast::ClassInfo(), &TDataSetInsert::ClassInfo(),
             &TDataSetDelete::ClassInfo(), &TDataSetEdit::ClassInfo(), &TDataSetPost::ClassInfo(),
             &TDataSetCancel::ClassInfo(), &TDataSetRefresh::ClassInfo(), &TEditAction::ClassInfo(),
             &TEditCut::ClassInfo(), &TEditCopy::ClassInfo(), &TEditPaste::ClassInfo(),
             &TEditSelectAll::ClassInfo(), &TEditUndo::ClassInfo(), &TEditDelete::ClassInfo(),
             &TCommonDialogAction::ClassInfo(), &TFileOpen::ClassInfo(), &TFileSaveAs::ClassInfo(),
             &TFileExit::ClassInfo(), &TWindowClose::ClassInfo(), &TFieldDataLink::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
    for (const TClassInfo* info : {&TCustomRichEdit::ClassInfo(), &TRichEdit::ClassInfo(), &TSpinButton::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
    // These run after the two lists above. For a name that occurs in both places the entry above
    // wins, because the button and edit functions test FindClass in the same way.
    RegisterPlatformVclButtonClasses();
    RegisterPlatformVclEditClasses();
    RegisterPlatformVclDBClasses();
    RegisterPlatformVclTreeViewClasses();
    RegisterPlatformVclGridClasses();
    // The cast gives null when there is no application object and also when it is a plain
    // QCoreApplication. A console program therefore gets its classes registered but neither
    // Application nor Screen.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The null tests keep an object that is already there, so a repeated call does not replace
        // a global that forms may be using.
        if (!Application)
            Application = new TApplication();
        if (!Screen)
            Screen = new TScreen();
    }
}

#include "FlowPanel.h"
#include "Grids.h"
#include "HintWindow.h"
#include "ProgressBar.h"
#include "Splitter.h"
#include "StyledButton.h"
#include "TabControl.h"

void RegisterPlatformVclButtonClasses()
{
    // TStringGrid is registered here, ahead of the call to RegisterPlatformVclGridClasses, because
    // RegisterPlatformVclClasses calls this function first.
    for (const TClassInfo* info : {&TStyledButton::ClassInfo(), &TSplitter::ClassInfo(), &TStringGrid::ClassInfo(),
                                   &TProgressBar::ClassInfo(), &TTabControl::ClassInfo(),
                                   &THintWindow::ClassInfo(), &TBalloonHint::ClassInfo(),
                                   &TFlowPanel::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
}
