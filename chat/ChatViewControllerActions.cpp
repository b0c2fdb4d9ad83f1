// What the chat screen does for taps, menus, panels, recording and playback.
#include "chat/ChatViewController.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>

#include <algorithm>

#include "chat/ChatListRows.h"
#include "chat/ChatMoviePicker.h"
#include "chat/IMChatViewCell.h"
#include "chat/IMRecordView.h"
#include "chat/MessageExtKeys.h"
#include "chat/MessageModelManager.h"
#include "chat/MessageReadManager.h"
#include "chat/MovieFirstFrame.h"
#include "chat/voice/IMCDDeviceManager.h"
#include "core/model/RecordMapper.h"
#include "core/model/TableRecords.h"
#include "core/net/LoginUser.h"
#include "core/store/TableStore.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "platform/Alerts.h"
#include "platform/ExternalUrl.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ImagePicker.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/TimerSource.h"

// This only declares the category; the program needs one matching Q_LOGGING_CATEGORY definition to
// link.
Q_DECLARE_LOGGING_CATEGORY(lcChat)

namespace {
// How long the record button stays disabled, and the hint visible, after a recording that gave no
// usable file.
constexpr int kRecordButtonPauseMs = 1000;

// Returns a copy, or a default body for a message without bodies, so callers can read its fields
// without testing for an empty list. Further bodies are ignored.
ImMessageBody firstBody(const MessageModel &model)
{
    return model.message.bodies.isEmpty() ? ImMessageBody{} : model.message.bodies.first();
}
} // namespace

bool ChatViewController::routerEventWithName(const QString &name, const QVariantMap &userInfo)
{
    // A missing or foreign value turns into a default-constructed model. That suits the link and
    // menu events, which read their own keys and leave the model alone.
    const QVariant value = userInfo.value(RouterEvents::messageKey());
    const MessageModel model = value.value<MessageModel>();
    if (name == RouterEvents::textTap())
        chatTextPressed(model);
    else if (name == RouterEvents::textUrlTap()) {
        // The link comes from message text, so an empty or malformed one is dropped here without a
        // hint.
        const QUrl url(userInfo.value(RouterEvents::urlKey()).toString());
        if (url.isValid() && !url.isEmpty())
            ExternalUrl::open(url);
    } else if (name == RouterEvents::menuTap())
        sendTextMessage(userInfo.value(RouterEvents::textKey()).toString());
    else if (name == RouterEvents::audioBubbleTap())
        chatAudioCellBubblePressed(model);
    else if (name == RouterEvents::imageBubbleTap())
        chatImageCellBubblePressed(model);
    else if (name == RouterEvents::locationBubbleTap()) {
        // Set before the push, so the flag already holds when the location screen covers this one.
        m_isScrollToBottom = false;
        ScreenRegistry::push(this, QStringLiteral("LocationViewController"),
                             {{QStringLiteral("latitude"), model.latitude}, {QStringLiteral("longitude"), model.longitude}});
    } else if (name == RouterEvents::videoTap())
        chatVideoCellPressed(model);
    else if (name == RouterEvents::headImageTap())
        chatHeadImagePressed(model);
    else if (name == RouterEvents::resendButtonTap())
        resend(userInfo.value(RouterEvents::resendCellKey()).value<QWidget *>());
    // Also reached for a name that no branch matches, so such an event counts as handled and has
    // no effect.
    return true;
}

void ChatViewController::chatTextPressed(const MessageModel &model)
{
    // A message without this entry gives an empty map, whose missing number reads as 0, so a tap
    // on ordinary text ends at the check below.
    const QVariantMap invitation = model.message.ext.value(MessageExtKeys::invitationOrProfiles()).toMap();
    if (invitation.value(QStringLiteral("a")).toInt() != 1)
        return;
    // The enterprise name travels as plain text; the membership screen asks the user first.
    ScreenRegistry::push(this, QStringLiteral("KIVVerifyUserCompanyViewController"),
                         {{QStringLiteral("title"), QStringLiteral("申请加入企业")},
                          {QStringLiteral("type"), 1},
                          {QStringLiteral("companyName"), invitation.value(QStringLiteral("p1")).toString()},
                          {QStringLiteral("operationFlag"), 1}});
}

