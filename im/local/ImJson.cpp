/*
 * Converts IM values to JSON and back, and names, copies and draws the files that belong to
 * attachments. Writers store enums as their numbers; readers accept incomplete or odd input by
 * falling back to defaults and forcing enum numbers into range, so reading reports no error. Text
 * enters through parseObject(), which checks nesting depth before parsing, and the resulting
 * object goes to the matching reader. Key names must agree between a writer and its reader, or the
 * field silently comes back as its default.
 */
#include "im/local/ImJson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>
#include <limits>

#include "platform/JsonDepth.h"

namespace {
// A JSON number as a whole 64-bit number: exact integers as they are, fractions cut, and
// anything past the range (or no number) as 0. Other users' clients write these values.
qint64 wholeNumber(const QJsonValue &v)
{
    // The lowest 64-bit value serves as the mark for "not a whole number". If the JSON really
    // holds that value, the double path below accepts it and returns the same number.
    constexpr qint64 notWhole = std::numeric_limits<qint64>::min();
    const qint64 whole = v.toInteger(notWhole);
    if (whole != notWhole)
        return whole;
    const double d = v.toDouble();
    // 2^63 is the first double past the range; the lowest value itself is representable.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return 0;
    // The cast cuts towards zero. It must stay behind the range check, since converting a double
    // outside the range of qint64 is undefined.
    return qint64(d);
}
} // namespace

