unit Sales;

//********************************************************************
// Model Unit for PersaObjects classes automatically generated        
// by Tavorin with the component PzUnitMaker.                         
//                                                                    
// NEVER MODIFY THIS UNIT BY HAND!                                    
//********************************************************************

interface

{$I CVFLib.inc}

uses
  SysUtils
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
  TAddress = class;
  TContact = class;
  TCountry = class;
  TCustomer = class;
  TOrder = class;
  TOrderStatus = class;

  TOrderSearch = class;

  TCountry = class(TPzPersaObject)
  {POMETADATA stored 'COUNTRY';
    IsoCode: String(2) stored 'ISO' required; }
    _IsoCode: TPzPersaString;
  private
    function GetIsoCode: string; virtual;
    procedure SetIsoCode(const Value: string); virtual;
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
    class function GetIDSize : integer; override;
    function GetAttribute(const PropertyName : string) : TPersaAttribute; override;
  published
    property IsoCode: string read GetIsoCode write SetIsoCode;
  end;
  TCustomer = class(TPzPersaObject)
  {POMETADATA stored 'CUSTOMER';
    ENG_Description: String(200) stored 'ENG_DX';
    Code: String(10) stored 'CODE' valid 'A..Z' width 10 required primarykey;
    Notes: Memo stored 'NOTES' localized;
    ITA_Notes: Memo stored 'ITA_NOTES';
    Age: Integer stored 'AGE';
    Discount: Float stored 'DISCOUNT' default "0";
    Balance: Currency stored 'BALANCE';
    Active: Boolean stored 'ACTIVE' default "True";
    Born: DateTime stored 'BORN' mask '!99/99/9999;1; ' usenull;
    Contract: Blob stored 'CONTRACT';
    Logo: Graphic stored 'LOGO' width 100;
    Email: String(80) stored 'EMAIL';
    Country: Reference(TSlCountry) stored 'COUNTRY' width 3 foreignkeyfields 'COUNTRY_ID';
    Address: Part(TSlAddress);
    Orders: References(TSlOrder) width 20;
    Invoices: References(TSlOrder) virtual 'ORDERS;INVOICEDCLASS;INVOICEDID';
    Contacts: Parts(TSlContact) stored 'CONTACTS' width 20; }
    _ENG_Description: TPzPersaString;
    _Code: TPzPersaString;
    _Notes: TPzPersaMemo;
    _ITA_Notes: TPzPersaMemo;
    _Age: TPzPersaInteger;
    _Discount: TPzPersaFloat;
    _Balance: TPzPersaCurrency;
    _Active: TPzPersaBoolean;
    _Born: TPzPersaDateTime;
    _Contract: TPzPersaBlob;
    _Logo: TPzPersaGraphic;
    _Email: TPzPersaString;
    _Country: TPzPersaReference;
    _Address: TPzPersaPart;
    _Orders: TPzPersaReferences;
    _Invoices: TPzPersaReferences;
    _Contacts: TPzPersaParts;
  private
    function GetDescription: string; override;
    function GetENG_Description: string; virtual;
    function GetCode: string; virtual;
    function GetNotes: string; virtual;
    function GetITA_Notes: string; virtual;
    function GetAge: Integer; virtual;
    function GetDiscount: Double; virtual;
    function GetBalance: Currency; virtual;
    function GetActive: Boolean; virtual;
    function GetBorn: TDateTime; virtual;
    function GetContract: string; virtual;
    function GetLogo: string; virtual;
    function GetEmail: string; virtual;
    function GetCountry: TCountry; virtual;
    function GetAddress: TAddress; virtual;
    function GetOrders(Index: Integer): TOrder; virtual;
    function GetOrdersCount: Integer;
    function GetInvoices(Index: Integer): TOrder; virtual;
    function GetInvoicesCount: Integer;
    function GetContacts(Index: Integer): TContact; virtual;
    function GetContactsCount: Integer;
    procedure SetDescription(const Value: string); override;
    procedure SetENG_Description(const Value: string); virtual;
    procedure SetCode(const Value: string); virtual;
    procedure SetNotes(const Value: string); virtual;
    procedure SetITA_Notes(const Value: string); virtual;
    procedure SetAge(Value: Integer); virtual;
    procedure SetDiscount(Value: Double); virtual;
    procedure SetActive(Value: Boolean); virtual;
    procedure SetBorn(Value: TDateTime); virtual;
    procedure SetContract(const Value: string); virtual;
    procedure SetLogo(const Value: string); virtual;
    procedure SetEmail(const Value: string); virtual;
    procedure SetCountry(Value: TCountry); virtual;
    procedure SetAddress(Value: TAddress); virtual;
    procedure SetOrders(Index: Integer; Value: TOrder); virtual;
    procedure SetContacts(Index: Integer; Value: TContact); virtual;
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
    class function HasMultiLanguageAttributes : boolean; override;
    class function HasDescriptionLocalized : boolean; override;
    function AddOrders(Orders: TOrder): Integer; virtual;
    function AddInvoices(Invoices: TOrder): Integer; virtual;
    function AddContacts(Contacts: TContact): Integer; virtual;
    procedure ClearOrders; virtual;
    procedure ClearInvoices; virtual;
    procedure ClearContacts; virtual;
    procedure DeleteOrders(Index: Integer); virtual;
    procedure DeleteInvoices(Index: Integer); virtual;
    procedure DeleteContacts(Index: Integer); virtual;
    function IndexOfOrders(Orders: TOrder): Integer;
    function IndexOfInvoices(Invoices: TOrder): Integer;
    function IndexOfContacts(Contacts: TContact): Integer;
    procedure InsertOrders(Index: Integer; Orders: TOrder); virtual;
    procedure InsertInvoices(Index: Integer; Invoices: TOrder); virtual;
    procedure InsertContacts(Index: Integer; Contacts: TContact); virtual;
    function RemoveOrders(Value : TOrder): Integer; virtual;
    function RemoveInvoices(Value : TOrder): Integer; virtual;
    function RemoveContacts(Value : TContact): Integer; virtual;
    property Orders [Index: Integer]: TOrder read GetOrders write SetOrders;
    property OrdersCount: Integer read GetOrdersCount;
    property Invoices [Index: Integer]: TOrder read GetInvoices;
    property InvoicesCount: Integer read GetInvoicesCount;
    property Contacts [Index: Integer]: TContact read GetContacts write SetContacts;
    property ContactsCount: Integer read GetContactsCount;
  published
    property ENG_Description: string read GetENG_Description write SetENG_Description;
    property Code: string read GetCode write SetCode;
    property Notes: string read GetNotes write SetNotes;
    property ITA_Notes: string read GetITA_Notes write SetITA_Notes;
    property Age: Integer read GetAge write SetAge;
    property Discount: Double read GetDiscount write SetDiscount;
    property Balance: Currency read GetBalance;
    property Active: Boolean read GetActive write SetActive;
    property Born: TDateTime read GetBorn write SetBorn;
    property Contract: string read GetContract write SetContract;
    property Logo: string read GetLogo write SetLogo;
    property Email: string read GetEmail write SetEmail;
    property Country: TCountry read GetCountry write SetCountry;
    property Address: TAddress read GetAddress write SetAddress;
  end;
  TAddress = class(TPzPersaObject)
  {POMETADATA Street: String(60); }
    _Street: TPzPersaString;
  private
    function GetStreet: string; virtual;
    procedure SetStreet(const Value: string); virtual;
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
    property Street: string read GetStreet write SetStreet;
  end;
  TContact = class(TPzPersaObject)
  {POMETADATA Phone: String(20);
    Owner: Part(TSlCustomer); }
    _Phone: TPzPersaString;
    _Owner: TPzPersaPart;
  private
    function GetPhone: string; virtual;
    function GetOwner: TCustomer; virtual;
    procedure SetPhone(const Value: string); virtual;
    procedure SetOwner(Value: TCustomer); virtual;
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
    property Phone: string read GetPhone write SetPhone;
    property Owner: TCustomer read GetOwner write SetOwner;
  end;
  TOrder = class(TPzPersaObject)
  {POMETADATA stored 'ORDERS';
    Customer: Reference(TSlCustomer) stored 'CUSTOMER' required;
    DetailDescription: String;
    Total: Currency stored 'TOTAL'; }
    _Customer: TPzPersaReference;
    _DetailDescription: TPzPersaString;
    _Total: TPzPersaCurrency;
  private
    function GetCustomer: TCustomer; virtual;
    function GetDetailDescription: string; override;
    function GetTotal: Currency; virtual;
    procedure SetCustomer(Value: TCustomer); virtual;
    procedure SetTotal(Value: Currency); virtual;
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
    class function GetIDSize : integer; override;
    function GetAttribute(const PropertyName : string) : TPersaAttribute; override;
  published
    property Customer: TCustomer read GetCustomer write SetCustomer;
    property DetailDescription: string read GetDetailDescription;
    property Total: Currency read GetTotal write SetTotal;
  end;
  TOrderStatus = class(TPzPersaObject)
  {POMETADATA stored 'ORDER_STATUS';
    Code: String(1) stored 'CODE'; }
    _Code: TPzPersaString;
  private
    function GetCode: string; virtual;
    procedure SetCode(const Value: string); virtual;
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
    class function isDictionarySystemClass : boolean; override;
    function GetAttribute(const PropertyName : string) : TPersaAttribute; override;
  published
    property Code: string read GetCode write SetCode;
  end;
  TOrderSearch = class(TPzSelectObject)
  {POMETADATA FromDate: DateTime; }
    _FromDate: TPzPersaDateTime;
  private
    function GetFromDate: TDateTime; virtual;
    procedure SetFromDate(Value: TDateTime); virtual;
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
    property FromDate: TDateTime read GetFromDate write SetFromDate;
  end;

