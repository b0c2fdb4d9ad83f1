// The card holder's relations, card groups and applications, the card rooms and the
// saving of recognised paper cards.
#include "core/util/ImageExtend.h"
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"
#include "samplebackend/actions/ContactsSampleState.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <map>
#include <mutex>
#include <vector>

namespace {

// Reply code for a missing entry or room and for an unreadable card; kNotAUser is kept for a card
// whose numbers match no account.
constexpr int kRefused = 109001;
constexpr int kNotAUser = 104001;
const QString kCardPrefix = QStringLiteral("upload/card/");
// Group membership is a string of bracketed ids, such as "[1][20]". The brackets keep a search for
// group 2 from matching group 20.
const QString kDefaultGroup = QStringLiteral("[1]");

// One card-holder entry: `owner` holds the card of `userId` (a user) or a paper card.
struct Relation
{
    int id = 0;
    qint64 owner = 0;
    // 0 for a paper card. relationJson uses this to choose between a user's card and the stored
    // one.
    qint64 userId = 0;
    QString groupIds;
    QString memo;
    QJsonObject card; // paper cards only
    // Entries are marked, not erased, so that a client asking for changes since a time stamp
    // learns of the deletion.
    int del = 0;
    // Time of the last change in the back end's clock. The 1 given to fixture rows is older than
    // any real time stamp, so they come only with a full download until something changes them.
    qint64 changed = 1;
};

struct Group
{
    int id = 0;
    qint64 owner = 0;
    QString name;
    // lv and ro are carried from the fixture to the reply; no code here decides anything by them.
    int lv = 0;
    int ro = 0;
    int del = 0;
    qint64 changed = 1;
};

struct Room
{
    QString name;
    // Kept in the order of joining. listCardRoomer counts on it: clients ask for the members after
    // the first few, so new ones must go at the end.
    QList<qint64> members;
};

struct CardsState
{
    bool seeded = false;
    std::vector<Relation> relations;
    std::vector<Group> groups;
    std::map<QString, Room> rooms;
    // Seeding raises nextGroup past the fixture's ids but not this counter, so fixture entry ids
    // have to stay below 6001 for new ones to be unique.
    int nextRelation = 6001;
    int nextGroup = 20;
};

// One lock for the card state of all back ends. It is not recursive: code that holds it must use
// the helpers above the sample functions, not those sample functions that take it themselves.
std::mutex &stateLock()
{
    static std::mutex m;
    return m;
}

QJsonObject cardsFixture(SampleBackend &backend)
{
    return backend.fixture(QStringLiteral("cards")).toObject();
}

QJsonObject ownerFixture(SampleBackend &backend, qint64 owner)
{
    return cardsFixture(backend).value(QStringLiteral("owners")).toObject().value(QString::number(owner)).toObject();
}

// Returns the back end's card state, filling it from the fixture on first use. Call it with
// stateLock held, and with the back end's lock too, since it uses areaState. The reference stays
// valid when other back ends are added, as std::map does not move its elements.
CardsState &stateOf(SampleBackend &backend)
{
    static std::map<const SampleBackend *, CardsState> states;
    CardsState &state = states[&backend];
    // A back end made later at the same address starts from the fixture again: its own
    // area state is new.
    QJsonObject &mark = backend.areaState(QStringLiteral("cards"));
    // Both marks are needed. For a new back end at a reused address, state.seeded is still true
    // from the old one, but its fresh area state has no mark, so the stale entries are dropped and
    // loaded again.
    if (state.seeded && mark.value(QStringLiteral("seeded")).toBool())
        return state;
    state = CardsState{};
    mark.insert(QStringLiteral("seeded"), true);
    state.seeded = true;
    const QJsonObject fixture = cardsFixture(backend);
    const QJsonObject owners = fixture.value(QStringLiteral("owners")).toObject();
    for (auto it = owners.begin(); it != owners.end(); ++it) {
        for (const QJsonValue &v : it.value().toObject().value(QStringLiteral("contacts")).toArray()) {
            const QJsonObject c = v.toObject();
            Relation r;
            r.id = c.value(QStringLiteral("id")).toInt();
            r.owner = it.key().toLongLong();
            r.userId = c.value(QStringLiteral("user_id")).toInteger();
            r.groupIds = c.value(QStringLiteral("group_ids")).toString();
            r.memo = c.value(QStringLiteral("memo")).toString();
            r.card = c.value(QStringLiteral("card")).toObject();
            state.relations.push_back(r);
        }
        for (const QJsonValue &v : it.value().toObject().value(QStringLiteral("groups")).toArray()) {
            const QJsonObject o = v.toObject();
            Group g;
            g.id = o.value(QStringLiteral("id")).toInt();
            g.owner = it.key().toLongLong();
            g.name = o.value(QStringLiteral("name")).toString();
            g.lv = o.value(QStringLiteral("lv")).toInt();
            g.ro = o.value(QStringLiteral("ro")).toInt();
            state.groups.push_back(g);
            // Keeps new group ids clear of the fixture's: a seeded group 35 makes the next one 36,
            // while ids below 20 leave the start at 20.
            state.nextGroup = std::max(state.nextGroup, g.id + 1);
        }
    }
    for (const QJsonValue &v : fixture.value(QStringLiteral("rooms")).toArray()) {
        const QJsonObject o = v.toObject();
        Room room;
        room.name = o.value(QStringLiteral("name")).toString();
        for (const QJsonValue &m : o.value(QStringLiteral("members")).toArray())
            room.members << m.toInteger();
        state.rooms[o.value(QStringLiteral("key")).toString()] = room;
    }
    return state;
}

// A user's business card: a sample person's, or an account's from its profile.
QJsonObject cardOf(SampleBackend &backend, qint64 userId)
{
    // Sample people come first, so a person wins over an account with the same id. An id that is
    // neither gives an empty object, which callers read as an unknown user.
    QJsonObject card = samplePerson(backend, userId);
    if (!card.isEmpty()) {
        // Card ids are derived from user ids: user 12 gets card 7012. sampleUserOfCard undoes
        // this, so the two must change together.
        card.insert(QStringLiteral("id"), 7000 + userId);
        // The enterprise id is not part of the card; relationJson puts it beside the card, from
        // enterpriseOf.
        card.remove(QStringLiteral("enterprise_id"));
        return card;
    }
    SampleBackend::Account *account = backend.findAccount(userId);
    if (!account)
        return {};
    const QJsonObject profile = account->profile();
    const QJsonObject extra = backend.fixture(QStringLiteral("me")).toObject().value(QStringLiteral("profiles"))
                                  .toObject().value(QString::number(userId)).toObject();
    // A usercard_id in the "me" fixture takes the place of the derived 7000 + userId, so an
    // account's card id can't be assumed from its user id.
    return {{QStringLiteral("id"), extra.value(QStringLiteral("usercard_id")).toInteger(7000 + userId)},
            {QStringLiteral("name"), profile.value(QStringLiteral("realname"))},
            {QStringLiteral("title"), extra.value(QStringLiteral("title")).toString()},
            {QStringLiteral("org"), extra.value(QStringLiteral("org")).toString()},
            {QStringLiteral("mobile"), profile.value(QStringLiteral("mobile"))},
            {QStringLiteral("email"), profile.value(QStringLiteral("email"))},
            {QStringLiteral("avatar"), profile.value(QStringLiteral("avatar"))}};
}

// Looks in the same order as cardOf, sample people and then the "me" profiles, and gives 0 when
// neither names an enterprise.
int enterpriseOf(SampleBackend &backend, qint64 userId)
{
    const QJsonObject person = samplePerson(backend, userId);
    if (!person.isEmpty())
        return person.value(QStringLiteral("enterprise_id")).toInt();
    return backend.fixture(QStringLiteral("me")).toObject().value(QStringLiteral("profiles")).toObject()
        .value(QString::number(userId)).toObject().value(QStringLiteral("enterprise_id")).toInt();
}

QJsonObject relationJson(SampleBackend &backend, const Relation &r)
{
    QJsonObject o{{QStringLiteral("id"), r.id},
                  {QStringLiteral("user_id"), r.userId},
                  {QStringLiteral("memo"), r.memo},
                  {QStringLiteral("group_ids"), r.groupIds},
                  {QStringLiteral("del"), r.del}};
    // A user's card is looked up at each call, so a changed profile shows in existing entries. A
    // paper card is sent as it was stored, under "card" instead of "usercard".
    if (r.userId > 0) {
        o.insert(QStringLiteral("usercard"), cardOf(backend, r.userId));
        o.insert(QStringLiteral("enterprise_id"), enterpriseOf(backend, r.userId));
    } else {
        o.insert(QStringLiteral("card"), r.card);
        o.insert(QStringLiteral("enterprise_id"), 0);
    }
    return o;
}

// Files the card of `userId` in the holder of `owner`, unless a live entry holds it.
void fileCard(SampleBackend &backend, CardsState &state, qint64 owner, qint64 userId)
{
    // Nobody holds their own card, so callers may pass the same user twice without checking.
    if (owner == userId)
        return;
    for (const Relation &r : state.relations)
        if (r.owner == owner && r.userId == userId && r.del == 0)
            return;
    // A deleted entry is not revived. Filing the card again makes a new row with a new id, and the
    // old row goes on reporting its deletion.
    Relation r;
    r.id = state.nextRelation++;
    r.owner = owner;
    r.userId = userId;
    r.groupIds = kDefaultGroup;
    r.changed = backend.nowMs();
    state.relations.push_back(r);
}

// Rows changed after the time stamp; a full download (0) gets the live rows only.
QJsonArray changedRelations(SampleBackend &backend, CardsState &state, qint64 owner, qint64 since)
{
    QJsonArray out;
    // With since 0, a row deleted at 6000 is left out. With since 5000 it is sent with del 1, and
    // a row last changed at 5000 or before is not sent.
    for (const Relation &r : state.relations)
        if (r.owner == owner && (since == 0 ? r.del == 0 : r.changed > since))
            out.append(relationJson(backend, r));
    return out;
}

QJsonObject groupJson(const Group &g)
{
    return {{QStringLiteral("id"), g.id}, {QStringLiteral("name"), g.name}, {QStringLiteral("lv"), g.lv},
            {QStringLiteral("ro"), g.ro}, {QStringLiteral("del"), g.del}};
}

// Groups changed after the time stamp; a full download (0) gets the live groups only.
QJsonArray changedGroups(CardsState &state, qint64 owner, qint64 since)
{
    QJsonArray out;
    for (const Group &g : state.groups)
        if (g.owner == owner && (since == 0 ? g.del == 0 : g.changed > since))
            out.append(groupJson(g));
    return out;
}

// Finds an entry only if it belongs to the owner and isn't deleted. The pointer goes into a
// vector, so it must not be kept across a push_back to relations.
Relation *liveRelation(CardsState &state, qint64 owner, int id)
{
    for (Relation &r : state.relations)
        if (r.id == id && r.owner == owner && r.del == 0)
            return &r;
    return nullptr;
}

Group *liveGroup(CardsState &state, qint64 owner, int id)
{
    for (Group &g : state.groups)
        if (g.id == id && g.owner == owner && g.del == 0)
            return &g;
    return nullptr;
}

BackendReply withTimeStamp(SampleBackend &backend, const QJsonValue &data)
{
    BackendReply reply = BackendReply::ok(data);
    // Taken from the same clock that stamps changed, so a client can hand it back as the since
    // value of its next download.
    reply.ts = backend.nowMs();
    return reply;
}

// The applications waiting for the owner: the fixture's and those sent since, without the
// accepted ones; after a time stamp the accepted ones come back marked deleted.
QJsonArray pendingFor(SampleBackend &backend, const QJsonArray &fixturePending, qint64 owner, qint64 since)
{
    const QList<int> accepted = sampleAcceptedPending(backend, owner);
    QJsonArray out;
    // Applications from the fixture have no time of change, so they come only with a full
    // download. Those sent since then are added to every answer, whatever the time stamp.
    for (const QJsonValue &v : fixturePending)
        if (!accepted.contains(v.toObject().value(QStringLiteral("id")).toInt()) && since == 0)
            out.append(v);
    for (const QJsonValue &v : sampleContactsPending(backend, owner))
        out.append(v);
    if (since != 0)
        for (int id : accepted)
            out.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("del"), 1}});
    return out;
}