// Sends a message again from its own cell, then copies the outcome into the row. The cell travels
// as a plain QWidget in the event, so it is cast back first, and anything else is ignored.
void ChatViewController::resend(QWidget *cellWidget)
{
    auto *cell = dynamic_cast<IMChatViewCell *>(cellWidget);
    if (!cell)
        return;
    const MessageModel &model = cell->messageModel();
    const ImDeliveryState state = model.message.deliveryState;
    // Only messages that have not gone out qualify. A tap that arrives after the state has moved
    // on would otherwise send the message twice.
    if (state != ImDeliveryState::Pending && state != ImDeliveryState::Failed)
        return;
    const ImMessage resent = chat().resendMessage(model.message);
    // The row is looked up by the id of the returned message, not by the cell's position, because
    // cells are reused and rows can move. If no row has that id, the list stays as it is.
    const int row = ChatRows::indexOfMessage(m_dataSource, resent.messageId);
    if (row >= 0) {
        // The row holds its own copy of the message, so the new state and ext must be written into
        // it before the reload, or the bubble would still show the old state.
        m_dataSource[row].model->message.deliveryState = resent.deliveryState;
        m_dataSource[row].model->message.ext = resent.ext;
        m_tableView->reloadData();
    }
}

// ---- voices

void ChatViewController::chatAudioCellBubblePressed(const MessageModel &model)
{
    const ImMessageBody body = firstBody(model);
    // A failed download is started again and the user taps once more when it is there. One still
    // under way only gets the hint, since a second fetch would gain nothing. Any other state goes
    // on to playback.
    if (body.downloadStatus == ImDownloadStatus::Failed) {
        showHint(StringTable::text(QStringLiteral("message.downloadingAudio")));
        chat().fetchMessageAttachment(model.message);
    } else if (body.downloadStatus == ImDownloadStatus::Downloading) {
        showHint(StringTable::text(QStringLiteral("message.downloadingAudio")));
    } else {
        // Passing 0 lets the callee look up the row from the message id.
        chatAudioCellBubblePlaySound(model, 0);
    }
}

int ChatViewController::lastRowOf(const MessageModel &model) const
{
    // Going backwards finds the newest row if an id should occur twice. Time rows are skipped
    // before the model is read, as they have none.
    for (int i = int(m_dataSource.size()) - 1; i >= 0; --i) {
        if (!m_dataSource.at(i).isTime() && m_dataSource.at(i).model->messageId() == model.messageId())
            return i;
    }
    return -1;
}

