/*
 * Builds a settings list whose rows either carry a switch or open another screen, with a logout
 * button below them. switchForRow decides which kind a row is: cellForRow draws it accordingly,
 * and didSelectRow looks up the screen to push. A switch writes its change straight to the IM
 * client, the user defaults or both, so there is no save step. The auto-login and IP switches are
 * built as off and take their real state from refreshConfig.
 */
#include "imcontacts/SettingsViewController.h"

#include <QLabel>
#include <QPushButton>

#include <functional>
#include <map>

#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "imcontacts/ContactExchange.h"
#include "imcontacts/ImScreenStyle.h"
#include "platform/SessionLogout.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/StringTable.h"
#include "ui/SwitchView.h"

namespace {
// Read directly by row number, so the order must agree with the row constants used in switchForRow
// and didSelectRow. There are nine entries; a row above 8 would read past the end.
const char *const kRowKeys[] = {"setting.autoLogin", "title.apnsSetting", "title.buddyBlock",
                                "title.debug", "setting.useIp", "setting.deleteConWhenLeave",
                                "setting.iospushname", "setting.showCallInfo", "setting.personalInfo"};
// These are the names the values are stored under, so changing one would lose the setting already
// saved.
const QString kShowCallInfo = QStringLiteral("showCallInfo");
const QString kUseIp = QStringLiteral("identifier_userip_enable");

ImChatManager &chat()
{
    return ImClient::shared().chatManager();
}

// A switch that reports its user changes to `changed`.
SwitchView *makeSwitch(QObject *context, bool on, std::function<void(bool)> changed)
{
    auto *view = new SwitchView;
    // Set before the connection is made, so the starting state is not reported as a change.
    view->setOnSilently(on);
    // Using the screen as context drops the connection when the screen is destroyed.
    QObject::connect(view, &SwitchView::toggled, context, std::move(changed));
    return view;
}
} // namespace

SettingsViewController::SettingsViewController(QWidget *parent)
    : ImTableScreen(parent)
{
}

void SettingsViewController::viewDidLoad()
{
    setTitle(StringTable::text(QStringLiteral("title.setting")));
    ImScreenStyle::fillBackground(this, ImScreenStyle::settingsGrey());
    makeTable();
    tableView()->setTableFooterView(footerView());
    tableView()->reloadData();
}

SwitchView *SettingsViewController::autoLoginSwitch()
{
    // The false here is a placeholder, not the client's setting; refreshConfig supplies that.
    if (!m_autoLoginSwitch)
        m_autoLoginSwitch = makeSwitch(this, false, [](bool on) { chat().setAutoLoginEnabled(on); });
    return m_autoLoginSwitch;
}

SwitchView *SettingsViewController::ipSwitch()
{
    if (!m_ipSwitch) {
        m_ipSwitch = makeSwitch(this, false, [](bool on) {
            // The client takes the choice for use now, and the defaults keep it beyond this run.
            // refreshConfig sets the switch from the client, not from the stored copy.
            chat().setUseIp(on);
            UserDefaults::standard().setValue(kUseIp, on);
            UserDefaults::standard().synchronize();
        });
    }
    return m_ipSwitch;
}

SwitchView *SettingsViewController::delConversationSwitch()
{
    // Takes its state from the client when it is built; refreshConfig does not set it again.
    if (!m_delConversationSwitch)
        m_delConversationSwitch = makeSwitch(this, chat().isDeleteConversationWhenLeaveGroup(),
                                             [](bool on) { chat().setDeleteConversationWhenLeaveGroup(on); });
    return m_delConversationSwitch;
}

SwitchView *SettingsViewController::showCallInfoSwitch()
{
    if (!m_showCallInfoSwitch) {
        // This setting lives in the user defaults alone and the client is not told, so code that
        // depends on it has to read the same key.
        m_showCallInfoSwitch = makeSwitch(this, UserDefaults::standard().boolForKey(kShowCallInfo), [](bool on) {
            UserDefaults::standard().setValue(kShowCallInfo, on);
            UserDefaults::standard().synchronize();
        });
    }
    return m_showCallInfoSwitch;
}

