unit Unreadable;

interface

uses
  Classes;

type
  TA = class(TPersaObject)
  end;

  TB = class(TPersaObject)
  end;

implementation

var
  List: array of TClass;

initialization
  { the classes come from a list }
  PersaRegisterClasses(List);

end.
