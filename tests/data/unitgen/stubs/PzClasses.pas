unit PzClasses;

// Stub of TPzCharCase from the library's class helpers (ext/PzLib/src/PzClasses.h).

interface

type
  TPzCharCase = (ccNormal, ccUpperCase, ccLowerCase);

implementation

end.
