/*
 * Runs one chat screen for a single chat, a group or a chat room: it loads pages of messages,
 * turns them into table rows, sends what the user enters and follows the chat manager's reports.
 * Messages and rows are two lists matched by message id; rows also hold time captions, so a row
 * number is no position in the message list. A change that must survive a rebuild of the rows has
 * to reach the message list too. Read receipts depend on visibility, and becoming visible
 * acknowledges what was loaded while hidden.
 */
#include "chat/ChatViewController.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QTimer>

#include "baas/UserProfileManager.h"
#include "chat/BubbleLongPress.h"
#include "chat/ChatListRows.h"
#include "chat/ChatPartnerNames.h"
#include "chat/ChatReadAcks.h"
#include "chat/ChatSendHelper.h"
#include "chat/IMChatTimeCell.h"
#include "chat/IMChatViewCell.h"
#include "chat/MessageModelManager.h"
#include "chat/MiniUserCache.h"
#include "chat/SenderProfiles.h"
#include "core/model/TableRecords.h"
#include "core/net/LoginUser.h"
#include "core/net/SessionKeys.h"
#include "core/store/KIVUserInfoUtilBsn.h"
#include "core/store/TableStore.h"
#include "core/util/AppConfig.h"
#include "core/util/Clock.h"
#include "core/util/RelativeUrl.h"
#include "im/ImCallManager.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/StringTable.h"

Q_LOGGING_CATEGORY(lcChat, "exh.chat")

namespace {
constexpr int kTimeRowHeight = 40;

QUrl avatarAddress(const QString &path)
{
    const QString address = RelativeUrl::resolve(AppConfig::baseUrl(), path);
    return address.isEmpty() ? QUrl() : QUrl(address);
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}
} // namespace

ChatViewController::ChatViewController(const QString &chatter, ImConversationType conversationType, QWidget *parent)
    : ViewController(parent)
    , m_chatter(chatter)
    , m_conversationType(conversationType)
    , m_formatter(std::make_unique<ChatRowFormatter>(Clock::system()))
    , m_senders(std::make_unique<MiniUserCache>(TableStore::shared()))
{
    // The formatter belongs to this screen, so the captured pointer cannot outlive it.
    m_formatter->setDecorate([this](MessageModel &model) { decorate(model); });
    chat().conversation(m_chatter, m_conversationType);
    chat().markAllMessagesAsRead(m_chatter);
}

ChatViewController::~ChatViewController()
{
    // The child views are destroyed only in the base class destructor, when this class's members
    // are already gone. Detaching them first keeps them from calling back into a half-destroyed
    // screen.
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
    if (m_chatToolBar)
        m_chatToolBar->setDelegate(nullptr);
    stopAudioPlaying();
    NotificationCenter::defaultCenter().removeObserver(this);
    // Set in viewDidLoad(), so a screen that was never loaded has no listener to remove.
    if (m_listening) {
        chat().removeListener(this);
        ImClient::shared().callManager().removeListener(this);
    }
    // The callback may run after the screen is gone, so it captures the manager and a copy of the
    // room id instead of this. A user who was kicked out is no longer in the room and has nothing
    // to leave.
    if (m_conversationType == ImConversationType::ChatRoom && !m_isKicked) {
        ImChatManager *manager = &chat();
        const QString room = m_chatter;
        manager->leaveChatroom(room, [manager, room](const ImChatroom &, const ImError &) {
            manager->removeConversation(room, true, true);
        });
    }
}

ImChatManager &ChatViewController::chat() const
{
    return ImClient::shared().chatManager();
}

QString ChatViewController::loginUsername() const
{
    return chat().loginInfo().value(QStringLiteral("username")).toString();
}

