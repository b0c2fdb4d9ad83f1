/*
 * Fills a table with the ways of exchanging cards and turns each tap into a pushed screen, a
 * prompt for a name or a camera session. A picture travels from pick() to uploadImageFile(), and
 * the reply ends in uploadFinished(), which opens the card form, or in uploadFailed(). The upload
 * steps share one progress hint through m_hud, which may already be gone when a reply comes in.
 * The picker, alert and network callbacks hold a QPointer to the screen and do nothing once it has
 * been destroyed.
 */
#include "cards/KIVContactsActionViewController.h"

#include <QDebug>
#include <QJsonObject>
#include <QLabel>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

#include "cards/CardScreenNames.h"
#include "cards/CardStyle.h"
#include "cards/KIVActionTableViewCell.h"
#include "core/model/RecordMapper.h"
#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/util/ImageExtend.h"
#include "platform/Alerts.h"
#include "platform/widgets/ImagePicker.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/StringTable.h"

namespace {

// The title and subtitle are string table keys, looked up when a cell is filled; the icon is a
// resource name.
struct HubRow
{
    const char *title;
    const char *subtitle;
    const char *icon;
};

// The order is tied to didSelectRow(), which switches on the same indices 0 to 3, and the length
// to numberOfRows(), which returns 4. Adding or moving an entry means changing those two and the
// upper bound in cellForRow().
constexpr HubRow kRows[] = {
    {"contacts.qrcodeFriend", "contacts.qrcodeExhibitor", "icon_scan_orange_color"},
    {"contacts.cardFriend", "contacts.cardExhibitor", "icon_camera_orange_color"},
    {"contacts.faceToFaceCreate", "contacts.faceCreate", "icon_face_to_face"},
    {"contacts.faceToFaceJoin", "contacts.faceJoin", "icon_face_to_face_join"},
};

// Keeps the final success or error mark up for a moment before the hint goes.
constexpr int kHintDismissMs = 100;

} // namespace

KIVContactsActionViewController::KIVContactsActionViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVContactsActionViewController::viewDidLoad()
{
    setTitle(QStringLiteral("交换名片"));
    CardStyle::fillBackground(this, CardStyle::kPageGrey);
    m_tableView = CardStyle::makeTable(this, true, this, this);
}

TableViewCell *KIVContactsActionViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    static const QString identifier = QStringLiteral("actionCell");
    // The cast is unchecked. It holds because this table's cells are created here, and the only
    // type filed under this identifier is KIVActionTableViewCell.
    auto *cell = static_cast<KIVActionTableViewCell *>(table->dequeueReusableCell(identifier));
    if (!cell)
        cell = new KIVActionTableViewCell(identifier);
    // The clamp keeps the array access in range: row -1 would read entry 0 and row 7 entry 3. The
    // 3 is the last index of kRows and must follow its length.
    const HubRow &row = kRows[qBound(0, indexPath.row, 3)];
    cell->titleLabel()->setText(StringTable::text(QLatin1String(row.title)));
    cell->subtitleLabel()->setText(StringTable::text(QLatin1String(row.subtitle)));
    cell->iconView()->setImage(Resources::image(QLatin1String(row.icon)));
    return cell;
}

// The search bar is a flat button covered by a picture of one; it takes no text itself, a click
// opens the search screen. Its height of 50 matches heightForHeader().
QWidget *KIVContactsActionViewController::viewForHeader(TableView *, int)
{
    auto *button = new QPushButton;
    button->setObjectName(QStringLiteral("searchBarButton"));
    button->setFixedSize(PhoneScreen::width(), 50);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("border: none;"));
    button->setIcon(QIcon(QPixmap::fromImage(Resources::image(QStringLiteral("icon_search_bar")))));
    button->setIconSize(QSize(PhoneScreen::width(), 50));
    // With this screen as the context object, Qt drops the connection when the screen is
    // destroyed, so the captured pointer is not used afterwards.
    QObject::connect(button, &QPushButton::clicked, this, [this] { showSearchView(); });
    return button;
}

void KIVContactsActionViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    switch (indexPath.row) {
    case 0:
        ScreenRegistry::push(this, CardScreenNames::kScanner, {{QStringLiteral("dActionOpt"), 0}});
        break;
    case 1:
        takePhotoFromCamera();
        break;
    case 2:
        showMessageAlertView();
        break;
    case 3:
        // The same card room screen serves joining and creating: the flag is 1 here and 0 in
        // showMessageAlertView().
        ScreenRegistry::push(this, CardScreenNames::kCardRoom, {{QStringLiteral("operationFlag"), 1}});
        break;
    default:
        break;
    }
    // Runs after every case, so the row is not left highlighted when the user comes back.
    table->deselectRow(indexPath, true);
}

void KIVContactsActionViewController::showSearchView()
{
    ScreenRegistry::push(this, CardScreenNames::kUserSearch, {{QStringLiteral("style"), QStringLiteral("plain")}});
}

