unit V;
interface
uses
  {$IFDEF X} A, {$ENDIF}
  B (*$IFDEF Y*), C(*$ENDIF*)
  , D // last
  ;
implementation
end.
