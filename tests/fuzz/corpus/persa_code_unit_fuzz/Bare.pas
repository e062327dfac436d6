unit Bare;

interface

{$I CVFLib.inc}




implementation

uses
  SysUtils
  , TypInfo
  , PzMultiLanguage
  ;

initialization
end.
