// Concurrent events, news, the application forms and the back end's web pages.
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"
#include "samplebackend/actions/BackendWebPage.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {
// State area shared by the news and form handlers: it holds "refuseNewsPages" and "applied".
const QString kArea = QStringLiteral("web");

// A fixture that is not an object becomes an empty one, so the lookups chained on this end in
// empty arrays and zeros instead of failing.
QJsonObject webFixture(SampleBackend &backend)
{
    return backend.fixture(QStringLiteral("web")).toObject();
}

// ---- concurrent events ----

QJsonArray eventsOf(SampleBackend &backend, qint64 exhibitionId)
{
    return webFixture(backend).value(QStringLiteral("events")).toObject().value(QString::number(exhibitionId)).toArray();
}

// Searches the events of all exhibitions, because the event page is asked for by event id alone.
// The first match wins, and an empty object means not found, which eventPage() tests for.
QJsonObject findEvent(SampleBackend &backend, qint64 id)
{
    const QJsonObject all = webFixture(backend).value(QStringLiteral("events")).toObject();
    for (const QJsonValue &list : all)
        for (const QJsonValue &e : list.toArray())
            if (e.toObject().value(QStringLiteral("id")).toInteger() == id)
                return e.toObject();
    return {};
}

BackendReply listExhibitionForum(SampleBackend &backend, const BackendRequest &request)
{
    return BackendReply::ok(eventsOf(backend, request.intField(QStringLiteral("p.id"))));
}

// ---- news ----

struct NewsType
{
    // Becomes the thousands part of the item ids that newsItem() builds and newsPage() takes
    // apart.
    qint64 id = 0;
    QString name;
};

// Flattens the types of all exhibitions into one list, as the news requests name a type or an item
// but no exhibition. Type ids must therefore be unique across exhibitions: pageExhNews() appends
// its rows once per matching entry, so a type listed twice would fill the page twice.
QList<NewsType> allNewsTypes(SampleBackend &backend)
{
    QList<NewsType> types;
    const QJsonObject byExhibition = webFixture(backend).value(QStringLiteral("newsTypes")).toObject();
    for (const QJsonValue &list : byExhibition)
        for (const QJsonValue &t : list.toArray())
            types.append({t.toObject().value(QStringLiteral("id")).toInteger(), t.toObject().value(QStringLiteral("name")).toString()});
    return types;
}

BackendReply listExhNewsType(SampleBackend &backend, const BackendRequest &request)
{
    const QString exhibitionId = QString::number(request.intField(QStringLiteral("p.id")));
    return BackendReply::ok(webFixture(backend).value(QStringLiteral("newsTypes")).toObject().value(exhibitionId).toArray());
}

// News items are made up per type: "<type>：第 n 条资讯", one every 20 minutes back from now.
QJsonObject newsItem(const NewsType &type, int n, qint64 nowMs)
{
    // Type 12 and n 3 give id 12003, picture 12003 % 7 = 5 and a time one hour before nowMs. n
    // must stay below 1000, or the id would run into those of the next type.
    const qint64 id = type.id * 1000 + n;
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), QStringLiteral("%1：第 %2 条资讯").arg(type.name).arg(n)},
            {QStringLiteral("face"), QStringLiteral("pic/bb/%1.png").arg(id % 7)},
            {QStringLiteral("dt"), nowMs - qint64(n) * 20 * 60 * 1000}};
}

// Answers one page of a type's news together with its top items. An unknown type is no error: the
// reply is ok with total 0 and two empty lists.
BackendReply pageExhNews(SampleBackend &backend, const BackendRequest &request)
{
    const qint64 typeId = request.intField(QStringLiteral("p.id"));
    const qint64 page = std::max<qint64>(1, request.intField(QStringLiteral("p.q.no"), 1));
    // A size of 0 or less becomes 1 and anything above 100 becomes 100; likewise a page below 1 is
    // read as page 1 above.
    const qint64 size = std::clamp<qint64>(request.intField(QStringLiteral("p.q.size"), 10), 1, 100);
    const QJsonObject fixture = webFixture(backend);
    const int count = fixture.value(QStringLiteral("newsPerType")).toInt();
    const int topCount = fixture.value(QStringLiteral("topPerType")).toInt();
    const qint64 now = backend.nowMs();

    // Tests list pages to refuse once under "refuseNewsPages".
    QJsonObject &state = backend.areaState(kArea);
    // This is a copy of the stored array, so a removal takes effect only through the insert()
    // below. Each refusal uses up one entry: with [2, 2, 3], page 2 is refused twice and then
    // answered. The check comes before the type is looked at, so an entry applies to whichever
    // type is asked for first.
    QJsonArray refused = state.value(QStringLiteral("refuseNewsPages")).toArray();
    for (qsizetype i = 0; i < refused.size(); ++i) {
        if (refused.at(i).toInteger() == page) {
            refused.removeAt(i);
            state.insert(QStringLiteral("refuseNewsPages"), refused);
            return BackendReply::error(108002, QStringLiteral("稍后再试"));
        }
    }

    QJsonArray list;
    QJsonArray top;
    int total = 0;
    for (const NewsType &type : allNewsTypes(backend)) {
        if (type.id != typeId)
            continue;
        total = count;
        // n counts from 1. With 25 items and size 10, page 2 runs from 11 to 20, page 3 from 21 to
        // 25, and page 4 is empty while total stays 25.
        for (qint64 n = (page - 1) * size + 1; n <= count && n <= page * size; ++n)
            list.append(newsItem(type, int(n), now));
        // The top items go out with every page and are the type's first ones again, so on page 1
        // they also appear in the list.
        for (int n = 1; n <= topCount; ++n)
            top.append(newsItem(type, n, now));
    }
    BackendReply reply = BackendReply::ok(QJsonObject{{QStringLiteral("total"), total},
                                                      {QStringLiteral("ts"), now},
                                                      {QStringLiteral("list"), list},
                                                      {QStringLiteral("top"), top}});
    // The same clock reading serves the reply, the "ts" in its body and the items' times, so the
    // three agree.
    reply.ts = now;
    return reply;
}

