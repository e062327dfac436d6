unit Directives;

interface

type
  TShape = class(TPersaObject)
  public
    procedure Plain;
    procedure Grow; virtual;
    procedure Draw; virtual; abstract;
    function Area: Double; override;
    procedure Move(X: Integer); overload;
    procedure Scale; reintroduce; overload; virtual;
    procedure Notify; stdcall;
    procedure Safe; safecall;
    procedure Spin; dynamic;
    class function Kind: string; override;
    procedure WMSize(var Msg: TMessage); message WM_SIZE;
  end;

implementation

procedure TShape.Plain;
begin
end;

procedure TShape.Grow;
begin
end;

function TShape.Area: Double;
begin
end;

procedure TShape.Move(X: Integer);
begin
end;

procedure TShape.Scale;
begin
end;

procedure TShape.Notify;
begin
end;

procedure TShape.Safe;
begin
end;

procedure TShape.Spin;
begin
end;

class function TShape.Kind: string;
begin
end;

procedure TShape.WMSize(var Msg: TMessage);
begin
end;

end.