implementation

uses
  TypInfo
  , PzMultiLanguage
  , SalesConsts
  ;

{ TCountry }
class function TCountry.GetClassDescription : string;
begin
  Result := COUNTRY_CLASS_DESCRIPTION;
end;
class function TCountry.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := 10000;
end;
class function TCountry.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'IsoCode') then
    Result := COUNTRY_ISOCODE;
end;
class function TCountry.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
;
end;
class function TCountry.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
;
end;
class function TCountry.GetIDSize : integer;
begin
  Result := 3;
end;
function TCountry.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'IsoCode') then
    Result := _IsoCode;
end;
procedure TCountry.BeforeCreateAttributes;
begin
  _IsoCode := TPzPersaString.Create(self);
  inherited;
end;
procedure TCountry.AfterCreateAttributes;
begin
  inherited;
  _IsoCode.Position := 1;
  _IsoCode.Required := True;
  _IsoCode.CharCase := ccUpperCase;
end;
procedure TCountry.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _IsoCode.CheckValid(ErrorList, GetDisplayLabel('IsoCode'));
end;
function TCountry.GetIsoCode: string;
begin
  Result := _IsoCode.Value;
end;
procedure TCountry.SetIsoCode(const Value: string);
begin
  _IsoCode.Value := Value;
end;
{ TCustomer }
class function TCustomer.DetailReferencesCount: integer;
begin
  Result := 1
