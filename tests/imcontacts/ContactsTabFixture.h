/*
 * Extends the messaging fixture with a login on the back end and with helpers shared by the
 * contacts tab's tests. contact() builds records for the local table, while sentTo and
 * waitForRequests look at what the sample back end has received. topPlaceholder and alertTexts
 * read what the app showed in return.
 */
#pragma once

#include "ImContactsFixture.h"

#include "core/model/Records.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/store/SyncTimeStamps.h"
#include "platform/widgets/PlaceholderViewController.h"

// 张三 logged in on the back end as well, with the contacts tab's helpers.
class ContactsTabFixture : public ImContactsFixture
{
protected:
    void SetUp() override
    {
        ImContactsFixture::SetUp();
        UserDefaults::standard().setValue(SessionKeys::kLoginUserRealName, QStringLiteral("张三"));
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(1);
    }
    void TearDown() override
    {
        // The flag lives in a shared object that outlasts the test, so it is put back before the
        // base fixture is taken down.
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        ImContactsFixture::TearDown();
    }

    // A user contact of the local table.
    static ContactsDetail contact(int lId, int userId, const QString &name, const QString &groups,
                                  const QString &memo = {}, int enterpriseId = 0)
    {
        ContactsDetail c;
        c.lId = lId;
        c.user_id = userId;
        c.group_ids = groups;
        c.memo = memo;
        c.enterprise_id = enterpriseId;
        UserCardDetail card;
        card.name = name;
        card.title = QStringLiteral("经理");
        c.usercard = card;
        return c;
    }

    QList<QMap<QString, QString>> sentTo(const QString &action) const
    {
        QList<QMap<QString, QString>> out;
        for (const SampleBackend::Seen &seen : backend.requests(QStringLiteral("/app/") + action))
            out << seen.fields;
        return out;
    }
    bool waitForRequests(const QString &action, int count)
    {
        // At least count, so a request that arrives early does not make the wait miss its moment.
        return waitUntil([&] { return backend.requestCount(QStringLiteral("/app/") + action) >= count; });
    }
    PlaceholderViewController *topPlaceholder() const
    {
        return dynamic_cast<PlaceholderViewController *>(nav->topViewController());
    }
    QStringList alertTexts() const
    {
        QStringList out = alerts->messages();
        // The general network error is left out, so that the texts compared are those of the
        // action under test.
        out.removeAll(HttpUtil::networkErrorText());
        return out;
    }
};
