unit SalesConsts;
//********************************************************************
// Unit di risorse delle classi PersaObject generata automaticamente  
// da Tavorin con l'uso del componente PzUnitMaker.                  
//                                                                    
// NON MODIFICARE MAI MANUALMENTE QUESTA UNIT!                        
//********************************************************************

interface

resourcestring
  SALES_TITLE = 'Sales';
  function COUNTRY_CLASS_DESCRIPTION : string;
  function COUNTRY_ISOCODE : string;
  function COUNTRY_ISOCODE_EDIT : string;
  function COUNTRY_ISOCODE_TITLE : string;
  function CUSTOMER_CLASS_DESCRIPTION : string;
  function CUSTOMER_DESCRIPTION : string;
  function CUSTOMER_DESCRIPTION_EDIT : string;
  function CUSTOMER_DESCRIPTION_TITLE : string;
  function CUSTOMER_ENG_DESCRIPTION : string;
  function CUSTOMER_ENG_DESCRIPTION_EDIT : string;
  function CUSTOMER_ENG_DESCRIPTION_TITLE : string;
  function CUSTOMER_CODE : string;
  function CUSTOMER_CODE_EDIT : string;
  function CUSTOMER_CODE_TITLE : string;
  function CUSTOMER_NOTES : string;
  function CUSTOMER_NOTES_EDIT : string;
  function CUSTOMER_NOTES_TITLE : string;
  function CUSTOMER_ITA_NOTES : string;
  function CUSTOMER_ITA_NOTES_EDIT : string;
  function CUSTOMER_ITA_NOTES_TITLE : string;
  function CUSTOMER_DISCOUNT : string;
  function CUSTOMER_DISCOUNT_EDIT : string;
  function CUSTOMER_DISCOUNT_TITLE : string;
  function CUSTOMER_EMAIL_EDIT : string;
  function CUSTOMER_EMAIL_TITLE : string;
  function CUSTOMER_INVOICES : string;
  function CUSTOMER_INVOICES_EDIT : string;
  function CUSTOMER_INVOICES_TITLE : string;
  function ADDRESS_CLASS_DESCRIPTION : string;
  function CONTACT_CLASS_DESCRIPTION : string;
  function ORDER_CLASS_DESCRIPTION : string;
  function ORDER_CUSTOMER : string;
  function ORDER_CUSTOMER_EDIT : string;
  function ORDER_CUSTOMER_TITLE : string;
  function ORDERSTATUS_CLASS_DESCRIPTION : string;
  function ORDERSEARCH_CLASS_DESCRIPTION : string;
  function ORDERSEARCH_FROMDATE : string;
  function ORDERSEARCH_FROMDATE_EDIT : string;
  function ORDERSEARCH_FROMDATE_TITLE : string;

  procedure RegisterMessages;
implementation

