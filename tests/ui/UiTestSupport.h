#pragma once

#include "platform/WidgetTestSupport.h"
#include "platform/widgets/SoundService.h"

// The sounds of the whole program go to one recorder (the pop-up's sound tool keeps its
// sounds for the run, registered with the service in place at its first use).
RecordingSoundService &recordedSounds();
