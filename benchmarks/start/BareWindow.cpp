// The bare side of the start-up benchmark: a Qt Widgets window of the phone's size that prints
// the time of its first paint and quits: the wall clock on stdout, and CLOCK_MONOTONIC on
// stderr in the app's start-trace form ("start-trace first-paint <microseconds>").
#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {
class Window : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_reported)
            return;
        m_reported = true;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(stderr, "start-trace first-paint %lld\n",
                     static_cast<long long>(now.tv_sec) * 1000000LL + now.tv_nsec / 1000);
        std::fflush(stderr);
        std::printf("first painted at %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }

private:
    bool m_reported = false;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Window window;
    window.resize(320, 568);
    window.show();
    return app.exec();
}