void ChatViewController::viewDidLoad()
{
    // Back in front, the rows are rebuilt and messages that arrived in the background can get
    // their receipts. With this as context, Qt drops the connection when the screen is destroyed.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            reloadData();
    });
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(248, 248, 248));
    setPalette(palette);

    // Removed before being added, so that loading again does not register the screen twice.
    chat().removeListener(this);
    chat().addListener(this);
    ImClient::shared().callManager().removeListener(this);
    ImClient::shared().callManager().addListener(this);
    m_listening = true;

    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("RemoveAllMessages"), [this](const Notification &n) {
        if (isChatGroup() && n.object.toString() == m_chatter) {
            clearMessages();
            showHint(StringTable::text(QStringLiteral("message.noMessage")));
        }
    });
    center.addObserver(this, QStringLiteral("ExitGroup"), [this](const Notification &) { exitGroup(); });
    center.addObserver(this, QStringLiteral("insertCallMessage"),
                       [this](const Notification &n) { insertCallMessage(n.object); });
    m_isScrollToBottom = true;

    BarButtonItem right;
    if (isChatGroup()) {
        right.image = Resources::image(QStringLiteral("group_detail"));
        right.action = [this] { showRoomContact(); };
    } else {
        right.image = Resources::image(QStringLiteral("delete"));
        right.action = [this] { removeAllMessages(true); };
    }
    setRightBarButtonItem(right);

    const int toolbarHeight = int(IMMessageToolBar::defaultHeight());
    m_tableView = new TableView(TableView::Style::Plain, this);
    m_tableView->setBackgroundColor(QColor(248, 248, 248));
    m_tableView->setSeparatorsHidden(true);
    m_tableView->setAllowsSelection(false);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->addRefreshHeader([this] { pullToLoadOlder(); });
    m_tableView->viewport()->installEventFilter(this);
    // The press is given in viewport coordinates and the rows lie in content coordinates, so the
    // scroll offset is added: a press at 30 in a list scrolled by 200 looks for the row at 230.
    m_longPress = new BubbleLongPress(
        m_tableView->viewport(),
        [this](const QPoint &at) -> std::optional<int> {
            if (const auto index = m_tableView->indexPathForRowAt(at + QPoint(0, m_tableView->contentOffset())))
                return index->row;
            return std::nullopt;
        },
        [this](int row) { handleLongPress(row); });
    m_tableView->setGeometry(0, 0, width(), height() - toolbarHeight);

    m_chatToolBar = new IMMessageToolBar(QRect(0, height() - toolbarHeight, width(), toolbarHeight), this);
    m_chatToolBar->setDelegate(this);
    m_moreView = new IMChatBarMoreView(QRect(0, IMMessageToolBar::kRowHeight, width(), 80),
                                       isChatGroup() ? IMChatBarMoreView::GroupChat : IMChatBarMoreView::SingleChat);
    m_moreView->setAutoFillBackground(true);
    m_moreView->setStyleSheet(QStringLiteral("background: rgb(240,242,247);"));
    m_moreView->setDelegate(this);
    m_chatToolBar->setMoreView(m_moreView);

    // One millisecond past now, so that a limit which excludes its own value still lets in a
    // message stamped at this moment. The table exists by now and shows the page at once.
    loadMoreMessagesFrom(nowMs() + 1, kPageSize, false);

    // One handler serves both notifications: a map as the object makes the screen count as
    // invisible, any other object as visible again, which also sends the receipts held back
    // meanwhile.
    auto callHandler = [this](const Notification &n) { setIsInvisible(n.object.typeId() == QMetaType::QVariantMap); };
    center.addObserver(this, QStringLiteral("callOutWithChatter"), callHandler);
    center.addObserver(this, QStringLiteral("callControllerClose"), callHandler);

    if (m_conversationType == ImConversationType::ChatRoom)
        joinChatroom();
    // Runs before the naming below, so the row is stored with the title the screen was opened
    // with.
    if (m_operationFlag == 1)
        recordPartner();
    namePartnerWhenKnown();
    reloadData();
}

