// Card-exchange requests between users. State: "relations" maps "<from>:<to>" to the
// relation id, "pending" maps a user id to the applications waiting for that user
// (each a ContactsPendingBean in reply form), "nextId" the next relation id.
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"
#include "samplebackend/actions/ContactsSampleState.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace {

// Besides the keys listed at the top, this area holds "accepted": user id to the ids of fixture
// applications that user has accepted. The fixture itself is never edited, so this list is what
// marks them as dealt with.
const QString kArea = QStringLiteral("contacts");
constexpr int kNoSuchUser = 104001;
constexpr int kRefused = 108001;

// A user's public card data: an account's or a sample person's.
std::optional<QJsonObject> person(SampleBackend &backend, qint64 id)
{
    // Accounts are looked up before sample people, so an account wins if both have the id. The
    // account's "realname" becomes "name" here, and an account without an enterprise gets an empty
    // org and enterprise_id 0.
    if (SampleBackend::Account *account = backend.findAccount(id)) {
        const QJsonObject record = account->profile();
        const QJsonObject enterprise = record.value(QStringLiteral("enterprise")).toObject();
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("name"), record.value(QStringLiteral("realname"))},
                           {QStringLiteral("avatar"), record.value(QStringLiteral("avatar"))},
                           {QStringLiteral("org"), enterprise.value(QStringLiteral("name"))},
                           {QStringLiteral("title"), QString()},
                           {QStringLiteral("mobile"), record.value(QStringLiteral("mobile"))},
                           {QStringLiteral("enterprise_id"), enterprise.value(QStringLiteral("id")).toInteger()}};
    }
    const QJsonObject sample = samplePerson(backend, id);
    if (sample.isEmpty())
        return std::nullopt;
    return sample;
}

// The relation id of one user's card-exchange request to another, made on first use.
int relationId(SampleBackend &backend, QJsonObject &state, qint64 from, qint64 to)
{
    // Nested objects come out of QJsonObject as copies, so each change below has to be inserted
    // back into state to last. The key has a direction: "7:9" and "9:7" are two relations with
    // their own ids.
    QJsonObject relations = state.value(QStringLiteral("relations")).toObject();
    const QString key = QStringLiteral("%1:%2").arg(from).arg(to);
    if (!relations.contains(key)) {
        // A missing "nextId" reads as 0, which means no id was handed out yet. Numbering then
        // starts at the fixture's firstContactId, or 5000 without one: the first pair gets 5000
        // and 5001 is stored for the next.
        int next = state.value(QStringLiteral("nextId")).toInt();
        if (next <= 0)
            next = backend.fixture(QStringLiteral("imcontacts")).toObject().value(QStringLiteral("firstContactId")).toInt(5000);
        relations.insert(key, next);
        state.insert(QStringLiteral("nextId"), next + 1);
        state.insert(QStringLiteral("relations"), relations);
    }
    return relations.value(key).toInt();
}

// Puts (or refreshes) the application at the top of the receiver's pending list.
void addPending(QJsonObject &state, qint64 receiver, const QJsonObject &application)
{
    QJsonObject pending = state.value(QStringLiteral("pending")).toObject();
    const QString key = QString::number(receiver);
    QJsonArray list = pending.value(key).toArray();
    // Walks backwards so that removing an entry doesn't shift those still to be checked. Dropping
    // the sender's earlier application keeps one entry per sender, now with the latest memo.
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (list.at(i).toObject().value(QStringLiteral("user_id")) == application.value(QStringLiteral("user_id")))
            list.removeAt(i);
    list.prepend(application);
    pending.insert(key, list);
    state.insert(QStringLiteral("pending"), pending);
}

// The fixture's applications waiting for `me` (those not accepted yet are still pending).
QJsonArray fixturePendingOf(SampleBackend &backend, qint64 me)
{
    // A missing level anywhere in this chain gives an empty object or array, so a user without
    // fixture data simply has no applications.
    return backend.fixture(QStringLiteral("cards")).toObject().value(QStringLiteral("owners")).toObject()
        .value(QString::number(me)).toObject().value(QStringLiteral("pending")).toArray();
}

