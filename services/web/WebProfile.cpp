#include "services/web/WebProfile.h"

#include <QCoreApplication>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

QWebEngineProfile *WebProfile::shared()
{
    static QWebEngineProfile *profile = [] {
        // Off the record: nothing is written to disk. Parented to the application so it
        // goes before WebEngine shuts down.
        auto *p = new QWebEngineProfile(QCoreApplication::instance());
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        p->cookieStore()->setCookieFilter([](const QWebEngineCookieStore::FilterRequest &) { return false; });
        return p;
    }();
    return profile;
}
