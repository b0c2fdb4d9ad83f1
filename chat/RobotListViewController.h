#pragma once

#include <QList>

#include <functional>

#include "im/ImChatListener.h"
#include "im/ImTypes.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

// The robots of the IM service, one 50-point row each; a tap opens the robot's chat.
// Robots are fetched from the server each time the list loads or is pulled; when that
// fails the client's cached list is shown.
class RobotListViewController : public ViewController,
                                public ImChatListener,
                                public TableViewDataSource,
                                public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr double kRowHeight = 50;

    // Where the robots come from; by default the shared IM client's chat manager.
    struct Source
    {
        std::function<void(ImCompletion<QList<ImRobot>>)> fetch;
        std::function<QList<ImRobot>()> cached;
    };

    explicit RobotListViewController(QWidget *parent = nullptr);
    RobotListViewController(Source source, QWidget *parent = nullptr);
    ~RobotListViewController() override;

    const QList<ImRobot> &dataSource() const { return m_dataSource; }
    TableView *tableView() const { return m_tableView; }
    void reloadDataSource();

    // The nickname, or the user name when the robot has none.
    static QString displayName(const ImRobot &robot);

    int numberOfRows(TableView *, int) override { return int(m_dataSource.size()); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return kRowHeight; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void showRobots(const QList<ImRobot> &robots);

    Source m_source;
    QList<ImRobot> m_dataSource;
    TableView *m_tableView = nullptr;
    bool m_listening = false;
};
