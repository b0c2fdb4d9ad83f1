// SIGTERM ends the application like a quit: the loop returns and aboutToQuit runs (where the
// chat stream is closed), instead of the process dying.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>

#include <csignal>

#include "app/TerminationSignals.h"

TEST(TerminationSignals, TermQuitsTheLoopThroughAboutToQuit)
{
    ASSERT_TRUE(TerminationSignals::install());
    QSignalSpy aboutToQuit(QCoreApplication::instance(), &QCoreApplication::aboutToQuit);
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    // Should the signal not arrive, the loop still ends (with another code).
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    watchdog.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(aboutToQuit.size(), 1);
}
