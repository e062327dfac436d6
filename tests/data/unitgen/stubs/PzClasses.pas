unit PzClasses;

interface

type
  TPzCharCase = (ccNormal, ccUpperCase, ccLowerCase);

implementation

end.
