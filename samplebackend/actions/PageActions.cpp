// Exhibition and pavilion detail, notices and news items.
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"
#include "samplebackend/actions/BackendWebPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {
// Answers requests for one pavilion, for pages of notices, for single notices and for news items,
// building the replies from fixture data on each request and storing nothing. Both kinds of notice
// are generated by one helper from a short recipe in the fixture. The paging action and the page
// for a single notice share that helper, so an id shown in a list opens the same notice. Two
// factory functions return handlers bound to one kind of notice, and the registration at the end
// ties the handlers to their paths.
constexpr int kNoSuchPavilion = 109001;
constexpr int kNoSuchNews = 109002;
constexpr int kPavilionPictureBase = 900; // carousel pictures "pic/carousel/<900 + 10 id + k>.png"

QJsonObject pages(SampleBackend &backend)
{
    return backend.fixture(QStringLiteral("pages")).toObject();
}

BackendReply getPavilion(SampleBackend &backend, const BackendRequest &request)
{
    const qint64 id = request.intField(QStringLiteral("p.id"), 0);
    QJsonObject pavilion;
    // The loop runs on after a match, so the last record with this id would win. With no match the
    // object stays empty and the request is refused below.
    for (const QJsonValue &v : backend.fixture(QStringLiteral("services")).toObject().value(QStringLiteral("pavilions")).toArray())
        if (v.toObject().value(QStringLiteral("id")).toInteger() == id)
            pavilion = v.toObject();
    if (pavilion.isEmpty())
        return BackendReply::error(kNoSuchPavilion, QStringLiteral("展馆不存在"));
    const QJsonObject fix = pages(backend);
    const QString name = pavilion.value(QStringLiteral("name")).toString();
    // The running exhibitions held in it.
    QJsonArray exhList;
    for (const QJsonValue &v : backend.fixture(QStringLiteral("exhibitions")).toArray()) {
        const QJsonObject exh = v.toObject();
        // Exhibitions are tied to the pavilion by exact name, not by id, so both fixtures must
        // spell it alike. Status 4 marks a running one.
        if (exh.value(QStringLiteral("pavilion")).toString() == name && exh.value(QStringLiteral("status")).toInt() == 4)
            exhList.append(exh);
    }
    QJsonArray carousel;
    // Pavilion 3 with k = 2 gives 900 + 30 + 2 = 932. The ids lie ten numbers apart, so a count
    // above 10 would run into the next pavilion's pictures.
    for (int k = 1; k <= fix.value(QStringLiteral("pavilionCarousel")).toInt(); ++k)
        carousel.append(QStringLiteral("pic/carousel/%1.png").arg(kPavilionPictureBase + id * 10 + k));
    QJsonObject data = pavilion;
    data.insert(QStringLiteral("brief"), fix.value(QStringLiteral("pavilionBrief")).toString().arg(name));
    // The carousel travels as a string that holds JSON text, while exhList below is a nested
    // array.
    data.insert(QStringLiteral("carousel"), QString::fromUtf8(QJsonDocument(carousel).toJson(QJsonDocument::Compact)));
    data.insert(QStringLiteral("exhList"), exhList);
    return BackendReply::ok(data);
}

// The notices of one kind ("exh" or "exhibitor"), newest first.
QJsonArray notices(SampleBackend &backend, const QString &kind)
{
    const QJsonObject fix = pages(backend);
    const QJsonObject spec = fix.value(QStringLiteral("notices")).toObject().value(kind).toObject();
    const QJsonArray titles = spec.value(QStringLiteral("titles")).toArray();
    const qint64 start = fix.value(QStringLiteral("noticeStartMs")).toInteger();
    const qint64 step = fix.value(QStringLiteral("noticeStepMs")).toInteger();
    const int firstId = spec.value(QStringLiteral("firstId")).toInt();
    QJsonArray list;
    // Titles repeat in turn with a running number: with 3 titles, i = 4 takes the second title and
    // adds （5）. Ids rise from firstId while dt drops by one step per entry. The test for empty
    // titles keeps the modulo from dividing by zero.
    for (int i = 0; i < spec.value(QStringLiteral("count")).toInt() && !titles.isEmpty(); ++i)
        list.append(QJsonObject{{QStringLiteral("id"), firstId + i},
                                {QStringLiteral("title"), QStringLiteral("%1（%2）").arg(titles.at(i % titles.size()).toString()).arg(i + 1)},
                                {QStringLiteral("from"), spec.value(QStringLiteral("from"))},
                                {QStringLiteral("dt"), start - i * step}});
    return list;
}

