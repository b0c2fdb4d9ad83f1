/*
 * Creates one sound recorder on first request and installs it as the program's sound service; a
 * global GoogleTest environment makes that request before the tests run.
 */
#include "UiTestSupport.h"

namespace {
std::shared_ptr<RecordingSoundService> g_sounds;

class SoundEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { recordedSounds(); }
};

const auto *g_env = ::testing::AddGlobalTestEnvironment(new SoundEnvironment);
} // namespace

RecordingSoundService &recordedSounds()
{
    if (!g_sounds) {
        g_sounds = std::make_shared<RecordingSoundService>();
        Sounds::install(g_sounds);
    }
    return *g_sounds;
}
