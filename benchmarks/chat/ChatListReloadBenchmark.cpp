// A reload of the messages list (50 rows) over a mini-user table of 10,000 people: the names
// read once per reload, as the list does, against the former shape that read the whole table
// again for every row it drew.
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchGoals.h"

#include "chat/ChatListRows.h"
#include "chat/MiniUserCache.h"
#include "chat/RobotManager.h"
#include "core/model/TableRecords.h"
#include "core/store/TableStore.h"
#include "im/local/LocalImClient.h"
#include "im/local/LocalImService.h"

namespace {

constexpr int kMiniUsers = 10000;
constexpr int kRows = 50;

// A device with its store and the conversations of one reload.
struct ReloadWorld
{
    QTemporaryDir dir;
    TableStore store{dir.filePath(QStringLiteral("db"))};
    LocalImService service{dir.filePath(QStringLiteral("im"))};
    LocalImClient client{service, dir.filePath(QStringLiteral("client"))};
    RobotManager robots{[this]() -> ImChatManager & { return client.chatManager(); }};
    QList<ImConversation> conversations;

    ReloadWorld()
    {
        QList<UserMini4List> users;
        for (int i = 1; i <= kMiniUsers; ++i) {
            UserMini4List user;
            user.lId = 100000 + i;
            user.name = QStringLiteral("参展商联系人%1").arg(i);
            user.avatar = QStringLiteral("upload/avatar/%1.png").arg(user.lId);
            users << user;
        }
        store.merge(users);
        for (int i = 0; i < kRows; ++i) {
            ImConversation conversation;
            conversation.chatter = QString::number(100000 + 1 + i * (kMiniUsers / kRows));
            conversation.type = ImConversationType::Chat;
            conversations << conversation;
        }
    }
};

// The former list: every drawn row read the whole table.
void BM_ChatListReload_TableReadPerRow(benchmark::State &state)
{
    ReloadWorld world;
    for (auto _ : state) {
        for (const ImConversation &conversation : world.conversations) {
            const ChatListRows::Row row =
                ChatListRows::listRow(conversation, MiniUsers::load(world.store), world.client.chatManager(),
                                      world.robots);
            benchmark::DoNotOptimize(row);
        }
    }
}

// The list now, after the table changed (a message brought a new name): one read, then the rows.
void BM_ChatListReload_OneTableRead(benchmark::State &state)
{
    ReloadWorld world;
    MiniUserCache cache(world.store);
    UserMini4List touched;
    touched.lId = 100001;
    touched.name = QStringLiteral("参展商联系人1");
    for (auto _ : state) {
        state.PauseTiming();
        world.store.update(touched);
        state.ResumeTiming();
        const MiniUsers &users = cache.users();
        for (const ImConversation &conversation : world.conversations) {
            const ChatListRows::Row row =
                ChatListRows::listRow(conversation, users, world.client.chatManager(), world.robots);
            benchmark::DoNotOptimize(row);
        }
    }
}

// The list now, with the table unchanged since the last reload: no read at all.
void BM_ChatListReload_TableUnchanged(benchmark::State &state)
{
    ReloadWorld world;
    MiniUserCache cache(world.store);
    cache.users();
    for (auto _ : state) {
        const MiniUsers &users = cache.users();
        for (const ImConversation &conversation : world.conversations) {
            const ChatListRows::Row row =
                ChatListRows::listRow(conversation, users, world.client.chatManager(), world.robots);
            benchmark::DoNotOptimize(row);
        }
    }
}

} // namespace

BENCHMARK(BM_ChatListReload_TableReadPerRow)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ChatListReload_OneTableRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ChatListReload_TableUnchanged)->Unit(benchmark::kMillisecond)->MinTime(1.0);

namespace {
const bool kChatListReloadGoal = BenchGoals::add(
    {"messages list reload, 50 rows over 10,000 mini users, one table read against one per row",
     BenchGoals::Kind::ThroughputAtLeast, "BM_ChatListReload_OneTableRead/min_time:2.000",
     "BM_ChatListReload_TableReadPerRow/min_time:2.000", 10.0, BenchGoals::Clock::Cpu});
} // namespace
