unit MBilling;

//********************************************************************
// Unit di Modello delle classi PersaObject generata automaticamente  
// da Tavorin con l'uso del componente PzUnitMaker.                  
//                                                                    
// NON MODIFICARE MAI MANUALMENTE QUESTA UNIT!                        
//********************************************************************

interface

{$I CVFLib.inc}

uses
  MOrders
  , PersaPersistence
  , PersaTypes
  , PersaClasses
  , PzClasses
  , Classes
  , PzPersaPersistence
  , PzPersaAttributes
  ;

type
  TInvoice = class;

  TInvoice = class(TPzPersaObject)
  {POMETADATA stored 'INVOICE';
    Number: Integer stored 'NUMBER' width 8 required;
    OrderRef: Reference(TCVOrder) stored 'ORDERREF';
    Total: Currency stored 'TOTAL' width 12;
    Paid: Boolean stored 'PAID' width 4; }
    _Number: TPzPersaInteger;
    _OrderRef: TPzPersaReference;
    _Total: TPzPersaCurrency;
    _Paid: TPzPersaBoolean;
  private
    function GetNumber: Integer; virtual;
    function GetOrderRef: TOrder; virtual;
    function GetTotal: Currency; virtual;
    function GetPaid: Boolean; virtual;
    procedure SetNumber(Value: Integer); virtual;
    procedure SetOrderRef(Value: TOrder); virtual;
    procedure SetTotal(Value: Currency); virtual;
    procedure SetPaid(Value: Boolean); virtual;
  protected
    procedure BeforeCreateAttributes; override;
    procedure AfterCreateAttributes; override;
    procedure CheckValues( ErrorList : TStringList ); override;
  public
    class function GetClassDescription : string; override;
    class function GetPropHelpContext(const PropertyName : string) : integer; override;
    class function GetDisplayLabel(const PropertyName: string): string; override;
    class function GetEditCaption(const PropertyName: string): string; override;
    class function GetColumnTitle(const PropertyName: string): string; override;
    function GetAttribute(const PropertyName : string) : TPersaAttribute; override;
  published
    property Number: Integer read GetNumber write SetNumber;
    property OrderRef: TOrder read GetOrderRef write SetOrderRef;
    property Total: Currency read GetTotal write SetTotal;
    property Paid: Boolean read GetPaid write SetPaid;
  end;

implementation

uses
  SysUtils
  , TypInfo
  , PzMultiLanguage
  , MBillingConsts
  ;

{ TInvoice }
class function TInvoice.GetClassDescription : string;
begin
  Result := INVOICE_CLASS_DESCRIPTION;
end;
class function TInvoice.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := 110000;
end;
class function TInvoice.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := INVOICE_ID
  else if SameText(PropertyName, 'Description') then
    Result := INVOICE_DESCRIPTION
  else if SameText(PropertyName, 'Number') then
    Result := INVOICE_NUMBER
  else if SameText(PropertyName, 'OrderRef') then
    Result := INVOICE_ORDERREF
  else if SameText(PropertyName, 'Total') then
    Result := INVOICE_TOTAL
  else if SameText(PropertyName, 'Paid') then
    Result := INVOICE_PAID;
end;
class function TInvoice.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := INVOICE_ID_EDIT
  else if SameText(PropertyName, 'Description') then
    Result := INVOICE_DESCRIPTION_EDIT
  else if SameText(PropertyName, 'Number') then
    Result := INVOICE_NUMBER_EDIT
  else if SameText(PropertyName, 'OrderRef') then
    Result := INVOICE_ORDERREF_EDIT
  else if SameText(PropertyName, 'Total') then
    Result := INVOICE_TOTAL_EDIT
  else if SameText(PropertyName, 'Paid') then
    Result := INVOICE_PAID_EDIT;
end;
class function TInvoice.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := INVOICE_ID_TITLE
  else if SameText(PropertyName, 'Description') then
    Result := INVOICE_DESCRIPTION_TITLE
  else if SameText(PropertyName, 'Number') then
    Result := INVOICE_NUMBER_TITLE
  else if SameText(PropertyName, 'OrderRef') then
    Result := INVOICE_ORDERREF_TITLE
  else if SameText(PropertyName, 'Total') then
    Result := INVOICE_TOTAL_TITLE
  else if SameText(PropertyName, 'Paid') then
    Result := INVOICE_PAID_TITLE;
end;
function TInvoice.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'Number') then
    Result := _Number
 else if SameText(PropertyName, 'OrderRef') then
    Result := _OrderRef
 else if SameText(PropertyName, 'Total') then
    Result := _Total
 else if SameText(PropertyName, 'Paid') then
    Result := _Paid;
end;
procedure TInvoice.BeforeCreateAttributes;
begin
  _Number := TPzPersaInteger.Create(self);
  _OrderRef := TPzPersaReference.Create(self);
  _Total := TPzPersaCurrency.Create(self);
  _Paid := TPzPersaBoolean.Create(self);
  inherited;
end;
procedure TInvoice.AfterCreateAttributes;
begin
  inherited;
  _Description.Position := 1;
  _Description.DisplaySize := 200;
  _Number.Position := 2;
  _Number.Required := True;
  _Number.DisplaySize := 8;
  _OrderRef.Position := 3;
  _Total.Position := 4;
  _Total.DisplaySize := 12;
  _Paid.Position := 5;
  _Paid.DisplaySize := 4;
end;
procedure TInvoice.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _Number.CheckValid(ErrorList, GetDisplayLabel('Number'));
  _OrderRef.CheckValid(ErrorList, GetDisplayLabel('OrderRef'));
  _Total.CheckValid(ErrorList, GetDisplayLabel('Total'));
  _Paid.CheckValid(ErrorList, GetDisplayLabel('Paid'));
end;
function TInvoice.GetNumber: Integer;
begin
  Result := _Number.Value;
end;
function TInvoice.GetOrderRef: TOrder;
begin
  Result := _OrderRef.Value as TOrder;
end;
function TInvoice.GetTotal: Currency;
begin
  Result := _Total.Value;
end;
function TInvoice.GetPaid: Boolean;
begin
  Result := _Paid.Value;
end;
procedure TInvoice.SetNumber(Value: Integer);
begin
  _Number.Value := Value;
end;
procedure TInvoice.SetOrderRef(Value: TOrder);
begin
  _OrderRef.Value := Value;
end;
procedure TInvoice.SetTotal(Value: Currency);
begin
  _Total.Value := Value;
end;
procedure TInvoice.SetPaid(Value: Boolean);
begin
  _Paid.Value := Value;
end;
initialization
  PzPersaPersistence.POClassPrefix := 'CV';
end.
