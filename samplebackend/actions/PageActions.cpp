// Exhibition and pavilion detail, notices and news items.
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"

void registerPageActions(SampleBackend &backend)
{
    (void)backend;
}
