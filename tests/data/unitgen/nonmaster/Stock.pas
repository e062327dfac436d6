unit Stock;

interface

{$I CVFLib.inc}

uses
  Classes, PzClasses
  , PersaPersistence
  , PersaTypes
  , PersaClasses
  , PzPersaPersistence
  , PzPersaAttributes
  ;

type
  TItem = class;
  TStockBase = class;
  TShelf = class;
  TBox = class;
  TStockNote = class;

  TStockBase = class(TPzPersaObject)
  {POMETADATA Title: String stored 'TITLE' required localized;
    ENG_Title: String stored 'ENG_TITLE'; }
    _Title: TPzPersaString;
    _ENG_Title: TPzPersaString;
  private
    function GetTitle: string; virtual;
    function GetENG_Title: string; virtual;
    procedure SetTitle(const Value: string); virtual;
    procedure SetENG_Title(const Value: string); virtual;
  protected
    procedure BeforeCreateAttributes; override;
    procedure AfterCreateAttributes; override;
    procedure CheckValues( ErrorList : TStringList ); override;
  public
    {$IFDEF WINLINUX64}
    class function Retrieve(const AObjectId: string; CreateIfMissing: Boolean = False;
      ARefresh: Boolean = False; AConnector: TComponent = nil;
      const AObjectData: TPersaAbstractObjectData = nil): TStockBase; reintroduce; virtual;
    {$ENDIF}
    class function GetClassDescription : string; override;
    class function GetPropHelpContext(const PropertyName : string) : integer; override;
    class function GetDisplayLabel(const PropertyName: string): string; override;
    class function GetEditCaption(const PropertyName: string): string; override;
    class function GetColumnTitle(const PropertyName: string): string; override;
    function GetAttribute(const PropertyName : string) : TPersaAttribute; override;
    class function HasMultiLanguageAttributes : boolean; override;
  published
    property Title: string read GetTitle write SetTitle;
    property ENG_Title: string read GetENG_Title write SetENG_Title;
  end;
  TItem = class(TStockBase)
  {POMETADATA stored 'ITEM';
    ENG_Title: String stored 'ENG_TITLE';
    Quantity: Float stored 'QTY'; }
    _ENG_Title: TPzPersaString;
    _Quantity: TPzPersaFloat;
  private
    function GetENG_Title: string; virtual;
    function GetQuantity: Double; virtual;
    procedure SetENG_Title(const Value: string); virtual;
    procedure SetQuantity(Value: Double); virtual;
  protected
    procedure BeforeCreateAttributes; override;
    procedure AfterCreateAttributes; override;
  public
    {$IFDEF WINLINUX64}
    class function Retrieve(const AObjectId: string; CreateIfMissing: Boolean = False;
      ARefresh: Boolean = False; AConnector: TComponent = nil;
      const AObjectData: TPersaAbstractObjectData = nil): TItem; reintroduce; virtual;
    {$ENDIF}
    class function GetClassDescription : string; override;
    class function GetPropHelpContext(const PropertyName : string) : integer; override;
    class function GetDisplayLabel(const PropertyName: string): string; override;
    class function GetEditCaption(const PropertyName: string): string; override;
    class function GetColumnTitle(const PropertyName: string): string; override;
    function GetAttribute(const PropertyName : string) : TPersaAttribute; override;
    class function HasMultiLanguageAttributes : boolean; override;
  published
    property ENG_Title: string read GetENG_Title write SetENG_Title;
    property Quantity: Double read GetQuantity write SetQuantity;
  end;
  TShelf = class(TPersaObject)
  {POMETADATA stored 'SHELF';
    Code: String stored 'CODE';
    Boxes: References(TBox) width 10; }
    _Code: TPersaString;
    _Boxes: TPersaReferences;
  private
    function GetCode: string; virtual;
    function GetBoxes(Index: Integer): TBox; virtual;
    function GetBoxesCount: Integer;
    procedure SetCode(const Value: string); virtual;
    procedure SetBoxes(Index: Integer; Value: TBox); virtual;
  protected
    procedure BeforeCreateAttributes; override;
    procedure BeforeDispose; override;
    procedure AfterAssign; override;
    procedure AfterCreateAttributes; override;
    procedure BeforeContentChange( Container: TPersaContainer;
      ChangeType: TPersaContentChangeType; Index: Integer; AObject: TPersaObject); override;
    procedure AfterContentChange(Container: TPersaContainer;
      ChangeType: TPersaContentChangeType; Index: Integer; AObject: TPersaObject); override;
  public
    {$IFDEF WINLINUX64}
    class function Retrieve(const AObjectId: string; CreateIfMissing: Boolean = False;
      ARefresh: Boolean = False; AConnector: TComponent = nil;
      const AObjectData: TPersaAbstractObjectData = nil): TShelf; reintroduce; virtual;
    {$ENDIF}
    class function DetailReferencesCount: integer;
    class function ContainerCount: integer;
    procedure GetDetailReference(Index: integer;
      out References: TPersaReferences; out MasterAttribName: string);
    function GetDetailContainer(Index: integer) : TPersaContainer;
    class function GetClassDescription : string;
    class function GetPropHelpContext(const PropertyName : string) : integer;
    class function GetDisplayLabel(const PropertyName: string): string;
    class function GetEditCaption(const PropertyName: string): string;
    class function GetColumnTitle(const PropertyName: string): string;
    function GetAttribute(const PropertyName : string) : TPersaAttribute;
    function AddBoxes(Boxes: TBox): Integer; virtual;
    procedure ClearBoxes; virtual;
    procedure DeleteBoxes(Index: Integer); virtual;
    function IndexOfBoxes(Boxes: TBox): Integer;
    procedure InsertBoxes(Index: Integer; Boxes: TBox); virtual;
    function RemoveBoxes(Value : TBox): Integer; virtual;
    property Boxes [Index: Integer]: TBox read GetBoxes write SetBoxes;
    property BoxesCount: Integer read GetBoxesCount;
  published
    property Code: string read GetCode write SetCode;
  end;
  TBox = class(TPersaObject)
  {POMETADATA stored 'BOX';
    Shelf: Reference(TShelf) stored 'SHELF';
    Weight: Integer stored 'WEIGHT'; }
    _Shelf: TPersaReference;
    _Weight: TPersaInteger;
  private
    function GetShelf: TShelf; virtual;
    function GetWeight: Integer; virtual;
    procedure SetShelf(Value: TShelf); virtual;
    procedure SetWeight(Value: Integer); virtual;
  protected
    procedure BeforeCreateAttributes; override;
    procedure AfterCreateAttributes; override;
    procedure GetReferenceToMaster(Index: integer;
      out MasterReference : TPersaReference; out MasterContainerName : string);
  public
    {$IFDEF WINLINUX64}
    class function Retrieve(const AObjectId: string; CreateIfMissing: Boolean = False;
      ARefresh: Boolean = False; AConnector: TComponent = nil;
      const AObjectData: TPersaAbstractObjectData = nil): TBox; reintroduce; virtual;
    {$ENDIF}
    class function ReferenceToMasterCount : integer;
    class procedure GetReferenceToMasterName(Index: integer; out AClassName: string; out AAttributeName: string);
    class function GetClassDescription : string;
    class function GetPropHelpContext(const PropertyName : string) : integer;
    class function GetDisplayLabel(const PropertyName: string): string;
    class function GetEditCaption(const PropertyName: string): string;
    class function GetColumnTitle(const PropertyName: string): string;
    function GetAttribute(const PropertyName : string) : TPersaAttribute;
  published
    property Shelf: TShelf read GetShelf write SetShelf;
    property Weight: Integer read GetWeight write SetWeight;
  end;
  TStockNote = class(TPzPersaObject)
  {POMETADATA stored 'STOCK_NOTE'; }
  public
    {$IFDEF WINLINUX64}
    class function Retrieve(const AObjectId: string; CreateIfMissing: Boolean = False;
      ARefresh: Boolean = False; AConnector: TComponent = nil;
      const AObjectData: TPersaAbstractObjectData = nil): TStockNote; reintroduce; virtual;
    {$ENDIF}
  end;

