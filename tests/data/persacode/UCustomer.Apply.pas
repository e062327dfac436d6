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
  TSlRegion = class;

  TSlCustomer = class(TCustomer)
  {POMETADATA stored 'CUSTOMER'; }
  end;

  TSlRegion = class(TSlCustomer)
  {POMETADATA stored 'REGION'; }
  end;

implementation

uses
  TypInfo
  , PzMultiLanguage
  , PersaMetadata;

{ TSlCustomer}

initialization
  PersaRegisterClasses([
    TSlCustomer,
    TSlRegion
  ]);
end.
