#include "exhibitions/KIVExhTableViewController.h"

#include <QDebug>
#include <QPointer>
#include <QPushButton>

#include <utility>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "exhibitions/ExhibitionRows.h"
#include "exhibitions/ExhibitionStyle.h"
#include "exhibitions/HomeListPrefetch.h"
#include "exhibitions/KIVExhibitionTableViewCell.h"
#include "platform/StartTrace.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ViewAnimation.h"
#include "ui/PagedListLoader.h"

namespace {
const QString kCellId = QStringLiteral("cell");
}

KIVExhTableViewController::KIVExhTableViewController(QWidget *parent)
    : ViewController(parent)
{
    m_loader = std::make_unique<PagedListLoader>(
        [this](PagedListLoader::Mode, int page, HttpBodySuccess success, HttpFailure failure) {
            const HttpParams params = ExhibitionRows::searchParams(ExhibitionRows::statusQuery(m_operationFlag), page);
            StartTrace::mark("home-list-asked");
            if (!m_answered) {
                // Whatever the first answer is, the home may stop waiting for this list.
                QPointer<KIVExhTableViewController> self(this);
                success.success = [self, inner = std::move(success.success)](HttpOperation *operation, const QJsonObject &envelope) {
                    if (inner)
                        inner(operation, envelope);
                    if (self)
                        self->noteAnswered();
                };
                failure = [self, inner = std::move(failure)](HttpOperation *operation, const HttpError &error) {
                    if (inner)
                        inner(operation, error);
                    if (self)
                        self->noteAnswered();
                };
            }
            // The first page may have been asked for at launch already.
            if (HomeListPrefetch::take(params, success, failure))
                return;
            StartTrace::mark("home-list-request-out");
            HttpUtil::sharedManager().searchExhibitionBody(params, std::move(success), std::move(failure));
        },
        // The rows are read straight from the reply body.
        PagedListLoader::reading([](const QByteArray &body) { return UtilBsn::sharedUtilBsn().searchExhibitionFromReplyBody(body); },
                                 [this](PagedListLoader::Mode mode, std::optional<ExhibitionPage> &page) {
            m_exhPage = std::move(page);
            const QList<Exhibition4List> rows = m_exhPage && m_exhPage->list ? *m_exhPage->list : QList<Exhibition4List>();
            if (mode == PagedListLoader::Refresh)
                m_dataArray = rows;
            else
                m_dataArray += rows;
            m_tableView->reloadData();
            StartTrace::mark("home-list-filled");
            return PagedListLoader::Loaded{m_dataArray.size(), m_exhPage ? m_exhPage->total : 0};
        }));
}

int KIVExhTableViewController::pageIndex() const
{
    return m_loader->pageIndex();
}

KIVExhTableViewController::~KIVExhTableViewController() = default;

void KIVExhTableViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    m_dataArray.clear();

    m_tableView = new TableView(TableView::Style::Grouped, this);
    m_tableView->setGeometry(0, 0, W, H - 154);
    m_tableView->setBackgroundColor(ExhibitionStyle::kPageBackground);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_loader->setTableView(m_tableView);
    QPointer<KIVExhTableViewController> self(this);
    m_tableView->addRefreshHeader([self] {
        if (self)
            self->loadNewData();
    });
    // The first page is asked for at once, while the home is still being built, rather than
    // when the list is first on screen.
    m_tableView->beginRefreshingNow();
    m_tableView->addLoadMoreFooter([self] {
        if (self)
            self->loadMoreData();
    });
    m_tableView->show();

    m_scrollTopButton = new QPushButton(this);
    m_scrollTopButton->setGeometry(W - 50, H - 210, 40, 40);
    QIcon icon(QPixmap::fromImage(ExhibitionStyle::image(QStringLiteral("icon_top"))));
    icon.addPixmap(QPixmap::fromImage(ExhibitionStyle::image(QStringLiteral("icon_top_hl"))), QIcon::Active);
    m_scrollTopButton->setIcon(icon);
    m_scrollTopButton->setIconSize(QSize(40, 40));
    m_scrollTopButton->setFlat(true);
    m_scrollTopButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(m_scrollTopButton, &QPushButton::clicked, this, [this] { scrollTopBtnClicked(); });
    m_scrollTopButton->show();
    m_scrollTopButton->raise();
}

void KIVExhTableViewController::noteAnswered()
{
    if (m_answered)
        return;
    m_answered = true;
    if (auto answered = std::exchange(m_firstAnswer, {}))
        answered();
}

void KIVExhTableViewController::loadNewData()
{
    // A pull past the top brings the home's header back.
    reportScroll(-1);
    netRequestSearchExhibition(Refresh);
}

void KIVExhTableViewController::loadMoreData()
{
    qDebug() << "_pageIndex =" << pageIndex();
    netRequestSearchExhibition(LoadMore);
}

void KIVExhTableViewController::netRequestSearchExhibition(int mode)
{
    if (mode == Refresh)
        m_loader->refresh();
    else
        m_loader->loadMore();
}

void KIVExhTableViewController::scrollTopBtnClicked()
{
    const int from = m_tableView->contentOffset();
    QPointer<KIVExhTableViewController> self(this);
    ViewAnimation::animate(
        m_tableView, "scrollTop", 0, 200, ViewAnimation::Curve::EaseInOut,
        [self, from](double t) {
            if (self)
                self->m_tableView->setContentOffset(int(from * (1 - t)));
        },
        [self](bool) {
            // The list ends just above its top, which brings the home's header back.
            if (self)
                self->reportScroll(-1);
        });
}

void KIVExhTableViewController::reportScroll(int offsetY)
{
    if (m_delegate)
        m_delegate->tableViewScrollViewDidScroll(this, offsetY);
}

int KIVExhTableViewController::numberOfSections(TableView *)
{
    return int(m_dataArray.size());
}

int KIVExhTableViewController::numberOfRows(TableView *, int)
{
    return 1;
}

TableViewCell *KIVExhTableViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    auto *cell = static_cast<KIVExhibitionTableViewCell *>(table->dequeueReusableCell(kCellId));
    if (!cell)
        cell = new KIVExhibitionTableViewCell(kCellId);
    if (indexPath.section >= 0 && indexPath.section < m_dataArray.size())
        ExhibitionRows::fillCell(cell, m_dataArray.at(indexPath.section), m_timeZone);
    return cell;
}

void KIVExhTableViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    if (indexPath.section < 0 || indexPath.section >= m_dataArray.size())
        return;
    const Exhibition4List record = m_dataArray.at(indexPath.section);
    if (m_delegate)
        m_delegate->tableViewSelected(record);
    table->deselectRow(indexPath, true);
}

void KIVExhTableViewController::didScroll(TableView *table)
{
    reportScroll(table->contentOffset());
}