end;
class function TCustomer.ContainerCount: integer;
begin
  Result := 3;
end;
procedure TCustomer.GetDetailReference(Index: integer;
  out References: TPzPersaReferences; out MasterAttribName: string);
begin
  case Index of
    0 : begin References := _Orders; MasterAttribName := 'Customer' end;
  else References := nil
  end;
end;
function TCustomer.GetDetailContainer(Index: integer) : TPersaContainer;
begin
  case Index of
    0 : Result := _Orders;
    1 : Result := _Invoices;
    2 : Result := _Contacts;
  else Result := nil
  end;
end;
class function TCustomer.GetClassDescription : string;
begin
  Result := CUSTOMER_CLASS_DESCRIPTION;
end;
class function TCustomer.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := inherited GetPropHelpContext(PropertyName);
  if PropertyName = '' then 
    Result := 20000
  else if SameText(PropertyName, 'Code') then
    Result := 20001;
end;
class function TCustomer.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'Description') then
    Result := CUSTOMER_DESCRIPTION
  else if SameText(PropertyName, 'ENG_Description') then
    Result := CUSTOMER_ENG_DESCRIPTION
  else if SameText(PropertyName, 'Code') then
    Result := CUSTOMER_CODE
  else if SameText(PropertyName, 'Notes') then
    Result := CUSTOMER_NOTES
  else if SameText(PropertyName, 'ITA_Notes') then
    Result := CUSTOMER_ITA_NOTES
  else if SameText(PropertyName, 'Discount') then
    Result := CUSTOMER_DISCOUNT
  else if SameText(PropertyName, 'Invoices') then
    Result := CUSTOMER_INVOICES;
end;
class function TCustomer.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
  if SameText(PropertyName, 'Code') then
    Result := CUSTOMER_CODE_EDIT;
