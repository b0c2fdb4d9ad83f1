#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"

void registerServiceActions(SampleBackend &backend)
{
    (void)backend;
}
