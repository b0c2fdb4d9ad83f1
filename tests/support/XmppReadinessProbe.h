#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <functional>

class QDeadlineTimer;

// Asks a test server whether it is really up, the way a client finds out: STARTTLS that must
// present the test certificate (a server still on a certificate of its own, or none, is not up),
// a SASL login of a probe account, then an answer from each named service (MUC hosts come up
// after the client port on ejabberd) and the upload port's TLS. Blocking, no event loop needed;
// written apart from the client under test so a client fault cannot make a server look ready.
class XmppReadinessProbe
{
public:
    struct Target
    {
        QString host;
        quint16 c2sPort = 0;
        quint16 httpsPort = 0; // 0: no HTTPS listener to check
        QString domain;
        QList<QSslCertificate> caCertificates;
        QSslCertificate certificate; // what the server must present
        QString username;
        QString password;
        QStringList services; // disco#info must answer with a result
    };

    explicit XmppReadinessProbe(Target target);

    // One full check; false with errorString() saying which step was not ready.
    bool check(const QDeadlineTimer &deadline);
    // Checks again and again until one passes or the deadline (or stillRunning()) ends it.
    bool waitUntilReady(const QDeadlineTimer &deadline, const std::function<bool()> &stillRunning);
    QString errorString() const { return m_error; }

private:
    bool checkClientPort(const QDeadlineTimer &deadline);
    bool checkHttps(const QDeadlineTimer &deadline);

    Target m_target;
    QString m_error;
};
