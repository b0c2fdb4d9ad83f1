// People: who the sample people are, person detail, follows and one's own cards. State
// ("people"): "follows" maps a user id to the ids that user follows, "cards" a user id to that
// user's own cards, "nextCard" the next card id; both seeded from fixtures/people.json.
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"
#include "samplebackend/actions/ContactsSampleState.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Serves person details, follow lists and a user's own cards, and gives other modules the list of
// sample people. Follows and cards live in one mutable state object that is filled from the
// fixture on first use, so code here reaches it through the accessor that does the seeding.
// Handlers read a copy of a user's list, change it and write it back through the matching setter.
// People themselves come straight from fixtures and from the shared card lookup, and both follow
// searches feed their ids into one paging helper.
const QString kArea = QStringLiteral("people");
// Covers requests that are understood but turned down: following oneself, a card without a name,
// or a card id the user does not own.
constexpr int kRefused = 110001;
constexpr int kNoSuchUser = 104001;
// These names serve both as the suffix of the form fields, as in "p.userCard.mobile", and as the
// keys of the stored card. A field added here is therefore read and saved without further changes.
const QStringList kCardFields{QStringLiteral("name"),   QStringLiteral("title"), QStringLiteral("org"),
                              QStringLiteral("mobile"), QStringLiteral("tel"),   QStringLiteral("email"),
                              QStringLiteral("fax"),    QStringLiteral("web"),   QStringLiteral("address")};

// Returns a reference to the live state, so an insert through it lasts beyond the request. The
// "seeded" flag makes the fixture a starting point only: without it, each call would overwrite the
// follows and cards changed since.
QJsonObject &stateOf(SampleBackend &backend)
{
    QJsonObject &state = backend.areaState(kArea);
    if (!state.value(QStringLiteral("seeded")).toBool()) {
        const QJsonObject fixture = backend.fixture(kArea).toObject();
        state.insert(QStringLiteral("follows"), fixture.value(QStringLiteral("follows")));
        state.insert(QStringLiteral("cards"), fixture.value(QStringLiteral("ownCards")));
        // The first added card gets 8101, the next 8102, and so on.
        state.insert(QStringLiteral("nextCard"), 8101);
        state.insert(QStringLiteral("seeded"), true);
    }
    return state;
}

// JSON object keys are text, so user ids are turned into decimal strings. A user without an entry
// simply has an empty list.
QJsonArray followsOf(SampleBackend &backend, qint64 userId)
{
    return stateOf(backend).value(QStringLiteral("follows")).toObject().value(QString::number(userId)).toArray();
}

bool follows(SampleBackend &backend, qint64 who, qint64 whom)
{
    for (const QJsonValue &v : followsOf(backend, who))
        if (v.toInteger() == whom)
            return true;
    return false;
}

// Sets the follow to the wanted state whatever it was before, so repeating a call does no harm.
// Old entries go first and a new one is added at the end: following 5 turns [5, 7] into [7, 5],
// with no duplicates of 5.
void setFollow(SampleBackend &backend, qint64 who, qint64 whom, bool on)
{
    QJsonObject &state = stateOf(backend);
    QJsonObject all = state.value(QStringLiteral("follows")).toObject();
    QJsonArray list = all.value(QString::number(who)).toArray();
    // Running backwards keeps the indexes still to be visited valid after a removal.
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (list.at(i).toInteger() == whom)
            list.removeAt(i);
    if (on)
        list.append(whom);
    // Both objects above are copies, so the list has to go back into the map and the map into the
    // state; otherwise the change would be lost.
    all.insert(QString::number(who), list);
    state.insert(QStringLiteral("follows"), all);
}