uses PzMultiLanguage;
  function COUNTRY_CLASS_DESCRIPTION : string; begin Result := GetMsgMultiLanguageDEU('TCountry','_Class_description','Country','Nazionalità'); end;
  function COUNTRY_ISOCODE : string; begin Result := GetMsgMultiLanguageDEU('TCountry','IsoCode.DisplayLabel','ISO code',''); end;
  function COUNTRY_ISOCODE_EDIT : string; begin Result := GetMsgMultiLanguageDEU('TCountry','IsoCode.EditCaption','ISO code',''); end;
  function COUNTRY_ISOCODE_TITLE : string; begin Result := GetMsgMultiLanguageDEU('TCountry','IsoCode.ColumnTitle','ISO code',''); end;
  function CUSTOMER_CLASS_DESCRIPTION : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','_Class_description','Customer','Cliente'); end;
  function CUSTOMER_DESCRIPTION : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','Description.DisplayLabel','Name','Ragione sociale'); end;
  function CUSTOMER_DESCRIPTION_EDIT : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','Description.EditCaption','Name','Ragione sociale'); end;
  function CUSTOMER_DESCRIPTION_TITLE : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','Description.ColumnTitle','Name','Ragione sociale'); end;
  function CUSTOMER_ENG_DESCRIPTION : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','ENG_Description.DisplayLabel','Name (Inglese)',' (English)'); end;
  function CUSTOMER_ENG_DESCRIPTION_EDIT : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','ENG_Description.EditCaption','Name (Inglese)',' (English)'); end;
  function CUSTOMER_ENG_DESCRIPTION_TITLE : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','ENG_Description.ColumnTitle','Name (Inglese)',' (English)'); end;
  function CUSTOMER_CODE : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','Code.DisplayLabel','Customer''s code','Codice cliente'); end;
  function CUSTOMER_CODE_EDIT : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','Code.EditCaption','Code','Codice cliente'); end;
  function CUSTOMER_CODE_TITLE : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','Code.ColumnTitle','Code','Codice cliente'); end;
  function CUSTOMER_NOTES : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','Notes.DisplayLabel','Notes',''); end;
  function CUSTOMER_NOTES_EDIT : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','Notes.EditCaption','Notes'#13#10'(short)',''); end;
  function CUSTOMER_NOTES_TITLE : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','Notes.ColumnTitle','Notes'#13#10'(short)',''); end;
  function CUSTOMER_ITA_NOTES : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','ITA_Notes.DisplayLabel','Notes (Italiano)','Note (Italian)'); end;
  function CUSTOMER_ITA_NOTES_EDIT : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','ITA_Notes.EditCaption','Notes (Italiano)','Note (Italian)'); end;
  function CUSTOMER_ITA_NOTES_TITLE : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','ITA_Notes.ColumnTitle','Notes (Italiano)','Note (Italian)'); end;
  function CUSTOMER_DISCOUNT : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','Discount.DisplayLabel','Discount %','Sconto – in €, città'); end;
  function CUSTOMER_DISCOUNT_EDIT : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','Discount.EditCaption','Discount %','Sconto – in €, città'); end;
  function CUSTOMER_DISCOUNT_TITLE : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','Discount.ColumnTitle','Discount %','Sconto – in €, città'); end;
  function CUSTOMER_EMAIL_EDIT : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','Email.EditCaption','E-mail',''); end;
  function CUSTOMER_EMAIL_TITLE : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','Email.ColumnTitle','E-mail',''); end;
  function CUSTOMER_INVOICES : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','Invoices.DisplayLabel','Invoiced orders',''); end;
  function CUSTOMER_INVOICES_EDIT : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','Invoices.EditCaption','Invoiced orders',''); end;
  function CUSTOMER_INVOICES_TITLE : string; begin Result := GetMsgMultiLanguageDEU('TCustomer','Invoices.ColumnTitle','Invoiced orders',''); end;
  function ADDRESS_CLASS_DESCRIPTION : string; begin Result := GetMsgMultiLanguageDEU('TAddress','_Class_description','Address','Address'); end;
  function CONTACT_CLASS_DESCRIPTION : string; begin Result := GetMsgMultiLanguageDEU('TContact','_Class_description','TContact',''); end;
  function ORDER_CLASS_DESCRIPTION : string; begin Result := GetMsgMultiLanguageDEU('TOrder','_Class_description','Order','Order'); end;
  function ORDER_CUSTOMER : string; begin Result := GetMsgMultiLanguageDEU('TOrder','Customer.DisplayLabel','Customer',''); end;
  function ORDER_CUSTOMER_EDIT : string; begin Result := GetMsgMultiLanguageDEU('TOrder','Customer.EditCaption','Customer',''); end;
  function ORDER_CUSTOMER_TITLE : string; begin Result := GetMsgMultiLanguageDEU('TOrder','Customer.ColumnTitle','Customer',''); end;
  function ORDERSTATUS_CLASS_DESCRIPTION : string; begin Result := GetMsgMultiLanguageDEU('TOrderStatus','_Class_description','Order status','Order status'); end;
  function ORDERSEARCH_CLASS_DESCRIPTION : string; begin Result := GetMsgMultiLanguageDEU('TOrderSearch','_Class_description','Order search','Order search'); end;
  function ORDERSEARCH_FROMDATE : string; begin Result := GetMsgMultiLanguageDEU('TOrderSearch','FromDate.DisplayLabel','From',''); end;
  function ORDERSEARCH_FROMDATE_EDIT : string; begin Result := GetMsgMultiLanguageDEU('TOrderSearch','FromDate.EditCaption','From',''); end;
  function ORDERSEARCH_FROMDATE_TITLE : string; begin Result := GetMsgMultiLanguageDEU('TOrderSearch','FromDate.ColumnTitle','From',''); end;
  procedure RegisterMessages;
  begin
    StartMessagesRegistration('TCountry');
    Try
      COUNTRY_CLASS_DESCRIPTION;
      COUNTRY_ISOCODE;
      COUNTRY_ISOCODE_EDIT;
      COUNTRY_ISOCODE_TITLE;
    Finally
      EndMessagesRegistration('TCountry');
    End;
    StartMessagesRegistration('TCustomer');
    Try
      CUSTOMER_CLASS_DESCRIPTION;
      CUSTOMER_DESCRIPTION;
      CUSTOMER_DESCRIPTION_EDIT;
      CUSTOMER_DESCRIPTION_TITLE;
      CUSTOMER_ENG_DESCRIPTION;
      CUSTOMER_ENG_DESCRIPTION_EDIT;
      CUSTOMER_ENG_DESCRIPTION_TITLE;
      CUSTOMER_CODE;
      CUSTOMER_CODE_EDIT;
      CUSTOMER_CODE_TITLE;
      CUSTOMER_NOTES;
      CUSTOMER_NOTES_EDIT;
      CUSTOMER_NOTES_TITLE;
      CUSTOMER_ITA_NOTES;
      CUSTOMER_ITA_NOTES_EDIT;
      CUSTOMER_ITA_NOTES_TITLE;
      CUSTOMER_DISCOUNT;
      CUSTOMER_DISCOUNT_EDIT;
      CUSTOMER_DISCOUNT_TITLE;
      CUSTOMER_EMAIL_EDIT;
      CUSTOMER_EMAIL_TITLE;
      CUSTOMER_INVOICES;
      CUSTOMER_INVOICES_EDIT;
      CUSTOMER_INVOICES_TITLE;
    Finally
      EndMessagesRegistration('TCustomer');
    End;
    StartMessagesRegistration('TAddress');
    Try
      ADDRESS_CLASS_DESCRIPTION;
    Finally
      EndMessagesRegistration('TAddress');
    End;
    StartMessagesRegistration('TContact');
    Try
      CONTACT_CLASS_DESCRIPTION;
    Finally
      EndMessagesRegistration('TContact');
    End;
    StartMessagesRegistration('TOrder');
    Try
      ORDER_CLASS_DESCRIPTION;
      ORDER_CUSTOMER;
      ORDER_CUSTOMER_EDIT;
      ORDER_CUSTOMER_TITLE;
    Finally
      EndMessagesRegistration('TOrder');
    End;
    StartMessagesRegistration('TOrderStatus');
    Try
      ORDERSTATUS_CLASS_DESCRIPTION;
    Finally
      EndMessagesRegistration('TOrderStatus');
    End;
    StartMessagesRegistration('TOrderSearch');
    Try
      ORDERSEARCH_CLASS_DESCRIPTION;
      ORDERSEARCH_FROMDATE;
      ORDERSEARCH_FROMDATE_EDIT;
      ORDERSEARCH_FROMDATE_TITLE;
    Finally
      EndMessagesRegistration('TOrderSearch');
    End;
  end;
end.
