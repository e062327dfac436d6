unit MOrders;

//********************************************************************
// Unit di Modello delle classi PersaObject generata automaticamente  
// da Tavorin con l'uso del componente PzUnitMaker.                  
//                                                                    
// NON MODIFICARE MAI MANUALMENTE QUESTA UNIT!                        
//********************************************************************

interface

{$I CVFLib.inc}

uses
  MCustomers
  , MProducts
  , PersaPersistence
  , PersaTypes
  , PersaClasses
  , PzClasses
  , Classes
  , PzPersaPersistence
  , PzPersaAttributes
  ;

type
  TOrder = class;
  TShipment = class;
  TOrderLine = class;

  TOrder = class(TPzPersaObject)
  {POMETADATA stored 'ORDERS';
    Number: Integer stored 'NUMBER' width 8 required;
    OrderDate: DateTime stored 'ORDERDATE' mask '!99/99/9999;1; ' width 12 required;
    DeliveryTime: DateTime stored 'DELIVERYTIME' mask '!99:99;1; ' width 8 usenull;
    Customer: Reference(TCVCustomer) stored 'CUSTOMER' required;
    InvoiceTo: Reference(TCVCustomer) stored 'INVOICETO';
    ShipTo: Part(TCVAddress) stored 'SHIPTO';
    Lines: References(TCVOrderLine);
    Shipments: References(TCVShipment) virtual 'SHIPMENT;CLASS;ID'; }
    _Number: TPzPersaInteger;
    _OrderDate: TPzPersaDateTime;
    _DeliveryTime: TPzPersaDateTime;
    _Customer: TPzPersaReference;
    _InvoiceTo: TPzPersaReference;
    _ShipTo: TPzPersaPart;
    _Lines: TPzPersaReferences;
    _Shipments: TPzPersaReferences;
  private
    function GetNumber: Integer; virtual;
    function GetOrderDate: TDateTime; virtual;
    function GetDeliveryTime: TDateTime; virtual;
    function GetCustomer: TCustomer; virtual;
    function GetInvoiceTo: TCustomer; virtual;
    function GetShipTo: TAddress; virtual;
    function GetLines(Index: Integer): TOrderLine; virtual;
    function GetLinesCount: Integer;
    function GetShipments(Index: Integer): TShipment; virtual;
    function GetShipmentsCount: Integer;
    procedure SetNumber(Value: Integer); virtual;
    procedure SetOrderDate(Value: TDateTime); virtual;
    procedure SetDeliveryTime(Value: TDateTime); virtual;
    procedure SetCustomer(Value: TCustomer); virtual;
    procedure SetInvoiceTo(Value: TCustomer); virtual;
    procedure SetShipTo(Value: TAddress); virtual;
    procedure SetLines(Index: Integer; Value: TOrderLine); virtual;
  protected
    procedure BeforeCreateAttributes; override;
    procedure BeforeDispose; override;
    procedure AfterAssign; override;
    procedure AfterCreateAttributes; override;
    procedure CheckValues( ErrorList : TStringList ); override;
    procedure BeforeContentChange( Container: TPersaContainer;
      ChangeType: TPersaContentChangeType; Index: Integer; AObject: TPersaObject); override;
    procedure AfterContentChange(Container: TPersaContainer;
      ChangeType: TPersaContentChangeType; Index: Integer; AObject: TPersaObject); override;
  public
    class function DetailReferencesCount: integer; override;
    class function ContainerCount: integer; override;
    procedure GetDetailReference(Index: integer;
      out References: TPzPersaReferences; out MasterAttribName: string); override;
    function GetDetailContainer(Index: integer) : TPersaContainer; override;
    class function GetClassDescription : string; override;
    class function GetPropHelpContext(const PropertyName : string) : integer; override;
    class function GetDisplayLabel(const PropertyName: string): string; override;
    class function GetEditCaption(const PropertyName: string): string; override;
    class function GetColumnTitle(const PropertyName: string): string; override;
    function GetAttribute(const PropertyName : string) : TPersaAttribute; override;
    function AddLines(Lines: TOrderLine): Integer; virtual;
    function AddShipments(Shipments: TShipment): Integer; virtual;
    procedure ClearLines; virtual;
    procedure ClearShipments; virtual;
    procedure DeleteLines(Index: Integer); virtual;
    procedure DeleteShipments(Index: Integer); virtual;
    function IndexOfLines(Lines: TOrderLine): Integer;
    function IndexOfShipments(Shipments: TShipment): Integer;
    procedure InsertLines(Index: Integer; Lines: TOrderLine); virtual;
    procedure InsertShipments(Index: Integer; Shipments: TShipment); virtual;
    function RemoveLines(Value : TOrderLine): Integer; virtual;
    function RemoveShipments(Value : TShipment): Integer; virtual;
    property Lines [Index: Integer]: TOrderLine read GetLines write SetLines;
    property LinesCount: Integer read GetLinesCount;
    property Shipments [Index: Integer]: TShipment read GetShipments;
    property ShipmentsCount: Integer read GetShipmentsCount;
  published
    property Number: Integer read GetNumber write SetNumber;
    property OrderDate: TDateTime read GetOrderDate write SetOrderDate;
    property DeliveryTime: TDateTime read GetDeliveryTime write SetDeliveryTime;
    property Customer: TCustomer read GetCustomer write SetCustomer;
    property InvoiceTo: TCustomer read GetInvoiceTo write SetInvoiceTo;
    property ShipTo: TAddress read GetShipTo write SetShipTo;
  end;
  TShipment = class(TPzPersaObject)
  {POMETADATA stored 'SHIPMENT';
    ShippedAt: DateTime stored 'SHIPPEDAT' mask '!99/99/9999 99:99;1; ' width 16 usenull;
    Carrier: String(40) stored 'CARRIER' width 40; }
    _ShippedAt: TPzPersaDateTime;
    _Carrier: TPzPersaString;
  private
    function GetShippedAt: TDateTime; virtual;
    function GetCarrier: string; virtual;
    procedure SetShippedAt(Value: TDateTime); virtual;
    procedure SetCarrier(const Value: string); virtual;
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
    property ShippedAt: TDateTime read GetShippedAt write SetShippedAt;
    property Carrier: string read GetCarrier write SetCarrier;
  end;
  TOrderLine = class(TPzPersaObject)
  {POMETADATA stored 'ORDERLINE';
    OrderRef: Reference(TCVOrder) stored 'ORDERREF';
    Product: Reference(TCVProduct) stored 'PRODUCT';
    Quantity: Integer stored 'QUANTITY' width 8 required;
    UnitPrice: Currency stored 'UNITPRICE' width 12; }
    _OrderRef: TPzPersaReference;
    _Product: TPzPersaReference;
    _Quantity: TPzPersaInteger;
    _UnitPrice: TPzPersaCurrency;
  private
    function GetOrderRef: TOrder; virtual;
    function GetProduct: TProduct; virtual;
    function GetQuantity: Integer; virtual;
    function GetUnitPrice: Currency; virtual;
    procedure SetOrderRef(Value: TOrder); virtual;
    procedure SetProduct(Value: TProduct); virtual;
    procedure SetQuantity(Value: Integer); virtual;
    procedure SetUnitPrice(Value: Currency); virtual;
  protected
    procedure BeforeCreateAttributes; override;
    procedure AfterCreateAttributes; override;
    procedure CheckValues( ErrorList : TStringList ); override;
    procedure GetReferenceToMaster(Index: integer;
      out MasterReference : TPzPersaReference; out MasterContainerName : string); override;
  public
    class function ReferenceToMasterCount : integer; override;
    class procedure GetReferenceToMasterName(Index: integer; out AClassName: string; out AAttributeName: string); override;
    class function GetClassDescription : string; override;
    class function GetPropHelpContext(const PropertyName : string) : integer; override;
    class function GetDisplayLabel(const PropertyName: string): string; override;
    class function GetEditCaption(const PropertyName: string): string; override;
    class function GetColumnTitle(const PropertyName: string): string; override;
    function GetAttribute(const PropertyName : string) : TPersaAttribute; override;
  published
    property OrderRef: TOrder read GetOrderRef write SetOrderRef;
    property Product: TProduct read GetProduct write SetProduct;
    property Quantity: Integer read GetQuantity write SetQuantity;
    property UnitPrice: Currency read GetUnitPrice write SetUnitPrice;
  end;

