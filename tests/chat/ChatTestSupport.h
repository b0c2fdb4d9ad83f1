#pragma once

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

#include "chat/ChatScreens.h"
#include "core/model/TableRecords.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/store/TableStore.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "tests/chat/BubblePoints.h"
#include "tests/im/ImTestSupport.h"

#include <gtest/gtest.h>

// <build>/gallery, where the chat tests leave pictures of what they showed.
inline QString galleryDir()
{
    const QString dir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../gallery"));
    QDir().mkpath(dir);
    return dir;
}

// Types text as an input method commits it (Chinese comes this way; QTest's key clicks take
// ASCII only).
inline void typeText(QWidget *field, const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(field, &commit);
}

inline void shoot(QWidget *widget, const QString &name)
{
    const QString path = galleryDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    const QPixmap shot = widget->grab();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
}

inline void tap(QWidget *widget, const QPoint &point)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, point);
}

// The signed-in user "1024" on an app client (the shared IM client) of an embedded service,
// with partners who log in on devices of their own and a fresh mini-user table.
class ChatFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TableStore::useDirectory(world.dir.filePath(QStringLiteral("db")));
        world.service->registerUser(QStringLiteral("1024"), QStringLiteral("1024-pw"));
        auto client = std::make_unique<LocalImClient>(*world.service, world.dir.filePath(QStringLiteral("app")));
        app = client.get();
        ImClient::setShared(std::move(client));
        ASSERT_FALSE(ImWorld::login(*app, QStringLiteral("1024"), QStringLiteral("1024-pw")).isError());
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
        ChatScreens::registerScreens();
    }

    void TearDown() override
    {
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        ImClient::setShared(nullptr);
    }

    ImChatManager &chat() { return app->chatManager(); }

    // Sends from a partner's device to the signed-in user and waits until it arrived.
    ImMessage sendFrom(LocalImClient &from, const ImMessageBody &body, const QVariantMap &ext = {})
    {
        world.clock.advance(1000);
        const QString chatter = from.chatManager().loginInfo().value(QStringLiteral("username")).toString();
        const int before = unreadOf(chatter);
        const ImMessage sent = from.chatManager().sendMessage(
            ImMessage::make(QStringLiteral("1024"), ImConversationType::Chat, body, ext));
        EXPECT_TRUE(waitUntil([&] { return unreadOf(chatter) > before; }));
        drainEvents();
        return sent;
    }

    int unreadOf(const QString &chatter)
    {
        for (const ImConversation &conversation : chat().conversations()) {
            if (conversation.chatter == chatter)
                return conversation.unreadCount;
        }
        return 0;
    }

    static void addMiniUser(int id, const QString &name, const QString &avatar = {})
    {
        UserMini4List row;
        row.lId = id;
        row.name = name;
        row.avatar = avatar;
        TableStore::shared().insert(row);
    }

    ImWorld world;
    LocalImClient *app = nullptr;
};
