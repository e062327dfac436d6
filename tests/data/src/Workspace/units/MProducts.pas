unit MProducts;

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
  TCategory = class;
  TProduct = class;

  TCategory = class(TPzPersaObject)
  {POMETADATA stored 'CATEGORY';
    Code: String(10) stored 'CODE' width 10 required;
    Colour: Integer stored 'COLOUR' width 8; }
    _Code: TPzPersaString;
    _Colour: TPzPersaInteger;
  private
    function GetCode: string; virtual;
    function GetColour: Integer; virtual;
    procedure SetCode(const Value: string); virtual;
    procedure SetColour(Value: Integer); virtual;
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
    property Code: string read GetCode write SetCode;
    property Colour: Integer read GetColour write SetColour;
  end;
  TProduct = class(TPzPersaObject)
  {POMETADATA stored 'PRODUCT';
    Code: String(20) stored 'CODE' width 20 required;
    ShortName: String(40) stored 'SHORTNAME' width 40 localized;
    ITA_ShortName: String(40) stored 'ITA_SHORTNAME' width 40;
    ENG_ShortName: String(40) stored 'ENG_SHORTNAME' width 40;
    Rank: Integer stored 'RANK' width 4;
    Stock: Integer stored 'STOCK' width 8;
    Active: Boolean stored 'ACTIVE' width 4;
    Weight: Float stored 'WEIGHT';
    Price: Currency stored 'PRICE' width 12;
    AvailableFrom: DateTime stored 'AVAILABLEFROM' mask '!99/99/9999;1; ' width 12 usenull;
    Picture: String(100) stored 'PICTURE' width 100;
    Datasheet: Blob stored 'DATASHEET';
    LongText: Memo stored 'LONGTEXT';
    Remarks: Memo stored 'REMARKS';
    Sizes: String(20) stored 'SIZES' width 20;
    Manual: String(200) stored 'MANUAL' width 200;
    DocumentFolder: String(200) stored 'DOCUMENTFOLDER' width 200;
    Categories: String(200) stored 'CATEGORIES' width 200;
    Seasons: String(50) stored 'SEASONS' width 50; }
    _Code: TPzPersaString;
    _ShortName: TPzPersaString;
    _ITA_ShortName: TPzPersaString;
    _ENG_ShortName: TPzPersaString;
    _Rank: TPzPersaInteger;
    _Stock: TPzPersaInteger;
    _Active: TPzPersaBoolean;
    _Weight: TPzPersaFloat;
    _Price: TPzPersaCurrency;
    _AvailableFrom: TPzPersaDateTime;
    _Picture: TPzPersaString;
    _Datasheet: TPzPersaBlob;
    _LongText: TPzPersaMemo;
    _Remarks: TPzPersaMemo;
    _Sizes: TPzPersaString;
    _Manual: TPzPersaString;
    _DocumentFolder: TPzPersaString;
    _Categories: TPzPersaString;
    _Seasons: TPzPersaString;
  private
    function GetCode: string; virtual;
    function GetShortName: string; virtual;
    function GetITA_ShortName: string; virtual;
    function GetENG_ShortName: string; virtual;
    function GetRank: Integer; virtual;
    function GetStock: Integer; virtual;
    function GetActive: Boolean; virtual;
    function GetWeight: Double; virtual;
    function GetPrice: Currency; virtual;
    function GetAvailableFrom: TDateTime; virtual;
    function GetPicture: string; virtual;
    function GetDatasheet: string; virtual;
    function GetLongText: string; virtual;
    function GetRemarks: string; virtual;
    function GetSizes: string; virtual;
    function GetManual: string; virtual;
    function GetDocumentFolder: string; virtual;
    function GetCategories: string; virtual;
    function GetSeasons: string; virtual;
    procedure SetCode(const Value: string); virtual;
    procedure SetShortName(const Value: string); virtual;
    procedure SetITA_ShortName(const Value: string); virtual;
    procedure SetENG_ShortName(const Value: string); virtual;
    procedure SetRank(Value: Integer); virtual;
    procedure SetStock(Value: Integer); virtual;
    procedure SetActive(Value: Boolean); virtual;
    procedure SetWeight(Value: Double); virtual;
    procedure SetPrice(Value: Currency); virtual;
    procedure SetAvailableFrom(Value: TDateTime); virtual;
    procedure SetPicture(const Value: string); virtual;
    procedure SetDatasheet(const Value: string); virtual;
    procedure SetLongText(const Value: string); virtual;
    procedure SetRemarks(const Value: string); virtual;
    procedure SetSizes(const Value: string); virtual;
    procedure SetManual(const Value: string); virtual;
    procedure SetDocumentFolder(const Value: string); virtual;
    procedure SetCategories(const Value: string); virtual;
    procedure SetSeasons(const Value: string); virtual;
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
    property ShortName: string read GetShortName write SetShortName;
    property ITA_ShortName: string read GetITA_ShortName write SetITA_ShortName;
    property ENG_ShortName: string read GetENG_ShortName write SetENG_ShortName;
    property Rank: Integer read GetRank write SetRank;
    property Stock: Integer read GetStock write SetStock;
    property Active: Boolean read GetActive write SetActive;
    property Weight: Double read GetWeight write SetWeight;
    property Price: Currency read GetPrice write SetPrice;
    property AvailableFrom: TDateTime read GetAvailableFrom write SetAvailableFrom;
    property Picture: string read GetPicture write SetPicture;
    property Datasheet: string read GetDatasheet write SetDatasheet;
    property LongText: string read GetLongText write SetLongText;
    property Remarks: string read GetRemarks write SetRemarks;
    property Sizes: string read GetSizes write SetSizes;
    property Manual: string read GetManual write SetManual;
    property DocumentFolder: string read GetDocumentFolder write SetDocumentFolder;
    property Categories: string read GetCategories write SetCategories;
    property Seasons: string read GetSeasons write SetSeasons;
  end;

