#pragma once

#include <QImage>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>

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

// The system image picker. `picked` gets the full picture; a cancel calls nothing.
enum class ImageSource { PhotoLibrary, Camera };
using ImagePicker = std::function<void(ViewController *presenter, ImageSource source,
                                       std::function<void(const QImage &image)> picked)>;
ImagePicker &imagePicker();
void pickImage(ViewController *presenter, ImageSource source, std::function<void(const QImage &image)> picked);

// Shows an avatar full screen.
using AvatarBrowser = std::function<void(ImageView *avatar)>;
AvatarBrowser &avatarBrowser();

// Camera permission as the platform reports it.
enum class CameraAccess { NotDetermined, Restricted, Denied, Authorized };
std::function<CameraAccess()> &cameraAccessCheck();
CameraAccess cameraAccess();

// The alert of a camera the user has not allowed.
void showCameraDeniedAlert();

// Everything back to the defaults (tests).
void reset();
} // namespace MeTargets

