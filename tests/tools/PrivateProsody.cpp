// Starts the test support's private Prosody for a run of the app (IM=xmpp ./scripts/run.sh):
// in-band registration on, so each app user gets an account at the first login. Prints
// "HOST PORT DOMAIN CA-FILE" on one line once it accepts logins, and stops it on SIGTERM or
// SIGINT.
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "support/ProsodyServer.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString domain = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("exh.test");
    if (!ProsodyServer::isAvailable()) {
        QTextStream(stderr) << "prosody is not installed (scripts/setup.sh installs it)\n";
        return 2;
    }
    ProsodyServer server(domain);
    server.setAllowRegistration(true);
    if (!server.start()) {
        QTextStream(stderr) << "prosody did not start: " << server.errorString() << "\n" << server.log() << "\n";
        return 1;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return 1;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    QTextStream(stdout) << server.host() << ' ' << server.c2sPort() << ' ' << server.domain() << ' '
                        << server.caCertificatePath() << Qt::endl;
    const int code = app.exec();
    server.stop();
    return code;
}
