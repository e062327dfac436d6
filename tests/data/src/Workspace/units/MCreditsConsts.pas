unit MCreditsConsts;
//********************************************************************
// Unit di risorse delle classi PersaObject generata automaticamente  
// da Tavorin con l'uso del componente PzUnitMaker.                  
//                                                                    
// NON MODIFICARE MAI MANUALMENTE QUESTA UNIT!                        
//********************************************************************

interface

  function CREDITNOTE_CLASS_DESCRIPTION : string;
  function CREDITNOTE_ID : string;
  function CREDITNOTE_ID_EDIT : string;
  function CREDITNOTE_ID_TITLE : string;
  function CREDITNOTE_DESCRIPTION : string;
  function CREDITNOTE_DESCRIPTION_EDIT : string;
  function CREDITNOTE_DESCRIPTION_TITLE : string;
  function CREDITNOTE_NUMBER : string;
  function CREDITNOTE_NUMBER_EDIT : string;
  function CREDITNOTE_NUMBER_TITLE : string;
  function CREDITNOTE_ORDERREF : string;
  function CREDITNOTE_ORDERREF_EDIT : string;
  function CREDITNOTE_ORDERREF_TITLE : string;
  function CREDITNOTE_TOTAL : string;
  function CREDITNOTE_TOTAL_EDIT : string;
  function CREDITNOTE_TOTAL_TITLE : string;
  function CREDITNOTE_PAID : string;
  function CREDITNOTE_PAID_EDIT : string;
  function CREDITNOTE_PAID_TITLE : string;
  function CREDITNOTE_REASON : string;
  function CREDITNOTE_REASON_EDIT : string;
  function CREDITNOTE_REASON_TITLE : string;

  procedure RegisterMessages;
implementation

uses PzMultiLanguage;
  function CREDITNOTE_CLASS_DESCRIPTION : string; begin Result := GetMsgMultiLanguage('TCreditNote','_Class_description','Nota di credito','Credit note'); end;
  function CREDITNOTE_ID : string; begin Result := GetMsgMultiLanguage('TCreditNote','Id.DisplayLabel','Codice',''); end;
  function CREDITNOTE_ID_EDIT : string; begin Result := GetMsgMultiLanguage('TCreditNote','Id.EditCaption','Codice',''); end;
  function CREDITNOTE_ID_TITLE : string; begin Result := GetMsgMultiLanguage('TCreditNote','Id.ColumnTitle','Codice',''); end;
  function CREDITNOTE_DESCRIPTION : string; begin Result := GetMsgMultiLanguage('TCreditNote','Description.DisplayLabel','Description',''); end;
  function CREDITNOTE_DESCRIPTION_EDIT : string; begin Result := GetMsgMultiLanguage('TCreditNote','Description.EditCaption','Description',''); end;
  function CREDITNOTE_DESCRIPTION_TITLE : string; begin Result := GetMsgMultiLanguage('TCreditNote','Description.ColumnTitle','Description',''); end;
  function CREDITNOTE_NUMBER : string; begin Result := GetMsgMultiLanguage('TCreditNote','Number.DisplayLabel','Numero fattura','Invoice number'); end;
  function CREDITNOTE_NUMBER_EDIT : string; begin Result := GetMsgMultiLanguage('TCreditNote','Number.EditCaption','Numero fattura','Invoice number'); end;
  function CREDITNOTE_NUMBER_TITLE : string; begin Result := GetMsgMultiLanguage('TCreditNote','Number.ColumnTitle','Numero fattura','Invoice number'); end;
  function CREDITNOTE_ORDERREF : string; begin Result := GetMsgMultiLanguage('TCreditNote','OrderRef.DisplayLabel','Ordine','Order'); end;
  function CREDITNOTE_ORDERREF_EDIT : string; begin Result := GetMsgMultiLanguage('TCreditNote','OrderRef.EditCaption','Ordine','Order'); end;
  function CREDITNOTE_ORDERREF_TITLE : string; begin Result := GetMsgMultiLanguage('TCreditNote','OrderRef.ColumnTitle','Ordine','Order'); end;
  function CREDITNOTE_TOTAL : string; begin Result := GetMsgMultiLanguage('TCreditNote','Total.DisplayLabel','Totale','Total'); end;
  function CREDITNOTE_TOTAL_EDIT : string; begin Result := GetMsgMultiLanguage('TCreditNote','Total.EditCaption','Totale','Total'); end;
  function CREDITNOTE_TOTAL_TITLE : string; begin Result := GetMsgMultiLanguage('TCreditNote','Total.ColumnTitle','Totale','Total'); end;
  function CREDITNOTE_PAID : string; begin Result := GetMsgMultiLanguage('TCreditNote','Paid.DisplayLabel','Pagata','Paid'); end;
  function CREDITNOTE_PAID_EDIT : string; begin Result := GetMsgMultiLanguage('TCreditNote','Paid.EditCaption','Pagata','Paid'); end;
  function CREDITNOTE_PAID_TITLE : string; begin Result := GetMsgMultiLanguage('TCreditNote','Paid.ColumnTitle','Pagata','Paid'); end;
  function CREDITNOTE_REASON : string; begin Result := GetMsgMultiLanguage('TCreditNote','Reason.DisplayLabel','Causale','Reason'); end;
  function CREDITNOTE_REASON_EDIT : string; begin Result := GetMsgMultiLanguage('TCreditNote','Reason.EditCaption','Causale','Reason'); end;
  function CREDITNOTE_REASON_TITLE : string; begin Result := GetMsgMultiLanguage('TCreditNote','Reason.ColumnTitle','Causale','Reason'); end;
  procedure RegisterMessages;
  begin
    StartMessagesRegistration('TCreditNote');
    Try
      CREDITNOTE_CLASS_DESCRIPTION;
      CREDITNOTE_ID;
      CREDITNOTE_ID_EDIT;
      CREDITNOTE_ID_TITLE;
      CREDITNOTE_DESCRIPTION;
      CREDITNOTE_DESCRIPTION_EDIT;
      CREDITNOTE_DESCRIPTION_TITLE;
      CREDITNOTE_NUMBER;
      CREDITNOTE_NUMBER_EDIT;
      CREDITNOTE_NUMBER_TITLE;
      CREDITNOTE_ORDERREF;
      CREDITNOTE_ORDERREF_EDIT;
      CREDITNOTE_ORDERREF_TITLE;
      CREDITNOTE_TOTAL;
      CREDITNOTE_TOTAL_EDIT;
      CREDITNOTE_TOTAL_TITLE;
      CREDITNOTE_PAID;
      CREDITNOTE_PAID_EDIT;
      CREDITNOTE_PAID_TITLE;
      CREDITNOTE_REASON;
      CREDITNOTE_REASON_EDIT;
      CREDITNOTE_REASON_TITLE;
    Finally
      EndMessagesRegistration('TCreditNote');
    End;
  end;
end.
