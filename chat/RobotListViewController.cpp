/*
 * Shows the robots in a table, fetched through a replaceable Source. Loading the view builds the
 * table and starts the first fetch; pulling the header starts another. Each answer goes through
 * showRobots, which replaces the rows, and a successful one also updates RobotManager. Selecting a
 * row pushes the robot chat screen by its registered name.
 */
#include "chat/RobotListViewController.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "chat/BaseTableViewCell.h"
#include "chat/RobotManager.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/StringTable.h"

namespace {

ImChatManager &chat()
{
    return ImClient::shared().chatManager();
}

// The chat manager is looked up when a function runs, not when the source is built.
RobotListViewController::Source clientSource()
{
    return {[](ImCompletion<QList<ImRobot>> done) { chat().fetchRobots(std::move(done)); },
            [] { return chat().robotList(); }};
}

} // namespace

RobotListViewController::RobotListViewController(QWidget *parent)
    : RobotListViewController(clientSource(), parent)
{
}

RobotListViewController::RobotListViewController(Source source, QWidget *parent)
    : ViewController(parent)
    , m_source(std::move(source))
{
}

RobotListViewController::~RobotListViewController()
{
    // The listener is registered in viewDidLoad, so a controller whose view never loaded has
    // nothing to remove.
    if (m_listening)
        chat().removeListener(this);
    if (m_tableView) {
        // The table is a child widget and outlives this destructor's body; it is detached so that
        // it cannot call back into a controller that is already partly destroyed.
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

QString RobotListViewController::displayName(const ImRobot &robot)
{
    return robot.nickname.isEmpty() ? robot.username : robot.nickname;
}

void RobotListViewController::viewDidLoad()
{
    // Registration goes to the shared client even when another Source was passed in.
    chat().addListener(this);
    m_listening = true;
    setTitle(StringTable::text(QStringLiteral("title.robotlist")));
    m_tableView = new TableView(TableView::Style::Plain, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableView);
    m_tableView->setSeparatorsHidden(true);
    m_tableView->setBackgroundColor(Qt::white);
    m_tableView->setTableFooterView(new QWidget);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    QPointer<RobotListViewController> self(this);
    m_tableView->addRefreshHeader([self] {
        if (!self)
            return;
        self->reloadDataSource();
        // The header closes once the fetch has been started; the HUD stands for the rest of the
        // wait.
        self->m_tableView->endRefreshing();
    });
    reloadDataSource();
}

void RobotListViewController::reloadDataSource()
{
    // Clears the HUD of a load that may still be running before a new one is shown.
    hideHud();
    showHudInView(this, StringTable::text(QStringLiteral("loadData")));
    if (!m_source.fetch) {
        hideHud();
        return;
    }
    QPointer<RobotListViewController> self(this);
    m_source.fetch([self](const QList<ImRobot> &robots, const ImError &error) {
        // The answer may come after the screen has been closed, when the guarded pointer is null.
        if (!self)
            return;
        self->hideHud();
        if (!error.isError()) {
            self->showRobots(robots);
            // The registered chat screen asks RobotManager whether a name is a robot, so the
            // registry is kept in step with the rows. An empty answer empties the table but leaves
            // the registry as it was.
            RobotManager::sharedInstance().addRobotsToMemory(robots);
            return;
        }
        // No message: the cached list stands in, when there is one.
        const QList<ImRobot> cached = self->m_source.cached ? self->m_source.cached() : QList<ImRobot>();
        // With no cached robots either, the rows of the previous load stay.
        if (!cached.isEmpty())
            self->showRobots(cached);
    });
}

void RobotListViewController::showRobots(const QList<ImRobot> &robots)
{
    m_dataSource = robots;
    if (m_tableView)
        m_tableView->reloadData();
}

TableViewCell *RobotListViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    auto *cell = static_cast<BaseTableViewCell *>(table->dequeueReusableCell(QStringLiteral("GroupCell")));
    if (!cell)
        cell = new BaseTableViewCell(TableViewCell::Style::Default, QStringLiteral("GroupCell"));
    cell->setIndexPath(indexPath);
    cell->imageView()->setImage(Resources::image(QStringLiteral("chatListCellHead")));
    cell->textLabel()->setTextFormat(Qt::PlainText);
    // A row beyond the list yields a default robot rather than an out-of-range access.
    cell->textLabel()->setText(displayName(m_dataSource.value(indexPath.row)));
    return cell;
}

void RobotListViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    table->deselectRow(indexPath, true);
    // at() requires a valid index, so a row past the end is ignored.
    if (indexPath.row >= m_dataSource.size())
        return;
    const ImRobot robot = m_dataSource.at(indexPath.row);
    ScreenRegistry::push(this, QStringLiteral("RobotChatViewController"),
                         {{QStringLiteral("chatter"), robot.username},
                          {QStringLiteral("conversationType"), int(ImConversationType::Chat)},
                          {QStringLiteral("title"), displayName(robot)}});
}
