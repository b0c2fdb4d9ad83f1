// Enterprise membership, the version check and user digests by id.
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/AccountSampleState.h"
#include "samplebackend/actions/ActionModules.h"
#include "samplebackend/actions/ContactsSampleState.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
enum Codes {
    kNoOrgName = 107001,
    kWrongState = 107002,
    kBadList = 107003,
};

// Memberships keyed by the decimal user id. The reference points into the back end's own area
// state, so it is to be used only with the lock held.
QJsonObject &orgStates(SampleBackend &backend)
{
    return backend.areaState(QStringLiteral("orgAuth"));
}

// The user's membership; a seeded enterprise counts as accepted.
QJsonObject orgAuthOf(SampleBackend &backend, const SampleBackend::Account &account)
{
    const QString key = QString::number(account.id);
    // A stored state wins over the seeded enterprise. Without this order a user who left (status
    // 3) would show up as a member again through the account record.
    if (orgStates(backend).contains(key))
        return orgStates(backend).value(key).toObject();
    const QJsonObject enterprise = account.record.value(QStringLiteral("enterprise")).toObject();
    if (enterprise.isEmpty())
        return {{QStringLiteral("id"), 0}, {QStringLiteral("status"), 0}};
    return {{QStringLiteral("id"), account.id},
            {QStringLiteral("status"), 2},
            {QStringLiteral("org_id"), enterprise.value(QStringLiteral("id"))},
            {QStringLiteral("org_name"), enterprise.value(QStringLiteral("name"))}};
}

BackendReply getMyOrgAuth(SampleBackend &backend, const BackendRequest &request)
{
    // The action is registered as needing a login, so userId is set here. The account itself is
    // still looked up and may be null, which is answered like an expired login.
    const SampleBackend::Account *account = backend.findAccount(*request.userId);
    if (!account)
        return BackendReply::error(kLoginExpiredCode, QStringLiteral("登录已过期"));
    return BackendReply::ok(orgAuthOf(backend, *account));
}

// Moves a membership between states. p.opt 1 applies and is refused while pending (1) or a member
// (2); 2 withdraws and needs a pending application; 3 leaves and needs a membership. A user with
// status 0, 3 or -1 can therefore apply, and any other p.opt is refused without a change.
BackendReply joinOrg(SampleBackend &backend, const BackendRequest &request)
{
    const SampleBackend::Account *account = backend.findAccount(*request.userId);
    if (!account)
        return BackendReply::error(kLoginExpiredCode, QStringLiteral("登录已过期"));
    const int status = orgAuthOf(backend, *account).value(QStringLiteral("status")).toInt();
    const QString name = request.field(QStringLiteral("p.str")).trimmed();
    switch (request.intField(QStringLiteral("p.opt"))) {
    case 1:
        if (status == 1 || status == 2)
            return BackendReply::error(kWrongState, QStringLiteral("已有企业或申请"));
        if (name.isEmpty())
            return BackendReply::error(kNoOrgName, QStringLiteral("企业名称不能为空"));
        // The handler already runs with the back end's lock held and setSampleOrgAuth calls
        // withLock, so this path relies on that lock being re-entrant for the same thread.
        setSampleOrgAuth(backend, account->id, 1, name);
        return BackendReply::ok();
    case 2:
        if (status != 1)
            return BackendReply::error(kWrongState, QStringLiteral("没有待审核的申请"));
        setSampleOrgAuth(backend, account->id, 0, {});
        return BackendReply::ok();
    case 3:
        if (status != 2)
            return BackendReply::error(kWrongState, QStringLiteral("尚未加入企业"));
        setSampleOrgAuth(backend, account->id, 3, {});
        return BackendReply::ok();
    default:
        return BackendReply::error(kWrongState, QStringLiteral("参数错误"));
    }
}

BackendReply getLastVer(SampleBackend &backend, const BackendRequest &)
{
    // A copy, so the default filled in below is not stored. It is built anew for each request and
    // follows the current base address until setSampleLastVersion stores a version.
    QJsonObject version = backend.areaState(QStringLiteral("version"));
    if (version.isEmpty())
        version = {{QStringLiteral("app_name"), QStringLiteral("朗汇")},
                   {QStringLiteral("app_code"), 25},
                   {QStringLiteral("description"), QString()},
                   {QStringLiteral("download_url"), backend.baseUrl() + QStringLiteral("download")}};
    return BackendReply::ok(version);
}

// Turns a JSON array of ids in p.str1 into short user digests. The reply keeps the order in which
// ids first appear; unknown, malformed and repeated ids are left out without an error, so it can
// be shorter than the request.
BackendReply listUserByIds(SampleBackend &backend, const BackendRequest &request)
{
    const QJsonDocument doc = QJsonDocument::fromJson(request.field(QStringLiteral("p.str1")).toUtf8());
    if (!doc.isArray())
        return BackendReply::error(kBadList, QStringLiteral("参数错误"));
    QJsonArray users;
    QList<qint64> seen;
    for (const QJsonValue &v : doc.array()) {
        bool ok = false;
        // Going through a string accepts ids sent as numbers or as text: 12 and "12" both give 12.
        // A null or an object gives an empty string, which leaves ok false.
        const qint64 id = v.toVariant().toString().toLongLong(&ok);
        // Accounts and sample people alike: whoever the other actions name.
        const QJsonObject card = ok && id > 0 ? sampleUserCard(backend, id) : QJsonObject();
        if (card.isEmpty() || seen.contains(id))
            continue;
        seen.append(id);
        users.append(QJsonObject{{QStringLiteral("id"), id},
                                 {QStringLiteral("name"), card.value(QStringLiteral("name"))},
                                 {QStringLiteral("avatar"), card.value(QStringLiteral("avatar"))}});
    }
    return BackendReply::ok(users);
}
} // namespace

// Replaces the user's whole state, so nothing of an earlier application survives. With an empty
// name the reply carries no org_name or org_id, which is how joinOrg withdraws and leaves.
void setSampleOrgAuth(SampleBackend &backend, qint64 userId, int status, const QString &orgName)
{
    backend.withLock([&] {
        QJsonObject state{{QStringLiteral("id"), userId}, {QStringLiteral("status"), status}};
        if (!orgName.isEmpty()) {
            state.insert(QStringLiteral("org_name"), orgName);
            // Makes up an id from 900 to 999 out of the name, so applying again under the same
            // name gives the same id. Two different names can share one.
            state.insert(QStringLiteral("org_id"), 900 + int(qHash(orgName) % 100));
        }
        orgStates(backend).insert(QString::number(userId), state);
    });
}

void setSampleLastVersion(SampleBackend &backend, int appCode, const QString &downloadUrl)
{
    backend.withLock([&] {
        // Assigning through the reference swaps the stored object whole. From then on getLastVer
        // finds it non-empty and stops using its default.
        backend.areaState(QStringLiteral("version")) =
            QJsonObject{{QStringLiteral("app_name"), QStringLiteral("朗汇")},
                        {QStringLiteral("app_code"), appCode},
                        {QStringLiteral("description"), QString()},
                        {QStringLiteral("download_url"), downloadUrl}};
    });
}

void registerAccountOrgActions(SampleBackend &backend)
{
    backend.registerAction(QStringLiteral("/app/getMyOrgAuth"), true, getMyOrgAuth);
    backend.registerAction(QStringLiteral("/app/joinOrg"), true, joinOrg);
    backend.registerAction(QStringLiteral("/app/getLastVer"), true, getLastVer);
    backend.registerAction(QStringLiteral("/app/listUserByIds"), true, listUserByIds);
}
