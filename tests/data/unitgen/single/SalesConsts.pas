unit SalesConsts;
//********************************************************************
// Resources Unit for PersaObjects classes automatically generated    
// by Tavorin with the component PzUnitMaker.                         
//                                                                    
// NEVER MODIFY THIS UNIT BY HAND!                                    
//********************************************************************

interface

resourcestring
  COUNTRY_CLASS_DESCRIPTION = 'Country';
  COUNTRY_ISOCODE = 'ISO code';
  COUNTRY_ISOCODE_EDIT = 'ISO code';
  COUNTRY_ISOCODE_TITLE = 'ISO code';
  CUSTOMER_CLASS_DESCRIPTION = 'Customer';
  CUSTOMER_DESCRIPTION = 'Name';
  CUSTOMER_DESCRIPTION_EDIT = 'Name';
  CUSTOMER_DESCRIPTION_TITLE = 'Name';
  CUSTOMER_ENG_DESCRIPTION = 'Name';
  CUSTOMER_ENG_DESCRIPTION_EDIT = 'Name';
  CUSTOMER_ENG_DESCRIPTION_TITLE = 'Name';
  CUSTOMER_CODE = 'Customer''s code';
  CUSTOMER_CODE_EDIT = 'Code';
  CUSTOMER_CODE_TITLE = 'Code';
  CUSTOMER_NOTES = 'Notes';
  CUSTOMER_NOTES_EDIT = 'Notes'#13#10'(short)';
  CUSTOMER_NOTES_TITLE = 'Notes'#13#10'(short)';
  CUSTOMER_ITA_NOTES = 'Notes';
  CUSTOMER_ITA_NOTES_EDIT = 'Notes';
  CUSTOMER_ITA_NOTES_TITLE = 'Notes';
  CUSTOMER_DISCOUNT = 'Discount %';
  CUSTOMER_DISCOUNT_EDIT = 'Discount %';
  CUSTOMER_DISCOUNT_TITLE = 'Discount %';
  CUSTOMER_EMAIL_EDIT = 'E-mail';
  CUSTOMER_EMAIL_TITLE = 'E-mail';
  CUSTOMER_INVOICES = 'Invoiced orders';
  CUSTOMER_INVOICES_EDIT = 'Invoiced orders';
  CUSTOMER_INVOICES_TITLE = 'Invoiced orders';
  ADDRESS_CLASS_DESCRIPTION = 'Address';
  CONTACT_CLASS_DESCRIPTION = 'TContact';
  ORDER_CLASS_DESCRIPTION = 'Order';
  ORDER_CUSTOMER = 'Customer';
  ORDER_CUSTOMER_EDIT = 'Customer';
  ORDER_CUSTOMER_TITLE = 'Customer';
  ORDERSTATUS_CLASS_DESCRIPTION = 'Order status';
  ORDERSEARCH_CLASS_DESCRIPTION = 'Order search';
  ORDERSEARCH_FROMDATE = 'From';
  ORDERSEARCH_FROMDATE_EDIT = 'From';
  ORDERSEARCH_FROMDATE_TITLE = 'From';

implementation

end.
