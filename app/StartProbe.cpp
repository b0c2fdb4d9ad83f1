#include "app/StartProbe.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QTimer>

#include <cstdio>

#include "exhibitions/KIVExhTableViewController.h"
#include "platform/StartTrace.h"
#include "exhibitions/KIVExhibitionFirstViewController.h"
#include "shell/AppDelegate.h"
#include "shell/MainViewController.h"

namespace {

bool homeHasRows()
{
    AppDelegate *delegate = AppDelegate::shared();
    MainViewController *main = delegate ? delegate->mainController() : nullptr;
    auto *home = main ? dynamic_cast<KIVExhibitionFirstViewController *>(main->findingVC()) : nullptr;
    if (!home)
        return false;
    for (KIVExhTableViewController *list : {home->vc1(), home->vc2(), home->vc3()})
        if (!list || list->dataArray().isEmpty())
            return false;
    return true;
}

class PaintProbe : public QObject
{
public:
    explicit PaintProbe(bool quitWhenDone)
        : m_quit(quitWhenDone)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            StartTrace::markOnce("first-paint");
            if (homeHasRows()) {
                m_done = true;
                StartTrace::markOnce("home-painted-with-data");
                std::printf("home painted with data at %lld\n",
                            static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
                std::fflush(stdout);
                if (m_quit)
                    QTimer::singleShot(0, qApp, &QApplication::quit);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_quit;
    bool m_done = false;
};

} // namespace

void StartProbe::installIfAsked()
{
    const bool probe = qEnvironmentVariableIntValue("EXH_START_PROBE") == 1;
    if (!probe && !StartTrace::enabled())
        return;
    qApp->installEventFilter(new PaintProbe(probe));
}
