// Start-up of the dictionary library: called once by the program start and the
// test mains, after the libraries it builds on have registered their classes.

#include "DictModel.h"
#include "GryGlobal.h"

void RegisterSrcDictionaryClasses()
{
    StartGryGlobal();
    StartDictModel();
}
