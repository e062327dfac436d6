unit MShipment;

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
  TCVShipment = class;

  TCVShipment = class(TShipment)
  {POMETADATA stored 'SHIPMENT'; }
  end;

implementation

uses
  SysUtils
  , TypInfo
  , PzMultiLanguage
  ;

{ TCVShipment}

initialization
  PersaRegisterClasses([
    TCVShipment
  ]);
end.
