unit PzPersaFilter;

interface

uses
  PzPersaPersistence;

type
  TPzSelectObject = class(TPzPersaObject)
  end;

implementation

end.
