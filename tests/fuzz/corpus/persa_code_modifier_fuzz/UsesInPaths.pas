unit U;

interface

uses A, B in 'src\B.pas', C {$IFDEF X}, D{$ENDIF}, {note,} E;

implementation

uses F in 'f.pas';

end.
