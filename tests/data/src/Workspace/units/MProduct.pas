unit MProduct;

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
  TCVProduct = class;

  TCVProduct = class(TProduct)
  {POMETADATA stored 'PRODUCT'; }
  end;

implementation

uses
  SysUtils
  , TypInfo
  , PzMultiLanguage
  ;

{ TCVProduct}

initialization
  PersaRegisterClasses([
    TCVProduct
  ]);
end.
