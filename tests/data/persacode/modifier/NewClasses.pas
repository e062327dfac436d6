unit NewClasses;

interface

uses
  Wild;

type
  TBear = class(TWildBase)
  private
    FWeight: Integer;
  public
    function Roar: string;
    property Weight: Integer read FWeight write FWeight;
  end;

implementation

function TBear.Roar: string;
begin
  Result := 'grr';
end;

end.
