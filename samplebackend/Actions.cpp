#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"

void registerAllSampleActions(SampleBackend &backend)
{
    registerAccountActions(backend);
    registerExhibitionActions(backend);
    registerMeActions(backend);
}
