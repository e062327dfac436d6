unit HandEdited;

{$mode delphi}

interface

type
  TBase = class(TObject)
  public
    procedure Paint; virtual;
  end;

  TGauge = class(TBase)
  private
    FLevel: Integer;
  public
    procedure Reset; inline;
    class function Count: Integer; static;
    procedure Paint; override; final;
    procedure Log(const S: string); cdecl;
    procedure Fast(A: Integer); register;
    procedure Old; deprecated 'use Reset';
    procedure Native; platform;
    procedure Older; deprecated;
    function Level: Integer; inline; overload;
  private
    Platform: Integer;
  public
    property Current: Integer read FLevel;
  end;

procedure Shared; inline;
function Legacy: Integer; deprecated 'use Shared';

implementation

procedure TBase.Paint;
begin
end;

procedure TGauge.Reset;
begin
  FLevel := 0;
end;

class function TGauge.Count: Integer;
begin
  Result := 1;
end;

procedure TGauge.Paint;
begin
end;

procedure TGauge.Log(const S: string); cdecl;
begin
end;

procedure TGauge.Fast(A: Integer); register;
begin
end;

procedure TGauge.Old;
begin
end;

procedure TGauge.Native;
begin
end;

procedure TGauge.Older;
begin
end;

function TGauge.Level: Integer;
begin
  Result := FLevel;
end;

procedure Shared; inline;
begin
end;

function Legacy: Integer;
begin
  Result := 0;
end;

end.
