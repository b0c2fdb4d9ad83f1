#pragma once

#include "core/net/HttpTypes.h"

// The home tab's three status lists ask for their first pages at launch, before any screen
// is built, so the replies travel while the window is made. Each list then takes the reply
// of its own request (at once, or when it arrives) instead of sending the same request again.
// A request is taken once only, and only by a request with exactly the same fields.
class HomeListPrefetch
{
public:
    // Sends page 1 of the running, coming and ended lists as the home's lists would ask.
    static void start();
    // At launch: start() when the home that takes the replies is registered (its area's
    // registerScreens() says so), else nothing.
    static void startAtLaunch();
    static void setHomeRegistered(bool registered);
    // True when a prefetched request with these fields was waiting: the handlers get its
    // reply or failure (the operation is then null). False: send the request as usual.
    static bool take(const HttpParams &params, HttpBodySuccess &success, HttpFailure &failure);
    // Drops every request not taken yet; their replies go nowhere.
    static void clear();
};
