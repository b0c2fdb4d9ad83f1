// The forum: types, posts, search, likes and replies, seeded from fixtures/forum.json and
// changed by the requests. An anonymous post or reply never gives out its author's id or name.
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"
#include "samplebackend/actions/ContactsSampleState.h"
#include "samplebackend/actions/ForumPictures.h"
#include "samplebackend/actions/ForumSampleState.h"

#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <map>
#include <mutex>

namespace {

constexpr int kNoSuchPost = 109001;
constexpr int kNoSuchReply = 109002;
// Also the answer to a search with an unknown option, not only to a reply that is refused.
constexpr int kBadReply = 109003;
constexpr int kNotAuthor = 109004;
// Counted in Unicode code points, not in UTF-16 units; see addForumReply.
constexpr int kReplyMaxChars = 100;
} // namespace

// One lock guards the forum state of every back end. It is not recursive: code that holds it must
// not call a function that takes it, such as postPage, or the thread would block itself.
std::mutex &ForumSample::stateLock()
{
    static std::mutex m;
    return m;
}

// Gives the state that belongs to this back end, filling it from the fixtures on first use. It
// takes no lock itself, so the caller must hold stateLock() for the call and for as long as it
// uses the reference.
ForumSample::ForumState &ForumSample::stateOf(SampleBackend &backend)
{
    static std::map<const SampleBackend *, ForumState> states;
    // References into a std::map stay valid when other entries are added, so a second back end
    // does not disturb the first one's state.
    ForumState &state = states[&backend];
    if (state.seeded)
        return state;
    // Set before the filling starts; the caller's lock keeps other threads from seeing the
    // half-filled state.
    state.seeded = true;
    const QJsonObject fixture = backend.fixture(QStringLiteral("forum")).toObject();
    state.types = fixture.value(QStringLiteral("types")).toArray();
    state.orgs = fixture.value(QStringLiteral("orgs")).toArray();
    // Authors are the sample people and the accounts, named as every other action names them.
    for (const QJsonValue &v : samplePeople(backend)) {
        const QJsonObject o = v.toObject();
        state.people.insert(o.value(QStringLiteral("id")).toInteger(),
                            Person{o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("org")).toString(),
                                   o.value(QStringLiteral("avatar")).toString(), o.value(QStringLiteral("enterprise_id")).toInt()});
    }
    // Only the keys matter here: personOf reads an account's data live, but the search by author
    // walks the keys of this map and would miss an account without an entry. An account replaces a
    // sample person of the same id.
    for (const QJsonValue &v : backend.fixture(QStringLiteral("accounts")).toArray())
        state.people.insert(v.toObject().value(QStringLiteral("id")).toInteger(), Person{});
    const QJsonObject follows = fixture.value(QStringLiteral("follows")).toObject();
    // JSON object keys are text, so the follower's id is converted back to a number; the array
    // holds the ids that user follows.
    for (auto it = follows.begin(); it != follows.end(); ++it)
        for (const QJsonValue &id : it.value().toArray())
            state.follows[it.key().toLongLong()].insert(id.toInteger());
    for (const QJsonValue &v : fixture.value(QStringLiteral("posts")).toArray()) {
        const QJsonObject o = v.toObject();
        Post post;
        post.id = o.value(QStringLiteral("id")).toInt();
        post.typeId = o.value(QStringLiteral("type_id")).toInt();
        post.creatorId = o.value(QStringLiteral("creator_id")).toInteger();
        post.hidden = o.value(QStringLiteral("is_hide")).toInt() == 1;
        post.title = o.value(QStringLiteral("title")).toString();
        post.cont = o.value(QStringLiteral("cont")).toString();
        for (const QJsonValue &pic : o.value(QStringLiteral("pics")).toArray())
            post.pics << pic.toString();
        post.createtime = o.value(QStringLiteral("createtime")).toInteger();
        post.click = o.value(QStringLiteral("click")).toInt();
        for (const QJsonValue &id : o.value(QStringLiteral("likes")).toArray())
            post.likes.insert(id.toInteger());
        // Fixture order is kept and becomes the order of the lists; posts written later go in
        // front of it.
        state.posts << post;
    }
    for (const QJsonValue &v : fixture.value(QStringLiteral("replies")).toArray()) {
        const QJsonObject o = v.toObject();
        Reply reply;
        reply.id = o.value(QStringLiteral("id")).toInt();
        reply.forumId = o.value(QStringLiteral("forum_id")).toInt();
        reply.creatorId = o.value(QStringLiteral("creator_id")).toInteger();
        reply.hidden = o.value(QStringLiteral("is_hide")).toInt() == 1;
        reply.cont = o.value(QStringLiteral("cont")).toString();
        reply.toReplyId = o.value(QStringLiteral("to_replyid")).toInt();
        reply.createtime = o.value(QStringLiteral("createtime")).toInteger();
        state.replies << reply;
        // Keeps the counter above every seeded id, whatever their order: after ids 3, 9 and 5 it
        // is at least 10.
        state.nextReplyId = std::max(state.nextReplyId, reply.id + 1);
    }
    return state;
}

