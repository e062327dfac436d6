unit PzMultiLanguage;

// Stub of the library's translation lookup: TAppLanguage and the message
// routines of ext/PzLib/src/PzMultiLanguage.h.

interface

type
  TAppLanguage = (mlItalian, mlEnglish, mlGerman, mlSpanish, mlFrench, mlPortuguese);

const
  AAppLanguageID: array[TAppLanguage] of string = ('ITA', 'ENG', 'DEU', 'ESP', 'FRA', 'PTG');

var
  POAppLanguage: TAppLanguage = mlItalian;
  PODbLanguage: TAppLanguage = mlItalian;

function GetMsgMultiLanguage(const AOwner, AId, AItalian, AEnglish: string): string;
function GetMsgMultiLanguageDEU(const AOwner, AId, AItalian, AEnglish: string): string;
function GetMsgMultiLanguageESP(const AOwner, AId, AItalian, AEnglish: string): string;
function GetMsgMultiLanguageFRA(const AOwner, AId, AItalian, AEnglish: string): string;
function GetMsgMultiLanguagePTG(const AOwner, AId, AItalian, AEnglish: string): string;
procedure StartMessagesRegistration(const AOwner: string);
procedure EndMessagesRegistration(const AOwner: string);

implementation

function GetMsgMultiLanguage(const AOwner, AId, AItalian, AEnglish: string): string;
begin
  Result := AEnglish;
end;

function GetMsgMultiLanguageDEU(const AOwner, AId, AItalian, AEnglish: string): string;
begin
  Result := AEnglish;
end;

function GetMsgMultiLanguageESP(const AOwner, AId, AItalian, AEnglish: string): string;
begin
  Result := AEnglish;
end;

function GetMsgMultiLanguageFRA(const AOwner, AId, AItalian, AEnglish: string): string;
begin
  Result := AEnglish;
end;

function GetMsgMultiLanguagePTG(const AOwner, AId, AItalian, AEnglish: string): string;
begin
  Result := AEnglish;
end;

procedure StartMessagesRegistration(const AOwner: string);
begin
end;

procedure EndMessagesRegistration(const AOwner: string);
begin
end;

end.
