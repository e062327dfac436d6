// Start-up of the framework model library: called once by the program start
// and the test mains, after the libraries it builds on have registered their
// classes.

#include "CVModel.h"
#include "MFramework.h"

void RegisterSrcFrameworkClasses()
{
    StartMFramework();
    StartCVModel();
}
