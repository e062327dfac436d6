// The framework model's captions and messages: one table each, the getters
// over them and the texts the classes and the progress window rely on.
#include "CDSTranslator.h"
#include "Format.h"
#include "MFrameworkConsts.h"
#include "PzMultiLanguage.h"
#include "UFrameWorkConst.h"

#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using enum TAppLanguage;

// Ties one caption, named by the section and key it is stored under, to the getter that should
// return it. The names serve to line the entry up with the row at the same index of CaptionTable,
// and the pointer lets one loop call hundreds of separately named functions without a hand-written
// check for each.
struct CaptionGetter
{
    // The generated class the caption belongs to, such as TMenuItem. The translation files further
    // down are named after the same word, so it has to be spelled exactly as in the table.
    const char* Section;
    // Either _Class_description for the caption of the class itself, or a property name, a dot and
    // one of DisplayLabel, EditCaption or ColumnTitle, as in RootIndex.ColumnTitle.
    const char* Key;
    // A plain function pointer, so the getter is called without an object. It takes no language
    // argument: the text depends on the language that is current at the moment of the call, which
    // is why the tests switch the language before each call.
    QString (*Getter)();
};

// The order matters, because the tests pair entry i here with row i of CaptionTable and never
// search. Each class starts with its _Class_description entry, followed by three entries per
// property in the order DisplayLabel, EditCaption, ColumnTitle. A new property therefore needs its
// three rows at the same position in both lists, and the totals in the first test have to move
// with them: one more property on TUser turns 355 into 358 and the TUser count from 19 into 20.
const CaptionGetter CaptionGetters[] = {
    {"TAccessPrivilege", "_Class_description", &MFrameworkConsts::TAccessPrivilege_ClassDescription},
    {"TAccessPrivilege", "Id.DisplayLabel", &MFrameworkConsts::TAccessPrivilege_Id_DisplayLabel},
    {"TAccessPrivilege", "Id.EditCaption", &MFrameworkConsts::TAccessPrivilege_Id_EditCaption},
    {"TAccessPrivilege", "Id.ColumnTitle", &MFrameworkConsts::TAccessPrivilege_Id_ColumnTitle},
    {"TAccessPrivilege", "Description.DisplayLabel", &MFrameworkConsts::TAccessPrivilege_Description_DisplayLabel},
    {"TAccessPrivilege", "Description.EditCaption", &MFrameworkConsts::TAccessPrivilege_Description_EditCaption},
    {"TAccessPrivilege", "Description.ColumnTitle", &MFrameworkConsts::TAccessPrivilege_Description_ColumnTitle},
    {"TAccessPrivilege", "UpdateTimeStamp.DisplayLabel", &MFrameworkConsts::TAccessPrivilege_UpdateTimeStamp_DisplayLabel},
    {"TAccessPrivilege", "UpdateTimeStamp.EditCaption", &MFrameworkConsts::TAccessPrivilege_UpdateTimeStamp_EditCaption},
    {"TAccessPrivilege", "UpdateTimeStamp.ColumnTitle", &MFrameworkConsts::TAccessPrivilege_UpdateTimeStamp_ColumnTitle},
    {"TAccessPrivilege", "ResourceURI.DisplayLabel", &MFrameworkConsts::TAccessPrivilege_ResourceURI_DisplayLabel},
    {"TAccessPrivilege", "ResourceURI.EditCaption", &MFrameworkConsts::TAccessPrivilege_ResourceURI_EditCaption},
    {"TAccessPrivilege", "ResourceURI.ColumnTitle", &MFrameworkConsts::TAccessPrivilege_ResourceURI_ColumnTitle},
    {"TAccessPrivilege", "GrantModes.DisplayLabel", &MFrameworkConsts::TAccessPrivilege_GrantModes_DisplayLabel},
    {"TAccessPrivilege", "GrantModes.EditCaption", &MFrameworkConsts::TAccessPrivilege_GrantModes_EditCaption},
    {"TAccessPrivilege", "GrantModes.ColumnTitle", &MFrameworkConsts::TAccessPrivilege_GrantModes_ColumnTitle},
    {"TAccessPrivilege", "AccessDenied.DisplayLabel", &MFrameworkConsts::TAccessPrivilege_AccessDenied_DisplayLabel},
    {"TAccessPrivilege", "AccessDenied.EditCaption", &MFrameworkConsts::TAccessPrivilege_AccessDenied_EditCaption},
    {"TAccessPrivilege", "AccessDenied.ColumnTitle", &MFrameworkConsts::TAccessPrivilege_AccessDenied_ColumnTitle},
    {"TAccessPrivilege", "AccessRole.DisplayLabel", &MFrameworkConsts::TAccessPrivilege_AccessRole_DisplayLabel},
    {"TAccessPrivilege", "AccessRole.EditCaption", &MFrameworkConsts::TAccessPrivilege_AccessRole_EditCaption},
    {"TAccessPrivilege", "AccessRole.ColumnTitle", &MFrameworkConsts::TAccessPrivilege_AccessRole_ColumnTitle},
    {"TAccessRole", "_Class_description", &MFrameworkConsts::TAccessRole_ClassDescription},
    {"TAccessRole", "Id.DisplayLabel", &MFrameworkConsts::TAccessRole_Id_DisplayLabel},
    {"TAccessRole", "Id.EditCaption", &MFrameworkConsts::TAccessRole_Id_EditCaption},
    {"TAccessRole", "Id.ColumnTitle", &MFrameworkConsts::TAccessRole_Id_ColumnTitle},
    {"TAccessRole", "Description.DisplayLabel", &MFrameworkConsts::TAccessRole_Description_DisplayLabel},
    {"TAccessRole", "Description.EditCaption", &MFrameworkConsts::TAccessRole_Description_EditCaption},
    {"TAccessRole", "Description.ColumnTitle", &MFrameworkConsts::TAccessRole_Description_ColumnTitle},
    {"TAccessRole", "UpdateTimeStamp.DisplayLabel", &MFrameworkConsts::TAccessRole_UpdateTimeStamp_DisplayLabel},
    {"TAccessRole", "UpdateTimeStamp.EditCaption", &MFrameworkConsts::TAccessRole_UpdateTimeStamp_EditCaption},
    {"TAccessRole", "UpdateTimeStamp.ColumnTitle", &MFrameworkConsts::TAccessRole_UpdateTimeStamp_ColumnTitle},
    {"TAccessRole", "AccessPrivileges.DisplayLabel", &MFrameworkConsts::TAccessRole_AccessPrivileges_DisplayLabel},
    {"TAccessRole", "AccessPrivileges.EditCaption", &MFrameworkConsts::TAccessRole_AccessPrivileges_EditCaption},
    {"TAccessRole", "AccessPrivileges.ColumnTitle", &MFrameworkConsts::TAccessRole_AccessPrivileges_ColumnTitle},
    {"TFuncDetails", "_Class_description", &MFrameworkConsts::TFuncDetails_ClassDescription},
    {"TFuncDetails", "Id.DisplayLabel", &MFrameworkConsts::TFuncDetails_Id_DisplayLabel},
    {"TFuncDetails", "Id.EditCaption", &MFrameworkConsts::TFuncDetails_Id_EditCaption},
    {"TFuncDetails", "Id.ColumnTitle", &MFrameworkConsts::TFuncDetails_Id_ColumnTitle},
    {"TFuncDetails", "Description.DisplayLabel", &MFrameworkConsts::TFuncDetails_Description_DisplayLabel},
    {"TFuncDetails", "Description.EditCaption", &MFrameworkConsts::TFuncDetails_Description_EditCaption},
    {"TFuncDetails", "Description.ColumnTitle", &MFrameworkConsts::TFuncDetails_Description_ColumnTitle},
    {"TFuncDetails", "UpdateTimeStamp.DisplayLabel", &MFrameworkConsts::TFuncDetails_UpdateTimeStamp_DisplayLabel},
    {"TFuncDetails", "UpdateTimeStamp.EditCaption", &MFrameworkConsts::TFuncDetails_UpdateTimeStamp_EditCaption},
    {"TFuncDetails", "UpdateTimeStamp.ColumnTitle", &MFrameworkConsts::TFuncDetails_UpdateTimeStamp_ColumnTitle},
    {"TFuncDetails", "Containers.DisplayLabel", &MFrameworkConsts::TFuncDetails_Containers_DisplayLabel},
    {"TFuncDetails", "Containers.EditCaption", &MFrameworkConsts::TFuncDetails_Containers_EditCaption},
    {"TFuncDetails", "Containers.ColumnTitle", &MFrameworkConsts::TFuncDetails_Containers_ColumnTitle},
    {"TFuncDetails", "ImageIndex.DisplayLabel", &MFrameworkConsts::TFuncDetails_ImageIndex_DisplayLabel},
    {"TFuncDetails", "ImageIndex.EditCaption", &MFrameworkConsts::TFuncDetails_ImageIndex_EditCaption},
    {"TFuncDetails", "ImageIndex.ColumnTitle", &MFrameworkConsts::TFuncDetails_ImageIndex_ColumnTitle},
    {"TFuncDetails", "ImageName.DisplayLabel", &MFrameworkConsts::TFuncDetails_ImageName_DisplayLabel},
    {"TFuncDetails", "ImageName.EditCaption", &MFrameworkConsts::TFuncDetails_ImageName_EditCaption},
    {"TFuncDetails", "ImageName.ColumnTitle", &MFrameworkConsts::TFuncDetails_ImageName_ColumnTitle},
    {"TFuncDetails", "HideForm.DisplayLabel", &MFrameworkConsts::TFuncDetails_HideForm_DisplayLabel},
    {"TFuncDetails", "HideForm.EditCaption", &MFrameworkConsts::TFuncDetails_HideForm_EditCaption},
    {"TFuncDetails", "HideForm.ColumnTitle", &MFrameworkConsts::TFuncDetails_HideForm_ColumnTitle},
    {"TFuncDetails", "HideGrid.DisplayLabel", &MFrameworkConsts::TFuncDetails_HideGrid_DisplayLabel},
    {"TFuncDetails", "HideGrid.EditCaption", &MFrameworkConsts::TFuncDetails_HideGrid_EditCaption},
    {"TFuncDetails", "HideGrid.ColumnTitle", &MFrameworkConsts::TFuncDetails_HideGrid_ColumnTitle},
    {"TFuncFilter", "_Class_description", &MFrameworkConsts::TFuncFilter_ClassDescription},
    {"TFuncFilter", "Id.DisplayLabel", &MFrameworkConsts::TFuncFilter_Id_DisplayLabel},
    {"TFuncFilter", "Id.EditCaption", &MFrameworkConsts::TFuncFilter_Id_EditCaption},
    {"TFuncFilter", "Id.ColumnTitle", &MFrameworkConsts::TFuncFilter_Id_ColumnTitle},
    {"TFuncFilter", "Description.DisplayLabel", &MFrameworkConsts::TFuncFilter_Description_DisplayLabel},
    {"TFuncFilter", "Description.EditCaption", &MFrameworkConsts::TFuncFilter_Description_EditCaption},
    {"TFuncFilter", "Description.ColumnTitle", &MFrameworkConsts::TFuncFilter_Description_ColumnTitle},
    {"TFuncFilter", "UpdateTimeStamp.DisplayLabel", &MFrameworkConsts::TFuncFilter_UpdateTimeStamp_DisplayLabel},
    {"TFuncFilter", "UpdateTimeStamp.EditCaption", &MFrameworkConsts::TFuncFilter_UpdateTimeStamp_EditCaption},
    {"TFuncFilter", "UpdateTimeStamp.ColumnTitle", &MFrameworkConsts::TFuncFilter_UpdateTimeStamp_ColumnTitle},
    {"TFuncFilter", "FilterDescription.DisplayLabel", &MFrameworkConsts::TFuncFilter_FilterDescription_DisplayLabel},
    {"TFuncFilter", "FilterDescription.EditCaption", &MFrameworkConsts::TFuncFilter_FilterDescription_EditCaption},
    {"TFuncFilter", "FilterDescription.ColumnTitle", &MFrameworkConsts::TFuncFilter_FilterDescription_ColumnTitle},
    {"TFuncFilter", "FilterExpression.DisplayLabel", &MFrameworkConsts::TFuncFilter_FilterExpression_DisplayLabel},
    {"TFuncFilter", "FilterExpression.EditCaption", &MFrameworkConsts::TFuncFilter_FilterExpression_EditCaption},
    {"TFuncFilter", "FilterExpression.ColumnTitle", &MFrameworkConsts::TFuncFilter_FilterExpression_ColumnTitle},
    {"TFuncFilter", "ImageIndex.DisplayLabel", &MFrameworkConsts::TFuncFilter_ImageIndex_DisplayLabel},
    {"TFuncFilter", "ImageIndex.EditCaption", &MFrameworkConsts::TFuncFilter_ImageIndex_EditCaption},
    {"TFuncFilter", "ImageIndex.ColumnTitle", &MFrameworkConsts::TFuncFilter_ImageIndex_ColumnTitle},
    {"TFuncFilter", "ImageName.DisplayLabel", &MFrameworkConsts::TFuncFilter_ImageName_DisplayLabel},
    {"TFuncFilter", "ImageName.EditCaption", &MFrameworkConsts::TFuncFilter_ImageName_EditCaption},
    {"TFuncFilter", "ImageName.ColumnTitle", &MFrameworkConsts::TFuncFilter_ImageName_ColumnTitle},
    {"TFuncRole", "_Class_description", &MFrameworkConsts::TFuncRole_ClassDescription},
    {"TFuncRole", "Id.DisplayLabel", &MFrameworkConsts::TFuncRole_Id_DisplayLabel},
    {"TFuncRole", "Id.EditCaption", &MFrameworkConsts::TFuncRole_Id_EditCaption},
    {"TFuncRole", "Id.ColumnTitle", &MFrameworkConsts::TFuncRole_Id_ColumnTitle},
    {"TFuncRole", "Description.DisplayLabel", &MFrameworkConsts::TFuncRole_Description_DisplayLabel},
    {"TFuncRole", "Description.EditCaption", &MFrameworkConsts::TFuncRole_Description_EditCaption},
    {"TFuncRole", "Description.ColumnTitle", &MFrameworkConsts::TFuncRole_Description_ColumnTitle},
    {"TFuncRole", "UpdateTimeStamp.DisplayLabel", &MFrameworkConsts::TFuncRole_UpdateTimeStamp_DisplayLabel},
    {"TFuncRole", "UpdateTimeStamp.EditCaption", &MFrameworkConsts::TFuncRole_UpdateTimeStamp_EditCaption},
    {"TFuncRole", "UpdateTimeStamp.ColumnTitle", &MFrameworkConsts::TFuncRole_UpdateTimeStamp_ColumnTitle},
    {"TFuncRole", "FilterExpression.DisplayLabel", &MFrameworkConsts::TFuncRole_FilterExpression_DisplayLabel},
    {"TFuncRole", "FilterExpression.EditCaption", &MFrameworkConsts::TFuncRole_FilterExpression_EditCaption},
    {"TFuncRole", "FilterExpression.ColumnTitle", &MFrameworkConsts::TFuncRole_FilterExpression_ColumnTitle},
    {"TFuncRole", "ImageIndex.DisplayLabel", &MFrameworkConsts::TFuncRole_ImageIndex_DisplayLabel},
    {"TFuncRole", "ImageIndex.EditCaption", &MFrameworkConsts::TFuncRole_ImageIndex_EditCaption},
    {"TFuncRole", "ImageIndex.ColumnTitle", &MFrameworkConsts::TFuncRole_ImageIndex_ColumnTitle},
    {"TFuncRole", "ImageName.DisplayLabel", &MFrameworkConsts::TFuncRole_ImageName_DisplayLabel},
    {"TFuncRole", "ImageName.EditCaption", &MFrameworkConsts::TFuncRole_ImageName_EditCaption},
    {"TFuncRole", "ImageName.ColumnTitle", &MFrameworkConsts::TFuncRole_ImageName_ColumnTitle},
    {"TFunction", "_Class_description", &MFrameworkConsts::TFunction_ClassDescription},
    {"TFunction", "Id.DisplayLabel", &MFrameworkConsts::TFunction_Id_DisplayLabel},
    {"TFunction", "Id.EditCaption", &MFrameworkConsts::TFunction_Id_EditCaption},
    {"TFunction", "Id.ColumnTitle", &MFrameworkConsts::TFunction_Id_ColumnTitle},
    {"TFunction", "Description.DisplayLabel", &MFrameworkConsts::TFunction_Description_DisplayLabel},
    {"TFunction", "Description.EditCaption", &MFrameworkConsts::TFunction_Description_EditCaption},
    {"TFunction", "Description.ColumnTitle", &MFrameworkConsts::TFunction_Description_ColumnTitle},
    {"TFunction", "UpdateTimeStamp.DisplayLabel", &MFrameworkConsts::TFunction_UpdateTimeStamp_DisplayLabel},
    {"TFunction", "UpdateTimeStamp.EditCaption", &MFrameworkConsts::TFunction_UpdateTimeStamp_EditCaption},
    {"TFunction", "UpdateTimeStamp.ColumnTitle", &MFrameworkConsts::TFunction_UpdateTimeStamp_ColumnTitle},
    {"TFunction", "ExtendedDescription.DisplayLabel", &MFrameworkConsts::TFunction_ExtendedDescription_DisplayLabel},
    {"TFunction", "ExtendedDescription.EditCaption", &MFrameworkConsts::TFunction_ExtendedDescription_EditCaption},
    {"TFunction", "ExtendedDescription.ColumnTitle", &MFrameworkConsts::TFunction_ExtendedDescription_ColumnTitle},
    {"TFunction", "FormClass.DisplayLabel", &MFrameworkConsts::TFunction_FormClass_DisplayLabel},
    {"TFunction", "FormClass.EditCaption", &MFrameworkConsts::TFunction_FormClass_EditCaption},
    {"TFunction", "FormClass.ColumnTitle", &MFrameworkConsts::TFunction_FormClass_ColumnTitle},
    {"TFunction", "EditFormClass.DisplayLabel", &MFrameworkConsts::TFunction_EditFormClass_DisplayLabel},
    {"TFunction", "EditFormClass.EditCaption", &MFrameworkConsts::TFunction_EditFormClass_EditCaption},
    {"TFunction", "EditFormClass.ColumnTitle", &MFrameworkConsts::TFunction_EditFormClass_ColumnTitle},
    {"TFunction", "InsertFormClass.DisplayLabel", &MFrameworkConsts::TFunction_InsertFormClass_DisplayLabel},
    {"TFunction", "InsertFormClass.EditCaption", &MFrameworkConsts::TFunction_InsertFormClass_EditCaption},
    {"TFunction", "InsertFormClass.ColumnTitle", &MFrameworkConsts::TFunction_InsertFormClass_ColumnTitle},
    {"TFunction", "POClassName.DisplayLabel", &MFrameworkConsts::TFunction_POClassName_DisplayLabel},
    {"TFunction", "POClassName.EditCaption", &MFrameworkConsts::TFunction_POClassName_EditCaption},
    {"TFunction", "POClassName.ColumnTitle", &MFrameworkConsts::TFunction_POClassName_ColumnTitle},
    {"TFunction", "FirstAction.DisplayLabel", &MFrameworkConsts::TFunction_FirstAction_DisplayLabel},
    {"TFunction", "FirstAction.EditCaption", &MFrameworkConsts::TFunction_FirstAction_EditCaption},
    {"TFunction", "FirstAction.ColumnTitle", &MFrameworkConsts::TFunction_FirstAction_ColumnTitle},
    {"TFunction", "CustomParameters.DisplayLabel", &MFrameworkConsts::TFunction_CustomParameters_DisplayLabel},
    {"TFunction", "CustomParameters.EditCaption", &MFrameworkConsts::TFunction_CustomParameters_EditCaption},
    {"TFunction", "CustomParameters.ColumnTitle", &MFrameworkConsts::TFunction_CustomParameters_ColumnTitle},
    {"TFunction", "Flag_Menu.DisplayLabel", &MFrameworkConsts::TFunction_Flag_Menu_DisplayLabel},
    {"TFunction", "Flag_Menu.EditCaption", &MFrameworkConsts::TFunction_Flag_Menu_EditCaption},
    {"TFunction", "Flag_Menu.ColumnTitle", &MFrameworkConsts::TFunction_Flag_Menu_ColumnTitle},
    {"TFunction", "ImageIndex.DisplayLabel", &MFrameworkConsts::TFunction_ImageIndex_DisplayLabel},
    {"TFunction", "ImageIndex.EditCaption", &MFrameworkConsts::TFunction_ImageIndex_EditCaption},
    {"TFunction", "ImageIndex.ColumnTitle", &MFrameworkConsts::TFunction_ImageIndex_ColumnTitle},
    {"TFunction", "ImageName.DisplayLabel", &MFrameworkConsts::TFunction_ImageName_DisplayLabel},
    {"TFunction", "ImageName.EditCaption", &MFrameworkConsts::TFunction_ImageName_EditCaption},
    {"TFunction", "ImageName.ColumnTitle", &MFrameworkConsts::TFunction_ImageName_ColumnTitle},
    {"TFunction", "WhereCond.DisplayLabel", &MFrameworkConsts::TFunction_WhereCond_DisplayLabel},
    {"TFunction", "WhereCond.EditCaption", &MFrameworkConsts::TFunction_WhereCond_EditCaption},
    {"TFunction", "WhereCond.ColumnTitle", &MFrameworkConsts::TFunction_WhereCond_ColumnTitle},
    {"TFunction", "WhereCondDesc.DisplayLabel", &MFrameworkConsts::TFunction_WhereCondDesc_DisplayLabel},
    {"TFunction", "WhereCondDesc.EditCaption", &MFrameworkConsts::TFunction_WhereCondDesc_EditCaption},
    {"TFunction", "WhereCondDesc.ColumnTitle", &MFrameworkConsts::TFunction_WhereCondDesc_ColumnTitle},
    {"TFunction", "OrderBy.DisplayLabel", &MFrameworkConsts::TFunction_OrderBy_DisplayLabel},
    {"TFunction", "OrderBy.EditCaption", &MFrameworkConsts::TFunction_OrderBy_EditCaption},
    {"TFunction", "OrderBy.ColumnTitle", &MFrameworkConsts::TFunction_OrderBy_ColumnTitle},
    {"TFunction", "RefreshFields.DisplayLabel", &MFrameworkConsts::TFunction_RefreshFields_DisplayLabel},
    {"TFunction", "RefreshFields.EditCaption", &MFrameworkConsts::TFunction_RefreshFields_EditCaption},
    {"TFunction", "RefreshFields.ColumnTitle", &MFrameworkConsts::TFunction_RefreshFields_ColumnTitle},
    {"TFunction", "PermanentWhereCond.DisplayLabel", &MFrameworkConsts::TFunction_PermanentWhereCond_DisplayLabel},
    {"TFunction", "PermanentWhereCond.EditCaption", &MFrameworkConsts::TFunction_PermanentWhereCond_EditCaption},
    {"TFunction", "PermanentWhereCond.ColumnTitle", &MFrameworkConsts::TFunction_PermanentWhereCond_ColumnTitle},
    {"TFunction", "ConfigMode.DisplayLabel", &MFrameworkConsts::TFunction_ConfigMode_DisplayLabel},
    {"TFunction", "ConfigMode.EditCaption", &MFrameworkConsts::TFunction_ConfigMode_EditCaption},
    {"TFunction", "ConfigMode.ColumnTitle", &MFrameworkConsts::TFunction_ConfigMode_ColumnTitle},
    {"TFunction", "ModalForm.DisplayLabel", &MFrameworkConsts::TFunction_ModalForm_DisplayLabel},
    {"TFunction", "ModalForm.EditCaption", &MFrameworkConsts::TFunction_ModalForm_EditCaption},
    {"TFunction", "ModalForm.ColumnTitle", &MFrameworkConsts::TFunction_ModalForm_ColumnTitle},
    {"TFunction", "ModalEdit.DisplayLabel", &MFrameworkConsts::TFunction_ModalEdit_DisplayLabel},
    {"TFunction", "ModalEdit.EditCaption", &MFrameworkConsts::TFunction_ModalEdit_EditCaption},
    {"TFunction", "ModalEdit.ColumnTitle", &MFrameworkConsts::TFunction_ModalEdit_ColumnTitle},
    {"TFunction", "ModalInsert.DisplayLabel", &MFrameworkConsts::TFunction_ModalInsert_DisplayLabel},
    {"TFunction", "ModalInsert.EditCaption", &MFrameworkConsts::TFunction_ModalInsert_EditCaption},
    {"TFunction", "ModalInsert.ColumnTitle", &MFrameworkConsts::TFunction_ModalInsert_ColumnTitle},
    {"TFunction", "ActiveFilterPage.DisplayLabel", &MFrameworkConsts::TFunction_ActiveFilterPage_DisplayLabel},
    {"TFunction", "ActiveFilterPage.EditCaption", &MFrameworkConsts::TFunction_ActiveFilterPage_EditCaption},
    {"TFunction", "ActiveFilterPage.ColumnTitle", &MFrameworkConsts::TFunction_ActiveFilterPage_ColumnTitle},
    {"TFunction", "ActiveRole.DisplayLabel", &MFrameworkConsts::TFunction_ActiveRole_DisplayLabel},
    {"TFunction", "ActiveRole.EditCaption", &MFrameworkConsts::TFunction_ActiveRole_EditCaption},
    {"TFunction", "ActiveRole.ColumnTitle", &MFrameworkConsts::TFunction_ActiveRole_ColumnTitle},
    {"TFunction", "ReferenceStopLevel.DisplayLabel", &MFrameworkConsts::TFunction_ReferenceStopLevel_DisplayLabel},
    {"TFunction", "ReferenceStopLevel.EditCaption", &MFrameworkConsts::TFunction_ReferenceStopLevel_EditCaption},
    {"TFunction", "ReferenceStopLevel.ColumnTitle", &MFrameworkConsts::TFunction_ReferenceStopLevel_ColumnTitle},
    {"TFunction", "AllDetailFields.DisplayLabel", &MFrameworkConsts::TFunction_AllDetailFields_DisplayLabel},
    {"TFunction", "AllDetailFields.EditCaption", &MFrameworkConsts::TFunction_AllDetailFields_EditCaption},
    {"TFunction", "AllDetailFields.ColumnTitle", &MFrameworkConsts::TFunction_AllDetailFields_ColumnTitle},
    {"TFunction", "LargeTable.DisplayLabel", &MFrameworkConsts::TFunction_LargeTable_DisplayLabel},
    {"TFunction", "LargeTable.EditCaption", &MFrameworkConsts::TFunction_LargeTable_EditCaption},
    {"TFunction", "LargeTable.ColumnTitle", &MFrameworkConsts::TFunction_LargeTable_ColumnTitle},
    {"TFunction", "FilterPages.DisplayLabel", &MFrameworkConsts::TFunction_FilterPages_DisplayLabel},
    {"TFunction", "FilterPages.EditCaption", &MFrameworkConsts::TFunction_FilterPages_EditCaption},
    {"TFunction", "FilterPages.ColumnTitle", &MFrameworkConsts::TFunction_FilterPages_ColumnTitle},
    {"TFunction", "Roles.DisplayLabel", &MFrameworkConsts::TFunction_Roles_DisplayLabel},
    {"TFunction", "Roles.EditCaption", &MFrameworkConsts::TFunction_Roles_EditCaption},
    {"TFunction", "Roles.ColumnTitle", &MFrameworkConsts::TFunction_Roles_ColumnTitle},
    {"TFunction", "HelpContext.DisplayLabel", &MFrameworkConsts::TFunction_HelpContext_DisplayLabel},
    {"TFunction", "HelpContext.EditCaption", &MFrameworkConsts::TFunction_HelpContext_EditCaption},
    {"TFunction", "HelpContext.ColumnTitle", &MFrameworkConsts::TFunction_HelpContext_ColumnTitle},
    {"TFunction", "RequestedLoadMode.DisplayLabel", &MFrameworkConsts::TFunction_RequestedLoadMode_DisplayLabel},
    {"TFunction", "RequestedLoadMode.EditCaption", &MFrameworkConsts::TFunction_RequestedLoadMode_EditCaption},
    {"TFunction", "RequestedLoadMode.ColumnTitle", &MFrameworkConsts::TFunction_RequestedLoadMode_ColumnTitle},
    {"TFunction", "DetailPages.DisplayLabel", &MFrameworkConsts::TFunction_DetailPages_DisplayLabel},
    {"TFunction", "DetailPages.EditCaption", &MFrameworkConsts::TFunction_DetailPages_EditCaption},
    {"TFunction", "DetailPages.ColumnTitle", &MFrameworkConsts::TFunction_DetailPages_ColumnTitle},
    {"TFunction", "ActiveDetailPage.DisplayLabel", &MFrameworkConsts::TFunction_ActiveDetailPage_DisplayLabel},
    {"TFunction", "ActiveDetailPage.EditCaption", &MFrameworkConsts::TFunction_ActiveDetailPage_EditCaption},
    {"TFunction", "ActiveDetailPage.ColumnTitle", &MFrameworkConsts::TFunction_ActiveDetailPage_ColumnTitle},
    {"TFunction", "Context.DisplayLabel", &MFrameworkConsts::TFunction_Context_DisplayLabel},
    {"TFunction", "Context.EditCaption", &MFrameworkConsts::TFunction_Context_EditCaption},
    {"TFunction", "Context.ColumnTitle", &MFrameworkConsts::TFunction_Context_ColumnTitle},
    {"TLanguage", "_Class_description", &MFrameworkConsts::TLanguage_ClassDescription},
    {"TLanguage", "Id.DisplayLabel", &MFrameworkConsts::TLanguage_Id_DisplayLabel},
    {"TLanguage", "Id.EditCaption", &MFrameworkConsts::TLanguage_Id_EditCaption},
    {"TLanguage", "Id.ColumnTitle", &MFrameworkConsts::TLanguage_Id_ColumnTitle},
    {"TLanguage", "Description.DisplayLabel", &MFrameworkConsts::TLanguage_Description_DisplayLabel},
    {"TLanguage", "Description.EditCaption", &MFrameworkConsts::TLanguage_Description_EditCaption},
    {"TLanguage", "Description.ColumnTitle", &MFrameworkConsts::TLanguage_Description_ColumnTitle},
    {"TLanguage", "ITA_Description.DisplayLabel", &MFrameworkConsts::TLanguage_ITA_Description_DisplayLabel},
    {"TLanguage", "ITA_Description.EditCaption", &MFrameworkConsts::TLanguage_ITA_Description_EditCaption},
    {"TLanguage", "ITA_Description.ColumnTitle", &MFrameworkConsts::TLanguage_ITA_Description_ColumnTitle},
    {"TLanguage", "ENG_Description.DisplayLabel", &MFrameworkConsts::TLanguage_ENG_Description_DisplayLabel},
    {"TLanguage", "ENG_Description.EditCaption", &MFrameworkConsts::TLanguage_ENG_Description_EditCaption},
    {"TLanguage", "ENG_Description.ColumnTitle", &MFrameworkConsts::TLanguage_ENG_Description_ColumnTitle},
    {"TLanguage", "UpdateTimeStamp.DisplayLabel", &MFrameworkConsts::TLanguage_UpdateTimeStamp_DisplayLabel},
    {"TLanguage", "UpdateTimeStamp.EditCaption", &MFrameworkConsts::TLanguage_UpdateTimeStamp_EditCaption},
    {"TLanguage", "UpdateTimeStamp.ColumnTitle", &MFrameworkConsts::TLanguage_UpdateTimeStamp_ColumnTitle},
    {"TLanguage", "SeqNumber.DisplayLabel", &MFrameworkConsts::TLanguage_SeqNumber_DisplayLabel},
    {"TLanguage", "SeqNumber.EditCaption", &MFrameworkConsts::TLanguage_SeqNumber_EditCaption},
    {"TLanguage", "SeqNumber.ColumnTitle", &MFrameworkConsts::TLanguage_SeqNumber_ColumnTitle},
    {"TMenuItem", "_Class_description", &MFrameworkConsts::TMenuItem_ClassDescription},
    {"TMenuItem", "Id.DisplayLabel", &MFrameworkConsts::TMenuItem_Id_DisplayLabel},
    {"TMenuItem", "Id.EditCaption", &MFrameworkConsts::TMenuItem_Id_EditCaption},
    {"TMenuItem", "Id.ColumnTitle", &MFrameworkConsts::TMenuItem_Id_ColumnTitle},
    {"TMenuItem", "Description.DisplayLabel", &MFrameworkConsts::TMenuItem_Description_DisplayLabel},
    {"TMenuItem", "Description.EditCaption", &MFrameworkConsts::TMenuItem_Description_EditCaption},
    {"TMenuItem", "Description.ColumnTitle", &MFrameworkConsts::TMenuItem_Description_ColumnTitle},
    {"TMenuItem", "UpdateTimeStamp.DisplayLabel", &MFrameworkConsts::TMenuItem_UpdateTimeStamp_DisplayLabel},
    {"TMenuItem", "UpdateTimeStamp.EditCaption", &MFrameworkConsts::TMenuItem_UpdateTimeStamp_EditCaption},
    {"TMenuItem", "UpdateTimeStamp.ColumnTitle", &MFrameworkConsts::TMenuItem_UpdateTimeStamp_ColumnTitle},
    {"TMenuItem", "RootIndex.DisplayLabel", &MFrameworkConsts::TMenuItem_RootIndex_DisplayLabel},
    {"TMenuItem", "RootIndex.EditCaption", &MFrameworkConsts::TMenuItem_RootIndex_EditCaption},
    {"TMenuItem", "RootIndex.ColumnTitle", &MFrameworkConsts::TMenuItem_RootIndex_ColumnTitle},
    {"TMenuItem", "Hint.DisplayLabel", &MFrameworkConsts::TMenuItem_Hint_DisplayLabel},
    {"TMenuItem", "Hint.EditCaption", &MFrameworkConsts::TMenuItem_Hint_EditCaption},
    {"TMenuItem", "Hint.ColumnTitle", &MFrameworkConsts::TMenuItem_Hint_ColumnTitle},
    {"TMenuItem", "ShortCut.DisplayLabel", &MFrameworkConsts::TMenuItem_ShortCut_DisplayLabel},
    {"TMenuItem", "ShortCut.EditCaption", &MFrameworkConsts::TMenuItem_ShortCut_EditCaption},
    {"TMenuItem", "ShortCut.ColumnTitle", &MFrameworkConsts::TMenuItem_ShortCut_ColumnTitle},
    {"TMenuItem", "User.DisplayLabel", &MFrameworkConsts::TMenuItem_User_DisplayLabel},
    {"TMenuItem", "User.EditCaption", &MFrameworkConsts::TMenuItem_User_EditCaption},
    {"TMenuItem", "User.ColumnTitle", &MFrameworkConsts::TMenuItem_User_ColumnTitle},
    {"TMenuItem", "ID_Function.DisplayLabel", &MFrameworkConsts::TMenuItem_ID_Function_DisplayLabel},
    {"TMenuItem", "ID_Function.EditCaption", &MFrameworkConsts::TMenuItem_ID_Function_EditCaption},
    {"TMenuItem", "ID_Function.ColumnTitle", &MFrameworkConsts::TMenuItem_ID_Function_ColumnTitle},
    {"TMenuItem", "SubItems.DisplayLabel", &MFrameworkConsts::TMenuItem_SubItems_DisplayLabel},
    {"TMenuItem", "SubItems.EditCaption", &MFrameworkConsts::TMenuItem_SubItems_EditCaption},
    {"TMenuItem", "SubItems.ColumnTitle", &MFrameworkConsts::TMenuItem_SubItems_ColumnTitle},
    {"TMenuItem", "Favorites.DisplayLabel", &MFrameworkConsts::TMenuItem_Favorites_DisplayLabel},
    {"TMenuItem", "Favorites.EditCaption", &MFrameworkConsts::TMenuItem_Favorites_EditCaption},
    {"TMenuItem", "Favorites.ColumnTitle", &MFrameworkConsts::TMenuItem_Favorites_ColumnTitle},
    {"TMenuItem", "TreeHide.DisplayLabel", &MFrameworkConsts::TMenuItem_TreeHide_DisplayLabel},
    {"TMenuItem", "TreeHide.EditCaption", &MFrameworkConsts::TMenuItem_TreeHide_EditCaption},
    {"TMenuItem", "TreeHide.ColumnTitle", &MFrameworkConsts::TMenuItem_TreeHide_ColumnTitle},
    {"TMenuItem", "Parameters.DisplayLabel", &MFrameworkConsts::TMenuItem_Parameters_DisplayLabel},
    {"TMenuItem", "Parameters.EditCaption", &MFrameworkConsts::TMenuItem_Parameters_EditCaption},
    {"TMenuItem", "Parameters.ColumnTitle", &MFrameworkConsts::TMenuItem_Parameters_ColumnTitle},
    {"TMenuItem", "ImageIndex.DisplayLabel", &MFrameworkConsts::TMenuItem_ImageIndex_DisplayLabel},
    {"TMenuItem", "ImageIndex.EditCaption", &MFrameworkConsts::TMenuItem_ImageIndex_EditCaption},
    {"TMenuItem", "ImageIndex.ColumnTitle", &MFrameworkConsts::TMenuItem_ImageIndex_ColumnTitle},
    {"TMenuItem", "ImageName.DisplayLabel", &MFrameworkConsts::TMenuItem_ImageName_DisplayLabel},
    {"TMenuItem", "ImageName.EditCaption", &MFrameworkConsts::TMenuItem_ImageName_EditCaption},
    {"TMenuItem", "ImageName.ColumnTitle", &MFrameworkConsts::TMenuItem_ImageName_ColumnTitle},
    {"TMenuItem", "Hide.DisplayLabel", &MFrameworkConsts::TMenuItem_Hide_DisplayLabel},
    {"TMenuItem", "Hide.EditCaption", &MFrameworkConsts::TMenuItem_Hide_EditCaption},
    {"TMenuItem", "Hide.ColumnTitle", &MFrameworkConsts::TMenuItem_Hide_ColumnTitle},
    {"TProfile", "_Class_description", &MFrameworkConsts::TProfile_ClassDescription},
    {"TProfile", "Id.DisplayLabel", &MFrameworkConsts::TProfile_Id_DisplayLabel},
    {"TProfile", "Id.EditCaption", &MFrameworkConsts::TProfile_Id_EditCaption},
    {"TProfile", "Id.ColumnTitle", &MFrameworkConsts::TProfile_Id_ColumnTitle},
    {"TProfile", "Description.DisplayLabel", &MFrameworkConsts::TProfile_Description_DisplayLabel},
    {"TProfile", "Description.EditCaption", &MFrameworkConsts::TProfile_Description_EditCaption},
    {"TProfile", "Description.ColumnTitle", &MFrameworkConsts::TProfile_Description_ColumnTitle},
    {"TProfile", "ITA_Description.DisplayLabel", &MFrameworkConsts::TProfile_ITA_Description_DisplayLabel},
    {"TProfile", "ITA_Description.EditCaption", &MFrameworkConsts::TProfile_ITA_Description_EditCaption},
    {"TProfile", "ITA_Description.ColumnTitle", &MFrameworkConsts::TProfile_ITA_Description_ColumnTitle},
    {"TProfile", "ENG_Description.DisplayLabel", &MFrameworkConsts::TProfile_ENG_Description_DisplayLabel},
    {"TProfile", "ENG_Description.EditCaption", &MFrameworkConsts::TProfile_ENG_Description_EditCaption},
    {"TProfile", "ENG_Description.ColumnTitle", &MFrameworkConsts::TProfile_ENG_Description_ColumnTitle},
    {"TProfile", "UpdateTimeStamp.DisplayLabel", &MFrameworkConsts::TProfile_UpdateTimeStamp_DisplayLabel},
    {"TProfile", "UpdateTimeStamp.EditCaption", &MFrameworkConsts::TProfile_UpdateTimeStamp_EditCaption},
    {"TProfile", "UpdateTimeStamp.ColumnTitle", &MFrameworkConsts::TProfile_UpdateTimeStamp_ColumnTitle},
    {"TProfile", "ExtendedDescription.DisplayLabel", &MFrameworkConsts::TProfile_ExtendedDescription_DisplayLabel},
    {"TProfile", "ExtendedDescription.EditCaption", &MFrameworkConsts::TProfile_ExtendedDescription_EditCaption},
    {"TProfile", "ExtendedDescription.ColumnTitle", &MFrameworkConsts::TProfile_ExtendedDescription_ColumnTitle},
    {"TProfile", "ITA_ExtendedDescription.DisplayLabel", &MFrameworkConsts::TProfile_ITA_ExtendedDescription_DisplayLabel},
    {"TProfile", "ITA_ExtendedDescription.EditCaption", &MFrameworkConsts::TProfile_ITA_ExtendedDescription_EditCaption},
    {"TProfile", "ITA_ExtendedDescription.ColumnTitle", &MFrameworkConsts::TProfile_ITA_ExtendedDescription_ColumnTitle},
    {"TProfile", "ENG_ExtendedDescription.DisplayLabel", &MFrameworkConsts::TProfile_ENG_ExtendedDescription_DisplayLabel},
    {"TProfile", "ENG_ExtendedDescription.EditCaption", &MFrameworkConsts::TProfile_ENG_ExtendedDescription_EditCaption},
    {"TProfile", "ENG_ExtendedDescription.ColumnTitle", &MFrameworkConsts::TProfile_ENG_ExtendedDescription_ColumnTitle},
    {"TProfile", "AccessRoles.DisplayLabel", &MFrameworkConsts::TProfile_AccessRoles_DisplayLabel},
    {"TProfile", "AccessRoles.EditCaption", &MFrameworkConsts::TProfile_AccessRoles_EditCaption},
    {"TProfile", "AccessRoles.ColumnTitle", &MFrameworkConsts::TProfile_AccessRoles_ColumnTitle},
    {"TUser", "_Class_description", &MFrameworkConsts::TUser_ClassDescription},
    {"TUser", "Id.DisplayLabel", &MFrameworkConsts::TUser_Id_DisplayLabel},
    {"TUser", "Id.EditCaption", &MFrameworkConsts::TUser_Id_EditCaption},
    {"TUser", "Id.ColumnTitle", &MFrameworkConsts::TUser_Id_ColumnTitle},
    {"TUser", "Description.DisplayLabel", &MFrameworkConsts::TUser_Description_DisplayLabel},
    {"TUser", "Description.EditCaption", &MFrameworkConsts::TUser_Description_EditCaption},
    {"TUser", "Description.ColumnTitle", &MFrameworkConsts::TUser_Description_ColumnTitle},
    {"TUser", "UpdateTimeStamp.DisplayLabel", &MFrameworkConsts::TUser_UpdateTimeStamp_DisplayLabel},
    {"TUser", "UpdateTimeStamp.EditCaption", &MFrameworkConsts::TUser_UpdateTimeStamp_EditCaption},
    {"TUser", "UpdateTimeStamp.ColumnTitle", &MFrameworkConsts::TUser_UpdateTimeStamp_ColumnTitle},
    {"TUser", "Password.DisplayLabel", &MFrameworkConsts::TUser_Password_DisplayLabel},
    {"TUser", "Password.EditCaption", &MFrameworkConsts::TUser_Password_EditCaption},
    {"TUser", "Password.ColumnTitle", &MFrameworkConsts::TUser_Password_ColumnTitle},
    {"TUser", "Profile.DisplayLabel", &MFrameworkConsts::TUser_Profile_DisplayLabel},
    {"TUser", "Profile.EditCaption", &MFrameworkConsts::TUser_Profile_EditCaption},
    {"TUser", "Profile.ColumnTitle", &MFrameworkConsts::TUser_Profile_ColumnTitle},
    {"TUser", "Language.DisplayLabel", &MFrameworkConsts::TUser_Language_DisplayLabel},
    {"TUser", "Language.EditCaption", &MFrameworkConsts::TUser_Language_EditCaption},
    {"TUser", "Language.ColumnTitle", &MFrameworkConsts::TUser_Language_ColumnTitle},
    {"TUser", "Administrator.DisplayLabel", &MFrameworkConsts::TUser_Administrator_DisplayLabel},
    {"TUser", "Administrator.EditCaption", &MFrameworkConsts::TUser_Administrator_EditCaption},
    {"TUser", "Administrator.ColumnTitle", &MFrameworkConsts::TUser_Administrator_ColumnTitle},
    {"TUser", "System.DisplayLabel", &MFrameworkConsts::TUser_System_DisplayLabel},
    {"TUser", "System.EditCaption", &MFrameworkConsts::TUser_System_EditCaption},
    {"TUser", "System.ColumnTitle", &MFrameworkConsts::TUser_System_ColumnTitle},
    {"TUser", "LastName.DisplayLabel", &MFrameworkConsts::TUser_LastName_DisplayLabel},
    {"TUser", "LastName.EditCaption", &MFrameworkConsts::TUser_LastName_EditCaption},
    {"TUser", "LastName.ColumnTitle", &MFrameworkConsts::TUser_LastName_ColumnTitle},
    {"TUser", "FirstName.DisplayLabel", &MFrameworkConsts::TUser_FirstName_DisplayLabel},
    {"TUser", "FirstName.EditCaption", &MFrameworkConsts::TUser_FirstName_EditCaption},
    {"TUser", "FirstName.ColumnTitle", &MFrameworkConsts::TUser_FirstName_ColumnTitle},
    {"TUser", "Email.DisplayLabel", &MFrameworkConsts::TUser_Email_DisplayLabel},
    {"TUser", "Email.EditCaption", &MFrameworkConsts::TUser_Email_EditCaption},
    {"TUser", "Email.ColumnTitle", &MFrameworkConsts::TUser_Email_ColumnTitle},
    {"TUser", "PhoneNumber.DisplayLabel", &MFrameworkConsts::TUser_PhoneNumber_DisplayLabel},
    {"TUser", "PhoneNumber.EditCaption", &MFrameworkConsts::TUser_PhoneNumber_EditCaption},
    {"TUser", "PhoneNumber.ColumnTitle", &MFrameworkConsts::TUser_PhoneNumber_ColumnTitle},
    {"TUser", "AccessDenied.DisplayLabel", &MFrameworkConsts::TUser_AccessDenied_DisplayLabel},
    {"TUser", "AccessDenied.EditCaption", &MFrameworkConsts::TUser_AccessDenied_EditCaption},
    {"TUser", "AccessDenied.ColumnTitle", &MFrameworkConsts::TUser_AccessDenied_ColumnTitle},
    {"TUser", "MustChangePassword.DisplayLabel", &MFrameworkConsts::TUser_MustChangePassword_DisplayLabel},
    {"TUser", "MustChangePassword.EditCaption", &MFrameworkConsts::TUser_MustChangePassword_EditCaption},
    {"TUser", "MustChangePassword.ColumnTitle", &MFrameworkConsts::TUser_MustChangePassword_ColumnTitle},
    {"TUser", "PrivacyConfirm.DisplayLabel", &MFrameworkConsts::TUser_PrivacyConfirm_DisplayLabel},
    {"TUser", "PrivacyConfirm.EditCaption", &MFrameworkConsts::TUser_PrivacyConfirm_EditCaption},
    {"TUser", "PrivacyConfirm.ColumnTitle", &MFrameworkConsts::TUser_PrivacyConfirm_ColumnTitle},
    {"TUser", "CreationDate.DisplayLabel", &MFrameworkConsts::TUser_CreationDate_DisplayLabel},
    {"TUser", "CreationDate.EditCaption", &MFrameworkConsts::TUser_CreationDate_EditCaption},
    {"TUser", "CreationDate.ColumnTitle", &MFrameworkConsts::TUser_CreationDate_ColumnTitle},
    {"TUser", "IPAddress.DisplayLabel", &MFrameworkConsts::TUser_IPAddress_DisplayLabel},
    {"TUser", "IPAddress.EditCaption", &MFrameworkConsts::TUser_IPAddress_EditCaption},
    {"TUser", "IPAddress.ColumnTitle", &MFrameworkConsts::TUser_IPAddress_ColumnTitle},
    {"TUser", "Photo.DisplayLabel", &MFrameworkConsts::TUser_Photo_DisplayLabel},
    {"TUser", "Photo.EditCaption", &MFrameworkConsts::TUser_Photo_EditCaption},
    {"TUser", "Photo.ColumnTitle", &MFrameworkConsts::TUser_Photo_ColumnTitle},
    {"TUser", "FiscalId.DisplayLabel", &MFrameworkConsts::TUser_FiscalId_DisplayLabel},
    {"TUser", "FiscalId.EditCaption", &MFrameworkConsts::TUser_FiscalId_EditCaption},
    {"TUser", "FiscalId.ColumnTitle", &MFrameworkConsts::TUser_FiscalId_ColumnTitle},
};

