/*
 * Fills the page with one of two layouts, chosen by the login flag: a picture with login and
 * register buttons, or a table of three entries. checkAndSetupSubviews() first removes the old
 * layout, so it can be called again and again. viewDidLoad() calls it once, and a later change of
 * the flag shows only after another call. The table opens its screens by name through
 * AccountHooksRegistry, while the two buttons push controllers created here.
 */
#include "shell/account/KIVUserServiceViewController.h"

#include <QLabel>
#include <QPushButton>

#include "core/net/KIVAccountUtilBsn.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "shell/account/AccountHooks.h"
#include "shell/account/AccountRowsTable.h"
#include "shell/account/KIVVerifyPhoneNumberViewController.h"
#include "shell/account/LoginViewController.h"
#include "platform/widgets/PlainLabel.h"

KIVUserServiceViewController::KIVUserServiceViewController(QWidget *parent)
    : ViewController(parent)
{
}

// Kept out of the header, where AccountRowsTable is an incomplete type that unique_ptr could not
// delete.
KIVUserServiceViewController::~KIVUserServiceViewController() = default;

TableView *KIVUserServiceViewController::tableView() const
{
    // Null on the logged-out page, which has no table.
    return m_rows ? m_rows->tableView() : nullptr;
}

void KIVUserServiceViewController::viewDidLoad()
{
    checkAndSetupSubviews();
}

void KIVUserServiceViewController::clearSubviews()
{
    // Direct children only: each deletes its own descendants, so a recursive list would hold
    // pointers that are already dead by their turn.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    m_rows.reset();
}

void KIVUserServiceViewController::checkAndSetupSubviews()
{
    clearSubviews();
    // Any nonzero flag counts as logged in.
    if (KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag() != 0)
        setupAfterLoginSubview();
    else
        setupBeforeLoginSubview();
}

void KIVUserServiceViewController::setupBeforeLoginSubview()
{
    const int w = PhoneScreen::width();
    auto *image = new ImageView(this);
    image->setImage(Resources::image(QStringLiteral("icon_message_default")));
    image->setGeometry(w / 2 - 50, 80, 100, 100);
    auto *label = plainLabel(this, QStringLiteral("登录后才能看到服务信息。"));
    label->setGeometry(20, 190, w - 40, 40);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: darkgray;"));
    auto *login = new QPushButton(QStringLiteral("登录"), this);
    // The two buttons leave a gap of 20 around the centre: at width 320 this one spans 50 to 150
    // and the other 170 to 270.
    login->setGeometry(w / 2 - 110, 250, 100, 36);
    auto *reg = new QPushButton(QStringLiteral("注册"), this);
    reg->setGeometry(w / 2 + 10, 250, 100, 36);
    for (QPushButton *button : {login, reg})
        button->setStyleSheet(QStringLiteral("color: rgb(255,89,44);"));
    connect(login, &QPushButton::clicked, this, [this] { loginBtnClicked(); });
    connect(reg, &QPushButton::clicked, this, [this] { registerBtnClicked(); });
    // Qt keeps a child hidden when it is added to a parent already on screen, so a rebuilt page
    // needs explicit show() calls.
    for (QWidget *view : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        view->show();
}

void KIVUserServiceViewController::setupAfterLoginSubview()
{
    // Makes the tap closure for a row. The name and properties are captured by value, since the
    // closure runs long after this function has returned.
    auto open = [this](const QString &screen, QVariantMap properties = {}) {
        return [this, screen, properties] { AccountHooksRegistry::pushScreen(this, screen, properties); };
    };
    std::vector<AccountRowsTable::Row> rows{
        {QStringLiteral("交换名片"), open(QStringLiteral("contactsAction")), QStringLiteral("icon_followed_exhibition")},
        {QStringLiteral("企业论坛"),
         open(QStringLiteral("bbsRoot"), {{QStringLiteral("operationFlag"), 0}, {QStringLiteral("filterId"), 0}}),
         QStringLiteral("icon_my_tickets")},
        {QStringLiteral("名人讲堂"), open(QStringLiteral("lessonsRoot")), QStringLiteral("icon_notify")},
    };
    m_rows = std::make_unique<AccountRowsTable>(std::vector<AccountRowsTable::Section>{{QString(), rows}},
                                                AccountRowsTable::Metrics{50, 12, 0.01});
    m_rows->makeTable(this, QRect(0, 0, PhoneScreen::width(), PhoneScreen::height() - 114))->show();
}

void KIVUserServiceViewController::loginBtnClicked()
{
    auto *login = new LoginViewController;
    login->setPreviousVC(AccountHooksRegistry::mainController());
    // The screen has no parent yet, so without a navigation controller to take it, it would leak.
    if (navigationController())
        navigationController()->pushViewController(login, true);
    else
        delete login;
}

void KIVUserServiceViewController::registerBtnClicked()
{
    auto *verify = new KIVVerifyPhoneNumberViewController;
    // Set before the push, because the next screen picks its title from the flag in viewDidLoad();
    // 1 gives the registration title.
    verify->setOperationFlag(1);
    if (navigationController())
        navigationController()->pushViewController(verify, true);
    else
        delete verify;
}
