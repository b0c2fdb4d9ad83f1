#include "LoopbackRelay.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <list>

namespace {

struct Pair
{
    QPointer<QTcpSocket> inner; // the client that came to the relay
    QPointer<QTcpSocket> outer; // the relay's link to the target
    QByteArray early;           // client bytes before the target answered
};

} // namespace

class LoopbackRelay::Private
{
public:
    QString targetHost;
    quint16 targetPort = 0;
    QTcpServer server;
    std::list<Pair> pairs;
    bool blocked = false;
    int accepted = 0;

    void drop(Pair *pair)
    {
        for (QTcpSocket *s : {pair->inner.data(), pair->outer.data()}) {
            if (s) {
                s->disconnect();
                s->abort();
                s->deleteLater();
            }
        }
        pairs.remove_if([pair](const Pair &p) { return &p == pair; });
    }
};

LoopbackRelay::LoopbackRelay(const QString &targetHost, quint16 targetPort, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->targetHost = targetHost;
    d->targetPort = targetPort;
    d->server.listen(QHostAddress::LocalHost, 0);
    connect(&d->server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *inner = d->server.nextPendingConnection()) {
            if (d->blocked) {
                inner->abort();
                inner->deleteLater();
                continue;
            }
            ++d->accepted;
            d->pairs.push_back({inner, new QTcpSocket(this), {}});
            Pair *pair = &d->pairs.back();
            QTcpSocket *outer = pair->outer;
            connect(inner, &QTcpSocket::readyRead, this, [pair] {
                const QByteArray data = pair->inner->readAll();
                if (pair->outer && pair->outer->state() == QAbstractSocket::ConnectedState)
                    pair->outer->write(data);
                else
                    pair->early += data;
            });
            connect(outer, &QTcpSocket::connected, this, [pair] {
                pair->outer->write(std::exchange(pair->early, {}));
            });
            connect(outer, &QTcpSocket::readyRead, this, [pair] {
                if (pair->inner)
                    pair->inner->write(pair->outer->readAll());
            });
            auto closed = [this, pair] { d->drop(pair); };
            connect(inner, &QTcpSocket::disconnected, this, closed);
            connect(outer, &QTcpSocket::disconnected, this, closed);
            connect(outer, &QTcpSocket::errorOccurred, this, closed);
            outer->connectToHost(d->targetHost, d->targetPort);
        }
    });
}

LoopbackRelay::~LoopbackRelay()
{
    cut();
}

quint16 LoopbackRelay::port() const
{
    return d->server.isListening() ? d->server.serverPort() : 0;
}

void LoopbackRelay::cut()
{
    while (!d->pairs.empty())
        d->drop(&d->pairs.front());
}

void LoopbackRelay::setBlocked(bool blocked)
{
    d->blocked = blocked;
}

bool LoopbackRelay::isBlocked() const
{
    return d->blocked;
}

int LoopbackRelay::openConnections() const
{
    return int(d->pairs.size());
}

int LoopbackRelay::acceptedConnections() const
{
    return d->accepted;
}
