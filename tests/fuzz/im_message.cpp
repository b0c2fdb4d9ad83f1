// A message as another user's client sends it through the IM layer: the JSON text of the
// message (bodies, extensions such as "userInfo", command actions) and of groups, rooms
// and push options. Whatever is read writes back to JSON that reads to the same.
#include "im/local/ImJson.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonObject json = ImJson::parseObject(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    const ImMessage message = ImJson::toMessage(json);
    const QJsonObject written = ImJson::fromMessage(message);
    if (ImJson::fromMessage(ImJson::toMessage(written)) != written)
        __builtin_trap();
    (void)ImJson::toText(written);
    for (const ImMessageBody &body : message.bodies) {
        if (!body.localPath.isEmpty() && !ImFiles::isSafeFileName(body.localPath))
            (void)ImFiles::attachmentFileName(message.messageId, body.type);
    }
    (void)ImJson::fromGroup(ImJson::toGroup(json));
    (void)ImJson::fromChatroom(ImJson::toChatroom(json));
    (void)ImJson::fromPushOptions(ImJson::toPushOptions(json));
    (void)ImJson::toStrings(json.value(QStringLiteral("members")).toArray());
    return 0;
}
