unit PersaTypes;

// Stub of the framework's enumerations, from PersaObjects/source/Core/PersaTypes.h
// (TPersaAttributeType, TPersaContentChangeType).

interface

type
  TPersaAttributeType = (atUnknown, atInteger, atFloat, atCurrency, atBoolean, atString,
    atDateTime, atBlob, atMemo, atGraphic, atPart, atReference, atParts, atReferences,
    atDate, atTime, atEnum);
  TPersaContentChangeType = (ctAdd, ctRemove, ctChange);

implementation

end.
