/*
 * Builds the parts shared by pages and table rows about companies, and the sheets that offer to
 * call a number or open a web page. A row is made in a fixed order: clearedContent() empties the
 * reused cell and returns its content widget, the add functions and label() place children on it,
 * and showChildren() makes them visible. The widgets are created with a parent, which deletes
 * them, so callers must not keep pointers to a row's children after it is cleared.
 */
#include "services/CompanyRows.h"

#include <QLabel>

#include "core/util/AppConfig.h"
#include "platform/ExternalUrl.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/TableViewCell.h"
#include "platform/widgets/ViewController.h"
#include "platform/widgets/WidgetAlertPresenter.h"
#include "services/ContactLinks.h"
#include "platform/widgets/PlainLabel.h"

namespace {
// Button 0 is the single entry of otherTitles; any other index does nothing. With an empty url the
// sheet still appears, but its button opens nothing.
void presentOpenSheet(const QString &title, const QString &button, const QUrl &url)
{
    ActionSheetRequest sheet;
    sheet.title = title;
    sheet.cancelTitle = QStringLiteral("取消");
    sheet.otherTitles = {button};
    sheet.onButton = [url](int index) {
        if (index == 0 && !url.isEmpty())
            ExternalUrl::open(url);
    };
    ActionSheets::presenter().present(std::move(sheet));
}
} // namespace

TableView *CompanyRows::setUpTablePage(ViewController *page, const QString &title, TableViewDataSource *dataSource,
                                       TableViewDelegate *delegate, int bottomSpace)
{
    page->setTitle(title);
    page->setAutoFillBackground(true);
    page->setPalette(QPalette(Qt::white));
    auto *table = new TableView(TableView::Style::Grouped, page);
    table->setGeometry(0, 0, PhoneScreen::width(), PhoneScreen::height() - bottomSpace);
    table->setBackgroundColor(QColor(247, 247, 247));
    table->setDataSource(dataSource);
    table->setDelegate(delegate);
    table->show();
    return table;
}

QWidget *CompanyRows::addToolbar(QWidget *page)
{
    const int W = PhoneScreen::width();
    auto *toolbar = new QWidget(page);
    // Ends 64 above the bottom of the screen: at height 568 it spans 454 to 504.
    toolbar->setGeometry(0, PhoneScreen::height() - 114, W, 50);
    toolbar->setAutoFillBackground(true);
    toolbar->setPalette(QPalette(QColor::fromRgbF(0.97f, 0.97f, 0.97f)));
    auto *line = new QWidget(toolbar);
    line->setGeometry(0, 0, W, 1);
    line->setAutoFillBackground(true);
    line->setPalette(QPalette(QColor(220, 220, 220)));
    return toolbar;
}

// With wrap the text starts at the top of the frame and the line count is set to 0; without it
// there is one line, centred vertically. colour.name() has the form #rrggbb, so any transparency
// in colour is dropped.
QLabel *CompanyRows::label(QWidget *parent, const QRect &frame, const QString &text, int pixelSize, const QColor &colour, bool wrap)
{
    auto *l = new ElidedLabel(parent);
    l->setText(text);
    l->setGeometry(frame);
    l->setLineCount(wrap ? 0 : 1);
    l->setAlignment(Qt::AlignLeft | (wrap ? Qt::AlignTop : Qt::AlignVCenter));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    l->setFont(font);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return l;
}

// Takes direct children only: deleting one also deletes the widgets inside it, so a recursive list
// would make qDeleteAll() delete those a second time.
QWidget *CompanyRows::clearedContent(TableViewCell *cell)
{
    // A reused row starts empty (a later deletion would leave the old texts beside the new).
    qDeleteAll(cell->contentView()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setAccessoryType(TableViewCell::Accessory::None);
    return cell->contentView();
}

// Call it after the last child is added: Qt keeps a widget hidden when it is added to a parent
// that is already visible. Deeper widgets appear with their parents.
void CompanyRows::showChildren(QWidget *content)
{
    for (QWidget *child : content->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->show();
}

void CompanyRows::addSectionTitle(QWidget *content, const QString &title)
{
    auto *bar = new QWidget(content);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("background: %1;").arg(QColor(254, 88, 43).name()));
    bar->setGeometry(12, 15, 3, 13);
    label(content, QRect(20, 12, PhoneScreen::width() - 20, 20), title, 14, QColor(134, 134, 134), false);
}

// The logo is a path appended to the base URL, so an empty one must not be requested and gets the
// default picture instead. Name and address fill 5 to 35 and 35 to 65, together as tall as the
// logo, and end 5 before the right edge.
void CompanyRows::addCompanyHeader(QWidget *content, const QString &logo, const QString &name, const QString &address)
{
    const int W = PhoneScreen::width();
    auto *logoView = new ImageView(content);
    logoView->setGeometry(5, 5, 60, 60);
    if (!logo.isEmpty())
        logoView->setImageWithUrl(AppConfig::baseUrl() + logo, Resources::image(QStringLiteral("icon_image_default")));
    else
        logoView->setImage(Resources::image(QStringLiteral("icon_image_default")));
    label(content, QRect(70, 5, W - 75, 30), name, 15, QColor(54, 54, 54), true);
    label(content, QRect(70, 35, W - 75, 30), address, 13, QColor(170, 170, 170), true);
}

void CompanyRows::presentPhoneSheet(const QString &tel)
{
    presentOpenSheet(QStringLiteral("拨打电话"), QStringLiteral("呼叫 %1").arg(tel), ContactLinks::phoneUrl(tel));
}

void CompanyRows::presentWebSheet(const QString &web)
{
    presentOpenSheet(QStringLiteral("网页跳转"), QStringLiteral("用Safari打开网址"), ContactLinks::webUrl(web));
}
