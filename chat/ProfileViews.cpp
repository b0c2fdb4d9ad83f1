/*
 * Fills a name label and an avatar view from the profile store, falling back to the user name and
 * the placeholder. The overloads without a store use the shared UserProfileManager. A null label
 * or view is ignored.
 */
#include "chat/ProfileViews.h"

#include <QLabel>
#include <QUrl>

#include "baas/UserProfileManager.h"
#include "chat/ChatStyle.h"
#include "platform/widgets/ImageView.h"

namespace {
// Profile avatars come from the profile service: web or stored-file addresses only.
bool isPictureAddress(const QString &address)
{
    // A bare path such as "/tmp/a.png" has no scheme and is refused, as is an empty address.
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
                             || scheme == QLatin1String("file"));
}
} // namespace

void ProfileViews::setTextWithUsername(QLabel *label, const QString &username)
{
    setTextWithUsername(label, username, UserProfileManager::sharedInstance());
}

void ProfileViews::setTextWithUsername(QLabel *label, const QString &username, const UserProfileManager &store)
{
    if (!label)
        return;
    // Names are shown literally: with the label's automatic format, a nickname containing tags
    // could be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    const auto profile = store.getUserProfileByUsername(username);
    label->setText(profile && !profile->nickname.isEmpty() ? profile->nickname : username);
}

void ProfileViews::imageWithUsername(ImageView *view, const QString &username, const QImage &placeholder)
{
    imageWithUsername(view, username, placeholder, UserProfileManager::sharedInstance());
}

void ProfileViews::imageWithUsername(ImageView *view, const QString &username, const QImage &placeholder,
                                     const UserProfileManager &store)
{
    if (!view)
        return;
    const QImage shown = placeholder.isNull() ? ChatStyle::image(QStringLiteral("chatListCellHead")) : placeholder;
    const auto profile = store.getUserProfileByUsername(username);
    // A profile whose address is refused ends up like a missing one, with just the placeholder.
    if (profile && isPictureAddress(profile->imageUrl))
        view->setImageWithUrl(profile->imageUrl, shown);
    else
        view->setImage(shown);
}
