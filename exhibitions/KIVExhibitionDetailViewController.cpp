#include "exhibitions/KIVExhibitionDetailViewController.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "exhibitions/DetailCells.h"
#include "exhibitions/ExhibitionRows.h"
#include "exhibitions/ExhibitionStyle.h"
#include "exhibitions/PictureCarousel.h"
#include "exhibitions/PicturePaths.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/InertHtmlText.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/TimerSource.h"
#include "ui/ApplyToolbarView.h"

namespace {
const QString kCellId = QStringLiteral("vCell");
constexpr int kToolbarHeight = 50;
} // namespace

KIVExhibitionDetailViewController::KIVExhibitionDetailViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVExhibitionDetailViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    // The content area under the navigation bar.
    const int contentHeight = PhoneScreen::height() - 64;
    setTitle(QStringLiteral("招商"));
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
    m_hudSettings = HudSettings{ProgressHud::Style::Dark, true, false, true, false};
    m_carouselPicsArray.clear();

    m_tableView = new TableView(TableView::Style::Grouped, this);
    m_tableView->setGeometry(0, 0, W, contentHeight - kToolbarHeight);
    m_tableView->setBackgroundColor(ExhibitionStyle::kPageBackground);
    m_tableView->setAllowsSelection(false);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->show();
    m_scrollView = DetailCells::carousel(this, QSize(W, int(W * 0.45)), kCarouselIntervalMs);

    m_toolBarView = new ApplyToolbarView(QStringLiteral("我要参观"), m_exhibitionId, this);
    m_toolBarView->move(0, contentHeight - kToolbarHeight);
    m_toolBarView->show();
    netRequestGetExhibition();
}

void KIVExhibitionDetailViewController::netRequestGetExhibition()
{
    m_loadingHud = HudPrototype::prototypeHUD(this, m_hudSettings, QStringLiteral("载入中..."));
    QPointer<KIVExhibitionDetailViewController> self(this);
    HttpUtil::sharedManager().getExhibition(
        HttpParams{{QStringLiteral("p.id"), QString::number(m_exhibitionId)}},
        [self](HttpOperation *, const QJsonObject &reply) {
            if (self)
                self->handleReply(reply);
        },
        [self](HttpOperation *, const HttpError &error) {
            qDebug() << "Error:" << error.message;
            if (self)
                self->dismissHud();
        });
}

void KIVExhibitionDetailViewController::dismissHud()
{
    if (m_loadingHud)
        m_loadingHud->hide(true, kHudDismissMs);
}

void KIVExhibitionDetailViewController::handleReply(const QJsonObject &reply)
{
    dismissHud();
    const int code = replyCode(reply);
    if (code != kReplyCodeSuccess) {
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
        return;
    }
    m_exhibitionDetail = UtilBsn::sharedUtilBsn().getExhibitionWithResponseObject(reply);
    m_carouselPicsArray = PicturePaths::addressesFromJsonArrayText(m_exhibitionDetail ? m_exhibitionDetail->carousel : QString());
    if (!m_carouselPicsArray.isEmpty()) {
        m_scrollView->setPictures(m_carouselPicsArray, ExhibitionStyle::image(QStringLiteral("icon_banner_default")));
        m_scrollView->show();
        m_tableView->setTableHeaderView(m_scrollView);
    }
    m_tableView->reloadData();
}

QString KIVExhibitionDetailViewController::pavilionText(const ExhibitionDetail &detail)
{
    return detail.pavilions && !detail.pavilions->isEmpty() ? detail.pavilions->constFirst().name : QString();
}

QString KIVExhibitionDetailViewController::brief() const
{
    return m_exhibitionDetail ? m_exhibitionDetail->brief : QString();
}

double KIVExhibitionDetailViewController::heightForRow(TableView *, const IndexPath &indexPath)
{
    if (indexPath.section == 0)
        return 50;
    return 100 + InertHtmlText::measure(brief(), ExhibitionStyle::arialFont(14), PhoneScreen::width() - 16);
}

void KIVExhibitionDetailViewController::onlineTalkBtnClicked()
{
    qDebug() << "onlineTalkBtnClicked";
    ScreenRegistry::push(this, QStringLiteral("KIVEeUserListViewController"),
                         {{QStringLiteral("ee_Id"), m_exhibitionDetail ? m_exhibitionDetail->ee_id : 0}});
}

TableViewCell *KIVExhibitionDetailViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    const int W = PhoneScreen::width();
    TableViewCell *cell = table->dequeueReusableCell(kCellId);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCellId);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    }
    DetailCells::clear(cell);
    QWidget *content = cell->contentView();
    const ExhibitionDetail detail = m_exhibitionDetail.value_or(ExhibitionDetail{});
    const QFont arial15 = ExhibitionStyle::arialFont(15);
    if (indexPath.section == 1) {
        auto *bar = new QWidget(content);
        bar->setGeometry(12, 15, 3, 13);
        bar->setAutoFillBackground(true);
        bar->setPalette(QPalette(ExhibitionStyle::kAccent));
        bar->show();
        DetailCells::label(content, QRect(20, 12, W - 20, 20), ExhibitionStyle::arialFont(14),
                           ExhibitionStyle::kSecondaryText, QStringLiteral("展会介绍"));
        auto *text = new InertHtmlText(content);
        text->setFont(ExhibitionStyle::arialFont(14));
        text->setHtmlText(detail.brief);
        const int h = InertHtmlText::measure(detail.brief, text->font(), W);
        text->setGeometry(8, 40, W - 16, h + 10);
        text->show();
        return cell;
    }
    switch (indexPath.row) {
    case 0: {
        DetailCells::label(content, QRect(12, 5, W - 42, 40), arial15, ExhibitionStyle::kMainText, detail.name, 2);
        auto *talk = new QPushButton(content);
        talk->setObjectName(QStringLiteral("onlineTalkBtn"));
        talk->setGeometry(W - 32, 10, 30, 30);
        talk->setFlat(true);
        talk->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        talk->setIcon(QIcon(QPixmap::fromImage(ExhibitionStyle::image(QStringLiteral("icon_exhibitor_communication_hl")))));
        talk->setIconSize(QSize(30, 30));
        connect(talk, &QPushButton::clicked, this, [this] { onlineTalkBtnClicked(); });
        talk->show();
        break;
    }
    case 1:
        DetailCells::picture(content, QRect(12, 15, 20, 20), QStringLiteral("icon_exh_date"));
        DetailCells::label(content, QRect(42, 10, W - 50, 30), arial15, ExhibitionStyle::kMainText,
                           QStringLiteral("%1 ~ %2").arg(
                               ExhibitionRows::dateText(detail.startdate, m_timeZone, QStringLiteral("yyyy.MM.dd")),
                               ExhibitionRows::dateText(detail.enddate, m_timeZone, QStringLiteral("yyyy.MM.dd"))));
        break;
    default:
        DetailCells::picture(content, QRect(12, 15, 20, 20), QStringLiteral("icon_exh_pavilion"));
        DetailCells::label(content, QRect(42, 10, W - 50, 30), arial15, ExhibitionStyle::kMainText, pavilionText(detail));
        break;
    }
    return cell;
}
