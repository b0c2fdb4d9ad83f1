/*
 * Collects a region, an industry and a keyword and turns them into an exhibition query. The region
 * and industry live in ExhFilterChoice, not in this page: the rows show the stored names, a tap
 * opens the picker, and viewWillAppear reloads the rows on return. The keyword is kept in
 * m_keyWords as it is typed. Searching pushes the results screen with the built query; saving
 * calls the opener's callback and pops the page.
 */
#include "exhibitions/KIVFilterAndSearchExhibitionViewController.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>

#include "exhibitions/ExhFilterChoice.h"
#include "exhibitions/ExhibitionStyle.h"
#include "exhibitions/KIVFilterExhibitionViewController.h"
#include "exhibitions/KIVSearchedExhibitionViewController.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "ui/IMSearchBar.h"
#include "platform/widgets/PlainLabel.h"

namespace {
// Gives both labels of a row the same font and vertical centring, so that they differ just in
// frame, colour and horizontal alignment.
QLabel *rowLabel(QWidget *parent, const QRect &frame, const QColor &colour, Qt::Alignment alignment)
{
    auto *label = plainLabel(parent);
    label->setGeometry(frame);
    label->setFont(ExhibitionStyle::systemFont(15));
    label->setAlignment(alignment | Qt::AlignVCenter);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    label->show();
    return label;
}
} // namespace

KIVFilterAndSearchExhibitionViewController::KIVFilterAndSearchExhibitionViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVFilterAndSearchExhibitionViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    setTitle(QStringLiteral("快速筛选"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    // Runs before the table is given its data source, because the rows read the stored names as
    // soon as they are built.
    ExhFilterChoice::storeDefaults();

    m_tableView = new TableView(TableView::Style::Grouped, this);
    m_tableView->setGeometry(0, 0, W, H - 64);
    m_tableView->setBackgroundColor(ExhibitionStyle::kPageBackground);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);

    // The bar sits inside a plain container of the same 44 height, and the container is what the
    // table takes as its header.
    auto *header = new QWidget;
    header->resize(W, 44);
    header->setAutoFillBackground(true);
    QPalette hp = header->palette();
    hp.setColor(QPalette::Window, ExhibitionStyle::kPageBackground);
    header->setPalette(hp);
    m_searchBar = new IMSearchBar(header);
    m_searchBar->setGeometry(0, 0, W, 44);
    m_searchBar->setAutoFillBackground(true);
    QPalette bp = m_searchBar->palette();
    bp.setColor(QPalette::Window, QColor(240, 240, 240));
    m_searchBar->setPalette(bp);
    m_searchBar->setPlaceholder(QStringLiteral("搜索"));
    m_searchBar->setShowsCancelButton(false);
    // Keeps the keyword current while typing, so the search button in the footer works without the
    // keyboard's search key being pressed first.
    m_searchBar->onTextChanged = [this](const QString &text) { m_keyWords = text; };
    m_searchBar->onSearchButtonClicked = [this] {
        m_keyWords = m_searchBar->text();
        m_searchBar->textField()->clearFocus();
    };
    m_searchBar->onCancelButtonClicked = [this] {
        m_searchBar->setText(QString());
        m_searchBar->textField()->clearFocus();
    };
    m_tableView->setTableHeaderView(header);
    m_tableView->show();
}

void KIVFilterAndSearchExhibitionViewController::viewWillAppear(bool)
{
    // A choice just made in a picker shows at once.
    if (m_tableView)
        m_tableView->reloadData();
}

