/*
 * Passes the display of avatars and names on to ProfileViews, filling in a default picture, and
 * builds full addresses from relative avatar paths.
 */
#include "imcontacts/ChatProfileViews.h"

#include "chat/ProfileViews.h"
#include "core/util/AppConfig.h"
#include "platform/widgets/Resources.h"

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
    ProfileViews::imageWithUsername(view, username, placeholder.isNull() ? defaultAvatar() : placeholder);
}

void ChatProfileViews::setTextWithUsername(QLabel *label, const QString &username)
{
    ProfileViews::setTextWithUsername(label, username);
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
