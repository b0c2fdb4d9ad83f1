// The signed-in user's own data, avatar, paper-card recognition and the scanner's actions.
#include "core/util/ImageExtend.h"
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QSet>

#include <map>
#include <mutex>

namespace {

constexpr int kRefused = 108001;
// Has no leading slash because it begins the path stored in the account; the GET route adds the
// slash. Keys in MeState::avatars leave the prefix out.
const QString kAvatarPrefix = QStringLiteral("upload/avatar/");

// What the scanner actions and avatar uploads change, per back end.
struct MeState
{
    // Tickets and check-ins are remembered to refuse a second scan. Check-ins are pairs of user id
    // and event id, avatars map a bare file name to the uploaded bytes, and uploads only grows, so
    // no file name is handed out twice.
    QSet<int> checkedTickets;
    QSet<QPair<qint64, int>> checkins;
    std::map<QString, QByteArray> avatars;
    int uploads = 0;
};

// Guards the map inside stateOf as well as the states in it. Take it before calling stateOf, which
// may insert, and hold it as long as the returned reference is used.
std::mutex &stateLock()
{
    static std::mutex m;
    return m;
}

MeState &stateOf(SampleBackend &backend)
{
    // One state per back end, keyed by its address and created empty on first use. References into
    // a std::map stay valid when other back ends are added.
    static std::map<const SampleBackend *, MeState> states;
    return states[&backend];
}

QJsonObject meFixture(SampleBackend &backend)
{
    return backend.fixture(QStringLiteral("me")).toObject();
}

bool listed(const QJsonValue &list, qint64 id)
{
    for (const QJsonValue &v : list.toArray())
        if (v.toInteger() == id)
            return true;
    return false;
}

// The account's card data: the fixture's defaults under what the account record holds.
QJsonObject myInfo(SampleBackend &backend, const SampleBackend::Account &account)
{
    // The order matters: fixture defaults first, then the record over them, so even an empty
    // string in the record replaces a default. The removals come after the merge to catch both
    // sources, and the id is set last so that neither can override it.
    QJsonObject info = meFixture(backend).value(QStringLiteral("profiles")).toObject()
                           .value(QString::number(account.id)).toObject();
    const QJsonObject record = account.profile();
    for (auto it = record.begin(); it != record.end(); ++it)
        info.insert(it.key(), it.value());
    info.remove(QStringLiteral("enterprise"));
    info.remove(QStringLiteral("permission"));
    info.remove(QStringLiteral("eetype"));
    info.insert(QStringLiteral("id"), account.id);
    return info;
}

BackendReply getMyInfo(SampleBackend &backend, const BackendRequest &request)
{
    SampleBackend::Account *account = backend.findAccount(*request.userId);
    if (!account)
        return BackendReply::error(kLoginExpiredCode, QStringLiteral("请重新登录"));
    BackendReply reply = BackendReply::ok(myInfo(backend, *account));
    reply.ts = QDateTime::currentMSecsSinceEpoch();
    return reply;
}

BackendReply updateMyInfo(SampleBackend &backend, const BackendRequest &request)
{
    SampleBackend::Account *account = backend.findAccount(*request.userId);
    if (!account)
        return BackendReply::error(kLoginExpiredCode, QStringLiteral("请重新登录"));
    // A missing id reads as -1 and is refused like a foreign one. Every check comes before the
    // first write, so a refused update leaves the record unchanged.
    if (request.intField(QStringLiteral("p.myinfo.id"), -1) != account->id)
        return BackendReply::error(kRefused, QStringLiteral("只能修改自己的信息"));
    if (request.field(QStringLiteral("p.myinfo.realname")).isEmpty() || request.field(QStringLiteral("p.myinfo.mobile")).isEmpty())
        return BackendReply::error(kRefused, QStringLiteral("姓名和手机号码不能为空"));
    const qint64 sex = request.intField(QStringLiteral("p.myinfo.sex"), -1);
    if (sex != 0 && sex != 1)
        return BackendReply::error(kRefused, QStringLiteral("性别不正确"));
    // All nine texts are written on each update, not just the changed ones. Sex is stored apart
    // because it is a number.
    for (const char *key : {"realname", "title", "org", "mobile", "email", "address", "fax", "tel", "web"})
        account->record.insert(QLatin1String(key), request.field(QStringLiteral("p.myinfo.") + QLatin1String(key)));
    account->record.insert(QStringLiteral("sex"), sex);
    return BackendReply::ok();
}

const BackendFilePart *filePart(const BackendRequest &request)
{
    // Parts without content are skipped, so a non-null result has bytes. The pointer leads into
    // request.files and must not outlive the request.
    for (const BackendFilePart &part : request.files)
        if (part.name == QLatin1String("p.file1.file") && !part.content.isEmpty())
            return &part;
    return nullptr;
}

BackendReply updateAvatar(SampleBackend &backend, const BackendRequest &request)
{
    SampleBackend::Account *account = backend.findAccount(*request.userId);
    if (!account)
        return BackendReply::error(kLoginExpiredCode, QStringLiteral("请重新登录"));
    const BackendFilePart *part = filePart(request);
    // Decoding only tests that the upload is an image; the original bytes are what is kept.
    if (!part || QImage::fromData(part->content).isNull())
        return BackendReply::error(kRefused, QStringLiteral("请上传图片"));
    std::lock_guard lock(stateLock());
    MeState &state = stateOf(backend);
    // For account 7, if this is the third upload, the path is "upload/avatar/7_3.png" and the map
    // key "7_3.png". The counter is shared by all accounts. Earlier uploads stay in the map, so
    // their old paths still work.
    const QString path = kAvatarPrefix + QStringLiteral("%1_%2.png").arg(account->id).arg(++state.uploads);
    state.avatars[path.mid(kAvatarPrefix.size())] = part->content;
    account->record.insert(QStringLiteral("avatar"), path);
    return BackendReply::ok(path);
}

BackendReply addContactsCard(SampleBackend &backend, const BackendRequest &request)
{
    // The photo's content is never examined: any non-empty file yields the same card from the
    // fixture.
    if (!filePart(request))
        return BackendReply::error(kRefused, QStringLiteral("请上传名片照片"));
    return BackendReply::ok(meFixture(backend).value(QStringLiteral("recognisedCard")));
}

BackendReply verifyExhTicket(SampleBackend &backend, const BackendRequest &request)
{
    const qint64 id = request.intField(QStringLiteral("p.id"), -1);
    if (!listed(meFixture(backend).value(QStringLiteral("tickets")), id))
        return BackendReply::error(kRefused, QStringLiteral("无效的门票"));
    // The lookup and the insert share one lock, so two scans of a ticket at the same moment can't
    // both succeed.
    std::lock_guard lock(stateLock());
    if (stateOf(backend).checkedTickets.contains(int(id)))
        return BackendReply::error(kRefused, QStringLiteral("该门票已验过"));
    stateOf(backend).checkedTickets.insert(int(id));
    return BackendReply::ok();
}

BackendReply verifyCheckin(SampleBackend &backend, const BackendRequest &request)
{
    const qint64 userId = request.intField(QStringLiteral("p.id"), -1);
    const qint64 event = request.intField(QStringLiteral("p.id1"), -1);
    if (!backend.findAccount(userId))
        return BackendReply::error(kRefused, QStringLiteral("用户不存在"));
    if (!listed(meFixture(backend).value(QStringLiteral("checkinEvents")), event))
        return BackendReply::error(kRefused, QStringLiteral("活动不存在"));
    std::lock_guard lock(stateLock());
    // The pair is what may occur once: user 7 can check in to events 3 and 4, but not twice to
    // event 3.
    const QPair<qint64, int> key(userId, int(event));
    if (stateOf(backend).checkins.contains(key))
        return BackendReply::error(kRefused, QStringLiteral("已签到"));
    stateOf(backend).checkins.insert(key);
    return BackendReply::ok();
}

BackendReply addFriend(SampleBackend &backend, const BackendRequest &request)
{
    // Only checks that the user exists as an account; no friendship is stored.
    if (!backend.findAccount(request.intField(QStringLiteral("p.id"), -1)))
        return BackendReply::error(kRefused, QStringLiteral("用户不存在"));
    return BackendReply::ok();
}

// A stand-in picture for avatars named by the fixtures but never uploaded.
QByteArray drawnAvatar(const QString &name)
{
    // The hue comes from the name's hash. The lower ellipse runs to y = 155 on a picture 120 high,
    // so the edge cuts it off and it looks like shoulders under a head.
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(int(qHash(name) % 360), 120, 220));
    QPainter painter(&image);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(35, 20, 50, 50));
    painter.drawEllipse(QRect(15, 75, 90, 80));
    // Painting has to end before the image is encoded.
    painter.end();
    return UIImageExt::encoded(image, "PNG");
}

} // namespace

