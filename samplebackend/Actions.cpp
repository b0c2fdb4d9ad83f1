/*
 * Registers the actions of each listed module with one back end, by handing the same object to
 * every function in turn. One call is enough to set them all up, and a new module joins by adding
 * its own call to this list.
 */
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"

void registerAllSampleActions(SampleBackend &backend)
{
    registerAccountActions(backend);
    registerAccountRegistrationActions(backend);
    registerAccountOrgActions(backend);
    registerExhibitionActions(backend);
    registerMeActions(backend);
    registerServiceActions(backend);
    registerCardActions(backend);
    registerForumActions(backend);
    registerChatActions(backend);
    registerImContactsActions(backend);
    registerFilterActions(backend);
    registerWebActions(backend);
    registerTicketActions(backend);
    registerExhibitorActions(backend);
    registerContactsTabActions(backend);
    registerMyForumActions(backend);
    registerPeopleActions(backend);
    registerCardGroupActions(backend);
    registerPageActions(backend);
    registerProductActions(backend);
}