// Scope guard for the two process-wide language settings. A test that switches languages creates
// one first, so that the settings are put back however the test ends, including the early return
// of a failed ASSERT. Without it the language left by one test would decide which texts the next
// one sees.
class LanguageGuard
{
public:
    // Both old values are captured in the initializer list, which runs before the body, so
    // FDefault holds the previous default and not the Italian set here. Italian becomes the
    // default because the tests expect Italian text where a language has no translation of its
    // own. The current language is left alone, and each test picks it for itself.
    LanguageGuard() : FCurrent(CurrentLanguage), FDefault(DefaultLanguage) { DefaultLanguage = mlItalian; }
    // Runs during normal scope exit and after a failed ASSERT alike, since gtest's ASSERT macros
    // leave the function with a return and locals are still destroyed.
    ~LanguageGuard()
    {
        // The default is put back first, so the old default is already in place when
        // SetCurrentLanguage runs on the next line.
        DefaultLanguage = FDefault;
        // The current language goes through its setter instead of a plain assignment, the same way
        // the tests change it, so whatever the setter does besides storing the value also happens
        // on the way back.
        SetCurrentLanguage(FCurrent);
    }

private:
    // The values found at construction. They are not updated later, so with nested guards the
    // inner one returns to the state the outer one had set up, and the outer one to the state
    // before both.
    TAppLanguage FCurrent, FDefault;
};

} // namespace