// Whether `applicant` has an application waiting for `me`, made live or in the fixture.
bool hasApplied(SampleBackend &backend, qint64 me, qint64 applicant)
{
    const QJsonObject &state = backend.areaState(kArea);
    const QString key = QString::number(me);
    for (const QJsonValue &v : state.value(QStringLiteral("pending")).toObject().value(key).toArray())
        if (v.toObject().value(QStringLiteral("user_id")).toInteger() == applicant)
            return true;
    // Fixture applications stay in the fixture after being accepted, so they count only while
    // their id is absent from "accepted". If application 12 from user 7 is listed there, user 7 no
    // longer counts as having applied through it.
    const QJsonArray accepted = state.value(QStringLiteral("accepted")).toObject().value(key).toArray();
    for (const QJsonValue &v : fixturePendingOf(backend, me)) {
        const QJsonObject application = v.toObject();
        if (application.value(QStringLiteral("user_id")).toInteger() == applicant
            && !accepted.contains(application.value(QStringLiteral("id"))))
            return true;
    }
    return false;
}

// Accepting the application of `applicant`: it leaves the pending list and each user's card
// goes into the other's holder.
BackendReply acceptContacts(SampleBackend &backend, qint64 me, qint64 applicant)
{
    // An application can come from live state or from the fixture, and both are settled here: live
    // ones are removed, fixture ones have their id recorded. Handling only one source would leave
    // hasApplied still reporting the applicant.
    QJsonObject &state = backend.areaState(kArea);
    const QString key = QString::number(me);
    bool found = false;
    QJsonObject pending = state.value(QStringLiteral("pending")).toObject();
    QJsonArray waiting = pending.value(key).toArray();
    for (qsizetype i = waiting.size() - 1; i >= 0; --i) {
        if (waiting.at(i).toObject().value(QStringLiteral("user_id")).toInteger() == applicant) {
            waiting.removeAt(i);
            found = true;
        }
    }
    pending.insert(key, waiting);
    state.insert(QStringLiteral("pending"), pending);
    QJsonObject accepted = state.value(QStringLiteral("accepted")).toObject();
    QJsonArray acceptedIds = accepted.value(key).toArray();
    // Ids already in "accepted" are passed over, so accepting the same fixture application again
    // neither adds a duplicate nor sets found.
    for (const QJsonValue &v : fixturePendingOf(backend, me)) {
        const QJsonObject application = v.toObject();
        if (application.value(QStringLiteral("user_id")).toInteger() == applicant
            && !acceptedIds.contains(application.value(QStringLiteral("id")))) {
            acceptedIds.append(application.value(QStringLiteral("id")));
            found = true;
        }
    }
    accepted.insert(key, acceptedIds);
    state.insert(QStringLiteral("accepted"), accepted);
    // Cards are exchanged only when something was really waiting. A repeated accept finds nothing
    // and is refused before sampleFileCardsBothWays is reached.
    if (!found)
        return BackendReply::error(kRefused, QStringLiteral("没有待处理的申请"));
    BackendReply reply = BackendReply::ok(sampleFileCardsBothWays(backend, me, applicant));
    reply.ts = backend.nowMs();
    return reply;
}

