// Start-up of the help library: called once by the program start and the
// test mains, after the libraries it builds on have registered their classes.

#include "Lumadoc.h"

void RegisterSrcHelpClasses()
{
    StartLumadoc();
}