// Gives a single chat that has no title, or only the bare id as its title, the partner's name:
// from the local row if it has one, otherwise from a back-end request. missingPartners() serves
// here as a test of the partner's kind, so groups, robots, the customer service and ids that are
// no number end the method early.
void ChatViewController::namePartnerWhenKnown()
{
    ImConversation conversation;
    conversation.chatter = m_chatter;
    conversation.type = m_conversationType;
    if ((!title().isEmpty() && title() != m_chatter) || ChatPartnerNames::missingPartners({conversation}, MiniUsers()).isEmpty())
        return;
    auto takeName = [this] {
        if (const auto user = m_senders->row(m_chatter); user && !user->name.isEmpty()) {
            setTitle(user->name);
            return true;
        }
        return false;
    };
    if (takeName())
        return;
    // Registered before the request, so its answer cannot be missed. The observer stays through
    // notifications about other ids and removes itself once the name is taken.
    NotificationCenter::defaultCenter().addObserver(
        this, ChatPartnerNames::storedNotification(), [this, takeName](const Notification &n) {
            if (n.object.toList().contains(QVariant(m_chatter.toInt())) && takeName())
                NotificationCenter::defaultCenter().removeObserver(this, ChatPartnerNames::storedNotification());
        });
    // The result can be ignored: if the id is already pending from another caller, that request's
    // notification reaches the observer as well.
    ChatPartnerNames::shared().fetch({m_chatter.toInt()});
}

void ChatViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    // A resize can come before viewDidLoad() has built the views. The table is created before the
    // bar, so testing the bar covers both.
    if (!m_chatToolBar)
        return;
    // The bar keeps its present height, which may differ from the default, and the table takes the
    // rest.
    const int barHeight = m_chatToolBar->height();
    m_chatToolBar->setGeometry(0, height() - barHeight, width(), barHeight);
    m_tableView->setGeometry(0, 0, width(), height() - barHeight);
}

void ChatViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    UserDefaults::standard().setValue(QStringLiteral("isShowPicker"), false);
    // A false flag holds the scroll position for one appearance only; the next one goes to the
    // bottom again.
    if (m_isScrollToBottom)
        scrollToBottom();
    else
        m_isScrollToBottom = true;
    setIsInvisible(false);
}

void ChatViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    // What was on screen is marked as read before the screen turns invisible; from then on
    // incoming messages get no receipt from it.
    markAllMessagesAsRead();
    setIsInvisible(true);
}

bool ChatViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (m_tableView && watched == m_tableView->viewport()) {
        // While the flag is set, a new viewport size moves the list back to its newest row. A
        // press or a turn of the wheel clears it, and from then on the user's position is kept.
        if (event->type() == QEvent::Resize && m_stickToBottom)
            showNewestRow();
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel)
            m_stickToBottom = false;
        if (event->type() == QEvent::MouseButtonPress)
            m_chatToolBar->endEditing(true);
        if (event->type() == QEvent::ContextMenu) {
            // A context menu request, such as a right click, is treated like a long press on the
            // row under it, with the same shift by the scroll offset. The event ends here even
            // when no row was hit.
            const QPoint at = static_cast<QContextMenuEvent *>(event)->pos() + QPoint(0, m_tableView->contentOffset());
            if (const auto index = m_tableView->indexPathForRowAt(at))
                handleLongPress(index->row);
            return true;
        }
    }
    return ViewController::eventFilter(watched, event);
}

void ChatViewController::scrollToBottom()
{
    if (!m_tableView)
        return;
    // The list's size is often not final yet: a screen that is about to show, or one under
    // another screen, gets its size when it is shown. The list stays at its newest row through
    // every later resize until the user scrolls it, and once more after pending layout.
    m_stickToBottom = true;
    showNewestRow();
    // The flag is tested again because the user may have scrolled before the timer fires, and the
    // call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (m_stickToBottom)
            showNewestRow();
    });
}

void ChatViewController::showNewestRow()
{
    const int visible = m_tableView->viewport()->height();
    // Content of 900 in a viewport of 600 is scrolled to 300. Content that fits is left alone,
    // since the difference would be zero or negative.
    if (m_tableView->contentHeight() > visible)
        m_tableView->setContentOffset(m_tableView->contentHeight() - visible);
}

// ---- names and avatars

