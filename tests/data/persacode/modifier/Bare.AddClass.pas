unit Bare;

interface

uses
  Wild;

type
  TBear = class(TWildBase)
  {POMETADATA embedded; }
  private
    FWeight: Integer;
  public
    function Roar: string;
    property Weight: Integer read FWeight write FWeight;
  end;

const
  Answer = 42;

implementation

{ TBear }

function TBear.Roar: string;
begin
  Result := 'grr';
end;

initialization
  PersaRegisterClasses([
    TBear
  ]);

end.
