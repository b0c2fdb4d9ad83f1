#pragma once

#include <QImage>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>

#include "platform/widgets/ImagePicker.h"
#include "platform/widgets/ViewController.h"

class ImageView;

// The screens and system pieces the "me" tab and the scanner open, made by name. Other
// parts of the app install their makers; an unset name gets a placeholder screen that shows
// its name and the properties it was given.
namespace MeTargets {
// Names of the screens asked for, with the properties each is given.
inline const QString kLogin = QStringLiteral("LoginViewController");                    // previousVC
inline const QString kVerifyPhone = QStringLiteral("KIVVerifyPhoneNumberViewController"); // operationFlag
inline const QString kRelations = QStringLiteral("KIVMyRelationsViewController");         // operationFlag
inline const QString kTickets = QStringLiteral("KIVTicketsListViewController");
inline const QString kChat = QStringLiteral("ChatViewController");                        // chatter, conversationType, title
inline const QString kWebPage = QStringLiteral("KIVWebViewController");                   // webTitle, url
inline const QString kSettings = QStringLiteral("KIVSettingsViewController");             // delegate
inline const QString kExhibitor = QStringLiteral("KIVExhibitorDetailViewController");     // ee_id, enterprise_id, from_user_id, operationFlag
inline const QString kContactCard = QStringLiteral("KIVContactsCardDetailViewController"); // operationFlag, contactsDetail (JSON object)
inline const QString kUserCard = QStringLiteral("KIVUserCardDetailViewController");       // operationFlag, userId

using Maker = std::function<ViewController *(const QVariantMap &properties)>;
std::map<QString, Maker> &makers();
// The installed maker's screen, or a placeholder.
ViewController *make(const QString &name, const QVariantMap &properties = {});

// The image picker, avatar browser and camera permission are the platform's, shared with
// the other areas; these names stay for the "me" screens.
using ImageSource = ImagePicker::Source;
using CameraAccess = ImagePicker::CameraAccess;
inline ImagePicker::Picker &imagePicker() { return ImagePicker::picker(); }
inline void pickImage(ViewController *presenter, ImageSource source, ImagePicker::Picked picked)
{
    ImagePicker::pick(presenter, source, std::move(picked));
}
inline ImagePicker::AvatarBrowser &avatarBrowser() { return ImagePicker::avatarBrowser(); }
inline std::function<CameraAccess()> &cameraAccessCheck() { return ImagePicker::cameraAccessCheck(); }
inline CameraAccess cameraAccess() { return ImagePicker::cameraAccess(); }
inline void showCameraDeniedAlert() { ImagePicker::showCameraDeniedAlert(); }

// Everything back to the defaults (tests).
void reset();
} // namespace MeTargets