implementation

uses
  SysUtils
  , TypInfo
  , PzMultiLanguage
  , MProductsConsts
  ;

{ TCategory }
class function TCategory.GetClassDescription : string;
begin
  Result := CATEGORY_CLASS_DESCRIPTION;
end;
class function TCategory.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := 60000;
end;
class function TCategory.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := CATEGORY_ID
  else if SameText(PropertyName, 'Description') then
    Result := CATEGORY_DESCRIPTION
  else if SameText(PropertyName, 'Code') then
    Result := CATEGORY_CODE
  else if SameText(PropertyName, 'Colour') then
    Result := CATEGORY_COLOUR;
end;
class function TCategory.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := CATEGORY_ID_EDIT
  else if SameText(PropertyName, 'Description') then
    Result := CATEGORY_DESCRIPTION_EDIT
  else if SameText(PropertyName, 'Code') then
    Result := CATEGORY_CODE_EDIT
  else if SameText(PropertyName, 'Colour') then
    Result := CATEGORY_COLOUR_EDIT;
end;
class function TCategory.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := CATEGORY_ID_TITLE
  else if SameText(PropertyName, 'Description') then
    Result := CATEGORY_DESCRIPTION_TITLE
  else if SameText(PropertyName, 'Code') then
    Result := CATEGORY_CODE_TITLE
  else if SameText(PropertyName, 'Colour') then
    Result := CATEGORY_COLOUR_TITLE;
end;
function TCategory.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'Code') then
    Result := _Code
 else if SameText(PropertyName, 'Colour') then
    Result := _Colour;
end;
procedure TCategory.BeforeCreateAttributes;
begin
  _Code := TPzPersaString.Create(self);
  _Colour := TPzPersaInteger.Create(self);
  inherited;
end;
procedure TCategory.AfterCreateAttributes;
begin
  inherited;
  _Description.Position := 1;
  _Description.DisplaySize := 200;
  _Code.Position := 2;
  _Code.Required := True;
  _Code.DisplaySize := 10;
  _Colour.Position := 3;
  _Colour.DisplaySize := 8;
end;
procedure TCategory.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _Code.CheckValid(ErrorList, GetDisplayLabel('Code'));
  _Colour.CheckValid(ErrorList, GetDisplayLabel('Colour'));
end;
function TCategory.GetCode: string;
begin
  Result := _Code.Value;
end;
function TCategory.GetColour: Integer;
begin
  Result := _Colour.Value;
end;
procedure TCategory.SetCode(const Value: string);
begin
  _Code.Value := Value;
end;
procedure TCategory.SetColour(Value: Integer);
begin
  _Colour.Value := Value;
end;
{ TProduct }
class function TProduct.GetClassDescription : string;
begin
  Result := PRODUCT_CLASS_DESCRIPTION;