// Null marks a row without a switch, which cellForRow draws with a disclosure arrow. Asking for a
// switch row also builds its switch if it does not exist yet.
SwitchView *SettingsViewController::switchForRow(int row)
{
    switch (row) {
    case AutoLogin:
        return autoLoginSwitch();
    case UseIp:
        return ipSwitch();
    case DeleteConversation:
        return delConversationSwitch();
    case ShowCallInfo:
        return showCallInfoSwitch();
    default:
        return nullptr;
    }
}

QWidget *SettingsViewController::footerView()
{
    // Built once, so the login name in the button's title is the one in force at the first call.
    if (!m_footerView) {
        const int width = PhoneScreen::width();
        m_footerView = new QWidget;
        m_footerView->resize(width, 80);
        ImScreenStyle::addFooterLine(m_footerView);
        const QString title =
            StringTable::text(QStringLiteral("setting.loginUser")).arg(ContactExchange::imLoginUser());
        m_logoutButton = new QPushButton(title, m_footerView);
        // Leaves a margin of 10 on each side: on a screen 320 wide the button is 300 wide. It ends
        // at 65 of the footer's 80.
        m_logoutButton->setGeometry(10, 20, width - 20, 45);
        m_logoutButton->setStyleSheet(QStringLiteral("QPushButton { background: rgb(254, 100, 80); color: white;"
                                                     " border: none; border-radius: 4px; font-size: 16px; }"));
        connect(m_logoutButton, &QPushButton::clicked, this, [this] { logoutAction(); });
    }
    return m_footerView;
}

void SettingsViewController::refreshConfig()
{
    // Set silently because a toggled signal would write the value just read back to the client,
    // and for the IP switch to the defaults too.
    autoLoginSwitch()->setOnSilently(chat().isAutoLoginEnabled());
    ipSwitch()->setOnSilently(chat().isUseIp());
    // There is no table before viewDidLoad; the switches can be set even then, since they are
    // built on demand.
    if (tableView())
        tableView()->reloadData();
}

TableViewCell *SettingsViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    SwitchView *control = switchForRow(indexPath.row);
    // A row with a switch is reused only for itself, so no other row shows its switch.
    const QString identifier =
        control ? QStringLiteral("Cell.%1").arg(indexPath.row) : QStringLiteral("Cell");
    TableViewCell *cell = table->dequeueReusableCell(identifier);
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Default, identifier);
    cell->textLabel()->setText(StringTable::text(QString::fromLatin1(kRowKeys[indexPath.row])));
    if (control) {
        cell->setAccessoryType(TableViewCell::Accessory::None);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        ImScreenStyle::placeAtRight(cell, control, 50);
    } else {
        // Rows without a switch share one identifier, so these properties are set on each pass and
        // not only on a new cell.
        cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
    }
    return cell;
}

void SettingsViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    table->deselectRow(indexPath, true);
    // The names are the keys by which the registry finds a screen, so they must match its entries
    // exactly. Switch rows are left out, and tapping one only clears the highlight.
    static const std::map<int, QString> screens{
        {PushOptions, QStringLiteral("PushNotificationViewController")},
        {Blacklist, QStringLiteral("BlackListViewController")},
        {Version, QStringLiteral("DebugViewController")},
        {PushNickname, QStringLiteral("EditNicknameViewController")},
        {PersonalInfo, QStringLiteral("UserProfileEditViewController")},
    };
    const auto it = screens.find(indexPath.row);
    if (it != screens.end())
        ScreenRegistry::push(this, it->second);
}

void SettingsViewController::logoutAction()
{
    showHudInView(this, StringTable::text(QStringLiteral("setting.logoutOngoing")));
    // Logging out can take this screen down before the outcome arrives, so the callback checks
    // that it still exists.
    QPointer<SettingsViewController> self(this);
    // The shell's one logout: "not logged in" (1002) counts as logged off; the routine
    // ends the session everywhere, empties the pending list and tells the app.
    SessionLogout::logout(true, [self](const SessionLogout::Outcome &outcome) {
        if (!self)
            return;
        self->hideHud();
        // On failure the user stays on this screen with the error text, and the button can be
        // pressed again.
        if (!outcome.loggedOff) {
            self->showHint(outcome.imErrorText);
            return;
        }
        // The IM screens belong to the session that has ended.
        if (NavigationController *nav = self->navigationController())
            nav->popToRootViewController(true);
    });
}
