unit MAppUser;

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
  TCVAppUser = class;

  TCVAppUser = class(TAppUser)
  {POMETADATA stored 'APPUSER'; }
  end;

implementation

uses
  SysUtils
  , TypInfo
  , PzMultiLanguage
  ;

{ TCVAppUser}

initialization
  PersaRegisterClasses([
    TCVAppUser
  ]);
end.
