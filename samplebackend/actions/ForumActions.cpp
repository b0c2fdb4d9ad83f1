#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"

void registerForumActions(SampleBackend &backend)
{
    (void)backend;
}
