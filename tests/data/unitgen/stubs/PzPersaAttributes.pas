unit PzPersaAttributes;

// Stub of the product's attribute classes TPzPersaString ... TPzPersaParts
// (src/CVFLib/PzPersaAttributes.h), with the settings the generated
// AfterCreateAttributes assigns.

interface

uses
  Classes, PersaPersistence, PzClasses, PzMultiLanguage;

type
  TPzPersaString = class(TPersaString)
  public
    Required: Boolean;
    Position: Integer;
    DisplaySize: Integer;
    Visible: Boolean;
    ReadOnly: Boolean;
    DefaultValue: string;
    CharCase: TPzCharCase;
    IsMultiLanguage: Boolean;
    IsTranslation: Boolean;
    ShowTrx: Boolean;
    OwnerMultiLangAttr: TPzPersaString;
    MultiLangTrxAttributes: array[TAppLanguage] of TPzPersaString;
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  end;

  TPzPersaInteger = class(TPersaInteger)
  public
    Required: Boolean;
    Position: Integer;
    DisplaySize: Integer;
    Visible: Boolean;
    ReadOnly: Boolean;
    MinValue: Integer;
    MaxValue: Integer;
    DefaultValue: Integer;
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  end;

  TPzPersaFloat = class(TPersaFloat)
  public
    Required: Boolean;
    Position: Integer;
    DisplaySize: Integer;
    DisplayFormat: string;
    Visible: Boolean;
    ReadOnly: Boolean;
    MinValue: Double;
    MaxValue: Double;
    DefaultValue: Double;
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  end;

  TPzPersaCurrency = class(TPersaCurrency)
  public
    Required: Boolean;
    Position: Integer;
    DisplaySize: Integer;
    Visible: Boolean;
    ReadOnly: Boolean;
    MinValue: Double;
    MaxValue: Double;
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  end;

  TPzPersaBoolean = class(TPersaBoolean)
  public
    Required: Boolean;
    Position: Integer;
    DisplaySize: Integer;
    Visible: Boolean;
    ReadOnly: Boolean;
    DefaultValue: Boolean;
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  end;

  TPzPersaDateTime = class(TPersaDateTime)
  public
    Required: Boolean;
    Position: Integer;
    DisplaySize: Integer;
    Visible: Boolean;
    ReadOnly: Boolean;
    MinValue: TDateTime;
    MaxValue: TDateTime;
    DefaultValue: TDateTime;
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  end;

  TPzPersaMemo = class(TPersaMemo)
  public
    Required: Boolean;
    Position: Integer;
    DisplaySize: Integer;
    Visible: Boolean;
    ReadOnly: Boolean;
    CharCase: TPzCharCase;
    IsMultiLanguage: Boolean;
    IsTranslation: Boolean;
    ShowTrx: Boolean;
    OwnerMultiLangAttr: TPzPersaMemo;
    MultiLangTrxAttributes: array[TAppLanguage] of TPzPersaMemo;
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  end;

  TPzPersaBlob = class(TPersaBlob)
  public
    Required: Boolean;
    DisplaySize: Integer;
    Position: Integer;
    Visible: Boolean;
    ReadOnly: Boolean;
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  end;

  TPzPersaGraphic = class(TPersaGraphic)
  public
    Required: Boolean;
    DisplaySize: Integer;
    Position: Integer;
    Visible: Boolean;
    ReadOnly: Boolean;
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  end;

  TPzPersaReference = class(TPersaReference)
  public
    Required: Boolean;
    DisplaySize: Integer;
    Position: Integer;
    Visible: Boolean;
    ReadOnly: Boolean;
    OldReferencedObject: TPersaObject;
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  end;

  TPzPersaPart = class(TPersaPart)
  public
    Required: Boolean;
    DisplaySize: Integer;
    Position: Integer;
    Visible: Boolean;
    ReadOnly: Boolean;
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  end;

  TPzPersaReferences = class(TPersaReferences)
  public
    Required: Boolean;
    Position: Integer;
    Visible: Boolean;
    ReadOnly: Boolean;
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  end;

  TPzPersaParts = class(TPersaParts)
  public
    Required: Boolean;
    Position: Integer;
    Visible: Boolean;
    ReadOnly: Boolean;
    procedure CheckValid(ErrorList: TStringList; AttributeDescription: string);
  end;

implementation

procedure TPzPersaString.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TPzPersaInteger.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TPzPersaFloat.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TPzPersaCurrency.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TPzPersaBoolean.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TPzPersaDateTime.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TPzPersaMemo.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TPzPersaBlob.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TPzPersaGraphic.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TPzPersaReference.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TPzPersaPart.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TPzPersaReferences.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

procedure TPzPersaParts.CheckValid(ErrorList: TStringList; AttributeDescription: string);
begin
end;

end.
