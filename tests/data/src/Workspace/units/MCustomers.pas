unit MCustomers;

//********************************************************************
// Unit di Modello delle classi PersaObject generata automaticamente  
// da Tavorin con l'uso del componente PzUnitMaker.                  
//                                                                    
// NON MODIFICARE MAI MANUALMENTE QUESTA UNIT!                        
//********************************************************************

interface

{$I CVFLib.inc}

uses
  PersaPersistence
  , PersaTypes
  , PersaClasses
  , PzClasses
  , Classes
  , PzPersaPersistence
  , PzPersaAttributes
  ;

type
  TCountry = class;
  TAddress = class;
  TAppUser = class;
  TCustomer = class;

  TCountry = class(TPzPersaObject)
  {POMETADATA stored 'COUNTRY';
    Code: String(2) stored 'CODE' width 2 required;
    CountryName: String(60) stored 'COUNTRYNAME' width 60 localized description;
    ITA_CountryName: String(60) stored 'ITA_COUNTRYNAME' width 60 description;
    ENG_CountryName: String(60) stored 'ENG_COUNTRYNAME' width 60 description; }
    _Code: TPzPersaString;
    _CountryName: TPzPersaString;
    _ITA_CountryName: TPzPersaString;
    _ENG_CountryName: TPzPersaString;
  private
    function GetCode: string; virtual;
    function GetCountryName: string; virtual;
    function GetITA_CountryName: string; virtual;
    function GetENG_CountryName: string; virtual;
    procedure SetCode(const Value: string); virtual;
    procedure SetCountryName(const Value: string); virtual;
    procedure SetITA_CountryName(const Value: string); virtual;
    procedure SetENG_CountryName(const Value: string); virtual;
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
    class function HasMultiLanguageAttributes : boolean; override;
  published
    property Code: string read GetCode write SetCode;
    property CountryName: string read GetCountryName write SetCountryName;
    property ITA_CountryName: string read GetITA_CountryName write SetITA_CountryName;
    property ENG_CountryName: string read GetENG_CountryName write SetENG_CountryName;
  end;
  TAddress = class(TPzPersaObject)
  {POMETADATA Street: String(80) width 80;
    City: String(50) width 50;
    Zip: String(10) width 10;
    Country: Reference(TCVCountry); }
    _Street: TPzPersaString;
    _City: TPzPersaString;
    _Zip: TPzPersaString;
    _Country: TPzPersaReference;
  private
    function GetStreet: string; virtual;
    function GetCity: string; virtual;
    function GetZip: string; virtual;
    function GetCountry: TCountry; virtual;
    procedure SetStreet(const Value: string); virtual;
    procedure SetCity(const Value: string); virtual;
    procedure SetZip(const Value: string); virtual;
    procedure SetCountry(Value: TCountry); virtual;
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
    property City: string read GetCity write SetCity;
    property Zip: string read GetZip write SetZip;
    property Country: TCountry read GetCountry write SetCountry;
  end;
  TAppUser = class(TPzPersaObject)
  {POMETADATA stored 'APPUSER';
    Login: String(30) stored 'LOGIN' width 30 required;
    LastLogin: DateTime stored 'LASTLOGIN' mask '!99/99/9999 99:99;1; ' width 16 usenull; }
    _Login: TPzPersaString;
    _LastLogin: TPzPersaDateTime;
  private
    function GetLogin: string; virtual;
    function GetLastLogin: TDateTime; virtual;
    procedure SetLogin(const Value: string); virtual;
    procedure SetLastLogin(Value: TDateTime); virtual;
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
    property Login: string read GetLogin write SetLogin;
    property LastLogin: TDateTime read GetLastLogin write SetLastLogin;
  end;
  TCustomer = class(TPzPersaObject)
  {POMETADATA stored 'CUSTOMER';
    Code: String(10) stored 'CODE' width 10 required;
    CompanyName: String(80) stored 'COMPANYNAME' width 80 required;
    Email: String(120) stored 'EMAIL' width 120;
    Address: Part(TCVAddress) stored 'ADDRESS';
    Logo: String(100) stored 'LOGO' width 100;
    Notes: Memo stored 'NOTES' localized;
    ITA_Notes: Memo stored 'ITA_NOTES';
    ENG_Notes: Memo stored 'ENG_NOTES';
    Agent: Reference(TCVAppUser) stored 'AGENT'; }
    _Code: TPzPersaString;
    _CompanyName: TPzPersaString;
    _Email: TPzPersaString;
    _Address: TPzPersaPart;
    _Logo: TPzPersaString;
    _Notes: TPzPersaMemo;
    _ITA_Notes: TPzPersaMemo;
    _ENG_Notes: TPzPersaMemo;
    _Agent: TPzPersaReference;
  private
    function GetCode: string; virtual;
    function GetCompanyName: string; virtual;
    function GetEmail: string; virtual;
    function GetAddress: TAddress; virtual;
    function GetLogo: string; virtual;
    function GetNotes: string; virtual;
    function GetITA_Notes: string; virtual;
    function GetENG_Notes: string; virtual;
    function GetAgent: TAppUser; virtual;
    procedure SetCode(const Value: string); virtual;
    procedure SetCompanyName(const Value: string); virtual;
    procedure SetEmail(const Value: string); virtual;
    procedure SetAddress(Value: TAddress); virtual;
    procedure SetLogo(const Value: string); virtual;
    procedure SetNotes(const Value: string); virtual;
    procedure SetITA_Notes(const Value: string); virtual;
    procedure SetENG_Notes(const Value: string); virtual;
    procedure SetAgent(Value: TAppUser); virtual;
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
    class function HasMultiLanguageAttributes : boolean; override;
  published
    property Code: string read GetCode write SetCode;
    property CompanyName: string read GetCompanyName write SetCompanyName;
    property Email: string read GetEmail write SetEmail;
    property Address: TAddress read GetAddress write SetAddress;
    property Logo: string read GetLogo write SetLogo;
    property Notes: string read GetNotes write SetNotes;
    property ITA_Notes: string read GetITA_Notes write SetITA_Notes;
    property ENG_Notes: string read GetENG_Notes write SetENG_Notes;
    property Agent: TAppUser read GetAgent write SetAgent;
  end;

