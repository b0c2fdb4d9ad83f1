/*
 * Sends one first-page search per exhibition status ahead of time and hands each answer to the
 * list that later asks with the same fields. A request lives in a shared Pending entry, held both
 * by the static list and by its network handlers, so reply and take() may come in either order:
 * whichever is second leads to the delivery. The list and the registered flag are plain statics
 * without a lock, so the calls and the handlers belong on one thread.
 */
#include "exhibitions/HomeListPrefetch.h"

#include <QJsonObject>

#include <memory>
#include <optional>
#include <vector>

#include "core/model/ReplyBody.h"
#include "core/net/HttpUtil.h"
#include "exhibitions/ExhibitionRows.h"
#include "exhibitions/ExhibitionStyle.h"
#include "platform/StartTrace.h"

namespace {

// A prefetched request in one of three states: waiting, answered before being taken (envelope or
// error is set), or taken before being answered (taken is true and the handlers are filled).
struct Pending
{
    HttpParams params;
    bool taken = false;
    // A reply that came before its list took the request: its body, checked, and its envelope.
    QByteArray body;
    std::optional<QJsonObject> envelope;
    std::optional<HttpError> error;
    HttpBodySuccess success;
    HttpFailure failure;
};

bool &homeRegistered()
{
    static bool registered = false;
    return registered;
}

std::vector<std::shared_ptr<Pending>> &pendingRequests()
{
    static std::vector<std::shared_ptr<Pending>> list;
    return list;
}

// Passes a stored reply or error to the handlers that take() put into the entry. A success that
// arrives after take() does not come through here, but a late error does.
void deliver(Pending &p)
{
    if (p.envelope) {
        // The list reads the body now; it was found to be a reply when it came.
        std::optional<QJsonObject> envelope = p.success.read ? p.success.read(p.body) : p.envelope;
        // The list's own reader may refuse a body that passed the first check; that is reported as
        // a malformed reply.
        if (envelope && p.success.success)
            p.success.success(nullptr, *envelope);
        else if (!envelope && p.failure)
            p.failure(nullptr, HttpError{HttpError::Kind::MalformedReply, 0, QStringLiteral("reply is no JSON object")});
    } else if (p.error && p.failure) {
        p.failure(nullptr, *p.error);
    }
    // The network handlers may still hold this entry, so emptying it here releases whatever the
    // list's handlers captured.
    p.success = {};
    p.failure = {};
    p.body.clear();
}

} // namespace

void HomeListPrefetch::start()
{
    // Drops leftovers first, so a second start() does not leave two waiting entries with the same
    // fields.
    clear();
    for (int status : {ExhibitionStatus::kRunning, ExhibitionStatus::kComing, ExhibitionStatus::kEnded}) {
        auto p = std::make_shared<Pending>();
        // take() compares these fields as a whole, so they must equal what the list builds for its
        // page 1; otherwise the entry goes unused.
        p->params = ExhibitionRows::searchParams(ExhibitionRows::statusQuery(status), 1);
        pendingRequests().push_back(p);
        StartTrace::mark("home-list-request-out");
        // The request's handlers keep their entry until the request ends, taken or not. A list
        // that took the request before the reply came reads the body itself, in one go.
        HttpBodySuccess success{[p](const QByteArray &body) -> std::optional<QJsonObject> {
                                    if (p->taken)
                                        return p->success.read ? p->success.read(body) : readReplyEnvelope(body);
                                    std::optional<QJsonObject> envelope = readReplyEnvelope(body);
                                    // Kept because the list's reader, still unknown at this point,
                                    // will want the raw body in deliver().
                                    if (envelope)
                                        p->body = body;
                                    return envelope;
                                },
                                [p](HttpOperation *, const QJsonObject &envelope) {
                                    if (!p->taken) {
                                        // A set envelope is what tells take() that it can deliver
                                        // at once.
                                        p->envelope = envelope;
                                        return;
                                    }
                                    if (p->success.success)
                                        p->success.success(nullptr, envelope);
                                    p->success = {};
                                    p->failure = {};
                                }};
        HttpUtil::sharedManager().searchExhibitionBody(
            p->params, std::move(success),
            [p](HttpOperation *, const HttpError &error) {
                // Stored before the check because deliver() reads it from the entry; if the
                // request is not taken yet, it waits there for take().
                p->error = error;
                if (p->taken)
                    deliver(*p);
            });
    }
}

void HomeListPrefetch::startAtLaunch()
{
    if (homeRegistered())
        start();
}

void HomeListPrefetch::setHomeRegistered(bool registered)
{
    homeRegistered() = registered;
}

bool HomeListPrefetch::take(const HttpParams &params, HttpBodySuccess &success, HttpFailure &failure)
{
    auto &list = pendingRequests();
    for (auto it = list.begin(); it != list.end(); ++it) {
        // A copy, not a reference: it keeps the entry alive once erase() has removed the list's
        // own pointer.
        const std::shared_ptr<Pending> p = *it;
        if (p->taken || p->params != params)
            continue;
        list.erase(it); // taken once only
        p->taken = true;
        // The handlers are moved from only on a match, so after a false result the caller still
        // has them for its own request.
        p->success = std::move(success);
        p->failure = std::move(failure);
        if (p->envelope || p->error)
            deliver(*p);
        return true;
    }
    return false;
}

void HomeListPrefetch::clear()
{
    // Taken entries have already left the list, so they still deliver their replies.
    pendingRequests().clear();
}
