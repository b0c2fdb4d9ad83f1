// One exhibitor: its detail with the user's follow, its products and the follow itself.
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"
#include "samplebackend/actions/ExhibitorSample.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {
constexpr int kNoSuchExhibitor = 109001;
// A follow relation's id is the exhibitor's id plus this.
constexpr qint64 kFollowIdBase = 900000;

// The exhibitors the user follows, shared with the followed-exhibitor list.
QJsonArray followedIds(SampleBackend &backend, qint64 userId)
{
    // A list kept for the user wins even when it is empty. Otherwise someone who stopped following
    // every exhibitor would get the fixture's list back on the next read.
    const QJsonValue kept = backend.areaState(QStringLiteral("services"))
                                .value(QStringLiteral("followedExhibitors")).toObject().value(QString::number(userId));
    if (kept.isArray())
        return kept.toArray();
    return backend.fixture(QStringLiteral("services")).toObject().value(QStringLiteral("followedExhibitors")).toArray();
}

void setFollowedIds(SampleBackend &backend, qint64 userId, const QJsonArray &ids)
{
    QJsonObject &state = backend.areaState(QStringLiteral("services"));
    // This is a copy of the nested object, so the changed copy has to be inserted into the state
    // again; other users' lists are carried over with it.
    QJsonObject perUser = state.value(QStringLiteral("followedExhibitors")).toObject();
    perUser.insert(QString::number(userId), ids);
    state.insert(QStringLiteral("followedExhibitors"), perUser);
}

BackendReply getExhibitor(SampleBackend &backend, const BackendRequest &request)
{
    QJsonObject e = findExhibitor(backend, request.intField(QStringLiteral("p.id1")), request.intField(QStringLiteral("p.id2")));
    if (e.isEmpty())
        return BackendReply::error(kNoSuchExhibitor, QStringLiteral("展商不存在"));
    const qint64 id = e.value(QStringLiteral("id")).toInteger();
    // The user id is optional here: an anonymous caller gets the detail too, only never as a
    // follower.
    const bool followed = request.userId && followedIds(backend, *request.userId).contains(QJsonValue(id));
    // The follow id is computed, not stored: exhibitor 12 gives 900012, and 0 means not followed.
    // followExhibitor subtracts the same base when the client sends the id back.
    e.insert(QStringLiteral("follow_id"), followed ? kFollowIdBase + id : 0);
    return BackendReply::ok(e);
}

BackendReply page(const QJsonArray &found, const BackendRequest &request)
{
    // Pages count from 1, and a number below that is read as the first page. The size is held
    // between 1 and 100, so the loop below can't be asked for an empty or huge page.
    const qint64 no = std::max<qint64>(1, request.intField(QStringLiteral("p.q.no"), 1));
    const qint64 size = std::clamp<qint64>(request.intField(QStringLiteral("p.q.size"), 10), 1, 100);
    QJsonArray list;
    // With 25 found and size 10, page 2 takes indexes 10 to 19 and page 3 takes 20 to 24. A page
    // past the end has an empty list but still the full total.
    for (qint64 i = (no - 1) * size; i < found.size() && i < no * size; ++i)
        list.append(found.at(i));
    return BackendReply::ok(QJsonObject{{QStringLiteral("total"), found.size()}, {QStringLiteral("ts"), 0}, {QStringLiteral("list"), list}});
}

// With "p.id1" or "p.id2": one exhibitor's products; otherwise the product search of the
// whole exhibition by name.
BackendReply searchProduct(SampleBackend &backend, const BackendRequest &request)
{
    const QString keyword = request.field(QStringLiteral("p.q.k")).trimmed();
    // The presence of either field decides, not its value. In that case the keyword is not
    // applied, and an unknown exhibitor gives an empty page instead of an error.
    const bool ofExhibitor = request.fields.contains(QStringLiteral("p.id1")) || request.fields.contains(QStringLiteral("p.id2"));
    QJsonArray found;
    if (ofExhibitor) {
        found = exhibitorProducts(backend, request.intField(QStringLiteral("p.id1")), request.intField(QStringLiteral("p.id2")));
    } else {
        for (const QJsonValue &v : backend.fixture(QStringLiteral("services")).toObject().value(QStringLiteral("products")).toArray())
            if (keyword.isEmpty() || v.toObject().value(QStringLiteral("name")).toString().contains(keyword, Qt::CaseInsensitive))
                found.append(v);
    }
    return page(found, request);
}

