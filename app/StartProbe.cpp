#include "app/StartProbe.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <cstdio>

#include "exhibitions/KIVExhTableViewController.h"
#include "platform/StartTrace.h"
#include "platform/widgets/FirstContentScreen.h"
#include "exhibitions/KIVExhibitionFirstViewController.h"
#include "shell/AppDelegate.h"
#include "shell/MainViewController.h"

namespace {

ViewController *homeScreen()
{
    AppDelegate *delegate = AppDelegate::shared();
    MainViewController *main = delegate ? delegate->mainController() : nullptr;
    return main ? main->findingVC() : nullptr;
}

bool homeHasRows()
{
    auto *home = dynamic_cast<KIVExhibitionFirstViewController *>(homeScreen());
    if (!home)
        return false;
    for (KIVExhTableViewController *list : {home->vc1(), home->vc2(), home->vc3()})
        if (!list || list->dataArray().isEmpty())
            return false;
    return true;
}

// Posted, at the low priority of Qt's own paint requests, once the three lists hold rows: it
// comes after the paint those rows asked for. Rows of a list off screen ask for none; then the
// home is on screen with its data when this arrives, and the start ends there rather than at
// whatever paints next.
QEvent::Type settledEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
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
        if (m_done)
            return QObject::eventFilter(watched, event);
        if (!m_asked) {
            // The home's own word comes as soon as its rows need no more paint.
            if (auto *home = dynamic_cast<FirstContentScreen *>(homeScreen())) {
                m_asked = true;
                QPointer<PaintProbe> self(this);
                home->whenFirstContentShown([self] {
                    if (self && !self->m_done && homeHasRows())
                        self->finish();
                });
            }
        }
        if (event->type() == QEvent::Paint) {
            StartTrace::markOnce("first-paint");
            if (homeHasRows())
                finish();
        } else if (!m_posted && homeHasRows()) {
            m_posted = true;
            QCoreApplication::postEvent(this, new QEvent(settledEvent()), Qt::LowEventPriority);
        }
        return QObject::eventFilter(watched, event);
    }

    bool event(QEvent *event) override
    {
        if (event->type() == settledEvent()) {
            if (!m_done)
                finish();
            return true;
        }
        return QObject::event(event);
    }

private:
    void finish()
    {
        m_done = true;
        StartTrace::markOnce("home-painted-with-data");
        std::printf("home painted with data at %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        std::fflush(stdout);
        if (m_quit)
            QTimer::singleShot(0, qApp, &QApplication::quit);
    }

    bool m_quit;
    bool m_done = false;
    bool m_posted = false;
    bool m_asked = false;
};

} // namespace

void StartProbe::installIfAsked()
{
    const bool probe = qEnvironmentVariableIntValue("EXH_START_PROBE") == 1;
    if (!probe && !StartTrace::enabled())
        return;
    qApp->installEventFilter(new PaintProbe(probe));
}