end;
class function TProduct.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := 70000;
end;
class function TProduct.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := PRODUCT_ID
  else if SameText(PropertyName, 'Description') then
    Result := PRODUCT_DESCRIPTION
  else if SameText(PropertyName, 'Code') then
    Result := PRODUCT_CODE
  else if SameText(PropertyName, 'ShortName') then
    Result := PRODUCT_SHORTNAME
  else if SameText(PropertyName, 'ITA_ShortName') then
    Result := PRODUCT_ITA_SHORTNAME
  else if SameText(PropertyName, 'ENG_ShortName') then
    Result := PRODUCT_ENG_SHORTNAME
  else if SameText(PropertyName, 'Rank') then
    Result := PRODUCT_RANK
  else if SameText(PropertyName, 'Stock') then
    Result := PRODUCT_STOCK
  else if SameText(PropertyName, 'Active') then
    Result := PRODUCT_ACTIVE
  else if SameText(PropertyName, 'Weight') then
    Result := PRODUCT_WEIGHT
  else if SameText(PropertyName, 'Price') then
    Result := PRODUCT_PRICE
  else if SameText(PropertyName, 'AvailableFrom') then
    Result := PRODUCT_AVAILABLEFROM
  else if SameText(PropertyName, 'Picture') then
    Result := PRODUCT_PICTURE
  else if SameText(PropertyName, 'Datasheet') then
    Result := PRODUCT_DATASHEET
  else if SameText(PropertyName, 'LongText') then
    Result := PRODUCT_LONGTEXT
  else if SameText(PropertyName, 'Remarks') then
    Result := PRODUCT_REMARKS
  else if SameText(PropertyName, 'Sizes') then
    Result := PRODUCT_SIZES
  else if SameText(PropertyName, 'Manual') then
    Result := PRODUCT_MANUAL
  else if SameText(PropertyName, 'DocumentFolder') then
    Result := PRODUCT_DOCUMENTFOLDER
  else if SameText(PropertyName, 'Categories') then
    Result := PRODUCT_CATEGORIES
  else if SameText(PropertyName, 'Seasons') then
    Result := PRODUCT_SEASONS;
end;
class function TProduct.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := PRODUCT_ID_EDIT
  else if SameText(PropertyName, 'Description') then
    Result := PRODUCT_DESCRIPTION_EDIT
  else if SameText(PropertyName, 'Code') then
    Result := PRODUCT_CODE_EDIT
  else if SameText(PropertyName, 'ShortName') then
    Result := PRODUCT_SHORTNAME_EDIT
  else if SameText(PropertyName, 'ITA_ShortName') then
    Result := PRODUCT_ITA_SHORTNAME_EDIT
  else if SameText(PropertyName, 'ENG_ShortName') then
    Result := PRODUCT_ENG_SHORTNAME_EDIT
  else if SameText(PropertyName, 'Rank') then
    Result := PRODUCT_RANK_EDIT
  else if SameText(PropertyName, 'Stock') then
    Result := PRODUCT_STOCK_EDIT
  else if SameText(PropertyName, 'Active') then
    Result := PRODUCT_ACTIVE_EDIT
  else if SameText(PropertyName, 'Weight') then
    Result := PRODUCT_WEIGHT_EDIT
  else if SameText(PropertyName, 'Price') then
    Result := PRODUCT_PRICE_EDIT
  else if SameText(PropertyName, 'AvailableFrom') then
    Result := PRODUCT_AVAILABLEFROM_EDIT
  else if SameText(PropertyName, 'Picture') then
    Result := PRODUCT_PICTURE_EDIT
  else if SameText(PropertyName, 'Datasheet') then
    Result := PRODUCT_DATASHEET_EDIT
  else if SameText(PropertyName, 'LongText') then
    Result := PRODUCT_LONGTEXT_EDIT
  else if SameText(PropertyName, 'Remarks') then
    Result := PRODUCT_REMARKS_EDIT
  else if SameText(PropertyName, 'Sizes') then
    Result := PRODUCT_SIZES_EDIT
  else if SameText(PropertyName, 'Manual') then
    Result := PRODUCT_MANUAL_EDIT
  else if SameText(PropertyName, 'DocumentFolder') then
    Result := PRODUCT_DOCUMENTFOLDER_EDIT
  else if SameText(PropertyName, 'Categories') then
    Result := PRODUCT_CATEGORIES_EDIT
  else if SameText(PropertyName, 'Seasons') then
    Result := PRODUCT_SEASONS_EDIT;
