unit MOrderLine;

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
  TCVOrderLine = class;

  TCVOrderLine = class(TOrderLine)
  {POMETADATA stored 'ORDERLINE'; }
  end;

implementation

uses
  SysUtils
  , TypInfo
  , PzMultiLanguage
  ;

{ TCVOrderLine}

initialization
  PersaRegisterClasses([
    TCVOrderLine
  ]);
end.
