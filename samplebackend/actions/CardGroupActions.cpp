// A contact's card, the card groups and their members.
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"

void registerCardGroupActions(SampleBackend &backend)
{
    (void)backend;
}
