/*
 * Shows one IM group with its member tiles and settings rows, and lets the user invite, remove or
 * ban members, clear the messages, or leave or dissolve the group. The state is m_chatGroup, with
 * m_dataSource as the member list the tiles are drawn from; service answers replace both, and a
 * table reload then redraws them. Rights follow from m_occupantType, which is worked out once the
 * group has been fetched. Answers can arrive after the screen is closed, so their handlers check a
 * guarded pointer before touching it. Clearing and leaving are announced through the notification
 * centre.
 */
#include "imcontacts/ChatGroupDetailViewController.h"

#include <QCoreApplication>
#include <QDebug>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QThreadPool>

#include "cards/CardScreenNames.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "im/ImSync.h"
#include "imcontacts/ContactSelectionViewController.h"
#include "imcontacts/ContactView.h"
#include "imcontacts/GroupMemberDirectory.h"
#include "imcontacts/GroupNotifications.h"
#include "imcontacts/TileGridView.h"
#include "platform/Alerts.h"
#include "platform/NotificationCenter.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/WidgetAlertPresenter.h"
#include "ui/IMAlertView.h"

namespace {

QString text(const char *key)
{
    return StringTable::text(QString::fromLatin1(key));
}

ImChatManager &chat()
{
    return ImClient::shared().chatManager();
}

// Looks the group up in the chat manager's list. An unknown id gives a group that holds only that
// id, which is enough for fetchGroupInfo to ask the service for the rest.
ImGroup knownGroup(const QString &groupId)
{
    for (const ImGroup &group : chat().groupList()) {
        if (group.groupId == groupId)
            return group;
    }
    ImGroup group;
    group.groupId = groupId;
    return group;
}

QPushButton *footerButton(QWidget *footer, const QString &title, const QColor &colour)
{
    auto *button = new QPushButton(title, footer);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; background: rgb(%1, %2, %3); }")
                              .arg(colour.red())
                              .arg(colour.green())
                              .arg(colour.blue()));
    return button;
}

} // namespace

ChatGroupDetailViewController::ChatGroupDetailViewController(const QString &groupId, QWidget *parent)
    : ChatGroupDetailViewController(knownGroup(groupId), parent)
{
}

ChatGroupDetailViewController::ChatGroupDetailViewController(const ImGroup &group, QWidget *parent)
    : ImTableScreen(parent)
    , m_chatGroup(group)
{
    chat().removeListener(this);
    chat().addListener(this);
}

// The chat manager and the notification centre hold this object as listener and observer, so both
// must let go of it before it is gone.
ChatGroupDetailViewController::~ChatGroupDetailViewController()
{
    chat().removeListener(this);
    NotificationCenter::defaultCenter().removeObserver(this);
}

void ChatGroupDetailViewController::viewDidLoad()
{
    setTitle(QStringLiteral("群组详情"));
    // The column count is fixed here and used for the grid, the add button and the height of row
    // 0, so these three agree. It has to be set before the table asks for its rows.
    m_colOfRow = TileGridView::columnsFor(PhoneScreen::width());
    makeTable();
    tableView()->setSeparatorsHidden(true);

    m_footerView = new QWidget;
    m_footerView->resize(PhoneScreen::width(), 160);
    // The buttons keep 20 on each side, so a 320 wide footer gives them 280.
    const int w = m_footerView->width() - 40;
    m_clearButton = footerButton(m_footerView, text("group.removeAllMessages"), QColor(87, 186, 205));
    m_clearButton->setGeometry(20, 40, w, 35);
    connect(m_clearButton, &QPushButton::clicked, this, [this] { clearMessages(); });
    m_exitButton = footerButton(m_footerView, text("group.leave"), QColor(191, 48, 49));
    m_exitButton->setGeometry(20, 105, w, 35);
    // Leave and dissolve share one rectangle and both start hidden, because the user's role is
    // unknown until the group has been fetched. refreshFooterView then shows exactly one of them.
    m_exitButton->hide();
    connect(m_exitButton, &QPushButton::clicked, this, [this] { exitOrDissolve(); });
    m_dissolveButton = footerButton(m_footerView, text("group.destroy"), QColor(191, 48, 49));
    m_dissolveButton->setGeometry(20, 105, w, 35);
    m_dissolveButton->hide();
    connect(m_dissolveButton, &QPushButton::clicked, this, [this] { exitOrDissolve(); });
    tableView()->setTableFooterView(m_footerView);

    NotificationCenter::defaultCenter().addObserver(this, GroupNotifications::kGroupBansChanged,
                                                    [this](const Notification &) { groupBansChanged(); });
    // Comes last, since the answer redraws the table and footer built above.
    fetchGroupInfo();
}