// Checks the shape of the caption table without looking at the wording: no duplicate keys, no
// empty text, three adjacent rows per property, the right number of properties per class, and the
// same order as CaptionGetters. No language guard is needed, as the rows are read directly and the
// current language is neither used nor changed. The getter test that follows builds on the
// matching order established here.
TEST(FrameworkCaptions, EveryClassHasItsCaptionAndThreeCaptionsPerProperty)
{
    // Each row carries a section, a key, and the Italian and English texts side by side, so both
    // languages can be examined in one pass.
    const auto table = MFrameworkConsts::CaptionTable();
    // The total follows from the counts further down: the ten classes have 7 + 4 + 8 + 7 + 6 + 34
    // + 6 + 15 + 9 + 19 = 115 properties, which gives 115 * 3 = 345 property captions, plus 10
    // class captions. A wrong size ends the test here, before a long list of follow-up failures.
    ASSERT_EQ(table.size(), 355u);
    // Properties per section, counted by their DisplayLabel rows. A section without any such row
    // gets no entry at all, which the comparison with the expected map would then show as a
    // missing class.
    QMap<QString, int> properties;
    // Section and key joined by a slash, as in TUser/Id.DisplayLabel. The key alone would not do,
    // because names such as Id.DisplayLabel occur in every class.
    QSet<QString> keys;
    int classCaptions = 0;
    // An index is used instead of a range-based loop because the check of a DisplayLabel row has
    // to look at the two rows after it.
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& e = table[i];
        // Sections and keys are plain identifiers, so Latin-1 is enough for them. The captions are
        // decoded as UTF-8 instead, since they are display text and may hold characters outside
        // ASCII.
        const QString section = QString::fromLatin1(e.Section), key = QString::fromLatin1(e.Key);
        // Has to come before the insert on the next line, otherwise every row would find itself in
        // the set. Being an EXPECT it reports the duplicate and carries on, so one run lists all
        // of them.
        EXPECT_FALSE(keys.contains(section + "/" + key)) << e.Section << " " << e.Key;
        keys.insert(section + "/" + key);
        // Both languages must be filled in for every row, so neither built-in text may be left
        // blank, even where the two happen to be the same.
        EXPECT_FALSE(QString::fromUtf8(e.Italian).isEmpty()) << e.Section << " " << e.Key;
        EXPECT_FALSE(QString::fromUtf8(e.English).isEmpty()) << e.Section << " " << e.Key;
        // Class captions have no dot and no companions, so they are counted apart and skip the
        // property checks below. Going on would treat the whole key as a property name.
        if (key == "_Class_description") {
            ++classCaptions;
            continue;
        }
        // Takes the part before the first dot: Flag_Menu.DisplayLabel gives Flag_Menu. The
        // underscore is part of the name and does not split it.
        const QString property = key.section(u'.', 0, 0);
        // The DisplayLabel row stands for the whole property: it is counted once and its two
        // companions are checked from here. When the loop reaches the EditCaption and ColumnTitle
        // rows themselves, they pass through the general checks above and do nothing in this
        // branch.
        if (key.endsWith(".DisplayLabel")) {
            // operator[] of QMap creates a missing entry with the value 0, so the first property
            // of a section brings its count to 1 without any setup.
            ++properties[section];
            // The three captions of a property follow one another.
            ASSERT_LT(i + 2, table.size());
            // The bound above makes the reads at i + 1 and i + 2 valid. With 355 rows the last
            // property starts at index 352, and 352 + 2 = 354 is still below 355. A DisplayLabel
            // in either of the last two rows would fail the ASSERT and end the test before
            // anything is read past the end.
            EXPECT_EQ(QString::fromLatin1(table[i + 1].Key), property + ".EditCaption");
            // Keys alone are compared here, not sections. That the companions also belong to the
            // same class is settled by the row-by-row comparison with CaptionGetters at the end of
            // the test.
            EXPECT_EQ(QString::fromLatin1(table[i + 2].Key), property + ".ColumnTitle");
        }
    }
    // Together with the other counts this leaves no room for a stray row. The 115 DisplayLabel
    // rows each claim the two rows behind them, and these groups cannot overlap, so they cover 345
    // rows; the 10 class captions cover the rest of the 355. An EditCaption without its
    // DisplayLabel would have no place left.
    EXPECT_EQ(classCaptions, 10);
    // Number of properties per class, not of captions: TAccessRole has 4 (Id, Description,
    // UpdateTimeStamp and AccessPrivileges) and thus 12 property rows plus its class caption. A
    // property added to or taken from a class has to be reflected here as well as in the total.
    const QMap<QString, int> expected{{"TAccessPrivilege", 7}, {"TAccessRole", 4}, {"TFuncDetails", 8},
                                      {"TFuncFilter", 7},      {"TFuncRole", 6},   {"TFunction", 34},
                                      {"TLanguage", 6},        {"TMenuItem", 15},  {"TProfile", 9},
                                      {"TUser", 19}};
    // Compares the sections as well as the counts, so a missing class, an unexpected one and a
    // misspelled section name all fail, even when the grand total happens to be right.
    EXPECT_EQ(properties, expected);
    // Has to be an ASSERT, because the loop below indexes both lists with the same i. If
    // CaptionGetters were shorter than the table, it would be read beyond its end.
    ASSERT_EQ(std::size(CaptionGetters), table.size());
    // Walks both lists in step. One row missing in the middle of a list shifts everything behind
    // it, so the first reported mismatch is the one to look at.
    for (size_t i = 0; i < table.size(); ++i) {
        // STREQ compares the characters. A plain EXPECT_EQ on two const char pointers would
        // compare addresses, which can differ for equal literals in different source files.
        EXPECT_STREQ(CaptionGetters[i].Section, table[i].Section);
        // Matching names prove that the entries line up, but not that the getter next to them is
        // the right one. A pointer pasted from a neighbouring line would still pass here and is
        // left to the next test, which compares the returned texts.
        EXPECT_STREQ(CaptionGetters[i].Key, table[i].Key);
    }
}

