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

  TKeeper = class(TPersaObject)
  private
    FAge: Integer;
    FName: string;
  public
    function Greet: string;
    property Age: Integer read FAge write FAge;
    property Name: string read FName write FName;
  end;

  TLion = class(TPersaObject)
  private
    FMane: string;
  protected
    procedure Roar;
  public
    function Describe: string;
  end;

implementation

function TBear.Roar: string;
begin
  Result := 'grr';
end;

function TKeeper.Greet: string;
begin
end;

procedure TLion.Roar;
begin
end;

function TLion.Describe: string;
begin
end;

end.