end;
class function TCustomer.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
  if SameText(PropertyName, 'Notes') then
    Result := CUSTOMER_NOTES_TITLE
  else if SameText(PropertyName, 'Email') then
    Result := CUSTOMER_EMAIL_TITLE;
end;
function TCustomer.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'ENG_Description') then
    Result := _ENG_Description
 else if SameText(PropertyName, 'Code') then
    Result := _Code
 else if SameText(PropertyName, 'Notes') then
    Result := _Notes
 else if SameText(PropertyName, 'ITA_Notes') then
    Result := _ITA_Notes
 else if SameText(PropertyName, 'Age') then
    Result := _Age
 else if SameText(PropertyName, 'Discount') then
    Result := _Discount
 else if SameText(PropertyName, 'Balance') then
    Result := _Balance
 else if SameText(PropertyName, 'Active') then
    Result := _Active
 else if SameText(PropertyName, 'Born') then
    Result := _Born
 else if SameText(PropertyName, 'Contract') then
    Result := _Contract
 else if SameText(PropertyName, 'Logo') then
    Result := _Logo
 else if SameText(PropertyName, 'Email') then
    Result := _Email
 else if SameText(PropertyName, 'Country') then
    Result := _Country
 else if SameText(PropertyName, 'Address') then
    Result := _Address
 else if SameText(PropertyName, 'Orders') then
    Result := _Orders
 else if SameText(PropertyName, 'Invoices') then
    Result := _Invoices
 else if SameText(PropertyName, 'Contacts') then
    Result := _Contacts;
end;
class function TCustomer.HasMultiLanguageAttributes : boolean;
begin
  Result := True;
end;
class function TCustomer.HasDescriptionLocalized : boolean;
begin
  Result := True;
end;
procedure TCustomer.BeforeCreateAttributes;
begin
  _ENG_Description := TPzPersaString.Create(self);
  _Code := TPzPersaString.Create(self);
  _Notes := TPzPersaMemo.Create(self);
  _ITA_Notes := TPzPersaMemo.Create(self);
  _Age := TPzPersaInteger.Create(self);
  _Discount := TPzPersaFloat.Create(self);
  _Balance := TPzPersaCurrency.Create(self);
  _Active := TPzPersaBoolean.Create(self);
  _Born := TPzPersaDateTime.Create(self);
  _Contract := TPzPersaBlob.Create(self);
  _Logo := TPzPersaGraphic.Create(self);
  _Email := TPzPersaString.Create(self);
  _Country := TPzPersaReference.Create(self);
  _Address := TPzPersaPart.Create(self);
  _Orders := TPzPersaReferences.Create(self);
  _Invoices := TPzPersaReferences.Create(self);
  _Contacts := TPzPersaParts.Create(self);
  inherited;
end;
procedure TCustomer.BeforeDispose;
begin
  inherited;
  DisposeReferences(_Orders);
end;
procedure TCustomer.AfterAssign;
begin
  inherited;
  _Orders.Clear;
  _Contacts.Clear;
end;
procedure TCustomer.AfterCreateAttributes;
begin
  inherited;
  _Description.Position := 0;
  _Description.IsMultiLanguage := True;
  _ENG_Description.Position := 1;
  _ENG_Description.Visible := False;
  _ENG_Description.IsTranslation := True;
  _ENG_Description.OwnerMultiLangAttr := _Description;
  _Description.MultiLangTrxAttributes[mlEnglish] := _ENG_Description;
  _Code.Position := 2;
  _Code.Required := True;
  _Code.DisplaySize := 10;
  _Notes.Position := 3;
  _Notes.IsMultiLanguage := True;
  _ITA_Notes.Position := 4;
  _ITA_Notes.Visible := False;
  _ITA_Notes.IsTranslation := True;
  _ITA_Notes.OwnerMultiLangAttr := _Notes;
  _Notes.MultiLangTrxAttributes[mlItalian] := _ITA_Notes;
  _Age.Position := 5;
  _Age.MinValue := 18;
  _Age.MaxValue := 120;
  _Discount.Position := 6;
  _Discount.MinValue := 0.5;
  _Discount.MaxValue := 99.75;
  _Balance.Position := 7;
  _Balance.ReadOnly := True;
  _Active.Position := 8;
  _Born.Position := 9;
  _Contract.Position := 10;
  _Logo.Position := 11;
  _Logo.DisplaySize := 100;
  _Email.Position := 12;
  _Email.CharCase := ccLowerCase;
  _Country.Position := 13;
  _Country.DisplaySize := 3;
  _Address.Position := 14;
  _Orders.Position := 15;
  _Invoices.Position := 16;
  _Contacts.Position := 17;
