// The root controller's call-screen maker gives the built call screen, with the session,
// the partner, the kind of call and its direction as the registry passes them.
#include "app/FeatureScreens.h"
#include "chat/CallViewController.h"
#include "im/ImClient.h"
#include "im/local/LocalImClient.h"
#include "im/local/LocalImService.h"
#include "shell/ShellScreens.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CallScreenMakerTest, RootControllerOpensTheCallScreenForBothDirections)
{
    QTemporaryDir dir;
    LocalImService service(dir.filePath(QStringLiteral("im")));
    // Set before the call screens are made and cleared at the end, while the service and the
    // folder, both locals of this test, still exist.
    ImClient::setShared(std::make_unique<LocalImClient>(service, dir.filePath(QStringLiteral("client"))));
    FeatureScreens::registerAll();
    // Two of the four combinations are enough to see each kind of call and each direction once.
    const struct
    {
        ImCallType type;
        bool isIncoming;
    } cases[] = {{ImCallType::Video, true}, {ImCallType::Voice, false}};
    for (const auto &c : cases) {
        ImCallSession session;
        session.sessionId = QStringLiteral("call-7");
        session.remoteUsername = QStringLiteral("1025");
        session.type = c.type;
        // The maker hands over a bare pointer; the unique_ptr deletes the screen at the end of
        // each pass, before the next one is made.
        std::unique_ptr<ViewController> made(ShellScreens::callScreen(session, c.isIncoming));
        auto *screen = dynamic_cast<CallViewController *>(made.get());
        // Null too if the maker gave some other kind of screen.
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->sessionId(), QStringLiteral("call-7"));
        EXPECT_EQ(screen->chatter(), QStringLiteral("1025"));
        EXPECT_EQ(screen->isVideo(), c.type == ImCallType::Video);
        EXPECT_EQ(screen->isIncoming(), c.isIncoming);
    }
    ImClient::setShared(nullptr);
}
