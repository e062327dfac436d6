unit Zoo;

interface

uses
  Classes, PersaClasses, SysUtils;

type
  TKeeper = class(TPersaObject)
  end;

  TAnimal = class(TPersaObject)
  private
    FKeeper: TKeeper;
  public
    function Describe: string;
  end;

  TLion = class(TAnimal)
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

end.
