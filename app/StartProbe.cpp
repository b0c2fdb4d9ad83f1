#include "app/StartProbe.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QTimer>

#include <cstdio>

#include "exhibitions/KIVExhTableViewController.h"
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
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done && homeHasRows()) {
            m_done = true;
            std::printf("home painted with data at %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_done = false;
};

} // namespace

void StartProbe::installIfAsked()
{
    if (qEnvironmentVariableIntValue("EXH_START_PROBE") != 1)
        return;
    qApp->installEventFilter(new PaintProbe);
}
