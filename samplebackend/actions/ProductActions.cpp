// An exhibitor's products one by one, the company introduction and the staff list.
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"

void registerProductActions(SampleBackend &backend)
{
    (void)backend;
}
