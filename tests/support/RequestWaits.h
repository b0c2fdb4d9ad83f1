#pragma once

#include "support/TestUtil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

// Whether one of the app's requests is still under way. The app's network managers (the back
// end's and the pictures') are children of the application object; a reply counts until it
// has finished, and its handlers run as it finishes.
inline bool requestsUnderWay()
{
    const auto managers = QCoreApplication::instance()->findChildren<QNetworkAccessManager *>(Qt::FindDirectChildrenOnly);
    for (const QNetworkAccessManager *manager : managers)
        for (const QNetworkReply *reply : manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
            if (!reply->isFinished())
                return true;
    return false;
}

// Waits until every request under way has been answered and handled, with those that the
// handlers or the queued events send in turn; false when the time ran out first.
inline bool waitForReplies(int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    // A few rounds: events queued by queued events run too.
    const auto runQueued = [] {
        for (int round = 0; round < 5; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    runQueued();
    while (requestsUnderWay()) {
        if (!waitUntil([] { return !requestsUnderWay(); }, int(qMax<qint64>(0, deadline.remainingTime()))))
            return false;
        runQueued(); // what a last handler queued may send another request
    }
    return true;
}
