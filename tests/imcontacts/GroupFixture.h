/*
 * Builds the data that group screen tests need on top of the logged-in phone of ImContactsFixture,
 * and adds two recorders for what screens send out. Groups go straight into the IM service and the
 * app's client then fetches them, while contacts and cached names are rows inserted in the shared
 * TableStore. The base SetUp has to run before any helper is used, because app, nav and the table
 * directory are set there.
 */
#pragma once

#include <QPushButton>

#include "ImContactsFixture.h"
#include "core/model/TableRecords.h"
#include "im/ImChatManager.h"
#include "imcontacts/IMChooseViewDelegate.h"
#include "platform/NotificationCenter.h"

// 张三 (1024, "loginUserRealName" 张三) with groups made straight on the service, contacts
// in the local table and names in the name cache.
class GroupFixture : public ImContactsFixture
{
protected:
    void SetUp() override
    {
        ImContactsFixture::SetUp();
        UserDefaults::standard().setValue(SessionKeys::kLoginUserRealName, QStringLiteral("张三"));
        UserDefaults::standard().setValue(SessionKeys::kLoginUserAvatar, QStringLiteral("upload/avatar/1024.png"));
    }

    ImChatManager &chat() { return app->chatManager(); }

    // A group on the service; the app's client learns of it.
    QString makeGroup(const QString &owner, const QStringList &members, ImGroupStyle style = ImGroupStyle::PrivateOnlyOwnerInvite,
                      int maxUsers = 200, const QString &subject = QStringLiteral("展会交流群"))
    {
        for (const QString &name : members + QStringList{owner})
            world.service->registerUser(name, name + QStringLiteral("-pw"));
        ImGroup group;
        group.subject = subject;
        group.owner = owner;
        // The owner is put in front of the members, so owner 1024 with members {1025} gives 1024,
        // 1025. Leave the owner out of members, or the name is listed twice.
        group.occupants = QStringList{owner} + members;
        group.setting.style = style;
        group.setting.maxUsersCount = maxUsers;
        const QString id = world.service->insertGroup(group);
        // The fetched list itself is dropped. Waiting for it lets a test open a screen as soon as
        // makeGroup returns.
        ImWorld::await<QList<ImGroup>>([&](auto done) { chat().fetchMyGroups(done); });
        return id;
    }

    static ContactsDetail contact(int lId, int userId, const QString &cardName, const QString &avatar = {})
    {
        ContactsDetail row;
        row.lId = lId;
        row.user_id = userId;
        // Null and empty differ here: a null name leaves the row without a card, an empty one
        // gives a card with an empty name.
        if (!cardName.isNull()) {
            UserCardDetail card;
            // The card carries the user's id, not the lId of the contact row.
            card.lId = userId;
            card.name = cardName;
            card.avatar = avatar;
            row.usercard = card;
        }
        return row;
    }
    static void addContact(int lId, int userId, const QString &cardName, const QString &avatar = {})
    {
        TableStore::shared().insert(contact(lId, userId, cardName, avatar));
    }
    static void addMiniUser(int id, const QString &name, const QString &avatar = {})
    {
        UserMini4List row;
        row.lId = id;
        row.name = name;
        row.avatar = avatar;
        TableStore::shared().insert(row);
    }

    // The screen on top of the navigation stack.
    template <class T>
    T *top()
    {
        // Gives null when the top screen is of another type, so callers assert on the result
        // before using it.
        return dynamic_cast<T *>(nav->topViewController());
    }
};

// Keeps what a choose list hands over and answers with a fixed verdict.
class RecordingChooseDelegate : public QObject, public IMChooseViewDelegate
{
public:
    std::optional<bool> viewControllerDidFinishSelectedSources(IMChooseViewController *,
                                                               const QVariantList &sources) override
    {
        calls.append(sources);
        return verdict;
    }
    QList<QVariantList> calls;
    bool verdict = true;
};

// Counts one notification.
class NotificationCounter : public QObject
{
public:
    explicit NotificationCounter(const QString &name)
    {
        NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification &n) {
            ++count;
            last = n.object;
        });
    }
    int count = 0;
    QVariant last;
};