implementation

uses
  SysUtils
  , TypInfo
  , PzMultiLanguage
  ;

{ TItem }
class function TItem.GetClassDescription : string;
begin
  Result := 'Stock item';
end;
class function TItem.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := 0;
end;
class function TItem.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'Title') then
    Result := 'Title'
  else if SameText(PropertyName, 'Quantity') then
    Result := 'Quantity';
end;
class function TItem.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
  if SameText(PropertyName, 'Quantity') then
    Result := 'Qty';
end;
class function TItem.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
;
end;
function TItem.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'ENG_Title') then
    Result := _ENG_Title
 else if SameText(PropertyName, 'Quantity') then
    Result := _Quantity;
end;
class function TItem.HasMultiLanguageAttributes : boolean;
begin
  Result := True;
end;
procedure TItem.BeforeCreateAttributes;
begin
  _ENG_Title := TPzPersaString.Create(self);
  _Quantity := TPzPersaFloat.Create(self);
  inherited;
end;
procedure TItem.AfterCreateAttributes;
begin
  inherited;
  _Title.Position := 0;
  _Title.IsMultiLanguage := True;
  _ENG_Title.Position := 1;
  _ENG_Title.Visible := False;
  _ENG_Title.IsTranslation := True;
  _ENG_Title.OwnerMultiLangAttr := _Title;
  _Title.MultiLangTrxAttributes[mlEnglish] := _ENG_Title;
  _Quantity.Position := 2;
  _Quantity.MinValue := 0;
  _Quantity.MaxValue := 1000000;
