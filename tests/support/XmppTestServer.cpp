/*
 * Runs a Prosody or ejabberd server as a child process in a temporary folder of its own. prepare()
 * picks the ports and makes the certificates, launch() starts the program and returns true only
 * once the readiness probe has passed, and stop() ends the process. startRetryingTakenPorts()
 * wraps an entire attempt, because a taken port is cured only by going through prepare() again.
 */
#include "XmppTestServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include "EjabberdServer.h"
#include "ProsodyServer.h"
#include "TestServerTools.h"
#include "XmppReadinessProbe.h"

namespace {

// The account the readiness check logs in with; made with the test's own accounts.
const QString kProbeUser = QStringLiteral("exh-readiness");

} // namespace

QList<XmppTestServer::Kind> XmppTestServer::availableKinds()
{
    QList<Kind> kinds;
    if (ProsodyServer::isAvailable())
        kinds << Kind::Prosody;
    if (EjabberdServer::isAvailable())
        kinds << Kind::Ejabberd;
    return kinds;
}

std::unique_ptr<XmppTestServer> XmppTestServer::make(Kind kind, const QString &domain)
{
    if (kind == Kind::Ejabberd)
        return std::make_unique<EjabberdServer>(domain);
    return std::make_unique<ProsodyServer>(domain);
}

QString XmppTestServer::kindName(Kind kind)
{
    return kind == Kind::Ejabberd ? QStringLiteral("ejabberd") : QStringLiteral("prosody");
}

XmppTestServer::XmppTestServer(const QString &domain, const QString &logFileName)
    : m_domain(domain)
    , m_dir(std::make_unique<QTemporaryDir>())
    , m_process(std::make_unique<QProcess>())
    , m_logFile(logFileName)
{
}

XmppTestServer::~XmppTestServer()
{
    // Runs before the members are destroyed, so the server is stopped while its folder still
    // exists.
    stop();
}

QString XmppTestServer::path(const QString &name) const
{
    return m_dir->filePath(name);
}

QString XmppTestServer::directory() const
{
    return m_dir->path();
}

QString XmppTestServer::log() const
{
    QString text;
    // The server's own log comes first, then what it printed. A file that cannot be opened is
    // skipped, so this also works before the start.
    for (const QString &name : {m_logFile, QStringLiteral("console.log")}) {
        QFile f(path(name));
        if (f.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(f.readAll());
    }
    return text;
}

bool XmppTestServer::isRunning() const
{
    return m_running && m_process->state() == QProcess::Running;
}

// May run again for a new attempt: ports and certificates are then made afresh.
bool XmppTestServer::prepare(const QStringList &folders)
{
    m_error.clear();
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    for (const QString &folder : folders)
        QDir(m_dir->path()).mkpath(folder);
    const QList<quint16> ports = TestServerTools::freePorts(3);
    m_c2s = ports.at(0);
    m_http = ports.at(1);
    m_https = ports.at(2);
    // Only the first call adds the probe's account; a retry keeps it, so it is not listed twice in
    // m_setup.
    if (m_probePassword.isEmpty()) {
        m_probePassword = QString::number(QRandomGenerator::global()->generate64(), 36);
        m_setup.accounts.append({kProbeUser, m_probePassword});
    }
    return TestServerTools::makeCertificates(m_dir->path(), m_domain, &m_error);
}

bool XmppTestServer::launch(const QString &program, const QStringList &args, const QProcessEnvironment &environment,
                            int timeoutMs, const std::function<bool()> &ready, const std::function<bool()> &failed)
{
    m_process->setProcessEnvironment(environment);
    m_process->setWorkingDirectory(m_dir->path());
    // A file, not a pipe: nobody reads a pipe while the tests run, and a full one stalls the server.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardOutputFile(path(QStringLiteral("console.log")));
    m_process->start(program, args);
    if (!m_process->waitForStarted(5000)) {
        m_error = QFileInfo(program).fileName() + QStringLiteral(" did not start");
        return false;
    }
    m_running = true;
    const auto alive = [this] { return m_process->state() == QProcess::Running; };
    // Shared by the loop below and the probe: if ready() takes 12 s of 30, the probe has 18 left.
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && alive() && !ready() && !failed())
        QThread::msleep(30);
    // An open port is not enough: ejabberd takes connections before it has loaded the test
    // certificate, and its MUC hosts answer after the client port.
    XmppReadinessProbe probe({host(), m_c2s, m_https, m_domain, caCertificates(),
                              QSslCertificate::fromPath(path(QStringLiteral("server.crt"))).value(0), kProbeUser,
                              m_probePassword, {mucDomain(), roomsDomain(), uploadDomain()}});
    // Asked again because the loop also ends on the deadline, on the process ending or on
    // failed().
    if (ready() && probe.waitUntilReady(deadline, [&] { return alive() && !failed(); }))
        return true;
    const QString why = ready() ? probe.errorString() : QStringLiteral("its start-up did not finish");
    // stop() leaves the folder in place, so portWasTaken() can still read the log afterwards.
    m_error = QFileInfo(program).fileName() + QStringLiteral(" did not come up (%1): ").arg(why) + log();
    stop();
    return false;
}

// Goes by the wording in the logs, so it must be asked before the folder is replaced.
bool XmppTestServer::portWasTaken() const
{
    const QString text = log();
    return text.contains(QLatin1String("address already in use"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("Failed to open server port"));
}

bool XmppTestServer::startRetryingTakenPorts(const std::function<bool()> &attempt)
{
    for (int attempts = 1;; ++attempts) {
        if (attempt())
            return true;
        // Three attempts at most, and another only for a taken port; different failures are
        // returned at once.
        if (attempts == 3 || !portWasTaken())
            return false;
        // A new folder also drops the old log. Otherwise its "address already in use" would make a
        // later, unrelated failure look like a taken port.
        m_dir = std::make_unique<QTemporaryDir>();
    }
}

void XmppTestServer::stop()
{
    if (!m_running)
        return;
    // Cleared at once, so a second call, such as the destructor's after a failed launch(), does
    // nothing.
    m_running = false;
    // Read before the wait, since QProcess gives 0 once the process has ended. The check matters:
    // kill() with pid 0 would signal the test program's own process group.
    const qint64 pid = m_process->processId();
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
    // The server has 5 s to shut down in order; after that SIGKILL ends it, with up to 2 s more to
    // collect it.
    if (!m_process->waitForFinished(5000) && pid > 0) {
        ::kill(pid_t(pid), SIGKILL);
        m_process->waitForFinished(2000);
    }
}
