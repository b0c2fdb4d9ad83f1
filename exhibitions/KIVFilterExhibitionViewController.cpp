/*
 * Lets the user pick one region or industry, either from a sectioned list or through a live
 * search. m_options holds the choices and records the one made; the table shows its "all" option
 * as section 0 and its own sections from 1 on. Stored options are loaded first and a sync reply
 * then updates them. Typing runs RealtimeSearchUtil, whose matches fill m_results for a separate
 * results table. A tap in the main list pops the page, while a tap in the results only closes the
 * search.
 */
#include "exhibitions/KIVFilterExhibitionViewController.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "core/net/HttpUtil.h"
#include "core/store/TableStore.h"
#include "core/util/RealtimeSearchUtil.h"
#include "exhibitions/ExhibitionStyle.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "ui/IMSearchBar.h"
#include "ui/IMSearchDisplayController.h"
#include "ui/SmallViews.h"
#include "platform/widgets/PlainLabel.h"

namespace {
const QString kCellId = QStringLiteral("Cell");
const QString kResultCellId = QStringLiteral("sliderCell");

// The cast holds only if every cell queued under these identifiers is a KIVCheckTableViewCell, so
// no other cell type may share them. Name and check mark are both set each time, because a reused
// cell still carries those of its former row.
KIVCheckTableViewCell *checkCell(TableView *table, const QString &identifier, const QString &name, bool checked)
{
    auto *cell = static_cast<KIVCheckTableViewCell *>(table->dequeueReusableCell(identifier));
    if (!cell)
        cell = new KIVCheckTableViewCell(TableViewCell::Style::Default, identifier);
    cell->textLabel()->setTextFormat(Qt::PlainText);
    cell->textLabel()->setText(name);
    cell->setChecked(checked);
    return cell;
}
} // namespace

KIVFilterExhibitionViewController::KIVFilterExhibitionViewController(QWidget *parent)
    : ViewController(parent)
{
}

// The search util is reached through a static accessor and is not owned by the page, so a search
// still running has to be stopped here.
KIVFilterExhibitionViewController::~KIVFilterExhibitionViewController()
{
    RealtimeSearchUtil::currentUtil().realtimeSearchStop();
}

void KIVFilterExhibitionViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    // Made before the table gets its data source, because the row and section callbacks use
    // m_options without a null check. The kind is fixed at this point, so whatever isRegions()
    // depends on must be set before the view loads.
    m_options = std::make_unique<ExhFilterOptionList>(isRegions() ? ExhFilterOptionList::Kind::Regions
                                                                  : ExhFilterOptionList::Kind::Industries,
                                                      TableStore::shared());

    m_tableView = new TableView(TableView::Style::Grouped, this);
    m_tableView->setGeometry(0, 0, W, H - 64);
    m_tableView->setBackgroundColor(ExhibitionStyle::kPageBackground);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);

    m_searchBar = new IMSearchBar;
    m_searchBar->resize(W, 44);
    m_searchBar->setPlaceholder(QStringLiteral("搜索"));
    m_searchBar->setShowsCancelButton(false);
    m_tableView->setTableHeaderView(m_searchBar);
    // Called for its side effect: it creates the controller around m_searchBar, so the bar must
    // exist by now. The cancel handler below uses m_searchController directly.
    searchController();
    m_searchBar->onTextChanged = [this](const QString &text) { searchTextDidChange(text); };
    m_searchBar->onSearchButtonClicked = [this] {
        m_keyWords = m_searchBar->text();
        m_searchBar->textField()->clearFocus();
    };
    m_searchBar->onCancelButtonClicked = [this] {
        m_searchBar->setText(QString());
        RealtimeSearchUtil::currentUtil().realtimeSearchStop();
        m_searchBar->textField()->clearFocus();
        m_searchController->setActive(false);
    };
    m_tableView->show();

    // What is stored shows at once; the sync brings it up to date.
    loadLocalData();
    netRequestGetExhQueryOption();
}