// The user's posts under the user's name (anonymous ones are not counted).
int namedPosts(SampleBackend &backend, qint64 userId)
{
    int count = 0;
    for (const QJsonValue &v : backend.fixture(QStringLiteral("forum")).toObject().value(QStringLiteral("posts")).toArray()) {
        const QJsonObject post = v.toObject();
        // A post without an "is_hide" value reads as 0 and so counts as named.
        if (post.value(QStringLiteral("creator_id")).toInteger() == userId && post.value(QStringLiteral("is_hide")).toInt() == 0)
            ++count;
    }
    return count;
}

// The short form of a person, used for rows in lists and as the base of the detail reply. It does
// not check that the user exists; getUserInfo does so before calling it.
QJsonObject listPerson(SampleBackend &backend, qint64 userId)
{
    const QJsonObject card = sampleUserCard(backend, userId);
    return {{QStringLiteral("id"), userId},
            {QStringLiteral("name"), card.value(QStringLiteral("name"))},
            {QStringLiteral("title"), card.value(QStringLiteral("title"))},
            {QStringLiteral("avatar"), card.value(QStringLiteral("avatar"))},
            {QStringLiteral("org"), card.value(QStringLiteral("org"))}};
}

BackendReply getUserInfo(SampleBackend &backend, const BackendRequest &request)
{
    const qint64 id = request.intField(QStringLiteral("p.id"));
    // Ids of 0 or below skip the lookup and end as an unknown user.
    const QJsonObject card = id > 0 ? sampleUserCard(backend, id) : QJsonObject();
    if (card.isEmpty())
        return BackendReply::error(kNoSuchUser, QStringLiteral("用户不存在"));
    QJsonObject info = listPerson(backend, id);
    info.insert(QStringLiteral("org_id"), sampleEnterpriseOf(backend, id));
    info.insert(QStringLiteral("forum_sum"), namedPosts(backend, id));
    // Tells whether the asking user follows this person, not the reverse.
    info.insert(QStringLiteral("follow"), follows(backend, *request.userId, id) ? 1 : 0);
    const QJsonObject relation = sampleContactRelation(backend, *request.userId, id);
    // The "contacts" key is left out when the two users have no relation, so its presence carries
    // meaning.
    if (!relation.isEmpty())
        info.insert(QStringLiteral("contacts"), relation);
    return BackendReply::ok(info);
}

// The check for oneself comes before the lookup, so it wins even if the user has no card. The
// lookup applies to unfollowing as well.
BackendReply followUser(SampleBackend &backend, const BackendRequest &request)
{
    const qint64 id = request.intField(QStringLiteral("p.id"));
    if (id == *request.userId)
        return BackendReply::error(kRefused, QStringLiteral("不能关注自己"));
    if (sampleUserCard(backend, id).isEmpty())
        return BackendReply::error(kNoSuchUser, QStringLiteral("用户不存在"));
    // Exactly "1" follows; another value unfollows.
    setFollow(backend, *request.userId, id, request.field(QStringLiteral("p.opt")) == QLatin1String("1"));
    return BackendReply::ok();
}

// One page of people, filtered by "p.q.k" in their names.
BackendReply pageOf(SampleBackend &backend, const BackendRequest &request, const QList<qint64> &ids)
{
    const QString keyword = request.field(QStringLiteral("p.q.k"));
    QJsonArray matching;
    for (qint64 id : ids) {
        const QJsonObject person = listPerson(backend, id);
        // The match is case-sensitive and uses the keyword as sent. Filtering comes before paging,
        // so the total counts the matches, not the whole list.
        if (keyword.isEmpty() || person.value(QStringLiteral("name")).toString().contains(keyword))
            matching.append(person);
    }
    const qint64 page = std::max<qint64>(1, request.intField(QStringLiteral("p.q.no"), 1));
    const qint64 size = std::max<qint64>(1, request.intField(QStringLiteral("p.q.size"), 5));
    QJsonArray list;
    // With the default size of 5, page 2 covers indexes 5 to 9. A page past the end leaves the
    // list empty.
    for (qint64 i = (page - 1) * size; i < matching.size() && i < page * size; ++i)
        list.append(matching.at(i));
    BackendReply reply = BackendReply::ok(QJsonObject{{QStringLiteral("total"), matching.size()},
                                                      {QStringLiteral("ts"), backend.nowMs()},
                                                      {QStringLiteral("list"), list}});
    return reply;
}