// Calls each getter once in Italian and once in English and compares the result with the table row
// at the same index. This catches a getter that reads another row whenever the two rows differ in
// at least one language. It takes for granted that CaptionGetters has the same length and order as
// the table, which the previous test checks.
TEST(FrameworkCaptions, EachGetterGivesItsRowInBothLanguages)
{
    // Needed because the loop leaves English as the current language. The guard also makes Italian
    // the default for the duration of the test.
    LanguageGuard guard;
    const auto table = MFrameworkConsts::CaptionTable();
    for (size_t i = 0; i < table.size(); ++i) {
        // The language is switched inside the loop, twice per row, so the same getter is seen to
        // change its answer between two calls. A getter that kept the text of its first call would
        // return Italian again in the English check and fail wherever the two texts differ.
        SetCurrentLanguage(mlItalian);
        // The key is added to the failure message because the line number is the same for all
        // rows. It does not include the section, so for a key such as Id.EditCaption the class has
        // to be found from the printed texts.
        EXPECT_EQ(CaptionGetters[i].Getter(), QString::fromUtf8(table[i].Italian)) << table[i].Key;
        SetCurrentLanguage(mlEnglish);
        // English is checked against its own column, not against the Italian one, so a row whose
        // two texts are equal passes both checks.
        EXPECT_EQ(CaptionGetters[i].Getter(), QString::fromUtf8(table[i].English)) << table[i].Key;
    }
}

