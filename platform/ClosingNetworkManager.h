#pragma once

#include <QNetworkAccessManager>

// A network access manager that closes the connections it keeps for reuse, and stops Qt's
// connection thread, first thing when the application object starts to go. Deleted later, with
// the application's children, Qt would stop the thread first and drop the kept connections
// afterwards, leaving them and any request still under way in the stopped thread; and a manager
// left to the program's exit keeps its thread running while Qt's own statics go. One deleted
// while the application runs needs nothing of this.
class ClosingNetworkManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit ClosingNetworkManager(QObject *parent = nullptr);
    ~ClosingNetworkManager() override;
};
