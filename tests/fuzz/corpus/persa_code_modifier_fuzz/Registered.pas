unit Registered;

interface

uses
  PersaClasses, OtherUnit;

type
  TOld = class;
  TLater = class;
  TNew = class;

  TNew = class(TPersaObject)
    FLater: TLater;
  end;

  TOld = class(TPersaObject)
  end;

type
  TLater = class(TPersaObject)
  end;

implementation

initialization
  Setup;
  PersaRegisterClasses([TForeign, TOld,
    OtherUnit.TThird]); // by hand
  Teardown;

finalization
  Done;

end.