BackendReply getContactsEx(SampleBackend &backend, const BackendRequest &request)
{
    const qint64 since = request.intField(QStringLiteral("p.ts"));
    const qint64 owner = *request.userId;
    const QJsonObject fixture = ownerFixture(backend, owner);
    // Taken before stateOf and held while the lists are built, so that entries and groups come
    // from one state. The functions pendingFor calls therefore must not take this lock again.
    std::lock_guard lock(stateLock());
    return withTimeStamp(backend, QJsonObject{
        {QStringLiteral("dlist"), changedRelations(backend, stateOf(backend), owner, since)},
        {QStringLiteral("group"), changedGroups(stateOf(backend), owner, since)},
        {QStringLiteral("plist"), pendingFor(backend, fixture.value(QStringLiteral("pending")).toArray(), owner, since)},
        {QStringLiteral("org_id"), fixture.value(QStringLiteral("org_id")).toInt()}});
}

BackendReply listContacts(SampleBackend &backend, const BackendRequest &request)
{
    std::lock_guard lock(stateLock());
    return withTimeStamp(backend, changedRelations(backend, stateOf(backend), *request.userId,
                                                   request.intField(QStringLiteral("p.q.ts"))));
}

BackendReply delContacts(SampleBackend &backend, const BackendRequest &request)
{
    // The fallback of -1 keeps a request without an id from matching a fixture entry whose id is
    // missing and was read as 0.
    const qint64 id = request.intField(QStringLiteral("p.id"), -1);
    std::lock_guard lock(stateLock());
    for (Relation &r : stateOf(backend).relations) {
        if (r.id == id && r.owner == *request.userId && r.del == 0) {
            r.del = 1;
            r.changed = backend.nowMs();
            return BackendReply::ok();
        }
    }
    return BackendReply::error(kRefused, QStringLiteral("名片不存在"));
}