end;
procedure TCustomer.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _Code.CheckValid(ErrorList, GetDisplayLabel('Code'));
  _Notes.CheckValid(ErrorList, GetDisplayLabel('Notes'));
  _Age.CheckValid(ErrorList, GetDisplayLabel('Age'));
  _Discount.CheckValid(ErrorList, GetDisplayLabel('Discount'));
  _Balance.CheckValid(ErrorList, GetDisplayLabel('Balance'));
  _Active.CheckValid(ErrorList, GetDisplayLabel('Active'));
  _Born.CheckValid(ErrorList, GetDisplayLabel('Born'));
  _Contract.CheckValid(ErrorList, GetDisplayLabel('Contract'));
  _Logo.CheckValid(ErrorList, GetDisplayLabel('Logo'));
  _Email.CheckValid(ErrorList, GetDisplayLabel('Email'));
  _Country.CheckValid(ErrorList, GetDisplayLabel('Country'));
  _Address.CheckValid(ErrorList, GetDisplayLabel('Address'));
  _Orders.CheckValid(ErrorList, GetDisplayLabel('Orders'));
  _Invoices.CheckValid(ErrorList, GetDisplayLabel('Invoices'));
  _Contacts.CheckValid(ErrorList, GetDisplayLabel('Contacts'));
end;
procedure TCustomer.BeforeContentChange( Container: TPersaContainer;
  ChangeType: TPersaContentChangeType; Index: Integer; AObject: TPersaObject);
begin
  inherited;
  if ChangeType = ctRemove then
  begin
    if (Container = _Orders) and (Orders[Index] <> nil) and (Orders[Index].Customer=Self) then
    begin
      Orders[Index].Customer := nil;
    end;
    if (Container = _Contacts) and (Contacts[Index] <> nil) and (Contacts[Index].Owner=Self) then
    begin
      Contacts[Index].Owner := nil;
    end;
  end;
end;
procedure TCustomer.AfterContentChange(Container: TPersaContainer;
  ChangeType: TPersaContentChangeType; Index: Integer; AObject: TPersaObject);
begin
  inherited;
  if ChangeType = ctAdd then
  begin
    if (Container = _Orders) and (Orders[Index] <> nil) and (Orders[Index].Customer=nil) then
    begin
      Orders[Index].Customer := Self;
    end;
    if (Container = _Contacts) and (Contacts[Index] <> nil) and (Contacts[Index].Owner=nil) then
    begin
      Contacts[Index].Owner := Self;
    end;
  end;
end;
function TCustomer.AddOrders(Orders: TOrder): Integer;
begin
  Result := _Orders.Add(Orders);
end;
function TCustomer.AddInvoices(Invoices: TOrder): Integer;
begin
  Result := _Invoices.Add(Invoices);
end;
function TCustomer.AddContacts(Contacts: TContact): Integer;
begin
  Result := _Contacts.Add(Contacts);
end;
procedure TCustomer.ClearOrders;
begin
  _Orders.Clear;
end;
procedure TCustomer.ClearInvoices;
begin
  _Invoices.Clear;
end;
procedure TCustomer.ClearContacts;
begin
  _Contacts.Clear;
end;
procedure TCustomer.DeleteOrders(Index: Integer);
begin
  _Orders.Delete(Index);
end;
procedure TCustomer.DeleteInvoices(Index: Integer);
begin
  _Invoices.Delete(Index);
end;
procedure TCustomer.DeleteContacts(Index: Integer);
begin
  _Contacts.Delete(Index);
end;
function TCustomer.GetDescription: string;
begin
  if POAppLanguage <> PODbLanguage then
  begin
    Result := GetStrProp(self, AAppLanguageID[POAppLanguage]+'_Description');
    if Result = '' then Result := Format('[%s]',[inherited GetDescription]);
    if Result = '[]' then Result := '';
  end
  else begin
    Result := inherited GetDescription;
  end;
end;
function TCustomer.GetENG_Description: string;
begin
  Result := _ENG_Description.Value;
end;
function TCustomer.GetCode: string;
begin
  Result := _Code.Value;