ForumSample::Person ForumSample::personOf(SampleBackend &backend, const ForumState &state, qint64 id)
{
    // An account's name and organisation are read live: the user may have changed them.
    if (const SampleBackend::Account *account = backend.findAccount(id)) {
        const QJsonObject enterprise = account->record.value(QStringLiteral("enterprise")).toObject();
        return Person{account->record.value(QStringLiteral("realname")).toString(),
                      enterprise.value(QStringLiteral("name")).toString(),
                      account->record.value(QStringLiteral("avatar")).toString(),
                      enterprise.value(QStringLiteral("id")).toInt()};
    }
    // An id that is neither an account nor a sample person gives a default Person instead of an
    // error, so a post by an unknown author can still be listed.
    return state.people.value(id);
}

// What an anonymous author is called: the first character and two stars.
static QString masked(const QString &name)
{
    // Split into whole code points, because a character outside the basic plane takes two UTF-16
    // units and cutting after the first would leave half of it. "Alice" becomes "A**".
    const QList<uint> chars = name.toUcs4();
    if (chars.isEmpty())
        return QStringLiteral("**");
    const char32_t first = char32_t(chars.first());
    return QString::fromUcs4(&first, 1) + QStringLiteral("**");
}

QString ForumSample::shownName(SampleBackend &backend, const ForumState &state, qint64 id, bool hidden)
{
    // The real name is looked up in both cases, since the masked form is made from it; the caller
    // passes the flag of the post or reply being shown.
    const QString name = personOf(backend, state, id).name;
    return hidden ? masked(name) : name;
}

// A linear search, null when there is no such post. The pointer leads into the list itself, so it
// is good only under the lock and until a post is added or removed.
ForumSample::Post *ForumSample::findPost(ForumState &state, int id)
{
    for (Post &post : state.posts)
        if (post.id == id)
            return &post;
    return nullptr;
}

// Like findPost, but read only; the pointer ends with the next change to the reply list.
const ForumSample::Reply *ForumSample::findReply(const ForumState &state, int id)
{
    for (const Reply &reply : state.replies)
        if (reply.id == id)
            return &reply;
    return nullptr;
}

int ForumSample::replyCount(const ForumState &state, int forumId)
{
    // Counted from the replies each time. No counter is stored with the post, so adding or
    // deleting a reply needs no second update that could drift.
    return int(std::count_if(state.replies.begin(), state.replies.end(), [&](const Reply &r) { return r.forumId == forumId; }));
}

