/*
 * Builds the snapshot a chat row shows from an IM message. The overload without a manager uses the
 * shared client's; the other copies the message, works out its sender and fills the fields that
 * belong to the kind of the first body, ignoring further bodies. Building is not purely reading: a
 * voice message with an empty extension is also written back through the manager.
 */
#include "chat/MessageModelManager.h"

#include "chat/ConvertToCommonEmoticonsHelper.h"
#include "chat/MessageExtKeys.h"
#include "chat/MessageModel.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"

namespace {

// Outside single chats the member's name comes from groupSenderName, not from.
QString senderOf(const ImMessage &message)
{
    return message.messageType != ImConversationType::Chat ? message.groupSenderName : message.from;
}

// Only addresses on the web become remote pictures; anything else stays unloaded.
QUrl webUrl(const QString &text)
{
    const QUrl url(text);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) ? url
                                                                                                              : QUrl();
}

// Needs model.message to be set already. An empty extension gets an explicit false and is stored;
// a non-empty one without the key just reads as false, with no write.
void readPlayedFlag(MessageModel &model, ImChatManager &manager)
{
    if (model.message.ext.isEmpty()) {
        model.isPlayed = false;
        model.message.ext.insert(MessageExtKeys::isPlayed(), false);
        manager.updateMessageExt(model.message);
        return;
    }
    model.isPlayed = model.message.ext.value(MessageExtKeys::isPlayed()).toBool();
}

} // namespace

MessageModel MessageModelManager::modelWithMessage(const ImMessage &message)
{
    return modelWithMessage(message, ImClient::shared().chatManager());
}

MessageModel MessageModelManager::modelWithMessage(const ImMessage &message, ImChatManager &manager)
{
    MessageModel model;
    const ImMessageBody body = message.bodies.isEmpty() ? ImMessageBody{} : message.bodies.first();
    const QString sender = senderOf(message);
    const QString me = manager.loginInfo().value(QStringLiteral("username")).toString();

    model.isRead = message.isRead;
    model.messageBody = body;
    model.message = message;
    model.type = message.bodies.isEmpty() ? 0 : qint64(body.type);
    // Without the first test, an empty login name would match an empty sender and mark the message
    // as the user's own.
    model.isSender = !me.isEmpty() && me == sender;
    model.isPlaying = false;
    model.messageType = qint64(message.messageType);
    model.username = sender;

    // A message without bodies keeps type 0 and only the common fields set above.
    if (message.bodies.isEmpty())
        return model;
    switch (body.type) {
    case ImBodyType::Text:
        model.content = ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(body.text);
        break;
    case ImBodyType::Image:
        model.size = model.thumbnailSize = QSizeF(body.width, body.height);
        model.localPath = body.localPath;
        model.thumbnailImage = QImage(body.thumbnailLocalPath);
        // Own pictures use the local thumbnail file as the image; received ones get a remote
        // address, left empty unless it is http or https.
        if (model.isSender)
            model.image = QImage(body.thumbnailLocalPath);
        else
            model.imageRemoteURL = webUrl(body.remoteKey);
        break;
    case ImBodyType::Video:
        model.size = model.thumbnailSize = QSizeF(body.width, body.height);
        // For videos localPath is the thumbnail's path; the video's own data stays reachable
        // through messageBody.
        model.localPath = body.thumbnailLocalPath;
        model.thumbnailImage = QImage(body.thumbnailLocalPath);
        model.image = model.thumbnailImage;
        break;
    case ImBodyType::Location:
        model.address = body.address;
        model.latitude = body.latitude;
        model.longitude = body.longitude;
        break;
    case ImBodyType::Voice:
        model.time = body.duration;
        readPlayedFlag(model, manager);
        model.localPath = body.localPath;
        model.remotePath = body.remoteKey;
        break;
    default:
        break;
    }
    return model;
}
