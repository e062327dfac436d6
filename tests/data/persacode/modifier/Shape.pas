unit Shape;

interface

type
  TShape = class(TPersaObject)
  public
  end;

implementation

end.