// Makes a new cell on every call and does not dequeue one: the labels are added to the content
// view here, so a reused cell would collect a second pair on top of the first.
TableViewCell *KIVFilterAndSearchExhibitionViewController::cellForRow(TableView *, const IndexPath &indexPath)
{
    const int W = PhoneScreen::width();
    // Row 0 is the region and the other row the industry; didSelectRow splits them the same way,
    // so the two must change together.
    const bool regions = indexPath.row == 0;
    auto *cell = new TableViewCell(TableViewCell::Style::Default);
    cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    QWidget *content = cell->contentView();
    rowLabel(content, QRect(12, 0, 70, 44), ExhibitionStyle::kMainText, Qt::AlignLeft)
        ->setText(regions ? QStringLiteral("选择地区") : QStringLiteral("选择行业"));
    // Starts at 90, clear of the caption that ends at 82, and stops 30 short of the right edge,
    // where the disclosure arrow goes. On a 375 wide screen the width is 255 and the label ends at
    // 345.
    rowLabel(content, QRect(90, 0, W - 120, 44), ExhibitionStyle::kLinkText, Qt::AlignRight)
        ->setText(ExhFilterChoice::storedName(regions ? ExhFilterChoice::Kind::Regions : ExhFilterChoice::Kind::Industries));
    return cell;
}

// The caller gives only the vertical position; the width leaves 12 on either side, so a 375 wide
// screen gets a 351 wide button.
QPushButton *KIVFilterAndSearchExhibitionViewController::makeButton(QWidget *parent, int y, const QString &title)
{
    auto *button = new QPushButton(title, parent);
    button->setGeometry(12, y, PhoneScreen::width() - 24, 40);
    button->setStyleSheet(QStringLiteral("QPushButton { background: rgb(255, 88, 44); border: none; border-radius: 2px;"
                                         " color: white; font-size: 15px; }"
                                         "QPushButton:pressed { background: rgb(230, 75, 35); }"));
    button->show();
    return button;
}

// The buttons span 35 to 75 and 90 to 130, inside the 150 that heightForFooter also returns. Each
// build makes new buttons, so the members are pointed at them and the clicks connected again.
QWidget *KIVFilterAndSearchExhibitionViewController::viewForFooter(TableView *, int)
{
    auto *footer = new QWidget;
    footer->resize(PhoneScreen::width(), 150);
    m_searchButton = makeButton(footer, 35, QStringLiteral("搜  索"));
    connect(m_searchButton, &QPushButton::clicked, this, [this] { searchBtnClicked(); });
    m_saveButton = makeButton(footer, 90, QStringLiteral("保存筛选条件"));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { saveBtnClicked(); });
    return footer;
}

void KIVFilterAndSearchExhibitionViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    // Tells the shared picker screen which list to show: 0 from the region row, 1 from the
    // industry row.
    const int flag = indexPath.row == 0 ? 0 : 1;
    ScreenRegistry::push(this, KIVFilterExhibitionViewController::kScreenName, {{QStringLiteral("operationFlag"), flag}});
    table->deselectRow(indexPath, true);
}

// Reads the store afresh on each call, so a choice made in a picker since the last search is
// included.
Query4Exh KIVFilterAndSearchExhibitionViewController::query() const
{
    Query4Exh query;
    query.city_id = ExhFilterChoice::storedId(ExhFilterChoice::Kind::Regions);
    query.type_id = ExhFilterChoice::storedId(ExhFilterChoice::Kind::Industries);
    // Never left out of the query: nothing typed is the empty keyword.
    query.k = m_keyWords.isEmpty() ? QStringLiteral("") : m_keyWords;
    query.status = 0;
    return query;
}

void KIVFilterAndSearchExhibitionViewController::searchBtnClicked()
{
    qDebug() << "searchBtnClicked";
    // A null string means nothing was ever typed; it becomes an empty, non-null one, so keyWords()
    // agrees with what the query carries.
    if (m_keyWords.isNull())
        m_keyWords = QStringLiteral("");
    ScreenRegistry::push(this, KIVSearchedExhibitionViewController::kScreenName,
                         {{QStringLiteral("q4e"), KIVSearchedExhibitionViewController::queryProperty(query())}});
}

void KIVFilterAndSearchExhibitionViewController::saveBtnClicked()
{
    // The choice was stored when it was made; the opener only hears that it changed.
    if (m_onSaved)
        m_onSaved();
    // Null when the page is not inside a navigation controller; the opener has been told by then,
    // and the page just stays.
    if (NavigationController *nav = navigationController())
        nav->popViewController(true);
}
