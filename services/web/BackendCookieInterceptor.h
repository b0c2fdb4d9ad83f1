#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Puts the login cookie on each request of the app's browser whose own address is the back
// end's, redirects included. A cookie set on a page's first request would stay with it
// through a redirect to another host; asked per request, it goes to the back end only.
class BackendCookieInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};
