/*
 * Builds outgoing messages and passes them to the shared client's chat manager. The functions for
 * the single kinds only make a body and meet in sendMessage(), which creates the message, sets its
 * encryption flag and returns what the manager gives back. The sender's details travel in the
 * extension and are read from the user defaults at each call, so they follow a change of login.
 */
#include "chat/ChatSendHelper.h"

#include <QDir>
#include <QImage>
#include <QTemporaryFile>

#include "chat/ConvertToCommonEmoticonsHelper.h"
#include "chat/MessageExtKeys.h"
#include "core/net/SessionKeys.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "platform/UserDefaults.h"

QString ChatSendHelper::userInfoText()
{
    const UserDefaults &defaults = UserDefaults::standard();
    // One arg() call with three values fills the markers in a single pass, so a name containing
    // "%3" stays as it is. Id 7, name Li and no avatar give "7|Li|".
    return QStringLiteral("%1|%2|%3")
        .arg(defaults.stringForKey(SessionKeys::kLoginUserId), defaults.stringForKey(SessionKeys::kLoginUserRealName),
             defaults.stringForKey(SessionKeys::kLoginUserAvatar));
}

QVariantMap ChatSendHelper::senderExt()
{
    return {{MessageExtKeys::userInfo(), userInfoText()}};
}

QVariantMap ChatSendHelper::withSenderInfo(QVariantMap ext)
{
    // Replaces a "userInfo" entry that is already there.
    ext.insert(MessageExtKeys::userInfo(), userInfoText());
    return ext;
}

ImMessage ChatSendHelper::sendTextMessageWithString(const QString &text, const QString &to, ImConversationType type,
                                                    bool requireEncryption, const QVariantMap &ext)
{
    const QString coded = ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(text);
    return sendMessage(to, ImMessageBody::textBody(coded), type, requireEncryption, ext);
}

ImMessage ChatSendHelper::sendImageMessageWithImage(const QImage &image, const QString &to, ImConversationType type,
                                                    bool requireEncryption, const QVariantMap &ext)
{
    // The client copies the file into its own store while sending; this one goes after.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/chat-picture-XXXXXX.png"));
    // Tested in this order, so a null picture creates no file. On failure the caller gets a
    // default message with no id, which is how it can tell that nothing was sent.
    if (image.isNull() || !file.open() || !image.save(&file, "PNG"))
        return {};
    // Closing writes out buffered data before the file is read by name. The file is deleted when
    // the object goes out of scope, so the object has to live until sendMessage() has returned.
    file.close();
    const ImMessageBody body =
        ImMessageBody::imageBody(file.fileName(), QStringLiteral("image"), kImageCompressionQuality);
    return sendMessage(to, body, type, requireEncryption, ext);
}

ImMessage ChatSendHelper::sendVoice(const ImMessageBody &voice, const QString &to, ImConversationType type,
                                    bool requireEncryption, const QVariantMap &ext)
{
    return sendMessage(to, voice, type, requireEncryption, ext);
}

ImMessage ChatSendHelper::sendVideo(const ImMessageBody &video, const QString &to, ImConversationType type,
                                    bool requireEncryption, const QVariantMap &ext)
{
    return sendMessage(to, video, type, requireEncryption, ext);
}

ImMessage ChatSendHelper::sendLocationLatitude(double latitude, double longitude, const QString &address,
                                               const QString &to, ImConversationType type, bool requireEncryption,
                                               const QVariantMap &ext)
{
    return sendMessage(to, ImMessageBody::locationBody(latitude, longitude, address), type, requireEncryption, ext);
}

ImMessage ChatSendHelper::sendMessage(const QString &to, const ImMessageBody &body, ImConversationType type,
                                      bool requireEncryption, const QVariantMap &ext)
{
    ImMessage message = ImMessage::make(to, type, body, ext);
    message.requireEncryption = requireEncryption;
    return ImClient::shared().chatManager().sendMessage(message);
}