BackendReply openCardRoom(SampleBackend &backend, const BackendRequest &request)
{
    std::lock_guard lock(stateLock());
    CardsState &state = stateOf(backend);
    QString key;
    // Draws a four-digit key, padded with zeros (42 becomes "0042"), until an unused one turns up.
    // Storing under a key in use would replace that room and its members.
    do
        key = QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(10000), 4, 10, QLatin1Char('0'));
    while (state.rooms.count(key));
    state.rooms[key] = Room{request.field(QStringLiteral("p.str1")), {*request.userId}};
    return BackendReply::ok(QJsonObject{{QStringLiteral("group_id"), QStringLiteral("room") + key},
                                        {QStringLiteral("key"), key}});
}

BackendReply joinCardRoom(SampleBackend &backend, const BackendRequest &request)
{
    std::lock_guard lock(stateLock());
    CardsState &state = stateOf(backend);
    const auto room = state.rooms.find(request.field(QStringLiteral("p.q.k")));
    if (room == state.rooms.end())
        return BackendReply::error(kRefused, QStringLiteral("房间不存在，请核对四位数字"));
    const qint64 joiner = *request.userId;
    // Joining again succeeds but changes nothing, so cards deleted after the first time are not
    // filed anew.
    if (!room->second.members.contains(joiner)) {
        // Exchanges cards between the newcomer and each member already there, both ways: joining a
        // room of three files up to six entries. fileCard skips pairs that already hold each
        // other's card.
        for (qint64 member : room->second.members) {
            fileCard(backend, state, joiner, member);
            fileCard(backend, state, member, joiner);
        }
        room->second.members << joiner;
    }
    return BackendReply::ok();
}

