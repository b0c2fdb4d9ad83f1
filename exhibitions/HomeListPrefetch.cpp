#include "exhibitions/HomeListPrefetch.h"

#include <QJsonObject>

#include <memory>
#include <optional>
#include <vector>

#include "core/net/HttpUtil.h"
#include "exhibitions/ExhibitionRows.h"
#include "exhibitions/ExhibitionStyle.h"
#include "platform/StartTrace.h"

namespace {

struct Pending
{
    HttpParams params;
    bool taken = false;
    std::optional<QJsonObject> reply;
    std::optional<HttpError> error;
    HttpSuccess success;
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

void deliver(Pending &p)
{
    if (p.reply && p.success)
        p.success(nullptr, *p.reply);
    else if (p.error && p.failure)
        p.failure(nullptr, *p.error);
    p.success = {};
    p.failure = {};
}

} // namespace

void HomeListPrefetch::start()
{
    clear();
    for (int status : {ExhibitionStatus::kRunning, ExhibitionStatus::kComing, ExhibitionStatus::kEnded}) {
        auto p = std::make_shared<Pending>();
        p->params = ExhibitionRows::searchParams(ExhibitionRows::statusQuery(status), 1);
        pendingRequests().push_back(p);
        StartTrace::mark("home-list-request-out");
        // The request's handlers keep their entry until the request ends, taken or not.
        HttpUtil::sharedManager().searchExhibition(
            p->params,
            [p](HttpOperation *, const QJsonObject &reply) {
                p->reply = reply;
                if (p->taken)
                    deliver(*p);
            },
            [p](HttpOperation *, const HttpError &error) {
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

bool HomeListPrefetch::take(const HttpParams &params, HttpSuccess &success, HttpFailure &failure)
{
    auto &list = pendingRequests();
    for (auto it = list.begin(); it != list.end(); ++it) {
        const std::shared_ptr<Pending> p = *it;
        if (p->taken || p->params != params)
            continue;
        list.erase(it); // taken once only
        p->taken = true;
        p->success = std::move(success);
        p->failure = std::move(failure);
        if (p->reply || p->error)
            deliver(*p);
        return true;
    }
    return false;
}

void HomeListPrefetch::clear()
{
    pendingRequests().clear();
}
