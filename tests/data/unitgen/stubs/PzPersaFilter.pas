unit PzPersaFilter;

// Stub of the selection object TPzSelectObject (src/CVFLib/PzPersaFilter.h).

interface

uses
  PzPersaPersistence;

type
  TPzSelectObject = class(TPzPersaObject)
  end;

implementation

end.
