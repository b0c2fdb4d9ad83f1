#pragma once

#include <QImage>
#include <QString>

class ImageView;
class QLabel;

// Users' chat profiles on screen: avatars and names from the profile store, and the
// addresses of back-end avatar paths.
namespace ChatProfileViews {

// The default avatar of the IM lists, "chatListCellHead".
QImage defaultAvatar();
// The placeholder of the profile screens, "icon_user_default".
QImage userDefaultAvatar();

// Shows the placeholder (the default avatar when null) and, when the store has a profile
// with an avatar for the user, loads that. Without a cached profile nothing is loaded.
void setImageWithUsername(ImageView *view, const QString &username, const QImage &placeholder = {});
// The cached nickname when it is not empty, otherwise the user name, as plain text.
void setTextWithUsername(QLabel *label, const QString &username);

// The back end's base address in front of a relative avatar path; empty for an empty path
// or one that names another address.
QString backEndAvatarUrl(const QString &relativePath);

} // namespace ChatProfileViews
