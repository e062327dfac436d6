unit UCustomer;

interface

uses
  Sales, PzPersaAttributes;

type
  TSlClient = class(TCustomer)
  {POMETADATA stored 'CLIENT';
    Code: String(10) stored 'CODE'; }
    _Code: TPzPersaString;
  private
    function GetCode: string; virtual;
    procedure SetCode(const Value: string); virtual;
  published
    property Code: string read GetCode write SetCode;
  end;

implementation

function TSlClient.GetCode: string;
begin
end;

procedure TSlClient.SetCode(const Value: string);
begin
end;

end.
