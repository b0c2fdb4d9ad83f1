/*
 * Shows the banned members of a group as a grid of tiles and lifts a ban when a tile's delete
 * action fires. The page works on its own m_group: fetchGroupBans fills its list of bans,
 * refreshScrollView rebuilds the tiles from it, and unban replaces the whole group with the
 * service's answer and redraws. A long press starts editing mode and a tap ends it. Leaving
 * through back() tells the rest of the program once unban has been called.
 */
#include "imcontacts/GroupBansViewController.h"

#include <QMouseEvent>

#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "imcontacts/ContactView.h"
#include "imcontacts/GroupMemberDirectory.h"
#include "imcontacts/GroupNotifications.h"
#include "imcontacts/ImScreenStyle.h"
#include "imcontacts/TileGridView.h"
#include "platform/NotificationCenter.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/StringTable.h"

GroupBansViewController::GroupBansViewController(const ImGroup &group, QWidget *parent)
    : ViewController(parent)
    , m_group(group)
{
}

void GroupBansViewController::viewDidLoad()
{
    ImScreenStyle::fillBackground(this, Qt::white);
    setTitle(StringTable::text(QStringLiteral("title.groupBlackList")));
    // The bar item calls back() rather than just popping, because that is where the change
    // notification is posted.
    setLeftBarButtonItem({{}, Resources::image(QStringLiteral("back")), [this] { back(); }, {}});
    m_grid = new TileGridView(this);
    m_grid->setGeometry(10, 10, width() - 20, TileGridView::kTile);
    m_grid->longPressEnabled = true;
    // The grid callbacks and the service answers below hold a QPointer, so one that runs after the
    // page is gone does nothing.
    QPointer<GroupBansViewController> self(this);
    m_grid->onLongPress = [self](const QPoint &) {
        if (self && !self->m_isEditing)
            self->setScrollViewEditing(true);
    };
    m_grid->onTap = [self](ContactView *) {
        if (self && self->m_isEditing)
            self->setScrollViewEditing(false);
    };
    fetchGroupBans();
}

void GroupBansViewController::mouseReleaseEvent(QMouseEvent *event)
{
    // A release that reaches the page itself, such as one beside the tiles, also ends editing.
    if (m_isEditing)
        setScrollViewEditing(false);
    ViewController::mouseReleaseEvent(event);
}

void GroupBansViewController::fetchGroupBans()
{
    showHudInView(this, StringTable::text(QStringLiteral("group.ban.fetching")));
    QPointer<GroupBansViewController> self(this);
    ImClient::shared().chatManager().fetchGroupBans(m_group.groupId, [self](const QStringList &bans,
                                                                            const ImError &error) {
        if (!self)
            return;
        self->hideHud();
        // On an error the stored list stays as it was and the grid is not redrawn.
        if (error) {
            self->showHint(StringTable::text(QStringLiteral("group.ban.fetchFail")).arg(error.description));
            return;
        }
        self->m_group.bans = bans;
        self->refreshScrollView();
    });
}

void GroupBansViewController::refreshScrollView()
{
    if (!m_grid)
        return;
    const QStringList &bans = m_group.bans;
    m_grid->reset(int(bans.size()), 5, width());
    const QString me = GroupMemberDirectory::loginUsername();
    QPointer<GroupBansViewController> self(this);
    // Tiles are added in the order of the list, as unban takes the index it receives as a position
    // in m_group.bans.
    for (int k = 0; k < bans.size(); ++k) {
        ContactView *tile = m_grid->addTile(k);
        tile->setName(bans[k]);
        tile->setImage(Resources::image(QStringLiteral("chatListCellHead")));
        // The remark keeps the user name, which setScrollViewEditing later compares with the
        // logged-in user.
        tile->setRemark(bans[k]);
        // The user's own tile is never switched to editing. The others take the current mode, so a
        // redraw after an unban does not drop out of editing.
        if (bans[k] != me)
            tile->setEditing(m_isEditing);
        tile->deleteContact = [self](qint64 index) {
            if (self)
                self->unban(index);
        };
    }
}

void GroupBansViewController::setScrollViewEditing(bool editing)
{
    // Stored before the grid check, so tiles built later pick up the mode as well.
    m_isEditing = editing;
    if (!m_grid)
        return;
    const QString me = GroupMemberDirectory::loginUsername();
    for (ContactView *tile : m_grid->tiles()) {
        if (tile->remark() != me)
            tile->setEditing(editing);
    }
}

void GroupBansViewController::unban(qint64 index)
{
    m_isUpdate = true;
    // With three bans only 0 to 2 pass; at() below must not be called with anything else.
    if (index < 0 || index >= m_group.bans.size())
        return;
    showHudInView(this, StringTable::text(QStringLiteral("group.ban.removing")));
    QPointer<GroupBansViewController> self(this);
    ImClient::shared().chatManager().unblockOccupants(
        {m_group.bans.at(index)}, m_group.groupId, [self](const ImGroup &group, const ImError &error) {
            if (!self)
                return;
            self->hideHud();
            if (error) {
                self->showHint(error.description);
                return;
            }
            // The redraw must follow this assignment, so that tiles and list positions match
            // again.
            self->m_group = group;
            self->refreshScrollView();
        });
}

void GroupBansViewController::back()
{
    // m_isUpdate is set by any call to unban and not cleared, so several unbans still lead to a
    // single post here.
    if (m_isUpdate)
        NotificationCenter::defaultCenter().post(GroupNotifications::kGroupBansChanged);
    if (NavigationController *nav = navigationController())
        nav->popViewController(true);
}

TileGridView *GroupBansViewController::grid() const
{
    return m_grid;
}
