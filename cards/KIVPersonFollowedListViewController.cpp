/*
 * Lists the people on one side of the follow relation, page by page, with a search.
 * PagedListLoader drives the traffic: it calls send to issue a request and apply to merge the
 * reply into m_dataArray, and the table's refresh header and load-more footer start it. Requests
 * carry m_keyWords rather than the text in the search bar, so typing has no effect until the
 * search is confirmed. Whoever changes m_keyWords must call restart(), or pages of two different
 * searches would mix.
 */
#include "cards/KIVPersonFollowedListViewController.h"

#include <QLabel>
#include <QLineEdit>

#include "cards/CardStyle.h"
#include "cards/PeopleForms.h"
#include "cards/PeopleScreenNames.h"
#include "cards/PersonText.h"
#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ScreenRegistry.h"
#include "ui/IMSearchBar.h"
#include "ui/KIVContactsTableViewCell.h"
#include "ui/PagedListLoader.h"

KIVPersonFollowedListViewController::KIVPersonFollowedListViewController(QWidget *parent)
    : ViewController(parent)
{
}

// Defined here because the header only forward-declares PagedListLoader, and unique_ptr needs the
// complete type to delete it.
KIVPersonFollowedListViewController::~KIVPersonFollowedListViewController() = default;

void KIVPersonFollowedListViewController::viewDidLoad()
{
    if (operationFlag == 0)
        setTitle(QStringLiteral("关注的人"));
    else if (operationFlag == 1)
        setTitle(QStringLiteral("关注我的人"));
    CardStyle::fillBackground(this, Qt::white);
    m_tableView = CardStyle::makeTable(this, true, this, this);

    auto *header = new QWidget;
    header->resize(PhoneScreen::width(), 44);
    m_searchBar = new IMSearchBar(header);
    m_searchBar->setGeometry(0, 0, PhoneScreen::width(), 44);
    m_searchBar->setPlaceholder(QStringLiteral("搜索"));
    m_searchBar->setShowsCancelButton(false);
    m_searchBar->onBeginEditing = [this] { m_searchBar->setShowsCancelButton(true); };
    m_searchBar->onCancelButtonClicked = [this] {
        m_searchBar->setShowsCancelButton(false);
        m_searchBar->setText(QString());
        m_searchBar->textField()->clearFocus();
    };
    m_searchBar->onSearchButtonClicked = [this] { searchButtonClicked(); };
    m_searchBar->onTextChanged = [this](const QString &text) { searchTextChanged(text); };
    m_tableView->setTableHeaderView(header);

    // Captured once, so changing operationFlag after the view has loaded would not redirect the
    // requests.
    const bool followers = operationFlag == 1;
    auto send = [this, followers](PagedListLoader::Mode, int page, HttpSuccess success, HttpFailure failure) {
        // Reads m_keyWords at the moment of sending, so further pages follow the same search as
        // the first.
        const HttpParams form = PeopleForms::followPage(m_keyWords, page);
        if (followers)
            HttpUtil::sharedManager().searchMyFollow(form, std::move(success), std::move(failure));
        else
            HttpUtil::sharedManager().searchFollow(form, std::move(success), std::move(failure));
    };
    auto apply = [this](PagedListLoader::Mode mode, const QJsonObject &reply) {
        const std::optional<UserInfo4ListPage> page = UtilBsn::sharedUtilBsn().getPageUserInfo4ListPageWithResponseObject(reply);
        // A reply that cannot be read, or has no list, counts as zero rows: a refresh then empties
        // the table, while loading more leaves it as it was.
        const QList<UserInfo4List> rows = page && page->list ? *page->list : QList<UserInfo4List>();
        if (mode == PagedListLoader::Refresh)
            m_dataArray = rows;
        else
            m_dataArray += rows;
        m_tableView->reloadData();
        PagedListLoader::Loaded loaded;
        // This is the number of rows held so far, not the size of the page: 20 rows followed by 15
        // more report 35.
        loaded.rows = m_dataArray.size();
        if (page)
            loaded.total = page->total;
        return loaded;
    };
    m_loader = std::make_unique<PagedListLoader>(std::move(send), std::move(apply));
    m_loader->setTableView(m_tableView);
    m_tableView->addRefreshHeader([this] { loadNewData(); });
    m_tableView->addLoadMoreFooter([this] { loadMoreData(); });
    // Comes last because it starts the first load, which needs the loader, the table and both
    // callbacks in place.
    m_tableView->beginRefreshingNow();
}

bool KIVPersonFollowedListViewController::isLoading() const
{
    return m_loader && m_loader->isLoading();
}

void KIVPersonFollowedListViewController::loadNewData()
{
    m_loader->refresh();
}

void KIVPersonFollowedListViewController::loadMoreData()
{
    m_loader->loadMore();
}

// When the table is not refreshing, beginRefreshingNow shows the header and its callback loads
// page 1. When it already is, the loader is called directly to replace the request under way.
void KIVPersonFollowedListViewController::restart()
{
    // A refresh still out is overtaken: its reply is dropped.
    if (m_tableView->isRefreshing())
        m_loader->refresh();
    else
        m_tableView->beginRefreshingNow();
}

void KIVPersonFollowedListViewController::searchButtonClicked()
{
    // Stored before restart(), since the request takes its search text from here.
    m_keyWords = m_searchBar->text();
    m_searchBar->setShowsCancelButton(false);
    m_searchBar->textField()->clearFocus();
    restart();
}

void KIVPersonFollowedListViewController::searchTextChanged(const QString &text)
{
    // Clearing the search goes back to the whole list, so that no page of it lands under
    // rows of the search.
    if (text.isEmpty() && !m_keyWords.isEmpty()) {
        m_keyWords.clear();
        restart();
    }
}

TableViewCell *KIVPersonFollowedListViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    const QString identifier = QStringLiteral("personCell");
    auto *cell = dynamic_cast<KIVContactsTableViewCell *>(table->dequeueReusableCell(identifier));
    // Fonts and arrow are set once, at creation; the picture and both texts must be set on each
    // call, because a reused cell still shows its previous person.
    if (!cell) {
        cell = new KIVContactsTableViewCell(TableViewCell::Style::Default, identifier);
        cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
        cell->titleLabel()->setFont(CardStyle::arial(15));
        cell->subtitleLabel()->setFont(CardStyle::arial(12));
    }
    const UserInfo4List person = m_dataArray.value(indexPath.row);
    cell->imageView()->setImageWithUrl(CardStyle::imageUrl(person.avatar), Resources::image(QStringLiteral("icon_user_default")));
    cell->titleLabel()->setText(personNameLine(person.name, person.title));
    cell->subtitleLabel()->setText(person.org);
    return cell;
}

void KIVPersonFollowedListViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    const int userId = m_dataArray.value(indexPath.row).lId;
    // A row out of range yields a default record through value(), and without a positive id no
    // page is opened; the row is deselected in either case.
    if (userId > 0)
        ScreenRegistry::push(this, PeopleScreenNames::kPersonDetail,
                             {{QStringLiteral("operationFlag"), 0}, {QStringLiteral("userId"), userId}});
    table->deselectRow(indexPath, true);
}
