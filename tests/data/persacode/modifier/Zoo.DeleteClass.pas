unit Zoo;

interface

uses
  Classes, PersaClasses, SysUtils;

type
  TKeeper = class;
  TLion = class;

  TKeeper = class(TPersaObject)
  private
    FName: string;
  public
    property Name: string read FName write FName;
  end;

  TLion = class(TPersaObject)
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

{ TLion }

function TLion.Describe: string;
begin
  Result := 'lion';
end;

initialization
  PersaRegisterClasses([
    TKeeper,
    TLion
  ]);

end.