implementation

uses
  SysUtils
  , TypInfo
  , PzMultiLanguage
  , MOrdersConsts
  ;

{ TOrder }
class function TOrder.DetailReferencesCount: integer;
begin
  Result := 1
end;
class function TOrder.ContainerCount: integer;
begin
  Result := 2;
end;
procedure TOrder.GetDetailReference(Index: integer;
  out References: TPzPersaReferences; out MasterAttribName: string);
begin
  case Index of
    0 : begin References := _Lines; MasterAttribName := 'OrderRef' end;
  else References := nil
  end;
end;
function TOrder.GetDetailContainer(Index: integer) : TPersaContainer;
begin
  case Index of
    0 : Result := _Lines;
    1 : Result := _Shipments;
  else Result := nil
  end;
end;
class function TOrder.GetClassDescription : string;
begin
  Result := ORDER_CLASS_DESCRIPTION;
end;
class function TOrder.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := 80000;
end;
class function TOrder.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := ORDER_ID
  else if SameText(PropertyName, 'Description') then
    Result := ORDER_DESCRIPTION
  else if SameText(PropertyName, 'Number') then
    Result := ORDER_NUMBER
  else if SameText(PropertyName, 'OrderDate') then
    Result := ORDER_ORDERDATE
  else if SameText(PropertyName, 'DeliveryTime') then
    Result := ORDER_DELIVERYTIME
  else if SameText(PropertyName, 'Customer') then
    Result := ORDER_CUSTOMER
  else if SameText(PropertyName, 'InvoiceTo') then
    Result := ORDER_INVOICETO
  else if SameText(PropertyName, 'ShipTo') then
    Result := ORDER_SHIPTO
  else if SameText(PropertyName, 'Lines') then
    Result := ORDER_LINES
  else if SameText(PropertyName, 'Shipments') then
    Result := ORDER_SHIPMENTS;