void ChatGroupDetailViewController::fetchGroupInfo()
{
    showHudInView(this, text("loadData"));
    QPointer<ChatGroupDetailViewController> self(this);
    chat().fetchGroupInfo(m_chatGroup.groupId, true, [self](const ImGroup &group, const ImError &error) {
        if (!self)
            return;
        self->hideHud();
        // On failure the group and members stay as they were. If this was the first fetch, the
        // tile list is empty and both role buttons remain hidden.
        if (error) {
            self->showHint(text("group.fetchInfoFail"));
            return;
        }
        self->m_chatGroup = group;
        self->reloadDataSource();
    });
}

void ChatGroupDetailViewController::reloadDataSource()
{
    // 0 stands for the owner and 1 for anyone else. It is set before the two refreshes, because
    // the table and the footer both depend on isOwner().
    m_occupantType = m_chatGroup.owner == GroupMemberDirectory::loginUsername() ? 0 : 1;
    m_dataSource = m_chatGroup.occupants;
    refreshScrollView();
    refreshFooterView();
    // The invitation leaves its progress display up until this point. After fetchGroupInfo it has
    // already been hidden.
    hideHud();
}

void ChatGroupDetailViewController::refreshScrollView()
{
    if (tableView())
        tableView()->reloadData();
}

void ChatGroupDetailViewController::refreshFooterView()
{
    // The footer and its buttons are made together in viewDidLoad, so this one test covers the
    // buttons as well.
    if (!m_footerView)
        return;
    m_dissolveButton->setVisible(isOwner());
    m_exitButton->setVisible(!isOwner());
}

void ChatGroupDetailViewController::fillTile(ContactView *tile, const QString &username)
{
    const GroupMemberDirectory::Entry entry = GroupMemberDirectory::entryFor(username);
    tile->setCaption(entry.caption);
    const QImage placeholder = Resources::image(QStringLiteral("icon_user_default"));
    // Someone known without an avatar of their own keeps the placeholder.
    if (!entry.avatarUrl.isEmpty())
        tile->imageView()->setImageWithUrl(entry.avatarUrl, placeholder);
    else if (!entry.caption.isEmpty())
        tile->imageView()->setImage(placeholder);
}

