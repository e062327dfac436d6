unit PersaClasses;

// Stub of TPersaAbstractObjectData, the object data of the framework's cache
// (PersaObjects/source/Core/PersaCache.h).

interface

type
  TPersaAbstractObjectData = class
  end;

implementation

end.
