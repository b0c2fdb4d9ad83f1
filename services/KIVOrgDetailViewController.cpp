/*
 * Fetches one organisation and shows it as a table whose sections depend on the reply. viewDidLoad
 * builds the table and sends the request; the reply fills m_enterpriseDetail, from which
 * OrgSections works out m_rows, and the reload then reads both. Each section holds one row, and
 * rowAt turns its number into the kind of row that height, content and tap handling switch on.
 * Until the reply comes, the table shows the default rows with empty values.
 */
#include "services/KIVOrgDetailViewController.h"

#include <QFontMetrics>
#include <QLabel>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "services/CompanyRows.h"

using Row = OrgSections::Row;

using CompanyRows::label;

namespace {
const QColor kLink(55, 145, 237);

// Used for measuring only; its 14 pixels have to agree with the size given to the body labels in
// cellForRow, or the text would be cut off or leave a gap.
QFont bodyFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    return font;
}
} // namespace

KIVOrgDetailViewController::KIVOrgDetailViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVOrgDetailViewController::viewDidLoad()
{
    // The table has to exist before the request, whose reply reloads it.
    m_tableView = CompanyRows::setUpTablePage(this, QStringLiteral("公司介绍"), this, this, 64);
    netRequestGetOrgDetail();
}

void KIVOrgDetailViewController::netRequestGetOrgDetail()
{
    m_loading = true;
    // The reply may come after the screen is gone; the QPointer is null by then and the callbacks
    // do nothing.
    QPointer<KIVOrgDetailViewController> self(this);
    HttpUtil::sharedManager().getOrg(
        {{QStringLiteral("p.id"), QString::number(org_id)}},
        [self](HttpOperation *, const QJsonObject &reply) {
            if (!self)
                return;
            self->m_loading = false;
            const int code = reply.value(QStringLiteral("code")).toInt();
            // On an error code the alert is shown and the earlier detail and rows stay in place.
            if (code != 0) {
                KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(
                    code, reply.value(QStringLiteral("desc")).toString());
                return;
            }
            self->m_enterpriseDetail = UtilBsn::sharedUtilBsn().getOrgDetailWithResponseObject(reply);
            // The rows follow the new detail, so both change together before the reload; without a
            // detail they fall back to those for an empty types string.
            self->m_rows = OrgSections::rows(self->m_enterpriseDetail ? self->m_enterpriseDetail->types : QString());
            self->m_tableView->reloadData();
        },
        [self](HttpOperation *, const HttpError &) {
            if (self)
                self->m_loading = false;
        });
}

Row KIVOrgDetailViewController::rowAt(int section) const
{
    // An index outside the list is treated as the header, which has no text and no tap action.
    return section >= 0 && section < m_rows.size() ? m_rows.at(section) : Row::Header;
}

QString KIVOrgDetailViewController::textOf(Row row) const
{
    // Before the reply an empty OrgDetail stands in, so the phone row shows just its caption.
    const OrgDetail detail = m_enterpriseDetail.value_or(OrgDetail());
    switch (row) {
    case Row::Phone:
        return QStringLiteral("电话: %1").arg(detail.tel);
    case Row::Web:
        return QStringLiteral("网址: %1").arg(detail.web);
    case Row::Hosted:
        return QStringLiteral("主办过的展会");
    case Row::Attended:
        return QStringLiteral("参加过的展会");
    case Row::Introduction:
        return OrgSections::plainText(detail.brief);
    case Row::Cooperation:
        return OrgSections::cooperationText(detail.biz_info);
    case Row::Header:
        break;
    }
    return {};
}

int KIVOrgDetailViewController::textHeight(const QString &text) const
{
    if (text.isEmpty())
        return 0;
    // Wraps at the width of the body label, the screen less 8 pixels on either side. The 10000
    // only leaves room downwards: the result is the height the text really takes.
    const QFontMetrics metrics(bodyFont());
    return metrics.boundingRect(QRect(0, 0, PhoneScreen::width() - 16, 10000), Qt::TextWordWrap, text).height();
}

double KIVOrgDetailViewController::heightForRow(TableView *, const IndexPath &indexPath)
{
    const Row row = rowAt(indexPath.section);
    switch (row) {
    case Row::Header:
        return 70;
    case Row::Introduction:
        // The label starts 40 pixels down and is 10 taller than its text, so 100 extra leaves 50
        // below it. An introduction 60 pixels high gives a row of 160, with the label from 40 to
        // 110.
        return textHeight(OrgSections::plainText(m_enterpriseDetail ? m_enterpriseDetail->brief : QString())) + 100;
    case Row::Cooperation:
        return textHeight(OrgSections::plainText(m_enterpriseDetail ? m_enterpriseDetail->biz_info : QString())) + 100;
    default:
        return 50;
    }
}

TableViewCell *KIVOrgDetailViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    auto *cell = table->dequeueReusableCell(QStringLiteral("vCell"));
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("vCell"));
    // All kinds of row share one reuse id, so the content of the previous one is removed before
    // new widgets are added.
    QWidget *content = CompanyRows::clearedContent(cell);
    const int W = PhoneScreen::width();
    const Row row = rowAt(indexPath.section);
    const OrgDetail detail = m_enterpriseDetail.value_or(OrgDetail());
    switch (row) {
    case Row::Header:
        CompanyRows::addCompanyHeader(content, detail.logo, detail.name, detail.address);
        break;
    case Row::Phone:
    case Row::Web:
    case Row::Hosted:
    case Row::Attended:
        // These four kinds are the ones didSelectRow acts on, hence the grey highlight, the arrow
        // and the link colour.
        cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
        cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
        label(content, QRect(10, 10, W - 20, 30), textOf(row), 16, kLink, false);
        break;
    case Row::Introduction:
    case Row::Cooperation: {
        CompanyRows::addSectionTitle(content, row == Row::Introduction ? QStringLiteral("公司介绍") : QStringLiteral("合作信息"));
        const QString text = textOf(row);
        QLabel *body = label(content, QRect(8, 40, W - 16, textHeight(text) + 10), text, 14, QColor(54, 54, 54), true);
        // The two body labels are built alike; the object name tells them apart when looking up
        // child widgets.
        body->setObjectName(row == Row::Introduction ? QStringLiteral("introduction") : QStringLiteral("cooperation"));
        break;
    }
    }
    CompanyRows::showChildren(content);
    return cell;
}

void KIVOrgDetailViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    const Row row = rowAt(indexPath.section);
    const OrgDetail detail = m_enterpriseDetail.value_or(OrgDetail());
    if (row == Row::Phone) {
        CompanyRows::presentPhoneSheet(detail.tel);
    } else if (row == Row::Web) {
        CompanyRows::presentWebSheet(detail.web);
    } else if (row == Row::Hosted || row == Row::Attended) {
        // Both rows open the same screen for this organisation; the flag is 2 for exhibitions it
        // hosted and 4 for those it attended.
        ScreenRegistry::push(this, QStringLiteral("KIVDifferentRoleRelationExhTableViewController"),
                             {{QStringLiteral("enterpiseId"), org_id}, {QStringLiteral("operationFlag"), row == Row::Hosted ? 2 : 4}});
    }
    table->deselectRow(indexPath, true);
}