QJsonObject ForumSample::postRow(SampleBackend &backend, const ForumState &state, const Post &post)
{
    // The row holds no author id at all, so for an anonymous post only the organisation has to be
    // blanked and the name masked.
    const Person author = personOf(backend, state, post.creatorId);
    QJsonObject row{{QStringLiteral("id"), post.id},
                    {QStringLiteral("org"), post.hidden ? QString() : author.org},
                    {QStringLiteral("creator"), shownName(backend, state, post.creatorId, post.hidden)},
                    {QStringLiteral("title"), post.title},
                    {QStringLiteral("like"), int(post.likes.size())},
                    {QStringLiteral("reply"), replyCount(state, post.id)},
                    {QStringLiteral("createtime"), post.createtime}};
    // The key is left out when the post has no picture, so a reader must test for it; the first
    // picture stands for the post.
    if (!post.pics.isEmpty())
        row.insert(QStringLiteral("pic"), post.pics.first());
    return row;
}

QJsonObject ForumSample::replyRow(SampleBackend &backend, const ForumState &state, const Reply &reply, const Post &post)
{
    // Null in two cases: the reply answers the post itself (0), or the reply it answered has been
    // deleted. Both give an empty to_user and a to_userid of 0.
    const Reply *answered = reply.toReplyId ? findReply(state, reply.toReplyId) : nullptr;
    const Person replier = personOf(backend, state, reply.creatorId);
    // Three people appear in a row, the replier, the one answered and the post's owner, and each
    // is hidden by the flag of their own text. An open reply to an anonymous one shows its own
    // author but masks the other. The post passed in must be the one the reply belongs to.
    return QJsonObject{{QStringLiteral("id"), reply.id},
                       {QStringLiteral("forum_id"), reply.forumId},
                       {QStringLiteral("cont"), reply.cont},
                       {QStringLiteral("to_userid"), answered && !answered->hidden ? answered->creatorId : 0},
                       {QStringLiteral("to_user"), answered ? shownName(backend, state, answered->creatorId, answered->hidden) : QString()},
                       {QStringLiteral("creator_id"), reply.hidden ? 0 : reply.creatorId},
                       {QStringLiteral("creator"), shownName(backend, state, reply.creatorId, reply.hidden)},
                       {QStringLiteral("avatar"), reply.hidden ? QString() : replier.avatar},
                       {QStringLiteral("createtime"), reply.createtime},
                       {QStringLiteral("title"), post.title},
                       {QStringLiteral("owner"), shownName(backend, state, post.creatorId, post.hidden)},
                       {QStringLiteral("owner_id"), post.hidden ? 0 : post.creatorId}};
}