void ChatViewController::decorate(MessageModel &model) const
{
    // The bare user name is the fallback; it stays when it is no number or when no better name is
    // found.
    model.nickName = model.username;
    bool ok = false;
    const qint64 id = model.username.toLongLong(&ok);
    if (ok && LoginUser::isLoginUser(id)) {
        const UserDefaults &defaults = UserDefaults::standard();
        // The login's own name and picture come from the user defaults, not from the user table,
        // and a missing key leaves the model's value untouched.
        if (defaults.contains(SessionKeys::kLoginUserAvatar))
            model.headImageURL = avatarAddress(defaults.stringForKey(SessionKeys::kLoginUserAvatar));
        if (defaults.contains(SessionKeys::kLoginUserRealName))
            model.nickName = defaults.stringForKey(SessionKeys::kLoginUserRealName);
        return;
    }
    if (!ok)
        return;
    if (const auto user = KIVUserInfoUtilBsn::sharedUserInfoUtilBsn().getUserInfoFromLocalDataBaseById(int(id))) {
        if (!user->avatar.isEmpty())
            model.headImageURL = avatarAddress(user->avatar);
        if (!user->name.isEmpty())
            model.nickName = user->name;
    }
}

// ---- the list

void ChatViewController::loadMoreMessagesFrom(qint64 timestampMs, int count, bool append)
{
    // With append the page goes in front of the loaded messages, otherwise it replaces them. An
    // empty page leaves everything as it was.
    const QList<ImMessage> page = chat().loadMessages(m_chatter, timestampMs, count);
    if (page.isEmpty())
        return;
    const QList<ChatRow> rows = m_formatter->formatMessages(page);
    int topRow = 0;
    if (append) {
        // Formatting the older page left the formatter at a caption of that page. It is moved to
        // the newest loaded message, so that the next arrival is measured from there.
        if (!m_messages.isEmpty())
            m_formatter->setTagDate(QDateTime::fromMSecsSinceEpoch(m_messages.last().timestamp));
        m_messages = page + m_messages;
        // The number of added rows less one is the last row of the older page: after 25 new rows
        // the list is placed at row 24, next to where the user was reading.
        topRow = ChatRows::prependOlder(m_dataSource, rows) - 1;
    } else {
        m_messages = page;
        m_dataSource = rows;
        topRow = int(m_dataSource.size()) - 1;
    }
    if (m_tableView) {
        m_tableView->reloadData();
        if (append) {
            // Otherwise the next resize of the viewport would pull the list away from the older
            // page to the newest row.
            m_stickToBottom = false;
            m_tableView->setContentOffset(m_tableView->rectForRow({0, qMax(0, topRow)}).top());
        }
        else
            scrollToBottom();
    }
    for (const ImMessage &message : page)
        downloadMessageAttachments(message);
    // Passing false for read leaves out pictures, videos and voices, which are due only once
    // opened.
    QList<ImMessage> acks;
    for (const ImMessage &message : page) {
        if (shouldAckMessage(message, false))
            acks << message;
    }
    sendHasReadResponseForMessages(acks);
}

void ChatViewController::pullToLoadOlder()
{
    // Without this the older page would be measured against a caption further down, and its first
    // message might get none.
    m_formatter->clearTagDate();
    if (!m_messages.isEmpty())
        loadMoreMessagesFrom(m_messages.first().timestamp, kPageSize, true);
    // Also reached when there was nothing to load, so that the header does not go on refreshing.
    m_tableView->endRefreshing();
}

void ChatViewController::addMessage(const ImMessage &message)
{
    m_messages << message;
    // Formatting goes on from the last caption, so one message can add two rows, its caption and
    // itself.
    m_dataSource += m_formatter->formatMessage(message);
    if (m_tableView) {
        m_tableView->reloadData();
        scrollToBottom();
    }
}

void ChatViewController::replaceRows(const QList<ChatRow> &rows)
{
    m_dataSource = rows;
    if (m_tableView)
        m_tableView->reloadData();
}

void ChatViewController::reloadData()
{
    // The rows are made anew from the first message on, which needs a caption of its own whatever
    // the last pass ended with.
    m_formatter->clearTagDate();
    replaceRows(m_formatter->formatMessages(m_messages));
    // A hidden screen only rebuilds its rows; its receipts follow when setIsInvisible(false) is
    // called.
    if (!m_isInvisible) {
        for (const ImMessage &message : m_messages)
            downloadMessageAttachments(message);
        ackAndMarkLoaded();
    }
}

