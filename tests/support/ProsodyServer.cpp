#include "ProsodyServer.h"

#include "TestServerTools.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace {

using TestServerTools::findTool;

QString luaString(const QString &s)
{
    return TestServerTools::quoted(s);
}

} // namespace

class ProsodyServer::Private
{
public:
    QString extraLines;

    const ProsodyServer *q = nullptr;

    QString path(const QString &name) const { return q->path(name); }

    bool writeConfig()
    {
        const Setup &setup = q->m_setup;
        const QString ssl = QStringLiteral("{ certificate = %1, key = %2 }")
                                .arg(luaString(path(QStringLiteral("server.crt"))),
                                     luaString(path(QStringLiteral("server.key"))));
        QString groupsFile;
        if (!setup.groups.isEmpty()) {
            QString text;
            for (const auto &[name, members] : setup.groups) {
                text += QLatin1Char('[') + name + QLatin1String("]\n");
                for (const QString &m : members)
                    text += m + QLatin1Char('@') + q->domain() + QLatin1Char('\n');
            }
            QFile f(path(QStringLiteral("groups.txt")));
            if (!f.open(QIODevice::WriteOnly))
                return false;
            f.write(text.toUtf8());
            groupsFile = f.fileName();
        }
        QStringList adminJids;
        for (const QString &a : setup.admins)
            adminJids << luaString(a + QLatin1Char('@') + q->domain());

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
                   .arg(q->c2sPort())
                   .arg(q->httpPort())
                   .arg(q->httpsPort());
        cfg += QStringLiteral("admins = { %1 }\n").arg(adminJids.join(QStringLiteral(", ")));
        cfg += QStringLiteral("ssl = %1\nhttps_ssl = %1\nc2s_require_encryption = true\n"
                              "authentication = \"internal_hashed\"\nstorage = \"internal\"\n")
                   .arg(ssl);
        cfg += QStringLiteral("allow_registration = %1\nmin_seconds_between_registrations = 0\n"
                              "registration_whitelist = { \"127.0.0.1\" }\n")
                   .arg(setup.allowRegistration ? QStringLiteral("true") : QStringLiteral("false"));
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
        cfg += QStringLiteral("VirtualHost %1\n  ssl = %2\n").arg(luaString(q->domain()), ssl);
        for (const QString &host : setup.extraHosts)
            cfg += QStringLiteral("VirtualHost %1\n").arg(luaString(host));
        for (const QString &muc : {QStringLiteral("groups."), QStringLiteral("rooms.")})
            cfg += QStringLiteral("Component %1 \"muc\"\n  ssl = %2\n  modules_enabled = { \"muc_mam\" }\n"
                                  "  restrict_room_creation = false\n  muc_room_default_persistent = true\n")
                       .arg(luaString(muc + q->domain()), ssl);
        cfg += QStringLiteral("Component %1 \"http_file_share\"\n  ssl = %2\n  http_host = \"127.0.0.1\"\n"
                              "  http_file_share_size_limit = 10485760\n")
                   .arg(luaString(q->uploadDomain()), ssl);
        QFile f(path(QStringLiteral("prosody.cfg.lua")));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(cfg.toUtf8());
        return true;
    }

    bool registerAccount(const QString &user, const QString &password, QString *error)
    {
        return TestServerTools::run(findTool(QStringLiteral("prosodyctl")),
                                    {QStringLiteral("--config"), path(QStringLiteral("prosody.cfg.lua")),
                                     QStringLiteral("register"), user, q->domain(), password},
                                    error);
    }
};

ProsodyServer::ProsodyServer(const QString &domain)
    : XmppTestServer(domain, QStringLiteral("prosody.log"))
    , d(std::make_unique<Private>())
{
    d->q = this;
}

ProsodyServer::~ProsodyServer()
{
    stop();
}

bool ProsodyServer::isAvailable()
{
    return !findTool(QStringLiteral("prosody")).isEmpty() && !findTool(QStringLiteral("prosodyctl")).isEmpty();
}

void ProsodyServer::addConfigLines(const QString &lua)
{
    d->extraLines += lua + QLatin1Char('\n');
}

bool ProsodyServer::addAccount(const QString &username, const QString &password)
{
    if (!isRunning()) {
        m_setup.accounts.append({username, password});
        return true;
    }
    return d->registerAccount(username, password, &m_error);
}

bool ProsodyServer::start()
{
    if (isRunning())
        return true;
    if (!isAvailable()) {
        m_error = QStringLiteral("prosody is not installed");
        return false;
    }
    const bool started = startRetryingTakenPorts([this] {
        if (!prepare({QStringLiteral("data")}) || !d->writeConfig())
            return false;
        for (const auto &[user, password] : std::as_const(m_setup.accounts))
            if (!d->registerAccount(user, password, &m_error))
                return false;
        // Prosody keeps running when it cannot open a port; its log says so.
        return launch(findTool(QStringLiteral("prosody")),
                      {QStringLiteral("-F"), QStringLiteral("--config"), path(QStringLiteral("prosody.cfg.lua"))},
                      QProcessEnvironment::systemEnvironment(), 60000, [] { return true; },
                      [this] { return portWasTaken(); });
    });
    if (started)
        m_setup.accounts.clear();
    return started;
}
