// People: person detail, follows and one's own cards.
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"

void registerPeopleActions(SampleBackend &backend)
{
    (void)backend;
}
