// A user's posts and the own forum lists.
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"

void registerMyForumActions(SampleBackend &backend)
{
    (void)backend;
}
