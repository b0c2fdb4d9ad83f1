/*
 * Shows one pavilion in a table of two sections: three information rows, then its exhibitions.
 * viewDidLoad builds the table and the carousel and sends the request; handleReply stores the
 * record, sets the header pictures and reloads the table. Until a reply is accepted
 * m_pavilionDetail is empty, so the methods that read it fall back to empty texts and an empty
 * list. The height of the introduction is worked out in briefRowHeight for both the row and the
 * label in it.
 */
#include "exhibitions/KIVPavilionDetailViewController.h"

#include <QDebug>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "exhibitions/DetailCells.h"
#include "exhibitions/ExhibitionRows.h"
#include "exhibitions/ExhibitionStyle.h"
#include "exhibitions/KIVExhibitionTableViewCell.h"
#include "exhibitions/PictureCarousel.h"
#include "exhibitions/PicturePaths.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/PlainLabel.h"

namespace {
// The two sections use different cell classes, so each has its own id; sharing one would break the
// cast in cellForRow.
const QString kExhibitionCellId = QStringLiteral("vCell");
const QString kInfoCellId = QStringLiteral("infoCell");
constexpr int kInfoSection = 0;
constexpr int kExhibitionSection = 1;
} // namespace

KIVPavilionDetailViewController::KIVPavilionDetailViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVPavilionDetailViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    setTitle(QStringLiteral("展馆详情"));
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
    m_carouselPicsArray.clear();

    m_tableView = new TableView(TableView::Style::Grouped, this);
    m_tableView->setGeometry(0, 0, W, H - 64);
    m_tableView->setBackgroundColor(ExhibitionStyle::kPageBackground);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->show();
    // Made at once but given to the table only when a reply brings pictures, so a pavilion without
    // pictures gets no carousel header.
    m_scrollView = DetailCells::carousel(this, QSize(W, int(W * 0.57)), kCarouselIntervalMs);
    // Comes last because handleReply uses both the table and the carousel.
    netRequestGetPavilion();
}

void KIVPavilionDetailViewController::netRequestGetPavilion()
{
    // Null once the page is destroyed, so a late reply is dropped.
    QPointer<KIVPavilionDetailViewController> self(this);
    HttpUtil::sharedManager().getPavilion(
        HttpParams{{QStringLiteral("p.id"), QString::number(m_pavilionId)}},
        [self](HttpOperation *, const QJsonObject &reply) {
            if (self)
                self->handleReply(reply);
        },
        [](HttpOperation *, const HttpError &error) { qDebug() << "Error:" << error.message; });
}

void KIVPavilionDetailViewController::handleReply(const QJsonObject &reply)
{
    const int code = replyCode(reply);
    if (code != kReplyCodeSuccess) {
        // The page stays as it waits: nothing of a refused pavilion is true to show.
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
        return;
    }
    // The record can be missing even after a success code, hence the check in the next statement
    // and in the methods of the table.
    m_pavilionDetail = UtilBsn::sharedUtilBsn().getPavilionWithResponseObject(reply);
    m_carouselPicsArray = PicturePaths::addressesFromJsonArrayText(m_pavilionDetail ? m_pavilionDetail->carousel : QString());
    if (!m_carouselPicsArray.isEmpty()) {
        m_scrollView->setPictures(m_carouselPicsArray, ExhibitionStyle::image(QStringLiteral("icon_banner_default")));
        m_scrollView->show();
        m_tableView->setTableHeaderView(m_scrollView);
    }
    // Needed with or without pictures: the row count, the height of the introduction and the texts
    // all come from the new record.
    m_tableView->reloadData();
}

QList<Exhibition4List> KIVPavilionDetailViewController::exhibitions() const
{
    // Empty both when there is no record and when the record has no list, so callers need only a
    // range check. The list is returned by value.
    return m_pavilionDetail ? m_pavilionDetail->exhList.value_or(QList<Exhibition4List>()) : QList<Exhibition4List>();
}

int KIVPavilionDetailViewController::numberOfRows(TableView *, int section)
{
    // The three information rows are there before the reply too, with empty texts.
    return section == kInfoSection ? 3 : int(exhibitions().size());
}

int KIVPavilionDetailViewController::briefRowHeight(const QString &brief)
{
    // Measured 300 points wide whatever the screen, wrapped anywhere.
    const QFontMetrics metrics(ExhibitionStyle::systemFont(14));
    // Empty text counts as height 0, which leaves a row of 80 for the caption alone.
    const int h = brief.isEmpty() ? 0
                                  : metrics.boundingRect(QRect(0, 0, 300, 2000), Qt::TextWrapAnywhere, brief).height();
    // The 80 covers what surrounds the text. For a text 40 high the row is 120: the label starts
    // at 50 and is 50 high, ending at 100 with 20 left below it.
    return h + 80;
}

double KIVPavilionDetailViewController::heightForRow(TableView *, const IndexPath &indexPath)
{
    if (indexPath.section == kExhibitionSection)
        return 100;
    // Row 2 holds the introduction, the one row whose height depends on its text.
    if (indexPath.row == 2)
        return briefRowHeight(m_pavilionDetail ? m_pavilionDetail->brief : QString());
    return 50;
}

