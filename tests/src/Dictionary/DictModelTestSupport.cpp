/*
 * Keeps the fixture's trigger-template reset out of line, so the header does without UTrgUtils.h.
 */
#include "DictModelTestSupport.h"

#include "UTrgUtils.h"

void DictStoreTest::ResetTriggerTemplatesForTest()
{
    ResetTriggerTemplates();
}
