// The contacts tab: user search and the IM friend list.
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"
#include "samplebackend/actions/ContactsSampleState.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Every user the back end knows by name, as the search lists them.
QJsonArray everyone(SampleBackend &backend)
{
    QJsonArray users;
    for (const qint64 id : sampleUserIds(backend)) {
        const QJsonObject card = sampleUserCard(backend, id);
        users.append(QJsonObject{{QStringLiteral("id"), id},
                                 {QStringLiteral("name"), card.value(QStringLiteral("name"))},
                                 {QStringLiteral("avatar"), card.value(QStringLiteral("avatar"))}});
    }
    return users;
}

// "p.q.k": the users whose name holds the keyword; an empty keyword finds nobody.
BackendReply searchUser(SampleBackend &backend, const BackendRequest &request)
{
    const QString keyword = request.field(QStringLiteral("p.q.k")).trimmed();
    QJsonArray found;
    if (!keyword.isEmpty())
        for (const QJsonValue &user : everyone(backend))
            if (user.toObject().value(QStringLiteral("name")).toString().contains(keyword, Qt::CaseInsensitive))
                found.append(user);
    return BackendReply::ok(found);
}

// The IM friends ("p.option" 2) or friend applications (1): none in the sample world.
BackendReply listFriend(SampleBackend &backend, const BackendRequest &)
{
    BackendReply reply = BackendReply::ok(QJsonArray{});
    reply.ts = backend.nowMs();
    return reply;
}

BackendReply delFriend(SampleBackend &, const BackendRequest &request)
{
    if (request.intField(QStringLiteral("p.id")) <= 0)
        return BackendReply::error(104001, QStringLiteral("用户不存在"));
    return BackendReply::ok();
}

} // namespace

void registerContactsTabActions(SampleBackend &backend)
{
    backend.registerAction(QStringLiteral("/app/searchUser"), true, searchUser);
    backend.registerAction(QStringLiteral("/app/listFriend"), true, listFriend);
    backend.registerAction(QStringLiteral("/app/delFriend"), true, delFriend);
}
