unit UCustomer;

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
type
  TSlCustomer = class;

  TSlCustomer = class(TCustomer)
  {POMETADATA stored 'CUSTOMER'; }
  end;

implementation

uses
  TypInfo
  , PzMultiLanguage
  ;

{ TSlCustomer}

initialization
  PersaRegisterClasses([
    TSlCustomer
  ]);
end.
