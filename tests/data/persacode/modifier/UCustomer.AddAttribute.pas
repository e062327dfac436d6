unit UCustomer;

interface

{$I CVFLib.inc}

uses
  Sales, SysUtils
  , PersaPersistence
  , PersaTypes
  , PersaClasses
  , PzClasses
  , Classes
  , PzPersaPersistence
  , PzPersaAttributes
  , PzPersaFilter
  ;

Const
  MaxDiscount = 30;
type
  TSlClient = class(TCustomer)
  {POMETADATA stored 'CLIENT';
    Code: String(10) stored 'CODE'; }
    _Code: TPzPersaString;
  private
    function GetCode: string; Virtual;
    procedure SetCode(const Value: string); Virtual;
  published
    property Code: string read GetCode write SetCode;
  end;

implementation

uses
  TypInfo
  , PzMultiLanguage
  ;

{ TSlCustomer}

{ TSlClient }

function TSlClient.GetCode: string;
begin
  Result := _Code.Value;
end;

procedure TSlClient.SetCode(const Value: string);
begin
  _Code.Value := Value;
end;

initialization
  PersaRegisterClasses([
    TSlClient
  ]);
end.
