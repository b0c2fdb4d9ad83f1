#include "ProsodyServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

QString findTool(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin")});
    return path;
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString luaString(const QString &s)
{
    QString out = s;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

} // namespace

class ProsodyServer::Private
{
public:
    QString domain;
    QTemporaryDir dir;
    QProcess process;
    bool allowRegistration = false;
    QList<QPair<QString, QStringList>> groups;
    QStringList admins;
    QString extraLines;
    QList<QPair<QString, QString>> accounts; // registered at start()
    quint16 c2s = 0, http = 0, https = 0;
    QString error;
    bool running = false;

    QString path(const QString &name) const { return dir.filePath(name); }

    bool run(const QString &program, const QStringList &args, QByteArray *output = nullptr)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            error = QStringLiteral("%1 failed: %2").arg(QFileInfo(program).fileName(), QString::fromLocal8Bit(p.readAll()));
            return false;
        }
        if (output)
            *output = p.readAll();
        return true;
    }

    bool makeCertificates()
    {
        const QString openssl = findTool(QStringLiteral("openssl"));
        if (openssl.isEmpty()) {
            error = QStringLiteral("openssl not found");
            return false;
        }
        QFile ext(path(QStringLiteral("server.ext")));
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        ext.write(QStringLiteral("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                                 "subjectAltName=DNS:%1,DNS:*.%1,IP:127.0.0.1\n")
                      .arg(domain)
                      .toUtf8());
        ext.close();
        const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        return run(openssl, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                                + QStringList{QStringLiteral("-keyout"), path(QStringLiteral("ca.key")),
                                              QStringLiteral("-out"), path(QStringLiteral("ca.crt")),
                                              QStringLiteral("-subj"), QStringLiteral("/CN=Exh Test CA"),
                                              QStringLiteral("-days"), QStringLiteral("3")})
            && run(openssl, QStringList{QStringLiteral("req")} + ec
                                + QStringList{QStringLiteral("-keyout"), path(QStringLiteral("server.key")),
                                              QStringLiteral("-out"), path(QStringLiteral("server.csr")),
                                              QStringLiteral("-subj"), QStringLiteral("/CN=") + domain})
            && run(openssl, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                             path(QStringLiteral("server.csr")), QStringLiteral("-CA"), path(QStringLiteral("ca.crt")),
                             QStringLiteral("-CAkey"), path(QStringLiteral("ca.key")), QStringLiteral("-CAcreateserial"),
                             QStringLiteral("-out"), path(QStringLiteral("server.crt")), QStringLiteral("-days"),
                             QStringLiteral("3"), QStringLiteral("-extfile"), path(QStringLiteral("server.ext"))});
    }

    bool writeConfig()
    {
        const QString ssl = QStringLiteral("{ certificate = %1, key = %2 }")
                                .arg(luaString(path(QStringLiteral("server.crt"))),
                                     luaString(path(QStringLiteral("server.key"))));
        QString groupsFile;
        if (!groups.isEmpty()) {
            QString text;
            for (const auto &[name, members] : groups) {
                text += QLatin1Char('[') + name + QLatin1String("]\n");
                for (const QString &m : members)
                    text += m + QLatin1Char('@') + domain + QLatin1Char('\n');
            }
            QFile f(path(QStringLiteral("groups.txt")));
            if (!f.open(QIODevice::WriteOnly))
                return false;
            f.write(text.toUtf8());
            groupsFile = f.fileName();
        }
        QStringList adminJids;
        for (const QString &a : admins)
            adminJids << luaString(a + QLatin1Char('@') + domain);

        QString cfg;
        cfg += QStringLiteral("run_as_root = true\ndaemonize = false\npidfile = %1\ndata_path = %2\n")
                   .arg(luaString(path(QStringLiteral("prosody.pid"))), luaString(path(QStringLiteral("data"))));
        cfg += QStringLiteral("log = { { levels = { min = \"info\" }, to = \"file\", filename = %1 } }\n")
                   .arg(luaString(path(QStringLiteral("prosody.log"))));
        cfg += QStringLiteral("interfaces = { \"127.0.0.1\" }\nlocal_interfaces = { \"127.0.0.1\" }\n"
                              "c2s_ports = { %1 }\nc2s_direct_tls_ports = { }\ns2s_ports = { }\n"
                              "http_ports = { %2 }\nhttp_interfaces = { \"127.0.0.1\" }\n"
                              "https_ports = { %3 }\nhttps_interfaces = { \"127.0.0.1\" }\n"
                              "component_ports = { }\nproxy65_ports = { }\n")
                   .arg(c2s)
                   .arg(http)
                   .arg(https);
        cfg += QStringLiteral("admins = { %1 }\n").arg(adminJids.join(QStringLiteral(", ")));
        cfg += QStringLiteral("ssl = %1\nhttps_ssl = %1\nc2s_require_encryption = true\n"
                              "authentication = \"internal_hashed\"\nstorage = \"internal\"\n")
                   .arg(ssl);
        cfg += QStringLiteral("allow_registration = %1\nmin_seconds_between_registrations = 0\n"
                              "registration_whitelist = { \"127.0.0.1\" }\n")
                   .arg(allowRegistration ? QStringLiteral("true") : QStringLiteral("false"));
        cfg += QStringLiteral("modules_enabled = { \"roster\", \"saslauth\", \"tls\", \"disco\", \"carbons\", "
                              "\"mam\", \"smacks\", \"blocklist\", \"ping\", \"private\", \"register\", "
                              "\"vcard_legacy\", \"posix\"%1 }\n"
                              "modules_disabled = { \"s2s\" }\n")
                   .arg(groupsFile.isEmpty() ? QString() : QStringLiteral(", \"groups\""));
        if (!groupsFile.isEmpty())
            cfg += QStringLiteral("groups_file = %1\n").arg(luaString(groupsFile));
        cfg += QStringLiteral("archive_expires_after = \"never\"\ndefault_archive_policy = true\n"
                              "smacks_hibernation_time = 300\n");
        cfg += extraLines + QLatin1Char('\n');
        cfg += QStringLiteral("VirtualHost %1\n  ssl = %2\n").arg(luaString(domain), ssl);
        for (const QString &muc : {QStringLiteral("groups."), QStringLiteral("rooms.")})
            cfg += QStringLiteral("Component %1 \"muc\"\n  ssl = %2\n  modules_enabled = { \"muc_mam\" }\n"
                                  "  restrict_room_creation = false\n  muc_room_default_persistent = true\n")
                       .arg(luaString(muc + domain), ssl);
        cfg += QStringLiteral("Component %1 \"http_file_share\"\n  ssl = %2\n  http_host = \"127.0.0.1\"\n"
                              "  http_file_share_size_limit = 10485760\n")
                   .arg(luaString(QStringLiteral("upload.") + domain), ssl);
        QFile f(path(QStringLiteral("prosody.cfg.lua")));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(cfg.toUtf8());
        return true;
    }

    bool registerAccount(const QString &user, const QString &password)
    {
        return run(findTool(QStringLiteral("prosodyctl")),
                   {QStringLiteral("--config"), path(QStringLiteral("prosody.cfg.lua")), QStringLiteral("register"),
                    user, domain, password});
    }
};

