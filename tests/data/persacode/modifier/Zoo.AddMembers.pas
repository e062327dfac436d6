unit Zoo;

interface

uses
  Classes, PersaClasses, SysUtils;

type
  TKeeper = class(TPersaObject)
  private
    FAge: Integer;
    FName: string;
  public
    function Greet: string;
    property Age: Integer read FAge write FAge;
    property Name: string read FName write FName;
  end;

  TAnimal = class(TPersaObject)
  private
    FKeeper: TKeeper;
  public
    function Describe: string;
  end;

  TLion = class(TAnimal)
  private
    FMane: string;
  protected
    procedure Roar;
  public
    function Describe: string;
  end;

  THelper = class(TObject)
  end;

  TSolo = class
  private
    FMane: string;
  end;

implementation

uses
  Math;

{ TAnimal }

function TAnimal.Describe: string;
begin
  Result := 'animal; end';
end;

{ TKeeper }

function TKeeper.Greet: string;
begin
  Result := 'hi';
end;

{ TLion }

function TLion.Describe: string;
begin
  Result := 'lion';
end;

procedure TLion.Roar;
begin
  Describe;
end;

end.