BackendReply listCardRoomer(SampleBackend &backend, const BackendRequest &request)
{
    std::lock_guard lock(stateLock());
    CardsState &state = stateOf(backend);
    const auto room = state.rooms.find(request.field(QStringLiteral("p.q.k")));
    if (room == state.rooms.end())
        return BackendReply::error(kRefused, QStringLiteral("房间不存在"));
    QJsonArray members;
    // p.q.size is how many members the client already has, used as the start index: with 2 of 5
    // known, members 2, 3 and 4 are sent. A negative value is raised to 0 to keep the index valid,
    // and one past the end gives an empty list.
    const qint64 held = std::max<qint64>(0, request.intField(QStringLiteral("p.q.size")));
    for (qsizetype i = held; i < room->second.members.size(); ++i) {
        const QJsonObject card = cardOf(backend, room->second.members[i]);
        members.append(QJsonObject{{QStringLiteral("id"), room->second.members[i]},
                                   {QStringLiteral("name"), card.value(QStringLiteral("name"))},
                                   {QStringLiteral("avatar"), card.value(QStringLiteral("avatar"))}});
    }
    return BackendReply::ok(members);
}

// The account one of the card's mobile numbers belongs to.
SampleBackend::Account *accountOfCard(SampleBackend &backend, const QJsonObject &profile)
{
    // Login names are compared as bare digits, so "138 0000-1111" is looked up as "13800001111".
    // The first number on the card with an account wins.
    static const QRegularExpression notDigit(QStringLiteral("[^0-9]"));
    for (const QJsonValue &v : profile.value(QStringLiteral("tel_cell")).toArray())
        if (SampleBackend::Account *account = backend.findAccountByLoginname(v.toString().remove(notDigit)))
            return account;
    return nullptr;
}

