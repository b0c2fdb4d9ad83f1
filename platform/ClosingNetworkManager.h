#pragma once

#include <QNetworkAccessManager>

// A network access manager that closes the connections it keeps for reuse, and stops Qt's
// connection thread, before it goes, and at the latest when the application object starts to
// go. Qt's own teardown stops the thread first and drops the kept connections afterwards,
// leaving them and any request still under way in the stopped thread; and a manager left to
// the program's exit keeps its thread running while Qt's own statics go.
class ClosingNetworkManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit ClosingNetworkManager(QObject *parent = nullptr);
    ~ClosingNetworkManager() override;
};
