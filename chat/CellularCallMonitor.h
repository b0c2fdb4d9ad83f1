#pragma once

#include <QObject>

// Reports the phone's cellular calls, which end a running IM call. A desktop has no
// telephony, so no source reports here; a platform with one calls reportIncomingCall().
class CellularCallMonitor : public QObject
{
    Q_OBJECT
public:
    static CellularCallMonitor &shared();

    // Safe from any thread: incomingCall() is emitted on the main thread.
    void reportIncomingCall();

signals:
    void incomingCall();

private:
    explicit CellularCallMonitor(QObject *parent = nullptr);
};