namespace ImJson {

// Writes just the fields of the body's own kind, which keeps stored text small. compressionQuality
// is not written, so a body read back has the default of 1.0.
QJsonObject fromBody(const ImMessageBody &b)
{
    QJsonObject o{{"type", int(b.type)}};
    switch (b.type) {
    case ImBodyType::Text:
        o["text"] = b.text;
        break;
    case ImBodyType::Command:
        o["action"] = b.action;
        break;
    case ImBodyType::Location:
        o["latitude"] = b.latitude;
        o["longitude"] = b.longitude;
        o["address"] = b.address;
        break;
    case ImBodyType::Image:
    case ImBodyType::Video:
    case ImBodyType::Voice:
        o["displayName"] = b.displayName;
        o["localPath"] = b.localPath;
        o["thumbnailLocalPath"] = b.thumbnailLocalPath;
        o["remoteKey"] = b.remoteKey;
        o["thumbnailRemoteKey"] = b.thumbnailRemoteKey;
        o["downloadStatus"] = int(b.downloadStatus);
        o["thumbnailDownloadStatus"] = int(b.thumbnailDownloadStatus);
        // A double holds whole numbers exactly up to 2^53, far above real file sizes.
        o["fileLength"] = double(b.fileLength);
        o["duration"] = b.duration;
        o["width"] = b.width;
        o["height"] = b.height;
        break;
    }
    return o;
}

// Reads the fields whatever the type is; keys that fromBody() left out come back as empty strings
// or zeros.
ImMessageBody toBody(const QJsonObject &o)
{
    ImMessageBody b;
    // A missing type reads as 1, Text, and a number outside 1 to 6, such as 9, becomes Text as
    // well. The cast is thus made for known numbers alone.
    const int type = o["type"].toInt(1);
    b.type = (type >= 1 && type <= 6) ? ImBodyType(type) : ImBodyType::Text;
    b.text = o["text"].toString();
    b.action = o["action"].toString();
    b.latitude = o["latitude"].toDouble();
    b.longitude = o["longitude"].toDouble();
    b.address = o["address"].toString();
    b.displayName = o["displayName"].toString();
    b.localPath = o["localPath"].toString();
    b.thumbnailLocalPath = o["thumbnailLocalPath"].toString();
    b.remoteKey = o["remoteKey"].toString();
    b.thumbnailRemoteKey = o["thumbnailRemoteKey"].toString();
    // A missing state counts as 1, Succeeded. Numbers out of range move to the nearest end, so 7
    // becomes 3, Pending.
    b.downloadStatus = ImDownloadStatus(qBound(0, o["downloadStatus"].toInt(1), 3));
    b.thumbnailDownloadStatus = ImDownloadStatus(qBound(0, o["thumbnailDownloadStatus"].toInt(1), 3));
    b.fileLength = wholeNumber(o["fileLength"]);
    b.duration = o["duration"].toInt();
    b.width = o["width"].toInt();
    b.height = o["height"].toInt();
    return b;
}

QJsonArray fromBodies(const QList<ImMessageBody> &bodies)
{
    QJsonArray a;
    for (const auto &b : bodies)
        a.append(fromBody(b));
    return a;
}

// Elements that are not objects are skipped, so the list can be shorter than the array.
QList<ImMessageBody> toBodies(const QJsonArray &json)
{
    QList<ImMessageBody> bodies;
    for (const auto &v : json) {
        if (v.isObject())
            bodies.append(toBody(v.toObject()));
    }
    return bodies;
}

// The timestamp goes out as a double, which is exact for millisecond dates: they are around
// 1.7e12, well below 2^53.
QJsonObject fromMessage(const ImMessage &m)
{
    return {{"id", m.messageId},
            {"from", m.from},
            {"to", m.to},
            {"chatter", m.conversationChatter},
            {"chatType", int(m.messageType)},
            {"groupSenderName", m.groupSenderName},
            {"timestamp", double(m.timestamp)},
            {"isRead", m.isRead},
            {"isReadAcked", m.isReadAcked},
            {"deliveryState", int(m.deliveryState)},
            {"encrypted", m.requireEncryption},
            {"ext", QJsonObject::fromVariantMap(m.ext)},
            {"bodies", fromBodies(m.bodies)}};
}

// Inverse of fromMessage(). Missing keys leave empty or zero values, and an "ext" that is not an
// object gives an empty map.
ImMessage toMessage(const QJsonObject &o)
{
    ImMessage m;
    m.messageId = o["id"].toString();
    m.from = o["from"].toString();
    m.to = o["to"].toString();
    m.conversationChatter = o["chatter"].toString();
    // Clamped before the cast so that the enum holds a known value: 9 becomes 2, ChatRoom, and -1
    // becomes 0, Chat.
    m.messageType = ImConversationType(qBound(0, o["chatType"].toInt(), 2));
    m.groupSenderName = o["groupSenderName"].toString();
    m.timestamp = wholeNumber(o["timestamp"]);
    m.isRead = o["isRead"].toBool();
    m.isReadAcked = o["isReadAcked"].toBool();
    m.deliveryState = ImDeliveryState(qBound(0, o["deliveryState"].toInt(), 3));
    m.requireEncryption = o["encrypted"].toBool();
    m.ext = o["ext"].toObject().toVariantMap();
    m.bodies = toBodies(o["bodies"].toArray());
    return m;
}

// The order of the occupants survives the conversion, which matters because the owner comes first
// in that list.
QJsonObject fromGroup(const ImGroup &g)
{
    return {{"id", g.groupId},
            {"subject", g.subject},
            {"description", g.description},
            {"owner", g.owner},
            {"occupants", fromStrings(g.occupants)},
            {"bans", fromStrings(g.bans)},
            {"style", int(g.setting.style)},
            {"maxUsers", g.setting.maxUsersCount},
            {"isPublic", g.isPublic},
            {"pushEnabled", g.isPushNotificationEnabled},
            {"blocked", g.isBlocked}};
}

// The fallbacks for missing keys repeat the defaults of ImGroup, 200 users and push notifications
// on. Change them together.
ImGroup toGroup(const QJsonObject &o)
{
    ImGroup g;
    g.groupId = o["id"].toString();
    g.subject = o["subject"].toString();
    g.description = o["description"].toString();
    g.owner = o["owner"].toString();
    g.occupants = toStrings(o["occupants"].toArray());
    g.bans = toStrings(o["bans"].toArray());
    g.setting.style = ImGroupStyle(qBound(0, o["style"].toInt(), 3));
    g.setting.maxUsersCount = o["maxUsers"].toInt(200);
    g.isPublic = o["isPublic"].toBool();
    g.isPushNotificationEnabled = o["pushEnabled"].toBool(true);
    g.isBlocked = o["blocked"].toBool();
    return g;
}

QJsonObject fromChatroom(const ImChatroom &r)
{
    return {{"id", r.chatroomId},
            {"subject", r.subject},
            {"description", r.description},
            {"owner", r.owner},
            {"maxOccupants", r.maxOccupantsCount},
            {"occupantsCount", r.occupantsCount}};
}

ImChatroom toChatroom(const QJsonObject &o)
{
    ImChatroom r;
    r.chatroomId = o["id"].toString();
    r.subject = o["subject"].toString();
    r.description = o["description"].toString();
    r.owner = o["owner"].toString();
    r.maxOccupantsCount = o["maxOccupants"].toInt();
    r.occupantsCount = o["occupantsCount"].toInt();
    return r;
}

QJsonObject fromPushOptions(const ImPushOptions &p)
{
    return {{"nickname", p.nickname},
            {"displayStyle", p.displayStyle},
            {"noDisturbStatus", p.noDisturbStatus},
            {"noDisturbStart", p.noDisturbStart},
            {"noDisturbEnd", p.noDisturbEnd}};
}

// The fallbacks equal the defaults of ImPushOptions, so an empty object yields "do not disturb"
// off (2) and unset hours (-1). Numbers are not checked against a range here.
ImPushOptions toPushOptions(const QJsonObject &o)
{
    ImPushOptions p;
    p.nickname = o["nickname"].toString();
    p.displayStyle = o["displayStyle"].toInt(0);
    p.noDisturbStatus = o["noDisturbStatus"].toInt(2);
    p.noDisturbStart = o["noDisturbStart"].toInt(-1);
    p.noDisturbEnd = o["noDisturbEnd"].toInt(-1);
    return p;
}

// Compact form puts the object on one line without padding, which suits a database column.
QByteArray toText(const QJsonObject &json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

// The depth check runs first so that deeply nested text does not reach the parser. Malformed text
// and a top-level array both give an empty object, which a caller cannot tell from a stored "{}".
QJsonObject parseObject(const QByteArray &text)
{
    if (!jsonWithinDepth(text))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    return doc.isObject() ? doc.object() : QJsonObject();
}

QJsonArray fromStrings(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

// Entries that are not strings are dropped instead of turning into empty names.
QStringList toStrings(const QJsonArray &json)
{
    QStringList list;
    for (const auto &v : json) {
        if (v.isString())
            list.append(v.toString());
    }
    return list;
}

} // namespace ImJson

namespace ImFiles {

// Ids become part of file names, so the pattern has no slash and no dot: "../x" does not match,
// nor does an empty id.
bool isSafeId(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return pattern.match(id).hasMatch();
}

// The first body has no index in its name: an image in message "m1" is "m1.jpg" at index 0 and
// "m1_2.jpg" at index 2. The suffix follows the body type, not the file's content.
QString attachmentFileName(const QString &messageId, ImBodyType type, int bodyIndex)
{
    QString suffix;
    switch (type) {
    case ImBodyType::Image: suffix = QStringLiteral(".jpg"); break;
    case ImBodyType::Voice: suffix = QStringLiteral(".amr"); break;
    case ImBodyType::Video: suffix = QStringLiteral(".mp4"); break;
    default: suffix = QStringLiteral(".bin"); break;
    }
    return messageId + (bodyIndex > 0 ? QStringLiteral("_%1").arg(bodyIndex) : QString()) + suffix;
}

// Index 0 of "m1" gives "m1_thumb.jpg", index 2 gives "m1_2_thumb.jpg". The suffix is fixed
// because writeThumbnail() saves JPEG.
QString thumbnailFileName(const QString &messageId, int bodyIndex)
{
    return messageId + (bodyIndex > 0 ? QStringLiteral("_%1").arg(bodyIndex) : QString()) + QStringLiteral("_thumb.jpg");
}

// Made to fit the names built above: a 64-character id with "_thumb" takes 70 of the 80 characters
// and leaves ten for "_" and the body index.
bool isSafeFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,80}\\.[a-z0-9]{1,5}$"));
    return pattern.match(name).hasMatch();
}

// QFile::copy() refuses to overwrite, hence the removal first. The two paths must name different
// files, because the target is deleted before the source is read. The result is that of the copy;
// a failed directory creation shows up there.
bool copyReplacing(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::remove(to);
    return QFile::copy(from, to);
}

} // namespace ImFiles

