#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>

// A TCP relay on a free loopback port that forwards every connection to a target, and can cut
// them: cut() drops every open connection at once (as a lost network would) and, while
// setBlocked(true), new connections are closed right after they arrive. Used to take one client
// off a real server and bring it back.
class LoopbackRelay : public QObject
{
    Q_OBJECT
public:
    LoopbackRelay(const QString &targetHost, quint16 targetPort, QObject *parent = nullptr);
    ~LoopbackRelay() override;

    // Listening port on 127.0.0.1 (0 when listening failed).
    quint16 port() const;
    // Drops every relayed connection now (both sides closed without goodbye).
    void cut();
    // While blocked, new connections are refused (closed at once).
    void setBlocked(bool blocked);
    bool isBlocked() const;
    // Connections open now, and connections accepted so far.
    int openConnections() const;
    int acceptedConnections() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};
