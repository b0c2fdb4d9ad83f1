/*
 * Answers DNS queries over UDP from a table of SRV records, building the packets by hand. The
 * constructor binds a random loopback address, and from then on each readyRead passes the waiting
 * datagrams through answer(), which parses the question, notes its name and builds the whole
 * reply. Records can be added at any time, since the table is read anew for each query. Everything
 * runs on one thread without locks.
 */
#include "DnsResponder.h"

#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>

namespace {

constexpr quint16 kTypeSrv = 33;
constexpr quint16 kClassIn = 1;
constexpr int kHeaderBytes = 12;

// DNS numbers are big-endian: 5222 is 0x1466 and goes out as 0x14, 0x66.
void putU16(QByteArray &out, quint16 value)
{
    out.append(char(value >> 8)).append(char(value & 0xff));
}

quint16 u16At(const QByteArray &data, int at)
{
    return quint16((quint8(data.at(at)) << 8) | quint8(data.at(at + 1)));
}

// A name in labels, uncompressed; "." is the root alone.
QByteArray encodeName(const QString &name)
{
    QByteArray out;
    for (const QString &label : name.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        // A length byte with its top two bits set marks a compression pointer, so 63 is the
        // longest label. "localhost" becomes the byte 9, its nine letters and the closing zero, 11
        // bytes in all.
        const QByteArray bytes = label.toUtf8().left(63);
        out.append(char(bytes.size())).append(bytes);
    }
    out.append('\0');
    return out;
}

} // namespace

DnsResponder::DnsResponder()
    : m_socket(std::make_unique<QUdpSocket>())
{
    // An address of its own: test programs run side by side, each with its responder.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // The second octet is at least 1, which keeps clear of 127.0.x.y, where the usual local
        // services listen.
        const quint32 host = (127u << 24) | (QRandomGenerator::global()->bounded(1u, 255u) << 16)
            | (QRandomGenerator::global()->bounded(0u, 256u) << 8) | QRandomGenerator::global()->bounded(1u, 255u);
        if (m_socket->bind(QHostAddress(host), 53)) {
            m_address = QHostAddress(host);
            QObject::connect(m_socket.get(), &QUdpSocket::readyRead, m_socket.get(), [this] { onReadyRead(); });
            return;
        }
        // Keeps the latest failure even if a later attempt succeeds, so ask isListening() first.
        m_error = QStringLiteral("cannot listen on port 53: ") + m_socket->errorString();
    }
}

DnsResponder::~DnsResponder() = default;

bool DnsResponder::isListening() const
{
    return !m_address.isNull();
}

void DnsResponder::addSrv(const QString &name, const Srv &record)
{
    QString key = name.toLower();
    if (key.endsWith(QLatin1Char('.')))
        key.chop(1);
    // Repeated calls for one name add records; the reply lists them in the order added.
    m_srv[key].append(record);
}

void DnsResponder::onReadyRead()
{
    // One readyRead can stand for several datagrams, so the queue is emptied each time.
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram query = m_socket->receiveDatagram();
        const QByteArray reply = answer(query.data());
        // Not query.makeReply(): its reply did not reach the asker on loopback.
        if (!reply.isEmpty())
            m_socket->writeDatagram(reply, query.senderAddress(), quint16(query.senderPort()));
    }
}

QByteArray DnsResponder::answer(const QByteArray &query)
{
    // Drops what is shorter than a header, is itself a response (top bit of byte 2), or does not
    // hold exactly one question.
    if (query.size() < kHeaderBytes || (quint8(query.at(2)) & 0x80) || u16At(query, 4) != 1)
        return {};
    // The one question: its name, type and class.
    QStringList labels;
    int at = kHeaderBytes;
    while (at < query.size() && query.at(at) != 0) {
        const int length = quint8(query.at(at));
        // Refuses compression pointers and labels that run past the end, so at stays inside the
        // query.
        if (length > 63 || at + 1 + length >= query.size())
            return {};
        labels.append(QString::fromUtf8(query.mid(at + 1, length)));
        at += 1 + length;
    }
    if (at + 5 > query.size())
        return {};
    const quint16 type = u16At(query, at + 1);
    const quint16 klass = u16At(query, at + 3);
    const QByteArray question = query.mid(kHeaderBytes, at + 5 - kHeaderBytes);
    const QString name = labels.join(QLatin1Char('.')).toLower();
    // Noted before the lookup, so questions() also lists unknown names and other record types.
    m_questions.append(name);

    const bool known = m_srv.contains(name);
    // A known name asked for another type gets a success code with no records, not "no such name".
    const QList<Srv> records = known && type == kTypeSrv && klass == kClassIn ? m_srv.value(name) : QList<Srv>();
    QByteArray out = query.left(2);
    // A response, authoritative, recursion as asked and available; "no such name" when unknown.
    out.append(char(0x84 | (query.at(2) & 0x01))).append(char(0x80 | (known ? 0 : 3)));
    putU16(out, 1);
    putU16(out, quint16(records.size()));
    putU16(out, 0);
    putU16(out, 0);
    out.append(question);
    for (const Srv &r : records) {
        // 0xc000 | 12 = 0xc00c points back to offset 12, where the copied question starts.
        putU16(out, 0xc000 | kHeaderBytes); // the question's name
        putU16(out, kTypeSrv);
        putU16(out, kClassIn);
        putU16(out, 0);
        putU16(out, 60); // TTL
        const QByteArray target = encodeName(r.target);
        // Priority, weight and port take 6 bytes: "localhost" gives 6 + 11 = 17, and "." gives 6 +
        // 1 = 7.
        putU16(out, quint16(6 + target.size()));
        putU16(out, r.priority);
        putU16(out, r.weight);
        putU16(out, r.port);
        out.append(target);
    }
    return out;
}
