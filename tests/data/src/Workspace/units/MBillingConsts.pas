unit MBillingConsts;
//********************************************************************
// Unit di risorse delle classi PersaObject generata automaticamente  
// da Tavorin con l'uso del componente PzUnitMaker.                  
//                                                                    
// NON MODIFICARE MAI MANUALMENTE QUESTA UNIT!                        
//********************************************************************

interface

  function INVOICE_CLASS_DESCRIPTION : string;
  function INVOICE_ID : string;
  function INVOICE_ID_EDIT : string;
  function INVOICE_ID_TITLE : string;
  function INVOICE_DESCRIPTION : string;
  function INVOICE_DESCRIPTION_EDIT : string;
  function INVOICE_DESCRIPTION_TITLE : string;
  function INVOICE_NUMBER : string;
  function INVOICE_NUMBER_EDIT : string;
  function INVOICE_NUMBER_TITLE : string;
  function INVOICE_ORDERREF : string;
  function INVOICE_ORDERREF_EDIT : string;
  function INVOICE_ORDERREF_TITLE : string;
  function INVOICE_TOTAL : string;
  function INVOICE_TOTAL_EDIT : string;
  function INVOICE_TOTAL_TITLE : string;
  function INVOICE_PAID : string;
  function INVOICE_PAID_EDIT : string;
  function INVOICE_PAID_TITLE : string;

  procedure RegisterMessages;
implementation

uses PzMultiLanguage;
  function INVOICE_CLASS_DESCRIPTION : string; begin Result := GetMsgMultiLanguage('TInvoice','_Class_description','Fattura','Invoice'); end;
  function INVOICE_ID : string; begin Result := GetMsgMultiLanguage('TInvoice','Id.DisplayLabel','Codice',''); end;
  function INVOICE_ID_EDIT : string; begin Result := GetMsgMultiLanguage('TInvoice','Id.EditCaption','Codice',''); end;
  function INVOICE_ID_TITLE : string; begin Result := GetMsgMultiLanguage('TInvoice','Id.ColumnTitle','Codice',''); end;
  function INVOICE_DESCRIPTION : string; begin Result := GetMsgMultiLanguage('TInvoice','Description.DisplayLabel','Description',''); end;
  function INVOICE_DESCRIPTION_EDIT : string; begin Result := GetMsgMultiLanguage('TInvoice','Description.EditCaption','Description',''); end;
  function INVOICE_DESCRIPTION_TITLE : string; begin Result := GetMsgMultiLanguage('TInvoice','Description.ColumnTitle','Description',''); end;
  function INVOICE_NUMBER : string; begin Result := GetMsgMultiLanguage('TInvoice','Number.DisplayLabel','Numero fattura','Invoice number'); end;
  function INVOICE_NUMBER_EDIT : string; begin Result := GetMsgMultiLanguage('TInvoice','Number.EditCaption','Numero fattura','Invoice number'); end;
  function INVOICE_NUMBER_TITLE : string; begin Result := GetMsgMultiLanguage('TInvoice','Number.ColumnTitle','Numero fattura','Invoice number'); end;
  function INVOICE_ORDERREF : string; begin Result := GetMsgMultiLanguage('TInvoice','OrderRef.DisplayLabel','Ordine','Order'); end;
  function INVOICE_ORDERREF_EDIT : string; begin Result := GetMsgMultiLanguage('TInvoice','OrderRef.EditCaption','Ordine','Order'); end;
  function INVOICE_ORDERREF_TITLE : string; begin Result := GetMsgMultiLanguage('TInvoice','OrderRef.ColumnTitle','Ordine','Order'); end;
  function INVOICE_TOTAL : string; begin Result := GetMsgMultiLanguage('TInvoice','Total.DisplayLabel','Totale','Total'); end;
  function INVOICE_TOTAL_EDIT : string; begin Result := GetMsgMultiLanguage('TInvoice','Total.EditCaption','Totale','Total'); end;
  function INVOICE_TOTAL_TITLE : string; begin Result := GetMsgMultiLanguage('TInvoice','Total.ColumnTitle','Totale','Total'); end;
  function INVOICE_PAID : string; begin Result := GetMsgMultiLanguage('TInvoice','Paid.DisplayLabel','Pagata','Paid'); end;
  function INVOICE_PAID_EDIT : string; begin Result := GetMsgMultiLanguage('TInvoice','Paid.EditCaption','Pagata','Paid'); end;
  function INVOICE_PAID_TITLE : string; begin Result := GetMsgMultiLanguage('TInvoice','Paid.ColumnTitle','Pagata','Paid'); end;
  procedure RegisterMessages;
  begin
    StartMessagesRegistration('TInvoice');
    Try
      INVOICE_CLASS_DESCRIPTION;
      INVOICE_ID;
      INVOICE_ID_EDIT;
      INVOICE_ID_TITLE;
      INVOICE_DESCRIPTION;
      INVOICE_DESCRIPTION_EDIT;
      INVOICE_DESCRIPTION_TITLE;
      INVOICE_NUMBER;
      INVOICE_NUMBER_EDIT;
      INVOICE_NUMBER_TITLE;
      INVOICE_ORDERREF;
      INVOICE_ORDERREF_EDIT;
      INVOICE_ORDERREF_TITLE;
      INVOICE_TOTAL;
      INVOICE_TOTAL_EDIT;
      INVOICE_TOTAL_TITLE;
      INVOICE_PAID;
      INVOICE_PAID_EDIT;
      INVOICE_PAID_TITLE;
    Finally
      EndMessagesRegistration('TInvoice');
    End;
  end;
end.
