// Inside an exhibition: its detail and follows, exhibitor categories and booths, floor
// layouts, followed exhibitors and the pavilion, exhibitor and product searches.
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {
// Serves what a visitor sees inside an exhibition: its detail, booths, halls and followed
// exhibitors, along with searches over pavilions, exhibitors and products. Most replies are worked
// out from fixtures on each request, with ids and picture names calculated from the exhibition id.
// The exception is the list of exhibitions a user follows, which is kept in the backend's area
// state and goes through one getter and one setter. Handlers for a single exhibition check that it
// exists before doing anything else, and the searches share one filter and paging helper.
constexpr int kNoSuchExhibition = 108001;

QJsonObject services(SampleBackend &backend)
{
    return backend.fixture(QStringLiteral("services")).toObject();
}

// Returns the first match, or an empty object, which callers test with isEmpty().
QJsonObject findById(const QJsonArray &records, qint64 id)
{
    for (const QJsonValue &v : records)
        if (v.toObject().value(QStringLiteral("id")).toInteger() == id)
            return v.toObject();
    return {};
}

QJsonObject exhibition(SampleBackend &backend, qint64 id)
{
    return findById(backend.fixture(QStringLiteral("exhibitions")).toArray(), id);
}

// A per-exhibition setting of services.json: the exhibition's own entry or "default".
QJsonValue perExhibition(const QJsonObject &table, qint64 id)
{
    // Only a missing entry falls back. With {"7": 0, "default": 3}, exhibition 7 gets 0 and
    // exhibition 8 gets 3, so an own value of 0 or an empty array still counts.
    const QJsonValue own = table.value(QString::number(id));
    return own.isUndefined() ? table.value(QStringLiteral("default")) : own;
}

// For the fields that are sent as a string of JSON text instead of a nested array.
QString jsonText(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// One page of the records whose name holds "p.q.k", with the total that match.
BackendReply pageOf(const QJsonArray &records, const BackendRequest &request, const QString &nameKey = QStringLiteral("name"))
{
    // The keyword is trimmed, so one made of spaces filters nothing.
    const QString keyword = request.field(QStringLiteral("p.q.k")).trimmed();
    const qint64 page = std::max<qint64>(1, request.intField(QStringLiteral("p.q.no"), 1));
    const qint64 size = std::clamp<qint64>(request.intField(QStringLiteral("p.q.size"), 10), 1, 100);
    QJsonArray found;
    for (const QJsonValue &v : records)
        if (keyword.isEmpty() || v.toObject().value(nameKey).toString().contains(keyword, Qt::CaseInsensitive))
            found.append(v);
    QJsonArray list;
    // Page 2 of size 10 covers indexes 10 to 19; beyond the last match the list stays empty.
    for (qint64 i = (page - 1) * size; i < found.size() && i < page * size; ++i)
        list.append(found.at(i));
    return BackendReply::ok(QJsonObject{{QStringLiteral("total"), found.size()}, {QStringLiteral("ts"), 0}, {QStringLiteral("list"), list}});
}

// The follows of one user, kept between requests: "<area key>" -> user -> ids.
QJsonArray userList(SampleBackend &backend, const char *key, qint64 userId, const QJsonArray &initial)
{
    const QJsonValue kept = backend.areaState(QStringLiteral("services")).value(QLatin1String(key)).toObject().value(QString::number(userId));
    // A saved empty array is still an array, so a user who has removed every entry gets an empty
    // list and not the initial one again.
    return kept.isArray() ? kept.toArray() : initial;
}

// Other users' lists and other keys stay untouched. The inner object is a copy, so it must be
// inserted again for the change to reach the state.
void setUserList(SampleBackend &backend, const char *key, qint64 userId, const QJsonArray &ids)
{
    QJsonObject &state = backend.areaState(QStringLiteral("services"));
    QJsonObject perUser = state.value(QLatin1String(key)).toObject();
    perUser.insert(QString::number(userId), ids);
    state.insert(QLatin1String(key), perUser);
}

BackendReply getExhibition(SampleBackend &backend, const BackendRequest &request)
{
    const qint64 id = request.intField(QStringLiteral("p.id"), 0);
    const QJsonObject exh = exhibition(backend, id);
    if (exh.isEmpty())
        return BackendReply::error(kNoSuchExhibition, QStringLiteral("展会不存在"));
    const QJsonObject fix = services(backend);

    QJsonArray pavilions;
    // Exhibitions listed under "noPavilions" get an empty array even if a pavilion of that name
    // exists.
    if (!fix.value(QStringLiteral("noPavilions")).toArray().contains(QJsonValue(id))) {
        for (const QJsonValue &v : fix.value(QStringLiteral("pavilions")).toArray()) {
            const QJsonObject p = v.toObject();
            // The link is the pavilion's name, since the comparison has no id to go by.
            if (p.value(QStringLiteral("name")) == exh.value(QStringLiteral("pavilion")))
                pavilions.append(QJsonObject{{QStringLiteral("id"), p.value(QStringLiteral("id"))},
                                             {QStringLiteral("name"), p.value(QStringLiteral("name"))},
                                             {QStringLiteral("address"), p.value(QStringLiteral("address"))},
                                             {QStringLiteral("latitude"), p.value(QStringLiteral("latitude"))},
                                             {QStringLiteral("longitude"), p.value(QStringLiteral("longitude"))}});
        }
    }
    // The hub's carousel shows the billboards of the back end's hub place list, in this order.
    QJsonArray bbList;
    const QJsonArray billboards = backend.fixture(QStringLiteral("billboards")).toArray();
    // A billboard missing from the fixture is skipped and the rest keep their order.
    for (qint64 bbId : {4, 1, 9, 3, 5})
        if (QJsonObject bb = findById(billboards, bbId); !bb.isEmpty())
            bbList.append(bb);
    QJsonArray carousel;
    // Exhibition 12 gets the pictures 121, 122 and 123.
    for (int k = 1; k <= 3; ++k)
        carousel.append(QStringLiteral("pic/carousel/%1.png").arg(id * 10 + k));

    bool favor = false;
    // This action is also open to requests without a user, so the optional must be tested before
    // it is read; such requests see favor as 0.
    if (request.userId)
        favor = userList(backend, "favor", *request.userId, {}).contains(QJsonValue(id));
    // "carousel" and "guide" go out as JSON text, while "pavilions", "btns" and "bbList" are
    // nested values. "ee_id" is calculated, so exhibition 12 has 120.
    return BackendReply::ok(QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), exh.value(QStringLiteral("name"))},
        {QStringLiteral("ee_id"), id * 10},
        {QStringLiteral("favor"), favor ? 1 : 0},
        {QStringLiteral("pavilions"), pavilions},
        {QStringLiteral("btns"), perExhibition(fix.value(QStringLiteral("btns")).toObject(), id)},
        {QStringLiteral("bbList"), bbList},
        {QStringLiteral("type"), exh.value(QStringLiteral("type"))},
        {QStringLiteral("brief"), fix.value(QStringLiteral("brief")).toString().arg(exh.value(QStringLiteral("name")).toString())},
        {QStringLiteral("invest_info"), fix.value(QStringLiteral("invest_info"))},
        {QStringLiteral("carousel"), jsonText(carousel)},
        {QStringLiteral("guide"), jsonText(perExhibition(fix.value(QStringLiteral("guides")).toObject(), id).toArray())},
        {QStringLiteral("startdate"), exh.value(QStringLiteral("startdate"))},
        {QStringLiteral("enddate"), exh.value(QStringLiteral("enddate"))},
    });
}