end;
class function TOrder.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := ORDER_ID_EDIT
  else if SameText(PropertyName, 'Description') then
    Result := ORDER_DESCRIPTION_EDIT
  else if SameText(PropertyName, 'Number') then
    Result := ORDER_NUMBER_EDIT
  else if SameText(PropertyName, 'OrderDate') then
    Result := ORDER_ORDERDATE_EDIT
  else if SameText(PropertyName, 'DeliveryTime') then
    Result := ORDER_DELIVERYTIME_EDIT
  else if SameText(PropertyName, 'Customer') then
    Result := ORDER_CUSTOMER_EDIT
  else if SameText(PropertyName, 'InvoiceTo') then
    Result := ORDER_INVOICETO_EDIT
  else if SameText(PropertyName, 'ShipTo') then
    Result := ORDER_SHIPTO_EDIT
  else if SameText(PropertyName, 'Lines') then
    Result := ORDER_LINES_EDIT
  else if SameText(PropertyName, 'Shipments') then
    Result := ORDER_SHIPMENTS_EDIT;
end;
class function TOrder.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := ORDER_ID_TITLE
  else if SameText(PropertyName, 'Description') then
    Result := ORDER_DESCRIPTION_TITLE
  else if SameText(PropertyName, 'Number') then
    Result := ORDER_NUMBER_TITLE
  else if SameText(PropertyName, 'OrderDate') then
    Result := ORDER_ORDERDATE_TITLE
  else if SameText(PropertyName, 'DeliveryTime') then
    Result := ORDER_DELIVERYTIME_TITLE
  else if SameText(PropertyName, 'Customer') then
    Result := ORDER_CUSTOMER_TITLE
  else if SameText(PropertyName, 'InvoiceTo') then
    Result := ORDER_INVOICETO_TITLE
  else if SameText(PropertyName, 'ShipTo') then
    Result := ORDER_SHIPTO_TITLE
  else if SameText(PropertyName, 'Lines') then
    Result := ORDER_LINES_TITLE
  else if SameText(PropertyName, 'Shipments') then
    Result := ORDER_SHIPMENTS_TITLE;
