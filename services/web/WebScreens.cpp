#include "services/web/WebScreens.h"

#include "platform/widgets/ScreenRegistry.h"
#include "services/web/KIVActionWebViewController.h"
#include "services/web/KIVWebViewController.h"
#include "services/web/KIVWebWithToolbarViewController.h"

namespace {
QString text(const QVariantMap &p, const char *key)
{
    return p.value(QLatin1String(key)).toString();
}

int number(const QVariantMap &p, const char *key)
{
    return p.value(QLatin1String(key)).toInt();
}

// The properties every web screen takes.
void setCommon(WebScreenBase *screen, const QVariantMap &p)
{
    screen->setUrl(text(p, "url"));
    screen->setWebTitle(text(p, "webTitle"));
    screen->setOperationFlag(number(p, "operationFlag"));
    screen->setHtmlString(text(p, "htmlString"));
}
} // namespace

void WebScreens::registerScreens()
{
    ScreenRegistry::add(QStringLiteral("KIVWebViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVWebViewController;
        setCommon(screen, p);
        return screen;
    });
    ScreenRegistry::addAlias(QStringLiteral("webView"), QStringLiteral("KIVWebViewController"));
    ScreenRegistry::add(QStringLiteral("KIVWebWithToolbarViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVWebWithToolbarViewController;
        setCommon(screen, p);
        screen->setExhibitionId(number(p, "exhibitionId"));
        screen->setEeId(number(p, "ee_Id"));
        return screen;
    });
    ScreenRegistry::add(QStringLiteral("KIVActionWebViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVActionWebViewController;
        setCommon(screen, p);
        screen->setExhibitionId(number(p, "exhibitionId"));
        return screen;
    });
}
