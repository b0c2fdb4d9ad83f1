#pragma once

#include <QImage>
#include <QString>

class ImageView;
class QLabel;
class UserProfileManager;

// A user shown from the chat profile store: the name label and the avatar view.
namespace ProfileViews {
// The cached profile's nickname when it is not empty, else the user name itself.
void setTextWithUsername(QLabel *label, const QString &username);
void setTextWithUsername(QLabel *label, const QString &username, const UserProfileManager &store);
// The placeholder ("chatListCellHead" when none is given), and with a cached profile that
// has an avatar, that avatar loaded over it. Without a cached profile nothing is loaded.
void imageWithUsername(ImageView *view, const QString &username, const QImage &placeholder = {});
void imageWithUsername(ImageView *view, const QString &username, const QImage &placeholder,
                       const UserProfileManager &store);
} // namespace ProfileViews