// Saves a recognised card in one of two ways. With p.int2 set to 1 it is kept as a paper card,
// even if its owner has an account. Otherwise the card's mobile numbers must lead to an account,
// whose card is filed for the user, and p.int1 set to 1 files the user's card with that account as
// well.
BackendReply allInOne(SampleBackend &backend, const BackendRequest &request)
{
    const QJsonDocument doc = QJsonDocument::fromJson(request.field(QStringLiteral("p.str1")).toUtf8());
    if (!doc.isObject())
        return BackendReply::error(kRefused, QStringLiteral("名片信息不正确"));
    const qint64 owner = *request.userId;
    const qint64 cardId = request.intField(QStringLiteral("p.id"));
    std::lock_guard lock(stateLock());
    CardsState &state = stateOf(backend);
    if (request.intField(QStringLiteral("p.int2")) == 1) {
        Relation r;
        r.id = state.nextRelation++;
        r.owner = owner;
        r.groupIds = kDefaultGroup;
        // The picture path needs no stored file: for card 7 it is "upload/card/7.jpg", which the
        // GET handler registered below answers with a drawn image.
        r.card = {{QStringLiteral("id"), cardId},
                  {QStringLiteral("pic"), kCardPrefix + QStringLiteral("%1.jpg").arg(cardId)},
                  {QStringLiteral("profile"), doc.object()}};
        r.changed = backend.nowMs();
        state.relations.push_back(r);
        // A user_id of 0 tells the client that the card was kept as paper and is tied to no user.
        return BackendReply::ok(QJsonObject{{QStringLiteral("user_id"), 0}});
    }
    SampleBackend::Account *account = accountOfCard(backend, doc.object());
    if (!account)
        return BackendReply::error(kNotAUser, QStringLiteral("系统内无此用户"));
    fileCard(backend, state, owner, account->id);
    if (request.intField(QStringLiteral("p.int1")) == 1)
        fileCard(backend, state, account->id, owner);
    return BackendReply::ok(QJsonObject{{QStringLiteral("user_id"), account->id}});
}