TableViewCell *ChatGroupDetailViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    // Row 0 holds the whole member grid in a single cell. The other rows are plain text cells with
    // their own reuse identifier, so the two kinds do not get mixed up.
    if (indexPath.row == 0) {
        TableViewCell *cell = nullptr;
        TileGridView *grid = TileGridView::dequeueInCell(table, &cell);
        m_grid = grid;
        const int n = int(m_dataSource.size());
        // A reused grid is reset for the current member count before tiles are added, so the steps
        // below can start from tile 0.
        grid->reset(n, m_colOfRow, table->viewport()->width());
        // The owner can invite in any group. Other members can do so only when the group's style
        // is PrivateMemberCanInvite.
        const bool canInvite = isOwner() || m_chatGroup.setting.style == ImGroupStyle::PrivateMemberCanInvite;
        grid->longPressEnabled = isOwner();
        QPointer<ChatGroupDetailViewController> self(this);
        // The callbacks are set again each time the row is built, because the grid may come from
        // the reuse pool. They hold a guarded pointer, since the grid does not own the screen.
        grid->onLongPress = [self](const QPoint &point) {
            if (self)
                self->longPressAt(point);
        };
        grid->onTap = [self](ContactView *tile) {
            if (self)
                self->contactsViewTap(tile);
        };
        for (int k = 0; k < n; ++k) {
            // The tile's index is its position in m_dataSource, and removeOccupant reads the name
            // back by that index. Any change to the list must therefore be followed by a table
            // reload.
            ContactView *tile = grid->addTile(k);
            tile->setName(m_dataSource[k]);
            fillTile(tile, m_dataSource[k]);
            tile->deleteContact = [self](qint64 index) {
                if (self)
                    self->removeOccupant(index);
            };
        }
        if (canInvite) {
            auto *add = new QPushButton(grid);
            // The button's place is worked out from the member count and the column count, the
            // same numbers the grid was reset with.
            add->setGeometry(TileGridView::addButtonRect(n, m_colOfRow));
            add->setIcon(QIcon(QPixmap::fromImage(Resources::image(QStringLiteral("group_participant_add")))));
            add->setIconSize(QSize(50, 50));
            add->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
            connect(add, &QPushButton::clicked, this, [this] { showInvitation(); });
            add->show();
            m_addButton = add;
        } else {
            // Cleared so that addButton() does not return a button from an earlier build of the
            // row when the user may not invite.
            m_addButton = nullptr;
        }
        return cell;
    }
    TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("Cell"));
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Value1, QStringLiteral("Cell"));
    QFont font = cell->textLabel()->font();
    font.setPixelSize(16);
    cell->textLabel()->setFont(font);
    cell->detailTextLabel()->setFont(font);
    // The group id and the other values are shown as plain text, so markup characters in them are
    // not interpreted.
    cell->textLabel()->setTextFormat(Qt::PlainText);
    cell->detailTextLabel()->setTextFormat(Qt::PlainText);
    // A reused cell can carry the value and arrow of another row. Both are put back to the common
    // case here, and rows 1 and 2 then switch the arrow off.
    cell->detailTextLabel()->clear();
    cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    switch (indexPath.row) {
    case 1:
        cell->textLabel()->setText(text("group.id"));
        cell->detailTextLabel()->setText(m_chatGroup.groupId);
        cell->setAccessoryType(TableViewCell::Accessory::None);
        break;
    case 2:
        cell->textLabel()->setText(text("group.occupantCount"));
        // Shows members against the limit, for example "12 / 200".
        cell->detailTextLabel()->setText(QStringLiteral("%1 / %2")
                                             .arg(m_chatGroup.occupantsCount())
                                             .arg(m_chatGroup.setting.maxUsersCount));
        cell->setAccessoryType(TableViewCell::Accessory::None);
        break;
    case 3:
        cell->textLabel()->setText(text("title.groupSetting"));
        break;
    case 4:
        cell->textLabel()->setText(text("title.groupSubjectChanging"));
        break;
    default:
        cell->textLabel()->setText(text("title.groupBlackList"));
        break;
    }
    return cell;
}

double ChatGroupDetailViewController::heightForRow(TableView *, const IndexPath &indexPath)
{
    // Row 0 grows with the grid: two lines of tiles need twice kTile plus 40. The count comes from
    // m_dataSource, so the height is right only after a reload that follows a change of that list.
    if (indexPath.row == 0)
        return TileGridView::rowsFor(int(m_dataSource.size()), m_colOfRow) * TileGridView::kTile + 40;
    return 50;
}

void ChatGroupDetailViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    table->deselectRow(indexPath, true);
    // The pushed screens receive only the group id, not this screen's copy of the group.
    const QVariantMap properties{{QStringLiteral("groupId"), m_chatGroup.groupId}};
    switch (indexPath.row) {
    case 3:
        ScreenRegistry::push(this, QStringLiteral("GroupSettingViewController"), properties);
        break;
    case 4:
        ScreenRegistry::push(this, QStringLiteral("GroupSubjectChangingViewController"), properties);
        break;
    case 5:
        // Row 5 opens the ban list for the owner only. For other members the tap just clears the
        // selection.
        if (isOwner())
            ScreenRegistry::push(this, QStringLiteral("GroupBansViewController"), properties);
        break;
    default:
        break;
    }
}