end;
class function TProduct.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := PRODUCT_ID_TITLE
  else if SameText(PropertyName, 'Description') then
    Result := PRODUCT_DESCRIPTION_TITLE
  else if SameText(PropertyName, 'Code') then
    Result := PRODUCT_CODE_TITLE
  else if SameText(PropertyName, 'ShortName') then
    Result := PRODUCT_SHORTNAME_TITLE
  else if SameText(PropertyName, 'ITA_ShortName') then
    Result := PRODUCT_ITA_SHORTNAME_TITLE
  else if SameText(PropertyName, 'ENG_ShortName') then
    Result := PRODUCT_ENG_SHORTNAME_TITLE
  else if SameText(PropertyName, 'Rank') then
    Result := PRODUCT_RANK_TITLE
  else if SameText(PropertyName, 'Stock') then
    Result := PRODUCT_STOCK_TITLE
  else if SameText(PropertyName, 'Active') then
    Result := PRODUCT_ACTIVE_TITLE
  else if SameText(PropertyName, 'Weight') then
    Result := PRODUCT_WEIGHT_TITLE
  else if SameText(PropertyName, 'Price') then
    Result := PRODUCT_PRICE_TITLE
  else if SameText(PropertyName, 'AvailableFrom') then
    Result := PRODUCT_AVAILABLEFROM_TITLE
  else if SameText(PropertyName, 'Picture') then
    Result := PRODUCT_PICTURE_TITLE
  else if SameText(PropertyName, 'Datasheet') then
    Result := PRODUCT_DATASHEET_TITLE
  else if SameText(PropertyName, 'LongText') then
    Result := PRODUCT_LONGTEXT_TITLE
  else if SameText(PropertyName, 'Remarks') then
    Result := PRODUCT_REMARKS_TITLE
  else if SameText(PropertyName, 'Sizes') then
    Result := PRODUCT_SIZES_TITLE
  else if SameText(PropertyName, 'Manual') then
    Result := PRODUCT_MANUAL_TITLE
  else if SameText(PropertyName, 'DocumentFolder') then
    Result := PRODUCT_DOCUMENTFOLDER_TITLE
  else if SameText(PropertyName, 'Categories') then
    Result := PRODUCT_CATEGORIES_TITLE
  else if SameText(PropertyName, 'Seasons') then
    Result := PRODUCT_SEASONS_TITLE;
end;
function TProduct.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'Code') then
    Result := _Code
 else if SameText(PropertyName, 'ShortName') then
    Result := _ShortName
 else if SameText(PropertyName, 'ITA_ShortName') then
    Result := _ITA_ShortName
 else if SameText(PropertyName, 'ENG_ShortName') then
    Result := _ENG_ShortName
 else if SameText(PropertyName, 'Rank') then
    Result := _Rank
 else if SameText(PropertyName, 'Stock') then
    Result := _Stock
 else if SameText(PropertyName, 'Active') then
    Result := _Active
 else if SameText(PropertyName, 'Weight') then
    Result := _Weight
 else if SameText(PropertyName, 'Price') then
    Result := _Price
 else if SameText(PropertyName, 'AvailableFrom') then
    Result := _AvailableFrom
 else if SameText(PropertyName, 'Picture') then
    Result := _Picture
 else if SameText(PropertyName, 'Datasheet') then
    Result := _Datasheet
 else if SameText(PropertyName, 'LongText') then
    Result := _LongText
 else if SameText(PropertyName, 'Remarks') then
    Result := _Remarks
 else if SameText(PropertyName, 'Sizes') then
    Result := _Sizes
 else if SameText(PropertyName, 'Manual') then
    Result := _Manual
 else if SameText(PropertyName, 'DocumentFolder') then
    Result := _DocumentFolder
 else if SameText(PropertyName, 'Categories') then
    Result := _Categories
 else if SameText(PropertyName, 'Seasons') then
    Result := _Seasons;
end;
class function TProduct.HasMultiLanguageAttributes : boolean;
begin
  Result := True;
end;
procedure TProduct.BeforeCreateAttributes;
begin
  _Code := TPzPersaString.Create(self);
  _ShortName := TPzPersaString.Create(self);
  _ITA_ShortName := TPzPersaString.Create(self);
  _ENG_ShortName := TPzPersaString.Create(self);
  _Rank := TPzPersaInteger.Create(self);
  _Stock := TPzPersaInteger.Create(self);
  _Active := TPzPersaBoolean.Create(self);
  _Weight := TPzPersaFloat.Create(self);
  _Price := TPzPersaCurrency.Create(self);
  _AvailableFrom := TPzPersaDateTime.Create(self);
  _Picture := TPzPersaString.Create(self);
  _Datasheet := TPzPersaBlob.Create(self);
  _LongText := TPzPersaMemo.Create(self);
  _Remarks := TPzPersaMemo.Create(self);
  _Sizes := TPzPersaString.Create(self);
  _Manual := TPzPersaString.Create(self);
  _DocumentFolder := TPzPersaString.Create(self);
  _Categories := TPzPersaString.Create(self);
  _Seasons := TPzPersaString.Create(self);
  inherited;
