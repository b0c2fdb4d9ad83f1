#pragma once

#include <QObject>
#include <QString>

// The object the bridge script reaches over the web channel. It lives only in the app's
// own script world: the page's scripts never see it.
class LinkBridgeChannel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    // A "protocol:" navigation the script cancelled: its full text and the origin of the
    // frame that tried it.
    void report(const QString &link, const QString &origin);

signals:
    void reported(const QString &link, const QString &origin);
};
