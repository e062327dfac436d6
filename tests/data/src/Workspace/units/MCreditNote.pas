unit MCreditNote;

interface

{$I CVFLib.inc}

uses
  MCredits, MInvoice
  , PersaPersistence
  , PersaTypes
  , PersaClasses
  , PzClasses
  , Classes
  , PzPersaPersistence
  , PzPersaAttributes
  ;

type
  TCVCreditNote = class;

  TCVCreditNote = class(TCreditNote)
  {POMETADATA stored 'CREDITNOTE'; }
  end;

implementation

uses
  SysUtils
  , TypInfo
  , PzMultiLanguage
  ;

{ TCVCreditNote}

initialization
  PersaRegisterClasses([
    TCVCreditNote
  ]);
end.
