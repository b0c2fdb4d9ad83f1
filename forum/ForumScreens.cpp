/*
 * Fills the screen registry with factories that build forum screens from a map of named
 * properties. Where a screen takes values, its factory passes them through setters before
 * returning it, so whoever opens it depends on key strings and not on the class. Missing keys are
 * no error: they arrive as 0, an empty string or an empty list. Registration has to come before a
 * screen is requested by one of these names.
 */
#include "forum/ForumScreens.h"

#include "forum/KIVBBSDetailViewController.h"
#include "forum/KIVBBSRootViewController.h"
#include "forum/KIVBBSWriteCommentsViewController.h"
#include "forum/KIVCreateMyBBSViewController.h"
#include "forum/KIVForumTypeRootListViewController.h"
#include "forum/KIVMyBBSListViewController.h"
#include "forum/KIVMyForumsViewController.h"
#include "forum/KIVSearchWithTypesViewController.h"
#include "platform/widgets/ScreenRegistry.h"

namespace {
// QVariant gives 0 for a missing key and for text that is not a number, so a screen cannot tell an
// absent id from an id of 0.
int intIn(const QVariantMap &properties, const QString &key)
{
    return properties.value(key).toInt();
}
} // namespace

void ForumScreens::registerScreens()
{
    ScreenRegistry::add(QStringLiteral("KIVForumTypeRootListViewController"),
                        [](const QVariantMap &) { return new KIVForumTypeRootListViewController; });
    ScreenRegistry::add(QStringLiteral("KIVBBSRootViewController"), [](const QVariantMap &p) {
        auto *list = new KIVBBSRootViewController;
        list->setOperationFlag(intIn(p, QStringLiteral("operationFlag")));
        list->setFilterId(intIn(p, QStringLiteral("filterId")));
        list->setForumTitle(p.value(QStringLiteral("forumTitle")).toString());
        return list;
    });
    ScreenRegistry::addAlias(QStringLiteral("bbsRoot"), QStringLiteral("KIVBBSRootViewController"));
    ScreenRegistry::add(QStringLiteral("KIVSearchWithTypesViewController"),
                        [](const QVariantMap &) { return new KIVSearchWithTypesViewController; });
    ScreenRegistry::add(QStringLiteral("KIVBBSDetailViewController"), [](const QVariantMap &p) {
        auto *detail = new KIVBBSDetailViewController;
        detail->setForumId(intIn(p, QStringLiteral("forumId")));
        detail->setOperationFlag(intIn(p, QStringLiteral("operationFlag")));
        // A bool in the map works as well: toInt() turns true into 1.
        detail->setIsHideUserBtn(intIn(p, QStringLiteral("isHideUserBtn")));
        return detail;
    });
    ScreenRegistry::add(QStringLiteral("KIVBBSWriteCommentsViewController"), [](const QVariantMap &p) {
        auto *writer = new KIVBBSWriteCommentsViewController;
        writer->setForumId(intIn(p, QStringLiteral("forumId")));
        writer->setToUserId(intIn(p, QStringLiteral("toUserId")));
        writer->setOperationFlag(intIn(p, QStringLiteral("operationFlag")));
        // Set even at operationFlag 0, where ForumForms::addReply() sends "0" in its place.
        writer->setCommentsId(intIn(p, QStringLiteral("commentsId")));
        return writer;
    });
    ScreenRegistry::add(QStringLiteral("KIVCreateMyBBSViewController"), [](const QVariantMap &p) {
        auto *composer = new KIVCreateMyBBSViewController;
        composer->setOperationFlag(intIn(p, QStringLiteral("operationFlag")));
        // ForumScreenParts::presentComposer() passes operationFlag alone, so for a new post the
        // old values fall back to 0, empty texts and an empty list.
        composer->setOldForumBBSId(intIn(p, QStringLiteral("oldForumBBSId")));
        composer->setOldTitle(p.value(QStringLiteral("oldTitle")).toString());
        composer->setOldContent(p.value(QStringLiteral("oldContent")).toString());
        composer->setOldPicUrlList(p.value(QStringLiteral("oldPicUrlList")).toStringList());
        return composer;
    });
    ScreenRegistry::add(QStringLiteral("KIVMyBBSListViewController"), [](const QVariantMap &p) {
        auto *list = new KIVMyBBSListViewController;
        // Read as 64 bits and not with intIn(): an id such as 3000000000 is above the int limit of
        // 2147483647.
        list->setUserId(p.value(QStringLiteral("userId")).toLongLong());
        list->setIsHideUserBtn(intIn(p, QStringLiteral("isHideUserBtn")));
        return list;
    });
    ScreenRegistry::add(QStringLiteral("KIVMyForumsViewController"), [](const QVariantMap &) { return new KIVMyForumsViewController; });
    ScreenRegistry::addAlias(QStringLiteral("myForums"), QStringLiteral("KIVMyForumsViewController"));
}
