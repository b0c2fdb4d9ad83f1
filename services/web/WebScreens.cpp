/*
 * Tells the screen registry how to make each web screen from a map of named properties. A maker
 * creates a new screen without a parent, copies the properties into it and returns it; loading
 * waits until the screen itself is set up. Missing properties do not stop a maker: they become
 * empty texts or zeros, so a screen opened without operationFlag behaves as with flag 0.
 */
#include "services/web/WebScreens.h"

#include "core/model/RecordMapper.h"
#include "platform/widgets/ScreenRegistry.h"
#include "services/KIVCompanyNewsDetailViewController.h"
#include "services/KIVEnterpriseDetailViewController.h"
#include "services/KIVProductDetailViewController.h"
#include "services/web/KIVActionWebViewController.h"
#include "services/web/KIVWebViewController.h"
#include "services/web/KIVWebWithToolbarViewController.h"

namespace {
// A missing key gives an empty string, since value() then returns an invalid QVariant. Keys are
// case sensitive.
QString text(const QVariantMap &p, const char *key)
{
    return p.value(QLatin1String(key)).toString();
}

// Number texts convert too: "12" gives 12, while a missing key or a text such as "abc" gives 0.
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
    // Both names lead to the same maker, so a change to its properties reaches callers of either
    // name.
    ScreenRegistry::addAlias(QStringLiteral("webView"), QStringLiteral("KIVWebViewController"));
    ScreenRegistry::add(QStringLiteral("KIVWebWithToolbarViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVWebWithToolbarViewController;
        setCommon(screen, p);
        screen->setExhibitionId(number(p, "exhibitionId"));
        // This key is spelled "ee_Id", unlike the product page's "ee_id"; a caller using the other
        // spelling gets 0 here.
        screen->setEeId(number(p, "ee_Id"));
        return screen;
    });
    ScreenRegistry::add(QStringLiteral("KIVActionWebViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVActionWebViewController;
        setCommon(screen, p);
        screen->setExhibitionId(number(p, "exhibitionId"));
        return screen;
    });
    // The services pages that show web content.
    ScreenRegistry::add(QStringLiteral("KIVProductDetailViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVProductDetailViewController;
        screen->productId = p.value(QStringLiteral("productId")).toInt();
        screen->operationFlag = p.value(QStringLiteral("operationFlag")).toInt();
        screen->ee_id = p.value(QStringLiteral("ee_id")).toInt();
        screen->enterprise_id = p.value(QStringLiteral("enterprise_id")).toInt();
        screen->from_user_id = p.value(QStringLiteral("from_user_id")).toInt();
        screen->productIndex = p.value(QStringLiteral("productIndex")).toInt();
        return screen;
    });
    ScreenRegistry::add(QStringLiteral("KIVEnterpriseDetailViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVEnterpriseDetailViewController;
        // The record arrives as a nested map and goes through JSON, so the mapper used for server
        // records fills it. Without the property the mapper gets an empty object.
        screen->enterpriseDetail = RecordMapper::fromJson<EnterpriseDetail>(
            QJsonObject::fromVariantMap(p.value(QStringLiteral("enterpriseDetail")).toMap()));
        return screen;
    });
    ScreenRegistry::add(QStringLiteral("KIVCompanyNewsDetailViewController"), [](const QVariantMap &p) {
        auto *screen = new KIVCompanyNewsDetailViewController;
        // This screen takes its own two properties and none of the common ones, so its address
        // comes as "newsUrl", not "url".
        screen->setArticleId(p.value(QStringLiteral("articleId")).toInt());
        screen->setNewsUrl(p.value(QStringLiteral("newsUrl")).toString());
        return screen;
    });
}