double KIVPavilionDetailViewController::heightForHeader(TableView *, int section)
{
    // The carousel sits above the first section as the table's header.
    return section == kExhibitionSection ? 30 : 0.01;
}

QWidget *KIVPavilionDetailViewController::viewForHeader(TableView *, int section)
{
    // The first section has no heading, which goes with its header height of 0.01.
    if (section != kExhibitionSection)
        return nullptr;
    auto *label = plainLabel();
    label->resize(PhoneScreen::width(), 30);
    label->setFont(ExhibitionStyle::arialFont(16));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ExhibitionStyle::kMainText);
    label->setPalette(palette);
    // The two leading spaces set the heading in from the left edge.
    label->setText(QStringLiteral("  进行中的展会"));
    return label;
}

TableViewCell *KIVPavilionDetailViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    const int W = PhoneScreen::width();
    if (indexPath.section == kExhibitionSection) {
        // The unchecked cast holds because only KIVExhibitionTableViewCell is created under this
        // id.
        auto *cell = static_cast<KIVExhibitionTableViewCell *>(table->dequeueReusableCell(kExhibitionCellId));
        if (!cell)
            cell = new KIVExhibitionTableViewCell(kExhibitionCellId);
        // Held in a local, because exhibitions() returns a temporary and exh below refers into the
        // list.
        const QList<Exhibition4List> list = exhibitions();
        // Covers a row that the current list does not have; the cell goes back without being
        // filled.
        if (indexPath.row < 0 || indexPath.row >= list.size())
            return cell;
        const Exhibition4List &exh = list.at(indexPath.row);
        // Names come from the back end; plain text keeps Qt from reading markup in them.
        cell->titleLabel()->setTextFormat(Qt::PlainText);
        cell->titleLabel()->setText(exh.name);
        cell->subtitleLabel()->setTextFormat(Qt::PlainText);
        // Both dates go into one arg call, which replaces %1 and %2 in a single pass. The time
        // zone decides which day a moment near midnight falls on.
        cell->subtitleLabel()->setText(QStringLiteral("%1 ~ %2").arg(
            ExhibitionRows::dateText(exh.startdate, m_timeZone, QStringLiteral("yyyy.MM.dd")),
            ExhibitionRows::dateText(exh.enddate, m_timeZone, QStringLiteral("yyyy.MM.dd"))));
        cell->subtitleLabel01()->setTextFormat(Qt::PlainText);
        cell->subtitleLabel01()->setText(exh.pavilion);
        cell->imageView()->setImageWithUrl(ExhibitionRows::pictureUrl(exh.pic),
                                           ExhibitionStyle::image(QStringLiteral("icon_banner_default")));
        return cell;
    }

    TableViewCell *cell = table->dequeueReusableCell(kInfoCellId);
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Default, kInfoCellId);
    // The information rows share one id, so a reused cell may hold the labels of another row;
    // adding to it without clearing would draw texts over each other.
    DetailCells::clear(cell);
    QWidget *content = cell->contentView();
    // Before the reply an empty record stands in, so the rows are laid out with empty texts.
    const PavilionDetail detail = m_pavilionDetail.value_or(PavilionDetail{});
    switch (indexPath.row) {
    case 0:
        DetailCells::label(content, QRect(10, 10, W - 20, 30), ExhibitionStyle::arialFont(16), ExhibitionStyle::kMainText,
                           detail.name);
        break;
    case 1:
        DetailCells::picture(content, QRect(10, 10, 30, 30), QStringLiteral("icon_location"));
        DetailCells::label(content, QRect(50, 10, W - 60, 30), ExhibitionStyle::arialFont(14), ExhibitionStyle::kMainText,
                           detail.address);
        break;
    // Row 2, as the section has three rows.
    default: {
        DetailCells::label(content, QRect(10, 10, W - 20, 30), ExhibitionStyle::arialFont(15), ExhibitionStyle::kMainText,
                           QStringLiteral("展馆信息:"));
        // Takes the 80 off again to get the bare text height; both places must change together.
        // The text is measured 300 wide and the label is W - 20, which is equal at W = 320; a
        // wider label needs no more lines than were measured.
        const int h = briefRowHeight(detail.brief) - 80;
        DetailCells::label(content, QRect(10, 50, W - 20, h + 10), ExhibitionStyle::arialFont(14), ExhibitionStyle::kMainText,
                           detail.brief, 0);
        break;
    }
    }
    return cell;
}

void KIVPavilionDetailViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    const QList<Exhibition4List> list = exhibitions();
    // Information rows open nothing, and the range check keeps at() from an index outside the
    // list.
    if (indexPath.section == kExhibitionSection && indexPath.row >= 0 && indexPath.row < list.size())
        ScreenRegistry::push(this, QStringLiteral("KIVExhibitionDetailViewController"),
                             {{QStringLiteral("exhibitionId"), list.at(indexPath.row).lId}});
    // Runs after every choice, whether or not a page was opened.
    table->reloadData();
}
