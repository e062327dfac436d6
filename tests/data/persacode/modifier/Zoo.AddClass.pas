unit Zoo;

interface

uses
  Classes, PersaClasses, SysUtils, Wild;

type
  TAnimal = class;
  TBear = class;
  TKeeper = class;
  TLion = class;

  TKeeper = class(TPersaObject)
  private
    FName: string;
  public
    property Name: string read FName write FName;
  end;

  TAnimal = class(TPersaObject)
  private
    FKeeper: TKeeper;
  public
    function Describe: string;
  end;

  TLion = class(TAnimal)
  public
    function Describe: string;
  end;

  THelper = class(TObject)
  end;

  TSolo = class
  end;

  TBear = class(TWildBase)
  {POMETADATA embedded; }
  private
    FWeight: Integer;
  public
    function Roar: string;
    property Weight: Integer read FWeight write FWeight;
  end;

implementation

uses
  Math;

{ TAnimal }

function TAnimal.Describe: string;
begin
  Result := 'animal; end';
end;

{ TLion }

function TLion.Describe: string;
begin
  Result := 'lion';
end;

{ TBear }

function TBear.Roar: string;
begin
  Result := 'grr';
end;

initialization
  PersaRegisterClasses([
    TAnimal,
    TBear,
    TKeeper,
    TLion
  ]);

end.
