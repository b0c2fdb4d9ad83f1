#include "imcontacts/ChatProfileViews.h"

#include <QLabel>
#include <QUrl>

#include "baas/UserProfileManager.h"
#include "core/util/AppConfig.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Resources.h"

namespace {
// Profile avatars come from the profile service: web or stored-file addresses only.
bool isPictureAddress(const QString &address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
                             || scheme == QLatin1String("file"));
}
} // namespace

QImage ChatProfileViews::defaultAvatar()
{
    return Resources::image(QStringLiteral("chatListCellHead"));
}

QImage ChatProfileViews::userDefaultAvatar()
{
    return Resources::image(QStringLiteral("icon_user_default"));
}

void ChatProfileViews::setImageWithUsername(ImageView *view, const QString &username, const QImage &placeholder)
{
    if (!view)
        return;
    const QImage shown = placeholder.isNull() ? defaultAvatar() : placeholder;
    const auto profile = UserProfileManager::sharedInstance().getUserProfileByUsername(username);
    if (profile && isPictureAddress(profile->imageUrl)) {
        view->setImageWithUrl(profile->imageUrl, shown);
        return;
    }
    view->setImage(shown);
}

void ChatProfileViews::setTextWithUsername(QLabel *label, const QString &username)
{
    if (!label)
        return;
    label->setTextFormat(Qt::PlainText);
    label->setText(UserProfileManager::sharedInstance().getNickNameWithUsername(username));
}

QString ChatProfileViews::backEndAvatarUrl(const QString &relativePath)
{
    QString path = relativePath.trimmed();
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.isEmpty() || path.contains(QStringLiteral("://")) || path.contains(QLatin1Char('\\')))
        return {};
    return AppConfig::baseUrl() + path;
}
