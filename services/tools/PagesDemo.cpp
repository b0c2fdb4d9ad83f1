// Shows the pages nothing in the app opens yet against the back end at EXH_BASE_URL: the
// find grid, the finding page of each kind, the notices and a news item, so they can be
// walked and photographed.
//   exh_pages_demo                     a menu of the pages in a phone window
//   exh_pages_demo --open NAME [N]     opens one page over the menu: find, finding N,
//                                      notices, news N, pavilion N, exhibition N, lessons
//   exh_pages_demo --shot FILE [MS]    saves the window as PNG after MS (2000) and quits
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstdio>

#include "exhibitions/ExhibitionScreens.h"
#include "platform/Alerts.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"
#include "platform/widgets/WidgetAlertPresenter.h"
#include "services/ServicesScreens.h"
#include "services/web/WebEngineSetup.h"
#include "services/web/WebScreens.h"

namespace {
struct Entry
{
    const char *key;
    const char *title;
    const char *screen;
    const char *property;
    int value;
};

const Entry kEntries[] = {
    {"find", "找 (find grid)", "KIVFindingViewController", nullptr, 0},
    {"finding", "展馆 (finding 0)", "KIVFindingExhibitionViewController", "operationFlag", 0},
    {"finding", "展会 (finding 1)", "KIVFindingExhibitionViewController", "operationFlag", 1},
    {"finding", "展商 (finding 2)", "KIVFindingExhibitionViewController", "operationFlag", 2},
    {"finding", "展品 (finding 3)", "KIVFindingExhibitionViewController", "operationFlag", 3},
    {"finding", "参展商及展位 (finding 4)", "KIVFindingExhibitionViewController", "operationFlag", 4},
    {"notices", "通知", "KIVNoticeRootViewController", nullptr, 0},
    {"news", "资讯详情", "KIVCompanyNewsDetailViewController", "articleId", 5},
    {"pavilion", "展馆详情", "KIVPavilionDetailViewController", "pavilionId", 1},
    {"exhibition", "招商", "KIVExhibitionDetailViewController", "exhibitionId", 112},
    {"lessons", "名人讲堂", "KIVLessonsRootViewController", nullptr, 0},
};

QVariantMap propertiesOf(const Entry &entry, int value)
{
    QVariantMap p;
    if (entry.property)
        p.insert(QLatin1String(entry.property), value);
    // The booths of the finding page belong to one exhibition.
    if (QLatin1String(entry.screen) == QLatin1String("KIVFindingExhibitionViewController") && value == 4)
        p.insert(QStringLiteral("exhibitionId"), 101);
    return p;
}

// The menu: one row per page.
class DemoMenu : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    DemoMenu() { setTitle(QStringLiteral("页面")); }

protected:
    void viewDidLoad() override
    {
        auto *table = new TableView(TableView::Style::Grouped, this);
        table->setGeometry(0, 0, width() > 0 ? width() : 320, 504);
        table->setDataSource(this);
        table->setDelegate(this);
        table->show();
    }

private:
    int numberOfRows(TableView *, int) override { return int(std::size(kEntries)); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override
    {
        TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("menu"));
        if (!cell) {
            cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("menu"));
            cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
        }
        cell->textLabel()->setText(QString::fromUtf8(kEntries[indexPath.row].title));
        return cell;
    }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override
    {
        const Entry &entry = kEntries[indexPath.row];
        ScreenRegistry::push(this, QLatin1String(entry.screen), propertiesOf(entry, entry.value));
        table->deselectRow(indexPath);
    }
};
} // namespace

int main(int argc, char **argv)
{
    WebEngineSetup::beforeApplication();
    QApplication app(argc, argv);
    Alerts::install(std::make_shared<WidgetAlertPresenter>());
    ActionSheets::install(std::make_shared<WidgetActionSheetPresenter>());
    ExhibitionScreens::registerScreens();
    ServicesScreens::registerScreens();
    // Linked in directly here: the web pages' own makers instead of the plug-in's.
    WebScreens::registerScreens();
    const QStringList args = app.arguments();

    PhoneWindow window;
    auto *menu = new DemoMenu;
    auto *nav = new NavigationController(menu);
    window.setRootViewController(nav);
    window.show();

    const int openAt = int(args.indexOf(QStringLiteral("--open")));
    if (openAt >= 0 && openAt + 1 < args.size()) {
        const QString key = args.at(openAt + 1);
        bool hasNumber = false;
        const int number = openAt + 2 < args.size() ? args.at(openAt + 2).toInt(&hasNumber) : 0;
        for (const Entry &entry : kEntries) {
            if (key != QLatin1String(entry.key) || (hasNumber && entry.property && QLatin1String(entry.key) == QLatin1String("finding") && entry.value != number))
                continue;
            ScreenRegistry::push(menu, QLatin1String(entry.screen), propertiesOf(entry, hasNumber ? number : entry.value), false);
            break;
        }
    }

    const int shotAt = int(args.indexOf(QStringLiteral("--shot")));
    if (shotAt >= 0 && shotAt + 1 < args.size()) {
        const QString file = args.at(shotAt + 1);
        bool ok = false;
        const int delay = shotAt + 2 < args.size() ? args.at(shotAt + 2).toInt(&ok) : 0;
        QTimer::singleShot(ok ? delay : 2000, &window, [&window, file] {
            const bool saved = window.grab().save(file);
            std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(file));
            qApp->exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
