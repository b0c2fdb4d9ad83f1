/*
 * Shows two fixed sections of links, one for what the user follows and one for the user's own
 * activity. viewDidLoad builds the rows with their tap actions and hands them to an
 * AccountRowsTable, which this controller owns and which draws them. Most rows open a screen by
 * its name through AccountHooksRegistry; the last one creates its screen directly.
 */
#include "shell/account/KIVMyRelationsViewController.h"

#include "core/net/SessionKeys.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "shell/account/AccountHooks.h"
#include "shell/account/AccountRowsTable.h"
#include "shell/account/KIVVerifyUserCompanyViewController.h"
#include "shell/account/AccountStyle.h"

KIVMyRelationsViewController::KIVMyRelationsViewController(QWidget *parent)
    : ViewController(parent)
{
}

// Defined here because the header only forward-declares AccountRowsTable, and the unique_ptr needs
// the complete type to delete it.
KIVMyRelationsViewController::~KIVMyRelationsViewController() = default;

TableView *KIVMyRelationsViewController::tableView() const
{
    return m_rows ? m_rows->tableView() : nullptr;
}

void KIVMyRelationsViewController::viewDidLoad()
{
    setTitle(QStringLiteral("关注和动态"));
    AccountStyle::fillBackground(this, AccountStyle::kPageGrey);
    // Makes a tap action that holds its own copies of the screen name and properties, since it
    // runs long after viewDidLoad has returned.
    auto open = [this](const QString &screen, QVariantMap properties = {}) {
        return [this, screen, properties] { AccountHooksRegistry::pushScreen(this, screen, properties); };
    };
    const QString flag = QStringLiteral("operationFlag");
    std::vector<AccountRowsTable::Section> sections{
        {QStringLiteral("我的关注"),
         {{QStringLiteral("关注的人"), open(QStringLiteral("personFollowedList"), {{flag, 0}})},
          {QStringLiteral("关注我的"), open(QStringLiteral("personFollowedList"), {{flag, 1}})},
          {QStringLiteral("关注的展会"), open(QStringLiteral("favorExhibitions"))},
          {QStringLiteral("关注的展商"), open(QStringLiteral("exhibitionRelationList"), {{flag, 5}})}}},
        {QStringLiteral("我的动态"),
         {{QStringLiteral("我的论坛"), open(QStringLiteral("myForums"))},
          {QStringLiteral("我的企业"),
           [this] {
               // Read at the tap, not when the row is built, so a changed enterprise is picked up.
               // A missing or non-numeric value becomes 0.
               const int orgId = UserDefaults::standard().stringForKey(SessionKeys::kLoginUserEnterpriseId).toInt();
               AccountHooksRegistry::pushScreen(this, QStringLiteral("orgDetail"), {{QStringLiteral("org_id"), orgId}});
           }},
          {QStringLiteral("变更企业"),
           [this] {
               auto *verify = new KIVVerifyUserCompanyViewController;
               verify->setType(0);
               verify->setCompanyName(QString());
               verify->setOperationFlag(0);
               // The new screen has no parent, so without a navigation controller to take it, it
               // must be deleted here.
               if (navigationController())
                   navigationController()->pushViewController(verify, true);
               else
                   delete verify;
           }}}},
    };
    m_rows = std::make_unique<AccountRowsTable>(std::move(sections), AccountRowsTable::Metrics{50, 30, 5.01});
    m_rows->makeTable(this, QRect(0, 0, PhoneScreen::width(), PhoneScreen::height() - 64));
}
