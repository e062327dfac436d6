#include "ZoppoRegistration.h"

void RegisterZoppoSourceClasses()
{
}

void UnregisterZoppoSourceClasses()
{
}
