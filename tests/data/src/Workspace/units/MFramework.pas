unit MFramework;

//********************************************************************
// Unit di Modello delle classi PersaObject generata automaticamente  
// da Tavorin con l'uso del componente PzUnitMaker.                  
//                                                                    
// NON MODIFICARE MAI MANUALMENTE QUESTA UNIT!                        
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
  , MFrameworkConsts
  ;

initialization
  PzPersaPersistence.POClassPrefix := 'CV';
end.