// Plays the voice at index, or walks on to the next one due. Say row 4 is a voice, 5 a time row, 6
// a text and 7 an unplayed voice: when 4 ends, the calls go to 5 without a model, to 6 with the
// text, and to 7, which plays. Were 7 already played, the chain would stop at 6. Each call moves
// one row down, so the walk ends at the last row at the latest.
void ChatViewController::chatAudioCellBubblePlaySound(std::optional<MessageModel> model, int index)
{
    // Only a tap passes 0 here: the walk hands on index + 1, which is at least 1. If the message
    // has no row, the result is -1 and nothing is played.
    if (model && index == 0)
        index = lastRowOf(*model);
    if (model && model->type == qint64(ImBodyType::Voice) && index >= 0) {
        if (shouldAckMessage(model->message, true))
            sendHasReadResponseForMessages({model->message});
        // The row's model is preferred over the one passed in, because the row carries the current
        // playing and played marks.
        MessageModel current = m_dataSource.at(index).model.value_or(*model);
        // The manager decides whether to start and reports two models through the callback: the
        // voice that was current before and the one that is now. Either may be absent.
        const bool play = MessageReadManager::defaultManager().prepareMessageAudioModel(
            current,
            [this](const std::optional<MessageModel> &previous, const std::optional<MessageModel> &now) {
                for (const auto &changed : {previous, now}) {
                    if (!changed)
                        continue;
                    // Rows are found by id, since the earlier voice may sit anywhere in the list
                    // or may have been deleted.
                    const int row = ChatRows::indexOfMessage(m_dataSource, changed->messageId());
                    if (row >= 0) {
                        m_dataSource[row].model->isPlaying = changed->isPlaying;
                        m_dataSource[row].model->isPlayed = changed->isPlayed;
                        m_dataSource[row].model->message.ext = changed->message.ext;
                    }
                }
                if (now) {
                    // m_messages has separate copies, so the changed ext is stored there too;
                    // otherwise the two lists would disagree about this message.
                    for (ImMessage &kept : m_messages) {
                        if (kept.messageId == now->messageId())
                            kept.ext = now->message.ext;
                    }
                }
                if (m_tableView)
                    m_tableView->reloadData();
            },
            chat());
        // Nothing is to be started, so the flag drops and neither the sensor nor the player is
        // touched.
        if (!play) {
            m_isPlayingAudio = false;
            return;
        }
        if (m_tableView)
            m_tableView->scrollToRow({0, index});
        m_isPlayingAudio = true;
        IMCDDeviceManager::sharedInstance().enableProximitySensor();
        // Playback can outlast the screen, so the completion holds a guarded pointer instead of
        // this.
        QPointer<ChatViewController> guard(this);
        const int playedRow = index;
        IMCDDeviceManager::sharedInstance().asyncPlayingWithPath(firstBody(current).localPath, [guard, playedRow](DeviceResult) {
            // Runs before the guard is tested: the manager is shared by the program and must
            // forget the finished voice even when this screen is gone.
            MessageReadManager::defaultManager().stopMessageAudioModel();
            if (!guard)
                return;
            // value() returns a default row if the list has become shorter than playedRow, where
            // at() would be out of range. The id is then empty.
            const int row = ChatRows::indexOfMessage(guard->m_dataSource,
                                                     guard->m_dataSource.value(playedRow).model
                                                         ? guard->m_dataSource.at(playedRow).model->messageId()
                                                         : QString());
            if (row >= 0)
                guard->m_dataSource[row].model->isPlaying = false;
            if (guard->m_tableView)
                guard->m_tableView->reloadData();
            // Flag and sensor are reset before the chain goes on. The call below may turn both on
            // for the next voice, and resetting afterwards would undo that.
            guard->m_isPlayingAudio = false;
            IMCDDeviceManager::sharedInstance().disableProximitySensor();
            const int next = playedRow + 1;
            // The finished voice was in the last row, so the chain ends here.
            if (next >= guard->m_dataSource.size())
                return;
            const ChatRow &after = guard->m_dataSource.at(next);
            if (after.isTime())
                guard->chatAudioCellBubblePlaySound(std::nullopt, next);
            else if (after.model->type != qint64(ImBodyType::Voice) || !after.model->isPlayed)
                guard->chatAudioCellBubblePlaySound(after.model, next);
        });
        return;
    }
    // Past other rows to the next voice not yet played.
    if (index < 0 || index + 1 >= m_dataSource.size())
        return;
    // Reached for a time row or a message that is not a voice. The same test as after playback
    // applies: a voice already played ends the walk, anything else is passed to the next call.
    const int next = index + 1;
    const ChatRow &after = m_dataSource.at(next);
    if (after.isTime())
        chatAudioCellBubblePlaySound(std::nullopt, next);
    else if (after.model->type != qint64(ImBodyType::Voice) || !after.model->isPlayed)
        chatAudioCellBubblePlaySound(after.model, next);
}