end;
{$IFDEF WINLINUX64}
class function TItem.Retrieve(const AObjectId: string; CreateIfMissing: Boolean = False;
  ARefresh: Boolean = False; AConnector: TComponent = nil;
  const AObjectData: TPersaAbstractObjectData = nil): TItem;
begin
  Result := inherited Retrieve(AObjectId,
    CreateIfMissing, ARefresh, AConnector, AObjectData) as TItem;
end;
{$ENDIF}
function TItem.GetENG_Title: string;
begin
  Result := _ENG_Title.Value;
end;
function TItem.GetQuantity: Double;
begin
  Result := _Quantity.Value;
end;
procedure TItem.SetENG_Title(const Value: string);
begin
  _ENG_Title.Value := Value;
  if (PODbLanguage = mlEnglish) and (_Title.Value <> Value) then
    _Title.Value := Value;
end;
procedure TItem.SetQuantity(Value: Double);
begin
  _Quantity.Value := Value;
end;
{ TStockBase }
class function TStockBase.GetClassDescription : string;
begin
  Result := 'TStockBase';
end;
class function TStockBase.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := 0;
end;
class function TStockBase.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
;
end;
class function TStockBase.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
;
end;
class function TStockBase.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
;
end;
function TStockBase.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'Title') then
    Result := _Title
 else if SameText(PropertyName, 'ENG_Title') then
    Result := _ENG_Title;
end;
class function TStockBase.HasMultiLanguageAttributes : boolean;
begin
  Result := True;
end;
procedure TStockBase.BeforeCreateAttributes;
begin
  _Title := TPzPersaString.Create(self);
  _ENG_Title := TPzPersaString.Create(self);
  inherited;
end;
procedure TStockBase.AfterCreateAttributes;
begin
  inherited;
  _Title.Position := 0;
  _Title.Required := True;
  _Title.IsMultiLanguage := True;
  _ENG_Title.Position := 1;
  _ENG_Title.IsTranslation := True;
  _ENG_Title.OwnerMultiLangAttr := _Title;
  _Title.MultiLangTrxAttributes[mlEnglish] := _ENG_Title;
end;
procedure TStockBase.CheckValues( ErrorList : TStringList );
begin
  inherited;
  _Title.CheckValid(ErrorList, GetDisplayLabel('Title'));
end;
{$IFDEF WINLINUX64}
class function TStockBase.Retrieve(const AObjectId: string; CreateIfMissing: Boolean = False;
  ARefresh: Boolean = False; AConnector: TComponent = nil;
  const AObjectData: TPersaAbstractObjectData = nil): TStockBase;
begin
  Result := inherited Retrieve(AObjectId,
    CreateIfMissing, ARefresh, AConnector, AObjectData) as TStockBase;
end;
{$ENDIF}
function TStockBase.GetTitle: string;
begin
  if POAppLanguage <> PODbLanguage then
  begin
    Result := GetStrProp(self, AAppLanguageID[POAppLanguage]+'_Title');
    if Result = '' then Result := Format('[%s]',[_Title.Value]);
    if Result = '[]' then Result := '';
  end
  else begin
    Result := _Title.Value;
  end;
