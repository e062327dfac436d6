unit MCustomer;

interface

{$I CVFLib.inc}

uses
  MCustomers, PersaPersistence
  , PersaTypes
  , PersaClasses
  , PzClasses
  , Classes
  , PzPersaPersistence
  , PzPersaAttributes
  ;

type
  TCVCustomer = class;

  TCVCustomer = class(TCustomer)
  {POMETADATA stored 'CUSTOMER'; }
  end;

implementation

uses
  SysUtils
  , TypInfo
  , PzMultiLanguage
  ;

{ TCVCustomer}

initialization
  PersaRegisterClasses([
    TCVCustomer
  ]);
end.