// Stops the player, then takes the playing mark off the row whose voice the manager gives back, if
// there was one. It does not reload the table, so a caller that stays on screen has to do that, as
// callSessionStatusChanged does.
void ChatViewController::stopAudioPlaying()
{
    IMCDDeviceManager &device = IMCDDeviceManager::sharedInstance();
    device.stopPlaying();
    device.disableProximitySensor();
    if (const auto stopped = MessageReadManager::defaultManager().stopMessageAudioModel()) {
        const int row = ChatRows::indexOfMessage(m_dataSource, stopped->messageId());
        if (row >= 0)
            m_dataSource[row].model->isPlaying = false;
    }
    m_isPlayingAudio = false;
}

void ChatViewController::callSessionStatusChanged(const ImCallSession &, ImCallEndReason reason, const ImError &)
{
    // Other end reasons leave a running voice alone, and without a voice playing there is no row
    // to refresh.
    if (reason == ImCallEndReason::Hangup && IMCDDeviceManager::sharedInstance().isPlaying()) {
        stopAudioPlaying();
        if (m_tableView)
            m_tableView->reloadData();
    }
}

// ---- pictures and videos

void ChatViewController::chatImageCellBubblePressed(const MessageModel &model)
{
    const ImMessageBody body = firstBody(model);
    // Without a thumbnail the tap only fetches it; the browser needs another tap once it has
    // arrived.
    if (body.thumbnailDownloadStatus != ImDownloadStatus::Succeeded) {
        fetchThumbnail(model.message);
        return;
    }
    if (body.type != ImBodyType::Image || body.downloadStatus != ImDownloadStatus::Succeeded)
        return;
    if (shouldAckMessage(model.message, true))
        sendHasReadResponseForMessages({model.message});
    QList<QImage> images;
    // Position among the pictures that could be loaded, not a row number. With pictures A, B and
    // C, B unreadable and C tapped, A is stored at 0, B is skipped and C gets index 1. It stays 0
    // if the tapped picture itself cannot be read.
    int index = 0;
    for (const ChatRow &row : m_dataSource) {
        if (row.isTime() || row.model->type != qint64(ImBodyType::Image))
            continue;
        const QString path = firstBody(*row.model).localPath;
        // A picture whose file is not on this device has no path yet and is left out of the
        // browser.
        if (path.isEmpty())
            continue;
        m_isScrollToBottom = false;
        const QImage image(path);
        if (image.isNull()) {
            qCInfo(lcChat) << "Read" << path << "failed!";
            continue;
        }
        // Compared before the picture is appended, so the current size is exactly the position it
        // is about to take.
        if (row.model->messageId() == model.messageId())
            index = int(images.size());
        images << image;
    }
    MessageReadManager::defaultManager().showBrowserWithImages(this, images, index);
}

void ChatViewController::chatVideoCellPressed(const MessageModel &model)
{
    const ImMessageBody body = firstBody(model);
    // With the file at hand, the read receipt goes out and the video starts at once. Otherwise
    // both wait for the download below, so a failed fetch sends no receipt.
    if (body.downloadStatus == ImDownloadStatus::Succeeded && !body.localPath.isEmpty()) {
        if (shouldAckMessage(model.message, true))
            sendHasReadResponseForMessages({model.message});
        playVideoWithVideoPath(body.localPath);
        return;
    }
    showHudInView(this, StringTable::text(QStringLiteral("message.downloadingVideo")));
    QPointer<ChatViewController> guard(this);
    chat().fetchMessageAttachment(model.message, [guard](const ImMessage &fetched, const ImError &error) {
        if (!guard)
            return;
        // The HUD comes down before the error is looked at, so that success and failure both
        // remove it.
        guard->hideHud();
        if (error) {
            guard->showHint(StringTable::text(QStringLiteral("message.videoFail")));
            return;
        }
        if (guard->shouldAckMessage(fetched, true))
            guard->sendHasReadResponseForMessages({fetched});
        // The path is read from the fetched message, because the model that was tapped still
        // describes the state before the download.
        const QString path = fetched.bodies.isEmpty() ? QString() : fetched.bodies.first().localPath;
        if (!path.isEmpty())
            guard->playVideoWithVideoPath(path);
    });
}