// People appear in the order in which they were followed, since new follows are added at the end.
BackendReply searchFollow(SampleBackend &backend, const BackendRequest &request)
{
    QList<qint64> ids;
    for (const QJsonValue &v : followsOf(backend, *request.userId))
        ids << v.toInteger();
    return pageOf(backend, request, ids);
}

// The reverse of searchFollow: no index from followed to follower is kept, so this goes through
// the lists of all users and collects those that contain the asking user.
BackendReply searchMyFollow(SampleBackend &backend, const BackendRequest &request)
{
    QList<qint64> ids;
    const QJsonObject all = stateOf(backend).value(QStringLiteral("follows")).toObject();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (follows(backend, it.key().toLongLong(), *request.userId))
            ids << it.key().toLongLong();
    return pageOf(backend, request, ids);
}

QJsonArray ownCards(SampleBackend &backend, qint64 userId)
{
    return stateOf(backend).value(QStringLiteral("cards")).toObject().value(QString::number(userId)).toArray();
}

// Replaces the user's whole list, so callers must pass the complete set of cards and not just the
// changed one.
void setOwnCards(SampleBackend &backend, qint64 userId, const QJsonArray &cards)
{
    QJsonObject &state = stateOf(backend);
    QJsonObject all = state.value(QStringLiteral("cards")).toObject();
    all.insert(QString::number(userId), cards);
    state.insert(QStringLiteral("cards"), all);
}

// Builds the card from the form alone. On an update nothing is carried over from the old card, so
// the form has to send the fields that should survive.
QJsonObject cardFromForm(const BackendRequest &request, qint64 id)
{
    QJsonObject card{{QStringLiteral("id"), id}};
    for (const QString &field : kCardFields)
        card.insert(field, request.field(QStringLiteral("p.userCard.") + field));
    return card;
}

// The index of one of the user's own cards, or -1.
qsizetype ownCardIndex(const QJsonArray &cards, qint64 id)
{
    for (qsizetype i = 0; i < cards.size(); ++i)
        if (cards.at(i).toObject().value(QStringLiteral("id")).toInteger() == id)
            return i;
    return -1;
}

BackendReply listUserCard(SampleBackend &backend, const BackendRequest &request)
{
    // The data is the bare array, without total or paging.
    return BackendReply::ok(ownCards(backend, *request.userId));
}

BackendReply addUserCard(SampleBackend &backend, const BackendRequest &request)
{
    // The name is checked before an id is taken, so a refused form leaves the counter alone.
    if (request.field(QStringLiteral("p.userCard.name")).trimmed().isEmpty())
        return BackendReply::error(kRefused, QStringLiteral("请填写姓名"));
    QJsonObject &state = stateOf(backend);
    const int id = state.value(QStringLiteral("nextCard")).toInt();
    // The counter only moves up, so the id of a deleted card is not given out again.
    state.insert(QStringLiteral("nextCard"), id + 1);
    QJsonArray cards = ownCards(backend, *request.userId);
    const QJsonObject card = cardFromForm(request, id);
    cards.append(card);
    setOwnCards(backend, *request.userId, cards);
    return BackendReply::ok(card);
}

BackendReply updateUserCard(SampleBackend &backend, const BackendRequest &request)
{
    // The fallback of -1 differs from the 0 that a card without an id would read as, so a request
    // without an id does not hit such a card.
    const qint64 id = request.intField(QStringLiteral("p.userCard.id"), -1);
    QJsonArray cards = ownCards(backend, *request.userId);
    const qsizetype at = ownCardIndex(cards, id);
    if (at < 0)
        return BackendReply::error(kRefused, QStringLiteral("名片不存在"));
    // Replacing in place keeps both the id and the position in the list.
    cards.replace(at, cardFromForm(request, id));
    setOwnCards(backend, *request.userId, cards);
    return BackendReply::ok();
}

