unit Empty;

//********************************************************************
// Model Unit for PersaObjects classes automatically generated        
// by Tavorin with the component PzUnitMaker.                         
//                                                                    
// NEVER MODIFY THIS UNIT BY HAND!                                    
//********************************************************************

interface

{$I CVFLib.inc}

uses
  PersaPersistence
  , PersaTypes
  , PersaClasses
  , PzClasses
  , Classes
  , PzPersaPersistence
  , PzPersaAttributes
  ;



implementation

uses
  SysUtils
  , TypInfo
  , PzMultiLanguage
  , EmptyConsts
  ;

initialization
  PzPersaPersistence.POClassPrefix := 'Xy';
end.