// A drawn stand-in for a photographed card.
QByteArray drawnCard(const QString &name)
{
    QImage image(320, 190, QImage::Format_RGB32);
    image.fill(QColor(250, 248, 240));
    QPainter painter(&image);
    // Colour and line lengths come from hashes of the name, so the same name gives the same
    // picture throughout a run and different names can be told apart.
    painter.fillRect(QRect(0, 0, 320, 36), QColor::fromHsv(int(qHash(name) % 360), 140, 200));
    painter.setPen(QColor(80, 80, 80));
    // Draws five lines, at y 70, 94, 118, 142 and 166. Each is 60 to 259 pixels long and ends at x
    // 289 at most, inside the 320 pixel width.
    for (int y = 70; y < 170; y += 24)
        painter.drawLine(30, y, 30 + int(qHash(name + QString::number(y)) % 200) + 60, y);
    // Painting has to be finished before the image is encoded.
    painter.end();
    return UIImageExt::encoded(image, "JPEG");
}

} // namespace

// Files both cards and returns the owner's entry, whether it was just made or was there before.
// Both steps happen under one lock, so no other caller sees the exchange half done.
QJsonObject sampleFileCardsBothWays(SampleBackend &backend, qint64 owner, qint64 other)
{
    std::lock_guard lock(stateLock());
    CardsState &state = stateOf(backend);
    fileCard(backend, state, owner, other);
    fileCard(backend, state, other, owner);
    for (const Relation &r : state.relations)
        if (r.owner == owner && r.userId == other && r.del == 0)
            return relationJson(backend, r);
    return {};
}

// Takes no lock because cardOf doesn't touch the card state.
QJsonObject sampleUserCard(SampleBackend &backend, qint64 userId)
{
    return cardOf(backend, userId);
}

int sampleEnterpriseOf(SampleBackend &backend, qint64 userId)
{
    return enterpriseOf(backend, userId);
}

// Returns the owner's live entry for the user in the form the contact lists use, or an empty
// object when there is none.
QJsonObject sampleContactRelation(SampleBackend &backend, qint64 owner, qint64 userId)
{
    std::lock_guard lock(stateLock());
    for (const Relation &r : stateOf(backend).relations)
        if (r.owner == owner && r.userId == userId && r.del == 0)
            return relationJson(backend, r);
    return {};
}

void registerCardActions(SampleBackend &backend)
{
    backend.registerAction(QStringLiteral("/app/getContactsEx"), true, getContactsEx);
    backend.registerAction(QStringLiteral("/app/listContacts"), true, listContacts);
    backend.registerAction(QStringLiteral("/app/delContacts"), true, delContacts);
    backend.registerAction(QStringLiteral("/app/openCardRoom"), true, openCardRoom);
    backend.registerAction(QStringLiteral("/app/joinCardRoom"), true, joinCardRoom);
    backend.registerAction(QStringLiteral("/app/listCardRoomer"), true, listCardRoomer);
    backend.registerAction(QStringLiteral("/app/allInOne"), true, allInOne);
    // Being static, the pattern can be used in the handler without a capture and outlives this
    // call. It allows no slash and only the dot before the extension, so a rest such as "a/b.jpg"
    // gets 404.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]+\\.(jpg|png)$"));
    backend.registerGet(QLatin1Char('/') + kCardPrefix, [](SampleBackend &, const QString &rest) -> std::optional<BackendFile> {
        if (!plainName.match(rest).hasMatch())
            return std::nullopt;
        return BackendFile{drawnCard(rest), "image/jpeg"};
    });
}