BackendReply delUserCard(SampleBackend &backend, const BackendRequest &request)
{
    QJsonArray cards = ownCards(backend, *request.userId);
    const qsizetype at = ownCardIndex(cards, request.intField(QStringLiteral("p.id"), -1));
    if (at < 0)
        return BackendReply::error(kRefused, QStringLiteral("名片不存在"));
    cards.removeAt(at);
    setOwnCards(backend, *request.userId, cards);
    return BackendReply::ok();
}

BackendReply sendContacts(SampleBackend &backend, const BackendRequest &request)
{
    const qint64 receiver = request.intField(QStringLiteral("p.int1"));
    // Checks that the card belongs to the sender before the receiver is looked at.
    if (ownCardIndex(ownCards(backend, *request.userId), request.intField(QStringLiteral("p.id"), -1)) < 0)
        return BackendReply::error(kRefused, QStringLiteral("名片不存在"));
    // The cheap comparisons come first, so the card lookup runs only for a positive id other than
    // the sender's own.
    if (receiver == *request.userId || receiver <= 0 || sampleUserCard(backend, receiver).isEmpty())
        return BackendReply::error(kNoSuchUser, QStringLiteral("用户不存在"));
    sampleApplyForCard(backend, *request.userId, receiver, QString());
    return BackendReply::ok();
}

} // namespace

// Reads the fixture and not the mutable state; both happen to use the same key.
QJsonArray samplePeople(SampleBackend &backend)
{
    return backend.fixture(kArea).toObject().value(QStringLiteral("people")).toArray();
}

QJsonObject samplePerson(SampleBackend &backend, qint64 userId)
{
    for (const QJsonValue &v : samplePeople(backend))
        if (v.toObject().value(QStringLiteral("id")).toInteger() == userId)
            return v.toObject();
    return {};
}

// Lists accounts first in fixture order, then people not yet included, so someone present in both
// appears once. An account that findAccount does not know is skipped here but can still come in
// through the people.
QList<qint64> sampleUserIds(SampleBackend &backend)
{
    QList<qint64> ids;
    for (const QJsonValue &v : backend.fixture(QStringLiteral("accounts")).toArray()) {
        const qint64 id = v.toObject().value(QStringLiteral("id")).toInteger();
        if (backend.findAccount(id))
            ids << id;
    }
    for (const QJsonValue &v : samplePeople(backend)) {
        const qint64 id = v.toObject().value(QStringLiteral("id")).toInteger();
        if (!ids.contains(id))
            ids << id;
    }
    // A record without an id reads as 0, which is not a usable user id.
    ids.removeAll(0);
    return ids;
}

// The handlers that dereference request.userId do so without a check and are registered with true.
// A new handler of that sort needs the same.
void registerPeopleActions(SampleBackend &backend)
{
    backend.registerAction(QStringLiteral("/app/getUserInfo"), true, getUserInfo);
    backend.registerAction(QStringLiteral("/app/followUser"), true, followUser);
    backend.registerAction(QStringLiteral("/app/searchFollow"), true, searchFollow);
    backend.registerAction(QStringLiteral("/app/searchMyFollow"), true, searchMyFollow);
    backend.registerAction(QStringLiteral("/app/listUserCard"), true, listUserCard);
    backend.registerAction(QStringLiteral("/app/addUserCard"), true, addUserCard);
    backend.registerAction(QStringLiteral("/app/updateUserCard"), true, updateUserCard);
    backend.registerAction(QStringLiteral("/app/delUserCard"), true, delUserCard);
    backend.registerAction(QStringLiteral("/app/sendContacts"), true, sendContacts);
}
