// The contacts tab: frequent contacts, user search and card-exchange requests.
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"

void registerContactsTabActions(SampleBackend &backend)
{
    (void)backend;
}