end;
function TCustomer.GetNotes: string;
begin
  if POAppLanguage <> PODbLanguage then
  begin
    Result := GetStrProp(self, AAppLanguageID[POAppLanguage]+'_Notes');
  end
  else begin
    Result := _Notes.Value;
  end;
end;
function TCustomer.GetITA_Notes: string;
begin
  Result := _ITA_Notes.Value;
end;
function TCustomer.GetAge: Integer;
begin
  Result := _Age.Value;
end;
function TCustomer.GetDiscount: Double;
begin
  Result := _Discount.Value;
end;
function TCustomer.GetBalance: Currency;
begin
  Result := _Balance.Value;
end;
function TCustomer.GetActive: Boolean;
begin
  Result := _Active.Value;
end;
function TCustomer.GetBorn: TDateTime;
begin
  Result := _Born.Value;
end;
function TCustomer.GetContract: string;
begin
  Result := _Contract.Value;
end;
function TCustomer.GetLogo: string;
begin
  Result := _Logo.Value;
end;
function TCustomer.GetEmail: string;
begin
  Result := _Email.Value;
end;
function TCustomer.GetCountry: TCountry;
begin
  Result := _Country.Value as TCountry;
end;
function TCustomer.GetAddress: TAddress;
begin
  Result := _Address.Value as TAddress;
end;
function TCustomer.GetOrders(Index: Integer): TOrder;
begin
  Result := _Orders[Index] as TOrder;
end;
function TCustomer.GetOrdersCount: Integer;
begin
  Result := _Orders.Count;
end;
function TCustomer.GetInvoices(Index: Integer): TOrder;
begin
  Result := _Invoices[Index] as TOrder;
end;
function TCustomer.GetInvoicesCount: Integer;
begin
  Result := _Invoices.Count;
end;
function TCustomer.GetContacts(Index: Integer): TContact;
begin
  Result := _Contacts[Index] as TContact;
end;
function TCustomer.GetContactsCount: Integer;
begin
  Result := _Contacts.Count;
end;
function TCustomer.IndexOfOrders(Orders: TOrder): Integer;
begin
  Result := _Orders.IndexOf(Orders);
end;
function TCustomer.IndexOfInvoices(Invoices: TOrder): Integer;
begin
  Result := _Invoices.IndexOf(Invoices);
end;
function TCustomer.IndexOfContacts(Contacts: TContact): Integer;
begin
  Result := _Contacts.IndexOf(Contacts);
end;
procedure TCustomer.InsertOrders(Index: Integer; Orders: TOrder);
begin
  _Orders.Insert(Index, Orders);
end;
procedure TCustomer.InsertInvoices(Index: Integer; Invoices: TOrder);
begin
  _Invoices.Insert(Index, Invoices);
end;
procedure TCustomer.InsertContacts(Index: Integer; Contacts: TContact);
begin
  _Contacts.Insert(Index, Contacts);
end;
function TCustomer.RemoveOrders(Value : TOrder): Integer;
begin
  Result := _Orders.Remove(Value);
end;
function TCustomer.RemoveInvoices(Value : TOrder): Integer;
begin
  Result := _Invoices.Remove(Value);
end;
function TCustomer.RemoveContacts(Value : TContact): Integer;
begin
  Result := _Contacts.Remove(Value);
end;
procedure TCustomer.SetDescription(const Value: string);
begin
  if (POAppLanguage = PODbLanguage) then
    inherited
  else if _Description.Required and (_Description.Value = '') then
    inherited SetDescription(Format('[%s]',[Value]));
  SetStrProp(self, AAppLanguageID[POAppLanguage]+'_Description', Value);
end;
procedure TCustomer.SetENG_Description(const Value: string);
begin
  _ENG_Description.Value := Value;
  if (PODbLanguage = mlEnglish) and (_Description.Value <> Value) then
    _Description.Value := Value;
end;
procedure TCustomer.SetCode(const Value: string);
begin
  _Code.Value := Value;
end;
procedure TCustomer.SetNotes(const Value: string);
begin
  if (POAppLanguage = PODbLanguage) then
    _Notes.Value := Value
  else if _Notes.Required and (_Notes.Value = '') then
    _Notes.Value := Format('[%s]',[Value]);
  SetStrProp(self, AAppLanguageID[POAppLanguage]+'_Notes', Value);
end;
procedure TCustomer.SetITA_Notes(const Value: string);
begin
  _ITA_Notes.Value := Value;
  if (PODbLanguage = mlItalian) and (_Notes.Value <> Value) then
    _Notes.Value := Value;
