unit MCredits;

//********************************************************************
// Unit di Modello delle classi PersaObject generata automaticamente  
// da Tavorin con l'uso del componente PzUnitMaker.                  
//                                                                    
// NON MODIFICARE MAI MANUALMENTE QUESTA UNIT!                        
//********************************************************************

interface

{$I CVFLib.inc}

uses
  MInvoice
  , PersaPersistence
  , PersaTypes
  , PersaClasses
  , PzClasses
  , Classes
  , PzPersaPersistence
  , PzPersaAttributes
  ;

type
  TCreditNote = class;

  TCreditNote = class(TCVInvoice)
  {POMETADATA stored 'CREDITNOTE';
    Reason: String(100) stored 'REASON' width 100; }
    _Reason: TPzPersaString;
  private
    function GetReason: string; virtual;
    procedure SetReason(const Value: string); virtual;
  protected
    procedure BeforeCreateAttributes; override;
    procedure AfterCreateAttributes; override;
  public
    class function GetClassDescription : string; override;
    class function GetPropHelpContext(const PropertyName : string) : integer; override;
    class function GetDisplayLabel(const PropertyName: string): string; override;
    class function GetEditCaption(const PropertyName: string): string; override;
    class function GetColumnTitle(const PropertyName: string): string; override;
    function GetAttribute(const PropertyName : string) : TPersaAttribute; override;
  published
    property Reason: string read GetReason write SetReason;
  end;

implementation

uses
  SysUtils
  , TypInfo
  , PzMultiLanguage
  , MCreditsConsts
  ;

{ TCreditNote }
class function TCreditNote.GetClassDescription : string;
begin
  Result := CREDITNOTE_CLASS_DESCRIPTION;
end;
class function TCreditNote.GetPropHelpContext(const PropertyName : string) : integer;
begin
  Result := 120000;
end;
class function TCreditNote.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := inherited GetDisplayLabel(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := CREDITNOTE_ID
  else if SameText(PropertyName, 'Description') then
    Result := CREDITNOTE_DESCRIPTION
  else if SameText(PropertyName, 'Number') then
    Result := CREDITNOTE_NUMBER
  else if SameText(PropertyName, 'OrderRef') then
    Result := CREDITNOTE_ORDERREF
  else if SameText(PropertyName, 'Total') then
    Result := CREDITNOTE_TOTAL
  else if SameText(PropertyName, 'Paid') then
    Result := CREDITNOTE_PAID
  else if SameText(PropertyName, 'Reason') then
    Result := CREDITNOTE_REASON;
end;
class function TCreditNote.GetEditCaption(const PropertyName: string): string;
begin
  Result := inherited GetEditCaption(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := CREDITNOTE_ID_EDIT
  else if SameText(PropertyName, 'Description') then
    Result := CREDITNOTE_DESCRIPTION_EDIT
  else if SameText(PropertyName, 'Number') then
    Result := CREDITNOTE_NUMBER_EDIT
  else if SameText(PropertyName, 'OrderRef') then
    Result := CREDITNOTE_ORDERREF_EDIT
  else if SameText(PropertyName, 'Total') then
    Result := CREDITNOTE_TOTAL_EDIT
  else if SameText(PropertyName, 'Paid') then
    Result := CREDITNOTE_PAID_EDIT
  else if SameText(PropertyName, 'Reason') then
    Result := CREDITNOTE_REASON_EDIT;
end;
class function TCreditNote.GetColumnTitle(const PropertyName: string): string;
begin
  Result := inherited GetColumnTitle(PropertyName);
  if SameText(PropertyName, 'Id') then
    Result := CREDITNOTE_ID_TITLE
  else if SameText(PropertyName, 'Description') then
    Result := CREDITNOTE_DESCRIPTION_TITLE
  else if SameText(PropertyName, 'Number') then
    Result := CREDITNOTE_NUMBER_TITLE
  else if SameText(PropertyName, 'OrderRef') then
    Result := CREDITNOTE_ORDERREF_TITLE
  else if SameText(PropertyName, 'Total') then
    Result := CREDITNOTE_TOTAL_TITLE
  else if SameText(PropertyName, 'Paid') then
    Result := CREDITNOTE_PAID_TITLE
  else if SameText(PropertyName, 'Reason') then
    Result := CREDITNOTE_REASON_TITLE;
end;
function TCreditNote.GetAttribute(const PropertyName : string) : TPersaAttribute;
begin
  Result := inherited GetAttribute(PropertyName);
  if SameText(PropertyName, 'Reason') then
    Result := _Reason;
end;
procedure TCreditNote.BeforeCreateAttributes;
begin
  _Reason := TPzPersaString.Create(self);
  inherited;
end;
procedure TCreditNote.AfterCreateAttributes;
begin
  inherited;
  _Description.Position := 1;
  _Description.DisplaySize := 200;
  _Number.Position := 2;
  _Number.DisplaySize := 8;
  _OrderRef.Position := 3;
  _Total.Position := 4;
  _Total.DisplaySize := 12;
  _Paid.Position := 5;
  _Paid.DisplaySize := 4;
  _Reason.Position := 6;
  _Reason.DisplaySize := 100;
end;
function TCreditNote.GetReason: string;
begin
  Result := _Reason.Value;
end;
procedure TCreditNote.SetReason(const Value: string);
begin
  _Reason.Value := Value;
end;
initialization
  PzPersaPersistence.POClassPrefix := 'CV';
end.
