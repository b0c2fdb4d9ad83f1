#include "core/net/LoginUser.h"
#include "core/net/SessionKeys.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

// "The user's own" needs a real, equal id on both sides: an anonymous author (0) is nobody's,
// even while nobody is logged in.
TEST(LoginUserTest, OwnOnlyForEqualIdsAboveZero)
{
    const struct
    {
        QVariant stored;
        qint64 asked;
        bool own;
    } cases[] = {
        {QStringLiteral("1024"), 1024, true},
        {1024, 1024, true},
        {QStringLiteral("1024"), 1025, false},
        {QVariant(), 0, false},
        {QStringLiteral("0"), 0, false},
        {QStringLiteral("-3"), -3, false},
        {QStringLiteral("abc"), 0, false},
    };
    for (const auto &c : cases) {
        UserDefaults::standard().clear();
        if (c.stored.isValid())
            UserDefaults::standard().setValue(SessionKeys::kLoginUserId, c.stored);
        EXPECT_EQ(LoginUser::isLoginUser(c.asked), c.own) << c.stored.toString().toStdString() << " " << c.asked;
    }
    UserDefaults::standard().clear();
}
