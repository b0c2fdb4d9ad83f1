#pragma once

#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;
class QProcessEnvironment;
class QTemporaryDir;

// A private XMPP server for one test program, whatever its make: the tests that must pass on
// every server take one of these. Accounts, ports, a CA of its own and the components:
// groups.DOMAIN and rooms.DOMAIN (MUC), upload.DOMAIN (HTTP upload on 127.0.0.1).
class XmppTestServer
{
public:
    enum class Kind { Prosody, Ejabberd };

    virtual ~XmppTestServer();

    // The servers installed here (Prosody first).
    static QList<Kind> availableKinds();
    static std::unique_ptr<XmppTestServer> make(Kind kind, const QString &domain = QStringLiteral("exh.test"));
    static QString kindName(Kind kind);

    virtual Kind kind() const = 0;
    // Before start(): in-band registration open to loopback clients.
    void setAllowRegistration(bool allow) { m_setup.allowRegistration = allow; }
    // Before start(): a shared roster group every listed user sees.
    void addSharedGroup(const QString &name, const QStringList &usernames) { m_setup.groups.append({name, usernames}); }
    // Before start(): one more virtual host, served with the same certificate (which does not
    // name it).
    void addExtraHost(const QString &domain) { m_setup.extraHosts.append(domain); }
    // Before start(): accounts with admin rights on the server and its MUC services.
    void addAdmin(const QString &username) { m_setup.admins.append(username); }
    // Registers an account (at start() when not running yet).
    virtual bool addAccount(const QString &username, const QString &password) = 0;
    // Starts and waits until the server is really up: accounts made, the test certificate
    // presented in STARTTLS, a login taken, the MUC and upload services answering.
    virtual bool start() = 0;

    // Stops the server by its pid (TERM, then KILL).
    void stop();
    bool isRunning() const;
    QString errorString() const { return m_error; }

    QString domain() const { return m_domain; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 c2sPort() const { return m_c2s; }
    quint16 httpPort() const { return m_http; }
    quint16 httpsPort() const { return m_https; }
    QString mucDomain() const { return QStringLiteral("groups.") + domain(); }
    QString roomsDomain() const { return QStringLiteral("rooms.") + domain(); }
    QString uploadDomain() const { return QStringLiteral("upload.") + domain(); }
    QString caCertificatePath() const { return path(QStringLiteral("ca.crt")); }
    QList<QSslCertificate> caCertificates() const { return QSslCertificate::fromPath(caCertificatePath()); }
    // The server's log so far, and what it wrote to its console (for failure messages).
    QString log() const;
    QString directory() const;
    // A file in the server's folder.
    QString path(const QString &name) const;

protected:
    // What the tests asked for; each launcher writes it into its own configuration.
    struct Setup
    {
        bool allowRegistration = false;
        QList<QPair<QString, QStringList>> groups;
        QStringList admins;
        QStringList extraHosts;
        QList<QPair<QString, QString>> accounts; // made at start()
    };

    XmppTestServer(const QString &domain, const QString &logFileName);
    // Before writing the config: free ports, the folder's subfolders, CA and certificate.
    bool prepare(const QStringList &folders);
    // Runs the server; up once ready() holds and a readiness check (XmppReadinessProbe) passes
    // within timeoutMs.
    // failed() cuts the wait short. On failure: errorString() says why and the server is stopped.
    bool launch(const QString &program, const QStringList &args, const QProcessEnvironment &environment,
                int timeoutMs, const std::function<bool()> &ready, const std::function<bool()> &failed);

    // Runs attempt() (prepare(), the configuration, launch()) again in a fresh folder with fresh
    // ports, up to three times, while the server reports that a port it was given is taken:
    // something else may bind it between the choice and the server's start.
    bool startRetryingTakenPorts(const std::function<bool()> &attempt);
    // The server's log says it could not listen on a port it was given.
    bool portWasTaken() const;

    QString m_domain;
    QString m_error;
    Setup m_setup;
    quint16 m_c2s = 0;
    quint16 m_http = 0;
    quint16 m_https = 0;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QString m_logFile;
    QString m_probePassword; // of the readiness check's account
    bool m_running = false;
};
