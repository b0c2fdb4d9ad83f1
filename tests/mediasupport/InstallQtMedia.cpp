// Linked into the test programs whose screens play, record or film: they carry the media
// backend themselves (not as the app's plug-in) and install it before the first test.
#include "platform/media/QtMediaBackend.h"
#include "platform/widgets/Media.h"

#include <gtest/gtest.h>

namespace {
class QtMediaEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { Media::install(std::make_shared<QtMediaBackend>()); }
    void TearDown() override { Media::install(nullptr); }
};

[[maybe_unused]] ::testing::Environment *const g_media = ::testing::AddGlobalTestEnvironment(new QtMediaEnvironment);
} // namespace