void ChatGroupDetailViewController::contactsViewTap(ContactView *tile)
{
    // A tap on the user's own tile does nothing.
    if (!tile || GroupMemberDirectory::isOwnUser(tile->name()))
        return;
    // A member found among the contacts opens the contact card. Others open the profile screen
    // below.
    if (const std::optional<ContactsDetail> contact = GroupMemberDirectory::contactFor(tile->name())) {
        ScreenRegistry::push(this, QStringLiteral("KIVContactsCardDetailViewController"),
                             {{QStringLiteral("operationFlag"), 0},
                              {QStringLiteral("contactsDetail"), CardScreenNames::recordProperty(*contact)}});
        return;
    }
    // The member name doubles as a numeric id here: "10025" becomes 10025, and a name that is not
    // a number becomes 0. The user name is passed empty.
    ScreenRegistry::push(this, QStringLiteral("UserProfileViewController"),
                         {{QStringLiteral("username"), QString()}, {QStringLiteral("lId"), tile->name().toInt()}});
}

void ChatGroupDetailViewController::longPressAt(const QPoint &point)
{
    // Ownership is tested again here, although the grid reports long presses only for the owner,
    // because the role may have changed since the row was built.
    if (!isOwner() || !m_grid)
        return;
    ContactView *tile = m_grid->tileAt(point);
    if (!tile || GroupMemberDirectory::isOwnUser(tile->name()))
        return;
    // The index is kept instead of the tile, since a reload may replace the tiles while the sheet
    // is open.
    const qint64 index = tile->index();
    QPointer<ChatGroupDetailViewController> self(this);
    ActionSheetRequest sheet;
    sheet.otherTitles = {text("delete"), text("friend.block")};
    sheet.cancelTitle = text("cancel");
    sheet.onButton = [self, index](int button) {
        if (!self)
            return;
        // Button numbers follow the order of otherTitles, so 0 deletes and 1 bans. A new title
        // must go after these two or the numbers here must change. Any other number does nothing.
        if (button == 0)
            self->removeOccupant(index);
        else if (button == 1)
            self->banOccupant(index);
    };
    ActionSheets::presenter().present(std::move(sheet));
}

void ChatGroupDetailViewController::removeOccupant(qint64 index)
{
    changeOccupant(index, false);
}

void ChatGroupDetailViewController::banOccupant(qint64 index)
{
    changeOccupant(index, true);
}

// Removing and banning differ only in the progress text and the service call, so both share the
// bounds check and the answer handling. The service answers with the updated group, whose
// occupants become the new tile list; on an error the list stays unchanged and the service's
// description is shown.
void ChatGroupDetailViewController::changeOccupant(qint64 index, bool ban)
{
    if (index < 0 || index >= m_dataSource.size())
        return;
    // The name is copied out before the request, because m_dataSource can be replaced while the
    // call is running.
    const QString username = m_dataSource.at(index);
    showHudInView(this, text(ban ? "group.ban.adding" : "group.removingOccupant"));
    QPointer<ChatGroupDetailViewController> self(this);
    auto done = [self](const ImGroup &group, const ImError &error) {
        if (!self)
            return;
        self->hideHud();
        if (error) {
            self->showHint(error.description);
            return;
        }
        self->m_chatGroup = group;
        self->m_dataSource = group.occupants;
        self->refreshScrollView();
    };
    if (ban)
        chat().blockOccupants({username}, m_chatGroup.groupId, done);
    else
        chat().removeOccupants({username}, m_chatGroup.groupId, done);
}

void ChatGroupDetailViewController::showInvitation()
{
    // The current members are passed in so that the selection screen knows who already belongs to
    // the group.
    auto *selection = new ContactSelectionViewController(m_chatGroup.occupants);
    selection->setDelegate(this, this);
    if (NavigationController *nav = navigationController())
        nav->pushViewController(selection, true);
    else
        delete selection;
}

