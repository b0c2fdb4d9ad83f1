/*
 * Builds a short fixed menu from the kRows table and opens the notice list for the row that is
 * tapped. The screen is data source and delegate of its own table: cellForRow draws one entry of
 * kRows, and didSelectRow hands that entry's kind to the next screen as operationFlag. Nothing is
 * requested from the network here. A further kind needs an entry in kRows and a matching row count
 * in the header.
 */
#include "services/KIVNoticeRootViewController.h"

#include <QLabel>

#include "exhibitions/ExhibitionStyle.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "services/NoticeKinds.h"

namespace {
const QString kCellId = QStringLiteral("sliderCell");

struct HubRow
{
    const char *image;
    int kind;
    const char *subtitle;
};
// In display order: a row's index in the table is its index here.
const HubRow kRows[] = {
    {"icon_exhibition_msg", NoticeKinds::Exhibition, "查看更多关于展会的消息"},
    {"icon_exhibitor_msg", NoticeKinds::Exhibitor, "不错过展商更新的每一条消息"},
};
} // namespace

KIVNoticeRootViewController::KIVNoticeRootViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVNoticeRootViewController::viewDidLoad()
{
    setTitle(QStringLiteral("通知"));
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
    m_tableView = new TableView(TableView::Style::Grouped, this);
    m_tableView->setGeometry(0, 0, PhoneScreen::width(), PhoneScreen::height() - 64);
    m_tableView->setBackgroundColor(ExhibitionStyle::kPageBackground);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->show();
}

TableViewCell *KIVNoticeRootViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    TableViewCell *cell = table->dequeueReusableCell(kCellId);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Subtitle, kCellId);
        cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    }
    // A row outside kRows gets the cell without new content instead of reading past the array.
    if (indexPath.row < 0 || indexPath.row >= int(std::size(kRows)))
        return cell;
    // A reused cell may have shown another row, so picture, title and subtitle are set on each
    // pass; style and arrow are set once, at creation.
    const HubRow &row = kRows[indexPath.row];
    cell->imageView()->setImage(ExhibitionStyle::image(QLatin1String(row.image)));
    cell->textLabel()->setFont(ExhibitionStyle::systemFont(16));
    cell->textLabel()->setText(NoticeKinds::title(row.kind));
    cell->detailTextLabel()->setFont(ExhibitionStyle::systemFont(14));
    QPalette palette = cell->detailTextLabel()->palette();
    palette.setColor(QPalette::WindowText, Qt::lightGray);
    cell->detailTextLabel()->setPalette(palette);
    cell->detailTextLabel()->setText(QString::fromUtf8(row.subtitle));
    return cell;
}

void KIVNoticeRootViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    // The kind decides what the list screen asks for and how it reads the reply: row 1 sends
    // NoticeKinds::Exhibitor.
    if (indexPath.row >= 0 && indexPath.row < int(std::size(kRows)))
        ScreenRegistry::push(this, QStringLiteral("KIVNoticeViewController"),
                             {{QStringLiteral("operationFlag"), kRows[indexPath.row].kind}});
    table->deselectRow(indexPath, true);
}