end;
function TStockBase.GetENG_Title: string;
begin
  Result := _ENG_Title.Value;
end;
procedure TStockBase.SetTitle(const Value: string);
begin
  if (POAppLanguage = PODbLanguage) then
    _Title.Value := Value
  else if _Title.Required and (_Title.Value = '') then
    _Title.Value := Format('[%s]',[Value]);
  SetStrProp(self, AAppLanguageID[POAppLanguage]+'_Title', Value);
end;
procedure TStockBase.SetENG_Title(const Value: string);
begin
  _ENG_Title.Value := Value;
  if (PODbLanguage = mlEnglish) and (_Title.Value <> Value) then
    _Title.Value := Value;
end;
{ TShelf }
class function TShelf.DetailReferencesCount: integer;
begin
  Result := 1
end;
class function TShelf.ContainerCount: integer;
begin
  Result := 1;
end;
procedure TShelf.GetDetailReference(Index: integer;
  out References: TPersaReferences; out MasterAttribName: string);
begin
  case Index of
    0 : begin References := _Boxes; MasterAttribName := 'Shelf' end;
  else References := nil
  end;
end;
function TShelf.GetDetailContainer(Index: integer) : TPersaContainer;
begin
  case Index of
    0 : Result := _Boxes;
  else Result := nil
  end;
end;
class function TShelf.GetClassDescription : string;
begin
  Result := 'Shelf';
end;
class function TShelf.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := 0;
  if PropertyName = '' then 
    Result := 5
  else if SameText(PropertyName, 'Code') then
    Result := 6;
end;
class function TShelf.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := '';
  if SameText(PropertyName, 'Code') then
    Result := 'Shelf code';
end;
class function TShelf.GetEditCaption(const PropertyName: string): string;
begin
  Result := '';
;
end;
class function TShelf.GetColumnTitle(const PropertyName: string): string;
begin
  Result := '';
;
end;
function TShelf.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := nil;
  if SameText(PropertyName, 'Code') then
    Result := _Code
 else if SameText(PropertyName, 'Boxes') then
    Result := _Boxes;
end;
procedure TShelf.BeforeCreateAttributes;
begin
  _Code := TPersaString.Create(self);
  _Boxes := TPersaReferences.Create(self);
  inherited;
end;
procedure TShelf.BeforeDispose;
begin
  inherited;
  DisposeReferences(_Boxes);
end;
procedure TShelf.AfterAssign;
begin
  inherited;
  _Boxes.Clear;
end;
procedure TShelf.AfterCreateAttributes;
begin
  inherited;
end;
procedure TShelf.BeforeContentChange( Container: TPersaContainer;
  ChangeType: TPersaContentChangeType; Index: Integer; AObject: TPersaObject);
begin
  inherited;
  if ChangeType = ctRemove then
  begin
    if (Container = _Boxes) and (Boxes[Index] <> nil) and (Boxes[Index].Shelf=Self) then
    begin
      Boxes[Index].Shelf := nil;
    end;
  end;
end;
procedure TShelf.AfterContentChange(Container: TPersaContainer;
  ChangeType: TPersaContentChangeType; Index: Integer; AObject: TPersaObject);
begin
  inherited;
  if ChangeType = ctAdd then
  begin
    if (Container = _Boxes) and (Boxes[Index] <> nil) and (Boxes[Index].Shelf=nil) then
    begin
      Boxes[Index].Shelf := Self;
    end;
  end;
end;
{$IFDEF WINLINUX64}
class function TShelf.Retrieve(const AObjectId: string; CreateIfMissing: Boolean = False;
  ARefresh: Boolean = False; AConnector: TComponent = nil;
  const AObjectData: TPersaAbstractObjectData = nil): TShelf;
begin
  Result := inherited Retrieve(AObjectId,
    CreateIfMissing, ARefresh, AConnector, AObjectData) as TShelf;
end;
{$ENDIF}
function TShelf.AddBoxes(Boxes: TBox): Integer;
begin
  Result := _Boxes.Add(Boxes);
