// Start-up of the framework model library: called once by the program start
// and the test mains, after the libraries it builds on have registered their
// classes, in the order the units start.

#include "CVModel.h"
#include "MAccessPrivilege.h"
#include "MAccessRole.h"
#include "MFramework.h"
#include "MProfile.h"
#include "MUser.h"

// Every unit start of the library; the product classes find their place in
// the class model when it is loaded already (StartCVModel and the unit
// starts may run again after the model is loaded).
void StartFrameworkModel()
{
    StartMAccessPrivilege();
    StartMAccessRole();
    StartMProfile();
    StartMUser();
    StartMFramework();
    StartCVModel();
}

void RegisterSrcFrameworkClasses()
{
    StartFrameworkModel();
}
