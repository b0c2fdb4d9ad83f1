/*
 * Runs a private ejabberd for a test, directly under the Erlang VM, with its configuration, spool
 * and log in the test's own directory. Accounts, groups, admins and extra hosts are collected in
 * the setup before start(). Then start() turns them into two texts: a YAML configuration, and an
 * Erlang script that creates the accounts and groups inside the running server. The script's last
 * act is to write a file named "ready", which tells start() that the data is in place. The base
 * class supplies the ports, the directory and the process handling.
 */
#include "EjabberdServer.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include "TestServerTools.h"

namespace {

// ERL_LIBS: Debian keeps ejabberd's code in /usr/lib/<multiarch triplet>/ejabberd-VERSION (the
// triplet differs by architecture). Empty when no such folder is there.
QString ejabberdLibraries()
{
    const QDir lib(QStringLiteral("/usr/lib"));
    for (const QString &triplet : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir dir(lib.filePath(triplet));
        // ERL_LIBS names the parent of the application folders, so the result is the triplet
        // folder and not ejabberd-VERSION itself. Requiring the .app file passes over folders that
        // merely have a matching name.
        for (const QString &app : dir.entryList({QStringLiteral("ejabberd-*")}, QDir::Dirs))
            if (QFile::exists(dir.filePath(app + QStringLiteral("/ebin/ejabberd.app"))))
                return dir.path();
    }
    return {};
}

// ejabberd's functions take names and passwords as binaries: the user 12 has to appear as
// <<"12">>, because a bare "12" is a list of characters in Erlang.
QString erlangBinary(const QString &s)
{
    return QStringLiteral("<<") + TestServerTools::quoted(s) + QStringLiteral(">>");
}

QString yamlString(const QString &s)
{
    return TestServerTools::quoted(s);
}

} // namespace

// Writes the texts the server starts from. It reads the setup and the ports through q, which the
// outer constructor sets, so nothing here may run before that.
class EjabberdServer::Private
{
public:
    const EjabberdServer *q = nullptr;

    QString path(const QString &name) const { return q->path(name); }