end;
procedure TShelf.ClearBoxes;
begin
  _Boxes.Clear;
end;
procedure TShelf.DeleteBoxes(Index: Integer);
begin
  _Boxes.Delete(Index);
end;
function TShelf.GetCode: string;
begin
  Result := _Code.Value;
end;
function TShelf.GetBoxes(Index: Integer): TBox;
begin
  Result := _Boxes[Index] as TBox;
end;
function TShelf.GetBoxesCount: Integer;
begin
  Result := _Boxes.Count;
end;
function TShelf.IndexOfBoxes(Boxes: TBox): Integer;
begin
  Result := _Boxes.IndexOf(Boxes);
end;
procedure TShelf.InsertBoxes(Index: Integer; Boxes: TBox);
begin
  _Boxes.Insert(Index, Boxes);
end;
function TShelf.RemoveBoxes(Value : TBox): Integer;
begin
  Result := _Boxes.Remove(Value);
end;
procedure TShelf.SetCode(const Value: string);
begin
  _Code.Value := Value;
end;
procedure TShelf.SetBoxes(Index: Integer; Value: TBox);
begin
  _Boxes[Index] := Value;
end;
{ TBox }
class function TBox.GetClassDescription : string;
begin
  Result := 'TBox';
end;
class function TBox.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := 0;
end;
class function TBox.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := '';
;
end;
class function TBox.GetEditCaption(const PropertyName: string): string;
begin
  Result := '';
;
end;
class function TBox.GetColumnTitle(const PropertyName: string): string;
begin
  Result := '';
;
end;
function TBox.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := nil;
  if SameText(PropertyName, 'Shelf') then
    Result := _Shelf
 else if SameText(PropertyName, 'Weight') then
    Result := _Weight;
end;
procedure TBox.BeforeCreateAttributes;
begin
  _Shelf := TPersaReference.Create(self);
  _Weight := TPersaInteger.Create(self);
  inherited;
end;
procedure TBox.AfterCreateAttributes;
begin
  inherited;
end;
procedure TBox.GetReferenceToMaster(Index: integer;
  out MasterReference : TPersaReference; out MasterContainerName : string);
begin
  case Index of
    0 : begin MasterReference := _Shelf; MasterContainerName := 'Boxes' end;
  else begin MasterReference := nil; MasterContainerName := ''; end;
  end;
end;
{$IFDEF WINLINUX64}
class function TBox.Retrieve(const AObjectId: string; CreateIfMissing: Boolean = False;
  ARefresh: Boolean = False; AConnector: TComponent = nil;
  const AObjectData: TPersaAbstractObjectData = nil): TBox;
begin
  Result := inherited Retrieve(AObjectId,
    CreateIfMissing, ARefresh, AConnector, AObjectData) as TBox;
end;
{$ENDIF}
class function TBox.ReferenceToMasterCount : integer;
begin
  Result := 1;
end;
class procedure TBox.GetReferenceToMasterName(Index: integer; out AClassName: string; out AAttributeName: string);
begin
  case Index of
    0 : begin
      AClassName := 'TShelf'; 
      AAttributeName := 'Shelf'; 
    end;

    else begin
      AClassName := '';
      AAttributeName := '';
    end;
  end;
end;
function TBox.GetShelf: TShelf;
begin
  Result := _Shelf.Value as TShelf;
end;
function TBox.GetWeight: Integer;
begin
  Result := _Weight.Value;
end;
procedure TBox.SetShelf(Value: TShelf);
begin
  _Shelf.Value := Value;
end;
procedure TBox.SetWeight(Value: Integer);
begin
  _Weight.Value := Value;
end;
{ TStockNote}

{$IFDEF WINLINUX64}
class function TStockNote.Retrieve(const AObjectId: string; CreateIfMissing: Boolean = False;
  ARefresh: Boolean = False; AConnector: TComponent = nil;
  const AObjectData: TPersaAbstractObjectData = nil): TStockNote;
begin
  Result := inherited Retrieve(AObjectId,
    CreateIfMissing, ARefresh, AConnector, AObjectData) as TStockNote;
end;
{$ENDIF}

initialization
  PersaRegisterClasses([
    TItem,
    TStockBase,
    TShelf,
    TBox,
    TStockNote
  ]);
end.
