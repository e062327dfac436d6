unit PzPersaPersistence;

// Stub of the product's persistent base class TPzPersaObject and
// POClassPrefix (src/CVFLib/PzPersaPersistence.h): the methods generated
// classes override.

interface

uses
  Classes, PersaPersistence, PersaClasses, PzPersaAttributes;

type
  TPzPersaObject = class(TPersaObject)
  published
    _Description: TPzPersaString;
    _UpdateTimeStamp: TPzPersaDateTime;
  protected
    function GetDescription: string; virtual;
    procedure SetDescription(const Value: string); virtual;
    function GetDetailDescription: string; virtual;
    procedure CheckValues(ErrorList: TStringList); virtual;
    procedure GetReferenceToMaster(Index: Integer; out MasterReference: TPzPersaReference;
      out MasterContainerName: string); virtual;
  public
    class function Retrieve(const AObjectId: string; CreateIfMissing: Boolean = False;
      ARefresh: Boolean = False; AConnector: TComponent = nil;
      const AObjectData: TPersaAbstractObjectData = nil): TPzPersaObject; reintroduce; virtual;
    class function ReferenceToMasterCount: Integer; virtual;
    class procedure GetReferenceToMasterName(Index: Integer; out AClassName: string;
      out AAttributeName: string); virtual;
    class function HasMultiLanguageAttributes: Boolean; virtual;
    class function HasDescriptionLocalized: Boolean; virtual;
    class function GetClassDescription: string; virtual;
    class function GetPropHelpContext(const PropertyName: string): Integer; virtual;
    class function GetIDSize: Integer; virtual;
    class function GetDisplayLabel(const PropertyName: string): string; virtual;
    class function GetEditCaption(const PropertyName: string): string; virtual;
    class function GetColumnTitle(const PropertyName: string): string; virtual;
    class function DetailReferencesCount: Integer; virtual;
    class function ContainerCount: Integer; virtual;
    class function isDictionarySystemClass: Boolean; virtual;
    procedure GetDetailReference(Index: Integer; out References: TPzPersaReferences;
      out MasterAttribName: string); virtual;
    function GetDetailContainer(Index: Integer): TPersaContainer; virtual;
    function GetAttribute(const PropertyName: string): TPersaAttribute; virtual;
  published
    property Description: string read GetDescription write SetDescription;
  end;

var
  POClassPrefix: string;

implementation

function TPzPersaObject.GetDescription: string;
begin
  Result := _Description.Value;
end;

procedure TPzPersaObject.SetDescription(const Value: string);
begin
  _Description.Value := Value;
end;

function TPzPersaObject.GetDetailDescription: string;
begin
  Result := GetDescription;
end;

procedure TPzPersaObject.CheckValues(ErrorList: TStringList);
begin
end;

procedure TPzPersaObject.GetReferenceToMaster(Index: Integer; out MasterReference: TPzPersaReference;
  out MasterContainerName: string);
begin
  MasterReference := nil;
  MasterContainerName := '';
end;

class function TPzPersaObject.Retrieve(const AObjectId: string; CreateIfMissing: Boolean;
  ARefresh: Boolean; AConnector: TComponent; const AObjectData: TPersaAbstractObjectData): TPzPersaObject;
begin
  Result := nil;
end;

class function TPzPersaObject.ReferenceToMasterCount: Integer;
begin
  Result := 0;
end;

class procedure TPzPersaObject.GetReferenceToMasterName(Index: Integer; out AClassName: string;
  out AAttributeName: string);
begin
  AClassName := '';
  AAttributeName := '';
end;

class function TPzPersaObject.HasMultiLanguageAttributes: Boolean;
begin
  Result := False;
end;

class function TPzPersaObject.HasDescriptionLocalized: Boolean;
begin
  Result := False;
end;

class function TPzPersaObject.GetClassDescription: string;
begin
  Result := ClassName;
end;

class function TPzPersaObject.GetPropHelpContext(const PropertyName: string): Integer;
begin
  Result := 0;
end;

class function TPzPersaObject.GetIDSize: Integer;
begin
  Result := 32;
end;

class function TPzPersaObject.GetDisplayLabel(const PropertyName: string): string;
begin
  Result := '';
end;

class function TPzPersaObject.GetEditCaption(const PropertyName: string): string;
begin
  Result := '';
end;

class function TPzPersaObject.GetColumnTitle(const PropertyName: string): string;
begin
  Result := '';
end;

class function TPzPersaObject.DetailReferencesCount: Integer;
begin
  Result := 0;
end;

class function TPzPersaObject.ContainerCount: Integer;
begin
  Result := 0;
end;

class function TPzPersaObject.isDictionarySystemClass: Boolean;
begin
  Result := False;
end;

procedure TPzPersaObject.GetDetailReference(Index: Integer; out References: TPzPersaReferences;
  out MasterAttribName: string);
begin
  References := nil;
  MasterAttribName := '';
end;

function TPzPersaObject.GetDetailContainer(Index: Integer): TPersaContainer;
begin
  Result := nil;
end;

function TPzPersaObject.GetAttribute(const PropertyName: string): TPersaAttribute;
begin
  Result := nil;
end;

end.