end;
procedure TProduct.AfterCreateAttributes;
begin
  inherited;
  _Description.Position := 1;
  _Description.DisplaySize := 200;
  _Code.Position := 2;
  _Code.Required := True;
  _Code.DisplaySize := 20;
  _ShortName.Position := 3;
  _ShortName.DisplaySize := 40;
  _ShortName.IsMultiLanguage := True;
  _ITA_ShortName.Position := 4;
  _ITA_ShortName.DisplaySize := 40;
  _ITA_ShortName.Visible := False;
  _ITA_ShortName.IsTranslation := True;
  _ITA_ShortName.OwnerMultiLangAttr := _ShortName;
  _ShortName.MultiLangTrxAttributes[mlItalian] := _ITA_ShortName;
  _ENG_ShortName.Position := 5;
  _ENG_ShortName.DisplaySize := 40;
  _ENG_ShortName.Visible := False;
  _ENG_ShortName.IsTranslation := True;
  _ENG_ShortName.OwnerMultiLangAttr := _ShortName;
  _ShortName.MultiLangTrxAttributes[mlEnglish] := _ENG_ShortName;
  _Rank.Position := 6;
  _Rank.DisplaySize := 4;
  _Stock.Position := 7;
  _Stock.DisplaySize := 8;
  _Active.Position := 8;
  _Active.DisplaySize := 4;
  _Weight.Position := 9;
  _Price.Position := 10;
  _Price.DisplaySize := 12;
  _AvailableFrom.Position := 11;
  _AvailableFrom.DisplaySize := 12;
  _Picture.Position := 12;
  _Picture.DisplaySize := 100;
  _Datasheet.Position := 13;
  _LongText.Position := 14;
  _Remarks.Position := 15;
  _Sizes.Position := 16;
  _Sizes.DisplaySize := 20;
  _Manual.Position := 17;
  _Manual.DisplaySize := 200;
  _DocumentFolder.Position := 18;
  _DocumentFolder.DisplaySize := 200;
  _Categories.Position := 19;
  _Categories.DisplaySize := 200;
  _Seasons.Position := 20;
  _Seasons.DisplaySize := 50;
end;
procedure TProduct.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _Code.CheckValid(ErrorList, GetDisplayLabel('Code'));
  _ShortName.CheckValid(ErrorList, GetDisplayLabel('ShortName'));
  _Rank.CheckValid(ErrorList, GetDisplayLabel('Rank'));
  _Stock.CheckValid(ErrorList, GetDisplayLabel('Stock'));
  _Active.CheckValid(ErrorList, GetDisplayLabel('Active'));
  _Weight.CheckValid(ErrorList, GetDisplayLabel('Weight'));
  _Price.CheckValid(ErrorList, GetDisplayLabel('Price'));
  _AvailableFrom.CheckValid(ErrorList, GetDisplayLabel('AvailableFrom'));
  _Picture.CheckValid(ErrorList, GetDisplayLabel('Picture'));
  _Datasheet.CheckValid(ErrorList, GetDisplayLabel('Datasheet'));
  _LongText.CheckValid(ErrorList, GetDisplayLabel('LongText'));
  _Remarks.CheckValid(ErrorList, GetDisplayLabel('Remarks'));
  _Sizes.CheckValid(ErrorList, GetDisplayLabel('Sizes'));
  _Manual.CheckValid(ErrorList, GetDisplayLabel('Manual'));
  _DocumentFolder.CheckValid(ErrorList, GetDisplayLabel('DocumentFolder'));
  _Categories.CheckValid(ErrorList, GetDisplayLabel('Categories'));
  _Seasons.CheckValid(ErrorList, GetDisplayLabel('Seasons'));
end;
function TProduct.GetCode: string;
begin
  Result := _Code.Value;
