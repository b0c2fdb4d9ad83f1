#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"

void registerImContactsActions(SampleBackend &backend)
{
    (void)backend;
}
