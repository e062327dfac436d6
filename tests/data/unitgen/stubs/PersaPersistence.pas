unit PersaPersistence;

// Stub of the persistence framework's object model: TPersaObject,
// TPersaAttribute and its simple and complex attribute classes, the
// containers and PersaRegisterClasses stand for the classes of the same
// names in PersaObjects/source/Core (PersaPersistence.h, PersaAttribute.h,
// PersaContainer.h, PersaObject.h). Declarations only, trivial bodies.

interface

uses
  Classes, PersaTypes, PersaClasses;

type
  TPersaObject = class;
  TPersaContainer = class;
  TPersaReferences = class;

  {$M+}
  TPersaAttribute = class(TPersistent)
  public
    constructor Create(AOwner: TPersaObject); virtual;
  end;
  {$M-}

  TPersaSimple = class(TPersaAttribute);

  TPersaString = class(TPersaSimple)
  public
    Value: string;
  end;
  TPersaInteger = class(TPersaSimple)
  public
    Value: Integer;
  end;
  TPersaFloat = class(TPersaSimple)
  public
    Value: Double;
  end;
  TPersaCurrency = class(TPersaSimple)
  public
    Value: Currency;
  end;
  TPersaBoolean = class(TPersaSimple)
  public
    Value: Boolean;
  end;
  TPersaDateTime = class(TPersaSimple)
  public
    Value: TDateTime;
  end;
  TPersaBlob = class(TPersaSimple)
  public
    Value: string;
  end;
  TPersaMemo = class(TPersaSimple)
  public
    Value: string;
  end;
  TPersaGraphic = class(TPersaSimple)
  public
    Value: string;
  end;

  TPersaComplex = class(TPersaAttribute);

  TPersaReference = class(TPersaComplex)
  public
    Value: TPersaObject;
  end;
  TPersaPart = class(TPersaComplex)
  public
    Value: TPersaObject;
  end;

  TPersaContainer = class(TPersaComplex)
  private
    function GetItem(Index: Integer): TPersaObject;
    procedure SetItem(Index: Integer; Value: TPersaObject);
  public
    function Count: Integer;
    function Add(AObject: TPersaObject): Integer;
    procedure Clear;
    procedure Delete(Index: Integer);
    function IndexOf(AObject: TPersaObject): Integer;
    procedure Insert(Index: Integer; AObject: TPersaObject);
    function Remove(AObject: TPersaObject): Integer;
    property Items[Index: Integer]: TPersaObject read GetItem write SetItem; default;
  end;
  TPersaReferences = class(TPersaContainer);
  TPersaParts = class(TPersaContainer);

  {$M+}
  TPersaObject = class(TPersistent)
  private
    FId: string;
  protected
    procedure BeforeCreateAttributes; virtual;
    procedure AfterCreateAttributes; virtual;
    procedure BeforeDispose; virtual;
    procedure AfterAssign; virtual;
    procedure BeforeContentChange(Container: TPersaContainer;
      ChangeType: TPersaContentChangeType; Index: Integer; AObject: TPersaObject); virtual;
    procedure AfterContentChange(Container: TPersaContainer;
      ChangeType: TPersaContentChangeType; Index: Integer; AObject: TPersaObject); virtual;
    procedure DisposeReferences(References: TPersaReferences);
  public
    class function Retrieve(const AObjectId: string; CreateIfMissing: Boolean = False;
      ARefresh: Boolean = False; AConnector: TComponent = nil;
      const AObjectData: TPersaAbstractObjectData = nil): TPersaObject; virtual;
  published
    property Id: string read FId write FId;
  end;
  {$M-}

  TPersaObjectClass = class of TPersaObject;

procedure PersaRegisterClasses(const AClasses: array of TPersaObjectClass);

implementation

constructor TPersaAttribute.Create(AOwner: TPersaObject);
begin
  inherited Create;
end;

function TPersaContainer.GetItem(Index: Integer): TPersaObject;
begin
  Result := nil;
end;

procedure TPersaContainer.SetItem(Index: Integer; Value: TPersaObject);
begin
end;

function TPersaContainer.Count: Integer;
begin
  Result := 0;
end;

function TPersaContainer.Add(AObject: TPersaObject): Integer;
begin
  Result := 0;
end;

procedure TPersaContainer.Clear;
begin
end;

procedure TPersaContainer.Delete(Index: Integer);
begin
end;

function TPersaContainer.IndexOf(AObject: TPersaObject): Integer;
begin
  Result := -1;
end;

procedure TPersaContainer.Insert(Index: Integer; AObject: TPersaObject);
begin
end;

function TPersaContainer.Remove(AObject: TPersaObject): Integer;
begin
  Result := -1;
end;

procedure TPersaObject.BeforeCreateAttributes;
begin
end;

procedure TPersaObject.AfterCreateAttributes;
begin
end;

procedure TPersaObject.BeforeDispose;
begin
end;

procedure TPersaObject.AfterAssign;
begin
end;

procedure TPersaObject.BeforeContentChange(Container: TPersaContainer;
  ChangeType: TPersaContentChangeType; Index: Integer; AObject: TPersaObject);
begin
end;

procedure TPersaObject.AfterContentChange(Container: TPersaContainer;
  ChangeType: TPersaContentChangeType; Index: Integer; AObject: TPersaObject);
begin
end;

procedure TPersaObject.DisposeReferences(References: TPersaReferences);
begin
end;

class function TPersaObject.Retrieve(const AObjectId: string; CreateIfMissing: Boolean;
  ARefresh: Boolean; AConnector: TComponent; const AObjectData: TPersaAbstractObjectData): TPersaObject;
begin
  Result := nil;
end;

procedure PersaRegisterClasses(const AClasses: array of TPersaObjectClass);
begin
end;

end.
