unit Zoo;

interface

uses
  Classes, PersaClasses, SysUtils;

type
  TBeast = class;
  TKeeper = class;
  TLion = class;

  TKeeper = class(TPersaObject)
  private
    FName: string;
  public
    property Name: string read FName write FName;
  end;

  TBeast = class(TPersaObject)
  private
    FKeeper: TKeeper;
  public
    function Describe: string;
  end;

  TLion = class(TBeast)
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

{ TBeast }

function TBeast.Describe: string;
begin
  Result := 'animal; end';
end;

{ TLion }

function TLion.Describe: string;
begin
  Result := 'lion';
end;

initialization
  PersaRegisterClasses([
    TBeast,
    TKeeper,
    TLion
  ]);

end.