implementation

uses
  SysUtils
  , TypInfo
  , PzMultiLanguage
  , MCustomersConsts
  ;

{ TCountry }
class function TCountry.GetClassDescription : string;
begin
  Result := COUNTRY_CLASS_DESCRIPTION;
end;
class function TCountry.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := 20000;
end;
class function TCountry.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := COUNTRY_ID
  else if SameText(PropertyName, 'Description') then
    Result := COUNTRY_DESCRIPTION
  else if SameText(PropertyName, 'Code') then
    Result := COUNTRY_CODE
  else if SameText(PropertyName, 'CountryName') then
    Result := COUNTRY_COUNTRYNAME
  else if SameText(PropertyName, 'ITA_CountryName') then
    Result := COUNTRY_ITA_COUNTRYNAME
  else if SameText(PropertyName, 'ENG_CountryName') then
    Result := COUNTRY_ENG_COUNTRYNAME;
end;
class function TCountry.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := COUNTRY_ID_EDIT
  else if SameText(PropertyName, 'Description') then
    Result := COUNTRY_DESCRIPTION_EDIT
  else if SameText(PropertyName, 'Code') then
    Result := COUNTRY_CODE_EDIT
  else if SameText(PropertyName, 'CountryName') then
    Result := COUNTRY_COUNTRYNAME_EDIT
  else if SameText(PropertyName, 'ITA_CountryName') then
    Result := COUNTRY_ITA_COUNTRYNAME_EDIT
  else if SameText(PropertyName, 'ENG_CountryName') then
    Result := COUNTRY_ENG_COUNTRYNAME_EDIT;
