// The signed-in user's exhibition tickets and followed exhibitions, and the exhibitions an
// organisation attended or hosted.
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {
// The rows of one page of a list, counted from 1.
QJsonArray pageOf(const QJsonArray &all, const BackendRequest &request, qint64 fallbackSize)
{
    const qint64 page = std::max<qint64>(1, request.intField(QStringLiteral("p.q.no"), 1));
    const qint64 size = std::max<qint64>(1, request.intField(QStringLiteral("p.q.size"), fallbackSize));
    QJsonArray list;
    for (qint64 i = (page - 1) * size; i < std::min<qint64>(all.size(), page * size); ++i)
        list.append(all.at(i));
    return list;
}

// "p.q.opt" "1" the valid tickets, "2" the expired ones, "p.q.size" a page; only the
// fixture's owner has any.
BackendReply pageExhTicket(SampleBackend &backend, const BackendRequest &request)
{
    const QJsonObject tickets = backend.fixture(QStringLiteral("tickets")).toObject();
    const QString opt = request.field(QStringLiteral("p.q.opt"));
    if (opt != QLatin1String("1") && opt != QLatin1String("2"))
        return BackendReply::error(1, QStringLiteral("参数错误"));
    const bool owner = request.userId == tickets.value(QStringLiteral("owner")).toInteger();
    const QJsonArray all = owner ? tickets.value(opt == QLatin1String("1") ? QStringLiteral("valid") : QStringLiteral("expired")).toArray()
                                 : QJsonArray();
    return BackendReply::ok(QJsonObject{{QStringLiteral("total"), all.size()}, {QStringLiteral("list"), pageOf(all, request, 5)}});
}

// The exhibitions each user follows: what "/favorExh" of the exhibition actions keeps, seeded
// from fixtures/favors.json until the user first follows or stops following one.
QJsonArray followed(SampleBackend &backend, qint64 userId)
{
    const QJsonValue kept =
        backend.areaState(QStringLiteral("services")).value(QStringLiteral("favor")).toObject().value(QString::number(userId));
    if (kept.isArray())
        return kept.toArray();
    return backend.fixture(QStringLiteral("favors")).toObject().value(QString::number(userId)).toArray();
}

// The followed exhibitions as full records, in the order they were followed.
BackendReply listExhFavor(SampleBackend &backend, const BackendRequest &request)
{
    const QJsonArray ids = followed(backend, *request.userId);
    const QJsonArray exhibitions = backend.fixture(QStringLiteral("exhibitions")).toArray();
    QJsonArray list;
    for (const QJsonValue &id : ids)
        for (const QJsonValue &exhibition : exhibitions)
            if (exhibition.toObject().value(QStringLiteral("id")).toInteger() == id.toInteger())
                list.append(exhibition);
    BackendReply reply = BackendReply::ok(list);
    reply.ts = 0;
    return reply;
}
// "p.opt" 4 the exhibitions the organisation "p.id" attended, 2 those it hosted, each with
// its exhibitor record there.
BackendReply pageExh(SampleBackend &backend, const BackendRequest &request)
{
    const QString opt = request.field(QStringLiteral("p.opt"));
    if (opt != QLatin1String("2") && opt != QLatin1String("4"))
        return BackendReply::error(1, QStringLiteral("参数错误"));
    const QJsonObject org =
        backend.fixture(QStringLiteral("organisations")).toObject().value(request.field(QStringLiteral("p.id"))).toObject();
    const QJsonArray roles = org.value(opt == QLatin1String("4") ? QStringLiteral("attended") : QStringLiteral("hosted")).toArray();
    const QJsonArray exhibitions = backend.fixture(QStringLiteral("exhibitions")).toArray();
    QJsonArray all;
    for (const QJsonValue &role : roles) {
        for (const QJsonValue &exhibition : exhibitions) {
            QJsonObject row = exhibition.toObject();
            if (row.value(QStringLiteral("id")) != role.toObject().value(QStringLiteral("exh")))
                continue;
            row.insert(QStringLiteral("ee_id"), role.toObject().value(QStringLiteral("ee_id")));
            row.insert(QStringLiteral("ee_type"), role.toObject().value(QStringLiteral("ee_type")));
            all.append(row);
        }
    }
    return BackendReply::ok(QJsonObject{{QStringLiteral("total"), all.size()}, {QStringLiteral("list"), pageOf(all, request, 5)}});
}

// One organisation by "p.id".
BackendReply getOrg(SampleBackend &backend, const BackendRequest &request)
{
    const qint64 id = request.intField(QStringLiteral("p.id"), 0);
    for (const QJsonValue &org : backend.fixture(QStringLiteral("organisations")).toObject().value(QStringLiteral("orgs")).toArray())
        if (org.toObject().value(QStringLiteral("id")).toInteger() == id)
            return BackendReply::ok(org);
    return BackendReply::error(1, QStringLiteral("机构不存在"));
}
} // namespace

void registerTicketActions(SampleBackend &backend)
{
    backend.registerAction(QStringLiteral("/app/pageExhTicket"), true, pageExhTicket);
    backend.registerAction(QStringLiteral("/app/listExhFavor"), true, listExhFavor);
    backend.registerAction(QStringLiteral("/app/pageExh"), false, pageExh);
    backend.registerAction(QStringLiteral("/app/getOrg"), false, getOrg);
}