    // Needs server.crt and server.key in the directory, so start() calls it after prepare(). Gives
    // false if one of the files cannot be opened.
    bool writeConfig()
    {
        const Setup &setup = q->m_setup;
        // ejabberd takes the certificate and its key from one file.
        QFile pem(path(QStringLiteral("server.pem")));
        QFile crt(path(QStringLiteral("server.crt")));
        QFile key(path(QStringLiteral("server.key")));
        if (!pem.open(QIODevice::WriteOnly) || !crt.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            return false;
        pem.write(crt.readAll() + key.readAll());
        pem.close();

        QStringList adminList;
        // The entry carries the domain, so the same user name on an extra host gains no admin
        // rights.
        for (const QString &a : setup.admins)
            adminList << yamlString(a + QLatin1Char('@') + q->domain());
        QString y;
        y += QStringLiteral("hosts:\n  - %1\n").arg(yamlString(q->domain()));
        for (const QString &host : setup.extraHosts)
            y += QStringLiteral("  - %1\n").arg(yamlString(host));
        y += QStringLiteral("loglevel: info\nlog_rotate_count: 0\n");
        y += QStringLiteral("certfiles:\n  - %1\nca_file: %2\n")
                 .arg(yamlString(path(QStringLiteral("server.pem"))), yamlString(path(QStringLiteral("ca.crt"))));
        // The client port begins in plain text and insists on STARTTLS, while the HTTP port speaks
        // TLS from the first byte. Indentation is part of the YAML, so keep the spaces when
        // editing these strings.
        y += QStringLiteral("listen:\n"
                            "  - port: %1\n    ip: \"127.0.0.1\"\n    module: ejabberd_c2s\n"
                            "    starttls_required: true\n    max_stanza_size: 1048576\n"
                            "  - port: %2\n    ip: \"127.0.0.1\"\n    module: ejabberd_http\n    tls: true\n"
                            "    request_handlers:\n      /upload: mod_http_upload\n")
                 .arg(q->c2sPort())
                 .arg(q->httpsPort());
        // ejabberd normally makes one address wait between registrations. All test clients come
        // from loopback, so without "infinity" a second sign-up would be refused. No other server
        // may connect, as s2s_access is none.
        y += QStringLiteral("s2s_access: none\nauth_method: internal\nauth_password_format: scram\n"
                            "registration_timeout: infinity\n");
        // "local" is no built-in ACL: without it every rule naming it (room creation, upload) denies.
        y += QStringLiteral("acl:\n  admin:\n    user: [%1]\n  local:\n    user_regexp: \"\"\n  loopback:\n    ip: \"127.0.0.0/8\"\n")
                 .arg(adminList.join(QStringLiteral(", ")));
        // Yields "allow: all" or "deny: all" for in-band registration, which must also come from
        // loopback. The accounts of the start-up script do not pass this rule, so they are created
        // even when it denies.
        y += QStringLiteral("access_rules:\n  local:\n    allow: local\n  register:\n    %1: all\n"
                            "  from_loopback:\n    allow: loopback\n  muc_create:\n    allow: local\n  muc_admin:\n    allow: admin\n")
                 .arg(setup.allowRegistration ? QStringLiteral("allow") : QStringLiteral("deny"));
        // The arguments go by number and not by position: docroot takes %1, and the port in
        // put_url takes %2 although it stands earlier. That port and the /upload path must match
        // the HTTP listener above, or clients are sent to an address that does not serve uploads.
        // Persistent rooms outlive their last occupant.
        y += QStringLiteral(
                 "modules:\n"
                 "  mod_roster: {}\n  mod_disco: {}\n  mod_carboncopy: {}\n  mod_ping: {}\n  mod_private: {}\n"
                 "  mod_vcard: {}\n  mod_offline: {}\n  mod_privacy: {}\n  mod_blocking: {}\n"
                 "  mod_shared_roster: {}\n"
                 "  mod_stream_mgmt:\n    resume_timeout: 300\n"
                 "  mod_mam:\n    default: always\n"
                 "  mod_register:\n    access: register\n    ip_access: from_loopback\n"
                 "  mod_muc:\n    hosts:\n      - \"groups.@HOST@\"\n      - \"rooms.@HOST@\"\n"
                 "    access_create: muc_create\n    access_admin: muc_admin\n"
                 "    default_room_options:\n      persistent: true\n      mam: true\n"
                 "  mod_muc_admin: {}\n"
                 "  mod_http_upload:\n    host: \"upload.@HOST@\"\n"
                 "    put_url: \"https://127.0.0.1:%2/upload\"\n    docroot: %1\n"
                 "    max_size: 10485760\n")
                 .arg(yamlString(path(QStringLiteral("upload"))))
                 .arg(q->httpsPort());
        // Extra hosts are bare: the upload service's one address belongs to the main host.
        if (!setup.extraHosts.isEmpty()) {
            y += QStringLiteral("host_config:\n");
            // A host's own module list replaces the general one, so a test that needs another
            // module on an extra host must have it added here.
            for (const QString &host : setup.extraHosts)
                y += QStringLiteral("  %1:\n    modules:\n      mod_roster: {}\n      mod_disco: {}\n").arg(yamlString(host));
        }
        // Opening for writing empties the file, so a retry with other ports leaves nothing of the
        // previous attempt. The file is flushed and closed when f goes out of scope, before the
        // server is launched.
        QFile f(path(QStringLiteral("ejabberd.yml")));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(y.toUtf8());
        return true;
    }

    // Erlang run once the server is up: accounts and shared roster groups.
    QString startupScript() const
    {
        const Setup &setup = q->m_setup;
        QStringList steps;
        const QString host = erlangBinary(q->domain());
        // The result is not matched against anything, so an account that ejabberd turns down does
        // not stop the script; the fault shows only when that user logs in.
        for (const auto &[user, password] : setup.accounts)
            steps << QStringLiteral("ejabberd_auth:try_register(%1, %2, %3)")
                         .arg(erlangBinary(user), host, erlangBinary(password));
        for (const auto &[name, members] : setup.groups) {
            // A group that displays itself puts its members in each other's rosters. It has to
            // exist before the next steps add users to it.
            steps << QStringLiteral("mod_shared_roster:create_group(%1, %2, [{label, %2}, {displayed_groups, [%2]}])")
                         .arg(host, erlangBinary(name));
            for (const QString &m : members)
                steps << QStringLiteral("mod_shared_roster:add_user_to_group(%1, {%2, %1}, %3)")
                             .arg(host, erlangBinary(m), erlangBinary(name));
        }
        // Comes last because the steps run in order: if an earlier one raises an error, the mark
        // is never written and the server does not count as started.
        steps << QStringLiteral("file:write_file(\"%1\", <<\"ready\">>)").arg(path(QStringLiteral("ready")));
        // Erlang separates expressions with commas and ends the sequence with a full stop; without
        // it -eval cannot parse the text.
        return steps.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
};

EjabberdServer::EjabberdServer(const QString &domain)
    : XmppTestServer(domain, QStringLiteral("ejabberd.log"))
    , d(std::make_unique<Private>())
{
    d->q = this;
}

EjabberdServer::~EjabberdServer()
{
    // Stops the server while d and the rest of this class still exist.
    stop();
}

bool EjabberdServer::isAvailable()
{
    return !TestServerTools::findTool(QStringLiteral("erl")).isEmpty()
        && !ejabberdLibraries().isEmpty();
}

bool EjabberdServer::addAccount(const QString &username, const QString &password)
{
    // Accounts reach the server only through the start-up script, which is built in start(), so
    // one added later would be ignored.
    if (isRunning()) {
        m_error = QStringLiteral("ejabberd takes accounts before start(); use in-band registration later");
        return false;
    }
    m_setup.accounts.append({username, password});
    return true;
}

bool EjabberdServer::start()
{
    if (isRunning())
        return true;
    if (!isAvailable()) {
        m_error = QStringLiteral("ejabberd is not installed");
        return false;
    }
    // The lambda can run more than once, each time with other ports. Whatever contains a port,
    // such as the configuration, must therefore be made inside it.
    return startRetryingTakenPorts([this] {
        if (!prepare({QStringLiteral("spool"), QStringLiteral("upload")}) || !d->writeConfig())
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ERL_LIBS"), ejabberdLibraries());
        env.insert(QStringLiteral("EJABBERD_CONFIG_PATH"), path(QStringLiteral("ejabberd.yml")));
        env.insert(QStringLiteral("EJABBERD_LOG_PATH"), path(QStringLiteral("ejabberd.log")));
        // Keeps files that Erlang puts in the home folder within the test's directory.
        env.insert(QStringLiteral("HOME"), directory());
        // Not ejabberdctl: as root it switches to the package's user. Up once the start-up script
        // has written its mark and the readiness check passes: about 3 s, but with test programs
        // side by side on a machine busy with builds the VM alone took two minutes to boot. Its
        // schedulers do not spin while idle, which would take CPU from the servers beside it.
        const QString ready = path(QStringLiteral("ready"));
        // Mnesia's dir is read as an Erlang term, so the path carries quotation marks of its own.
        // "-s ejabberd" stands before "-eval" because the VM handles them in order, and the script
        // needs a started server.
        return launch(TestServerTools::findTool(QStringLiteral("erl")),
                      {QStringLiteral("+sbwt"), QStringLiteral("none"), QStringLiteral("+sbwtdcpu"), QStringLiteral("none"),
                       QStringLiteral("+sbwtdio"), QStringLiteral("none"), QStringLiteral("-noinput"),
                       QStringLiteral("-mnesia"), QStringLiteral("dir"),
                       QLatin1Char('"') + path(QStringLiteral("spool")) + QLatin1Char('"'), QStringLiteral("-s"),
                       QStringLiteral("ejabberd"), QStringLiteral("-eval"), d->startupScript()},
                      env, 240000, [ready] { return QFile::exists(ready); },
                      [this] { return log().contains(QLatin1String("[critical]")); });
    });
}
