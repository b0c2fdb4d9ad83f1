#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <mutex>

#include "samplebackend/SampleBackend.h"

// The sample forum that ForumActions.cpp seeds and changes, shared with the actions of the
// user's own forum pages. Hold stateLock() while reading or changing it.
namespace ForumSample {

struct Person
{
    QString name;
    QString org;
    QString avatar;
    int orgId = 0;
};

struct Post
{
    int id = 0;
    int typeId = 0;
    qint64 creatorId = 0;
    bool hidden = false;
    QString title;
    QString cont;
    QStringList pics;
    qint64 createtime = 0;
    int click = 0;
    QSet<qint64> likes;
};

struct Reply
{
    int id = 0;
    int forumId = 0;
    qint64 creatorId = 0;
    bool hidden = false;
    QString cont;
    int toReplyId = 0;
    qint64 createtime = 0;
};

struct ForumState
{
    bool seeded = false;
    QJsonArray types;
    // Who can write: the sample people, and the accounts (their entries are empty: personOf
    // reads an account live).
    QHash<qint64, Person> people;
    QHash<qint64, QSet<qint64>> follows;
    QList<Post> posts;
    QList<Reply> replies;
    QJsonArray orgs;
    int nextReplyId = 1;
    QHash<QString, QByteArray> uploads; // "upload/forum/<name>" -> bytes
    int nextUploadId = 1;
};

std::mutex &stateLock();
ForumState &stateOf(SampleBackend &backend);
Person personOf(SampleBackend &backend, const ForumState &state, qint64 id);
// The author's name, or its first character and two stars for an anonymous author.
QString shownName(SampleBackend &backend, const ForumState &state, qint64 id, bool hidden);
Post *findPost(ForumState &state, int id);
const Reply *findReply(const ForumState &state, int id);
int replyCount(const ForumState &state, int forumId);
// A post as the lists show it.
QJsonObject postRow(SampleBackend &backend, const ForumState &state, const Post &post);
// A reply of a post as the reply lists show it.
QJsonObject replyRow(SampleBackend &backend, const ForumState &state, const Reply &reply, const Post &post);

// One page of rows, newest first, with the count of all of them.
template <class T, class Row>
BackendReply page(const BackendRequest &request, QList<const T *> found, Row row, SampleBackend &backend)
{
    std::stable_sort(found.begin(), found.end(), [](const T *a, const T *b) { return a->createtime > b->createtime; });
    const qint64 no = std::max<qint64>(1, request.intField(QStringLiteral("p.q.no"), 1));
    const qint64 size = std::clamp<qint64>(request.intField(QStringLiteral("p.q.size"), 5), 1, 100);
    QJsonArray list;
    for (qint64 i = (no - 1) * size; i < found.size() && i < no * size; ++i)
        list.append(row(*found.at(i)));
    const qint64 now = backend.nowMs();
    BackendReply reply = BackendReply::ok(QJsonObject{{QStringLiteral("total"), found.size()},
                                                      {QStringLiteral("ts"), now},
                                                      {QStringLiteral("list"), list}});
    reply.ts = now;
    return reply;
}
} // namespace ForumSample