void registerMeActions(SampleBackend &backend)
{
    backend.registerAction(QStringLiteral("/app/getMyInfo"), true, getMyInfo);
    backend.registerAction(QStringLiteral("/app/updateMyInfo"), true, updateMyInfo);
    backend.registerAction(QStringLiteral("/app/updateAvatar"), true, updateAvatar);
    backend.registerAction(QStringLiteral("/app/addContactsCard"), true, addContactsCard);
    backend.registerAction(QStringLiteral("/manage/verifyExhTicket"), true, verifyExhTicket);
    backend.registerAction(QStringLiteral("/manage/verifyCheckin"), true, verifyCheckin);
    backend.registerAction(QStringLiteral("/app/addFriend"), true, addFriend);
    backend.registerGet(QLatin1Char('/') + kAvatarPrefix, [](SampleBackend &b, const QString &rest) -> std::optional<BackendFile> {
        // Only a single file name is accepted after the prefix; an empty one or one with a further
        // slash gets no file.
        if (rest.isEmpty() || rest.contains(QLatin1Char('/')))
            return std::nullopt;
        std::lock_guard lock(stateLock());
        const auto &avatars = stateOf(b).avatars;
        const auto it = avatars.find(rest);
        // A name that was never uploaded gets a drawn picture instead of a failure. It is drawn
        // anew on each request and not added to the map.
        return BackendFile{it != avatars.end() ? it->second : drawnAvatar(rest), "image/png"};
    });
}