// The source is read for images alone. A video uses its thumbnail picture or the drawn frame, and
// for other body types the picture stays null and the result is false.
bool ImFiles::writeThumbnail(const ImMessageBody &body, const QString &source, const QString &target)
{
    QImage picture;
    if (body.type == ImBodyType::Image) {
        picture = QImage(source);
    } else if (body.type == ImBodyType::Video) {
        if (!body.thumbnailLocalPath.isEmpty())
            picture = QImage(body.thumbnailLocalPath);
        // Also true when the sender's picture exists but cannot be loaded, so a video still gets a
        // thumbnail.
        if (picture.isNull()) {
            // No frame of the movie at hand: a dark frame with a play mark.
            picture = QImage(kThumbnailSide, kThumbnailSide * 3 / 4, QImage::Format_RGB32);
            picture.fill(QColor(40, 40, 40));
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 200));
            // The frame is 200 by 150, so its centre is (100, 75) and the triangle has its corners
            // at (86, 55), (122, 75) and (86, 95). The painter ends with this block, before the
            // picture is scaled.
            const QPointF c(picture.width() / 2.0, picture.height() / 2.0);
            painter.drawPolygon(QPolygonF({c + QPointF(-14, -20), c + QPointF(22, 0), c + QPointF(-14, 20)}));
        }
    }
    if (picture.isNull())
        return false;
    // Fits the picture into a 200 by 200 square: 400 by 300 becomes 200 by 150. Small pictures are
    // enlarged, 50 by 100 to 100 by 200.
    const QImage thumb = picture.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return thumb.save(target, "JPG");
}
