unit MFrameworkConsts;
//********************************************************************
// Unit di risorse delle classi PersaObject generata automaticamente  
// da Tavorin con l'uso del componente PzUnitMaker.                  
//                                                                    
// NON MODIFICARE MAI MANUALMENTE QUESTA UNIT!                        
//********************************************************************

interface


implementation

end.
