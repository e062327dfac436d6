unit PersaClasses;

interface

type
  TPersaAbstractObjectData = class
  end;

implementation

end.