end;
class function TCountry.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := COUNTRY_ID_TITLE
  else if SameText(PropertyName, 'Description') then
    Result := COUNTRY_DESCRIPTION_TITLE
  else if SameText(PropertyName, 'Code') then
    Result := COUNTRY_CODE_TITLE
  else if SameText(PropertyName, 'CountryName') then
    Result := COUNTRY_COUNTRYNAME_TITLE
  else if SameText(PropertyName, 'ITA_CountryName') then
    Result := COUNTRY_ITA_COUNTRYNAME_TITLE
  else if SameText(PropertyName, 'ENG_CountryName') then
    Result := COUNTRY_ENG_COUNTRYNAME_TITLE;
end;
function TCountry.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'Code') then
    Result := _Code
 else if SameText(PropertyName, 'CountryName') then
    Result := _CountryName
 else if SameText(PropertyName, 'ITA_CountryName') then
    Result := _ITA_CountryName
 else if SameText(PropertyName, 'ENG_CountryName') then
    Result := _ENG_CountryName;
end;
class function TCountry.HasMultiLanguageAttributes : boolean;
begin
  Result := True;
end;
procedure TCountry.BeforeCreateAttributes;
begin
  _Code := TPzPersaString.Create(self);
  _CountryName := TPzPersaString.Create(self);
  _ITA_CountryName := TPzPersaString.Create(self);
  _ENG_CountryName := TPzPersaString.Create(self);
  inherited;
end;
procedure TCountry.AfterCreateAttributes;
begin
  inherited;
  _Description.Position := 1;
  _Description.DisplaySize := 200;
  _Code.Position := 2;
  _Code.Required := True;
  _Code.DisplaySize := 2;
  _CountryName.Position := 3;
  _CountryName.DisplaySize := 60;
  _CountryName.IsMultiLanguage := True;
  _ITA_CountryName.Position := 4;
  _ITA_CountryName.DisplaySize := 60;
  _ITA_CountryName.Visible := False;
  _ITA_CountryName.IsTranslation := True;
  _ITA_CountryName.OwnerMultiLangAttr := _CountryName;
  _CountryName.MultiLangTrxAttributes[mlItalian] := _ITA_CountryName;
  _ENG_CountryName.Position := 5;
  _ENG_CountryName.DisplaySize := 60;
  _ENG_CountryName.Visible := False;
  _ENG_CountryName.IsTranslation := True;
  _ENG_CountryName.OwnerMultiLangAttr := _CountryName;
  _CountryName.MultiLangTrxAttributes[mlEnglish] := _ENG_CountryName;
end;
procedure TCountry.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _Code.CheckValid(ErrorList, GetDisplayLabel('Code'));
  _CountryName.CheckValid(ErrorList, GetDisplayLabel('CountryName'));
end;
function TCountry.GetCode: string;
begin
  Result := _Code.Value;
end;
function TCountry.GetCountryName: string;
begin
  if POAppLanguage <> PODbLanguage then
  begin
    Result := GetStrProp(self, AAppLanguageID[POAppLanguage]+'_CountryName');
    if Result = '' then Result := Format('[%s]',[_CountryName.Value]);
    if Result = '[]' then Result := '';
  end
  else begin
    Result := _CountryName.Value;
  end;
end;
function TCountry.GetITA_CountryName: string;
begin
  Result := _ITA_CountryName.Value;
end;
function TCountry.GetENG_CountryName: string;
begin
  Result := _ENG_CountryName.Value;
end;
procedure TCountry.SetCode(const Value: string);
begin
  _Code.Value := Value;
end;
procedure TCountry.SetCountryName(const Value: string);
begin
  if (POAppLanguage = PODbLanguage) then
    _CountryName.Value := Value
  else if _CountryName.Required and (_CountryName.Value = '') then
    _CountryName.Value := Format('[%s]',[Value]);
  SetStrProp(self, AAppLanguageID[POAppLanguage]+'_CountryName', Value);
end;
procedure TCountry.SetITA_CountryName(const Value: string);
begin
  _ITA_CountryName.Value := Value;
  if (PODbLanguage = mlItalian) and (_CountryName.Value <> Value) then
    _CountryName.Value := Value;
