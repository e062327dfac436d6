/*
 * Supplies the Italian and English texts that label the framework's classes and their members,
 * from a single macro list in which an entry is tied to a section (the class) and a key (a member
 * plus the kind of label). The list is expanded three times: into a constant table, into an enum
 * of row positions and into one getter function per entry. A getter picks its row by enum
 * position, while FindCaption searches the table by section and key at run time; both end in
 * Caption, which passes the row to GetMsgMultiLanguage to obtain the text. CaptionTable exposes
 * the raw rows without that step. The table is constant and nothing here caches a result, so calls
 * depend on no earlier call. Rows and positions stay in step because they come from the same list,
 * so a caption is added or removed there and nowhere else in this code.
 */
#include "MFrameworkConsts.h"

#include "PzMultiLanguage.h"
#include "Strings.h"

#include <iterator>

namespace MFrameworkConsts {

namespace {

// The captions: getter name, section, key, Italian text, English text.
// clang-format off
#define FRAMEWORK_CAPTIONS(X) \
    X(TAccessPrivilege_ClassDescription, "TAccessPrivilege", "_Class_description", \
      "Privilegi di accesso", \
      "Access Privileges") \
    X(TAccessPrivilege_Id_DisplayLabel, "TAccessPrivilege", "Id.DisplayLabel", \
      "Codice", \
      "Id") \
    X(TAccessPrivilege_Id_EditCaption, "TAccessPrivilege", "Id.EditCaption", \
      "Codice", \
      "Id") \
    X(TAccessPrivilege_Id_ColumnTitle, "TAccessPrivilege", "Id.ColumnTitle", \
      "Codice", \
      "Id") \
    X(TAccessPrivilege_Description_DisplayLabel, "TAccessPrivilege", "Description.DisplayLabel", \
      "Descrizione", \
      "Description") \
    X(TAccessPrivilege_Description_EditCaption, "TAccessPrivilege", "Description.EditCaption", \
      "Descrizione", \
      "Description") \
    X(TAccessPrivilege_Description_ColumnTitle, "TAccessPrivilege", "Description.ColumnTitle", \
      "Descrizione", \
      "Description") \
    X(TAccessPrivilege_UpdateTimeStamp_DisplayLabel, "TAccessPrivilege", "UpdateTimeStamp.DisplayLabel", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TAccessPrivilege_UpdateTimeStamp_EditCaption, "TAccessPrivilege", "UpdateTimeStamp.EditCaption", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TAccessPrivilege_UpdateTimeStamp_ColumnTitle, "TAccessPrivilege", "UpdateTimeStamp.ColumnTitle", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TAccessPrivilege_ResourceURI_DisplayLabel, "TAccessPrivilege", "ResourceURI.DisplayLabel", \
      "URI risorsa", \
      "Resource URI") \
    X(TAccessPrivilege_ResourceURI_EditCaption, "TAccessPrivilege", "ResourceURI.EditCaption", \
      "URI risorsa", \
      "Resource URI") \
    X(TAccessPrivilege_ResourceURI_ColumnTitle, "TAccessPrivilege", "ResourceURI.ColumnTitle", \
      "URI risorsa", \
      "Resource URI") \
    X(TAccessPrivilege_GrantModes_DisplayLabel, "TAccessPrivilege", "GrantModes.DisplayLabel", \
      "Modi di accesso", \
      "Grant Modes") \
    X(TAccessPrivilege_GrantModes_EditCaption, "TAccessPrivilege", "GrantModes.EditCaption", \
      "Modi di accesso", \
      "Grant Modes") \
    X(TAccessPrivilege_GrantModes_ColumnTitle, "TAccessPrivilege", "GrantModes.ColumnTitle", \
      "Modi di accesso", \
      "Modes") \
    X(TAccessPrivilege_AccessDenied_DisplayLabel, "TAccessPrivilege", "AccessDenied.DisplayLabel", \
      "Accesso negato", \
      "Access Denied") \
    X(TAccessPrivilege_AccessDenied_EditCaption, "TAccessPrivilege", "AccessDenied.EditCaption", \
      "Accesso negato", \
      "Access Denied") \
    X(TAccessPrivilege_AccessDenied_ColumnTitle, "TAccessPrivilege", "AccessDenied.ColumnTitle", \
      "Accesso negato", \
      "Denied") \
    X(TAccessPrivilege_AccessRole_DisplayLabel, "TAccessPrivilege", "AccessRole.DisplayLabel", \
      "Ruoli di accesso", \
      "Access Role") \
    X(TAccessPrivilege_AccessRole_EditCaption, "TAccessPrivilege", "AccessRole.EditCaption", \
      "Ruoli di accesso", \
      "Access Role") \
    X(TAccessPrivilege_AccessRole_ColumnTitle, "TAccessPrivilege", "AccessRole.ColumnTitle", \
      "Ruoli di accesso", \
      "Access Role") \
    X(TAccessRole_ClassDescription, "TAccessRole", "_Class_description", \
      "Ruoli dell'Access Control", \
      "Roles for Access Control") \
    X(TAccessRole_Id_DisplayLabel, "TAccessRole", "Id.DisplayLabel", \
      "Codice", \
      "Id") \
    X(TAccessRole_Id_EditCaption, "TAccessRole", "Id.EditCaption", \
      "Codice", \
      "Id") \
    X(TAccessRole_Id_ColumnTitle, "TAccessRole", "Id.ColumnTitle", \
      "Codice", \
      "Id") \
    X(TAccessRole_Description_DisplayLabel, "TAccessRole", "Description.DisplayLabel", \
      "Descrizione", \
      "Description") \
    X(TAccessRole_Description_EditCaption, "TAccessRole", "Description.EditCaption", \
      "Descrizione", \
      "Description") \
    X(TAccessRole_Description_ColumnTitle, "TAccessRole", "Description.ColumnTitle", \
      "Descrizione", \
      "Description") \
    X(TAccessRole_UpdateTimeStamp_DisplayLabel, "TAccessRole", "UpdateTimeStamp.DisplayLabel", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TAccessRole_UpdateTimeStamp_EditCaption, "TAccessRole", "UpdateTimeStamp.EditCaption", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TAccessRole_UpdateTimeStamp_ColumnTitle, "TAccessRole", "UpdateTimeStamp.ColumnTitle", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TAccessRole_AccessPrivileges_DisplayLabel, "TAccessRole", "AccessPrivileges.DisplayLabel", \
      "Privilegi di accesso", \
      "Access Privileges") \
    X(TAccessRole_AccessPrivileges_EditCaption, "TAccessRole", "AccessPrivileges.EditCaption", \
      "Privilegi di accesso", \
      "Access Privileges") \
    X(TAccessRole_AccessPrivileges_ColumnTitle, "TAccessRole", "AccessPrivileges.ColumnTitle", \
      "Privilegi di accesso", \
      "Access Privileges") \
    X(TFuncDetails_ClassDescription, "TFuncDetails", "_Class_description", \
      "Dettagli della funzione", \
      "Details of function") \
    X(TFuncDetails_Id_DisplayLabel, "TFuncDetails", "Id.DisplayLabel", \
      "Codice", \
      "Id") \
    X(TFuncDetails_Id_EditCaption, "TFuncDetails", "Id.EditCaption", \
      "Id", \
      "Id") \
    X(TFuncDetails_Id_ColumnTitle, "TFuncDetails", "Id.ColumnTitle", \
      "Id", \
      "Id") \
    X(TFuncDetails_Description_DisplayLabel, "TFuncDetails", "Description.DisplayLabel", \
      "Descrizione pagina", \
      "Page description") \
    X(TFuncDetails_Description_EditCaption, "TFuncDetails", "Description.EditCaption", \
      "Descrizione pagina", \
      "Page description") \
    X(TFuncDetails_Description_ColumnTitle, "TFuncDetails", "Description.ColumnTitle", \
      "Descrizione pagina", \
      "Page description") \
    X(TFuncDetails_UpdateTimeStamp_DisplayLabel, "TFuncDetails", "UpdateTimeStamp.DisplayLabel", \
      "Date/ora aggiornamento", \
      "Update TimeStamp") \
    X(TFuncDetails_UpdateTimeStamp_EditCaption, "TFuncDetails", "UpdateTimeStamp.EditCaption", \
      "Update TimeStamp", \
      "Update TimeStamp") \
    X(TFuncDetails_UpdateTimeStamp_ColumnTitle, "TFuncDetails", "UpdateTimeStamp.ColumnTitle", \
      "Update TimeStamp", \
      "Update TimeStamp") \
    X(TFuncDetails_Containers_DisplayLabel, "TFuncDetails", "Containers.DisplayLabel", \
      "Contenitore da includere", \
      "Containers to include") \
    X(TFuncDetails_Containers_EditCaption, "TFuncDetails", "Containers.EditCaption", \
      "Contenitore da includere", \
      "Containers to include") \
    X(TFuncDetails_Containers_ColumnTitle, "TFuncDetails", "Containers.ColumnTitle", \
      "Contenitore da includere", \
      "Containers to include") \
    X(TFuncDetails_ImageIndex_DisplayLabel, "TFuncDetails", "ImageIndex.DisplayLabel", \
      "Indice immagine", \
      "Image index") \
    X(TFuncDetails_ImageIndex_EditCaption, "TFuncDetails", "ImageIndex.EditCaption", \
      "Indice immagine", \
      "Image index") \
    X(TFuncDetails_ImageIndex_ColumnTitle, "TFuncDetails", "ImageIndex.ColumnTitle", \
      "Indice immagine", \
      "Image index") \
    X(TFuncDetails_ImageName_DisplayLabel, "TFuncDetails", "ImageName.DisplayLabel", \
      "Nome immagine", \
      "Image name") \
    X(TFuncDetails_ImageName_EditCaption, "TFuncDetails", "ImageName.EditCaption", \
      "Nome immagine", \
      "Image name") \
    X(TFuncDetails_ImageName_ColumnTitle, "TFuncDetails", "ImageName.ColumnTitle", \
      "Nome immagine", \
      "Image name") \
    X(TFuncDetails_HideForm_DisplayLabel, "TFuncDetails", "HideForm.DisplayLabel", \
      "Nasconde scheda", \
      "Hide Form") \
    X(TFuncDetails_HideForm_EditCaption, "TFuncDetails", "HideForm.EditCaption", \
      "Nasconde scheda", \
      "Hide Form") \
    X(TFuncDetails_HideForm_ColumnTitle, "TFuncDetails", "HideForm.ColumnTitle", \
      "Nasconde scheda", \
      "Hide Form") \
    X(TFuncDetails_HideGrid_DisplayLabel, "TFuncDetails", "HideGrid.DisplayLabel", \
      "Nasconde elenco", \
      "Hide Grid") \
    X(TFuncDetails_HideGrid_EditCaption, "TFuncDetails", "HideGrid.EditCaption", \
      "Nasconde elenco", \
      "Hide Grid") \
    X(TFuncDetails_HideGrid_ColumnTitle, "TFuncDetails", "HideGrid.ColumnTitle", \
      "Nasconde elenco", \
      "Hide Grid") \
    X(TFuncFilter_ClassDescription, "TFuncFilter", "_Class_description", \
      "Filtri/Pagine per funzione", \
      "Filters options for function") \
    X(TFuncFilter_Id_DisplayLabel, "TFuncFilter", "Id.DisplayLabel", \
      "Codice", \
      "Id") \
    X(TFuncFilter_Id_EditCaption, "TFuncFilter", "Id.EditCaption", \
      "Codice", \
      "Id") \
    X(TFuncFilter_Id_ColumnTitle, "TFuncFilter", "Id.ColumnTitle", \
      "Codice", \
      "Id") \
    X(TFuncFilter_Description_DisplayLabel, "TFuncFilter", "Description.DisplayLabel", \
      "Descrizione", \
      "Page description") \
    X(TFuncFilter_Description_EditCaption, "TFuncFilter", "Description.EditCaption", \
      "Descrizione", \
      "Page description") \
    X(TFuncFilter_Description_ColumnTitle, "TFuncFilter", "Description.ColumnTitle", \
      "Descrizione", \
      "Page description") \
    X(TFuncFilter_UpdateTimeStamp_DisplayLabel, "TFuncFilter", "UpdateTimeStamp.DisplayLabel", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TFuncFilter_UpdateTimeStamp_EditCaption, "TFuncFilter", "UpdateTimeStamp.EditCaption", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TFuncFilter_UpdateTimeStamp_ColumnTitle, "TFuncFilter", "UpdateTimeStamp.ColumnTitle", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TFuncFilter_FilterDescription_DisplayLabel, "TFuncFilter", "FilterDescription.DisplayLabel", \
      "Descrizione filtro", \
      "Filter description") \
    X(TFuncFilter_FilterDescription_EditCaption, "TFuncFilter", "FilterDescription.EditCaption", \
      "Descrizione filtro", \
      "Filter description") \
    X(TFuncFilter_FilterDescription_ColumnTitle, "TFuncFilter", "FilterDescription.ColumnTitle", \
      "Descrizione filtro", \
      "Filter description") \
    X(TFuncFilter_FilterExpression_DisplayLabel, "TFuncFilter", "FilterExpression.DisplayLabel", \
      "Espressione filtro", \
      "Filter expression") \
    X(TFuncFilter_FilterExpression_EditCaption, "TFuncFilter", "FilterExpression.EditCaption", \
      "Espressione filtro", \
      "Filter expression") \
    X(TFuncFilter_FilterExpression_ColumnTitle, "TFuncFilter", "FilterExpression.ColumnTitle", \
      "Espressione filtro", \
      "Filter expression") \
    X(TFuncFilter_ImageIndex_DisplayLabel, "TFuncFilter", "ImageIndex.DisplayLabel", \
      "Indice immagine", \
      "Image index") \
    X(TFuncFilter_ImageIndex_EditCaption, "TFuncFilter", "ImageIndex.EditCaption", \
      "Indice immagine", \
      "Image index") \
    X(TFuncFilter_ImageIndex_ColumnTitle, "TFuncFilter", "ImageIndex.ColumnTitle", \
      "Indice immagine", \
      "Image index") \
    X(TFuncFilter_ImageName_DisplayLabel, "TFuncFilter", "ImageName.DisplayLabel", \
      "Nome immagine", \
      "Image name") \
    X(TFuncFilter_ImageName_EditCaption, "TFuncFilter", "ImageName.EditCaption", \
      "Nome immagine", \
      "Image name") \
    X(TFuncFilter_ImageName_ColumnTitle, "TFuncFilter", "ImageName.ColumnTitle", \
      "Nome immagine", \
      "Image name") \
    X(TFuncRole_ClassDescription, "TFuncRole", "_Class_description", \
      "Raggruppamento per funzione", \
      "Groups for function") \
    X(TFuncRole_Id_DisplayLabel, "TFuncRole", "Id.DisplayLabel", \
      "Codice", \
      "Id") \
    X(TFuncRole_Id_EditCaption, "TFuncRole", "Id.EditCaption", \
      "Codice", \
      "Id") \
    X(TFuncRole_Id_ColumnTitle, "TFuncRole", "Id.ColumnTitle", \
      "Codice", \
      "Id") \
    X(TFuncRole_Description_DisplayLabel, "TFuncRole", "Description.DisplayLabel", \
      "Descrizione", \
      "Role description") \
    X(TFuncRole_Description_EditCaption, "TFuncRole", "Description.EditCaption", \
      "Descrizione", \
      "Role description") \
    X(TFuncRole_Description_ColumnTitle, "TFuncRole", "Description.ColumnTitle", \
      "Descrizione", \
      "Role description") \
    X(TFuncRole_UpdateTimeStamp_DisplayLabel, "TFuncRole", "UpdateTimeStamp.DisplayLabel", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TFuncRole_UpdateTimeStamp_EditCaption, "TFuncRole", "UpdateTimeStamp.EditCaption", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TFuncRole_UpdateTimeStamp_ColumnTitle, "TFuncRole", "UpdateTimeStamp.ColumnTitle", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TFuncRole_FilterExpression_DisplayLabel, "TFuncRole", "FilterExpression.DisplayLabel", \
      "Espressione filtro", \
      "Filter expression") \
    X(TFuncRole_FilterExpression_EditCaption, "TFuncRole", "FilterExpression.EditCaption", \
      "Espressione filtro", \
      "Filter expression") \
    X(TFuncRole_FilterExpression_ColumnTitle, "TFuncRole", "FilterExpression.ColumnTitle", \
      "Espressione filtro", \
      "Filter expression") \
    X(TFuncRole_ImageIndex_DisplayLabel, "TFuncRole", "ImageIndex.DisplayLabel", \
      "Indice immagine", \
      "Image index") \
    X(TFuncRole_ImageIndex_EditCaption, "TFuncRole", "ImageIndex.EditCaption", \
      "Indice immagine", \
      "Image index") \
    X(TFuncRole_ImageIndex_ColumnTitle, "TFuncRole", "ImageIndex.ColumnTitle", \
      "Indice immagine", \
      "Image index") \
    X(TFuncRole_ImageName_DisplayLabel, "TFuncRole", "ImageName.DisplayLabel", \
      "Nome immagine", \
      "Image name") \
    X(TFuncRole_ImageName_EditCaption, "TFuncRole", "ImageName.EditCaption", \
      "Nome immagine", \
      "Image name") \
    X(TFuncRole_ImageName_ColumnTitle, "TFuncRole", "ImageName.ColumnTitle", \
      "Nome immagine", \
      "Image name") \
    X(TFunction_ClassDescription, "TFunction", "_Class_description", \
      "Funzioni dell'applicazione", \
      "Functions of the application") \
    X(TFunction_Id_DisplayLabel, "TFunction", "Id.DisplayLabel", \
      "Codice", \
      "Function Id") \
    X(TFunction_Id_EditCaption, "TFunction", "Id.EditCaption", \
      "Codice", \
      "Function Id") \
    X(TFunction_Id_ColumnTitle, "TFunction", "Id.ColumnTitle", \
      "Codice", \
      "Function Id") \
    X(TFunction_Description_DisplayLabel, "TFunction", "Description.DisplayLabel", \
      "Descrizione", \
      "Function description") \
    X(TFunction_Description_EditCaption, "TFunction", "Description.EditCaption", \
      "Descrizione", \
      "Description") \
    X(TFunction_Description_ColumnTitle, "TFunction", "Description.ColumnTitle", \
      "Descrizione", \
      "Description") \
    X(TFunction_UpdateTimeStamp_DisplayLabel, "TFunction", "UpdateTimeStamp.DisplayLabel", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TFunction_UpdateTimeStamp_EditCaption, "TFunction", "UpdateTimeStamp.EditCaption", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TFunction_UpdateTimeStamp_ColumnTitle, "TFunction", "UpdateTimeStamp.ColumnTitle", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TFunction_ExtendedDescription_DisplayLabel, "TFunction", "ExtendedDescription.DisplayLabel", \
      "Descrizione estesa", \
      "Extended description") \
    X(TFunction_ExtendedDescription_EditCaption, "TFunction", "ExtendedDescription.EditCaption", \
      "Descrizione estesa", \
      "Extended description") \
    X(TFunction_ExtendedDescription_ColumnTitle, "TFunction", "ExtendedDescription.ColumnTitle", \
      "Descrizione estesa", \
      "Extended description") \
    X(TFunction_FormClass_DisplayLabel, "TFunction", "FormClass.DisplayLabel", \
      "Finestra di gestione", \
      "Management form") \
    X(TFunction_FormClass_EditCaption, "TFunction", "FormClass.EditCaption", \
      "Finestra di gestione", \
      "Management form") \
    X(TFunction_FormClass_ColumnTitle, "TFunction", "FormClass.ColumnTitle", \
      "Finestra di gestione", \
      "Management form") \
    X(TFunction_EditFormClass_DisplayLabel, "TFunction", "EditFormClass.DisplayLabel", \
      "Finestra per modifica/inserimento", \
      "Alternative form, for insert/edit") \
    X(TFunction_EditFormClass_EditCaption, "TFunction", "EditFormClass.EditCaption", \
      "Finestra per modifica/inserim.", \
      "Edit form class") \
    X(TFunction_EditFormClass_ColumnTitle, "TFunction", "EditFormClass.ColumnTitle", \
      "Finestra per modifica/inserim.", \
      "Edit form class") \
    X(TFunction_InsertFormClass_DisplayLabel, "TFunction", "InsertFormClass.DisplayLabel", \
      "Finestra per inserimento", \
      "Alternative form, for insert") \
    X(TFunction_InsertFormClass_EditCaption, "TFunction", "InsertFormClass.EditCaption", \
      "Finestra per inserimento", \
      "Insert form class") \
    X(TFunction_InsertFormClass_ColumnTitle, "TFunction", "InsertFormClass.ColumnTitle", \
      "Finestra per inserimento", \
      "Insert form class") \
    X(TFunction_POClassName_DisplayLabel, "TFunction", "POClassName.DisplayLabel", \
      "Classe PersaObjects da gestire", \
      "PersaObject class to manage") \
    X(TFunction_POClassName_EditCaption, "TFunction", "POClassName.EditCaption", \
      "Classe PersaObjects", \
      "PersaObject class") \
    X(TFunction_POClassName_ColumnTitle, "TFunction", "POClassName.ColumnTitle", \
      "Classe PersaObjects", \
      "PersaObject class") \
    X(TFunction_FirstAction_DisplayLabel, "TFunction", "FirstAction.DisplayLabel", \
      "Nome della prima azione dopo visualizzazione finestra", \
      "Name of the first action after showing the form") \
    X(TFunction_FirstAction_EditCaption, "TFunction", "FirstAction.EditCaption", \
      "Prima azione", \
      "First action") \
    X(TFunction_FirstAction_ColumnTitle, "TFunction", "FirstAction.ColumnTitle", \
      "Prima azione", \
      "First action") \
    X(TFunction_CustomParameters_DisplayLabel, "TFunction", "CustomParameters.DisplayLabel", \
      "Parametri opzionali", \
      "Optional parameters") \
    X(TFunction_CustomParameters_EditCaption, "TFunction", "CustomParameters.EditCaption", \
      "Parametri opzionali", \
      "Optional parameters") \
    X(TFunction_CustomParameters_ColumnTitle, "TFunction", "CustomParameters.ColumnTitle", \
      "Parametri opzionali", \
      "Optional parameters") \
    X(TFunction_Flag_Menu_DisplayLabel, "TFunction", "Flag_Menu.DisplayLabel", \
      "Visible in menu ad albero", \
      "Visible in tree view") \
    X(TFunction_Flag_Menu_EditCaption, "TFunction", "Flag_Menu.EditCaption", \
      "Visible in menu ad albero", \
      "Visible in tree view") \
    X(TFunction_Flag_Menu_ColumnTitle, "TFunction", "Flag_Menu.ColumnTitle", \
      "Visible in menu ad albero", \
      "Visible in tree view") \
    X(TFunction_ImageIndex_DisplayLabel, "TFunction", "ImageIndex.DisplayLabel", \
      "Indice immagine", \
      "Image index") \
    X(TFunction_ImageIndex_EditCaption, "TFunction", "ImageIndex.EditCaption", \
      "Indice immagine", \
      "Image index") \
    X(TFunction_ImageIndex_ColumnTitle, "TFunction", "ImageIndex.ColumnTitle", \
      "Indice immagine", \
      "Image index") \
    X(TFunction_ImageName_DisplayLabel, "TFunction", "ImageName.DisplayLabel", \
      "Nome immagine", \
      "Image name") \
    X(TFunction_ImageName_EditCaption, "TFunction", "ImageName.EditCaption", \
      "Nome immagine", \
      "Image name") \
    X(TFunction_ImageName_ColumnTitle, "TFunction", "ImageName.ColumnTitle", \
      "Nome immagine", \
      "Image name") \
    X(TFunction_WhereCond_DisplayLabel, "TFunction", "WhereCond.DisplayLabel", \
      "Filtro globale", \
      "Global filter") \
    X(TFunction_WhereCond_EditCaption, "TFunction", "WhereCond.EditCaption", \
      "Filtro globale", \
      "Global filter") \
    X(TFunction_WhereCond_ColumnTitle, "TFunction", "WhereCond.ColumnTitle", \
      "Filtro globale", \
      "Global filter") \
    X(TFunction_WhereCondDesc_DisplayLabel, "TFunction", "WhereCondDesc.DisplayLabel", \
      "Descrizione filtro globale", \
      "Global filter description") \
    X(TFunction_WhereCondDesc_EditCaption, "TFunction", "WhereCondDesc.EditCaption", \
      "Descrizione filtro globale", \
      "Global filter description") \
    X(TFunction_WhereCondDesc_ColumnTitle, "TFunction", "WhereCondDesc.ColumnTitle", \
      "Descrizione filtro globale", \
      "Global filter description") \
    X(TFunction_OrderBy_DisplayLabel, "TFunction", "OrderBy.DisplayLabel", \
      "Ordinamento", \
      "Order by") \
    X(TFunction_OrderBy_EditCaption, "TFunction", "OrderBy.EditCaption", \
      "Ordinamento", \
      "Order by") \
    X(TFunction_OrderBy_ColumnTitle, "TFunction", "OrderBy.ColumnTitle", \
      "Ordinamento", \
      "Order by") \
    X(TFunction_RefreshFields_DisplayLabel, "TFunction", "RefreshFields.DisplayLabel", \
      "Campi per aggiornamento mappa", \
      "Fields for the autorefresh of the map") \
    X(TFunction_RefreshFields_EditCaption, "TFunction", "RefreshFields.EditCaption", \
      "Campi per aggiornamento mappa", \
      "Auto refresh fields") \
    X(TFunction_RefreshFields_ColumnTitle, "TFunction", "RefreshFields.ColumnTitle", \
      "Campi per aggiornamento mappa", \
      "Auto refresh fields") \
    X(TFunction_PermanentWhereCond_DisplayLabel, "TFunction", "PermanentWhereCond.DisplayLabel", \
      "Filtro permanente", \
      "Global permanent filter") \
    X(TFunction_PermanentWhereCond_EditCaption, "TFunction", "PermanentWhereCond.EditCaption", \
      "Filtro permanente", \
      "Permament filter") \
    X(TFunction_PermanentWhereCond_ColumnTitle, "TFunction", "PermanentWhereCond.ColumnTitle", \
      "Filtro permanente", \
      "Permanent filter") \
    X(TFunction_ConfigMode_DisplayLabel, "TFunction", "ConfigMode.DisplayLabel", \
      "Modi configurazione (XML)", \
      "Config mode (XML)") \
    X(TFunction_ConfigMode_EditCaption, "TFunction", "ConfigMode.EditCaption", \
      "Modi configurazione (XML)", \
      "Config mode (XML)") \
    X(TFunction_ConfigMode_ColumnTitle, "TFunction", "ConfigMode.ColumnTitle", \
      "Modi configurazione (XML)", \
      "Config mode (XML)") \
    X(TFunction_ModalForm_DisplayLabel, "TFunction", "ModalForm.DisplayLabel", \
      "Finestra modale", \
      "Modal form") \
    X(TFunction_ModalForm_EditCaption, "TFunction", "ModalForm.EditCaption", \
      "Finestra modale", \
      "Modal form") \
    X(TFunction_ModalForm_ColumnTitle, "TFunction", "ModalForm.ColumnTitle", \
      "Finestra modale", \
      "Modal form") \
    X(TFunction_ModalEdit_DisplayLabel, "TFunction", "ModalEdit.DisplayLabel", \
      "Finestra modale per modifica", \
      "Modal form for edit") \
    X(TFunction_ModalEdit_EditCaption, "TFunction", "ModalEdit.EditCaption", \
      "Finestra modale per modifica", \
      "Modal edit form") \
    X(TFunction_ModalEdit_ColumnTitle, "TFunction", "ModalEdit.ColumnTitle", \
      "Finestra modale per modifica", \
      "Modal edit form") \
    X(TFunction_ModalInsert_DisplayLabel, "TFunction", "ModalInsert.DisplayLabel", \
      "Finestra modale per inserimento", \
      "Modal form for insert") \
    X(TFunction_ModalInsert_EditCaption, "TFunction", "ModalInsert.EditCaption", \
      "Finestra modale inserimento", \
      "Modal insert form") \
    X(TFunction_ModalInsert_ColumnTitle, "TFunction", "ModalInsert.ColumnTitle", \
      "Finestra modale inserimento", \
      "Modal insert form") \
    X(TFunction_ActiveFilterPage_DisplayLabel, "TFunction", "ActiveFilterPage.DisplayLabel", \
      "Filtro pagina attivo", \
      "Active filter page") \
    X(TFunction_ActiveFilterPage_EditCaption, "TFunction", "ActiveFilterPage.EditCaption", \
      "Filtro pagina attivo", \
      "Active filter page") \
    X(TFunction_ActiveFilterPage_ColumnTitle, "TFunction", "ActiveFilterPage.ColumnTitle", \
      "Filtro pagina attivo", \
      "Active filter page") \
    X(TFunction_ActiveRole_DisplayLabel, "TFunction", "ActiveRole.DisplayLabel", \
      "Ruolo attivo", \
      "Active role") \
    X(TFunction_ActiveRole_EditCaption, "TFunction", "ActiveRole.EditCaption", \
      "Ruolo attivo", \
      "Active role") \
    X(TFunction_ActiveRole_ColumnTitle, "TFunction", "ActiveRole.ColumnTitle", \
      "Ruolo attivo", \
      "Active role") \
    X(TFunction_ReferenceStopLevel_DisplayLabel, "TFunction", "ReferenceStopLevel.DisplayLabel", \
      "Livello di riferimenti in exposer", \
      "Reference stop level for exposer") \
    X(TFunction_ReferenceStopLevel_EditCaption, "TFunction", "ReferenceStopLevel.EditCaption", \
      "Livello di riferimenti exposer", \
      "Reference stop level") \
    X(TFunction_ReferenceStopLevel_ColumnTitle, "TFunction", "ReferenceStopLevel.ColumnTitle", \
      "Livello di riferimenti exposer", \
      "Reference stop level") \
    X(TFunction_AllDetailFields_DisplayLabel, "TFunction", "AllDetailFields.DisplayLabel", \
      "Mostra tutti i campi references", \
      "Show all reference fields") \
    X(TFunction_AllDetailFields_EditCaption, "TFunction", "AllDetailFields.EditCaption", \
      "Mostra tutti i references", \
      "Show all reference fields") \
    X(TFunction_AllDetailFields_ColumnTitle, "TFunction", "AllDetailFields.ColumnTitle", \
      "Mostra tutti i references", \
      "Show all reference fields") \
    X(TFunction_LargeTable_DisplayLabel, "TFunction", "LargeTable.DisplayLabel", \
      "Gestione tabelle grosse (molti dati)", \
      "Large table management (many data)") \
    X(TFunction_LargeTable_EditCaption, "TFunction", "LargeTable.EditCaption", \
      "Gestione tabelle grosse", \
      "Large table management") \
    X(TFunction_LargeTable_ColumnTitle, "TFunction", "LargeTable.ColumnTitle", \
      "Gestione tabelle grosse", \
      "Large table management") \
    X(TFunction_FilterPages_DisplayLabel, "TFunction", "FilterPages.DisplayLabel", \
      "Filtri di pagina", \
      "Page filters") \
    X(TFunction_FilterPages_EditCaption, "TFunction", "FilterPages.EditCaption", \
      "Filtri di pagina", \
      "Page filters") \
    X(TFunction_FilterPages_ColumnTitle, "TFunction", "FilterPages.ColumnTitle", \
      "Filtri di pagina", \
      "Page filters") \
    X(TFunction_Roles_DisplayLabel, "TFunction", "Roles.DisplayLabel", \
      "Ruoli", \
      "Roles") \
    X(TFunction_Roles_EditCaption, "TFunction", "Roles.EditCaption", \
      "Ruoli", \
      "Roles") \
    X(TFunction_Roles_ColumnTitle, "TFunction", "Roles.ColumnTitle", \
      "Ruoli", \
      "Roles") \
    X(TFunction_HelpContext_DisplayLabel, "TFunction", "HelpContext.DisplayLabel", \
      "Pagina Aiuto", \
      "Help page") \
    X(TFunction_HelpContext_EditCaption, "TFunction", "HelpContext.EditCaption", \
      "Pagina Aiuto", \
      "Help page") \
    X(TFunction_HelpContext_ColumnTitle, "TFunction", "HelpContext.ColumnTitle", \
      "Pagina Aiuto", \
      "Help page") \
    X(TFunction_RequestedLoadMode_DisplayLabel, "TFunction", "RequestedLoadMode.DisplayLabel", \
      "Request Load Mode per selector principale", \
      "Requested Load Mode for main selector") \
    X(TFunction_RequestedLoadMode_EditCaption, "TFunction", "RequestedLoadMode.EditCaption", \
      "Request Load Mode", \
      "Requested Load Mode") \
    X(TFunction_RequestedLoadMode_ColumnTitle, "TFunction", "RequestedLoadMode.ColumnTitle", \
      "Request Load Mode", \
      "Requested Load Mode") \
    X(TFunction_DetailPages_DisplayLabel, "TFunction", "DetailPages.DisplayLabel", \
      "Pagine di dettaglio", \
      "Detail Pages") \
    X(TFunction_DetailPages_EditCaption, "TFunction", "DetailPages.EditCaption", \
      "Pagine di dettaglio", \
      "Detail Pages") \
    X(TFunction_DetailPages_ColumnTitle, "TFunction", "DetailPages.ColumnTitle", \
      "Pagine di dettaglio", \
      "Detail Pages") \
    X(TFunction_ActiveDetailPage_DisplayLabel, "TFunction", "ActiveDetailPage.DisplayLabel", \
      "Pagina di dettaglio attiva", \
      "Active Detail Page") \
    X(TFunction_ActiveDetailPage_EditCaption, "TFunction", "ActiveDetailPage.EditCaption", \
      "Pagina di dettaglio attiva", \
      "Active Detail Page") \
    X(TFunction_ActiveDetailPage_ColumnTitle, "TFunction", "ActiveDetailPage.ColumnTitle", \
      "Pagina di dettaglio attiva", \
      "Active Detail Page") \
    X(TFunction_Context_DisplayLabel, "TFunction", "Context.DisplayLabel", \
      "Contesto della funzione", \
      "Context of function") \
    X(TFunction_Context_EditCaption, "TFunction", "Context.EditCaption", \
      "Contesto della funzione", \
      "Context of function") \
    X(TFunction_Context_ColumnTitle, "TFunction", "Context.ColumnTitle", \
      "Contesto della funzione", \
      "Context of function") \
    X(TLanguage_ClassDescription, "TLanguage", "_Class_description", \
      "Lingua", \
      "Users Language") \
    X(TLanguage_Id_DisplayLabel, "TLanguage", "Id.DisplayLabel", \
      "Codice lingua", \
      "Language Id") \
    X(TLanguage_Id_EditCaption, "TLanguage", "Id.EditCaption", \
      "Codice lingua", \
      "Id") \
    X(TLanguage_Id_ColumnTitle, "TLanguage", "Id.ColumnTitle", \
      "Codice lingua", \
      "Id") \
    X(TLanguage_Description_DisplayLabel, "TLanguage", "Description.DisplayLabel", \
      "Descrizione lingua", \
      "Language description") \
    X(TLanguage_Description_EditCaption, "TLanguage", "Description.EditCaption", \
      "Descrizione lingua", \
      "Description") \
    X(TLanguage_Description_ColumnTitle, "TLanguage", "Description.ColumnTitle", \
      "Descrizione lingua", \
      "Description") \
    X(TLanguage_ITA_Description_DisplayLabel, "TLanguage", "ITA_Description.DisplayLabel", \
      "Descrizione lingua (Italiano)", \
      "Language description (Italian)") \
    X(TLanguage_ITA_Description_EditCaption, "TLanguage", "ITA_Description.EditCaption", \
      "Descrizione lingua (Italiano)", \
      "Description (Italian)") \
    X(TLanguage_ITA_Description_ColumnTitle, "TLanguage", "ITA_Description.ColumnTitle", \
      "Descrizione lingua (Italiano)", \
      "Description (Italian)") \
    X(TLanguage_ENG_Description_DisplayLabel, "TLanguage", "ENG_Description.DisplayLabel", \
      "Descrizione lingua (Inglese)", \
      "Language description (English)") \
    X(TLanguage_ENG_Description_EditCaption, "TLanguage", "ENG_Description.EditCaption", \
      "Descrizione lingua (Inglese)", \
      "Description (English)") \
    X(TLanguage_ENG_Description_ColumnTitle, "TLanguage", "ENG_Description.ColumnTitle", \
      "Descrizione lingua (Inglese)", \
      "Description (English)") \
    X(TLanguage_UpdateTimeStamp_DisplayLabel, "TLanguage", "UpdateTimeStamp.DisplayLabel", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TLanguage_UpdateTimeStamp_EditCaption, "TLanguage", "UpdateTimeStamp.EditCaption", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TLanguage_UpdateTimeStamp_ColumnTitle, "TLanguage", "UpdateTimeStamp.ColumnTitle", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TLanguage_SeqNumber_DisplayLabel, "TLanguage", "SeqNumber.DisplayLabel", \
      "Sequenza ordinamento", \
      "Seq Number") \
    X(TLanguage_SeqNumber_EditCaption, "TLanguage", "SeqNumber.EditCaption", \
      "Sequenza ordinamento", \
      "Seq Number") \
    X(TLanguage_SeqNumber_ColumnTitle, "TLanguage", "SeqNumber.ColumnTitle", \
      "Sequenza ordinamento", \
      "Seq Number") \
    X(TMenuItem_ClassDescription, "TMenuItem", "_Class_description", \
      "Elementi di menu", \
      "Menu items") \
    X(TMenuItem_Id_DisplayLabel, "TMenuItem", "Id.DisplayLabel", \
      "Codice", \
      "ID") \
    X(TMenuItem_Id_EditCaption, "TMenuItem", "Id.EditCaption", \
      "Codice", \
      "Codice") \
    X(TMenuItem_Id_ColumnTitle, "TMenuItem", "Id.ColumnTitle", \
      "Codice", \
      "Codice") \
    X(TMenuItem_Description_DisplayLabel, "TMenuItem", "Description.DisplayLabel", \
      "Descrizione", \
      "Menu item description") \
    X(TMenuItem_Description_EditCaption, "TMenuItem", "Description.EditCaption", \
      "Descrizione", \
      "Menu item") \
    X(TMenuItem_Description_ColumnTitle, "TMenuItem", "Description.ColumnTitle", \
      "Descrizione", \
      "Menu item") \
    X(TMenuItem_UpdateTimeStamp_DisplayLabel, "TMenuItem", "UpdateTimeStamp.DisplayLabel", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TMenuItem_UpdateTimeStamp_EditCaption, "TMenuItem", "UpdateTimeStamp.EditCaption", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TMenuItem_UpdateTimeStamp_ColumnTitle, "TMenuItem", "UpdateTimeStamp.ColumnTitle", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TMenuItem_RootIndex_DisplayLabel, "TMenuItem", "RootIndex.DisplayLabel", \
      "Indice radice", \
      "Root index") \
    X(TMenuItem_RootIndex_EditCaption, "TMenuItem", "RootIndex.EditCaption", \
      "Indice radice", \
      "Root index") \
    X(TMenuItem_RootIndex_ColumnTitle, "TMenuItem", "RootIndex.ColumnTitle", \
      "Indice radice", \
      "Root index") \
    X(TMenuItem_Hint_DisplayLabel, "TMenuItem", "Hint.DisplayLabel", \
      "Suggerimento", \
      "Hint") \
    X(TMenuItem_Hint_EditCaption, "TMenuItem", "Hint.EditCaption", \
      "Suggerimento", \
      "Hint") \
    X(TMenuItem_Hint_ColumnTitle, "TMenuItem", "Hint.ColumnTitle", \
      "Suggerimento", \
      "Hint") \
    X(TMenuItem_ShortCut_DisplayLabel, "TMenuItem", "ShortCut.DisplayLabel", \
      "Scorciatoia da tastiera", \
      "Keyboard Shortcut") \
    X(TMenuItem_ShortCut_EditCaption, "TMenuItem", "ShortCut.EditCaption", \
      "Scorciatoia da tastiera", \
      "Keyboard Shortcut") \
    X(TMenuItem_ShortCut_ColumnTitle, "TMenuItem", "ShortCut.ColumnTitle", \
      "Scorciatoia da tastiera", \
      "Keyboard Shortcut") \
    X(TMenuItem_User_DisplayLabel, "TMenuItem", "User.DisplayLabel", \
      "Utente", \
      "User") \
    X(TMenuItem_User_EditCaption, "TMenuItem", "User.EditCaption", \
      "Utente", \
      "User") \
    X(TMenuItem_User_ColumnTitle, "TMenuItem", "User.ColumnTitle", \
      "Utente", \
      "User") \
    X(TMenuItem_ID_Function_DisplayLabel, "TMenuItem", "ID_Function.DisplayLabel", \
      "Codice funzione da eseguire", \
      "Function to execute") \
    X(TMenuItem_ID_Function_EditCaption, "TMenuItem", "ID_Function.EditCaption", \
      "Codice funzione da eseguire", \
      "Function to execute") \
    X(TMenuItem_ID_Function_ColumnTitle, "TMenuItem", "ID_Function.ColumnTitle", \
      "Codice funzione da eseguire", \
      "Function to execute") \
    X(TMenuItem_SubItems_DisplayLabel, "TMenuItem", "SubItems.DisplayLabel", \
      "Sotto voci del menu", \
      "Menu Sub items") \
    X(TMenuItem_SubItems_EditCaption, "TMenuItem", "SubItems.EditCaption", \
      "Sotto voci del menu", \
      "Menu Sub items") \
    X(TMenuItem_SubItems_ColumnTitle, "TMenuItem", "SubItems.ColumnTitle", \
      "Sotto voci del menu", \
      "Menu Sub items") \
    X(TMenuItem_Favorites_DisplayLabel, "TMenuItem", "Favorites.DisplayLabel", \
      "Elemento di preferiti", \
      "Favourite Item") \
    X(TMenuItem_Favorites_EditCaption, "TMenuItem", "Favorites.EditCaption", \
      "Elemento di preferiti", \
      "Favourite") \
    X(TMenuItem_Favorites_ColumnTitle, "TMenuItem", "Favorites.ColumnTitle", \
      "Elemento di preferiti", \
      "Favourite") \
    X(TMenuItem_TreeHide_DisplayLabel, "TMenuItem", "TreeHide.DisplayLabel", \
      "Nascosto nel menu ad albero", \
      "Hidden in then treeview of menu windows") \
    X(TMenuItem_TreeHide_EditCaption, "TMenuItem", "TreeHide.EditCaption", \
      "Nascosto nel menu ad albero", \
      "Hidden in treeview") \
    X(TMenuItem_TreeHide_ColumnTitle, "TMenuItem", "TreeHide.ColumnTitle", \
      "Nascosto nel menu ad albero", \
      "Hidden in treeview") \
    X(TMenuItem_Parameters_DisplayLabel, "TMenuItem", "Parameters.DisplayLabel", \
      "Parametri", \
      "Parameters") \
    X(TMenuItem_Parameters_EditCaption, "TMenuItem", "Parameters.EditCaption", \
      "Parametri", \
      "Parameters") \
    X(TMenuItem_Parameters_ColumnTitle, "TMenuItem", "Parameters.ColumnTitle", \
      "Parametri", \
      "Parameters") \
    X(TMenuItem_ImageIndex_DisplayLabel, "TMenuItem", "ImageIndex.DisplayLabel", \
      "Indice Immagine", \
      "Image Index") \
    X(TMenuItem_ImageIndex_EditCaption, "TMenuItem", "ImageIndex.EditCaption", \
      "Indice Immagine", \
      "Image Index") \
    X(TMenuItem_ImageIndex_ColumnTitle, "TMenuItem", "ImageIndex.ColumnTitle", \
      "Indice Immagine", \
      "Image Index") \
    X(TMenuItem_ImageName_DisplayLabel, "TMenuItem", "ImageName.DisplayLabel", \
      "Nome immagine", \
      "Image name") \
    X(TMenuItem_ImageName_EditCaption, "TMenuItem", "ImageName.EditCaption", \
      "Nome immagine", \
      "Image name") \
    X(TMenuItem_ImageName_ColumnTitle, "TMenuItem", "ImageName.ColumnTitle", \
      "Nome immagine", \
      "Image name") \
    X(TMenuItem_Hide_DisplayLabel, "TMenuItem", "Hide.DisplayLabel", \
      "Nascosto", \
      "Hide") \
    X(TMenuItem_Hide_EditCaption, "TMenuItem", "Hide.EditCaption", \
      "Nascosto", \
      "Hide") \
    X(TMenuItem_Hide_ColumnTitle, "TMenuItem", "Hide.ColumnTitle", \
      "Nascosto", \
      "Hide") \
    X(TProfile_ClassDescription, "TProfile", "_Class_description", \
      "Profili utente", \
      "Users profiles for Access Controls") \
    X(TProfile_Id_DisplayLabel, "TProfile", "Id.DisplayLabel", \
      "Codice", \
      "Id profile") \
    X(TProfile_Id_EditCaption, "TProfile", "Id.EditCaption", \
      "Codice", \
      "Id") \
    X(TProfile_Id_ColumnTitle, "TProfile", "Id.ColumnTitle", \
      "Codice", \
      "Id") \
    X(TProfile_Description_DisplayLabel, "TProfile", "Description.DisplayLabel", \
      "Descrizione profilo", \
      "Profile description") \
    X(TProfile_Description_EditCaption, "TProfile", "Description.EditCaption", \
      "Descrizione profilo", \
      "Profile description") \
    X(TProfile_Description_ColumnTitle, "TProfile", "Description.ColumnTitle", \
      "Descrizione profilo", \
      "Profile description") \
    X(TProfile_ITA_Description_DisplayLabel, "TProfile", "ITA_Description.DisplayLabel", \
      "Descrizione profilo (Italiano)", \
      "Profile description (Italian)") \
    X(TProfile_ITA_Description_EditCaption, "TProfile", "ITA_Description.EditCaption", \
      "Descrizione profilo (Italiano)", \
      "Profile description (Italian)") \
    X(TProfile_ITA_Description_ColumnTitle, "TProfile", "ITA_Description.ColumnTitle", \
      "Descrizione profilo (Italiano)", \
      "Profile description (Italian)") \
    X(TProfile_ENG_Description_DisplayLabel, "TProfile", "ENG_Description.DisplayLabel", \
      "Descrizione profilo (Inglese)", \
      "Profile description (English)") \
    X(TProfile_ENG_Description_EditCaption, "TProfile", "ENG_Description.EditCaption", \
      "Descrizione profilo (Inglese)", \
      "Profile description (English)") \
    X(TProfile_ENG_Description_ColumnTitle, "TProfile", "ENG_Description.ColumnTitle", \
      "Descrizione profilo (Inglese)", \
      "Profile description (English)") \
    X(TProfile_UpdateTimeStamp_DisplayLabel, "TProfile", "UpdateTimeStamp.DisplayLabel", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TProfile_UpdateTimeStamp_EditCaption, "TProfile", "UpdateTimeStamp.EditCaption", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TProfile_UpdateTimeStamp_ColumnTitle, "TProfile", "UpdateTimeStamp.ColumnTitle", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TProfile_ExtendedDescription_DisplayLabel, "TProfile", "ExtendedDescription.DisplayLabel", \
      "Descrizione estesa", \
      "Extended description") \
    X(TProfile_ExtendedDescription_EditCaption, "TProfile", "ExtendedDescription.EditCaption", \
      "Descrizione estesa", \
      "Extended description") \
    X(TProfile_ExtendedDescription_ColumnTitle, "TProfile", "ExtendedDescription.ColumnTitle", \
      "Descrizione estesa", \
      "Extended description") \
    X(TProfile_ITA_ExtendedDescription_DisplayLabel, "TProfile", "ITA_ExtendedDescription.DisplayLabel", \
      "Descrizione estesa (Italiano)", \
      "Extended description (Italian)") \
    X(TProfile_ITA_ExtendedDescription_EditCaption, "TProfile", "ITA_ExtendedDescription.EditCaption", \
      "Descrizione estesa (Italiano)", \
      "Extended description (Italian)") \
    X(TProfile_ITA_ExtendedDescription_ColumnTitle, "TProfile", "ITA_ExtendedDescription.ColumnTitle", \
      "Descrizione estesa (Italiano)", \
      "Extended description (Italian)") \
    X(TProfile_ENG_ExtendedDescription_DisplayLabel, "TProfile", "ENG_ExtendedDescription.DisplayLabel", \
      "Descrizione estesa (Inglese)", \
      "Extended description (English)") \
    X(TProfile_ENG_ExtendedDescription_EditCaption, "TProfile", "ENG_ExtendedDescription.EditCaption", \
      "Descrizione estesa (Inglese)", \
      "Extended description (English)") \
    X(TProfile_ENG_ExtendedDescription_ColumnTitle, "TProfile", "ENG_ExtendedDescription.ColumnTitle", \
      "Descrizione estesa (Inglese)", \
      "Extended description (English)") \
    X(TProfile_AccessRoles_DisplayLabel, "TProfile", "AccessRoles.DisplayLabel", \
      "Ruoli di accesso", \
      "Access Roles") \
    X(TProfile_AccessRoles_EditCaption, "TProfile", "AccessRoles.EditCaption", \
      "Ruoli di accesso", \
      "Access Roles") \
    X(TProfile_AccessRoles_ColumnTitle, "TProfile", "AccessRoles.ColumnTitle", \
      "Ruoli di accesso", \
      "Access Roles") \
    X(TUser_ClassDescription, "TUser", "_Class_description", \
      "Elenco utenti", \
      "Utenti") \
    X(TUser_Id_DisplayLabel, "TUser", "Id.DisplayLabel", \
      "Codice utente", \
      "Codice") \
    X(TUser_Id_EditCaption, "TUser", "Id.EditCaption", \
      "Codice utente", \
      "Codice") \
    X(TUser_Id_ColumnTitle, "TUser", "Id.ColumnTitle", \
      "Codice utente", \
      "Codice") \
    X(TUser_Description_DisplayLabel, "TUser", "Description.DisplayLabel", \
      "Cognome e nome", \
      "Surname and name") \
    X(TUser_Description_EditCaption, "TUser", "Description.EditCaption", \
      "Cognome e nome", \
      "Surname and name") \
    X(TUser_Description_ColumnTitle, "TUser", "Description.ColumnTitle", \
      "Cognome e nome", \
      "Surname and name") \
    X(TUser_UpdateTimeStamp_DisplayLabel, "TUser", "UpdateTimeStamp.DisplayLabel", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TUser_UpdateTimeStamp_EditCaption, "TUser", "UpdateTimeStamp.EditCaption", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TUser_UpdateTimeStamp_ColumnTitle, "TUser", "UpdateTimeStamp.ColumnTitle", \
      "Data/ora aggiornamento", \
      "Update TimeStamp") \
    X(TUser_Password_DisplayLabel, "TUser", "Password.DisplayLabel", \
      "Password", \
      "Password") \
    X(TUser_Password_EditCaption, "TUser", "Password.EditCaption", \
      "Password", \
      "Password") \
    X(TUser_Password_ColumnTitle, "TUser", "Password.ColumnTitle", \
      "Password", \
      "Password") \
    X(TUser_Profile_DisplayLabel, "TUser", "Profile.DisplayLabel", \
      "Profilo", \
      "User profile") \
    X(TUser_Profile_EditCaption, "TUser", "Profile.EditCaption", \
      "Profilo", \
      "Profile") \
    X(TUser_Profile_ColumnTitle, "TUser", "Profile.ColumnTitle", \
      "Profilo", \
      "Profile") \
    X(TUser_Language_DisplayLabel, "TUser", "Language.DisplayLabel", \
      "Lingua", \
      "Language") \
    X(TUser_Language_EditCaption, "TUser", "Language.EditCaption", \
      "Lingua", \
      "Language") \
    X(TUser_Language_ColumnTitle, "TUser", "Language.ColumnTitle", \
      "Lingua", \
      "Language") \
    X(TUser_Administrator_DisplayLabel, "TUser", "Administrator.DisplayLabel", \
      "Amministratore", \
      "Administrator") \
    X(TUser_Administrator_EditCaption, "TUser", "Administrator.EditCaption", \
      "Amministratore", \
      "Administrator") \
    X(TUser_Administrator_ColumnTitle, "TUser", "Administrator.ColumnTitle", \
      "Amministratore", \
      "Administrator") \
    X(TUser_System_DisplayLabel, "TUser", "System.DisplayLabel", \
      "Gestore di sistema", \
      "System management") \
    X(TUser_System_EditCaption, "TUser", "System.EditCaption", \
      "Gestore di sistema", \
      "System management") \
    X(TUser_System_ColumnTitle, "TUser", "System.ColumnTitle", \
      "Gestore di sistema", \
      "System management") \
    X(TUser_LastName_DisplayLabel, "TUser", "LastName.DisplayLabel", \
      "Cognome", \
      "Last name") \
    X(TUser_LastName_EditCaption, "TUser", "LastName.EditCaption", \
      "Cognome", \
      "Last name") \
    X(TUser_LastName_ColumnTitle, "TUser", "LastName.ColumnTitle", \
      "Cognome", \
      "Last name") \
    X(TUser_FirstName_DisplayLabel, "TUser", "FirstName.DisplayLabel", \
      "Nome", \
      "Name") \
    X(TUser_FirstName_EditCaption, "TUser", "FirstName.EditCaption", \
      "Nome", \
      "Name") \
    X(TUser_FirstName_ColumnTitle, "TUser", "FirstName.ColumnTitle", \
      "Nome", \
      "Name") \
    X(TUser_Email_DisplayLabel, "TUser", "Email.DisplayLabel", \
      "E-mail", \
      "E-Mail") \
    X(TUser_Email_EditCaption, "TUser", "Email.EditCaption", \
      "E-mail", \
      "E-Mail") \
    X(TUser_Email_ColumnTitle, "TUser", "Email.ColumnTitle", \
      "E-mail", \
      "E-Mail") \
    X(TUser_PhoneNumber_DisplayLabel, "TUser", "PhoneNumber.DisplayLabel", \
      "Numero cellulare", \
      "Phone number") \
    X(TUser_PhoneNumber_EditCaption, "TUser", "PhoneNumber.EditCaption", \
      "Numero cellulare", \
      "Phone number") \
    X(TUser_PhoneNumber_ColumnTitle, "TUser", "PhoneNumber.ColumnTitle", \
      "Numero cellulare", \
      "Phone number") \
    X(TUser_AccessDenied_DisplayLabel, "TUser", "AccessDenied.DisplayLabel", \
      "Accesso disattivato", \
      "Access denied") \
    X(TUser_AccessDenied_EditCaption, "TUser", "AccessDenied.EditCaption", \
      "Accesso disattivato", \
      "Access denied") \
    X(TUser_AccessDenied_ColumnTitle, "TUser", "AccessDenied.ColumnTitle", \
      "Accesso disattivato", \
      "Access denied") \
    X(TUser_MustChangePassword_DisplayLabel, "TUser", "MustChangePassword.DisplayLabel", \
      "Password scaduta", \
      "Must change password") \
    X(TUser_MustChangePassword_EditCaption, "TUser", "MustChangePassword.EditCaption", \
      "Password scaduta", \
      "Must change password") \
    X(TUser_MustChangePassword_ColumnTitle, "TUser", "MustChangePassword.ColumnTitle", \
      "Password scaduta", \
      "Must change password") \
    X(TUser_PrivacyConfirm_DisplayLabel, "TUser", "PrivacyConfirm.DisplayLabel", \
      "Conferma privacy", \
      "Privacy confirmation") \
    X(TUser_PrivacyConfirm_EditCaption, "TUser", "PrivacyConfirm.EditCaption", \
      "Conferma privacy", \
      "Privacy confirmation") \
    X(TUser_PrivacyConfirm_ColumnTitle, "TUser", "PrivacyConfirm.ColumnTitle", \
      "Conferma privacy", \
      "Privacy confirmation") \
    X(TUser_CreationDate_DisplayLabel, "TUser", "CreationDate.DisplayLabel", \
      "Data/ora creazione", \
      "Creation timestamp") \
    X(TUser_CreationDate_EditCaption, "TUser", "CreationDate.EditCaption", \
      "Data/ora creazione", \
      "Creation timestamp") \
    X(TUser_CreationDate_ColumnTitle, "TUser", "CreationDate.ColumnTitle", \
      "Data/ora creazione", \
      "Creation timestamp") \
    X(TUser_IPAddress_DisplayLabel, "TUser", "IPAddress.DisplayLabel", \
      "Indirizzo Ip", \
      "IP Address") \
    X(TUser_IPAddress_EditCaption, "TUser", "IPAddress.EditCaption", \
      "Indirizzo Ip", \
      "IP Address") \
    X(TUser_IPAddress_ColumnTitle, "TUser", "IPAddress.ColumnTitle", \
      "Indirizzo Ip", \
      "IP Address") \
    X(TUser_Photo_DisplayLabel, "TUser", "Photo.DisplayLabel", \
      "Foto del profilo", \
      "Profile photo") \
    X(TUser_Photo_EditCaption, "TUser", "Photo.EditCaption", \
      "Foto del profilo", \
      "Profile photo") \
    X(TUser_Photo_ColumnTitle, "TUser", "Photo.ColumnTitle", \
      "Foto del profilo", \
      "Profile photo") \
    X(TUser_FiscalId_DisplayLabel, "TUser", "FiscalId.DisplayLabel", \
      "Id di accesso", \
      "Access Id") \
    X(TUser_FiscalId_EditCaption, "TUser", "FiscalId.EditCaption", \
      "Id di accesso", \
      "Access Id") \
    X(TUser_FiscalId_ColumnTitle, "TUser", "FiscalId.ColumnTitle", \
      "Id di accesso", \
      "Access Id")
// clang-format on

#define CAPTION_ROW(Name, Section, Key, Italian, English) {Section, Key, Italian, English},
// Each list entry becomes one brace-initialised row; the getter name is dropped here because only
// the enum and the getters use it. The initialisers are positional, so Section, Key, Italian,
// English must follow the member order of TCaptionEntry: two swapped texts would still compile and
// would show the wrong language. The first entry, for example, becomes {"TAccessPrivilege",
// "_Class_description", "Privilegi di accesso", "Access Privileges"}. Being constexpr, the table
// is built at compile time and lives as long as the program, which CaptionTable relies on. The
// trailing comma after the last row is legal in an initialiser list.
constexpr TCaptionEntry Table[] = {FRAMEWORK_CAPTIONS(CAPTION_ROW)};
#undef CAPTION_ROW

// Turns an entry into an enumerator and ignores everything but its name. The ix prefix keeps the
// enumerator apart from the getter function that carries the plain name; without it, the name
// inside a getter body would refer to the function itself and could not serve as a table index.
#define CAPTION_INDEX(Name, Section, Key, Italian, English) ix##Name,
// Enumerators count up from 0 in list order, so each one equals the position of its row in Table:
// ixTAccessPrivilege_ClassDescription is 0, ixTAccessPrivilege_Id_DisplayLabel is 1,
// ixTAccessPrivilege_Id_EditCaption is 2. CaptionCount comes after the last entry and therefore
// equals the number of entries; it must stay last and must not be used as an index. No value may
// be assigned by hand, since that would shift the later ones away from their rows. Inserting an
// entry in the middle renumbers those after it, which is harmless to the getters because they are
// compiled from the same list. Two entries with the same getter name fail to compile here.
enum TCaptionIndex { FRAMEWORK_CAPTIONS(CAPTION_INDEX) CaptionCount };
#undef CAPTION_INDEX

// Stops the build if the enum and the table ever differ in length, for instance after a change
// that makes CAPTION_ROW emit two rows for an entry or adds an enumerator outside the list. It
// compares only the counts: the matching order follows from both being expanded from the same
// list, and is not checked here.
static_assert(CaptionCount == std::size(Table));

// The single place where a table row becomes display text, shared by the getters and FindCaption
// so that both give the same result for the same row. The row's section and key go along with the
// two built-in texts, and the choice of what to return is left to GetMsgMultiLanguage. The call is
// made afresh each time and the string is returned by value, so a caller that keeps the result
// keeps the text as it was at that moment.
QString Caption(const TCaptionEntry& entry)
{
    // The two decodings differ on purpose of content: section and key are plain ASCII identifiers,
    // for which Latin-1 gives the exact characters, while the texts are meant for people and may
    // hold accented letters. In UTF-8 an "è" is the two bytes C3 A8; fromUtf8 yields one
    // character, whereas fromLatin1 would yield two wrong ones. An accented text added to the list
    // must therefore reach the compiled program as UTF-8. The Italian text goes before the English
    // one, in the same order as in the list.
    return GetMsgMultiLanguage(QString::fromLatin1(entry.Section), QString::fromLatin1(entry.Key),
                               QString::fromUtf8(entry.Italian), QString::fromUtf8(entry.English));
}

} // namespace

// Gives read access to all rows, in list order, for code that needs to walk the captions instead
// of asking for one. The rows hold the built-in Italian and English texts as they are compiled in;
// a caller that wants the text chosen by GetMsgMultiLanguage has to use a getter or FindCaption.
std::span<const TCaptionEntry> CaptionTable()
{
    // The array converts to a span that carries its address and its length, CaptionCount, without
    // copying any row. The span owns nothing, yet it can be kept for as long as the program runs
    // because Table has static storage duration. The element type is const, so rows cannot be
    // changed through it.
    return Table;
}

// Looks up a caption when the section and key are known only at run time, for example as strings
// built from a class name and a member name. Returns true and fills caption when a row matches;
// returns false and leaves caption as the caller passed it when none does, so the result must be
// checked before the text is used. With section "TUser" and key "Email.ColumnTitle" it reaches the
// row holding "E-mail" and "E-Mail" and hands that row to Caption. The key needs its dot:
// "Email_ColumnTitle" is the form used in getter names, not in keys.
bool FindCaption(const QString& section, const QString& key, QString& caption)
{
    // Linear search in list order, so the cost grows with the number of captions and a miss visits
    // every row; code that knows its caption at compile time does better with the getter, which
    // indexes directly. The section is tested first and must match exactly, including case:
    // "tuser" does not find the "TUser" rows. Only for rows of the right section is the key
    // converted to a QString and given to SameText, which decides whether it matches, so the rows
    // of other classes cost one string comparison each. An empty section matches nothing, as no
    // row has an empty one.
    for (const TCaptionEntry& entry : Table)
        if (QLatin1String(entry.Section) == section && SameText(QString::fromLatin1(entry.Key), key)) {
            // Written only once a match is certain, which is what keeps the caller's string
            // untouched on a miss. The text comes through Caption, not straight from the row, so a
            // lookup by key and the getter of the same entry agree.
            caption = Caption(entry);
            // Leaves at the first match. If two entries shared a section and key, the one earlier
            // in the list would win here, while the getter of the later one would still return its
            // own row; the compiler rejects repeated getter names but not repeated section and key
            // pairs.
            return true;
        }
    // Reached when the section is unknown or when it has no such key; the two cases are not told
    // apart. The result speaks only of this table and says nothing about texts that
    // GetMsgMultiLanguage might find elsewhere.
    return false;
}

// Defines one function per entry, named after the first argument of the entry.
// TUser_Email_ColumnTitle, for instance, expands to QString TUser_Email_ColumnTitle() { return
// Caption(Table[ixTUser_Email_ColumnTitle]); }. The index is a compile-time constant below
// CaptionCount, so a getter needs no search, no bounds check and no failure result. The section
// and key arguments are not used here: the getter name is tied to them only by the way the entry
// is written, with the dot of "Email.ColumnTitle" turned into an underscore and
// "_Class_description" written as ClassDescription. A mistyped key therefore still compiles and
// shows up only in the lookups.
#define CAPTION_GETTER(Name, Section, Key, Italian, English) \
    QString Name() { return Caption(Table[ix##Name]); }
// This expansion stands outside the unnamed namespace, so the getters have external linkage and
// can be called from other source files that see a declaration, while Table, the enum and Caption
// stay private to this one. Renaming an entry changes the name of its function, so declarations
// and callers must follow; changing only its texts leaves them alone. The list macro has to remain
// defined up to this point. In the list, every line except the very last needs its closing
// backslash, and a // comment placed inside would swallow the entries after it, because lines are
// joined before comments are removed.
FRAMEWORK_CAPTIONS(CAPTION_GETTER)
#undef CAPTION_GETTER

} // namespace MFrameworkConsts
