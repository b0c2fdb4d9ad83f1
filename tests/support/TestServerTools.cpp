/*
 * Groundwork for running a private server in a test: finds programs, picks loopback ports, runs
 * command-line tools to their end and has openssl make a short-lived CA with a server certificate
 * signed by it. The functions keep no state between calls and report failure as an empty string,
 * or as false with a message. makeCertificates() builds on findTool() and run() and stops at the
 * first step that fails.
 */
#include "TestServerTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>

#include <memory>
#include <vector>

namespace TestServerTools {

QString findTool(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin")});
    return path;
}

QString quoted(const QString &text)
{
    QString out = text;
    // Backslashes go first: the other way round, the backslash put before a quote would itself be
    // doubled. a"b comes out as "a\"b".
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

namespace {

// The first port the kernel hands out for outgoing connections and bind(0). A port a test server
// is told to use is chosen below it: otherwise a connection made meanwhile by any test may take
// it as its local port, and the server's bind fails.
int ephemeralPortsStart()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    int first = 32768;
    if (range.open(QIODevice::ReadOnly)) {
        bool ok = false;
        // The file holds two numbers parted by a tab, such as 32768 and 60999; simplified() turns
        // the tab into the space that section() splits on. If this fails, 32768 stays.
        const int read = QString::fromLatin1(range.readAll()).simplified().section(QLatin1Char(' '), 0, 0).toInt(&ok);
        if (ok)
            first = read;
    }
    return first;
}

} // namespace

quint16 freePort()
{
    return freePorts(1).constFirst();
}

QList<quint16> freePorts(int count)
{
    constexpr int kLowest = 10000;
    constexpr int kRandomTries = 1000;
    const int end = ephemeralPortsStart();
    // With 32768 the span is 22768 ports, so random picks are used; a range starting at 10500
    // leaves 500 and the kernel chooses from the outset.
    const bool roomBelow = end - kLowest > kRandomTries;
    // All held open until the last is chosen, so none is handed out twice. Should the range below
    // be full, the kernel chooses.
    std::vector<std::unique_ptr<QTcpServer>> probes;
    QList<quint16> ports;
    for (int tries = 0; ports.size() < count; ++tries) {
        auto probe = std::make_unique<QTcpServer>();
        // Failed listens count as tries too, so after 1000 of them port 0 lets the kernel choose.
        const bool random = roomBelow && tries < kRandomTries;
        if (!probe->listen(QHostAddress::LocalHost, random ? quint16(QRandomGenerator::global()->bounded(kLowest, end)) : 0))
            continue;
        ports.append(probe->serverPort());
        probes.push_back(std::move(probe));
    }
    // Returning destroys the probes, which frees the ports for the server to bind.
    return ports;
}

bool run(const QString &program, const QStringList &args, QString *error, QByteArray *output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A program that cannot be started ends here too, since the wait then returns false. One still
    // running after 30 s is killed when p is destroyed.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("%1 failed: %2").arg(QFileInfo(program).fileName(), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    if (output)
        *output = p.readAll();
    return true;
}

// The folder must exist, and error must not be null: unlike in run(), it is written unchecked.
bool makeCertificates(const QString &dirPath, const QString &domain, QString *error)
{
    const QDir dir(dirPath);
    const QString openssl = findTool(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        *error = QStringLiteral("openssl not found");
        return false;
    }
    QFile ext(dir.filePath(QStringLiteral("server.ext")));
    if (!ext.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write ") + ext.fileName();
        return false;
    }
    // Signing takes the host names from this file, not from the request.
    ext.write(QStringLiteral("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                             "subjectAltName=DNS:%1,DNS:*.%1,IP:127.0.0.1\n")
                  .arg(domain)
                  .toUtf8());
    ext.close();
    // -nodes leaves the keys without a passphrase, so neither openssl nor the server stops to ask
    // for one.
    const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    auto path = [&](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    // Order matters: the last step signs server.csr with the CA files made by the first.
    return run(openssl,
               QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                   + QStringList{QStringLiteral("-keyout"), path("ca.key"), QStringLiteral("-out"), path("ca.crt"),
                                 QStringLiteral("-subj"), QStringLiteral("/CN=Exh Test CA"), QStringLiteral("-days"),
                                 QStringLiteral("3")},
               error)
        && run(openssl,
               QStringList{QStringLiteral("req")} + ec
                   + QStringList{QStringLiteral("-keyout"), path("server.key"), QStringLiteral("-out"),
                                 path("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=") + domain},
               error)
        && run(openssl,
               {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), path("server.csr"),
                QStringLiteral("-CA"), path("ca.crt"), QStringLiteral("-CAkey"), path("ca.key"),
                QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), path("server.crt"), QStringLiteral("-days"),
                QStringLiteral("3"), QStringLiteral("-extfile"), path("server.ext")},
               error);
}

} // namespace TestServerTools
