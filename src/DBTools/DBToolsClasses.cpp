/*
 * Registers the database windows' class descriptors, skipping names that are already registered,
 * and then chooses the structure manager's class through InitDBStructureUnit.
 */
#include "FDBStructureNv.h"
#include "FDbManagerFireDAC.h"
#include "FLogResult.h"
#include "FLogin.h"
#include "FProgressForm.h"

#include "Reflection.h"

void RegisterDBToolsClasses()
{
    for (const TClassInfo* info : {&TfmLoginDB::ClassInfo(), &TfmLogResult::ClassInfo(), &TfmProgressForm::ClassInfo(),
                                   &TfmDbManagerFireDAC::ClassInfo(), &TfmDBStructureNv::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
    InitDBStructureUnit();
}
