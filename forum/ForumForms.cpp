/*
 * Builds the form fields of forum requests as pairs of text. Paged queries start from pageQuery(),
 * and each builder adds its own "p.opt" or "p.id"; withPage() adds the page number and size when a
 * page is sent. Requests about a single post or reply are built whole, without the query fields.
 */
#include "forum/ForumForms.h"

namespace {
QString number(int value)
{
    return QString::number(value);
}
} // namespace

HttpParams ForumForms::pageQuery(const QString &keyWords)
{
    return {{QStringLiteral("p.q.k"), keyWords},
            {QStringLiteral("p.q.sort"), QString()},
            {QStringLiteral("p.q.ts"), QString()},
            {QStringLiteral("p.q.lon"), QString()},
            {QStringLiteral("p.q.lat"), QString()}};
}

HttpParams ForumForms::withPage(HttpParams params, int page, int pageSize)
{
    // The parameters are taken by value, so the caller's query stays free of page fields and can
    // serve the next page.
    params.insert(QStringLiteral("p.q.no"), number(page));
    params.insert(QStringLiteral("p.q.size"), number(pageSize));
    return params;
}

HttpParams ForumForms::postList(int filterId, const QString &keyWords)
{
    HttpParams params = pageQuery(keyWords);
    params.insert(QStringLiteral("p.opt"), QStringLiteral("1"));
    params.insert(QStringLiteral("p.id"), number(filterId));
    return params;
}

HttpParams ForumForms::userPosts(qint64 userId)
{
    HttpParams params = pageQuery();
    params.insert(QStringLiteral("p.opt"), QStringLiteral("2"));
    // Converted directly, because number() takes an int and could not hold a 64-bit user id.
    params.insert(QStringLiteral("p.id"), QString::number(userId));
    return params;
}

HttpParams ForumForms::search(int searchType, const QString &keyWords)
{
    HttpParams params = pageQuery(keyWords);
    params.insert(QStringLiteral("p.opt"), number(searchType));
    return params;
}

HttpParams ForumForms::replies(int forumId)
{
    HttpParams params = pageQuery();
    params.insert(QStringLiteral("p.id"), number(forumId));
    return params;
}

HttpParams ForumForms::byId(int id)
{
    return {{QStringLiteral("p.id"), number(id)}};
}

HttpParams ForumForms::like(int forumId, bool like)
{
    return {{QStringLiteral("p.id"), number(forumId)}, {QStringLiteral("p.opt"), like ? QStringLiteral("1") : QStringLiteral("0")}};
}

HttpParams ForumForms::addReply(int forumId, int operationFlag, int commentsId, const QString &text, bool anonymous)
{
    // With operationFlag 0 the target is "0" whatever commentsId holds; with flag 1 and commentsId
    // 57 it is "57".
    return {{QStringLiteral("p.forumReply.forum_id"), number(forumId)},
            {QStringLiteral("p.forumReply.to_replyid"), operationFlag == 0 ? QStringLiteral("0") : number(commentsId)},
            {QStringLiteral("p.forumReply.cont"), text},
            {QStringLiteral("p.forumReply.is_hide"), anonymous ? QStringLiteral("1") : QStringLiteral("0")}};
}