void ChatViewController::reloadTableViewDataWithMessage(const ImMessage &message)
{
    if (message.conversationChatter != m_chatter)
        return;
    // A message that has no row here is ignored, so late reports about deleted messages do no more
    // than this search.
    const int row = ChatRows::indexOfMessage(m_dataSource, message.messageId);
    if (row < 0)
        return;
    MessageModel model = MessageModelManager::modelWithMessage(message);
    decorate(model);
    // A profile overrides what decorate() found, field by field: an empty nickname keeps the
    // earlier name, and only an http or https address replaces the picture.
    if (const auto profile = UserProfileManager::sharedInstance().getUserProfileByUsername(model.username)) {
        const QUrl image(profile->imageUrl);
        if (!profile->imageUrl.isEmpty() && (image.scheme() == QLatin1String("http") || image.scheme() == QLatin1String("https")))
            model.headImageURL = image;
        if (!profile->nickname.isEmpty())
            model.nickName = profile->nickname;
    }
    m_dataSource[row] = ChatRow::messageRow(model);
    // The message list needs the new state too, or the next reloadData() would rebuild the row
    // from the old one.
    for (ImMessage &kept : m_messages) {
        if (kept.messageId == message.messageId)
            kept = message;
    }
    if (m_tableView)
        m_tableView->reloadData();
}

void ChatViewController::downloadMessageAttachments(const ImMessage &message)
{
    if (message.bodies.isEmpty())
        return;
    const ImMessageBody &body = message.bodies.first();
    // Only failed or waiting downloads are started, so repeated passes over the same messages do
    // not fetch what is finished or under way.
    auto missing = [](ImDownloadStatus status) {
        return status == ImDownloadStatus::Failed || status == ImDownloadStatus::Pending;
    };
    switch (body.type) {
    case ImBodyType::Image:
        if (missing(body.thumbnailDownloadStatus))
            fetchThumbnail(message);
        if (missing(body.downloadStatus))
            chat().fetchMessageAttachment(message);
        break;
    // Only the thumbnail is fetched for a video. A picture gets its full file as well, and a voice
    // has just its file.
    case ImBodyType::Video:
        if (missing(body.thumbnailDownloadStatus))
            fetchThumbnail(message);
        break;
    case ImBodyType::Voice:
        if (missing(body.downloadStatus))
            chat().fetchMessageAttachment(message);
        break;
    default:
        break;
    }
}

void ChatViewController::fetchThumbnail(const ImMessage &message)
{
    // The answer can come after the screen was closed; the guarded pointer is null by then and the
    // result is dropped.
    QPointer<ChatViewController> guard(this);
    chat().fetchMessageThumbnail(message, [guard](const ImMessage &fetched, const ImError &error) {
        if (!guard)
            return;
        if (error)
            guard->showHint(StringTable::text(QStringLiteral("message.thumImageFail")));
        else
            guard->reloadTableViewDataWithMessage(fetched);
    });
}

bool ChatViewController::shouldAckMessage(const ImMessage &message, bool read) const
{
    return ChatReadAcks::shouldAckMessage(
        message, read, {loginUsername(), ImClient::shared().isInBackground(), m_isInvisible});
}

bool ChatViewController::shouldMarkMessageAsRead() const
{
    return ChatReadAcks::shouldMarkMessageAsRead({loginUsername(), ImClient::shared().isInBackground(), m_isInvisible});
}

void ChatViewController::sendHasReadResponseForMessages(const QList<ImMessage> &messages)
{
    for (const ImMessage &message : messages) {
        chat().sendReadAck(message);
        // The messages passed in are copies, so the kept ones are flagged here. That makes
        // shouldAckMessage() refuse them from now on and prevents a second receipt at the next
        // pass.
        for (ImMessage &kept : m_messages) {
            if (kept.messageId == message.messageId)
                kept.isReadAcked = true;
        }
    }
}

void ChatViewController::markAllMessagesAsRead()
{
    chat().markAllMessagesAsRead(m_chatter);
}

void ChatViewController::ackAndMarkLoaded()
{
    // Collected first, because sending the receipts changes entries of the list walked here.
    QList<ImMessage> acks;
    for (const ImMessage &message : m_messages) {
        if (shouldAckMessage(message, false))
            acks << message;
    }
    sendHasReadResponseForMessages(acks);
    markAllMessagesAsRead();
}

