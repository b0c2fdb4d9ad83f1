#include "im/xmpp/XmppSteps.h"

#include <gtest/gtest.h>

#include <QList>

// The steps of a chain wait for answers the way the client's requests do: each step hands its
// `again` to a pending answer, and the test decides when (or whether) that answer comes.
TEST(XmppStepsTest, StepsRunInTurnUntilOneEndsTheChain)
{
    QList<XmppSteps::Again> pending;
    int runs = 0;
    XmppSteps::run([&](const XmppSteps::Again &again) {
        if (++runs < 3)
            pending.append(again);
    });
    EXPECT_EQ(runs, 1);
    while (!pending.isEmpty())
        pending.takeFirst()();
    EXPECT_EQ(runs, 3);
}

TEST(XmppStepsTest, AChainWhoseAnswerNeverComesIsFreedWithThatAnswer)
{
    auto state = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = state;
    XmppSteps::Again pending;
    XmppSteps::run([state, &pending](const XmppSteps::Again &again) {
        ++*state;
        pending = again;
    });
    state.reset();
    ASSERT_FALSE(watch.expired()) << "the pending answer keeps the chain";
    pending = nullptr; // the request is dropped, as when the client stops
    EXPECT_TRUE(watch.expired());
}

TEST(XmppStepsTest, AFinishedChainIsFreed)
{
    auto state = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = state;
    XmppSteps::run([state](const XmppSteps::Again &) { ++*state; });
    state.reset();
    EXPECT_TRUE(watch.expired());
}
