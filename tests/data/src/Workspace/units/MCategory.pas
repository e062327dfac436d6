unit MCategory;

interface

{$I CVFLib.inc}

uses
  MProducts, PersaPersistence
  , PersaTypes
  , PersaClasses
  , PzClasses
  , Classes
  , PzPersaPersistence
  , PzPersaAttributes
  ;

type
  TCVCategory = class;

  TCVCategory = class(TCategory)
  {POMETADATA stored 'CATEGORY'; }
  end;

implementation

uses
  SysUtils
  , TypInfo
  , PzMultiLanguage
  ;

{ TCVCategory}

initialization
  PersaRegisterClasses([
    TCVCategory
  ]);
end.
