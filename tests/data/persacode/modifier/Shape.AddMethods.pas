unit Shape;

interface

type
  TShape = class(TPersaObject)
  public
    function Area: Double; Override;
    procedure Draw; Virtual; Abstract;
    procedure Grow; Virtual;
    class function Kind: string; Override;
    procedure Move(X: Integer); Overload;
    procedure Notify; StdCall;
    procedure Plain;
    procedure Safe; SafeCall;
    procedure Scale; Virtual; Reintroduce; Overload;
    procedure Spin; Dynamic;
    procedure WMSize(var Msg: TMessage); message WM_SIZE;
  end;

implementation

{ TShape }

function TShape.Area: Double;
begin
end;

procedure TShape.Grow;
begin
end;

class function TShape.Kind: string;
begin
end;

procedure TShape.Move(X: Integer);
begin
end;

procedure TShape.Notify;
begin
end;

procedure TShape.Plain;
begin
end;

procedure TShape.Safe;
begin
end;

procedure TShape.Scale;
begin
end;

procedure TShape.Spin;
begin
end;

procedure TShape.WMSize(var Msg: TMessage);
begin
end;

end.