BackendReply favorExh(SampleBackend &backend, const BackendRequest &request)
{
    const qint64 id = request.intField(QStringLiteral("p.id"), 0);
    if (exhibition(backend, id).isEmpty())
        return BackendReply::error(kNoSuchExhibition, QStringLiteral("展会不存在"));
    // Following is the default when the option is absent; a number other than 1 unfollows.
    const bool follow = request.intField(QStringLiteral("p.int1"), 1) == 1;
    QJsonArray ids = userList(backend, "favor", *request.userId, {});
    const bool following = ids.contains(QJsonValue(id));
    // An id already present is not added again, so repeated follows keep the list free of
    // duplicates and in its old order.
    if (follow && !following)
        ids.append(id);
    // Goes from the end so that removals do not shift entries still to be checked.
    if (!follow)
        for (qsizetype i = ids.size() - 1; i >= 0; --i)
            if (ids.at(i).toInteger() == id)
                ids.removeAt(i);
    setUserList(backend, "favor", *request.userId, ids);
    return BackendReply::ok();
}

// The id only decides between an error and the list; known exhibitions share the same booth types.
BackendReply listBoothType(SampleBackend &backend, const BackendRequest &request)
{
    if (exhibition(backend, request.intField(QStringLiteral("p.id"), 0)).isEmpty())
        return BackendReply::error(kNoSuchExhibition, QStringLiteral("展会不存在"));
    return BackendReply::ok(services(backend).value(QStringLiteral("boothTypes")).toArray());
}

