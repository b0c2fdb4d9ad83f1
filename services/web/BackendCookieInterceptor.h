#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Puts the login cookie on a page's own request when its address is the back end's.
// Chromium keeps a request's header fields through its redirects, and what is set here on a
// redirect's next leg does not replace them: a redirect that leaves the back end is stopped,
// and the page is told to request that address afresh, without the cookie.
class BackendCookieInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

signals:
    // A page request from the back end was redirected to `url`, elsewhere, and stopped.
    void redirectedAway(const QUrl &url);
};