// ---- application forms ----

QString appliedKey(const QString &kind, qint64 exhibitionId, qint64 userId)
{
    // The visitor form of user 12 for exhibition 5 is kept under "visitor/5/12". getApplyForm()
    // and apply() must build the key alike, or a submitted form would not be found again.
    return QStringLiteral("%1/%2/%3").arg(kind).arg(exhibitionId).arg(userId);
}

// Gives back the form as the user submitted it, with status 1, or else the blank one from the
// fixtures with status 0.
BackendReply getApplyForm(SampleBackend &backend, const BackendRequest &request, const QString &kind)
{
    const qint64 exhibitionId = request.intField(QStringLiteral("p.id"));
    const QJsonObject applied = backend.areaState(kArea).value(QStringLiteral("applied")).toObject();
    const QString key = appliedKey(kind, exhibitionId, request.userId.value_or(0));
    if (applied.contains(key))
        return BackendReply::ok(applied.value(key));
    QJsonObject form = webFixture(backend).value(QStringLiteral("forms")).toObject().value(kind).toObject();
    form.insert(QStringLiteral("status"), 0);
    return BackendReply::ok(form);
}

// A missing or empty "value" array gives an empty string, and so does a first value that is not a
// string: the number 5 counts as not filled in.
QString firstValue(const QJsonObject &field)
{
    const QJsonArray value = field.value(QStringLiteral("value")).toArray();
    return value.isEmpty() ? QString() : value.first().toString();
}

// Checks the whole form before touching the state, so a refused submission leaves an earlier one
// as it was. An accepted one replaces the earlier form of the same kind, exhibition and user.
BackendReply apply(SampleBackend &backend, const BackendRequest &request, const QString &kind)
{
    const qint64 exhibitionId = request.intField(QStringLiteral("p.id"));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.field(QStringLiteral("p.str1")).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return BackendReply::error(107101, QStringLiteral("申请表格式错误"));
    QJsonObject form = doc.object();
    for (const QJsonValue &v : form.value(QStringLiteral("custom")).toArray()) {
        const QJsonObject field = v.toObject();
        // "required" is read as a number, and a missing one gives 0, meaning optional. Text of
        // blanks only counts as empty. The first field that fails ends the check, so the message
        // names one field at a time.
        if (field.value(QStringLiteral("required")).toInt() != 0 && firstValue(field).trimmed().isEmpty())
            return BackendReply::error(107102, QStringLiteral("请填写%1").arg(field.value(QStringLiteral("name")).toString()));
    }
    // Overwrites any status sent along in the form; getApplyForm() returns this value later.
    form.insert(QStringLiteral("status"), 1);
    QJsonObject &state = backend.areaState(kArea);
    QJsonObject applied = state.value(QStringLiteral("applied")).toObject();
    applied.insert(appliedKey(kind, exhibitionId, request.userId.value_or(0)), form);
    // applied is a copy taken out of the state; without putting it back the submission would be
    // lost.
    state.insert(QStringLiteral("applied"), applied);
    return BackendReply::ok();
}

// ---- web pages ----

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

using BackendWebPage::page;