end;
procedure TCountry.SetENG_CountryName(const Value: string);
begin
  _ENG_CountryName.Value := Value;
  if (PODbLanguage = mlEnglish) and (_CountryName.Value <> Value) then
    _CountryName.Value := Value;
end;
{ TAddress }
class function TAddress.GetClassDescription : string;
begin
  Result := ADDRESS_CLASS_DESCRIPTION;
end;
class function TAddress.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := 30000;
end;
class function TAddress.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := ADDRESS_ID
  else if SameText(PropertyName, 'Description') then
    Result := ADDRESS_DESCRIPTION
  else if SameText(PropertyName, 'Street') then
    Result := ADDRESS_STREET
  else if SameText(PropertyName, 'City') then
    Result := ADDRESS_CITY
  else if SameText(PropertyName, 'Zip') then
    Result := ADDRESS_ZIP
  else if SameText(PropertyName, 'Country') then
    Result := ADDRESS_COUNTRY;
end;
class function TAddress.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := ADDRESS_ID_EDIT
  else if SameText(PropertyName, 'Description') then
    Result := ADDRESS_DESCRIPTION_EDIT
  else if SameText(PropertyName, 'Street') then
    Result := ADDRESS_STREET_EDIT
  else if SameText(PropertyName, 'City') then
    Result := ADDRESS_CITY_EDIT
  else if SameText(PropertyName, 'Zip') then
    Result := ADDRESS_ZIP_EDIT
  else if SameText(PropertyName, 'Country') then
    Result := ADDRESS_COUNTRY_EDIT;
end;
class function TAddress.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := ADDRESS_ID_TITLE
  else if SameText(PropertyName, 'Description') then
    Result := ADDRESS_DESCRIPTION_TITLE
  else if SameText(PropertyName, 'Street') then
    Result := ADDRESS_STREET_TITLE
  else if SameText(PropertyName, 'City') then
    Result := ADDRESS_CITY_TITLE
  else if SameText(PropertyName, 'Zip') then
    Result := ADDRESS_ZIP_TITLE
  else if SameText(PropertyName, 'Country') then
    Result := ADDRESS_COUNTRY_TITLE;
end;
function TAddress.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'Street') then
    Result := _Street
 else if SameText(PropertyName, 'City') then
    Result := _City
 else if SameText(PropertyName, 'Zip') then
    Result := _Zip
 else if SameText(PropertyName, 'Country') then
    Result := _Country;
end;
procedure TAddress.BeforeCreateAttributes;
begin
  _Street := TPzPersaString.Create(self);
  _City := TPzPersaString.Create(self);
  _Zip := TPzPersaString.Create(self);
  _Country := TPzPersaReference.Create(self);
  inherited;
end;
procedure TAddress.AfterCreateAttributes;
begin
  inherited;
  _Description.Position := 1;
  _Description.DisplaySize := 200;
  _Street.Position := 2;
  _Street.DisplaySize := 80;
  _City.Position := 3;
  _City.DisplaySize := 50;
  _Zip.Position := 4;
  _Zip.DisplaySize := 10;
  _Country.Position := 5;
end;
procedure TAddress.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _Street.CheckValid(ErrorList, GetDisplayLabel('Street'));
  _City.CheckValid(ErrorList, GetDisplayLabel('City'));
  _Zip.CheckValid(ErrorList, GetDisplayLabel('Zip'));
  _Country.CheckValid(ErrorList, GetDisplayLabel('Country'));
end;
function TAddress.GetStreet: string;
begin
  Result := _Street.Value;
end;
function TAddress.GetCity: string;
begin
  Result := _City.Value;
end;
function TAddress.GetZip: string;
begin
  Result := _Zip.Value;
end;
function TAddress.GetCountry: TCountry;
begin
  Result := _Country.Value as TCountry;
end;
procedure TAddress.SetStreet(const Value: string);
begin
  _Street.Value := Value;
end;
procedure TAddress.SetCity(const Value: string);
begin
  _City.Value := Value;
