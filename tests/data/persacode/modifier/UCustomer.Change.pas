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
  TSlClient = class(TCustomer)
  {POMETADATA stored 'CLIENT'; }
  end;

implementation

uses
  TypInfo
  , PzMultiLanguage
  ;

{ TSlCustomer}

initialization
  PersaRegisterClasses([
    TSlClient
  ]);
end.