BackendReply searchBooth(SampleBackend &backend, const BackendRequest &request)
{
    const qint64 exhId = request.intField(QStringLiteral("p.id"), 0);
    if (exhibition(backend, exhId).isEmpty())
        return BackendReply::error(kNoSuchExhibition, QStringLiteral("展会不存在"));
    const qint64 category = request.intField(QStringLiteral("p.int1"), 0);
    QJsonArray booths;
    int number = 0;
    for (const QJsonValue &v : services(backend).value(QStringLiteral("exhibitors")).toArray()) {
        const QJsonObject e = v.toObject();
        // Counted before the category filter, so a booth keeps its id and number whichever
        // category is asked for.
        ++number;
        // A category of 0 or below means no filter.
        if (category > 0 && e.value(QStringLiteral("type_id")).toInteger() != category)
            continue;
        // For exhibition 7 and the third exhibitor the id is 7003. The letter comes from 7 % 5 =
        // 2, which is C, and the number is padded to two digits, giving C03. Ids of different
        // exhibitions stay apart up to 999 exhibitors.
        booths.append(QJsonObject{
            {QStringLiteral("id"), exhId * 1000 + number},
            {QStringLiteral("booth_no"), QStringLiteral("%1%2").arg(QChar(u'A' + int(exhId % 5))).arg(number, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("ee_id"), e.value(QStringLiteral("id"))},
            {QStringLiteral("exhibitor"), e.value(QStringLiteral("name"))},
            {QStringLiteral("logo"), e.value(QStringLiteral("logo"))},
        });
    }
    // Booth rows have no "name", so the keyword is matched against the exhibitor's name.
    return pageOf(booths, request, QStringLiteral("exhibitor"));
}

BackendReply listExhibitionLayout(SampleBackend &backend, const BackendRequest &request)
{
    const qint64 exhId = request.intField(QStringLiteral("p.id"), 0);
    if (exhibition(backend, exhId).isEmpty())
        return BackendReply::error(kNoSuchExhibition, QStringLiteral("展会不存在"));
    const int count = perExhibition(services(backend).value(QStringLiteral("layoutCounts")).toObject(), exhId).toInt();
    QJsonArray list;
    // Hall 2 of exhibition 7 has the id 702 and the picture pic/layout/702.png. A count of 0 gives
    // an empty list.
    for (int k = 1; k <= count; ++k)
        list.append(QJsonObject{{QStringLiteral("id"), exhId * 100 + k},
                                {QStringLiteral("name"), QStringLiteral("%1号馆").arg(k)},
                                {QStringLiteral("pic"), QStringLiteral("pic/layout/%1.png").arg(exhId * 100 + k)}});
    return BackendReply::ok(list);
}

BackendReply listFollowedExhibitor(SampleBackend &backend, const BackendRequest &request)
{
    const QJsonObject fix = services(backend);
    // The fixture's list stands in until a list has been saved for this user.
    const QJsonArray ids = userList(backend, "followedExhibitors", *request.userId, fix.value(QStringLiteral("followedExhibitors")).toArray());
    const QString keyword = request.field(QStringLiteral("p.q.k")).trimmed();
    const QJsonArray exhibitors = fix.value(QStringLiteral("exhibitors")).toArray();
    QJsonArray list;
    for (const QJsonValue &id : ids) {
        const QJsonObject e = findById(exhibitors, id.toInteger());
        // Ids without an exhibitor record are dropped. An empty keyword is contained in every
        // name, so it needs no case of its own.
        if (e.isEmpty() || !e.value(QStringLiteral("name")).toString().contains(keyword, Qt::CaseInsensitive))
            continue;
        // The row id is the position in this reply, counted from 1 after filtering, so it can
        // change with the keyword. Use "ee_id" to identify the exhibitor.
        list.append(QJsonObject{{QStringLiteral("id"), list.size() + 1},
                                {QStringLiteral("ee_id"), e.value(QStringLiteral("id"))},
                                {QStringLiteral("enterprise_id"), e.value(QStringLiteral("enterprise_id"))},
                                {QStringLiteral("from_user_id"), 0},
                                {QStringLiteral("name"), e.value(QStringLiteral("name"))},
                                {QStringLiteral("shortname"), e.value(QStringLiteral("shortname"))},
                                {QStringLiteral("logo"), e.value(QStringLiteral("logo"))}});
    }
    return BackendReply::ok(list);
}

// The handler keeps the bare pointer, so the table name must outlive it. String literals, as
// passed below, do.
BackendAction searchIn(const char *table)
{
    return [table](SampleBackend &backend, const BackendRequest &request) {
        return pageOf(services(backend).value(QLatin1String(table)).toArray(), request);
    };
}
} // namespace

// favorExh and listFollowedExhibitor read request.userId without testing it and are the two
// registered with true.
void registerServiceActions(SampleBackend &backend)
{
    backend.registerAction(QStringLiteral("/app/getExhibition"), false, getExhibition);
    backend.registerAction(QStringLiteral("/app/favorExh"), true, favorExh);
    backend.registerAction(QStringLiteral("/app/listBoothType"), false, listBoothType);
    backend.registerAction(QStringLiteral("/app/searchBooth"), false, searchBooth);
    backend.registerAction(QStringLiteral("/app/listExhibitionLayout"), false, listExhibitionLayout);
    backend.registerAction(QStringLiteral("/app/listFollowedExhibitor"), true, listFollowedExhibitor);
    backend.registerAction(QStringLiteral("/app/searchPavilion"), false, searchIn("pavilions"));
    backend.registerAction(QStringLiteral("/app/searchExhibitor"), false, searchIn("exhibitors"));
    backend.registerAction(QStringLiteral("/app/searchProduct"), false, searchIn("products"));
}
