// The app's objects that outlive the application object (function-local statics) must not
// reach, from their destructors, a service that is already gone. The compose pop-up loads its
// two sounds into the process's sound tool, which keeps them to the end; the sound service
// they were registered with is made later, so it went first, and every exit after a "+"
// disposed the sounds through freed memory.
//
// The program starts the app as main() does (its folders in a temporary home, a back end
// that refuses at once), opens the compose pop-up with a tap on the tab bar's "+", closes it
// with a tap, ends the application and returns. What goes wrong comes after its last line, in
// the program's exit: the sanitizer build reports it there and fails the program.

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

#include "app/FeatureScreens.h"
#include "platform/SecureStore.h"
#include "platform/widgets/PhoneWindow.h"
#include "shell/AppDelegate.h"
#include "shell/MainViewController.h"
#include "ui/BHBPopView.h"
#include "ui/XXTabBarView.h"

namespace {

bool waitUntil(const std::function<bool()> &done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qSleep(10);
    }
    return done();
}

// The pop-up's classes have no meta-object of their own, so findChild cannot tell them apart.
template <class T>
T *findWidget(const QWidget *root)
{
    for (QWidget *child : root->findChildren<QWidget *>())
        if (auto *found = dynamic_cast<T *>(child))
            return found;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    // Before the application object: Qt reads the standard folders from these.
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.filePath(QString::fromLatin1(name)).toUtf8());
    qputenv("EXH_BASE_URL", "http://127.0.0.1:1/");
    {
        QApplication app(argc, argv);
        SecureStore::install(std::make_unique<MemorySecureStore>());
        FeatureScreens::registerAll();
        AppDelegate delegate;
        delegate.didFinishLaunchingWithOptions();
        MainViewController *main = delegate.mainController();
        if (!main || !waitUntil([&] { return main->tabBarView()->addButton()->isVisible(); }, 10000)) {
            std::fprintf(stderr, "the tab bar's \"+\" never showed\n");
            return 2;
        }

        QTest::mouseClick(main->tabBarView()->addButton(), Qt::LeftButton);
        QPointer<BHBPopView> pop = findWidget<BHBPopView>(delegate.window());
        if (!pop) {
            std::fprintf(stderr, "\"+\" opened no compose pop-up\n");
            return 2;
        }
        // A tap on the close mark in its bottom bar (the mark itself lets taps through to the
        // pop-up) closes it, once its opening is over.
        // (The bar fades out and goes before the pop-up does.)
        const QPointer<QWidget> bar = findWidget<BHBBottomBar>(pop);
        if (!bar) {
            std::fprintf(stderr, "the compose pop-up has no bottom bar\n");
            return 2;
        }
        const bool closed = waitUntil(
            [&] {
                if (bar)
                    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->rect().center());
                return pop.isNull();
            },
            10000);
        if (!closed) {
            std::fprintf(stderr, "the compose pop-up did not close on a tap on its close mark\n");
            return 2;
        }
        std::fprintf(stderr, "the compose pop-up opened and closed; the application ends\n");
    }
    return 0;
}
