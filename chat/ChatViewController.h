/*
 * Declares one screen that is data source and delegate of its own list, target of its toolbar,
 * more panel and rows, and listener of the IM client, so these parts meet in this object. Two
 * lists carry the conversation: m_messages holds messages, m_dataSource holds the rows shown, with
 * time rows between them, so a row number is no index into m_messages. Code that removes from one
 * has to remove from the other and then reload the table, as deleteMenuAction and clearMessages
 * do. Row taps arrive through routerEventWithName, while downloads, recording and playback finish
 * later in callbacks.
 */
#pragma once

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QVariantMap>

#include <memory>
#include <optional>

#include "chat/ChatRows.h"
#include "chat/IMChatBarMoreView.h"
#include "chat/IMMessageToolBar.h"
#include "chat/LocationViewDelegate.h"
#include "chat/RouterEvents.h"
#include "im/ImCallListener.h"
#include "im/ImChatListener.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"
#include "shell/ShellScreens.h"

class BubbleLongPress;
class MiniUserCache;
class IMChatViewCell;
class QMenu;
class QImage;
class ImChatManager;

// The chat screen of one conversation (a user, a group or a chat room): time rows and
// message rows above the input toolbar. It sends what the user writes, records or picks,
// plays voices, acknowledges what the user has read and follows the IM client's reports.
class ChatViewController : public ViewController,
                           public ChatScreen,
                           public ImChatListener,
                           public ImCallListener,
                           public TableViewDataSource,
                           public TableViewDelegate,
                           public IMMessageToolBarDelegate,
                           public IMChatBarMoreViewDelegate,
                           public LocationViewDelegate,
                           public RouterResponder
{
public:
    static constexpr int kPageSize = 20;

    ChatViewController(const QString &chatter, ImConversationType conversationType, QWidget *parent = nullptr);
    // Has to be defined where MiniUserCache is a complete type: it is only forward-declared here,
    // and the unique_ptr member cannot delete an incomplete type.
    ~ChatViewController() override;

    // ChatScreen
    QString chatter() const override { return m_chatter; }
    void setIsInvisible(bool invisible) override;
    void hideImagePicker() override;

    ImConversationType conversationType() const { return m_conversationType; }
    // Also true for a chat room, since it only rules out Chat. Code that needs a group proper has
    // to compare conversationType(), as showRoomContact does.
    bool isChatGroup() const { return m_conversationType != ImConversationType::Chat; }
    // Gives the same value as conversationType(); it says nothing about whether a message is text,
    // voice or a picture.
    ImConversationType messageType() const { return m_conversationType; }
    void setOperationFlag(int flag) { m_operationFlag = flag; }
    int operationFlag() const { return m_operationFlag; }
    bool isInvisible() const { return m_isInvisible; }
    bool isPlayingAudio() const { return m_isPlayingAudio; }
    bool isKicked() const { return m_isKicked; }

    // A reference to the live list, not a snapshot: take a copy before calling anything that may
    // add or remove messages while you iterate.
    const QList<ImMessage> &messages() const { return m_messages; }
    const QList<ChatRow> &dataSource() const { return m_dataSource; }
    TableView *tableView() const { return m_tableView; }
    IMMessageToolBar *chatToolBar() const { return m_chatToolBar; }
    IMChatBarMoreView *moreView() const { return m_moreView; }
    // Null until the first long press on a message row, because handleLongPress creates the menu
    // on demand.
    QMenu *menu() const { return m_menu; }
    BubbleLongPress *longPress() const { return m_longPress; }

    // Sending, one kind each; every message carries the sender's "userInfo".
    virtual void sendTextMessage(const QString &text);
    virtual void sendImageMessage(const QImage &image);
    virtual void sendAudioMessage(const ImMessageBody &voice);
    virtual void sendVideoMessage(const ImMessageBody &video);
    // LocationViewDelegate: the location picked on the location screen.
    void sendLocationLatitude(double latitude, double longitude, const QString &address) override;

    // The list.
    void loadMoreMessagesFrom(qint64 timestampMs, int count, bool append);
    void addMessage(const ImMessage &message);
    void reloadData();
    void reloadTableViewDataWithMessage(const ImMessage &message);
    void pullToLoadOlder();
    bool shouldAckMessage(const ImMessage &message, bool read) const;
    bool shouldMarkMessageAsRead() const;

    // Actions.
    void handleLongPress(int row);
    void copyMenuAction();
    void deleteMenuAction();
    void removeAllMessages(bool fromButton);
    void showRoomContact();
    // An index of 0 together with a model means "find the row yourself". An empty model means
    // "start after this row", which is how the search steps over time rows.
    void chatAudioCellBubblePlaySound(std::optional<MessageModel> model, int index);
    void playVideoWithVideoPath(const QString &path);

    // RouterResponder
    bool routerEventWithName(const QString &name, const QVariantMap &userInfo) override;

    // TableViewDataSource / TableViewDelegate
    int numberOfRows(TableView *, int) override { return int(m_dataSource.size()); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override;

    // IMMessageToolBarDelegate
    void didChangeFrameToHeight(double height) override;
    void inputTextViewWillBeginEditing(XHMessageTextView *) override;
    void didSendText(const QString &text) override;
    void didStartRecordingVoiceAction(QWidget *recordView) override;
    void didCancelRecordingVoiceAction(QWidget *) override;
    void didFinishRecoingVoiceAction(QWidget *) override;

    // IMChatBarMoreViewDelegate
    void moreViewTakePicAction(IMChatBarMoreView *) override;
    void moreViewPhotoAction(IMChatBarMoreView *) override;
    void moreViewLocationAction(IMChatBarMoreView *) override;
    void moreViewAudioCallAction(IMChatBarMoreView *) override;
    void moreViewVideoCallAction(IMChatBarMoreView *) override;

    // ImChatListener
    void willSendMessage(ImMessage &message) override;
    void didSendMessage(const ImMessage &message, const ImError &error) override;
    void didFailToSendMessage(const QString &messageId, const QString &chatter, const ImError &error) override;
    void didReceiveMessage(const ImMessage &message) override;
    void didReceiveOfflineMessages(const QList<ImMessage> &messages) override;
    void didReceiveHasReadResponse(const QString &messageId, const QString &from) override;
    void didMessageAttachmentsStatusChanged(const ImMessage &message, const ImError &error) override;
    void beKickedOutFromChatroom(const ImChatroom &chatroom, ImLeaveReason reason) override;
    void chatroomOccupantDidJoin(const ImChatroom &chatroom, const QString &username) override;
    void chatroomOccupantDidLeave(const ImChatroom &chatroom, const QString &username) override;
    void didLeaveGroup(const ImGroup &group, ImLeaveReason reason, const ImError &error) override;
    void groupDidUpdateInfo(const ImGroup &group, const ImError &error) override;
    // ImCallListener
    void callSessionStatusChanged(const ImCallSession &session, ImCallEndReason reason, const ImError &error) override;

protected:
    // The extension of every message this screen sends ("userInfo" of the sender).
    virtual QVariantMap outgoingExt() const;
    // A message row when none can be reused.
    virtual IMChatViewCell *newMessageCell(const MessageModel &model, const QString &identifier) const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ImChatManager &chat() const;
    QString loginUsername() const;
    void decorate(MessageModel &model) const;
    void scrollToBottom();
    void showNewestRow();
    void replaceRows(const QList<ChatRow> &rows);
    void sendHasReadResponseForMessages(const QList<ImMessage> &messages);
    void markAllMessagesAsRead();
    void ackAndMarkLoaded();
    void downloadMessageAttachments(const ImMessage &message);
    void fetchThumbnail(const ImMessage &message);
    void clearMessages();
    void joinChatroom();
    void recordJoinedChatroom();
    void exitGroup();
    void insertCallMessage(const QVariant &object);
    void recordPartner();
    // A single chat titled with the partner's id gets the name once the back end gives it.
    void namePartnerWhenKnown();
    void chatTextPressed(const MessageModel &model);
    void chatAudioCellBubblePressed(const MessageModel &model);
    void chatImageCellBubblePressed(const MessageModel &model);
    void chatVideoCellPressed(const MessageModel &model);
    void chatHeadImagePressed(const MessageModel &model);
    void resend(QWidget *cell);
    void stopAudioPlaying();
    void pickedMovie(const QString &path);
    void pickerWillShow();
    void pickerDidHide();
    void pickerReturned();
    bool isPickerOnScreen() const;
    // Row of the message with the model's id, searched from the end of the list, or -1 if no row
    // has it.
    int lastRowOf(const MessageModel &model) const;
    double hintOffset() const;

    QString m_chatter;
    ImConversationType m_conversationType = ImConversationType::Chat;
    int m_operationFlag = 0;
    bool m_isInvisible = false;
    // Cleared when this screen opens a tapped location, plays a video or gathers pictures for the
    // browser, so these side trips can be told from an ordinary appearance.
    bool m_isScrollToBottom = true;
    // Covers the screen as a whole, whereas isPlaying in a row's model marks one bubble. Starting,
    // finishing and stopping a voice have to update both.
    bool m_isPlayingAudio = false;
    bool m_isKicked = false;
    // Messages only, without time rows. Entries are matched by messageId, not by position in the
    // list on screen.
    QList<ImMessage> m_messages;
    // A row is either a time row or has a model, so test isTime() before dereferencing model. The
    // models are copies: a change to a message here does not reach m_messages by itself.
    QList<ChatRow> m_dataSource;
    // Keeps a tag date between calls, so it has to be reset with clearTagDate() whenever the rows
    // are thrown away.
    std::unique_ptr<ChatRowFormatter> m_formatter;
    // Senders' names and avatars, looked up once per sender until the table changes.
    std::unique_ptr<MiniUserCache> m_senders;
    // Starts as null, which is why methods reached from playback, call reports and clearing test
    // it before reloading.
    TableView *m_tableView = nullptr;
    IMMessageToolBar *m_chatToolBar = nullptr;
    // Whether the list keeps its newest row in sight when its size changes.
    bool m_stickToBottom = false;
    IMChatBarMoreView *m_moreView = nullptr;
    QMenu *m_menu = nullptr;
    BubbleLongPress *m_longPress = nullptr;
    // Carries the pressed row from handleLongPress to the menu action, which runs later; -1 means
    // none. It is a position and the list can change while the menu is open, so the actions check
    // its range again and then reset it.
    int m_longPressRow = -1;
    // True from pickerWillShow to pickerDidHide. Both the result callback and pickerReturned may
    // end a showing, and this flag lets only the first of them do the work.
    bool m_pickerShown = false;
    bool m_listening = false;
};
