#pragma once

#include <QString>

#include "core/net/HttpTypes.h"

// The form fields of the forum's requests; every value is text.
namespace ForumForms {
// Page sizes of the forum's lists.
inline constexpr int kListPageSize = 5;
inline constexpr int kReplyPageSize = 20;

// The query fields of a paged list: "p.q.k" and the empty sort, time stamp and position.
// The paging fields ("p.q.no", "p.q.size") are added by whoever sends the page.
HttpParams pageQuery(const QString &keyWords = {});
// With the page's number and size.
HttpParams withPage(HttpParams params, int page, int pageSize);

// The posts of a forum type, or the followed posts: "p.opt" "1", "p.id" the type.
HttpParams postList(int filterId, const QString &keyWords = {});
// The posts of one user: "p.opt" "2", "p.id" the user, never a keyword.
HttpParams userPosts(qint64 userId);
// A search in the topic (3) or by the author's name (4).
HttpParams search(int searchType, const QString &keyWords);
// The replies of a post.
HttpParams replies(int forumId);
// One id: the post to load or delete, the reply to delete.
HttpParams byId(int id);
// Like ("1") or unlike ("0") a post.
HttpParams like(int forumId, bool like);
// A new reply: to the post (operationFlag 0) or to the reply commentsId.
HttpParams addReply(int forumId, int operationFlag, int commentsId, const QString &text, bool anonymous);
} // namespace ForumForms