// Pins the wording of selected captions through FindCaption, the lookup by section and key. The
// two tests above compare the getters with the table and would not notice a changed text, since
// both sides would change together; here the expected strings are written out independently. The
// last part covers lookups that find nothing.
TEST(FrameworkCaptions, CaptionsTheClassesRelyOn)
{
    // The cases below jump between Italian and English, so the language in force before the test
    // has to be restored at the end.
    LanguageGuard guard;
    // One lookup: the language to make current, the section and key to ask for, and the exact text
    // expected. Declared inside the function, so it does not clash with the Case of the messages
    // test, which has other members.
    struct Case
    {
        // FindCaption has no language parameter, so this value is applied through
        // SetCurrentLanguage before the lookup.
        TAppLanguage Language;
        const char *Section, *Key, *Expected;
    };
    // The strings must match the table to the letter, so a reworded caption has to be changed here
    // too. The three captions of one property can differ, as Profile of TUser shows with User
    // profile as DisplayLabel and Profile as ColumnTitle. The rootindex.DisplayLabel entry is in
    // lower case on purpose of the lookup: the table row is spelled RootIndex, and finding Indice
    // radice shows that the case of the key does not matter.
    const Case cases[] = {
        {mlEnglish, "TFunction", "PermanentWhereCond.EditCaption", "Permament filter"},
        {mlEnglish, "TFunction", "PermanentWhereCond.ColumnTitle", "Permanent filter"},
        {mlEnglish, "TFunction", "PermanentWhereCond.DisplayLabel", "Global permanent filter"},
        {mlEnglish, "TAccessPrivilege", "GrantModes.ColumnTitle", "Modes"},
        {mlItalian, "TAccessPrivilege", "GrantModes.ColumnTitle", "Modi di accesso"},
        {mlItalian, "TMenuItem", "rootindex.DisplayLabel", "Indice radice"},
        {mlEnglish, "TMenuItem", "RootIndex.ColumnTitle", "Root index"},
        {mlEnglish, "TMenuItem", "Id.EditCaption", "Codice"},
        {mlEnglish, "TMenuItem", "Id.DisplayLabel", "ID"},
        {mlEnglish, "TMenuItem", "_Class_description", "Menu items"},
        {mlItalian, "TFuncDetails", "UpdateTimeStamp.DisplayLabel", "Date/ora aggiornamento"},
        {mlItalian, "TFuncDetails", "UpdateTimeStamp.EditCaption", "Update TimeStamp"},
        {mlItalian, "TFuncDetails", "Id.EditCaption", "Id"},
        {mlItalian, "TFuncFilter", "UpdateTimeStamp.DisplayLabel", "Data/ora aggiornamento"},
        {mlEnglish, "TFunction", "Description.DisplayLabel", "Function description"},
        {mlEnglish, "TFunction", "Description.EditCaption", "Description"},
        {mlEnglish, "TFunction", "Context.DisplayLabel", "Context of function"},
        {mlItalian, "TFunction", "DetailPages.DisplayLabel", "Pagine di dettaglio"},
        {mlEnglish, "TUser", "_Class_description", "Utenti"},
        {mlEnglish, "TUser", "Profile.DisplayLabel", "User profile"},
        {mlEnglish, "TUser", "Profile.ColumnTitle", "Profile"},
        {mlItalian, "TUser", "Id.DisplayLabel", "Codice utente"},
        {mlEnglish, "TLanguage", "ENG_Description.EditCaption", "Description (English)"},
        {mlItalian, "TProfile", "ITA_ExtendedDescription.DisplayLabel", "Descrizione estesa (Italiano)"},
        {mlEnglish, "TProfile", "Id.DisplayLabel", "Id profile"},
        {mlEnglish, "TAccessRole", "AccessPrivileges.DisplayLabel", "Access Privileges"},
    };
    for (const Case& c : cases) {
        // Set anew for every case, so the cases do not depend on their order and can be added or
        // moved freely.
        SetCurrentLanguage(c.Language);
        // Starts from a text that is no caption. If the lookup reported success without writing a
        // result, the comparison below would see this word and fail, instead of accepting the
        // caption left over from the previous case.
        QString caption = "untouched";
        // The text comes back through the last argument and the return value says whether the row
        // exists. With an ASSERT a missing row ends the test at once, as comparing the text would
        // add nothing; the guard still restores the languages.
        ASSERT_TRUE(MFrameworkConsts::FindCaption(c.Section, c.Key, caption)) << c.Section << " " << c.Key;
        // Expected texts are read as UTF-8 like those of the table, so both sides are decoded in
        // the same way.
        EXPECT_EQ(caption, QString::fromUtf8(c.Expected)) << c.Section << " " << c.Key;
    }
    // A fresh variable outside the loop, shared by the two failing lookups below so that one
    // comparison at the end covers both.
    QString caption = "untouched";
    // An unknown section fails even though the key exists in TMenuItem. The lookup does not fall
    // back to another class, so callers have to pass the name the captions are stored under.
    EXPECT_FALSE(MFrameworkConsts::FindCaption("TCVMenuItem", "RootIndex.DisplayLabel", caption))
        << "sections are the generated classes";
    // The opposite case: the section exists and the suffix is a valid one, but the class has no
    // such property. An unknown key is thus reported to the caller rather than answered with an
    // empty caption.
    EXPECT_FALSE(MFrameworkConsts::FindCaption("TMenuItem", "Nothing.DisplayLabel", caption));
    // A failed lookup must leave the caller's string alone. Code can therefore put a default text
    // into the variable, call FindCaption and use the variable afterwards whatever the result was.
    EXPECT_EQ(caption, "untouched");
}

