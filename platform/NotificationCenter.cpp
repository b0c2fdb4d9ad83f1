/*
 * Keeps a flat list of registrations and runs the handlers whose name matches a post, in the order
 * they were added. A post made on the center's own thread calls them before it returns; one from
 * another thread is copied and queued to that thread's event loop.
 */
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

NotificationCenter::NotificationCenter(QObject *parent)
    : QObject(parent)
{
}

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter *center = [] {
        // Not deleted again, so the reference stays valid to the end of the process. With an
        // application present it moves to the application's thread, whichever thread asks first,
        // since post() compares against thread().
        auto *c = new NotificationCenter;
        if (auto *app = QCoreApplication::instance())
            c->moveToThread(app->thread());
        return c;
    }();
    return *center;
}

void NotificationCenter::addObserver(QObject *observer, const QString &name, Handler handler)
{
    m_entries.push_back({observer, name, std::move(handler), m_nextId++});
}

void NotificationCenter::removeObserver(QObject *observer, const QString &name)
{
    std::erase_if(m_entries, [&](const Entry &e) {
        return e.observer == observer && (name.isEmpty() || e.name == name);
    });
}

int NotificationCenter::observerCount(const QString &name) const
{
    int n = 0;
    for (const auto &e : m_entries)
        if (e.observer && e.name == name)
            ++n;
    return n;
}

void NotificationCenter::post(const QString &name, const QVariant &object, const QVariantMap &userInfo)
{
    Notification notification{name, object, userInfo};
    if (QThread::currentThread() == thread()) {
        deliver(notification);
        return;
    }
    QMetaObject::invokeMethod(this, [this, notification] { deliver(notification); }, Qt::QueuedConnection);
}

void NotificationCenter::deliver(const Notification &notification)
{
    std::erase_if(m_entries, [](const Entry &e) { return e.observer.isNull(); });
    // Handlers may add or remove observers: call a snapshot, skipping any removed meanwhile.
    std::vector<quint64> ids;
    for (const auto &e : m_entries)
        if (e.name == notification.name)
            ids.push_back(e.id);
    // Looked up afresh by id, as an earlier handler may have shifted or removed entries; an
    // observer added during delivery waits for the next post.
    for (quint64 id : ids) {
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry &e) { return e.id == id; });
        if (it == m_entries.end() || it->observer.isNull())
            continue;
        // A copy, since the handler may remove its own entry while it runs.
        Handler handler = it->handler;
        handler(notification);
    }
}
