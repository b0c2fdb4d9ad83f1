/*
 * Shows one company record as a table of five single-row sections: header, phone, web address,
 * introduction and cooperation text. The opener must fill enterpriseDetail before the table asks
 * for rows, since heights and contents are both worked out from it and nothing here reloads them.
 * Only the phone and web rows act on a tap, each by opening a sheet.
 */
#include "services/KIVEnterpriseDetailViewController.h"

#include <QTextEdit>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/TableViewCell.h"
#include "services/CompanyRows.h"
#include "services/HtmlText.h"
#include "services/web/BridgeWebPage.h"

namespace {
const QColor kLink(55, 145, 237);
} // namespace

KIVEnterpriseDetailViewController::KIVEnterpriseDetailViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVEnterpriseDetailViewController::viewDidLoad()
{
    m_tableView = CompanyRows::setUpTablePage(this, QStringLiteral("公司介绍"), this, this, 64);
}

// The page is a child of its web view, so the QPointer falls back to null when that view is
// deleted, and callers must test it each time.
BridgeWebPage *KIVEnterpriseDetailViewController::cooperationPage() const
{
    return m_cooperationPage;
}

QString KIVEnterpriseDetailViewController::cooperationHtml() const
{
    return enterpriseDetail.biz_info.isEmpty() ? QStringLiteral("暂无信息") : enterpriseDetail.biz_info;
}

double KIVEnterpriseDetailViewController::heightForRow(TableView *, const IndexPath &indexPath)
{
    const int width = PhoneScreen::width() - 16;
    switch (indexPath.section) {
    case 0:
        return 70;
    case 1:
    case 2:
        return 50;
    case 3:
        // The text view starts at 40 and gets 10 beyond its text, so the 100 added here leaves
        // about 50 for the gap below. Change the two sums together.
        return HtmlText::height(enterpriseDetail.brief, width) + 100;
    default:
        return HtmlText::height(enterpriseDetail.biz_info, width) + 100;
    }
}

TableViewCell *KIVEnterpriseDetailViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    auto *cell = table->dequeueReusableCell(QStringLiteral("vCell"));
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("vCell"));
    // All sections share the "vCell" identifier, so a recycled cell may come from another section
    // and its content has to be rebuilt from nothing.
    QWidget *content = CompanyRows::clearedContent(cell);
    const int W = PhoneScreen::width();
    const EnterpriseDetail &detail = enterpriseDetail;
    switch (indexPath.section) {
    case 0:
        CompanyRows::addCompanyHeader(content, detail.logo, detail.name, detail.address);
        break;
    case 1:
    case 2:
        cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
        cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
        CompanyRows::label(content, QRect(10, 10, W - 20, 30),
                           indexPath.section == 1 ? QStringLiteral("电话: %1").arg(detail.tel) : QStringLiteral("网址: %1").arg(detail.web),
                           16, kLink, false);
        break;
    case 3: {
        CompanyRows::addSectionTitle(content, QStringLiteral("公司介绍"));
        QTextEdit *brief = HtmlText::addView(content, QRect(8, 40, W - 16, HtmlText::height(detail.brief, W) + 10), detail.brief);
        brief->setObjectName(QStringLiteral("introduction"));
        break;
    }
    default: {
        CompanyRows::addSectionTitle(content, QStringLiteral("合作信息"));
        // Other users' HTML: no script, no cookie, nothing of it reaches the app.
        auto *view = new QWebEngineView(content);
        view->setObjectName(QStringLiteral("cooperation"));
        view->setGeometry(0, 40, W, HtmlText::height(cooperationHtml(), W) + 40);
        auto *page = new BridgeWebPage(view);
        page->setScriptsEnabled(false);
        page->setHeightReportsOnly(true);
        page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        view->setPage(page);
        // The HTML goes in last, so that the load already starts with scripts off and the page
        // attached to its view.
        page->showHtml(cooperationHtml());
        m_cooperationPage = page;
        break;
    }
    }
    CompanyRows::showChildren(content);
    return cell;
}

void KIVEnterpriseDetailViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    if (indexPath.section == 1)
        CompanyRows::presentPhoneSheet(enterpriseDetail.tel);
    else if (indexPath.section == 2)
        CompanyRows::presentWebSheet(enterpriseDetail.web);
    // Runs for every section, so a row without a sheet doesn't stay highlighted either.
    table->deselectRow(indexPath, true);
}
