unit MOrder;

interface

{$I CVFLib.inc}

uses
  MOrders, MCustomers
  , MProducts
  , PersaPersistence
  , PersaTypes
  , PersaClasses
  , PzClasses
  , Classes
  , PzPersaPersistence
  , PzPersaAttributes
  ;

type
  TCVOrder = class;

  TCVOrder = class(TOrder)
  {POMETADATA stored 'ORDERS'; }
  end;

implementation

uses
  SysUtils
  , TypInfo
  , PzMultiLanguage
  ;

{ TCVOrder}

initialization
  PersaRegisterClasses([
    TCVOrder
  ]);
end.