void ChatViewController::playVideoWithVideoPath(const QString &path)
{
    m_isScrollToBottom = false;
    ChatMoviePicker::play(this, path);
}

// ---- avatars

void ChatViewController::chatHeadImagePressed(const MessageModel &model)
{
    bool ok = false;
    // User names here are numeric ids. One that does not parse has no profile to open, and a tap
    // on one's own avatar or on customer service does nothing either.
    const qint64 id = model.username.toLongLong(&ok);
    if ((ok && LoginUser::isLoginUser(id)) || model.username == ChatListRows::customerService() || !ok)
        return;
    // The id is bound as a value, never pasted into the statement.
    const QList<ContactsDetail> contacts =
        TableStore::shared().search<ContactsDetail>(TableCondition::where(QStringLiteral("user_id"), id), {}, 0, 100);
    // A stored contact opens its card with the whole record; an id not found in the table opens
    // the general profile, which gets only the id.
    if (!contacts.isEmpty()) {
        ScreenRegistry::push(this, QStringLiteral("KIVContactsCardDetailViewController"),
                             {{QStringLiteral("operationFlag"), 0},
                              {QStringLiteral("contactsDetail"), RecordMapper::toJson(contacts.first()).toVariantMap()}});
        return;
    }
    ScreenRegistry::push(this, QStringLiteral("UserProfileViewController"),
                         {{QStringLiteral("username"), QString()}, {QStringLiteral("lId"), int(id)}});
}

// ---- the edit menu

void ChatViewController::handleLongPress(int row)
{
    if (m_dataSource.isEmpty() || row < 0 || row >= m_dataSource.size() || m_dataSource.at(row).isTime())
        return;
    // Must be set before the menu opens, since popup() returns at once and the action reads the
    // row later.
    m_longPressRow = row;
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->setObjectName(QStringLiteral("chatEditMenu"));
    }
    // The menu is reused, so the entries of the last press have to go first; otherwise copy and
    // delete would pile up with each press.
    m_menu->clear();
    if (m_dataSource.at(row).model->type == qint64(ImBodyType::Text))
        m_menu->addAction(StringTable::text(QStringLiteral("copy")), this, [this] { copyMenuAction(); });
    m_menu->addAction(StringTable::text(QStringLiteral("delete")), this, [this] { deleteMenuAction(); });
    QRect anchor = m_tableView->rectForRow({0, row});
    // The row's rectangle counts from the top of the whole list. Taking off the scroll offset
    // gives viewport coordinates: a row at 900 in a list scrolled by 700 appears at 200, and that
    // point is then mapped to the screen.
    anchor.translate(0, -m_tableView->contentOffset());
    m_menu->popup(m_tableView->viewport()->mapToGlobal(anchor.center()));
}

void ChatViewController::inputTextViewWillBeginEditing(XHMessageTextView *)
{
    // Starting to type empties the menu, so no entry can act on the row pressed earlier.
    if (m_menu)
        m_menu->clear();
}

void ChatViewController::copyMenuAction()
{
    if (m_longPressRow > 0 && m_longPressRow < m_dataSource.size() && !m_dataSource.at(m_longPressRow).isTime())
        QApplication::clipboard()->setText(m_dataSource.at(m_longPressRow).model->content);
    m_longPressRow = -1;
}