end;
procedure TCustomer.SetAge(Value: Integer);
begin
  _Age.Value := Value;
end;
procedure TCustomer.SetDiscount(Value: Double);
begin
  _Discount.Value := Value;
end;
procedure TCustomer.SetActive(Value: Boolean);
begin
  _Active.Value := Value;
end;
procedure TCustomer.SetBorn(Value: TDateTime);
begin
  _Born.Value := Value;
end;
procedure TCustomer.SetContract(const Value: string);
begin
  _Contract.Value := Value;
end;
procedure TCustomer.SetLogo(const Value: string);
begin
  _Logo.Value := Value;
end;
procedure TCustomer.SetEmail(const Value: string);
begin
  _Email.Value := Value;
end;
procedure TCustomer.SetCountry(Value: TCountry);
begin
  _Country.Value := Value;
end;
procedure TCustomer.SetAddress(Value: TAddress);
begin
  _Address.Value := Value;
end;
procedure TCustomer.SetOrders(Index: Integer; Value: TOrder);
begin
  _Orders[Index] := Value;
end;
procedure TCustomer.SetContacts(Index: Integer; Value: TContact);
begin
  _Contacts[Index] := Value;
end;
{ TAddress }
class function TAddress.GetClassDescription : string;
begin
  Result := ADDRESS_CLASS_DESCRIPTION;
end;
class function TAddress.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := 0;
end;
class function TAddress.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
;
end;
class function TAddress.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
;
end;
class function TAddress.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
;
end;
function TAddress.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'Street') then
    Result := _Street;
end;
procedure TAddress.BeforeCreateAttributes;
begin
  _Street := TPzPersaString.Create(self);
  inherited;
end;
procedure TAddress.AfterCreateAttributes;
begin
  inherited;
  _Street.Position := 0;
end;
procedure TAddress.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _Street.CheckValid(ErrorList, GetDisplayLabel('Street'));
end;
function TAddress.GetStreet: string;
begin
  Result := _Street.Value;
end;
procedure TAddress.SetStreet(const Value: string);
begin
  _Street.Value := Value;
end;
{ TContact }
class function TContact.GetClassDescription : string;
begin
  Result := CONTACT_CLASS_DESCRIPTION;
end;
class function TContact.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := 0;
end;
class function TContact.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
;
end;
class function TContact.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
;
end;
class function TContact.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
;
end;
function TContact.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'Phone') then
    Result := _Phone
 else if SameText(PropertyName, 'Owner') then
    Result := _Owner;
end;
procedure TContact.BeforeCreateAttributes;
begin
  _Phone := TPzPersaString.Create(self);
  _Owner := TPzPersaPart.Create(self);
  inherited;
end;
procedure TContact.AfterCreateAttributes;
begin
  inherited;
  _Phone.Position := 0;
  _Owner.Position := 1;
end;
procedure TContact.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _Phone.CheckValid(ErrorList, GetDisplayLabel('Phone'));
  _Owner.CheckValid(ErrorList, GetDisplayLabel('Owner'));
end;
function TContact.GetPhone: string;
begin
  Result := _Phone.Value;
end;
function TContact.GetOwner: TCustomer;
begin
  Result := _Owner.Value as TCustomer;
end;
procedure TContact.SetPhone(const Value: string);
begin
  _Phone.Value := Value;
end;
procedure TContact.SetOwner(Value: TCustomer);
begin
  _Owner.Value := Value;
end;
{ TOrder }
class function TOrder.GetClassDescription : string;
begin
  Result := ORDER_CLASS_DESCRIPTION;
end;
class function TOrder.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := 0;
end;
class function TOrder.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'Customer') then
    Result := ORDER_CUSTOMER;
end;
class function TOrder.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
;
end;
class function TOrder.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
;
end;
class function TOrder.GetIDSize : integer;
begin
  Result := 36;
end;
function TOrder.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'Customer') then
    Result := _Customer
 else if SameText(PropertyName, 'DetailDescription') then
    Result := _DetailDescription
 else if SameText(PropertyName, 'Total') then
    Result := _Total;
end;
procedure TOrder.BeforeCreateAttributes;
begin
  _Customer := TPzPersaReference.Create(self);
  _DetailDescription := TPzPersaString.Create(self);
  _Total := TPzPersaCurrency.Create(self);
  inherited;
