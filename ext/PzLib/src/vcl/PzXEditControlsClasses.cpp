#include "PzXEditControlsClasses.h"

#include "PzDBNumberBox.h"
#include "PzXCurrencyEdit.h"
#include "PzXDBCtrls.h"

#include "Object.h"
#include "Reflection.h"

void RegisterPzXEditControlsClasses()
{
    for (const TClassInfo* info : {&TPzXCurrencyEdit::ClassInfo(), &TCustomDbNumberBox::ClassInfo(),
                                   &TPzNumberBox::ClassInfo(), &TPzDBNumberBox::ClassInfo(), &TPzXDBEdit::ClassInfo(),
                                   &TPzXDBCurrencyEdit::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
}