end;
function TProduct.GetShortName: string;
begin
  if POAppLanguage <> PODbLanguage then
  begin
    Result := GetStrProp(self, AAppLanguageID[POAppLanguage]+'_ShortName');
    if Result = '' then Result := Format('[%s]',[_ShortName.Value]);
    if Result = '[]' then Result := '';
  end
  else begin
    Result := _ShortName.Value;
  end;
end;
function TProduct.GetITA_ShortName: string;
begin
  Result := _ITA_ShortName.Value;
end;
function TProduct.GetENG_ShortName: string;
begin
  Result := _ENG_ShortName.Value;
end;
function TProduct.GetRank: Integer;
begin
  Result := _Rank.Value;
end;
function TProduct.GetStock: Integer;
begin
  Result := _Stock.Value;
end;
function TProduct.GetActive: Boolean;
begin
  Result := _Active.Value;
end;
function TProduct.GetWeight: Double;
begin
  Result := _Weight.Value;
end;
function TProduct.GetPrice: Currency;
begin
  Result := _Price.Value;
end;
function TProduct.GetAvailableFrom: TDateTime;
begin
  Result := _AvailableFrom.Value;
end;
function TProduct.GetPicture: string;
begin
  Result := _Picture.Value;
end;
function TProduct.GetDatasheet: string;
begin
  Result := _Datasheet.Value;
end;
function TProduct.GetLongText: string;
begin
  Result := _LongText.Value;
end;
function TProduct.GetRemarks: string;
begin
  Result := _Remarks.Value;
end;
function TProduct.GetSizes: string;
begin
  Result := _Sizes.Value;
end;
function TProduct.GetManual: string;
begin
  Result := _Manual.Value;
end;
function TProduct.GetDocumentFolder: string;
begin
  Result := _DocumentFolder.Value;
end;
function TProduct.GetCategories: string;
begin
  Result := _Categories.Value;
end;
function TProduct.GetSeasons: string;
begin
  Result := _Seasons.Value;
end;
procedure TProduct.SetCode(const Value: string);
begin
  _Code.Value := Value;
end;
procedure TProduct.SetShortName(const Value: string);
begin
  if (POAppLanguage = PODbLanguage) then
    _ShortName.Value := Value
  else if _ShortName.Required and (_ShortName.Value = '') then
    _ShortName.Value := Format('[%s]',[Value]);
  SetStrProp(self, AAppLanguageID[POAppLanguage]+'_ShortName', Value);
end;
procedure TProduct.SetITA_ShortName(const Value: string);
begin
  _ITA_ShortName.Value := Value;
  if (PODbLanguage = mlItalian) and (_ShortName.Value <> Value) then
    _ShortName.Value := Value;
end;
procedure TProduct.SetENG_ShortName(const Value: string);
begin
  _ENG_ShortName.Value := Value;
  if (PODbLanguage = mlEnglish) and (_ShortName.Value <> Value) then
    _ShortName.Value := Value;
end;
procedure TProduct.SetRank(Value: Integer);
begin
  _Rank.Value := Value;
end;
procedure TProduct.SetStock(Value: Integer);
begin
  _Stock.Value := Value;
end;
procedure TProduct.SetActive(Value: Boolean);
begin
  _Active.Value := Value;
end;
procedure TProduct.SetWeight(Value: Double);
begin
  _Weight.Value := Value;
end;
procedure TProduct.SetPrice(Value: Currency);
begin
  _Price.Value := Value;
end;
procedure TProduct.SetAvailableFrom(Value: TDateTime);
begin
  _AvailableFrom.Value := Value;
end;
procedure TProduct.SetPicture(const Value: string);
begin
  _Picture.Value := Value;
end;
procedure TProduct.SetDatasheet(const Value: string);
begin
  _Datasheet.Value := Value;
end;
procedure TProduct.SetLongText(const Value: string);
begin
  _LongText.Value := Value;
end;
procedure TProduct.SetRemarks(const Value: string);
begin
  _Remarks.Value := Value;
end;
procedure TProduct.SetSizes(const Value: string);
begin
  _Sizes.Value := Value;
end;
procedure TProduct.SetManual(const Value: string);
begin
  _Manual.Value := Value;
end;
procedure TProduct.SetDocumentFolder(const Value: string);
begin
  _DocumentFolder.Value := Value;
end;
procedure TProduct.SetCategories(const Value: string);
begin
  _Categories.Value := Value;
end;
procedure TProduct.SetSeasons(const Value: string);
begin
  _Seasons.Value := Value;
end;
initialization
  PzPersaPersistence.POClassPrefix := 'CV';
end.