void ChatViewController::deleteMenuAction()
{
    const int row = m_longPressRow;
    // The position is used up before anything is removed, since after the removal it would point
    // at a different row.
    m_longPressRow = -1;
    if (row <= 0 || row >= m_dataSource.size() || m_dataSource.at(row).isTime())
        return;
    // The id is copied out first: it is still needed below, when the row it came from is about to
    // go.
    const QString id = m_dataSource.at(row).model->messageId();
    chat().removeMessage(m_chatter, id);
    m_messages.removeIf([&](const ImMessage &message) { return message.messageId == id; });
    // rowsToDelete may name more than the pressed row. Each removeAt shifts later rows up by one,
    // so this loop depends on getting the higher indexes first.
    for (int index : ChatRows::rowsToDelete(m_dataSource, row))
        m_dataSource.removeAt(index);
    m_tableView->reloadData();
}

// ---- clearing, details, calls

void ChatViewController::clearMessages()
{
    chat().removeConversation(m_chatter, true, false);
    chat().conversation(m_chatter, m_conversationType);
    m_messages.clear();
    m_dataSource.clear();
    // The rows the tag date refers to are gone, so it is reset with them and the next message is
    // not dated against a deleted one.
    m_formatter->clearTagDate();
    if (m_tableView)
        m_tableView->reloadData();
}

void ChatViewController::removeAllMessages(bool fromButton)
{
    // An empty list gives the hint whatever the caller. With messages present, only a call from
    // the button goes on to ask the user.
    if (m_dataSource.isEmpty()) {
        showHint(StringTable::text(QStringLiteral("message.noMessage")));
        return;
    }
    if (!fromButton)
        return;
    AlertRequest request;
    request.title = StringTable::text(QStringLiteral("prompt"));
    request.message = StringTable::text(QStringLiteral("sureToDelete"));
    request.buttons = {StringTable::text(QStringLiteral("cancel")), StringTable::text(QStringLiteral("ok"))};
    QPointer<ChatViewController> guard(this);
    // Buttons count from 0 in the order given above, so 1 is the confirming one and cancel changes
    // nothing. The alert may be answered after the screen has closed, hence the guard.
    request.onButton = [guard](int index, const QStringList &) {
        if (guard && index == 1)
            guard->clearMessages();
    };
    Alerts::presenter().present(request);
}

void ChatViewController::showRoomContact()
{
    // Editing ends for every kind of conversation, but a single chat has no details screen here
    // and stops at that.
    m_chatToolBar->endEditing(true);
    if (m_conversationType == ImConversationType::GroupChat)
        ScreenRegistry::push(this, QStringLiteral("ChatGroupDetailViewController"), {{QStringLiteral("groupId"), m_chatter}});
    else if (m_conversationType == ImConversationType::ChatRoom)
        ScreenRegistry::push(this, QStringLiteral("ChatroomDetailViewController"),
                             {{QStringLiteral("chatroomId"), m_chatter}});
}

void ChatViewController::insertCallMessage(const QVariant &object)
{
    if (!object.canConvert<ImMessage>())
        return;
    const ImMessage message = object.value<ImMessage>();
    // The list takes only messages of this conversation, whereas the insert below runs for any
    // call message, so calls with other partners are stored too.
    if (message.conversationChatter == m_chatter)
        addMessage(message);
    chat().insertMessage(message);
}

void ChatViewController::didChangeFrameToHeight(double height)
{
    // The parameter is the toolbar's height and hides the widget's own, hence this->height(). With
    // a screen 800 high and a toolbar of 300, the list takes 0 to 500 and the toolbar starts at
    // 500. Then the list scrolls, as it may have lost space at the bottom.
    m_tableView->setGeometry(0, 0, width(), this->height() - int(height));
    m_chatToolBar->setGeometry(0, this->height() - int(height), width(), int(height));
    scrollToBottom();
}

// ---- the more panel