// Gives each test an empty translation repository in a temporary folder and a freshly started
// translation system. The order is fixed: SetUp restarts the system, the test writes its unit
// files, then calls InitTranslator on the repository, and TearDown restarts the system again so
// that nothing loaded from these files reaches later tests.
class FrameworkTranslationFiles : public ::testing::Test
{
protected:
    // Runs after the members are constructed, so FGuard has already saved the languages before the
    // translation system is touched.
    void SetUp() override
    {
        // Without a usable temporary folder the paths below would point nowhere useful. A fatal
        // failure in SetUp makes gtest skip the test body, while TearDown is still called.
        ASSERT_TRUE(FDir.isValid());
        // Ends whatever state earlier tests left behind before starting again. The two calls
        // belong together in this order, here and in TearDown.
        FinishPzMultiLanguage();
        StartPzMultiLanguage();
        // Ends with a slash because WriteGermanUnit appends its relative path directly. The same
        // string is passed to InitTranslator, so the files are written under the root they are
        // later looked up in.
        FRepo = FDir.path() + QStringLiteral("/TrxRepository/");
    }
    // Called before the members are destroyed. The translation system is therefore restarted while
    // the temporary folder still exists, and the old languages are put back by FGuard after that
    // restart, so they are what remains in force.
    void TearDown() override
    {
        FinishPzMultiLanguage();
        StartPzMultiLanguage();
    }
    // Writes one German translation file holding the given pairs of id and text. The unit is the
    // section of a caption or the name of a message unit, and it becomes the file name: TMenuItem
    // ends up as TrxRepository/DEU/Units/TMenuItem.xml below the temporary folder. It has to be
    // called before InitTranslator in a test, so that the files are there when translations are
    // looked up.
    void WriteGermanUnit(const char* unit, std::initializer_list<std::pair<const char*, const char*>> rows)
    {
        // The raw pointer returned by the factory is owned here and deleted at the end of the
        // function, after the file has been saved. The language passed in has to agree with the
        // DEU folder in the path.
        std::unique_ptr<TCDSTranslator> t(TCDSTranslator::CreateCDSTranslator(
            nullptr, FRepo + QStringLiteral("DEU/Units/") + unit + QStringLiteral(".xml"), mlGerman));
        // The data set has to be open before rows can be appended to it.
        t->OpenCDS();
        // Each pair becomes one row. The pairs hold plain pointers into string literals, so
        // nothing has to be copied to keep them alive.
        for (const auto& [id, text] : rows) {
            // Starts a new row that the field setters below fill in. It becomes part of the data
            // with the Post at the end of the pass, so every setter has to stay between the two
            // calls.
            t->Append();
            // Captions and messages are stored alike: type M and component name Message for both.
            // What tells the rows of one file apart is the property name set below.
            t->TypeField()->SetAsString("M");
            t->CompNameField()->SetAsString("Message");
            // Holds the id a text is looked up by: the full key, such as RootIndex.DisplayLabel,
            // for a caption, and the name of the getter, such as NOTFOUND_USER, for a message. The
            // section is not repeated in the row, as the file name already gives it.
            t->PropNameField()->SetAsString(QString::fromUtf8(id));
            // Differs from the built-in text on purpose of the check: the test still expects the
            // German text to be returned, so a row has to be found by its id and not by comparing
            // the original wording.
            t->OrigValueField()->SetAsString("x");
            // The text the getter should return while German is current. Decoding it as UTF-8
            // allows umlauts in the literals.
            t->TrxField()->SetAsString(QString::fromUtf8(text));
            t->StatusField()->SetAsString("*");
            // Marks the row explicitly as in use, rather than leaving the field unset.
            t->DeletedField()->SetAsBoolean(false);
            // Commits the row. This must happen on every pass, before the next Append and before
            // the file is written.
            t->Post();
        }
        // Writes all posted rows to the path given to the factory. Up to this point they exist in
        // memory alone, so leaving this out would give the translator no file to read.
        t->SaveReformatXMLUTF8(true);
    }