ProsodyServer::ProsodyServer(const QString &domain)
    : d(std::make_unique<Private>())
{
    d->domain = domain;
}

ProsodyServer::~ProsodyServer()
{
    stop();
}

bool ProsodyServer::isAvailable()
{
    return !findTool(QStringLiteral("prosody")).isEmpty() && !findTool(QStringLiteral("prosodyctl")).isEmpty();
}

void ProsodyServer::setAllowRegistration(bool allow)
{
    d->allowRegistration = allow;
}

void ProsodyServer::addSharedGroup(const QString &name, const QStringList &usernames)
{
    d->groups.append({name, usernames});
}

void ProsodyServer::addAdmin(const QString &username)
{
    d->admins.append(username);
}

void ProsodyServer::addConfigLines(const QString &lua)
{
    d->extraLines += lua + QLatin1Char('\n');
}

bool ProsodyServer::addAccount(const QString &username, const QString &password)
{
    if (!d->running) {
        d->accounts.append({username, password});
        return true;
    }
    return d->registerAccount(username, password);
}

bool ProsodyServer::start()
{
    if (d->running)
        return true;
    d->error.clear();
    if (!isAvailable()) {
        d->error = QStringLiteral("prosody is not installed");
        return false;
    }
    if (!d->dir.isValid()) {
        d->error = QStringLiteral("no temporary folder");
        return false;
    }
    QDir(d->dir.path()).mkpath(QStringLiteral("data"));
    d->c2s = freePort();
    d->http = freePort();
    d->https = freePort();
    if (!d->makeCertificates() || !d->writeConfig())
        return false;
    for (const auto &[user, password] : std::as_const(d->accounts))
        if (!d->registerAccount(user, password))
            return false;
    d->accounts.clear();

    d->process.setProcessChannelMode(QProcess::MergedChannels);
    d->process.start(findTool(QStringLiteral("prosody")),
                     {QStringLiteral("-F"), QStringLiteral("--config"), d->path(QStringLiteral("prosody.cfg.lua"))});
    if (!d->process.waitForStarted(5000)) {
        d->error = QStringLiteral("prosody did not start");
        return false;
    }
    d->running = true;
    // Ready when the client port answers.
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (d->process.state() != QProcess::Running) {
            d->running = false;
            d->error = QStringLiteral("prosody exited: ") + QString::fromLocal8Bit(d->process.readAll()) + log();
            return false;
        }
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), d->c2s);
        if (probe.waitForConnected(200)) {
            probe.abort();
            return true;
        }
        QThread::msleep(30);
    }
    d->error = QStringLiteral("prosody did not open its port; log: ") + log();
    stop();
    return false;
}

void ProsodyServer::stop()
{
    if (!d->running)
        return;
    d->running = false;
    const qint64 pid = d->process.processId();
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
    if (!d->process.waitForFinished(5000) && pid > 0) {
        ::kill(pid_t(pid), SIGKILL);
        d->process.waitForFinished(2000);
    }
}

bool ProsodyServer::isRunning() const
{
    return d->running && d->process.state() == QProcess::Running;
}

QString ProsodyServer::errorString() const
{
    return d->error;
}

QString ProsodyServer::domain() const
{
    return d->domain;
}

quint16 ProsodyServer::c2sPort() const
{
    return d->c2s;
}

quint16 ProsodyServer::httpPort() const
{
    return d->http;
}

quint16 ProsodyServer::httpsPort() const
{
    return d->https;
}

QString ProsodyServer::mucDomain() const
{
    return QStringLiteral("groups.") + d->domain;
}

QString ProsodyServer::roomsDomain() const
{
    return QStringLiteral("rooms.") + d->domain;
}

QString ProsodyServer::uploadDomain() const
{
    return QStringLiteral("upload.") + d->domain;
}

QString ProsodyServer::caCertificatePath() const
{
    return d->path(QStringLiteral("ca.crt"));
}

QList<QSslCertificate> ProsodyServer::caCertificates() const
{
    return QSslCertificate::fromPath(caCertificatePath());
}

QString ProsodyServer::log() const
{
    QFile f(d->path(QStringLiteral("prosody.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString ProsodyServer::directory() const
{
    return d->dir.path();
}
