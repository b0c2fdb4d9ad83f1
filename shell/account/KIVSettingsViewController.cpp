/*
 * Builds a two-section table whose rows carry their actions as closures: one pushes the password
 * screen, the other logs out. The logout shows a HUD and gets two callbacks, one hiding the HUD
 * and one returning to the root screen. The version check is separate from the table and ends in
 * an error alert, a download page or a notice. Replies may outlive the screen, so the closures
 * hold either a QPointer or nothing of it.
 */
#include "shell/account/KIVSettingsViewController.h"

#include <QPushButton>
#include <QUrl>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/store/SyncTimeStamps.h"
#include "platform/Alerts.h"
#include "platform/ExternalUrl.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/StringTable.h"
#include "shell/account/AccountHooks.h"
#include "shell/account/AccountRowsTable.h"
#include "shell/account/KIVLogoutUtilBsn.h"
#include "shell/account/KIVResetPasswordViewController.h"
#include "shell/account/AccountStyle.h"

KIVSettingsViewController::KIVSettingsViewController(QWidget *parent)
    : ViewController(parent)
{
}

// Defined here because the header only forward-declares AccountRowsTable, and unique_ptr needs the
// complete type to delete it.
KIVSettingsViewController::~KIVSettingsViewController() = default;

TableView *KIVSettingsViewController::tableView() const
{
    // Null until viewDidLoad() has built the rows.
    return m_rows ? m_rows->tableView() : nullptr;
}

void KIVSettingsViewController::viewDidLoad()
{
    setTitle(QStringLiteral("设置"));
    AccountStyle::fillBackground(this, QColor(224, 224, 224));
    AccountRowsTable::Row change{QStringLiteral("修改密码"), [this] {
                                     // The new screen is created only once a navigation controller
                                     // is known, so nothing is left without an owner.
                                     if (navigationController())
                                         navigationController()->pushViewController(new KIVResetPasswordViewController, true);
                                 }};
    // The title is empty because decorate puts a button in the cell. The button is 100 wide, and
    // the rest of the row reaches the same logoutAction() through this closure.
    AccountRowsTable::Row logout{QString(), [this] { logoutAction(); }};
    logout.disclosure = false;
    logout.decorate = [this](TableViewCell *cell) {
        auto *button = new QPushButton(QStringLiteral("退出登录"), cell->contentView());
        button->setGeometry(PhoneScreen::width() / 2 - 50, 0, 100, 50);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("color: rgb(255,89,44);"));
        connect(button, &QPushButton::clicked, this, [this] { logoutAction(); });
    };
    m_rows = std::make_unique<AccountRowsTable>(
        std::vector<AccountRowsTable::Section>{{QString(), {change}}, {QString(), {logout}}},
        AccountRowsTable::Metrics{50, 12, 0.01});
    m_rows->makeTable(this, QRect(0, 0, PhoneScreen::width(), PhoneScreen::height()));
}

void KIVSettingsViewController::logoutAction()
{
    showHudInView(this, StringTable::text(QStringLiteral("setting.logoutOngoing")));
    // Becomes null when the screen is destroyed, which can happen before either callback runs.
    QPointer<KIVSettingsViewController> self(this);
    // "Not logged in" means the IM side is gone already; refusing would leave no way out.
    KIVLogoutUtilBsn::logout(
        true,
        [self](const ImError &, bool) {
            if (self)
                self->hideHud();
        },
        [self](bool replied, int code) {
            // Leaves the screen only when the back end answered with success; otherwise the user
            // stays on the settings.
            if (self && replied && code == kReplyCodeSuccess && self->navigationController())
                self->navigationController()->popToRootViewController(true);
        });
}

void KIVSettingsViewController::clearAllTimeStamp()
{
    SyncTimeStamps::resetAll();
}

void KIVSettingsViewController::netRequestGetLastVer()
{
    // Captures nothing, so the reply can be handled after the screen is gone.
    HttpUtil::sharedManager().getLastVer({}, [](HttpOperation *, const QJsonObject &reply) {
        const int code = replyCode(reply);
        if (code != kReplyCodeSuccess) {
            KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
            return;
        }
        const std::optional<VersionDigest> version = UtilBsn::sharedUtilBsn().getLastVerWithResponseObject(reply);
        // Strictly greater: with build 25, a reported 26 opens the download page, while 25 or 24
        // brings the notice below.
        if (version && version->app_code > kBuildNumber) {
            ExternalUrl::open(QUrl(version->download_url));
            return;
        }
        Alerts::presenter().present({QStringLiteral("提示"), QStringLiteral("目前已经是最新版本"), {QStringLiteral("好的")}, {}, false, {}});
    });
}