// Creates the controller on first use and returns the same one afterwards. Its results table is
// served by the two lambdas, which forward to searchResultCell and searchResultSelected, and not
// by this page's data source methods.
IMSearchDisplayController *KIVFilterExhibitionViewController::searchController()
{
    if (!m_searchController) {
        m_searchController = std::make_unique<IMSearchDisplayController>(m_searchBar, this);
        m_searchController->setHeightForRowAtIndexPathCompletion([](TableView *, const IndexPath &) { return 44.0; });
        m_searchController->setCellForRowAtIndexPathCompletion(
            [this](TableView *table, const IndexPath &indexPath) { return searchResultCell(table, indexPath); });
        m_searchController->setDidSelectRowAtIndexPathCompletion(
            [this](TableView *table, const IndexPath &indexPath) { searchResultSelected(table, indexPath); });
    }
    return m_searchController.get();
}

void KIVFilterExhibitionViewController::netRequestGetExhQueryOption()
{
    const HttpParams params = m_options->syncParams();
    // The user may leave before the reply comes, so the callback checks a guarded pointer. Until
    // it runs, the rows from loadLocalData stay on screen.
    QPointer<KIVFilterExhibitionViewController> self(this);
    HttpUtil::sharedManager().getExhQueryOption(params, [self](HttpOperation *, const QJsonObject &reply) {
        if (!self)
            return;
        self->m_options->takeSyncReply(reply);
        self->m_tableView->reloadData();
    });
}

void KIVFilterExhibitionViewController::loadLocalData()
{
    m_options->loadLocalData();
    m_tableView->reloadData();
}

// Maps a table section to its option list, one lower because section 0 is the "all" row. With 26
// lists, section 1 gives list 0, section 26 gives list 25, and sections 0 and 27 give null. The
// pointer leads into m_options, so use it at once and do not keep it across a load or sync.
const QList<ExhFilterOptionList::Option> *KIVFilterExhibitionViewController::sectionOptions(int section) const
{
    const qsizetype index = section - 1;
    if (section < 1 || index >= m_options->sections().size())
        return nullptr;
    return &m_options->sections()[index];
}

int KIVFilterExhibitionViewController::numberOfSections(TableView *)
{
    // Empty lists are counted too, which keeps section numbers in step with the positions in
    // sectionTitles().
    return 1 + int(m_options->sections().size());
}

int KIVFilterExhibitionViewController::numberOfRows(TableView *, int section)
{
    if (section == 0)
        return 1;
    const auto *options = sectionOptions(section);
    return options ? int(options->size()) : 0;
}

TableViewCell *KIVFilterExhibitionViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    // The "all" row takes its mark from its own isChecked value, while listed options ask
    // isChosen().
    if (indexPath.section == 0)
        return checkCell(table, kCellId, m_options->allOption().name, m_options->allOption().isChecked == 1);
    const auto *options = sectionOptions(indexPath.section);
    if (!options || indexPath.row < 0 || indexPath.row >= options->size())
        return checkCell(table, kCellId, QString(), false);
    const ExhFilterOptionList::Option &option = options->at(indexPath.row);
    return checkCell(table, kCellId, option.name, m_options->isChosen(option));
}

// Leaves out letters whose list is empty, so a position in the index is not a section number. The
// loop stops at the shorter of the two lists.
QStringList KIVFilterExhibitionViewController::sectionIndexTitles(TableView *)
{
    QStringList titles;
    for (qsizetype i = 0; i < m_options->sectionTitles().size() && i < m_options->sections().size(); ++i)
        if (!m_options->sections()[i].isEmpty())
            titles << m_options->sectionTitles()[i];
    return titles;
}

// Looks the letter up again and does not trust the position. With A, B and C where B is empty, the
// index shows A and C: tapping C, second in the index, finds position 2 and gives section 3. An
// unknown title falls back to the index passed in.
int KIVFilterExhibitionViewController::sectionForSectionIndexTitle(TableView *, const QString &title, int index)
{
    const qsizetype letter = m_options->sectionTitles().indexOf(title);
    return letter < 0 ? index : 1 + int(letter);
}

