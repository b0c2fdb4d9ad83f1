// A user's posts and the own forum lists: the caller's posts, the replies others wrote to
// them and the caller's own replies, paged newest first with "total".
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"
#include "samplebackend/actions/ForumSampleState.h"

#include <functional>

namespace {
using namespace ForumSample;

// The caller's posts, anonymous ones included: they are the caller's own.
BackendReply searchMyForum(SampleBackend &backend, const BackendRequest &request)
{
    const qint64 caller = request.userId.value_or(0);
    std::lock_guard lock(stateLock());
    ForumState &state = stateOf(backend);
    QList<const Post *> found;
    for (const Post &post : state.posts)
        if (post.creatorId == caller)
            found << &post;
    return page(request, found, [&](const Post &post) { return postRow(backend, state, post); }, backend);
}

// Others' replies to the caller's posts (repliesToMe) or the caller's own replies.
BackendReply replyPage(SampleBackend &backend, const BackendRequest &request, bool repliesToMe)
{
    const qint64 caller = request.userId.value_or(0);
    std::lock_guard lock(stateLock());
    ForumState &state = stateOf(backend);
    QList<const Reply *> found;
    for (const Reply &reply : state.replies) {
        const Post *post = findPost(state, reply.forumId);
        if (!post)
            continue;
        const bool mine = reply.creatorId == caller;
        if (repliesToMe ? (post->creatorId == caller && !mine) : mine)
            found << &reply;
    }
    auto row = [&](const Reply &reply) {
        QJsonObject out = replyRow(backend, state, reply, *findPost(state, reply.forumId));
        // Anonymity hides a reply's author from others, not from the author.
        if (reply.creatorId == caller) {
            const Person me = personOf(backend, state, caller);
            out.insert(QStringLiteral("creator_id"), caller);
            out.insert(QStringLiteral("creator"), me.name);
            out.insert(QStringLiteral("avatar"), me.avatar);
        }
        return out;
    };
    return page(request, found, row, backend);
}

BackendReply searchMyForumReply(SampleBackend &backend, const BackendRequest &request)
{
    return replyPage(backend, request, true);
}

BackendReply searchForumReply(SampleBackend &backend, const BackendRequest &request)
{
    return replyPage(backend, request, false);
}
} // namespace

void registerMyForumActions(SampleBackend &backend)
{
    backend.registerAction(QStringLiteral("/app/searchMyForum"), true, searchMyForum);
    backend.registerAction(QStringLiteral("/app/searchMyForumReply"), true, searchMyForumReply);
    backend.registerAction(QStringLiteral("/app/searchForumReply"), true, searchForumReply);
}