end;
function TOrder.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'Number') then
    Result := _Number
 else if SameText(PropertyName, 'OrderDate') then
    Result := _OrderDate
 else if SameText(PropertyName, 'DeliveryTime') then
    Result := _DeliveryTime
 else if SameText(PropertyName, 'Customer') then
    Result := _Customer
 else if SameText(PropertyName, 'InvoiceTo') then
    Result := _InvoiceTo
 else if SameText(PropertyName, 'ShipTo') then
    Result := _ShipTo
 else if SameText(PropertyName, 'Lines') then
    Result := _Lines
 else if SameText(PropertyName, 'Shipments') then
    Result := _Shipments;
end;
procedure TOrder.BeforeCreateAttributes;
begin
  _Number := TPzPersaInteger.Create(self);
  _OrderDate := TPzPersaDateTime.Create(self);
  _DeliveryTime := TPzPersaDateTime.Create(self);
  _Customer := TPzPersaReference.Create(self);
  _InvoiceTo := TPzPersaReference.Create(self);
  _ShipTo := TPzPersaPart.Create(self);
  _Lines := TPzPersaReferences.Create(self);
  _Shipments := TPzPersaReferences.Create(self);
  inherited;
end;
procedure TOrder.BeforeDispose;
begin
  inherited;
  DisposeReferences(_Lines);
end;
procedure TOrder.AfterAssign;
begin
  inherited;
  _Lines.Clear;
end;
procedure TOrder.AfterCreateAttributes;
begin
  inherited;
  _Description.Position := 1;
  _Description.DisplaySize := 200;
  _Number.Position := 2;
  _Number.Required := True;
  _Number.DisplaySize := 8;
  _OrderDate.Position := 3;
  _OrderDate.Required := True;
  _OrderDate.DisplaySize := 12;
  _DeliveryTime.Position := 4;
  _DeliveryTime.DisplaySize := 8;
  _Customer.Position := 5;
  _Customer.Required := True;
  _InvoiceTo.Position := 6;
  _ShipTo.Position := 7;
  _Lines.Position := 8;
  _Shipments.Position := 9;
end;
procedure TOrder.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _Number.CheckValid(ErrorList, GetDisplayLabel('Number'));
  _OrderDate.CheckValid(ErrorList, GetDisplayLabel('OrderDate'));
  _DeliveryTime.CheckValid(ErrorList, GetDisplayLabel('DeliveryTime'));
  _Customer.CheckValid(ErrorList, GetDisplayLabel('Customer'));
  _InvoiceTo.CheckValid(ErrorList, GetDisplayLabel('InvoiceTo'));
  _ShipTo.CheckValid(ErrorList, GetDisplayLabel('ShipTo'));
  _Lines.CheckValid(ErrorList, GetDisplayLabel('Lines'));
  _Shipments.CheckValid(ErrorList, GetDisplayLabel('Shipments'));
end;
procedure TOrder.BeforeContentChange( Container: TPersaContainer;
  ChangeType: TPersaContentChangeType; Index: Integer; AObject: TPersaObject);
begin
  inherited;
  if ChangeType = ctRemove then
  begin
    if (Container = _Lines) and (Lines[Index] <> nil) and (Lines[Index].OrderRef=Self) then
    begin
      Lines[Index].OrderRef := nil;
    end;
  end;
end;
procedure TOrder.AfterContentChange(Container: TPersaContainer;
  ChangeType: TPersaContentChangeType; Index: Integer; AObject: TPersaObject);
