/*
 * Turns SIGTERM and SIGINT into a normal quit through a socket pair: the handler writes one byte
 * to one end, and a notifier on the event loop reads the other end and calls quit().
 */
#include "app/TerminationSignals.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may only write to a descriptor; the loop reads the other end.
int s_pipe[2] = {-1, -1};

void onSignal(int)
{
    // write() may change errno, and the interrupted code may be about to read it, so the value is
    // put back.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[0], &byte, 1);
    errno = saved;
}

} // namespace

bool TerminationSignals::install()
{
    // A second call finds the pair already open and leaves the first set-up in place.
    if (s_pipe[0] >= 0)
        return true;
    if (!QCoreApplication::instance() || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_pipe) != 0) {
        qWarning() << "termination signals stay fatal: no self-pipe";
        return false;
    }
    auto *notifier = new QSocketNotifier(s_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        [[maybe_unused]] const ssize_t read = ::read(s_pipe[1], bytes, sizeof bytes);
        QCoreApplication::quit();
    });
    // The handlers go in last, when the pair and its reader exist, so onSignal never writes to
    // descriptor -1.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets restartable system calls resume after the handler instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}
