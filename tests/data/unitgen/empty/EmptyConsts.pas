unit EmptyConsts;
//********************************************************************
// Resources Unit for PersaObjects classes automatically generated    
// by Tavorin with the component PzUnitMaker.                         
//                                                                    
// NEVER MODIFY THIS UNIT BY HAND!                                    
//********************************************************************

interface


implementation

end.