    // Declared first, so it is constructed first and destroyed last. The languages are saved
    // before anything else happens and restored after the folder is gone.
    LanguageGuard FGuard;
    // Deletes the folder with all unit files in its destructor. gtest builds a new fixture object
    // for each test, so no test sees the files of another.
    QTemporaryDir FDir;
    // Root of the repository with its trailing slash. Empty until SetUp has run, because it
    // depends on the path of FDir.
    QString FRepo;
};

// Covers a language with no built-in column. The German text has to come from the file named after
// the section, and an id missing from that file has to fall back to the built-in text of the
// default language. Both kinds of text are tried, a caption and a message, with one translated and
// one untranslated id each.
TEST_F(FrameworkTranslationFiles, OtherLanguagesComeFromTheFileOfTheSection)
{
    // Translates one of the three RootIndex captions and leaves the others out, so that the same
    // file serves the found and the missing case.
    WriteGermanUnit("TMenuItem", {{"RootIndex.DisplayLabel", "Wurzelindex"}});
    // The %s has to survive in the translation, since the getter returns the pattern and its
    // caller fills in the user name later.
    WriteGermanUnit("UFrameWorkConst", {{"NOTFOUND_USER", "Benutzer \"%s\" nicht gefunden!"}});
    // Called after both files are written. It makes German the language to translate to and
    // Italian the one to fall back on; the expectations below depend on both choices.
    InitTranslator(FRepo, mlGerman, false, mlItalian);
    // The file has a row for this id, so its text wins over the built-in Indice radice.
    EXPECT_EQ(MFrameworkConsts::TMenuItem_RootIndex_DisplayLabel(), "Wurzelindex");
    // The file exists and was just used for DisplayLabel, so the fallback works per id and not per
    // file. The result is Italian because that is the default language passed above; the English
    // text would be Root index.
    EXPECT_EQ(MFrameworkConsts::TMenuItem_RootIndex_EditCaption(), "Indice radice") << "no row: built-in text";
    // Messages use the same mechanism, with the unit name in the place of the class name. The
    // pattern comes back unformatted, with its quotes and %s intact.
    EXPECT_EQ(UFrameWorkConst::NOTFOUND_USER(), "Benutzer \"%s\" nicht gefunden!");
    // The message counterpart of the missing row: the unit file holds NOTFOUND_USER alone, so this
    // id falls back to its Italian text.
    EXPECT_EQ(UFrameWorkConst::ESC_TO_BREAK(), "premere [Esc] per interrompere l'operazione");
}