namespace {
using namespace ForumSample;

BackendReply postPage(SampleBackend &backend, const BackendRequest &request, const std::function<bool(const Post &)> &keep)
{
    // Taken here, so callers must have released it before, and the filter they pass must not take
    // it either.
    std::lock_guard lock(stateLock());
    ForumState &state = stateOf(backend);
    // Pointers avoid copying the posts, which is why the rows are built by page while the lock is
    // still held.
    QList<const Post *> found;
    for (const Post &post : state.posts)
        if (keep(post))
            found << &post;
    return page(request, found, [&](const Post &post) { return postRow(backend, state, post); }, backend);
}

BackendReply listForumType(SampleBackend &backend, const BackendRequest &)
{
    std::lock_guard lock(stateLock());
    ForumState &state = stateOf(backend);
    QJsonArray out;
    for (const QJsonValue &v : state.types) {
        // A copy, so the counts go into the answer and not into the stored type; they are worked
        // out afresh on each request.
        QJsonObject type = v.toObject();
        const int id = type.value(QStringLiteral("id")).toInt();
        int topics = 0;
        int replies = 0;
        for (const Post &post : state.posts) {
            if (post.typeId != id)
                continue;
            ++topics;
            // Each matching post scans all replies, so the cost grows with posts times replies,
            // fine for sample data.
            replies += replyCount(state, post.id);
        }
        type.insert(QStringLiteral("topic"), topics);
        type.insert(QStringLiteral("reply"), replies);
        out.append(type);
    }
    return BackendReply::ok(out);
}

BackendReply searchForum(SampleBackend &backend, const BackendRequest &request)
{
    const int opt = int(request.intField(QStringLiteral("p.opt"), 0));
    const qint64 id = request.intField(QStringLiteral("p.id"), 0);
    const QString key = request.field(QStringLiteral("p.q.k")).trimmed();
    // The filters capture by value because they run in postPage, after the variables of their case
    // are gone.
    std::function<bool(const Post &)> keep;
    switch (opt) {
    case 1:
        // The same "p.id" is a type's id here and a user's id in option 2.
        keep = [id](const Post &post) { return post.typeId == id; };
        break;
    case 2:
        // A user's posts never include the ones posted anonymously.
        keep = [id](const Post &post) { return !post.hidden && post.creatorId == id; };
        break;
    case 3:
        // An empty key is contained in every title and so lists all posts. Anonymous ones are
        // included, since the title gives nothing away and the row masks the name.
        keep = [key](const Post &post) { return post.title.contains(key, Qt::CaseInsensitive); };
        break;
    case 4: {
        // The braces of this case end the lock before postPage takes it again; holding it across
        // that call would deadlock. Authors are therefore collected first and the posts filtered
        // afterwards.
        std::lock_guard lock(stateLock());
        const ForumState &state = stateOf(backend);
        QSet<qint64> authors;
        for (auto it = state.people.begin(); it != state.people.end(); ++it)
            if (personOf(backend, state, it.key()).name.contains(key, Qt::CaseInsensitive))
                authors.insert(it.key());
        // Anonymous posts must stay out: finding one by its author's full name would reveal who
        // wrote it despite the mask.
        keep = [authors](const Post &post) { return !post.hidden && authors.contains(post.creatorId); };
        break;
    }
    default:
        return BackendReply::error(kBadReply, QStringLiteral("查询方式不正确"));
    }
    return postPage(backend, request, keep);
}

BackendReply searchFollowForum(SampleBackend &backend, const BackendRequest &request)
{
    QSet<qint64> followed;
    {
        // The set is copied inside its own block, so that the lock is free again when postPage
        // needs it.
        std::lock_guard lock(stateLock());
        followed = stateOf(backend).follows.value(request.userId.value_or(0));
    }
    // An anonymous post showing up in this list would tell the reader that someone they follow
    // wrote it. A user who follows nobody gets an empty page.
    return postPage(backend, request, [followed](const Post &post) { return !post.hidden && followed.contains(post.creatorId); });
}

BackendReply searchOrg(SampleBackend &backend, const BackendRequest &request)
{
    const QString key = request.field(QStringLiteral("p.q.k")).trimmed();
    QJsonArray found;
    {
        // Held only while matches are gathered; the paging below works on the local array. An
        // empty key matches every organisation.
        std::lock_guard lock(stateLock());
        for (const QJsonValue &v : stateOf(backend).orgs)
            if (v.toObject().value(QStringLiteral("name")).toString().contains(key, Qt::CaseInsensitive))
                found.append(v);
    }
    const qint64 no = std::max<qint64>(1, request.intField(QStringLiteral("p.q.no"), 1));
    const qint64 size = std::clamp<qint64>(request.intField(QStringLiteral("p.q.size"), 5), 1, 100);
    QJsonArray list;
    // With 7 found and the default size of 5, page 2 takes indexes 5 and 6; later pages are empty
    // while the total stays 7.
    for (qint64 i = (no - 1) * size; i < found.size() && i < no * size; ++i)
        list.append(found.at(i));
    return BackendReply::ok(QJsonObject{{QStringLiteral("total"), found.size()},
                                        {QStringLiteral("ts"), backend.nowMs()},
                                        {QStringLiteral("list"), list}});
}

BackendReply getForumDetail(SampleBackend &backend, const BackendRequest &request)
{
    std::lock_guard lock(stateLock());
    ForumState &state = stateOf(backend);
    Post *post = findPost(state, int(request.intField(QStringLiteral("p.id"), 0)));
    if (!post)
        return BackendReply::error(kNoSuchPost, QStringLiteral("帖子不存在"));
    // Raised before the answer is built, so the reader's own visit is counted: a post at 9 clicks
    // answers 10. Even this reading request changes the state and needs the lock.
    ++post->click;
    const Person author = personOf(backend, state, post->creatorId);
    // 0 stands for a caller who is not signed in; such a caller never sees the post as liked.
    const qint64 caller = request.userId.value_or(0);
    // For an anonymous post the author's id, organisation and organisation id are blanked
    // together, as any one of them would undo the masked name.
    return BackendReply::ok(QJsonObject{{QStringLiteral("id"), post->id},
                                        {QStringLiteral("org_id"), post->hidden ? 0 : author.orgId},
                                        {QStringLiteral("creator_id"), post->hidden ? 0 : post->creatorId},
                                        {QStringLiteral("click"), post->click},
                                        {QStringLiteral("like"), int(post->likes.size())},
                                        {QStringLiteral("reply"), replyCount(state, post->id)},
                                        {QStringLiteral("liked"), caller > 0 && post->likes.contains(caller) ? 1 : 0},
                                        {QStringLiteral("createtime"), post->createtime},
                                        {QStringLiteral("org"), post->hidden ? QString() : author.org},
                                        {QStringLiteral("creator"), shownName(backend, state, post->creatorId, post->hidden)},
                                        {QStringLiteral("title"), post->title},
                                        {QStringLiteral("cont"), post->cont},
                                        {QStringLiteral("pics"), QJsonArray::fromStringList(post->pics)}});
}

BackendReply likeForum(SampleBackend &backend, const BackendRequest &request)
{
    std::lock_guard lock(stateLock());
    Post *post = findPost(stateOf(backend), int(request.intField(QStringLiteral("p.id"), 0)));
    if (!post)
        return BackendReply::error(kNoSuchPost, QStringLiteral("帖子不存在"));
    const qint64 user = request.userId.value_or(0);
    // The request states the wanted result instead of toggling, and likes is a set, so repeating
    // it leaves the count alone. Any value but 1, a missing one included, takes the like away.
    if (request.intField(QStringLiteral("p.opt"), -1) == 1)
        post->likes.insert(user);
    else
        post->likes.remove(user);
    return BackendReply::ok();
}

BackendReply pageForumReply(SampleBackend &backend, const BackendRequest &request)
{
    std::lock_guard lock(stateLock());
    ForumState &state = stateOf(backend);
    Post *post = findPost(state, int(request.intField(QStringLiteral("p.id"), 0)));
    if (!post)
        return BackendReply::error(kNoSuchPost, QStringLiteral("帖子不存在"));
    // Replies come in stored order: the seeded ones as in the fixture, then new ones in the order
    // they were written.
    QList<const Reply *> found;
    for (const Reply &reply : state.replies)
        if (reply.forumId == post->id)
            found << &reply;
    auto row = [&](const Reply &reply) { return replyRow(backend, state, reply, *post); };
    return page(request, found, row, backend);
}

BackendReply addForumReply(SampleBackend &backend, const BackendRequest &request)
{
    std::lock_guard lock(stateLock());
    ForumState &state = stateOf(backend);
    const int forumId = int(request.intField(QStringLiteral("p.forumReply.forum_id"), 0));
    if (!findPost(state, forumId))
        return BackendReply::error(kNoSuchPost, QStringLiteral("帖子不存在"));
    // 0 means an answer to the post itself, a positive number one to another reply. A missing
    // field reads as -1 and is refused, so the client has to say which it means.
    const int toReply = int(request.intField(QStringLiteral("p.forumReply.to_replyid"), -1));
    if (toReply < 0)
        return BackendReply::error(kBadReply, QStringLiteral("回复对象不正确"));
    if (toReply > 0) {
        const Reply *answered = findReply(state, toReply);
        // The answered reply must be under the same post, or the new one would quote a person from
        // another discussion.
        if (!answered || answered->forumId != forumId)
            return BackendReply::error(kNoSuchReply, QStringLiteral("回复不存在"));
    }
    const QString cont = request.field(QStringLiteral("p.forumReply.cont"));
    // Code points are counted, so an emoji outside the basic plane is one character, not two.
    // Exactly 100 pass and 101 are refused; spaces at the ends count, as the text is stored
    // untrimmed.
    const qsizetype chars = cont.toUcs4().size();
    if (cont.trimmed().isEmpty())
        return BackendReply::error(kBadReply, QStringLiteral("评论内容不能为空"));
    if (chars > kReplyMaxChars)
        return BackendReply::error(kBadReply, QStringLiteral("评论内容不能超过100个字"));
    Reply reply;
    // The number is used up only after all checks have passed. Deleting a reply does not lower the
    // counter, so later replies get a fresh id and can't be mistaken for one an older answer
    // points to.
    reply.id = state.nextReplyId++;
    reply.forumId = forumId;
    reply.creatorId = request.userId.value_or(0);
    // Hides the author only in what is given out; the real id is still stored, as delForumReply
    // compares it.
    reply.hidden = request.field(QStringLiteral("p.forumReply.is_hide")) == QLatin1String("1");
    reply.cont = cont;
    reply.toReplyId = toReply;
    reply.createtime = backend.nowMs();
    state.replies << reply;
    return BackendReply::ok();
}

BackendReply delForum(SampleBackend &backend, const BackendRequest &request)
{
    std::lock_guard lock(stateLock());
    ForumState &state = stateOf(backend);
    const int id = int(request.intField(QStringLiteral("p.id"), 0));
    const Post *post = findPost(state, id);
    if (!post)
        return BackendReply::error(kNoSuchPost, QStringLiteral("帖子不存在"));
    // The stored author id is compared, so the writer of an anonymous post can delete it as well.
    if (post->creatorId != request.userId.value_or(0))
        return BackendReply::error(kNotAuthor, QStringLiteral("只能删除自己的帖子"));
    // After this the post pointer is dead, which is why the lambda works with the copied id.
    state.posts.removeIf([id](const Post &p) { return p.id == id; });
    // The replies must go with the post: nextPostId may hand out the same number again, and a new
    // post would then inherit them.
    state.replies.removeIf([id](const Reply &r) { return r.forumId == id; });
    return BackendReply::ok();
}

BackendReply delForumReply(SampleBackend &backend, const BackendRequest &request)
{
    std::lock_guard lock(stateLock());
    ForumState &state = stateOf(backend);
    const int id = int(request.intField(QStringLiteral("p.id"), 0));
    const Reply *reply = findReply(state, id);
    if (!reply)
        return BackendReply::error(kNoSuchReply, QStringLiteral("回复不存在"));
    if (reply->creatorId != request.userId.value_or(0))
        return BackendReply::error(kNotAuthor, QStringLiteral("只能删除自己的回复"));
    // Removes just this one; answers to it stay in the list, and replyRow shows them without a
    // person they reply to.
    state.replies.removeIf([id](const Reply &r) { return r.id == id; });
    return BackendReply::ok();
}

constexpr int kBadPost = 109005;
// Shared by the stored keys and the GET route. Keys have no leading slash, the route adds one.
const QString kUploadPrefix = QStringLiteral("upload/forum/");

bool typeExists(const ForumState &state, int typeId)
{
    // 0 is what a missing or unreadable number becomes, so it is never accepted as a type, even if
    // an entry without an id would match it.
    for (const QJsonValue &t : state.types)
        if (t.toObject().value(QStringLiteral("id")).toInt() == typeId && typeId != 0)
            return true;
    return false;
}

// Checks the fields both writes need and stores the files under names of the back end's own.
std::optional<BackendReply> checkPostFields(const ForumState &state, const BackendRequest &request)
{
    // Nothing is changed here, as the state is const; storeUploads does the storing once the
    // request has passed. The first failed check decides the message.
    if (request.field(QStringLiteral("p.forum.title")).isEmpty())
        return BackendReply::error(kBadPost, QStringLiteral("主题不能为空"));
    if (request.field(QStringLiteral("p.forum.cont")).isEmpty())
        return BackendReply::error(kBadPost, QStringLiteral("内容不能为空"));
    if (!typeExists(state, int(request.intField(QStringLiteral("p.forum.type"), 0))))
        return BackendReply::error(kBadPost, QStringLiteral("文章分类不存在"));
    for (const BackendFilePart &file : request.files) {
        // A part announced as video is accepted on its content type alone; everything else must
        // decode as an image.
        const bool movie = file.contentType.startsWith(QLatin1String("video/"));
        if (!movie && QImage::fromData(file.content).isNull())
            return BackendReply::error(kBadPost, QStringLiteral("附件不是图片"));
    }
    // No value means that every check passed, so callers return at once when there is one.
    return std::nullopt;
}

QStringList storeUploads(ForumState &state, const BackendRequest &request)
{
    QStringList paths;
    for (const BackendFilePart &file : request.files) {
        const bool movie = file.contentType.startsWith(QLatin1String("video/"));
        // A running number makes the name, so two uploads can't collide and the client's file name
        // is not used: number 7 gives "upload/forum/f7.jpg". The ending later selects the content
        // type in the GET route.
        const QString path = kUploadPrefix + QStringLiteral("f%1.%2").arg(state.nextUploadId++).arg(movie ? "mov" : "jpg");
        state.uploads.insert(path, file.content);
        paths << path;
    }
    return paths;
}

int nextPostId(const ForumState &state)
{
    int id = 0;
    // One above the highest id present, and 1 for an empty forum; ids 4, 9 and 6 give 10. The list
    // is not sorted by id, so all posts are looked at.
    for (const Post &post : state.posts)
        id = std::max(id, post.id);
    return id + 1;
}

BackendReply addForum(SampleBackend &backend, const BackendRequest &request)
{
    std::lock_guard lock(stateLock());
    ForumState &state = stateOf(backend);
    // Comes before anything is stored, so a refused post leaves no files behind and uses no upload
    // numbers.
    if (auto bad = checkPostFields(state, request))
        return *bad;
    Post post;
    post.id = nextPostId(state);
    post.typeId = int(request.intField(QStringLiteral("p.forum.type"), 0));
    post.creatorId = request.userId.value_or(0);
    post.hidden = request.field(QStringLiteral("p.forum.is_hide")) == QLatin1String("1");
    post.title = request.field(QStringLiteral("p.forum.title"));
    post.cont = request.field(QStringLiteral("p.forum.cont"));
    post.pics = storeUploads(state, request);
    post.createtime = backend.nowMs();
    // New posts go to the front, so lists and searches show them first.
    state.posts.prepend(post);
    return BackendReply::ok(QJsonObject{{QStringLiteral("id"), post.id}});
}

BackendReply updateForum(SampleBackend &backend, const BackendRequest &request)
{
    std::lock_guard lock(stateLock());
    ForumState &state = stateOf(backend);
    Post *post = findPost(state, int(request.intField(QStringLiteral("p.forum.id"), 0)));
    if (!post)
        return BackendReply::error(kNoSuchPost, QStringLiteral("帖子不存在"));
    // Checked before the fields, so someone else learns only that the post isn't theirs.
    if (post->creatorId != request.userId.value_or(0))
        return BackendReply::error(kNotAuthor, QStringLiteral("只能修改自己的帖子"));
    if (auto bad = checkPostFields(state, request))
        return *bad;
    // The pictures to keep arrive as a JSON array in text form. "[]" drops them all, while a
    // missing field is no array and is refused rather than read as "keep none".
    const QJsonDocument pics = QJsonDocument::fromJson(request.field(QStringLiteral("p.forum.pics")).toUtf8());
    if (!pics.isArray())
        return BackendReply::error(kBadPost, QStringLiteral("图片列表不正确"));
    QStringList kept;
    for (const QJsonValue &v : pics.array()) {
        // Only paths the post already has may be named, so an update can't attach another post's
        // file or a made-up path.
        if (!v.isString() || !post->pics.contains(v.toString()))
            return BackendReply::error(kBadPost, QStringLiteral("图片列表不正确"));
        kept << v.toString();
    }
    // Writing starts only after the last check, so a refused update leaves the post whole. The
    // author flag, creation time, likes and place in the list stay as they were.
    post->typeId = int(request.intField(QStringLiteral("p.forum.type"), 0));
    post->title = request.field(QStringLiteral("p.forum.title"));
    post->cont = request.field(QStringLiteral("p.forum.cont"));
    // Kept pictures come first, in the order sent, then the new files: keeping b and a and adding
    // one gives b, a, new. The order matters because postRow shows the first.
    post->pics = kept + storeUploads(state, request);
    return BackendReply::ok(QJsonObject{{QStringLiteral("id"), post->id}});
}

} // namespace

