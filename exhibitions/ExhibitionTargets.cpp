/*
 * Opens screens without depending on their classes. Each function asks the shared table of
 * factories at the moment of the call: an installed factory makes the screen, otherwise a
 * placeholder is built with the same arguments as named properties. A factory installed later
 * therefore affects later calls only, and placeholders already made stay as they are. External
 * addresses follow the same pattern, with the desktop service as the fallback.
 */
#include "exhibitions/ExhibitionTargets.h"

#include <QDesktopServices>

#include "platform/widgets/PlaceholderViewController.h"

namespace {
ViewController *placeholder(const char *name, QVariantMap properties)
{
    auto *screen = new PlaceholderViewController(QString::fromLatin1(name), properties);
    screen->setTitle(QString::fromLatin1(name));
    return screen;
}
} // namespace

ExhibitionTargets::Factories &ExhibitionTargets::factories()
{
    // The table is built on first use, so modules can install factories even during static
    // initialisation, in whatever order they run. The reference is to the one shared table, so an
    // assignment through it takes effect at once.
    static Factories f;
    return f;
}

ViewController *ExhibitionTargets::hubPage(int exhibitionId)
{
    if (factories().hubPage)
        return factories().hubPage(exhibitionId);
    return placeholder("KIVSceneViewController", {{QStringLiteral("exhibitionId"), exhibitionId}});
}

ViewController *ExhibitionTargets::exhibitorPage(int eeId, int enterpriseId, int fromUserId)
{
    if (factories().exhibitorPage)
        return factories().exhibitorPage(eeId, enterpriseId, fromUserId);
    return placeholder("KIVExhibitorDetailViewController", {{QStringLiteral("ee_id"), eeId},
                                                            {QStringLiteral("enterprise_id"), enterpriseId},
                                                            {QStringLiteral("from_user_id"), fromUserId}});
}

ViewController *ExhibitionTargets::productDetail(int productId, int operationFlag)
{
    if (factories().productDetail)
        return factories().productDetail(productId, operationFlag);
    return placeholder("KIVProductDetailWithoutActionViewController",
                       {{QStringLiteral("productId"), productId}, {QStringLiteral("operationFlag"), operationFlag}});
}

ViewController *ExhibitionTargets::webPage(const QString &webTitle, const QString &url)
{
    if (factories().webPage)
        return factories().webPage(webTitle, url);
    ViewController *screen = placeholder("KIVWebViewController", {{QStringLiteral("webTitle"), webTitle}, {QStringLiteral("url"), url}});
    // Replaces the class name that placeholder() has just set as the title, so the page is headed
    // like the real one.
    screen->setTitle(webTitle);
    return screen;
}

ViewController *ExhibitionTargets::quickFilter(std::function<void()> onSaved)
{
    if (factories().quickFilter)
        return factories().quickFilter(std::move(onSaved));
    // The placeholder is not given onSaved, so the callback is dropped here and never runs.
    return placeholder("KIVFilterAndSearchExhibitionViewController", {});
}

ViewController *ExhibitionTargets::qrScanner(int dActionOpt)
{
    if (factories().qrScanner)
        return factories().qrScanner(dActionOpt);
    return placeholder("KIVAVQRCodeScanViewController", {{QStringLiteral("dActionOpt"), dActionOpt}});
}

void ExhibitionTargets::openExternalUrl(const QUrl &url)
{
    // An installed handler replaces the system call entirely; the desktop service is not tried
    // after it.
    if (factories().openExternalUrl)
        factories().openExternalUrl(url);
    else
        QDesktopServices::openUrl(url);
}