// Compares the getters of UFrameWorkConst with their exact Italian and English texts. Unlike the
// captions there is no table to compare with here, so the expected strings are spelled out in full
// and a reworded message must be changed in this list as well.
TEST(FrameworkMessages, EveryMessageInBothLanguages)
{
    // The loop ends with English as the current language, which must not carry over into other
    // tests.
    LanguageGuard guard;
    // One message with its two expected texts. Here the getter is called directly, so unlike the
    // Case of the captions test it needs no section, key or language.
    struct Case
    {
        QString (*Getter)();
        const char *Italian, *English;
    };
    // The comparison is exact down to punctuation: Operazione in corso... ends in dots while its
    // English text does not. The password rules also name the limits shown to the user, such as at
    // least 8 characters, so a change to one of those limits has to reach both languages and this
    // list.
    const Case cases[] = {
        {&UFrameWorkConst::NOTFOUND_USER, "Utente \"%s\" non trovato!", "User \"%s\" not found!"},
        {&UFrameWorkConst::OPERATION_IN_PROGRESS, "Operazione in corso...", "Operation in progress"},
        {&UFrameWorkConst::ESC_TO_BREAK, "premere [Esc] per interrompere l'operazione", "press [Esc] to abort"},
        {&UFrameWorkConst::PWD_RULE_LENGTH, "Deve avere almeno 8 caratteri.", "Must have at least 8 characters."},
        {&UFrameWorkConst::PWD_RULE_LOWER_CHAR, "Deve contenere almeno un carattere minuscolo.",
         "Must contain at least one lowercase character."},
        {&UFrameWorkConst::PWD_RULE_UPPER_CHAR, "Deve contenere almeno un carattere maiuscolo.",
         "Must contain at least one uppercase character."},
        {&UFrameWorkConst::PWD_RULE_NUMBER, "Deve contenere almeno un numero.", "Must contain at least a number"},
        {&UFrameWorkConst::PWD_RULE_SPECIAL_CHAR, "Deve contenere almeno un carattere speciale: !#%&*@",
         "Must contain at least a special character: !#%&*@"},
    };
    for (const Case& c : cases) {
        // Both languages are set in every pass, so each getter is called under one language and
        // then the other, and has to follow the switch.
        SetCurrentLanguage(mlItalian);
        EXPECT_EQ(c.Getter(), QString::fromUtf8(c.Italian));
        SetCurrentLanguage(mlEnglish);
        EXPECT_EQ(c.Getter(), QString::fromUtf8(c.English));
    }
    // Relies on the loop having left English current; placed before it, the call could return
    // another language. It also shows how the pattern is meant to be used: Format replaces the %s
    // with the argument, and the quotation marks around the name belong to the message itself, not
    // to Format.
    EXPECT_EQ(Format(UFrameWorkConst::NOTFOUND_USER(), {""}), "User \"\" not found!");
}
