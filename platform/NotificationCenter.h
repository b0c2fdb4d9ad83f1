#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <vector>

// A named notification with an optional object and user-info map.
struct Notification
{
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

// Application-wide named notifications ("loginStateChange" and the like). Observers are
// called on the main thread: synchronously when posted from it, queued otherwise.
// An observer is tied to a QObject and disappears with it.
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    void addObserver(QObject *observer, const QString &name, Handler handler);
    // Removes every registration of the observer, or only those for one name.
    void removeObserver(QObject *observer, const QString &name = {});
    void post(const QString &name, const QVariant &object = {}, const QVariantMap &userInfo = {});
    int observerCount(const QString &name) const;

private:
    explicit NotificationCenter(QObject *parent = nullptr);
    void deliver(const Notification &notification);

    struct Entry
    {
        QPointer<QObject> observer;
        QString name;
        Handler handler;
        quint64 id;
    };
    std::vector<Entry> m_entries;
    quint64 m_nextId = 1;
};
