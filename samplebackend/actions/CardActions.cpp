#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"

void registerCardActions(SampleBackend &backend)
{
    (void)backend;
}