void ChatViewController::moreViewPhotoAction(IMChatBarMoreView *)
{
    pickerWillShow();
    QPointer<ChatViewController> guard(this);
    ImagePicker::pick(this, ImagePicker::Source::PhotoLibrary, [guard](const QImage &image) {
        if (!guard) {
            // The setting outlives the screen, so it is cleared here too; otherwise the program
            // would go on believing that a picker is open.
            UserDefaults::standard().setValue(QStringLiteral("isShowPicker"), false);
            return;
        }
        guard->sendImageMessage(image);
        guard->pickerDidHide();
    });
    // If the pick has already delivered its picture, pickerDidHide has run and this does nothing.
    // If it returned empty-handed with no dialog visible, this ends the showing.
    pickerReturned();
}

void ChatViewController::moreViewTakePicAction(IMChatBarMoreView *)
{
    pickerWillShow();
    QPointer<ChatViewController> guard(this);
    ChatMoviePicker::pick(this, [guard](const ChatMoviePicker::Picked &picked) {
        if (!guard) {
            UserDefaults::standard().setValue(QStringLiteral("isShowPicker"), false);
            return;
        }
        UserDefaults::standard().setValue(QStringLiteral("isShowPicker"), false);
        // A film takes precedence over a picture; a result with neither sends nothing but still
        // closes the showing below.
        if (!picked.moviePath.isEmpty())
            guard->pickedMovie(picked.moviePath);
        else if (!picked.image.isNull())
            guard->sendImageMessage(picked.image);
        guard->pickerDidHide();
    });
    pickerReturned();
}

// Marks the picker as open in the shared setting, in m_pickerShown and in the screen's visibility.
// Each call needs one pickerDidHide to undo all three, so it comes before the pick itself.
void ChatViewController::pickerWillShow()
{
    UserDefaults::standard().setValue(QStringLiteral("isShowPicker"), true);
    m_chatToolBar->endEditing(true);
    m_pickerShown = true;
    setIsInvisible(true);
}

void ChatViewController::pickerDidHide()
{
    if (!m_pickerShown)
        return;
    m_pickerShown = false;
    UserDefaults::standard().setValue(QStringLiteral("isShowPicker"), false);
    setIsInvisible(false);
}

bool ChatViewController::isPickerOnScreen() const
{
    // Looks for visible file dialogs among this screen's children, so a dialog with another parent
    // goes unnoticed. One that is closed but not yet deleted does not count.
    const QList<QFileDialog *> dialogs = findChildren<QFileDialog *>();
    return std::any_of(dialogs.begin(), dialogs.end(), [](QFileDialog *dialog) { return dialog->isVisible(); });
}

// The pickers report nothing when the user cancels: one that has returned without a picture
// and shows nothing any more was cancelled.
void ChatViewController::pickerReturned()
{
    if (m_pickerShown && !isPickerOnScreen())
        pickerDidHide();
}

void ChatViewController::pickedMovie(const QString &path)
{
    const QString mp4 = ChatMoviePicker::convert2Mp4(path);
    // An empty path means the conversion failed, so nothing is sent.
    if (mp4.isEmpty()) {
        showHint(StringTable::text(QStringLiteral("message.videoFail")));
        return;
    }
    // The first frame travels as the thumbnail; without one the IM layer draws a frame.
    const MovieFirstFrame::Info info = MovieFirstFrame::read(mp4);
    ImMessageBody video = ImMessageBody::videoBody(mp4, QStringLiteral("video.mp4"), info.duration);
    // The frame is written to a file of its own in the voice folder, because the body takes a path
    // and not an image. That file is temporary and is removed after sending.
    const QString frame = MovieFirstFrame::saveFrame(info.frame, IMCDDeviceManager::sharedInstance().voiceFolder());
    video.thumbnailLocalPath = frame;
    sendVideoMessage(video);
    // Sending keeps a copy of its own.
    if (!frame.isEmpty())
        QFile::remove(frame);
}

void ChatViewController::moreViewLocationAction(IMChatBarMoreView *)
{
    m_chatToolBar->endEditing(true);
    // This screen hands itself over as the delegate, and the chosen place comes back through
    // sendLocationLatitude.
    ScreenRegistry::push(this, QStringLiteral("LocationViewController"),
                         {{QStringLiteral("delegate"), ScreenRegistry::object(this)}});
}