end;
procedure TAddress.SetZip(const Value: string);
begin
  _Zip.Value := Value;
end;
procedure TAddress.SetCountry(Value: TCountry);
begin
  _Country.Value := Value;
end;
{ TAppUser }
class function TAppUser.GetClassDescription : string;
begin
  Result := APPUSER_CLASS_DESCRIPTION;
end;
class function TAppUser.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := 40000;
end;
class function TAppUser.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := APPUSER_ID
  else if SameText(PropertyName, 'Description') then
    Result := APPUSER_DESCRIPTION
  else if SameText(PropertyName, 'Login') then
    Result := APPUSER_LOGIN
  else if SameText(PropertyName, 'LastLogin') then
    Result := APPUSER_LASTLOGIN;
end;
class function TAppUser.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := APPUSER_ID_EDIT
  else if SameText(PropertyName, 'Description') then
    Result := APPUSER_DESCRIPTION_EDIT
  else if SameText(PropertyName, 'Login') then
    Result := APPUSER_LOGIN_EDIT
  else if SameText(PropertyName, 'LastLogin') then
    Result := APPUSER_LASTLOGIN_EDIT;
end;
class function TAppUser.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := APPUSER_ID_TITLE
  else if SameText(PropertyName, 'Description') then
    Result := APPUSER_DESCRIPTION_TITLE
  else if SameText(PropertyName, 'Login') then
    Result := APPUSER_LOGIN_TITLE
  else if SameText(PropertyName, 'LastLogin') then
    Result := APPUSER_LASTLOGIN_TITLE;
end;
function TAppUser.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'Login') then
    Result := _Login
 else if SameText(PropertyName, 'LastLogin') then
    Result := _LastLogin;
end;
procedure TAppUser.BeforeCreateAttributes;
begin
  _Login := TPzPersaString.Create(self);
  _LastLogin := TPzPersaDateTime.Create(self);
  inherited;
end;
procedure TAppUser.AfterCreateAttributes;
begin
  inherited;
  _Description.Position := 1;
  _Description.DisplaySize := 200;
  _Login.Position := 2;
  _Login.Required := True;
  _Login.DisplaySize := 30;
  _LastLogin.Position := 3;
  _LastLogin.DisplaySize := 16;
end;
procedure TAppUser.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _Login.CheckValid(ErrorList, GetDisplayLabel('Login'));
  _LastLogin.CheckValid(ErrorList, GetDisplayLabel('LastLogin'));
end;
function TAppUser.GetLogin: string;
begin
  Result := _Login.Value;
end;
function TAppUser.GetLastLogin: TDateTime;
begin
  Result := _LastLogin.Value;
end;
procedure TAppUser.SetLogin(const Value: string);
begin
  _Login.Value := Value;
end;
procedure TAppUser.SetLastLogin(Value: TDateTime);
begin
  _LastLogin.Value := Value;
end;
{ TCustomer }
class function TCustomer.GetClassDescription : string;
begin
  Result := CUSTOMER_CLASS_DESCRIPTION;
end;
class function TCustomer.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := 50000;
end;
class function TCustomer.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := CUSTOMER_ID
  else if SameText(PropertyName, 'Description') then
    Result := CUSTOMER_DESCRIPTION
  else if SameText(PropertyName, 'Code') then
    Result := CUSTOMER_CODE
  else if SameText(PropertyName, 'CompanyName') then
    Result := CUSTOMER_COMPANYNAME
  else if SameText(PropertyName, 'Email') then
    Result := CUSTOMER_EMAIL
  else if SameText(PropertyName, 'Address') then
    Result := CUSTOMER_ADDRESS
  else if SameText(PropertyName, 'Logo') then
    Result := CUSTOMER_LOGO
  else if SameText(PropertyName, 'Notes') then
    Result := CUSTOMER_NOTES
  else if SameText(PropertyName, 'ITA_Notes') then
    Result := CUSTOMER_ITA_NOTES
  else if SameText(PropertyName, 'ENG_Notes') then
    Result := CUSTOMER_ENG_NOTES
  else if SameText(PropertyName, 'Agent') then
    Result := CUSTOMER_AGENT;