std::optional<bool> ChatGroupDetailViewController::viewControllerDidFinishSelectedSources(IMChooseViewController *,
                                                                                          const QVariantList &sources)
{
    // The limit counts present and chosen members together. With a limit of 200 and 198 members,
    // two more make exactly 200 and pass, while three make 201, which shows the alert and returns
    // false.
    if (m_chatGroup.setting.maxUsersCount < sources.size() + m_chatGroup.occupantsCount()) {
        AlertRequest alert;
        alert.title = text("group.maxUserCount");
        alert.buttons = {text("ok")};
        Alerts::presenter().present(std::move(alert));
        return false;
    }
    showHudInView(this, text("group.addingOccupant"));
    QStringList usernames;
    for (const QVariant &source : sources)
        usernames.append(source.toString());
    // Both arguments are filled in by one arg() call, so a '%' sequence inside the user name is
    // not taken for a placeholder.
    const QString welcome = text("group.somebodyInvite").arg(GroupMemberDirectory::loginUsername(), m_chatGroup.subject);
    const QString groupId = m_chatGroup.groupId;
    QPointer<ChatGroupDetailViewController> self(this);
    // imWait blocks until the service has answered, so the call runs on a pool thread and the
    // window stays responsive. The lambda takes copies of the names, text and id, and only carries
    // the guarded pointer along without using it on that thread.
    QThreadPool::globalInstance()->start([self, usernames, welcome, groupId] {
        std::pair<ImGroup, ImError> result;
        // With nobody selected the service is not called. The result then holds no error, and the
        // code below goes straight on to reloadDataSource, which also hides the progress display.
        if (!usernames.isEmpty()) {
            result = imWait<ImGroup>([&](ImCompletion<ImGroup> done) {
                chat().addOccupants(usernames, groupId, welcome, done);
            });
        }
        const bool added = !usernames.isEmpty();
        // Widgets may be touched only on the main thread, so the result is queued to the
        // application object, which lives there. The screen is checked there, right before use.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, result, added] {
                if (!self)
                    return;
                if (result.second) {
                    self->hideHud();
                    self->showHint(result.second.description);
                    return;
                }
                // With nobody added, the result holds an empty default group, which must not
                // overwrite the real one.
                if (added)
                    self->m_chatGroup = result.first;
                self->reloadDataSource();
            },
            Qt::QueuedConnection);
    });
    return true;
}

void ChatGroupDetailViewController::clearMessages()
{
    const QString groupId = m_chatGroup.groupId;
    IMAlertView::showAlertWithTitle(
        text("prompt"), text("sureToDelete"),
        [groupId](int button, IMAlertView *alert) {
            // The screen deletes nothing itself; it posts the group id and leaves the work to the
            // observers. The id is copied, so the alert can be answered even when the screen is
            // gone.
            if (button != alert->cancelButtonIndex())
                NotificationCenter::defaultCenter().post(GroupNotifications::kRemoveAllMessages, groupId);
        },
        text("cancel"), {text("ok")});
}

void ChatGroupDetailViewController::exitOrDissolve()
{
    // The role is read once and captured, so the progress text, the service call and a failure
    // message all speak of the same action.
    const bool owner = isOwner();
    showHudInView(this, text(owner ? "group.destroy" : "group.leave"));
    QPointer<ChatGroupDetailViewController> self(this);
    auto done = [self, owner](const ImError &error) {
        if (self)
            self->hideHud();
        if (error) {
            if (self)
                self->showHint(text(owner ? "group.destroyFail" : "group.leaveFail"));
            return;
        }
        // Posted on success even when this screen has been closed, since observers elsewhere still
        // need to learn that the group is gone for the user. A failure returns before this line.
        NotificationCenter::defaultCenter().post(GroupNotifications::kExitGroup);
    };
    if (owner)
        chat().destroyGroup(m_chatGroup.groupId, done);
    else
        chat().leaveGroup(m_chatGroup.groupId, done);
}

void ChatGroupDetailViewController::groupBansChanged()
{
    // The ban list changed the group on the service: take the members from there.
    QPointer<ChatGroupDetailViewController> self(this);
    chat().fetchGroupInfo(m_chatGroup.groupId, true, [self](const ImGroup &group, const ImError &error) {
        // This refresh runs in the background without a progress display, so an error is passed
        // over and the members shown so far remain.
        if (!self || error)
            return;
        self->m_chatGroup = group;
        self->m_dataSource = group.occupants;
        // Only the table is redrawn. The user's role is not worked out again, so the footer stays
        // as it is.
        self->refreshScrollView();
    });
}

// The answer is only logged; neither the group nor the table changes.
void ChatGroupDetailViewController::didIgnoreGroupPushNotification(const QStringList &ignoredGroupIds,
                                                                   const ImError &)
{
    qInfo().noquote() << QStringLiteral("ignored group list:%1.").arg(ignoredGroupIds.join(QLatin1Char(',')));
}

TileGridView *ChatGroupDetailViewController::grid() const
{
    return m_grid;
}

QPushButton *ChatGroupDetailViewController::addButton() const
{
    return m_addButton;
}
