#pragma once

#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class QUdpSocket;

// A tiny DNS server for one test: answers SRV questions from its own table over UDP on port 53
// of a loopback address of its own (127.x.y.z; binding port 53 needs root, as CI runs). Any
// other name gets "no such name". Serves from the event loop of the thread that made it.
//
//   DnsResponder dns;
//   if (!dns.isListening()) GTEST_SKIP() << dns.errorString();
//   dns.addSrv("_xmpp-client._tcp.exh.test", {10, 0, 5222, "localhost"});
//   config.nameserver = dns.address();
class DnsResponder
{
public:
    struct Srv
    {
        quint16 priority = 0;
        quint16 weight = 0;
        quint16 port = 0;
        QString target; // "." = the service is not offered
    };

    DnsResponder();
    ~DnsResponder();
    DnsResponder(const DnsResponder &) = delete;
    DnsResponder &operator=(const DnsResponder &) = delete;

    bool isListening() const;
    QString errorString() const { return m_error; }
    QHostAddress address() const { return m_address; }

    void addSrv(const QString &name, const Srv &record);
    // The names asked so far, in order.
    QStringList questions() const { return m_questions; }

    // The answer to one query (empty: not a query this responder understands).
    QByteArray answer(const QByteArray &query);

private:
    void onReadyRead();

    std::unique_ptr<QUdpSocket> m_socket;
    QHostAddress m_address;
    QString m_error;
    QMap<QString, QList<Srv>> m_srv; // lower-case name without the final dot
    QStringList m_questions;
};