begin
  inherited;
  if ChangeType = ctAdd then
  begin
    if (Container = _Lines) and (Lines[Index] <> nil) and (Lines[Index].OrderRef=nil) then
    begin
      Lines[Index].OrderRef := Self;
    end;
  end;
end;
function TOrder.AddLines(Lines: TOrderLine): Integer;
begin
  Result := _Lines.Add(Lines);
end;
function TOrder.AddShipments(Shipments: TShipment): Integer;
begin
  Result := _Shipments.Add(Shipments);
end;
procedure TOrder.ClearLines;
begin
  _Lines.Clear;
end;
procedure TOrder.ClearShipments;
begin
  _Shipments.Clear;
end;
procedure TOrder.DeleteLines(Index: Integer);
begin
  _Lines.Delete(Index);
end;
procedure TOrder.DeleteShipments(Index: Integer);
begin
  _Shipments.Delete(Index);
end;
function TOrder.GetNumber: Integer;
begin
  Result := _Number.Value;
end;
function TOrder.GetOrderDate: TDateTime;
begin
  Result := _OrderDate.Value;
end;
function TOrder.GetDeliveryTime: TDateTime;
begin
  Result := _DeliveryTime.Value;
end;
function TOrder.GetCustomer: TCustomer;
begin
  Result := _Customer.Value as TCustomer;
end;
function TOrder.GetInvoiceTo: TCustomer;
begin
  Result := _InvoiceTo.Value as TCustomer;
end;
function TOrder.GetShipTo: TAddress;
begin
  Result := _ShipTo.Value as TAddress;
end;
function TOrder.GetLines(Index: Integer): TOrderLine;
begin
  Result := _Lines[Index] as TOrderLine;
end;
function TOrder.GetLinesCount: Integer;
begin
  Result := _Lines.Count;
end;
function TOrder.GetShipments(Index: Integer): TShipment;
begin
  Result := _Shipments[Index] as TShipment;
end;
function TOrder.GetShipmentsCount: Integer;
begin
  Result := _Shipments.Count;
end;
function TOrder.IndexOfLines(Lines: TOrderLine): Integer;
begin
  Result := _Lines.IndexOf(Lines);
end;
function TOrder.IndexOfShipments(Shipments: TShipment): Integer;
begin
  Result := _Shipments.IndexOf(Shipments);
end;
procedure TOrder.InsertLines(Index: Integer; Lines: TOrderLine);
begin
  _Lines.Insert(Index, Lines);
end;
procedure TOrder.InsertShipments(Index: Integer; Shipments: TShipment);
begin
  _Shipments.Insert(Index, Shipments);
end;
function TOrder.RemoveLines(Value : TOrderLine): Integer;
begin
  Result := _Lines.Remove(Value);
end;
function TOrder.RemoveShipments(Value : TShipment): Integer;
begin
  Result := _Shipments.Remove(Value);
end;
procedure TOrder.SetNumber(Value: Integer);
begin
  _Number.Value := Value;
end;
procedure TOrder.SetOrderDate(Value: TDateTime);
begin
  _OrderDate.Value := Value;
end;
procedure TOrder.SetDeliveryTime(Value: TDateTime);
begin
  _DeliveryTime.Value := Value;
end;
procedure TOrder.SetCustomer(Value: TCustomer);
begin
  _Customer.Value := Value;
end;
procedure TOrder.SetInvoiceTo(Value: TCustomer);
begin
  _InvoiceTo.Value := Value;
end;
procedure TOrder.SetShipTo(Value: TAddress);
begin
  _ShipTo.Value := Value;
end;
procedure TOrder.SetLines(Index: Integer; Value: TOrderLine);
begin
  _Lines[Index] := Value;
end;
{ TShipment }
class function TShipment.GetClassDescription : string;
begin
  Result := SHIPMENT_CLASS_DESCRIPTION;
