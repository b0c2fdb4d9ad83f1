/*
 * Lists the notices of one kind and adds further pages as the user scrolls. The kind in
 * m_operationFlag selects the title, the request, the reply parser and the page a notice opens.
 * Pulling the table calls loadNewData or loadMoreData, which pass on to the PagedListLoader; its
 * first callback sends the request, its second merges the reply into m_dataArray and reloads the
 * table. Each notice is a section of its own with a single row, so the section number is the index
 * into m_dataArray.
 */
#include "services/KIVNoticeViewController.h"

#include "core/model/UtilBsn.h"
#include "exhibitions/ExhibitionStyle.h"
#include "platform/widgets/PhoneScreen.h"
#include "services/DetailPages.h"
#include "services/NoticeKinds.h"
#include "ui/PagedListControls.h"
#include "ui/PagedListLoader.h"

namespace {
const QString kCellId = QStringLiteral("sliderCell");
} // namespace

KIVNoticeViewController::KIVNoticeViewController(QWidget *parent)
    : ViewController(parent)
{
}

// Defined here because the unique_ptr needs the complete PagedListLoader to delete it, and the
// header only declares that class.
KIVNoticeViewController::~KIVNoticeViewController() = default;

int KIVNoticeViewController::pageIndex() const
{
    // The loader exists only after viewDidLoad; before that the index reads as 0.
    return m_loader ? m_loader->pageIndex() : 0;
}

bool KIVNoticeViewController::isLoadingRows() const
{
    return m_loader && m_loader->isLoading();
}

void KIVNoticeViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    setTitle(NoticeKinds::title(m_operationFlag));
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
    m_dataArray.clear();

    // The kind is read when a request goes out and again when its reply is parsed, so it must not
    // change in between.
    m_loader = std::make_unique<PagedListLoader>(
        [this](PagedListLoader::Mode, int page, HttpSuccess success, HttpFailure failure) {
            NoticeKinds::send(m_operationFlag, page, std::move(success), std::move(failure));
        },
        [this](PagedListLoader::Mode mode, const QJsonObject &reply) {
            const std::optional<NoticePage> page = m_operationFlag == NoticeKinds::Exhibition
                                                       ? UtilBsn::sharedUtilBsn().getPageExhNoticeWithResponseObject(reply)
                                                       : UtilBsn::sharedUtilBsn().getPageExhibitorNoticeWithResponseObject(reply);
            // A reply that cannot be read counts as an empty page: a refresh then empties the
            // list, a further page leaves it as it was.
            const QList<Notice4List> list = page ? page->list.value_or(QList<Notice4List>()) : QList<Notice4List>();
            if (mode == PagedListLoader::Refresh)
                m_dataArray = list;
            else
                m_dataArray += list;
            // The merge comes first because the reload reads the section count from m_dataArray.
            m_tableView->reloadData();
            // Reports the rows held so far, not those of this page: 10 rows plus a further page of
            // 5 gives 15. The total stays unset when the reply could not be read.
            return PagedListLoader::Loaded{m_dataArray.size(), page ? std::optional<qint64>(page->total) : std::nullopt};
        });

    m_tableView = new TableView(TableView::Style::Grouped, this);
    m_tableView->setGeometry(0, 0, W, H - 64);
    m_tableView->setBackgroundColor(ExhibitionStyle::kPageBackground);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_loader->setTableView(m_tableView);
    m_tableView->show();
    // Comes last, since both callbacks use m_loader and m_tableView.
    PagedListControls::attach(m_tableView, this, [this] { loadNewData(); }, [this] { loadMoreData(); });
}

void KIVNoticeViewController::loadNewData()
{
    if (!NoticeKinds::hasList(m_operationFlag)) {
        // Nothing to ask for: the header ends at once instead of turning for ever.
        m_tableView->endRefreshing();
        return;
    }
    m_loader->refresh();
}

void KIVNoticeViewController::loadMoreData()
{
    // Without a list for this kind the footer is ended here, as no reply will come to do it.
    if (!NoticeKinds::hasList(m_operationFlag)) {
        m_tableView->endLoadingMore();
        return;
    }
    m_loader->loadMore();
}

TableViewCell *KIVNoticeViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    TableViewCell *cell = table->dequeueReusableCell(kCellId);
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Default, kCellId);
    // The index is checked because the list can shrink on a refresh.
    if (indexPath.section < 0 || indexPath.section >= m_dataArray.size())
        return cell;
    const int W = PhoneScreen::width();
    const Notice4List &notice = m_dataArray.at(indexPath.section);
    // The title takes 40 pixels and the time 20 below it, which together fill the 60 of
    // heightForRow.
    DetailPages::fillRow(cell,
                         {QRect(12, 0, W - 22, 40), ExhibitionStyle::systemFont(15), ExhibitionStyle::kMainText, notice.title, true},
                         {QRect(12, 40, W - 22, 20), ExhibitionStyle::systemFont(12), ExhibitionStyle::kSecondaryText,
                          NoticeKinds::timeText(notice.dt, m_timeZone)});
    return cell;
}

void KIVNoticeViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    if (indexPath.section >= 0 && indexPath.section < m_dataArray.size()) {
        const QString url = NoticeKinds::pageUrl(m_operationFlag, m_dataArray.at(indexPath.section).lId);
        // An empty address means this notice has no page to open; the row is still deselected.
        if (!url.isEmpty())
            DetailPages::open(this, url);
    }
    table->deselectRow(indexPath, true);
}