// Only region sections with options get the 22 high letter header. An empty letter shrinks to
// 0.01, so it leaves no visible gap, and the "all" row and the industries get a plain 10.
double KIVFilterExhibitionViewController::heightForHeader(TableView *, int section)
{
    if (section == 0 || !isRegions())
        return 10;
    const auto *options = sectionOptions(section);
    return options && !options->isEmpty() ? 22 : 0.01;
}

QWidget *KIVFilterExhibitionViewController::viewForHeader(TableView *, int section)
{
    const auto *options = sectionOptions(section);
    const qsizetype letter = section - 1;
    // Follows the same cases as heightForHeader, and also gives no view when there are fewer
    // titles than sections. The label height of 22 matches the height returned there.
    if (section == 0 || !isRegions() || !options || options->isEmpty() || letter >= m_options->sectionTitles().size())
        return nullptr;
    auto *header = new QWidget;
    header->setAutoFillBackground(true);
    QPalette p = header->palette();
    p.setColor(QPalette::Window, ExhibitionStyle::kPageBackground);
    header->setPalette(p);
    auto *label = plainLabel(header, m_options->sectionTitles()[letter]);
    label->setGeometry(10, 0, 100, 22);
    return header;
}

void KIVFilterExhibitionViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    if (indexPath.section == 0) {
        m_options->chooseAll();
    } else {
        // A row that is no longer in the list returns before anything is chosen, and the page
        // stays open.
        const auto *options = sectionOptions(indexPath.section);
        if (!options || indexPath.row < 0 || indexPath.row >= options->size())
            return;
        // chooseInList counts lists from 0, hence the section less one: row 4 of section 3 is
        // option 4 of list 2.
        m_options->chooseInList(indexPath.section - 1, indexPath.row);
    }
    table->reloadData();
    if (NavigationController *nav = navigationController())
        nav->popViewController(true);
}

void KIVFilterExhibitionViewController::searchTextDidChange(const QString &text)
{
    QPointer<KIVFilterExhibitionViewController> self(this);
    // Matches are looked up by the "name" field, and the callback may come after the page has
    // gone, hence the guard.
    RealtimeSearchUtil::currentUtil().realtimeSearchWithSource(
        m_options->searchSource(), text, QStringLiteral("name"), [self](const QVariantList &matches) {
            if (!self)
                return;
            // m_results is filled before the results table reloads, since searchResultCell reads
            // names and marks from it. The controller is given only the ids, in the same order, so
            // row 2 there is also entry 2 of m_results.
            self->m_results = self->m_options->searchResults(matches);
            QVariantList rows;
            for (const ExhFilterOptionList::Option &option : self->m_results)
                rows << option.lId;
            self->m_searchController->setResultsSource(rows);
            self->m_searchController->searchResultsTableView()->reloadData();
        });
}

TableViewCell *KIVFilterExhibitionViewController::searchResultCell(TableView *table, const IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= m_results.size())
        return checkCell(table, kResultCellId, QString(), false);
    const ExhFilterOptionList::Option &option = m_results.at(indexPath.row);
    return checkCell(table, kResultCellId, option.name, option.isChecked == 1);
}

void KIVFilterExhibitionViewController::searchResultSelected(TableView *table, const IndexPath &indexPath)
{
    table->deselectRow(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= m_results.size())
        return;
    // The choice must be made before endSearch(), which empties m_results and with it the option
    // being passed. The main table is reloaded last so that its check mark moves to the new
    // choice.
    m_options->chooseInSearch(m_results.at(indexPath.row));
    endSearch();
    m_tableView->reloadData();
}

// Stops the search after clearing the text, so that a search set off by the text change would be
// stopped as well. m_results and the controller's source are emptied together, because the rows of
// one are looked up in the other.
void KIVFilterExhibitionViewController::endSearch()
{
    m_searchBar->setText(QString());
    RealtimeSearchUtil::currentUtil().realtimeSearchStop();
    m_searchBar->textField()->clearFocus();
    m_searchBar->setShowsCancelButton(false);
    m_searchController->setActive(false);
    m_results.clear();
    m_searchController->resultsSource().clear();
}