end;
class function TShipment.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := 90000;
end;
class function TShipment.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := SHIPMENT_ID
  else if SameText(PropertyName, 'Description') then
    Result := SHIPMENT_DESCRIPTION
  else if SameText(PropertyName, 'ShippedAt') then
    Result := SHIPMENT_SHIPPEDAT
  else if SameText(PropertyName, 'Carrier') then
    Result := SHIPMENT_CARRIER;
end;
class function TShipment.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := SHIPMENT_ID_EDIT
  else if SameText(PropertyName, 'Description') then
    Result := SHIPMENT_DESCRIPTION_EDIT
  else if SameText(PropertyName, 'ShippedAt') then
    Result := SHIPMENT_SHIPPEDAT_EDIT
  else if SameText(PropertyName, 'Carrier') then
    Result := SHIPMENT_CARRIER_EDIT;
end;
class function TShipment.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := SHIPMENT_ID_TITLE
  else if SameText(PropertyName, 'Description') then
    Result := SHIPMENT_DESCRIPTION_TITLE
  else if SameText(PropertyName, 'ShippedAt') then
    Result := SHIPMENT_SHIPPEDAT_TITLE
  else if SameText(PropertyName, 'Carrier') then
    Result := SHIPMENT_CARRIER_TITLE;
end;
function TShipment.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'ShippedAt') then
    Result := _ShippedAt
 else if SameText(PropertyName, 'Carrier') then
    Result := _Carrier;
end;
procedure TShipment.BeforeCreateAttributes;
begin
  _ShippedAt := TPzPersaDateTime.Create(self);
  _Carrier := TPzPersaString.Create(self);
  inherited;
end;
procedure TShipment.AfterCreateAttributes;
begin
  inherited;
  _Description.Position := 1;
  _Description.DisplaySize := 200;
  _ShippedAt.Position := 2;
  _ShippedAt.DisplaySize := 16;
  _Carrier.Position := 3;
  _Carrier.DisplaySize := 40;
end;
procedure TShipment.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _ShippedAt.CheckValid(ErrorList, GetDisplayLabel('ShippedAt'));
  _Carrier.CheckValid(ErrorList, GetDisplayLabel('Carrier'));
end;
function TShipment.GetShippedAt: TDateTime;
begin
  Result := _ShippedAt.Value;
end;
function TShipment.GetCarrier: string;
begin
  Result := _Carrier.Value;
end;
procedure TShipment.SetShippedAt(Value: TDateTime);
begin
  _ShippedAt.Value := Value;
end;
procedure TShipment.SetCarrier(const Value: string);
begin
  _Carrier.Value := Value;
end;
{ TOrderLine }
class function TOrderLine.GetClassDescription : string;
begin
  Result := ORDERLINE_CLASS_DESCRIPTION;
end;
class function TOrderLine.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := 100000;
end;
class function TOrderLine.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := ORDERLINE_ID
  else if SameText(PropertyName, 'Description') then
    Result := ORDERLINE_DESCRIPTION
  else if SameText(PropertyName, 'OrderRef') then
    Result := ORDERLINE_ORDERREF
  else if SameText(PropertyName, 'Product') then
    Result := ORDERLINE_PRODUCT
  else if SameText(PropertyName, 'Quantity') then
    Result := ORDERLINE_QUANTITY
  else if SameText(PropertyName, 'UnitPrice') then
    Result := ORDERLINE_UNITPRICE;
end;
class function TOrderLine.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := ORDERLINE_ID_EDIT
  else if SameText(PropertyName, 'Description') then
    Result := ORDERLINE_DESCRIPTION_EDIT
  else if SameText(PropertyName, 'OrderRef') then
    Result := ORDERLINE_ORDERREF_EDIT
  else if SameText(PropertyName, 'Product') then
    Result := ORDERLINE_PRODUCT_EDIT
  else if SameText(PropertyName, 'Quantity') then
    Result := ORDERLINE_QUANTITY_EDIT
  else if SameText(PropertyName, 'UnitPrice') then
    Result := ORDERLINE_UNITPRICE_EDIT;