BackendAction pageNotices(const QString &kind)
{
    // The kind is captured by value because the handler outlives this call and the parameter is
    // only a reference.
    return [kind](SampleBackend &backend, const BackendRequest &request) {
        const QJsonArray all = notices(backend, kind);
        const qint64 page = std::max<qint64>(1, request.intField(QStringLiteral("p.q.no"), 1));
        const qint64 size = std::clamp<qint64>(request.intField(QStringLiteral("p.q.size"), 10), 1, 100);
        QJsonArray list;
        // Page 3 of size 10 covers indexes 20 to 29. A page past the end gives an empty list,
        // still with the full total.
        for (qint64 i = (page - 1) * size; i < all.size() && i < page * size; ++i)
            list.append(all.at(i));
        return BackendReply::ok(
            QJsonObject{{QStringLiteral("total"), all.size()}, {QStringLiteral("ts"), 0}, {QStringLiteral("list"), list}});
    };
}

BackendPageAction noticePage(const QString &kind)
{
    return [kind](SampleBackend &backend, const QString &, const BackendRequest &request) -> std::optional<BackendFile> {
        const qint64 id = request.intField(QStringLiteral("p.id"));
        for (const QJsonValue &v : notices(backend, kind)) {
            const QJsonObject notice = v.toObject();
            if (notice.value(QStringLiteral("id")).toInteger() == id)
                return BackendWebPage::page(notice.value(QStringLiteral("title")).toString(),
                                            QStringLiteral("<p>发布：%1</p><p>通知编号 %2</p>")
                                                .arg(notice.value(QStringLiteral("from")).toString().toHtmlEscaped())
                                                .arg(id),
                                            request);
        }
        // An empty optional means that this kind has no notice with the requested id.
        return std::nullopt;
    };
}

// A news item as HTML text in "desc".
BackendReply getExhNews(SampleBackend &backend, const BackendRequest &request)
{
    const qint64 id = request.intField(QStringLiteral("p.id"), 0);
    if (id <= 0)
        return BackendReply::error(kNoSuchNews, QStringLiteral("资讯不存在"));
    BackendReply reply = BackendReply::ok();
    // The text goes into desc, not into the data. No record is looked up: a positive id gets the
    // shared template with a heading such as 展会资讯 12 filled in.
    reply.desc = pages(backend).value(QStringLiteral("newsHtml")).toString().arg(QStringLiteral("展会资讯 %1").arg(id));
    return reply;
}
} // namespace

void registerPageActions(SampleBackend &backend)
{
    backend.registerAction(QStringLiteral("/app/getPavilion"), false, getPavilion);
    backend.registerAction(QStringLiteral("/app/pageExhNotice"), false, pageNotices(QStringLiteral("exh")));
    backend.registerAction(QStringLiteral("/app/pageExhibitorNotice"), false, pageNotices(QStringLiteral("exhibitor")));
    backend.registerAction(QStringLiteral("/app/getExhNews"), false, getExhNews);
    backend.registerGet(QStringLiteral("/app/getExhNotice"), noticePage(QStringLiteral("exh")));
    backend.registerGet(QStringLiteral("/app/getExhibitorNotice"), noticePage(QStringLiteral("exhibitor")));
}
