unit Zoo;

interface

uses
  Classes, PersaClasses, SysUtils;

type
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

end.
