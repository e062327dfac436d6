unit MAddress;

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
  TCVAddress = class;

  TCVAddress = class(TAddress)
  {POMETADATA }
  end;

implementation

uses
  SysUtils
  , TypInfo
  , PzMultiLanguage
  ;

{ TCVAddress}

initialization
  PersaRegisterClasses([
    TCVAddress
  ]);
end.
