// Exhibition lists, billboards, billboard taps and the pictures they point at.
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"
#include "samplebackend/actions/ExhibitionPictures.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {
// What "p.q.k" asks for: a query record as JSON text, or a plain keyword.
struct ExhibitionQuery
{
    // A negative number sets no filter, so a default query with an empty keyword matches every
    // exhibition.
    int status = -1;
    int cityId = -1;
    int typeId = -1;
    QString keyword;
};

// Text that is not a JSON object becomes the keyword, with the number filters left off. The
// isObject test matters for text such as "[1]", which parses without error but holds no fields.
ExhibitionQuery parseQuery(const QString &k)
{
    ExhibitionQuery query;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(k.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        query.keyword = k.trimmed();
        return query;
    }
    const QJsonObject o = doc.object();
    auto number = [&](const char *key) {
        const QJsonValue v = o.value(QLatin1String(key));
        bool ok = false;
        // Numbers may come as JSON numbers or as strings: 3 and "3" both give 3. A missing field,
        // or a string such as "abc", gives -1 and so no filter.
        const int n = v.isString() ? v.toString().toInt(&ok) : v.toInt(-1);
        return v.isString() ? (ok ? n : -1) : n;
    };
    query.status = number("status");
    query.cityId = number("city_id");
    query.typeId = number("type_id");
    query.keyword = o.value(QStringLiteral("k")).toString().trimmed();
    return query;
}

// The filters that are set must all hold. The keyword is looked for, whatever its case, in the
// name, pavilion and city together.
bool matches(const QJsonObject &exh, const ExhibitionQuery &q)
{
    // 0 and -1 both mean "any", as the app sends -1 and an unset record 0.
    auto any = [](int v) { return v <= 0; };
    if (!any(q.status) && exh.value(QStringLiteral("status")).toInt() != q.status)
        return false;
    if (!any(q.cityId) && exh.value(QStringLiteral("city_id")).toInt() != q.cityId)
        return false;
    if (!any(q.typeId) && exh.value(QStringLiteral("type_id")).toInt() != q.typeId)
        return false;
    if (!q.keyword.isEmpty()) {
        const QString text = exh.value(QStringLiteral("name")).toString() + exh.value(QStringLiteral("pavilion")).toString()
                             + exh.value(QStringLiteral("city")).toString();
        if (!text.contains(q.keyword, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

BackendReply searchExhibition(SampleBackend &backend, const BackendRequest &request)
{
    const ExhibitionQuery query = parseQuery(request.field(QStringLiteral("p.q.k")));
    // Pages count from 1; raising lower values to 1 keeps the start index below from going
    // negative.
    const qint64 page = std::max<qint64>(1, request.intField(QStringLiteral("p.q.no"), 1));
    const qint64 size = std::clamp<qint64>(request.intField(QStringLiteral("p.q.size"), 10), 1, 1000);

    QJsonArray found;
    // Filtering comes before paging, so page positions count matches, not fixture entries.
    for (const QJsonValue &v : backend.fixture(QStringLiteral("exhibitions")).toArray())
        if (matches(v.toObject(), query))
            found.append(v);
    QJsonArray list;
    // With 25 matches and a size of 10, page 3 starts at index 20 and stops at 24, giving five
    // entries. A page past the end gives an empty list, not an error.
    for (qint64 i = (page - 1) * size; i < found.size() && i < page * size; ++i)
        list.append(found.at(i));
    // The time is read once so that the body's "ts" and the reply's own are equal.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The total counts all matches, not just this page, so the caller can tell how many pages
    // there are.
    BackendReply reply = BackendReply::ok(QJsonObject{{QStringLiteral("total"), found.size()},
                                                      {QStringLiteral("ts"), now},
                                                      {QStringLiteral("list"), list}});
    reply.ts = now;
    return reply;
}

BackendReply listBillboard(SampleBackend &backend, const BackendRequest &request)
{
    const qint64 place = request.intField(QStringLiteral("p.id1"), 1);
    // Place 2 is one exhibitor category's list: "p.id2" names the category; a billboard
    // without a category shows in every one.
    const qint64 category = place == 2 ? request.intField(QStringLiteral("p.id2"), 0) : 0;
    QJsonArray list;
    for (const QJsonValue &v : backend.fixture(QStringLiteral("billboards")).toArray()) {
        const QJsonObject bb = v.toObject();
        const QJsonValue own = bb.value(QStringLiteral("category"));
        // The test for a missing category has to come first: toInteger would read it as 0, and the
        // billboard would drop out of category 5, for instance.
        if (bb.value(QStringLiteral("place")).toInteger() == place && (own.isUndefined() || own.toInteger() == category))
            list.append(v);
    }
    return BackendReply::ok(list);
}

// The tap is only checked against the billboards' ids; nothing is counted or stored.
BackendReply billboardTapped(SampleBackend &backend, const BackendRequest &request)
{
    const qint64 id = request.intField(QStringLiteral("p.id"), 0);
    for (const QJsonValue &v : backend.fixture(QStringLiteral("billboards")).toArray())
        if (v.toObject().value(QStringLiteral("id")).toInteger() == id)
            return BackendReply::ok();
    return BackendReply::error(107001, QStringLiteral("广告不存在"));
}
} // namespace

void registerExhibitionActions(SampleBackend &backend)
{
    // These three handlers never read request.userId, unlike the card group ones.
    backend.registerAction(QStringLiteral("/app/searchExhibition"), false, searchExhibition);
    backend.registerAction(QStringLiteral("/app/listBillboard"), false, listBillboard);
    backend.registerAction(QStringLiteral("/app/bb"), false, billboardTapped);
    backend.registerGet(QStringLiteral("/pic/"), [](SampleBackend &, const QString &rest) -> std::optional<BackendFile> {
        QByteArray png = ExhibitionPictures::png(rest);
        // Empty bytes mean there is no picture for this path, so no file is returned rather than
        // an empty PNG.
        if (png.isEmpty())
            return std::nullopt;
        return BackendFile{png, "image/png"};
    });
}
