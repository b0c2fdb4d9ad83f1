/*
 * Shows the user's avatar and nickname in two rows and saves changes to both. The first row leads
 * from a source sheet through the image picker to an upload; the second opens a text prompt whose
 * answer goes to the chat manager and to the profile store. The answers arrive later through
 * callbacks, which hold a guarded pointer and do nothing once the screen is gone. A saved nickname
 * becomes visible through a table reload, while a new avatar is put straight into its view.
 */
#include "imcontacts/UserProfileEditViewController.h"

#include <QLabel>

#include "baas/UserProfileManager.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "imcontacts/ChatProfileViews.h"
#include "imcontacts/ContactExchange.h"
#include "imcontacts/ImScreenStyle.h"
#include "platform/Alerts.h"
#include "platform/widgets/CameraDevice.h"
#include "platform/widgets/ImagePicker.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/WidgetAlertPresenter.h"
#include "platform/widgets/PlainLabel.h"

namespace {
QString text(const char *key)
{
    return StringTable::text(QString::fromLatin1(key));
}
} // namespace

UserProfileEditViewController::UserProfileEditViewController(QWidget *parent)
    : ImTableScreen(parent)
{
}

void UserProfileEditViewController::viewDidLoad()
{
    setTitle(text("setting.personalInfo"));
    ImScreenStyle::fillBackground(this, ImScreenStyle::settingsGrey());
    makeTable();
    tableView()->reloadData();
}

// Gives an empty name when the store has no profile for the current user, so callers need no null
// check.
QString UserProfileEditViewController::profileUsername() const
{
    const auto profile = UserProfileManager::sharedInstance().getCurUserProfile();
    return profile ? profile->username : QString();
}

ImageView *UserProfileEditViewController::headImageView()
{
    // The view is built on first use and then moves into a cell, which owns it. If that cell is
    // deleted, the guarded pointer turns null and the next call builds a new view.
    if (!m_headImageView) {
        m_headImageView = new ImageView;
        m_headImageView->setGeometry(20, 10, 60, 60);
        m_headImageView->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    }
    return m_headImageView;
}

QLabel *UserProfileEditViewController::usernameLabel()
{
    if (!m_usernameLabel) {
        m_usernameLabel = plainLabel();
        // QRect::right() is one less than the true edge, here 79 for a view at 20 that is 60 wide,
        // so 1 is added back before the gap of 10 and the label starts at 90.
        m_usernameLabel->setGeometry(headImageView()->geometry().right() + 1 + 10, 10, 200, 20);
        m_usernameLabel->setStyleSheet(QStringLiteral("color: rgb(170, 170, 170); background: transparent;"));
        // The name is read only when the label is built; later draws reuse the label with the text
        // it has.
        m_usernameLabel->setText(profileUsername());
    }
    return m_usernameLabel;
}

TableViewCell *UserProfileEditViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    // The avatar row keeps its two views; it is reused only for itself.
    const QString identifier = indexPath.row == 0 ? QStringLiteral("Cell.avatar") : QStringLiteral("Cell");
    TableViewCell *cell = table->dequeueReusableCell(identifier);
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Value1, identifier);
    if (indexPath.row == 0) {
        headImageView()->setParent(cell->contentView());
        usernameLabel()->setParent(cell->contentView());
        // Qt hides a widget when its parent changes, so both views have to be shown again after
        // the move into the cell.
        headImageView()->show();
        usernameLabel()->show();
        ChatProfileViews::setImageWithUsername(headImageView(), profileUsername());
        return cell;
    }
    const auto profile = UserProfileManager::sharedInstance().getCurUserProfile();
    cell->textLabel()->setText(text("setting.profileNickname"));
    // Nicknames are free text, and plain format keeps one that contains tags from being rendered
    // as rich text.
    cell->detailTextLabel()->setTextFormat(Qt::PlainText);
    // The login name stands in both when there is no profile and when its nickname is empty.
    cell->detailTextLabel()->setText(profile && !profile->nickname.isEmpty() ? profile->nickname
                                                                             : ContactExchange::imLoginUser());
    cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    return cell;
}

void UserProfileEditViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    table->deselectRow(indexPath, true);
    // Row 1 is the nickname; what follows is for the avatar row.
    if (indexPath.row == 1) {
        editNickname();
        return;
    }
    QPointer<UserProfileEditViewController> self(this);
    ActionSheetRequest sheet;
    sheet.cancelTitle = text("cancel");
    sheet.otherTitles = {text("setting.cameraUpload"), text("setting.localUpload")};
    sheet.onButton = [self](int index) {
        if (self)
            self->avatarSheetAnswered(index);
    };
    ActionSheets::presenter().present(std::move(sheet));
}

void UserProfileEditViewController::avatarSheetAnswered(int buttonIndex)
{
    ImagePicker::Source source;
    if (buttonIndex == 1)
        source = ImagePicker::Source::PhotoLibrary;
    else if (buttonIndex == 0 && CameraDevice::isAvailable())
        source = ImagePicker::Source::Camera;
    else
        return;
    QPointer<UserProfileEditViewController> self(this);
    ImagePicker::pick(this, source, [self](const QImage &image) {
        if (self)
            self->didPickImage(image);
    });
}

void UserProfileEditViewController::didPickImage(const QImage &image)
{
    hideHud();
    if (image.isNull()) {
        showHint(text("setting.uploadFail"));
        return;
    }
    showHudInView(this, text("setting.uploading"));
    QPointer<UserProfileEditViewController> self(this);
    // The callback keeps its own copy of the image, so the avatar view can show the picked picture
    // as soon as the upload succeeds. On failure the view is left as it was.
    UserProfileManager::sharedInstance().uploadUserHeadImageProfileInBackground(
        image, [self, image](bool success, const BaasError &) {
            if (!self)
                return;
            self->hideHud();
            if (!success) {
                self->showHint(text("setting.uploadFail"));
                return;
            }
            ChatProfileViews::setImageWithUsername(self->headImageView(), self->profileUsername(), image);
            self->showHint(text("setting.uploadSuccess"));
        });
}

void UserProfileEditViewController::editNickname()
{
    QPointer<UserProfileEditViewController> self(this);
    AlertRequest alert;
    alert.message = text("setting.editName");
    alert.buttons = {text("cancel"), text("ok")};
    alert.textFieldPlaceholders = {QString()};
    alert.onButton = [self](int button, const QStringList &texts) {
        // value(0) yields an empty text when no field text came, so that case ends like a field
        // left empty: nothing is saved.
        const QString nickname = texts.value(0);
        if (!self || button != 1 || nickname.isEmpty())
            return;
        self->showHint(text("setting.saving"));
        // The push nickname is set without waiting for the profile update. Only the answer of the
        // profile store below decides between redrawing the row and showing the failure hint.
        ImClient::shared().chatManager().setApnsNickname(nickname, {});
        UserProfileManager::sharedInstance().updateUserProfileInBackground(
            {{QStringLiteral("nickname"), nickname}}, [self](bool success, const BaasError &) {
                if (!self)
                    return;
                if (success)
                    self->tableView()->reloadData();
                else
                    self->showHint(text("setting.saveFailed"), 0);
            });
    };
    Alerts::presenter().present(std::move(alert));
}
