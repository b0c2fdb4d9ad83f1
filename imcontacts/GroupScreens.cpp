/*
 * Registers the group and chatroom screens by name, so that other screens can open them through
 * ScreenRegistry::push without including their headers. Each entry is a factory that turns the
 * pushed parameter map into constructor arguments: none, a group found by id, or values read from
 * the map by a lambda of its own. The factories run when a screen is opened, so registration
 * itself touches no group data.
 */
#include "imcontacts/ImContactsScreens.h"

#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "imcontacts/ChatGroupDetailViewController.h"
#include "imcontacts/ChatroomDetailViewController.h"
#include "imcontacts/ChatroomListViewController.h"
#include "imcontacts/ContactSelectionViewController.h"
#include "imcontacts/CreateGroupViewController.h"
#include "imcontacts/GroupBansViewController.h"
#include "imcontacts/GroupListViewController.h"
#include "imcontacts/GroupSettingViewController.h"
#include "imcontacts/GroupSubjectChangingViewController.h"
#include "imcontacts/MyChatroomListViewController.h"
#include "imcontacts/PublicGroupDetailViewController.h"
#include "imcontacts/PublicGroupListViewController.h"
#include "platform/widgets/ScreenRegistry.h"

namespace {

// "groupId", or the chat's "chatter".
QString groupIdIn(const QVariantMap &p)
{
    // A missing key reads as an empty string, so absent and empty "groupId" both fall back to
    // "chatter"; with neither the id is empty.
    const QString id = p.value(QStringLiteral("groupId")).toString();
    return id.isEmpty() ? p.value(QStringLiteral("chatter")).toString() : id;
}

// The client's group of that id (the one the detail fetched), or a group with the id only.
ImGroup groupIn(const QVariantMap &p)
{
    const QString id = groupIdIn(p);
    for (const ImGroup &group : ImClient::shared().chatManager().groupList()) {
        if (group.groupId == id)
            return group;
    }
    // The id is not in the client's list. The screen still opens, with the defaults of ImGroup for
    // the owner, the subject and the other fields.
    ImGroup group;
    group.groupId = id;
    return group;
}

// T cannot be deduced from the name, so callers spell it out; it must derive from ViewController
// and be constructible without arguments.
template <class T>
void addPlain(const QString &name)
{
    ScreenRegistry::add(name, [](const QVariantMap &) -> ViewController * { return new T; });
}

// The group is looked up at opening time, so the screen starts from the list as it is then. The
// screens registered this way hold the group by value and do not follow later changes of the list.
template <class T>
void addWithGroup(const QString &name)
{
    ScreenRegistry::add(name, [](const QVariantMap &p) -> ViewController * { return new T(groupIn(p)); });
}

} // namespace

void ImContactsScreens::registerGroupScreens()
{
    // The names must match the strings given to push: GroupListViewController, for one, opens
    // "PublicGroupListViewController" and "CreateGroupViewController".
    addPlain<GroupListViewController>(QStringLiteral("GroupListViewController"));
    addPlain<PublicGroupListViewController>(QStringLiteral("PublicGroupListViewController"));
    // Only "groupId" counts here; there is no fallback to "chatter".
    ScreenRegistry::add(QStringLiteral("PublicGroupDetailViewController"), [](const QVariantMap &p) -> ViewController * {
        return new PublicGroupDetailViewController(p.value(QStringLiteral("groupId")).toString());
    });
    addPlain<CreateGroupViewController>(QStringLiteral("CreateGroupViewController"));
    // Takes the bare id, so no lookup in the client's list is made for it.
    ScreenRegistry::add(QStringLiteral("ChatGroupDetailViewController"), [](const QVariantMap &p) -> ViewController * {
        return new ChatGroupDetailViewController(groupIdIn(p));
    });
    addWithGroup<GroupSettingViewController>(QStringLiteral("GroupSettingViewController"));
    addWithGroup<GroupSubjectChangingViewController>(QStringLiteral("GroupSubjectChangingViewController"));
    addWithGroup<GroupBansViewController>(QStringLiteral("GroupBansViewController"));
    // "blockSelectedUsernames": the names shown ticked; "delegate": an object that is an
    // IMChooseViewDelegate.
    ScreenRegistry::add(QStringLiteral("ContactSelectionViewController"), [](const QVariantMap &p) -> ViewController * {
        auto *selection =
            new ContactSelectionViewController(p.value(QStringLiteral("blockSelectedUsernames")).toStringList());
        QObject *owner = ScreenRegistry::objectIn(p, QStringLiteral("delegate"));
        // A cross-cast from QObject to the delegate interface. With no object, or one that does
        // not implement the interface, it gives null and the selection opens without a delegate.
        if (auto *delegate = dynamic_cast<IMChooseViewDelegate *>(owner))
            selection->setDelegate(delegate, owner);
        return selection;
    });
    // "chatroomId", or the chat's "chatter".
    ScreenRegistry::add(QStringLiteral("ChatroomDetailViewController"), [](const QVariantMap &p) -> ViewController * {
        const QString id = p.value(QStringLiteral("chatroomId")).toString();
        // An empty "chatroomId" with "chatter" set to "r7" opens room "r7".
        return new ChatroomDetailViewController(id.isEmpty() ? p.value(QStringLiteral("chatter")).toString() : id);
    });
    addPlain<ChatroomListViewController>(QStringLiteral("ChatroomListViewController"));
    addPlain<MyChatroomListViewController>(QStringLiteral("MyChatroomListViewController"));
}