std::optional<BackendFile> eventPage(SampleBackend &backend, const QString &, const BackendRequest &request)
{
    const qint64 id = request.intField(QStringLiteral("p.id"));
    const QJsonObject event = findEvent(backend, id);
    if (event.isEmpty())
        return std::nullopt;
    // %1 stands in the paragraph and in the check-in link, and the single arg() fills both places.
    const QString body = QStringLiteral(
        "<p>活动编号 %1</p>"
        "<a id=\"exhibitor\" href=\"protocol://gotoPage:action=1&p.id1=5001&p.opt=2\">主办展商</a>"
        "<button id=\"renew\" onclick=\"location.href='protocol://gotoPage:action=2'\">刷新登录</button>"
        "<button id=\"checkin\" onclick=\"location.href='protocol://gotoPage:action=3&p.opt=1&p.id1=%1'\">签到</button>")
        .arg(id);
    return page(event.value(QStringLiteral("title")).toString(), body, request);
}

std::optional<BackendFile> newsPage(SampleBackend &backend, const QString &, const BackendRequest &request)
{
    const qint64 id = request.intField(QStringLiteral("p.id"));
    for (const NewsType &type : allNewsTypes(backend)) {
        // Undoes the numbering of newsItem(): id 12003 gives n 3 for type 12, but 1003 for type
        // 11, which the range check turns down as long as newsPerType is below 1000.
        const qint64 n = id - type.id * 1000;
        if (n >= 1 && n <= webFixture(backend).value(QStringLiteral("newsPerType")).toInt()) {
            const QJsonObject item = newsItem(type, int(n), backend.nowMs());
            return page(item.value(QStringLiteral("title")).toString(),
                        QStringLiteral("<p>%1的详细内容。</p>").arg(escaped(type.name)), request);
        }
    }
    return std::nullopt;
}

// The returned function outlives this call, so it captures title and body by value.
BackendPageAction fixedPage(const QString &title, const QString &body)
{
    return [title, body](SampleBackend &, const QString &, const BackendRequest &request) {
        return std::optional<BackendFile>(page(title, body, request));
    };
}
} // namespace

void registerWebActions(SampleBackend &backend)
{
    backend.registerAction(QStringLiteral("/app/listExhibitionForum"), false, listExhibitionForum);
    backend.registerAction(QStringLiteral("/app/listExhNewsType"), false, listExhNewsType);
    backend.registerAction(QStringLiteral("/app/pageExhNews"), false, pageExhNews);
    for (const QString &kind : {QStringLiteral("Exhibitor"), QStringLiteral("Visitor")}) {
        // The paths use the capitalised kind, the fixtures and state keys the lower-case one:
        // "/app/getApplyForm4Visitor" reads the form "visitor". Both handlers capture it by value,
        // since the loop variable is gone when a request arrives.
        const QString fixtureKind = kind.toLower();
        backend.registerAction(QStringLiteral("/app/getApplyForm4") + kind, true,
                               [fixtureKind](SampleBackend &b, const BackendRequest &r) { return getApplyForm(b, r, fixtureKind); });
        backend.registerAction(QStringLiteral("/app/apply") + kind, true,
                               [fixtureKind](SampleBackend &b, const BackendRequest &r) { return apply(b, r, fixtureKind); });
    }

    backend.registerGet(QStringLiteral("/app/getExhibitionForum"), BackendPageAction(eventPage));
    backend.registerGet(QStringLiteral("/app/getExhNews"), BackendPageAction(newsPage));
    backend.registerGet(QStringLiteral("/app/getPointCard"),
                        BackendPageAction([](SampleBackend &, const QString &, const BackendRequest &request) {
                            // Parsed to a number and printed again, so only digits and perhaps a
                            // minus sign go into the markup below.
                            const QString id = QString::number(request.intField(QStringLiteral("p.id")));
                            return std::optional<BackendFile>(page(
                                QStringLiteral("抽奖活动"),
                                QStringLiteral("<p>活动 %1：集齐展位印章即可抽奖。</p>"
                                               "<a id=\"collect\" href=\"/app/collectPointCard?p.id=%1\">领取集点卡</a>")
                                    .arg(id),
                                request));
                        }));
    // Target of the link in the page above. It records nothing, and its title and text do not
    // depend on the p.id in the link.
    backend.registerGet(QStringLiteral("/app/collectPointCard"),
                        fixedPage(QStringLiteral("集点卡"), QStringLiteral("<p>集点卡已领取。</p>")));
    backend.registerGet(QStringLiteral("/p/terms.html"),
                        fixedPage(QStringLiteral("用户协议"), QStringLiteral("<p>使用本应用即表示同意以下条款。</p>")));
    backend.registerGet(QStringLiteral("/p/about.html"),
                        fixedPage(QStringLiteral("关于我们"), QStringLiteral("<p>展会助手 1.6.0</p>")));
    backend.registerGet(QStringLiteral("/p/admin/index.html"),
                        fixedPage(QStringLiteral("管理"), QStringLiteral("<p>展会管理后台。</p>")));
}