void ChatViewController::setIsInvisible(bool invisible)
{
    m_isInvisible = invisible;
    if (!invisible)
        ackAndMarkLoaded();
}

void ChatViewController::hideImagePicker()
{
    // The pickers are file dialogs over the screen; closing one picks nothing.
    for (QFileDialog *dialog : findChildren<QFileDialog *>()) {
        if (dialog->isVisible())
            dialog->reject();
    }
    m_pickerShown = true;
    pickerDidHide();
}

// ---- cells

TableViewCell *ChatViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    const ChatRow &row = m_dataSource.at(indexPath.row);
    if (row.isTime()) {
        // The cast relies on the identifier: only time cells are created under this name.
        auto *cell = static_cast<IMChatTimeCell *>(table->dequeueReusableCell(QStringLiteral("MessageCellTime")));
        if (!cell)
            cell = new IMChatTimeCell;
        cell->textLabel()->setText(row.time);
        return cell;
    }
    // Works on a copy, so names and pictures looked up for display do not change the stored row.
    MessageModel model = *row.model;
    // Names the messages brought along (the mini-user table) win; looked up by id.
    if (const auto user = m_senders->row(model.username)) {
        model.nickName = user->name;
        model.headImageURL = avatarAddress(user->avatar);
    }
    // Checked after the lookup above, so the service's fixed name wins over a stored row. Its
    // address is emptied because the picture comes from the resources.
    const bool service = model.username == ChatListRows::customerService();
    if (service) {
        model.nickName = ChatListRows::customerServiceName();
        model.headImageURL = QUrl();
    }
    // The identifier is taken from the model, so a reused cell is one that was made for the same
    // kind of message.
    const QString identifier = IMChatViewCell::cellIdentifierForMessageModel(model);
    auto *cell = static_cast<IMChatViewCell *>(table->dequeueReusableCell(identifier));
    if (!cell)
        cell = newMessageCell(model, identifier);
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setMessageModel(model);
    // Set after the model, so that applying the model does not replace the icon.
    if (service)
        cell->headImageView()->setImage(Resources::image(QStringLiteral("icon_online_service")));
    return cell;
}

double ChatViewController::heightForRow(TableView *, const IndexPath &indexPath)
{
    const ChatRow &row = m_dataSource.at(indexPath.row);
    return row.isTime() ? kTimeRowHeight : IMChatViewCell::tableViewHeightForRow(*row.model);
}

// ---- sending

QVariantMap ChatViewController::outgoingExt() const
{
    return ChatSendHelper::senderExt();
}

IMChatViewCell *ChatViewController::newMessageCell(const MessageModel &model, const QString &identifier) const
{
    return new IMChatViewCell(model, identifier);
}

void ChatViewController::sendTextMessage(const QString &text)
{
    addMessage(ChatSendHelper::sendTextMessageWithString(text, m_chatter, messageType(), false,
                                                         outgoingExt()));
}

void ChatViewController::sendImageMessage(const QImage &image)
{
    const ImMessage message =
        ChatSendHelper::sendImageMessageWithImage(image, m_chatter, messageType(), false, outgoingExt());
    // The helper returns a message without an id when the picture could not be written; such a
    // message gets no row.
    if (!message.messageId.isEmpty())
        addMessage(message);
}

void ChatViewController::sendAudioMessage(const ImMessageBody &voice)
{
    addMessage(ChatSendHelper::sendVoice(voice, m_chatter, messageType(), false, outgoingExt()));
}

void ChatViewController::sendVideoMessage(const ImMessageBody &video)
{
    addMessage(ChatSendHelper::sendVideo(video, m_chatter, messageType(), false, outgoingExt()));
}

void ChatViewController::sendLocationLatitude(double latitude, double longitude, const QString &address)
{
    addMessage(ChatSendHelper::sendLocationLatitude(latitude, longitude, address, m_chatter, messageType(), false,
                                                    outgoingExt()));
}

void ChatViewController::didSendText(const QString &text)
{
    if (!text.isEmpty())
        sendTextMessage(text);
}

// ---- reports of the chat manager

