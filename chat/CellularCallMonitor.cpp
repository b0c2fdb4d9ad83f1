/*
 * Keeps one shared object that turns a report made on another thread into a signal on its own
 * thread.
 */
#include "chat/CellularCallMonitor.h"

#include <QCoreApplication>
#include <QThread>

CellularCallMonitor::CellularCallMonitor(QObject *parent)
    : QObject(parent)
{
}

CellularCallMonitor &CellularCallMonitor::shared()
{
    static auto *monitor = [] {
        auto *created = new CellularCallMonitor;
        if (QCoreApplication *app = QCoreApplication::instance()) {
            // The move comes before setParent(), as Qt requires parent and child to live in the
            // same thread. Without an application the object stays in the creating thread.
            created->moveToThread(app->thread());
            created->setParent(app);
        }
        return created;
    }();
    return *monitor;
}

void CellularCallMonitor::reportIncomingCall()
{
    if (QThread::currentThread() == thread())
        emit incomingCall();
    else
        QMetaObject::invokeMethod(this, [this] { emit incomingCall(); }, Qt::QueuedConnection);
}
