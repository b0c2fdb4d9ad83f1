/*
 * Edits the push options in a local form and hands them to the IM client on save. Loading copies
 * the client's options into the form, the switch and the rows then change only the form, and
 * saving asks the form what differs from the client's options at that moment. The do-not-disturb
 * rows are drawn from the form, so each choice there reloads the table to move the checkmark.
 */
#include "imcontacts/PushNotificationViewController.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "imcontacts/ImScreenStyle.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/StringTable.h"
#include "ui/IMAlertView.h"
#include "ui/SwitchView.h"
#include "platform/widgets/PlainLabel.h"

namespace {
// The index is both the row and the form's do-not-disturb status: 0 all day, 1 at night, 2 off.
// Reordering the keys would put the checkmark beside the wrong text.
const char *const kStatusKeys[] = {"setting.open", "setting.nightOpen", "setting.close"};
}

PushNotificationViewController::PushNotificationViewController(QWidget *parent)
    : ImTableScreen(parent)
{
}

SwitchView *PushNotificationViewController::pushDisplaySwitch()
{
    // Built on first use. Should the switch be deleted along with a cell, the guarded pointer
    // reads null and the next call builds a new one from the form, so the choice survives.
    if (!m_pushDisplaySwitch) {
        m_pushDisplaySwitch = new SwitchView(this);
        // Set before the signal is connected, so the starting value does not come back as a
        // change.
        m_pushDisplaySwitch->setOnSilently(m_form.pushDisplayStyle != 0);
        connect(m_pushDisplaySwitch, &SwitchView::toggled, this,
                [this](bool on) { m_form.pushDisplayStyle = on ? 1 : 0; });
    }
    return m_pushDisplaySwitch;
}

void PushNotificationViewController::viewDidLoad()
{
    setTitle(StringTable::text(QStringLiteral("title.apnsSetting")));
    auto *save = new QPushButton(StringTable::text(QStringLiteral("save")));
    save->setFixedSize(50, 40);
    save->setFlat(true);
    save->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 15px;"));
    connect(save, &QPushButton::clicked, this, [this] { savePushOptions(); });
    setRightBarButtonItem(BarButtonItem{{}, {}, {}, save});
    makeTable();
    // Runs before the reload so that the first drawing already shows the client's values.
    refreshPushOptions();
    tableView()->reloadData();
}

void PushNotificationViewController::refreshPushOptions()
{
    m_form.refresh(ImClient::shared().chatManager().pushOptions());
    if (m_form.pushDisplayStyle != 0)
        pushDisplaySwitch()->setOnSilently(true);
}

TableViewCell *PushNotificationViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    // The switch row has its own identifier, so a cell that holds the switch is never reused for a
    // status row.
    const QString identifier = indexPath.section == 0 ? QStringLiteral("Cell.switch") : QStringLiteral("Cell");
    TableViewCell *cell = table->dequeueReusableCell(identifier);
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Default, identifier);
    // A reused cell may still carry the checkmark of the status it showed before.
    cell->setAccessoryType(TableViewCell::Accessory::None);
    if (indexPath.section == 0) {
        cell->textLabel()->setText(StringTable::text(QStringLiteral("setting.showDetail")));
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        ImScreenStyle::placeAtRight(cell, pushDisplaySwitch(), 50);
        return cell;
    }
    cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
    cell->textLabel()->setText(StringTable::text(QString::fromLatin1(kStatusKeys[indexPath.row])));
    // Until options are read the status is -1, which equals no row, so nothing is checked.
    if (indexPath.row == m_form.noDisturbingStatus)
        cell->setAccessoryType(TableViewCell::Accessory::Checkmark);
    return cell;
}

QWidget *PushNotificationViewController::viewForHeader(TableView *, int section)
{
    if (section == 0)
        return nullptr;
    auto *label = plainLabel(nullptr, QStringLiteral("  ") + StringTable::text(QStringLiteral("setting.notDisturb")));
    label->setStyleSheet(QStringLiteral("background: rgb(240, 240, 240); color: rgb(110, 110, 110);"));
    return label;
}

void PushNotificationViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    table->deselectRow(indexPath, true);
    if (indexPath.section != 1)
        return;
    switch (indexPath.row) {
    case 2:
        m_form.chooseOff();
        table->reloadData();
        break;
    case 1:
        m_form.chooseNight();
        table->reloadData();
        break;
    // The all-day choice reaches the form only through button 1 of the alert; any other answer
    // leaves the form and the checkmark as they were. The alert may outlast the screen, hence the
    // guarded pointer.
    case 0: {
        QPointer<PushNotificationViewController> self(this);
        IMAlertView::showAlertWithTitle(
            StringTable::text(QStringLiteral("prompt")), StringTable::text(QStringLiteral("setting.sureNotDisturb")),
            [self](int button, IMAlertView *) {
                if (!self || button != 1)
                    return;
                self->m_form.chooseAllDay();
                self->tableView()->reloadData();
            },
            StringTable::text(QStringLiteral("no")), {StringTable::text(QStringLiteral("yes"))});
        break;
    }
    default:
        break;
    }
}

void PushNotificationViewController::savePushOptions()
{
    ImChatManager &chat = ImClient::shared().chatManager();
    // Compares with the client's options as they are now, not as they were on loading; when
    // nothing differs, no update is sent.
    if (const std::optional<ImPushOptions> changed = m_form.changes(chat.pushOptions()))
        chat.updatePushOptions(*changed, {});
    if (navigationController())
        navigationController()->popViewController(true);
}