void KIVContactsActionViewController::showMessageAlertView()
{
    AlertRequest request;
    request.message = QStringLiteral("请先输入群组名称");
    // One placeholder, even an empty one, stands for one text field, whose content comes back as
    // the first element of fields.
    request.textFieldPlaceholders = {QString()};
    request.buttons = {StringTable::text(QStringLiteral("cancel")), StringTable::text(QStringLiteral("ok"))};
    QPointer<KIVContactsActionViewController> self(this);
    request.onButton = [self](int index, const QStringList &fields) {
        // The index follows the order of request.buttons: 0 is cancel, 1 is ok. Only ok opens the
        // room.
        if (!self || index != 1)
            return;
        ScreenRegistry::push(self, CardScreenNames::kCardRoom,
                             {{QStringLiteral("operationFlag"), 0},
                              {QStringLiteral("remarks"), fields.value(0, QString())}});
    };
    Alerts::presenter().present(std::move(request));
}

void KIVContactsActionViewController::takePhotoFromCamera()
{
    pick(int(ImagePicker::Source::Camera));
}

void KIVContactsActionViewController::pickImageFromAlbum()
{
    pick(int(ImagePicker::Source::PhotoLibrary));
}

void KIVContactsActionViewController::pick(int source)
{
    const ImagePicker::CameraAccess access = ImagePicker::cameraAccess();
    // Both states end here with the alert; any other access state goes on to the picker.
    if (access == ImagePicker::CameraAccess::Restricted || access == ImagePicker::CameraAccess::Denied) {
        ImagePicker::showCameraDeniedAlert();
        return;
    }
    QPointer<KIVContactsActionViewController> self(this);
    ImagePicker::pick(this, ImagePicker::Source(source), [self](const QImage &image) {
        if (self)
            self->uploadImageFile(image);
    });
}

void KIVContactsActionViewController::uploadImageFile(const QImage &image)
{
    // Encoded once, before the request. The form callback holds its own copy of the bytes, so it
    // does not depend on the image or on this call still running.
    const QByteArray jpeg = UIImageExt::encoded(image, "JPEG", 50);
    // The hint has to exist before the request starts, because the progress and result handlers
    // report through it.
    m_hud = HudPrototype::prototypeHUD(this, m_hudSettings, QStringLiteral("上传中..."));
    m_hud->setMode(ProgressHud::Mode::Determinate);
    m_hud->setDetailsLabelText(QStringLiteral("0% 完成"));
    QPointer<KIVContactsActionViewController> self(this);
    HttpOperation *operation = HttpUtil::sharedManager().addContactsCard(
        {{QStringLiteral("p.int1"), QStringLiteral("3")}},
        [jpeg](MultipartFormData &form) { form.appendPicture(jpeg); },
        [self](HttpOperation *, const QJsonObject &reply) {
            if (self)
                self->uploadFinished(reply);
        },
        [self](HttpOperation *, const HttpError &) {
            if (self)
                self->uploadFailed();
        });
    // The operation may be null, in which case there is no progress to follow.
    if (operation)
        operation->setUploadProgressHandler([self](qint64, qint64 written, qint64 expected) {
            if (self)
                self->uploadProgress(written, expected);
        });
}

void KIVContactsActionViewController::uploadProgress(qint64 totalBytesWritten, qint64 totalBytesExpected)
{
    // A total of zero or less gives no usable fraction and would divide by zero, so the hint keeps
    // its last state. With 512 of 2048 bytes written the fraction is 0.25 and the label reads
    // "25.0% 完成".
    if (!m_hud || totalBytesExpected <= 0)
        return;
    const float fraction = float(totalBytesWritten) / float(totalBytesExpected);
    m_hud->setProgress(fraction);
    m_hud->setDetailsLabelText(QString::asprintf("%.1f%% 完成", double(fraction) * 100.0));
}

void KIVContactsActionViewController::uploadFinished(const QJsonObject &reply)
{
    const int code = replyCode(reply);
    const auto card = UtilBsn::sharedUtilBsn().getContactsCardInfoWithResponseObject(reply);
    // Success needs both the success code and a card that could be read from the reply; the form
    // below dereferences that card.
    if (code != kReplyCodeSuccess || !card) {
        // The hint blocks every touch: it must not outlive a refused upload.
        if (m_hud)
            m_hud->hide(false);
        // A success code without a readable card is reported as -1 with a local text, since the
        // server's own description would not tell of a failure. Other codes pass through with the
        // server's text.
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(
            code == kReplyCodeSuccess ? -1 : code, code == kReplyCodeSuccess ? QStringLiteral("上传失败") : replyDesc(reply));
        return;
    }
    qDebug() << "addContactsCard uploaded, card" << card->lId;
    if (m_hud) {
        m_hud->setLabelText(QStringLiteral("上传成功"));
        m_hud->setDetailsLabelText(QString());
        m_hud->setMode(ProgressHud::Mode::SuccessMark);
        m_hud->hide(true, kHintDismissMs);
    }
    // The form is pushed at once, without waiting for the delayed hiding of the hint.
    ScreenRegistry::push(this, CardScreenNames::kCardForm,
                         {{QStringLiteral("operationFlag"), 0},
                          {QStringLiteral("contactsCardInfo"), CardScreenNames::recordProperty(*card)}});
}

// Here the hint itself carries the message and no alert follows, so without a hint there is
// nothing to do.
void KIVContactsActionViewController::uploadFailed()
{
    qDebug() << "addContactsCard failed";
    if (!m_hud)
        return;
    m_hud->setLabelText(QStringLiteral("上传失败"));
    m_hud->setDetailsLabelText(QString());
    m_hud->setMode(ProgressHud::Mode::ErrorMark);
    m_hud->hide(true, kHintDismissMs);
}