void ChatViewController::willSendMessage(ImMessage &message)
{
    // Sets the current login's details just before the message goes out and keeps the other
    // entries.
    message.ext = ChatSendHelper::withSenderInfo(message.ext);
}

void ChatViewController::didSendMessage(const ImMessage &message, const ImError &)
{
    // Reports cover other conversations too; their messages have no row here and end at this test.
    // A row that is found is a message row, so its model is set.
    const int row = ChatRows::indexOfMessage(m_dataSource, message.messageId);
    if (row < 0)
        return;
    m_dataSource[row].model->message.deliveryState = message.deliveryState;
    // Kept in the message list as well, so the delivery state survives a rebuild of the rows.
    for (ImMessage &kept : m_messages) {
        if (kept.messageId == message.messageId)
            kept.deliveryState = message.deliveryState;
    }
    m_tableView->reloadData();
}

void ChatViewController::didReceiveHasReadResponse(const QString &messageId, const QString &)
{
    const int row = ChatRows::indexOfMessage(m_dataSource, messageId);
    if (row < 0)
        return;
    m_dataSource[row].model->message.isReadAcked = true;
    m_tableView->reloadData();
}

void ChatViewController::didMessageAttachmentsStatusChanged(const ImMessage &message, const ImError &error)
{
    if (error || message.bodies.isEmpty())
        return;
    const ImMessageBody &body = message.bodies.first();
    // Only changes that alter the bubble reload the row: the thumbnail of a picture or video, or
    // the file of a voice. The end of a picture's full download alone is no reason.
    const bool thumbReady = (body.type == ImBodyType::Image || body.type == ImBodyType::Video)
        && body.thumbnailDownloadStatus == ImDownloadStatus::Succeeded;
    const bool voiceReady = body.type == ImBodyType::Voice && body.downloadStatus == ImDownloadStatus::Succeeded;
    if (thumbReady || voiceReady)
        reloadTableViewDataWithMessage(message);
}

void ChatViewController::didFailToSendMessage(const QString &messageId, const QString &chatter, const ImError &error)
{
    if (!error || chatter != m_chatter)
        return;
    const int row = ChatRows::indexOfMessage(m_dataSource, messageId);
    if (row >= 0) {
        ImMessage message = m_dataSource.at(row).model->message;
        message.deliveryState = ImDeliveryState::Failed;
        m_dataSource[row] = ChatRow::messageRow(MessageModelManager::modelWithMessage(message));
        m_tableView->reloadData();
    }
    // Code 1014 gets its own hint, even when the message has no row.
    if (error.code == 1014)
        showHint(StringTable::text(QStringLiteral("message.forbiddenWords")), hintOffset());
}

void ChatViewController::didReceiveMessage(const ImMessage &message)
{
    // Comes before the test of the conversation, so attachments of messages for other chats are
    // fetched too.
    chat().fetchMessageAttachment(message);
    if (message.conversationChatter != m_chatter)
        return;
    // Stored before the row is added, so that the new cell can already find the sender's name and
    // picture.
    SenderProfiles::storeFromMessage(message, TableStore::shared());
    addMessage(message);
    for (const ImMessage &kept : m_messages)
        downloadMessageAttachments(kept);
    // Follows addMessage(), because the flag for a sent receipt is set on the copy in the message
    // list.
    if (shouldAckMessage(message, false))
        sendHasReadResponseForMessages({message});
    if (shouldMarkMessageAsRead())
        chat().markMessageAsRead(m_chatter, message.messageId);
}

void ChatViewController::didReceiveOfflineMessages(const QList<ImMessage> &offline)
{
    if (offline.isEmpty())
        return;
    if (shouldMarkMessageAsRead())
        markAllMessagesAsRead();
    m_formatter->clearTagDate();
    // Loads the newest messages again in place of the old list, with room for both: 20 loaded and
    // 5 offline messages ask for 25.
    loadMoreMessagesFrom(nowMs() + 1, int(m_messages.size() + offline.size()), false);
}

double ChatViewController::hintOffset() const
{
    // Moves hints up as the bar grows: a bar of 50 gives 0 and one of 130 gives -80. Before the
    // bar exists its default height is used.
    return 50 - (m_chatToolBar ? m_chatToolBar->height() : IMMessageToolBar::defaultHeight());
}