end;
class function TCustomer.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := CUSTOMER_ID_EDIT
  else if SameText(PropertyName, 'Description') then
    Result := CUSTOMER_DESCRIPTION_EDIT
  else if SameText(PropertyName, 'Code') then
    Result := CUSTOMER_CODE_EDIT
  else if SameText(PropertyName, 'CompanyName') then
    Result := CUSTOMER_COMPANYNAME_EDIT
  else if SameText(PropertyName, 'Email') then
    Result := CUSTOMER_EMAIL_EDIT
  else if SameText(PropertyName, 'Address') then
    Result := CUSTOMER_ADDRESS_EDIT
  else if SameText(PropertyName, 'Logo') then
    Result := CUSTOMER_LOGO_EDIT
  else if SameText(PropertyName, 'Notes') then
    Result := CUSTOMER_NOTES_EDIT
  else if SameText(PropertyName, 'ITA_Notes') then
    Result := CUSTOMER_ITA_NOTES_EDIT
  else if SameText(PropertyName, 'ENG_Notes') then
    Result := CUSTOMER_ENG_NOTES_EDIT
  else if SameText(PropertyName, 'Agent') then
    Result := CUSTOMER_AGENT_EDIT;
end;
class function TCustomer.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := CUSTOMER_ID_TITLE
  else if SameText(PropertyName, 'Description') then
    Result := CUSTOMER_DESCRIPTION_TITLE
  else if SameText(PropertyName, 'Code') then
    Result := CUSTOMER_CODE_TITLE
  else if SameText(PropertyName, 'CompanyName') then
    Result := CUSTOMER_COMPANYNAME_TITLE
  else if SameText(PropertyName, 'Email') then
    Result := CUSTOMER_EMAIL_TITLE
  else if SameText(PropertyName, 'Address') then
    Result := CUSTOMER_ADDRESS_TITLE
  else if SameText(PropertyName, 'Logo') then
    Result := CUSTOMER_LOGO_TITLE
  else if SameText(PropertyName, 'Notes') then
    Result := CUSTOMER_NOTES_TITLE
  else if SameText(PropertyName, 'ITA_Notes') then
    Result := CUSTOMER_ITA_NOTES_TITLE
  else if SameText(PropertyName, 'ENG_Notes') then
    Result := CUSTOMER_ENG_NOTES_TITLE
  else if SameText(PropertyName, 'Agent') then
    Result := CUSTOMER_AGENT_TITLE;
end;
function TCustomer.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'Code') then
    Result := _Code
 else if SameText(PropertyName, 'CompanyName') then
    Result := _CompanyName
 else if SameText(PropertyName, 'Email') then
    Result := _Email
 else if SameText(PropertyName, 'Address') then
    Result := _Address
 else if SameText(PropertyName, 'Logo') then
    Result := _Logo
 else if SameText(PropertyName, 'Notes') then
    Result := _Notes
 else if SameText(PropertyName, 'ITA_Notes') then
    Result := _ITA_Notes
 else if SameText(PropertyName, 'ENG_Notes') then
    Result := _ENG_Notes
 else if SameText(PropertyName, 'Agent') then
    Result := _Agent;
end;
class function TCustomer.HasMultiLanguageAttributes : boolean;
begin
  Result := True;
end;
procedure TCustomer.BeforeCreateAttributes;
begin
  _Code := TPzPersaString.Create(self);
  _CompanyName := TPzPersaString.Create(self);
  _Email := TPzPersaString.Create(self);
  _Address := TPzPersaPart.Create(self);
  _Logo := TPzPersaString.Create(self);
  _Notes := TPzPersaMemo.Create(self);
  _ITA_Notes := TPzPersaMemo.Create(self);
  _ENG_Notes := TPzPersaMemo.Create(self);
  _Agent := TPzPersaReference.Create(self);
  inherited;
