// A private XMPP server for running the app against by hand (two app instances on one machine):
//   exh_xmpp_dev_server [--ejabberd] [--domain D] [--register] [--account USER:PASSWORD]...
// Prints the settings the app reads (EXH_IM_SERVER, EXH_IM_DOMAIN, EXH_IM_CA) as shell lines,
// then serves until it gets SIGINT or SIGTERM, and takes its folder away when it stops.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>

#include "support/XmppTestServer.h"

namespace {

// Shared between the signal handler, which sets it, and the timer callback and final check in
// main, which read it.
std::atomic_bool s_stop{false};

void requestStop(int)
{
    // Nothing but a store happens here: a signal can interrupt any code, and Qt calls such as
    // quit() may not be made from a handler.
    s_stop = true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Private XMPP server for the app"));
    parser.addHelpOption();
    const QCommandLineOption ejabberd(QStringLiteral("ejabberd"), QStringLiteral("Run ejabberd instead of Prosody."));
    const QCommandLineOption domain(QStringLiteral("domain"), QStringLiteral("XMPP domain."), QStringLiteral("domain"),
                                    QStringLiteral("exh.test"));
    const QCommandLineOption registration(QStringLiteral("register"), QStringLiteral("Open in-band registration."));
    const QCommandLineOption account(QStringLiteral("account"), QStringLiteral("An account (repeatable)."),
                                     QStringLiteral("user:password"));
    parser.addOptions({ejabberd, domain, registration, account});
    parser.process(app);

    const XmppTestServer::Kind kind = parser.isSet(ejabberd) ? XmppTestServer::Kind::Ejabberd : XmppTestServer::Kind::Prosody;
    if (!XmppTestServer::availableKinds().contains(kind)) {
        std::fprintf(stderr, "%s is not installed (scripts/setup.sh installs it)\n",
                     qPrintable(XmppTestServer::kindName(kind)));
        return 2;
    }
    const std::unique_ptr<XmppTestServer> server = XmppTestServer::make(kind, parser.value(domain));
    server->setAllowRegistration(parser.isSet(registration));
    for (const QString &a : parser.values(account)) {
        // The first colon splits the pair, so "bob:a:b" gives user "bob" and password "a:b". No
        // colon (-1), an empty user (0) and an empty password (colon at the end) are all refused.
        const qsizetype colon = a.indexOf(QLatin1Char(':'));
        if (colon <= 0 || colon == a.size() - 1) {
            std::fprintf(stderr, "--account wants USER:PASSWORD\n");
            return 2;
        }
        server->addAccount(a.left(colon), a.mid(colon + 1));
    }
    if (!server->start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server->errorString()));
        return 1;
    }
    std::printf("EXH_IM_SERVER=xmpp://%s:%u\nEXH_IM_DOMAIN=%s\nEXH_IM_CA=%s\n", qPrintable(server->host()),
                unsigned(server->c2sPort()), qPrintable(server->domain()), qPrintable(server->caCertificatePath()));
    // A piped stdout is buffered in full, and the process now stays up: without the flush a script
    // reading these lines would wait for them.
    std::fflush(stdout);

    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    // The handler cannot wake the event loop, so the loop looks at the flag five times a second.
    // The same tick notices a server that has died.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (s_stop || !server->isRunning())
            app.quit();
    });
    poll.start(200);
    const int rc = app.exec();
    // Read before stop(), after which a server that died could not be told from one stopped here.
    const bool died = !server->isRunning();
    server->stop();
    // Ctrl-C in a terminal reaches the server process too, so its death counts as a failure only
    // when no stop was asked for.
    if (died && !s_stop) {
        std::fprintf(stderr, "the server stopped by itself:\n%s\n", qPrintable(server->log().right(4000)));
        return 1;
    }
    return rc;
}