// ---- groups and chat rooms

void ChatViewController::joinChatroom()
{
    showHudInView(this, StringTable::text(QStringLiteral("chatroom.joining")));
    QPointer<ChatViewController> guard(this);
    ImChatManager *manager = &chat();
    const QString room = m_chatter;
    manager->joinChatroom(room, [guard, manager, room](const ImChatroom &chatroom, const ImError &error) {
        // Error 1041 is treated like a successful join.
        const bool joined = !error || error.code == 1041;
        // The screen was closed while the join was under way. If the join went through, the user
        // would stay in a room without a screen, so it is left here and its conversation removed.
        if (!guard) {
            if (joined) {
                manager->leaveChatroom(room, [manager, room](const ImChatroom &, const ImError &) {
                    manager->removeConversation(room, true, true);
                });
            }
            return;
        }
        guard->hideHud();
        if (!joined) {
            guard->showHint(StringTable::text(QStringLiteral("chatroom.joinFailed")).arg(room));
            return;
        }
        Q_UNUSED(chatroom);
        guard->recordJoinedChatroom();
    });
}

void ChatViewController::recordJoinedChatroom()
{
    // Each login has its own map from room id to subject. A room that is already in it is not
    // written again, so the subject of the first recorded join stays.
    const QString key = QStringLiteral("OnceJoinedChatrooms_%1").arg(loginUsername());
    UserDefaults &defaults = UserDefaults::standard();
    QVariantMap rooms = defaults.value(key).toMap();
    if (rooms.contains(m_chatter))
        return;
    rooms.insert(m_chatter, chat().chatroom(m_chatter).subject);
    defaults.setValue(key, rooms);
    defaults.synchronize();
}

void ChatViewController::beKickedOutFromChatroom(const ImChatroom &chatroom, ImLeaveReason)
{
    if (chatroom.chatroomId != m_chatter)
        return;
    // Set before the screen is popped, since the destructor reads it to decide whether the room
    // still has to be left.
    m_isKicked = true;
    showHint(StringTable::text(QStringLiteral("chatroom.remove")).arg(m_chatter), hintOffset());
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

void ChatViewController::chatroomOccupantDidJoin(const ImChatroom &chatroom, const QString &username)
{
    showHint(StringTable::text(QStringLiteral("chatroom.join")).arg(username, chatroom.chatroomId), hintOffset());
}

void ChatViewController::chatroomOccupantDidLeave(const ImChatroom &chatroom, const QString &username)
{
    showHint(StringTable::text(QStringLiteral("chatroom.leave")).arg(username, chatroom.chatroomId), hintOffset());
}

void ChatViewController::didLeaveGroup(const ImGroup &group, ImLeaveReason, const ImError &)
{
    if (!isChatGroup() || group.groupId != m_chatter)
        return;
    // Screens lying on top of this one are popped first, because popViewController() takes only
    // the topmost; the second call then removes this screen.
    if (NavigationController *navigation = navigationController()) {
        navigation->popToViewController(this, false);
        navigation->popViewController(false);
    }
}

void ChatViewController::groupDidUpdateInfo(const ImGroup &group, const ImError &error)
{
    // Takes the new subject as title only for this group and only when the update succeeded.
    if (!error && isChatGroup() && group.groupId == m_chatter)
        setTitle(group.subject);
}

void ChatViewController::exitGroup()
{
    if (NavigationController *navigation = navigationController()) {
        navigation->popToViewController(this, false);
        navigation->popViewController(true);
    }
}

// Stores the partner as a contact row named after the title, unless a row with that id exists
// already. An id that is no number is not recorded.
void ChatViewController::recordPartner()
{
    bool ok = false;
    const int id = m_chatter.toInt(&ok);
    if (!ok)
        return;
    TableStore &store = TableStore::shared();
    if (!store.searchWithStatement<User4List>(QStringLiteral("select * from @t where lId = ?"), {id}).isEmpty())
        return;
    User4List row;
    row.lId = id;
    row.name = title();
    store.insert(row);
}
