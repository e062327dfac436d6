#include "PzXEditControlsClasses.h"

#include "PzDBNumberBox.h"
#include "PzXCurrencyEdit.h"
#include "PzXTypes.h"

#include "Object.h"
#include "Reflection.h"

void RegisterPzXEditControlsClasses()
{
    for (const TClassInfo* info : {&TPzXCurrencyEdit::ClassInfo(), &TCustomDbNumberBox::ClassInfo(),
                                   &TPzNumberBox::ClassInfo(), &TPzDBNumberBox::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
    AcceptEditControlFontClass(QStringLiteral("TPzNumberBox"));
    AcceptEditControlFontClass(QStringLiteral("TPzDBNumberBox"));
}
