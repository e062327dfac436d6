unit MCountry;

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
  TCVCountry = class;

  TCVCountry = class(TCountry)
  {POMETADATA stored 'COUNTRY'; }
  end;

implementation

uses
  SysUtils
  , TypInfo
  , PzMultiLanguage
  ;

{ TCVCountry}

initialization
  PersaRegisterClasses([
    TCVCountry
  ]);
end.