BackendReply addContacts(SampleBackend &backend, const BackendRequest &request)
{
    // The user id is dereferenced without a check, so this handler relies on being called with one
    // set.
    const qint64 me = *request.userId;
    const qint64 other = request.intField(QStringLiteral("p.id"));
    const qint64 option = request.intField(QStringLiteral("p.option"));
    // Option 2 accepts, with p.id naming the applicant, and option 1 asks, with p.id naming the
    // receiver. Accepting skips the checks below because acceptContacts refuses by itself when no
    // application matches.
    if (option == 2)
        return acceptContacts(backend, me, other);
    if (option != 1)
        return BackendReply::error(kRefused, QStringLiteral("不支持的操作"));
    if (other == me)
        return BackendReply::error(kRefused, QStringLiteral("不能与自己交换名片"));
    // Both sides must resolve to card data before anything is stored, so a refused request leaves
    // no pending entry and uses up no relation id.
    const std::optional<QJsonObject> target = person(backend, other);
    const std::optional<QJsonObject> sender = person(backend, me);
    if (!target || !sender)
        return BackendReply::error(kNoSuchUser, QStringLiteral("用户不存在"));

    // The other side asked first: asking back accepts, and both hold the cards.
    if (hasApplied(backend, me, other))
        return acceptContacts(backend, me, other);
    // Otherwise the request waits for the other side; no relation exists yet, so the reply
    // carries none.
    sampleApplyForCard(backend, me, other, request.field(QStringLiteral("p.str1")));
    BackendReply reply = BackendReply::ok();
    reply.ts = backend.nowMs();
    return reply;
}

} // namespace

// Returns only applications made live, newest first; those of the fixture are not included. The
// list is copied out under the back end's lock, so the caller can use it after the lock is
// released.
QJsonArray sampleContactsPending(SampleBackend &backend, qint64 userId)
{
    QJsonArray list;
    backend.withLock([&] {
        list = backend.areaState(kArea).value(QStringLiteral("pending")).toObject()
                   .value(QString::number(userId)).toArray();
    });
    return list;
}

// These are ids of fixture applications, not of users. Accepting a live application adds nothing
// here, since it is removed from "pending" instead.
QList<int> sampleAcceptedPending(SampleBackend &backend, qint64 userId)
{
    QList<int> ids;
    backend.withLock([&] {
        for (const QJsonValue &v : backend.areaState(kArea).value(QStringLiteral("accepted")).toObject()
                                       .value(QString::number(userId)).toArray())
            ids << v.toInt();
    });
    return ids;
}

// Takes no lock itself, unlike the two readers above. Asking again keeps the relation id of the
// pair and replaces the waiting entry, so a second request from 7 to 9 only changes its memo,
// sender data and place in the list.
void sampleApplyForCard(SampleBackend &backend, qint64 from, qint64 to, const QString &memo)
{
    const std::optional<QJsonObject> sender = person(backend, from);
    QJsonObject &state = backend.areaState(kArea);
    // relationId runs while the arguments are built, so "relations" and "nextId" are already in
    // state when addPending adds its own key. A sender without card data is still filed, with an
    // empty name and avatar.
    addPending(state, to,
               {{QStringLiteral("id"), relationId(backend, state, from, to)},
                {QStringLiteral("user_id"), from},
                {QStringLiteral("name"), sender ? sender->value(QStringLiteral("name")) : QJsonValue(QString())},
                {QStringLiteral("avatar"), sender ? sender->value(QStringLiteral("avatar")) : QJsonValue(QString())},
                {QStringLiteral("memo"), memo},
                {QStringLiteral("del"), 0}});
}

// Withdraws the live application of `from` waiting for `to` and tells whether there was one.
// Fixture applications are not looked at, and no cards are exchanged. The relation id stays in
// "relations", so a later application by the same pair reuses it.
bool sampleTakeApplication(SampleBackend &backend, qint64 from, qint64 to)
{
    QJsonObject &state = backend.areaState(kArea);
    QJsonObject pending = state.value(QStringLiteral("pending")).toObject();
    QJsonArray list = pending.value(QString::number(to)).toArray();
    bool found = false;
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).toObject().value(QStringLiteral("user_id")).toInteger() == from) {
            list.removeAt(i);
            found = true;
        }
    }
    // Written back even if nothing matched; the receiver then has the same list as before, or an
    // empty one.
    pending.insert(QString::number(to), list);
    state.insert(QStringLiteral("pending"), pending);
    return found;
}

void registerImContactsActions(SampleBackend &backend)
{
    backend.registerAction(QStringLiteral("/app/addContacts"), true, addContacts);
}