QJsonArray sampleCardGroups(SampleBackend &backend, qint64 owner)
{
    std::lock_guard lock(stateLock());
    return changedGroups(stateOf(backend), owner, 0);
}

// Replaces the whole group list of an entry. The string is stored unchecked, so callers must pass
// the bracketed form, such as "[1][20]", or sampleDeleteCardGroup won't find its ids.
bool sampleSetContactGroups(SampleBackend &backend, qint64 owner, int relationId, const QString &groupIds)
{
    std::lock_guard lock(stateLock());
    Relation *r = liveRelation(stateOf(backend), owner, relationId);
    if (!r)
        return false;
    r->groupIds = groupIds;
    // Every edit has to renew this stamp; otherwise clients that download only changes would keep
    // the old groups.
    r->changed = backend.nowMs();
    return true;
}

// The new group's stamp is the current time, so it appears in the next incremental download as
// well as in a full one.
QJsonObject sampleAddCardGroup(SampleBackend &backend, qint64 owner, const QString &name)
{
    std::lock_guard lock(stateLock());
    CardsState &state = stateOf(backend);
    Group g;
    g.id = state.nextGroup++;
    g.owner = owner;
    g.name = name;
    g.changed = backend.nowMs();
    state.groups.push_back(g);
    return groupJson(g);
}

// Returns false for a group that is unknown, deleted or owned by someone else, and changes nothing
// then.
bool sampleRenameCardGroup(SampleBackend &backend, qint64 owner, int groupId, const QString &name)
{
    std::lock_guard lock(stateLock());
    Group *g = liveGroup(stateOf(backend), owner, groupId);
    if (!g)
        return false;
    g->name = name;
    g->changed = backend.nowMs();
    return true;
}

bool sampleDeleteCardGroup(SampleBackend &backend, qint64 owner, int groupId)
{
    std::lock_guard lock(stateLock());
    CardsState &state = stateOf(backend);
    Group *g = liveGroup(state, owner, groupId);
    if (!g)
        return false;
    // The group stays in the list as deleted, so its id is not given out again and changedGroups
    // can report it.
    g->del = 1;
    g->changed = backend.nowMs();
    const QString token = QStringLiteral("[%1]").arg(groupId);
    for (Relation &r : state.relations) {
        // Only live entries that name the group are edited and stamped, which keeps the others out
        // of the next incremental download. Deleting group 20 turns "[1][20]" into "[1]", and an
        // entry that had only "[20]" ends up in no group.
        if (r.owner != owner || r.del != 0 || !r.groupIds.contains(token))
            continue;
        r.groupIds.remove(token);
        r.changed = backend.nowMs();
    }
    return true;
}

// Finds the user behind a card id, the reverse of cardOf, or 0 when no one has it. It tries sample
// people, then the fixture's own card ids, then the derived ones.
qint64 sampleUserOfCard(SampleBackend &backend, qint64 cardId)
{
    for (const QJsonValue &v : cardsFixture(backend).value(QStringLiteral("people")).toArray()) {
        const qint64 id = v.toObject().value(QStringLiteral("id")).toInteger();
        if (cardOf(backend, id).value(QStringLiteral("id")).toInteger() == cardId)
            return id;
    }
    const QJsonObject profiles = backend.fixture(QStringLiteral("me")).toObject().value(QStringLiteral("profiles")).toObject();
    for (auto it = profiles.begin(); it != profiles.end(); ++it)
        if (it.value().toObject().value(QStringLiteral("usercard_id")).toInteger() == cardId)
            return it.key().toLongLong();
    // Card 7012 points to account 12, but that account may have a usercard_id of its own. Asking
    // cardOf again confirms that 7012 is really the id it gives out.
    if (cardId > 7000 && backend.findAccount(cardId - 7000)
        && cardOf(backend, cardId - 7000).value(QStringLiteral("id")).toInteger() == cardId)
        return cardId - 7000;
    return 0;
}
