/*
 * Lets the user choose how a group's messages arrive, with two switches that show the wanted state
 * while m_group holds the last state the server accepted. A member's changes are sent by
 * saveAction, which compares the two; the owner's push switch sends at once. Each request is
 * framed by beginSave and endSave, which count in m_pending so that requests running together
 * share one progress hint and one result.
 */
#include "imcontacts/GroupSettingViewController.h"

#include <QLabel>

#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "imcontacts/GroupMemberDirectory.h"
#include "imcontacts/ImScreenStyle.h"
#include "platform/widgets/StringTable.h"
#include "ui/SwitchView.h"

namespace {

QString text(const char *key)
{
    return StringTable::text(QString::fromLatin1(key));
}

} // namespace

// Ownership is settled once, here, and decides the rows, the save button and when the push switch
// sends.
GroupSettingViewController::GroupSettingViewController(const ImGroup &group, QWidget *parent)
    : ImTableScreen(parent)
    , m_group(group)
    , m_isOwner(group.owner == GroupMemberDirectory::loginUsername())
{
    // The screen owns both switches until a row takes one: the owner's table never shows the
    // block switch, and a blocked group's table never shows the push switch.
    m_pushSwitch = new SwitchView(this);
    m_pushSwitch->hide();
    m_pushSwitch->resize(51, 31);
    // Both switches get their state before toggled is connected, so the initial values start no
    // request.
    m_pushSwitch->setOnSilently(group.isPushNotificationEnabled);
    m_blockSwitch = new SwitchView(this);
    m_blockSwitch->hide();
    m_blockSwitch->resize(51, 31);
    m_blockSwitch->setOnSilently(group.isBlocked);
    connect(m_pushSwitch, &SwitchView::toggled, this, [this] { pushSwitchChanged(); });
    connect(m_blockSwitch, &SwitchView::toggled, this, [this] { blockSwitchChanged(); });
}

void GroupSettingViewController::viewDidLoad()
{
    setTitle(text("title.groupSetting"));
    if (!m_isOwner)
        setRightBarButtonItem({text("save"), {}, [this] { saveAction(); }, {}});
    makeTable();
    tableView()->setSeparatorsHidden(true);
}

void GroupSettingViewController::viewWillDisappear(bool)
{
    // Leaving takes the progress hint away, but requests under way go on.
    hideHud();
}

int GroupSettingViewController::numberOfRows(TableView *, int)
{
    if (m_isOwner)
        return 1;
    // A member sees the block row and the push row; with blocking on, the push row goes, as there
    // is nothing left to prompt for.
    return m_blockSwitch->isChecked() ? 1 : 2;
}

TableViewCell *GroupSettingViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    // For a member row 0 is the block row and row 1 the push row; for the owner row 0 is the push
    // row.
    const bool blockRow = !m_isOwner && indexPath.row == 0;
    const QString identifier = blockRow ? QStringLiteral("BlockCell") : QStringLiteral("PushCell");
    TableViewCell *cell = table->dequeueReusableCell(identifier);
    // The font is set only on new cells, since a reused one still has it.
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, identifier);
        QFont font = cell->textLabel()->font();
        font.setPixelSize(16);
        cell->textLabel()->setFont(font);
    }
    // The same two switches are placed again on each reload, so their state lives outside the
    // cells and survives it.
    SwitchView *control = blockRow ? m_blockSwitch : m_pushSwitch;
    ImScreenStyle::placeAtRight(cell, control, 50);
    if (blockRow)
        cell->textLabel()->setText(text("group.setting.blockMessage"));
    else
        cell->textLabel()->setText(text(m_pushSwitch->isChecked() ? "group.setting.receiveAndPrompt"
                                                                  : "group.setting.receiveAndUnprompt"));
    return cell;
}

void GroupSettingViewController::pushSwitchChanged()
{
    // For a member this only redraws the caption. The request speaks of ignoring, hence the
    // negation: switch on means ignore false.
    if (m_isOwner)
        isIgnoreGroup(!m_pushSwitch->isChecked());
    if (tableView())
        tableView()->reloadData();
}

void GroupSettingViewController::blockSwitchChanged()
{
    // The number of rows depends on this switch; the change itself waits for saveAction.
    if (tableView())
        tableView()->reloadData();
}

// One progress hint stays while every operation of a save runs; it goes, with one answer
// ("group.setting.fail" when any failed), once the last has answered.
void GroupSettingViewController::beginSave()
{
    if (m_pending++ == 0) {
        m_failed = false;
        showHudInView(this, text("group.setting.save"));
    }
}

void GroupSettingViewController::endSave(const ImError &error)
{
    // One failure sticks: with two requests, a failed first answer sets m_failed and lowers
    // m_pending from 2 to 1; a good second answer brings it to 0 and "group.setting.fail" is
    // shown.
    m_failed = m_failed || error.isError();
    if (--m_pending > 0)
        return;
    hideHud();
    showHint(text(m_failed ? "group.setting.fail" : "group.setting.success"));
}

void GroupSettingViewController::saveAction()
{
    const bool block = m_blockSwitch->isChecked();
    // m_group changes only on success, so a request that failed still counts as a change and the
    // next save sends it again. With no difference nothing is sent and no hint appears.
    const bool changeBlock = block != m_group.isBlocked;
    const bool changePush = m_pushSwitch->isChecked() != m_group.isPushNotificationEnabled;
    if (changeBlock) {
        beginSave();
        QPointer<GroupSettingViewController> self(this);
        // Captures the value that was sent, as the switch may have moved again before the answer
        // comes.
        auto done = [self, block](const ImGroup &, const ImError &error) {
            if (!self)
                return;
            if (!error)
                self->m_group.isBlocked = block;
            self->endSave(error);
        };
        if (block)
            ImClient::shared().chatManager().blockGroup(m_group.groupId, done);
        else
            ImClient::shared().chatManager().unblockGroup(m_group.groupId, done);
    }
    if (changePush)
        isIgnoreGroup(!m_pushSwitch->isChecked());
}

void GroupSettingViewController::isIgnoreGroup(bool ignore)
{
    beginSave();
    QPointer<GroupSettingViewController> self(this);
    ImClient::shared().chatManager().ignoreGroupPushNotification(
        m_group.groupId, ignore, [self, ignore](const QStringList &, const ImError &error) {
            if (!self)
                return;
            // The group stores "enabled" and the request "ignore", so the value is turned round
            // again.
            if (!error)
                self->m_group.isPushNotificationEnabled = !ignore;
            self->endSave(error);
        });
}
