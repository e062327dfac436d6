unit UOrderStatus;

interface

{$I CVFLib.inc}

uses
  Sales, SysUtils
  , PersaPersistence
  , PersaTypes
  , PersaClasses
  , PzClasses
  , Classes
  , PzPersaPersistence
  , PzPersaAttributes
  , PzPersaFilter
  ;

Const
  MaxDiscount = 30;
  erStatus_New = 'N';
  erStatus_Shipped = 'S';
  erStatus_Cancelled_by_user_ = 'C';
type
  TSlOrderStatus = class;

  TSlOrderStatus = class(TOrderStatus)
  {POMETADATA stored 'ORDER_STATUS'; }
  end;

implementation

uses
  TypInfo
  , PzMultiLanguage
  ;

{ TSlOrderStatus}

initialization
  PersaRegisterClasses([
    TSlOrderStatus
  ]);
end.
