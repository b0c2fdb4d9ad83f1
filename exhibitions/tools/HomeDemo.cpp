// Shows the exhibition home tab on its own against the back end at EXH_BASE_URL.
//   exh_home_demo                  the home in a phone window
//   exh_home_demo --shot FILE      closes the reward pop-up, waits for the rows and
//                                  pictures, saves the window as PNG and quits
//   exh_home_demo --until-painted  quits at the first paint that shows data
//   exh_home_demo --bare           a bare Qt window that quits at its first paint
//   exh_home_demo --dismiss-popup  closes the reward pop-up as soon as it shows
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QUrl>

#include <cstdio>

#include "exhibitions/KIVExhibitionFirstViewController.h"
#include "exhibitions/PictureCarousel.h"
#include "platform/widgets/ImageLoader.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PhoneWindow.h"

namespace {
QElapsedTimer g_clock;

// Quits the first time it is painted once ready() holds.
class PaintWatcher : public QObject
{
public:
    std::function<bool()> ready;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && (!ready || ready())) {
            // The wall clock too, so a script can measure from before the process started.
            std::printf("first painted after %lld ms, at %lld\n", static_cast<long long>(g_clock.elapsed()),
                        static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QApplication::quit);
            watched->removeEventFilter(this);
            qApp->removeEventFilter(this);
        }
        return false;
    }
};

bool hasData(KIVExhibitionFirstViewController *home)
{
    return home->vc1() && !home->vc1()->dataArray().isEmpty() && home->scrollView()->pictureCount() > 0;
}

bool picturesLoaded(KIVExhibitionFirstViewController *home)
{
    if (!hasData(home))
        return false;
    for (ImageView *view : home->scrollView()->imageViews())
        if (ImageLoader::shared().cachedImage(QUrl(view->loadingUrl())).isNull())
            return false;
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    g_clock.start();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();

    if (args.contains(QStringLiteral("--bare"))) {
        QWidget window;
        window.resize(PhoneScreen::size());
        PaintWatcher watcher;
        window.installEventFilter(&watcher);
        window.show();
        return app.exec();
    }

    PhoneWindow window;
    auto *home = new KIVExhibitionFirstViewController;
    home->setTitle(QStringLiteral("找"));
    auto *nav = new NavigationController(home);
    window.setRootViewController(nav);

    if (args.contains(QStringLiteral("--dismiss-popup"))) {
        auto *poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, &window, [home] {
            if (home->rewardPopup())
                home->rewardPopup()->closeBtnClicked();
        });
        poll->start(20);
    }

    PaintWatcher watcher;
    if (args.contains(QStringLiteral("--until-painted"))) {
        watcher.ready = [home] { return hasData(home); };
        // Any widget of the window may be the one that paints the data (the pop-up covers
        // the window itself).
        app.installEventFilter(&watcher);
    }

    const int shotAt = int(args.indexOf(QStringLiteral("--shot")));
    if (shotAt >= 0 && shotAt + 1 < args.size()) {
        const QString file = args.at(shotAt + 1);
        auto *poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, &window, [&window, home, file, poll] {
            if (home->rewardPopup())
                home->rewardPopup()->closeBtnClicked();
            if (!picturesLoaded(home) && g_clock.elapsed() < 15000)
                return;
            poll->stop();
            // Let the cells' pictures arrive too.
            QTimer::singleShot(800, &window, [&window, file] {
                const bool saved = window.grab().save(file);
                std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(file));
                qApp->exit(saved ? 0 : 1);
            });
        });
        poll->start(50);
    }

    window.show();
    return app.exec();
}
