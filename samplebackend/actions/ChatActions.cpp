/*
 * Registers no actions; the cast only keeps the unused parameter from warning.
 */
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"

void registerChatActions(SampleBackend &backend)
{
    (void)backend;
}