// Follow: "p.id1" the exhibitor, "p.option" "1"; stop: "p.id3" the follow id, "p.option" "0".
BackendReply followExhibitor(SampleBackend &backend, const BackendRequest &request)
{
    // The user id must be set here, since it is read without a check; this action is registered
    // with true where the two reading ones pass false.
    QJsonArray ids = followedIds(backend, *request.userId);
    if (request.field(QStringLiteral("p.option")) == QLatin1String("1")) {
        const qint64 id = request.intField(QStringLiteral("p.id1"));
        if (findExhibitor(backend, id, request.intField(QStringLiteral("p.id2"))).isEmpty())
            return BackendReply::error(kNoSuchExhibitor, QStringLiteral("展商不存在"));
        // Following twice must leave a single entry, so a repeated request changes nothing and
        // still succeeds.
        if (!ids.contains(QJsonValue(id)))
            ids.append(id);
    } else {
        // Turns the follow id back into the exhibitor's: 900012 becomes 12. Any option other than
        // "1" comes here, and an id that is not in the list is no error.
        const QJsonValue id(request.intField(QStringLiteral("p.id3")) - kFollowIdBase);
        // Walking backwards keeps the indexes still to be visited valid after a removal.
        for (qsizetype k = ids.size() - 1; k >= 0; --k)
            if (ids.at(k).toInteger() == id.toInteger())
                ids.removeAt(k);
    }
    // The whole list is written, so a user's first change turns the fixture's default into a list
    // of their own.
    setFollowedIds(backend, *request.userId, ids);
    return BackendReply::ok();
}
} // namespace

namespace {
QJsonObject exhibitorMatching(const QJsonArray &exhibitors, qint64 eeId, qint64 enterpriseId)
{
    for (const QJsonValue &v : exhibitors) {
        const QJsonObject e = v.toObject();
        // A non-zero exhibitor id decides alone and the enterprise id is then ignored; the first
        // match in list order wins.
        if (eeId != 0 ? e.value(QStringLiteral("id")).toInteger() == eeId
                      : e.value(QStringLiteral("enterprise_id")).toInteger() == enterpriseId)
            return e;
    }
    return {};
}

// An exhibitor the booth and category lists name but the detail fixture does not describe:
// its detail is grown from the list entry, so every listed exhibitor opens.
QJsonObject exhibitorDetailFromListEntry(const QJsonObject &entry)
{
    QJsonObject e = entry;
    e.remove(QStringLiteral("type_id"));
    // The list calls this field type_id and the detail calls it type; a missing value becomes 1.
    e.insert(QStringLiteral("type"), entry.value(QStringLiteral("type_id")).toInt(1));
    e.insert(QStringLiteral("user_id"), 0);
    // The keys are present but empty, so a grown detail has these fields just as a reader of the
    // detail expects them.
    for (const char *key : {"tel", "fax", "email", "web", "postcode", "province", "city", "area", "biz_info", "booth_no"})
        e.insert(QLatin1String(key), QString());
    // Both texts go in with one arg() call, which replaces the markers in a single pass; a "%2"
    // inside a name would stay as it is.
    e.insert(QStringLiteral("brief"), QStringLiteral("%1位于%2。").arg(entry.value(QStringLiteral("name")).toString(),
                                                                   entry.value(QStringLiteral("address")).toString()));
    return e;
}
} // namespace

QJsonObject findExhibitor(SampleBackend &backend, qint64 eeId, qint64 enterpriseId)
{
    // The full description has precedence over the list entry, which lacks most of the detail
    // fields.
    const QJsonObject described =
        exhibitorMatching(backend.fixture(QStringLiteral("exhibitor")).toObject().value(QStringLiteral("exhibitors")).toArray(), eeId, enterpriseId);
    if (!described.isEmpty())
        return described;
    const QJsonObject listed =
        exhibitorMatching(backend.fixture(QStringLiteral("services")).toObject().value(QStringLiteral("exhibitors")).toArray(), eeId, enterpriseId);
    return listed.isEmpty() ? listed : exhibitorDetailFromListEntry(listed);
}

QJsonArray exhibitorProducts(SampleBackend &backend, qint64 eeId, qint64 enterpriseId)
{
    // Looked up first because products carry only the exhibitor's id, while the caller may have
    // given just the enterprise id.
    const QJsonObject e = findExhibitor(backend, eeId, enterpriseId);
    QJsonArray found;
    if (e.isEmpty())
        return found;
    const qint64 id = e.value(QStringLiteral("id")).toInteger();
    // The detail fixture's products where it has them, else the exhibition-wide list's.
    for (const char *area : {"exhibitor", "services"}) {
        // The two sources are never mixed: a single match in the detail fixture is enough to leave
        // the exhibition-wide list unread, which avoids showing a product twice.
        for (const QJsonValue &v : backend.fixture(QLatin1String(area)).toObject().value(QStringLiteral("products")).toArray())
            if (v.toObject().value(QStringLiteral("exhibitor_id")).toInteger() == id)
                found.append(v);
        if (!found.isEmpty())
            break;
    }
    return found;
}

void registerExhibitorActions(SampleBackend &backend)
{
    backend.registerAction(QStringLiteral("/app/getExhibitor"), false, getExhibitor);
    backend.registerAction(QStringLiteral("/app/searchProduct"), false, searchProduct);
    backend.registerAction(QStringLiteral("/app/followExhibitor"), true, followExhibitor);
}