void registerForumActions(SampleBackend &backend)
{
    // The actions registered with true write on a user's behalf or need to know whom they follow;
    // those with false also work without a user.
    backend.registerAction(QStringLiteral("/app/listForumType"), false, listForumType);
    backend.registerAction(QStringLiteral("/app/searchForum"), false, searchForum);
    backend.registerAction(QStringLiteral("/app/searchFollowForum"), true, searchFollowForum);
    backend.registerAction(QStringLiteral("/app/searchOrg"), false, searchOrg);
    backend.registerAction(QStringLiteral("/app/getForumDetail"), false, getForumDetail);
    backend.registerAction(QStringLiteral("/app/pageForumReply"), false, pageForumReply);
    backend.registerAction(QStringLiteral("/app/likeForum"), true, likeForum);
    backend.registerAction(QStringLiteral("/app/addForumReply"), true, addForumReply);
    backend.registerAction(QStringLiteral("/app/delForum"), true, delForum);
    backend.registerAction(QStringLiteral("/app/delForumReply"), true, delForumReply);
    backend.registerAction(QStringLiteral("/app/addForum"), true, addForum);
    backend.registerAction(QStringLiteral("/app/updateForum"), true, updateForum);
    backend.registerGet(QLatin1Char('/') + kUploadPrefix, [](SampleBackend &b, const QString &rest) -> std::optional<BackendFile> {
        // Files are read from the same state the writing actions change, so this route needs the
        // lock too.
        std::lock_guard lock(stateLock());
        const auto &uploads = stateOf(b).uploads;
        // The route passes only what follows the prefix, so the full key is put together again:
        // "f7.jpg" looks up "upload/forum/f7.jpg". An unknown name gives no file.
        const auto it = uploads.find(kUploadPrefix + rest);
        if (it == uploads.end())
            return std::nullopt;
        return BackendFile{it.value(), rest.endsWith(QLatin1String(".mov")) ? "video/quicktime" : "image/jpeg"};
    });
    // Registered without a closing slash so that one route serves both kinds of picture:
    // "type/2.png" is asked for as "forumtype/2.png".
    backend.registerGet(QStringLiteral("/pic/forum"), [](SampleBackend &, const QString &rest) -> std::optional<BackendFile> {
        // "/pic/forum/..." and "/pic/forumtype/...": rest starts with "/" or "type/".
        QByteArray png = ForumPictures::png(QStringLiteral("forum") + rest);
        if (png.isEmpty())
            return std::nullopt;
        return BackendFile{png, "image/png"};
    });
}
