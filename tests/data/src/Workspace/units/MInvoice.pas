unit MInvoice;

interface

{$I CVFLib.inc}

uses
  MBilling, MOrders
  , PersaPersistence
  , PersaTypes
  , PersaClasses
  , PzClasses
  , Classes
  , PzPersaPersistence
  , PzPersaAttributes
  ;

type
  TCVInvoice = class;

  TCVInvoice = class(TInvoice)
  {POMETADATA stored 'INVOICE'; }
  end;

implementation

uses
  SysUtils
  , TypInfo
  , PzMultiLanguage
  ;

{ TCVInvoice}

initialization
  PersaRegisterClasses([
    TCVInvoice
  ]);
end.