end;
procedure TCustomer.AfterCreateAttributes;
begin
  inherited;
  _Description.Position := 1;
  _Description.DisplaySize := 200;
  _Code.Position := 2;
  _Code.Required := True;
  _Code.DisplaySize := 10;
  _CompanyName.Position := 3;
  _CompanyName.Required := True;
  _CompanyName.DisplaySize := 80;
  _Email.Position := 4;
  _Email.DisplaySize := 120;
  _Address.Position := 5;
  _Logo.Position := 6;
  _Logo.DisplaySize := 100;
  _Notes.Position := 7;
  _Notes.IsMultiLanguage := True;
  _ITA_Notes.Position := 8;
  _ITA_Notes.Visible := False;
  _ITA_Notes.IsTranslation := True;
  _ITA_Notes.OwnerMultiLangAttr := _Notes;
  _Notes.MultiLangTrxAttributes[mlItalian] := _ITA_Notes;
  _ENG_Notes.Position := 9;
  _ENG_Notes.Visible := False;
  _ENG_Notes.IsTranslation := True;
  _ENG_Notes.OwnerMultiLangAttr := _Notes;
  _Notes.MultiLangTrxAttributes[mlEnglish] := _ENG_Notes;
  _Agent.Position := 10;
end;
procedure TCustomer.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _Code.CheckValid(ErrorList, GetDisplayLabel('Code'));
  _CompanyName.CheckValid(ErrorList, GetDisplayLabel('CompanyName'));
  _Email.CheckValid(ErrorList, GetDisplayLabel('Email'));
  _Address.CheckValid(ErrorList, GetDisplayLabel('Address'));
  _Logo.CheckValid(ErrorList, GetDisplayLabel('Logo'));
  _Notes.CheckValid(ErrorList, GetDisplayLabel('Notes'));
  _Agent.CheckValid(ErrorList, GetDisplayLabel('Agent'));
end;
function TCustomer.GetCode: string;
begin
  Result := _Code.Value;
end;
function TCustomer.GetCompanyName: string;
begin
  Result := _CompanyName.Value;
end;
function TCustomer.GetEmail: string;
begin
  Result := _Email.Value;
end;
function TCustomer.GetAddress: TAddress;
begin
  Result := _Address.Value as TAddress;
end;
function TCustomer.GetLogo: string;
begin
  Result := _Logo.Value;
end;
function TCustomer.GetNotes: string;
begin
  if POAppLanguage <> PODbLanguage then
  begin
    Result := GetStrProp(self, AAppLanguageID[POAppLanguage]+'_Notes');
    if Result = '' then Result := Format('[%s]',[_Notes.Value]);
    if Result = '[]' then Result := '';
  end
  else begin
    Result := _Notes.Value;
  end;
end;
function TCustomer.GetITA_Notes: string;
begin
  Result := _ITA_Notes.Value;
end;
function TCustomer.GetENG_Notes: string;
begin
  Result := _ENG_Notes.Value;
end;
function TCustomer.GetAgent: TAppUser;
begin
  Result := _Agent.Value as TAppUser;
end;
procedure TCustomer.SetCode(const Value: string);
begin
  _Code.Value := Value;
end;
procedure TCustomer.SetCompanyName(const Value: string);
begin
  _CompanyName.Value := Value;
end;
procedure TCustomer.SetEmail(const Value: string);
begin
  _Email.Value := Value;
end;
procedure TCustomer.SetAddress(Value: TAddress);
begin
  _Address.Value := Value;
end;
procedure TCustomer.SetLogo(const Value: string);
begin
  _Logo.Value := Value;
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
procedure TCustomer.SetENG_Notes(const Value: string);
begin
  _ENG_Notes.Value := Value;
  if (PODbLanguage = mlEnglish) and (_Notes.Value <> Value) then
    _Notes.Value := Value;
end;
procedure TCustomer.SetAgent(Value: TAppUser);
begin
  _Agent.Value := Value;
end;
initialization
  PzPersaPersistence.POClassPrefix := 'CV';
end.
