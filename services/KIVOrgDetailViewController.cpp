#include "services/KIVOrgDetailViewController.h"

#include <QFontMetrics>
#include <QLabel>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/util/AppConfig.h"
#include "platform/ExternalUrl.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/WidgetAlertPresenter.h"

using Row = OrgSections::Row;

namespace {
const QColor kLink(55, 145, 237);
const QColor kOrange(254, 88, 43);
const QColor kGrey(134, 134, 134);
const QColor kLightGrey(170, 170, 170);

QLabel *label(QWidget *parent, const QRect &frame, const QString &text, int pixelSize, const QColor &colour, bool wrap)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setGeometry(frame);
    l->setWordWrap(wrap);
    l->setAlignment(Qt::AlignLeft | (wrap ? Qt::AlignTop : Qt::AlignVCenter));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    l->setFont(font);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return l;
}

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
    setTitle(QStringLiteral("公司介绍"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_tableView = new TableView(TableView::Style::Grouped, this);
    m_tableView->setGeometry(0, 0, PhoneScreen::width(), PhoneScreen::height() - 64);
    m_tableView->setBackgroundColor(QColor(247, 247, 247));
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->show();
    netRequestGetOrgDetail();
}

void KIVOrgDetailViewController::netRequestGetOrgDetail()
{
    m_loading = true;
    QPointer<KIVOrgDetailViewController> self(this);
    HttpUtil::sharedManager().getOrg(
        {{QStringLiteral("p.id"), QString::number(org_id)}},
        [self](HttpOperation *, const QJsonObject &reply) {
            if (!self)
                return;
            self->m_loading = false;
            const int code = reply.value(QStringLiteral("code")).toInt();
            if (code != 0) {
                KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(
                    code, reply.value(QStringLiteral("desc")).toString());
                return;
            }
            self->m_enterpriseDetail = UtilBsn::sharedUtilBsn().getOrgDetailWithResponseObject(reply);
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
    return section >= 0 && section < m_rows.size() ? m_rows.at(section) : Row::Header;
}

QString KIVOrgDetailViewController::textOf(Row row) const
{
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
    // A reused row starts empty (a later deletion would leave the old texts beside the new).
    qDeleteAll(cell->contentView()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    QWidget *content = cell->contentView();
    const int W = PhoneScreen::width();
    const Row row = rowAt(indexPath.section);
    const OrgDetail detail = m_enterpriseDetail.value_or(OrgDetail());
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setAccessoryType(TableViewCell::Accessory::None);
    switch (row) {
    case Row::Header: {
        auto *logo = new ImageView(content);
        logo->setGeometry(5, 5, 60, 60);
        if (!detail.logo.isEmpty())
            logo->setImageWithUrl(AppConfig::baseUrl() + detail.logo, Resources::image(QStringLiteral("icon_image_default")));
        else
            logo->setImage(Resources::image(QStringLiteral("icon_image_default")));
        label(content, QRect(70, 5, W - 75, 30), detail.name, 15, QColor(54, 54, 54), true);
        label(content, QRect(70, 35, W - 75, 30), detail.address, 13, kLightGrey, true);
        break;
    }
    case Row::Phone:
    case Row::Web:
    case Row::Hosted:
    case Row::Attended:
        cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
        cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
        label(content, QRect(10, 10, W - 20, 30), textOf(row), 16, kLink, false);
        break;
    case Row::Introduction:
    case Row::Cooperation: {
        auto *bar = new QWidget(content);
        bar->setAttribute(Qt::WA_StyledBackground);
        bar->setStyleSheet(QStringLiteral("background: %1;").arg(kOrange.name()));
        bar->setGeometry(12, 15, 3, 13);
        label(content, QRect(20, 12, W - 20, 20), row == Row::Introduction ? QStringLiteral("公司介绍") : QStringLiteral("合作信息"),
              14, kGrey, false);
        const QString text = textOf(row);
        QLabel *body = label(content, QRect(8, 40, W - 16, textHeight(text) + 10), text, 14, QColor(54, 54, 54), true);
        body->setObjectName(row == Row::Introduction ? QStringLiteral("introduction") : QStringLiteral("cooperation"));
        break;
    }
    }
    for (QWidget *child : content->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->show();
    return cell;
}

void KIVOrgDetailViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    const Row row = rowAt(indexPath.section);
    const OrgDetail detail = m_enterpriseDetail.value_or(OrgDetail());
    if (row == Row::Phone) {
        ActionSheetRequest sheet;
        sheet.title = QStringLiteral("拨打电话");
        sheet.cancelTitle = QStringLiteral("取消");
        sheet.otherTitles = {QStringLiteral("呼叫 %1").arg(detail.tel)};
        const QUrl url = OrgSections::phoneUrl(detail.tel);
        sheet.onButton = [url](int index) {
            if (index == 0 && !url.isEmpty())
                ExternalUrl::open(url);
        };
        ActionSheets::presenter().present(std::move(sheet));
    } else if (row == Row::Web) {
        ActionSheetRequest sheet;
        sheet.title = QStringLiteral("网页跳转");
        sheet.cancelTitle = QStringLiteral("取消");
        sheet.otherTitles = {QStringLiteral("用Safari打开网址")};
        const QUrl url = OrgSections::webUrl(detail.web);
        sheet.onButton = [url](int index) {
            if (index == 0 && !url.isEmpty())
                ExternalUrl::open(url);
        };
        ActionSheets::presenter().present(std::move(sheet));
    } else if (row == Row::Hosted || row == Row::Attended) {
        ScreenRegistry::push(this, QStringLiteral("KIVDifferentRoleRelationExhTableViewController"),
                             {{QStringLiteral("enterpiseId"), org_id}, {QStringLiteral("operationFlag"), row == Row::Hosted ? 2 : 4}});
    }
    table->deselectRow(indexPath, true);
}