end;
procedure TOrder.AfterCreateAttributes;
begin
  inherited;
  _Customer.Position := 1;
  _Customer.Required := True;
  _DetailDescription.Position := 2;
  _Total.Position := 3;
  _Total.MinValue := -1000.13;
  _Total.MaxValue := 1000000;
end;
procedure TOrder.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _Customer.CheckValid(ErrorList, GetDisplayLabel('Customer'));
  _DetailDescription.CheckValid(ErrorList, GetDisplayLabel('DetailDescription'));
  _Total.CheckValid(ErrorList, GetDisplayLabel('Total'));
end;
procedure TOrder.GetReferenceToMaster(Index: integer;
  out MasterReference : TPzPersaReference; out MasterContainerName : string);
begin
  case Index of
    0 : begin MasterReference := _Customer; MasterContainerName := 'Orders' end;
  else begin MasterReference := nil; MasterContainerName := ''; end;
  end;
end;
class function TOrder.ReferenceToMasterCount : integer;
begin
  Result := 1;
end;
class procedure TOrder.GetReferenceToMasterName(Index: integer; out AClassName: string; out AAttributeName: string);
begin
  case Index of
    0 : begin
      AClassName := 'TSlCustomer'; 
      AAttributeName := 'Customer'; 
    end;

    else begin
      AClassName := '';
      AAttributeName := '';
    end;
  end;
end;
function TOrder.GetCustomer: TCustomer;
begin
  Result := _Customer.Value as TCustomer;
end;
function TOrder.GetDetailDescription: string;
begin
  Result := _DetailDescription.Value;
  if Result = '' then
    Result := Id;
end;
function TOrder.GetTotal: Currency;
begin
  Result := _Total.Value;
end;
procedure TOrder.SetCustomer(Value: TCustomer);
begin
  _Customer.Value := Value;
end;
procedure TOrder.SetTotal(Value: Currency);
begin
  _Total.Value := Value;
end;
{ TOrderStatus }
class function TOrderStatus.GetClassDescription : string;
begin
  Result := ORDERSTATUS_CLASS_DESCRIPTION;
end;
class function TOrderStatus.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := 0;
end;
class function TOrderStatus.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
;
end;
class function TOrderStatus.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
;
end;
class function TOrderStatus.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
;
end;
class function TOrderStatus.isDictionarySystemClass : boolean;
begin
  Result := True;
end;
function TOrderStatus.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'Code') then
    Result := _Code;
end;
procedure TOrderStatus.BeforeCreateAttributes;
begin
  _Code := TPzPersaString.Create(self);
  inherited;
end;
procedure TOrderStatus.AfterCreateAttributes;
begin
  inherited;
  _Code.Position := 0;
end;
procedure TOrderStatus.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _Code.CheckValid(ErrorList, GetDisplayLabel('Code'));
end;
function TOrderStatus.GetCode: string;
begin
  Result := _Code.Value;
end;
procedure TOrderStatus.SetCode(const Value: string);
begin
  _Code.Value := Value;
end;
{ TOrderSearch }
class function TOrderSearch.GetClassDescription : string;
begin
  Result := ORDERSEARCH_CLASS_DESCRIPTION;
end;
class function TOrderSearch.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := 0;
end;
class function TOrderSearch.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'FromDate') then
    Result := ORDERSEARCH_FROMDATE;
end;
class function TOrderSearch.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
;
end;
class function TOrderSearch.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
;
end;
function TOrderSearch.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'FromDate') then
    Result := _FromDate;
end;
procedure TOrderSearch.BeforeCreateAttributes;
begin
  _FromDate := TPzPersaDateTime.Create(self);
  inherited;
end;
procedure TOrderSearch.AfterCreateAttributes;
begin
  inherited;
  _FromDate.Position := 0;
end;
procedure TOrderSearch.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _FromDate.CheckValid(ErrorList, GetDisplayLabel('FromDate'));
end;
function TOrderSearch.GetFromDate: TDateTime;
begin
  Result := _FromDate.Value;
end;
procedure TOrderSearch.SetFromDate(Value: TDateTime);
begin
  _FromDate.Value := Value;
end;
initialization
  PersaRegisterClasses([
    TAddress,
    TContact,
    TCountry,
    TCustomer,
    TOrder,
    TOrderStatus
  ]);
  PzPersaPersistence.POClassPrefix := 'Sl';
end.
