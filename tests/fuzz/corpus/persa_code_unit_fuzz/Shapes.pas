unit Shapes;

{ Shapes drawn on a sheet. }

interface

uses
  Classes, SysUtils;

type
  TShape = class(TPersistent)
  private
    FName: string;
  public
    function Area: Double; virtual;
    property Name: string read FName write FName;
  end;

  TCircle = class(TShape)
  private
    FRadius: Double;
  public
    function Area: Double; override;
  end;

  TSquare = class(TShape)
  public
    function Area: Double; override;
  end;

implementation

uses
  Math;

{ TShape }

function TShape.Area: Double;
type
  TBox = record Left, Right: Double; end;
var
  Box: TBox;
begin
  Box.Left := 0; // the left edge
  Box.Right := 0;
  Result := Box.Right - Box.Left;
end;

{ TCircle }

function TCircle.Area: Double;
begin
  Result := Pi * Sqr(FRadius); (* 'end' inside a comment *)
end;

{ TSquare }

function TSquare.Area: Double;
begin
  Result := 0;
end;

initialization
  RegisterClasses([TCircle, TSquare]);

finalization
  UnRegisterClasses([TCircle, TSquare]);

end.