end;
class function TOrderLine.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := ORDERLINE_ID_TITLE
  else if SameText(PropertyName, 'Description') then
    Result := ORDERLINE_DESCRIPTION_TITLE
  else if SameText(PropertyName, 'OrderRef') then
    Result := ORDERLINE_ORDERREF_TITLE
  else if SameText(PropertyName, 'Product') then
    Result := ORDERLINE_PRODUCT_TITLE
  else if SameText(PropertyName, 'Quantity') then
    Result := ORDERLINE_QUANTITY_TITLE
  else if SameText(PropertyName, 'UnitPrice') then
    Result := ORDERLINE_UNITPRICE_TITLE;
end;
function TOrderLine.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'OrderRef') then
    Result := _OrderRef
 else if SameText(PropertyName, 'Product') then
    Result := _Product
 else if SameText(PropertyName, 'Quantity') then
    Result := _Quantity
 else if SameText(PropertyName, 'UnitPrice') then
    Result := _UnitPrice;
end;
procedure TOrderLine.BeforeCreateAttributes;
begin
  _OrderRef := TPzPersaReference.Create(self);
  _Product := TPzPersaReference.Create(self);
  _Quantity := TPzPersaInteger.Create(self);
  _UnitPrice := TPzPersaCurrency.Create(self);
  inherited;
end;
procedure TOrderLine.AfterCreateAttributes;
begin
  inherited;
  _Description.Position := 1;
  _Description.DisplaySize := 200;
  _OrderRef.Position := 2;
  _Product.Position := 3;
  _Quantity.Position := 4;
  _Quantity.Required := True;
  _Quantity.DisplaySize := 8;
  _UnitPrice.Position := 5;
  _UnitPrice.DisplaySize := 12;
end;
procedure TOrderLine.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _OrderRef.CheckValid(ErrorList, GetDisplayLabel('OrderRef'));
  _Product.CheckValid(ErrorList, GetDisplayLabel('Product'));
  _Quantity.CheckValid(ErrorList, GetDisplayLabel('Quantity'));
  _UnitPrice.CheckValid(ErrorList, GetDisplayLabel('UnitPrice'));
end;
procedure TOrderLine.GetReferenceToMaster(Index: integer;
  out MasterReference : TPzPersaReference; out MasterContainerName : string);
begin
  case Index of
    0 : begin MasterReference := _OrderRef; MasterContainerName := 'Lines' end;
  else begin MasterReference := nil; MasterContainerName := ''; end;
  end;
end;
class function TOrderLine.ReferenceToMasterCount : integer;
begin
  Result := 1;
end;
class procedure TOrderLine.GetReferenceToMasterName(Index: integer; out AClassName: string; out AAttributeName: string);
begin
  case Index of
    0 : begin
      AClassName := 'TCVOrder'; 
      AAttributeName := 'OrderRef'; 
    end;

    else begin
      AClassName := '';
      AAttributeName := '';
    end;
  end;
end;
function TOrderLine.GetOrderRef: TOrder;
begin
  Result := _OrderRef.Value as TOrder;
end;
function TOrderLine.GetProduct: TProduct;
begin
  Result := _Product.Value as TProduct;
end;
function TOrderLine.GetQuantity: Integer;
begin
  Result := _Quantity.Value;
end;
function TOrderLine.GetUnitPrice: Currency;
begin
  Result := _UnitPrice.Value;
end;
procedure TOrderLine.SetOrderRef(Value: TOrder);
begin
  _OrderRef.Value := Value;
end;
procedure TOrderLine.SetProduct(Value: TProduct);
begin
  _Product.Value := Value;
end;
procedure TOrderLine.SetQuantity(Value: Integer);
begin
  _Quantity.Value := Value;
end;
procedure TOrderLine.SetUnitPrice(Value: Currency);
begin
  _UnitPrice.Value := Value;
end;
initialization
  PzPersaPersistence.POClassPrefix := 'CV';
end.