void ChatViewController::moreViewAudioCallAction(IMChatBarMoreView *)
{
    m_chatToolBar->endEditing(true);
    // The call is not set up here: a notification names the partner and whoever observes it acts.
    // Type 0 is the audio call, 1 the video call.
    NotificationCenter::defaultCenter().post(QStringLiteral("callOutWithChatter"),
                                             QVariantMap{{QStringLiteral("chatter"), m_chatter}, {QStringLiteral("type"), 0}});
}

void ChatViewController::moreViewVideoCallAction(IMChatBarMoreView *)
{
    m_chatToolBar->endEditing(true);
    NotificationCenter::defaultCenter().post(QStringLiteral("callOutWithChatter"),
                                             QVariantMap{{QStringLiteral("chatter"), m_chatter}, {QStringLiteral("type"), 1}});
}

// ---- recording

void ChatViewController::didStartRecordingVoiceAction(QWidget *recordView)
{
    // Without a microphone nothing starts and no overlay appears, unless the environment variable
    // is set, in which case recording goes ahead regardless.
    if (!IMCDDeviceManager::sharedInstance().emCheckMicrophoneAvailability() && !qEnvironmentVariableIsSet("EXH_VOICE_STANDIN"))
        return;
    if (auto *overlay = dynamic_cast<IMRecordView *>(recordView)) {
        // The meter function captures nothing of this screen, so the overlay can go on calling it
        // whatever happens to the chat.
        overlay->setMeter([] { return IMCDDeviceManager::sharedInstance().emPeekRecorderVoiceMeter(); });
    }
    recordView->setParent(this);
    recordView->move((width() - recordView->width()) / 2, (height() - recordView->height()) / 2);
    // setParent() hides a widget, so it has to be shown again, and raised above the list and
    // toolbar.
    recordView->show();
    recordView->raise();
    // Seconds plus a random number from 0 to 99999, joined without padding: 1700000000 and 42 give
    // 170000000042. The random part keeps two recordings begun in the same second apart.
    const QString name = QStringLiteral("%1%2").arg(QDateTime::currentSecsSinceEpoch()).arg(QRandomGenerator::global()->bounded(100000));
    IMCDDeviceManager::sharedInstance().asyncStartRecordingWithFileName(name, [](DeviceResult error) {
        if (error)
            qCInfo(lcChat) << StringTable::text(QStringLiteral("message.startRecordFail"));
    });
}

void ChatViewController::didCancelRecordingVoiceAction(QWidget *)
{
    IMCDDeviceManager::sharedInstance().cancelCurrentRecording();
}

void ChatViewController::didFinishRecoingVoiceAction(QWidget *)
{
    QPointer<ChatViewController> guard(this);
    IMCDDeviceManager::sharedInstance().asyncStopRecordingWithCompletion(
        [guard](const QString &amrPath, qint64 duration, DeviceResult error) {
            if (!guard)
                return;
            // An error and an empty path are treated alike: the user sees the "too short" hint and
            // nothing is sent.
            if (error || amrPath.isEmpty()) {
                guard->showHudInView(guard, StringTable::text(QStringLiteral("media.timeShort")));
                // Disabled for the pause, so that the next attempt cannot begin under the hint.
                // The timer below is what enables the button again.
                guard->m_chatToolBar->recordButton()->setEnabled(false);
                Timers::after(guard, kRecordButtonPauseMs, [guard] {
                    // The screen may close during the pause, so the guard is tested a second time
                    // before its widgets are used.
                    if (!guard)
                        return;
                    guard->hideHud();
                    guard->m_chatToolBar->recordButton()->setEnabled(true);
                });
                return;
            }
            guard->sendAudioMessage(ImMessageBody::voiceBody(amrPath, QStringLiteral("audio"), int(duration)));
        });
}
