/*
 * Builds the back end's HTML pages from a title, a ready-made body and facts about the request.
 * The facts show whether a cookie came, whether it belongs to a logged-in user, and the Exh-Agent
 * header.
 */
#include "samplebackend/actions/BackendWebPage.h"

namespace {
// What every page shows about the request: whether the login cookie and the app's
// identification came with it.
QString requestFacts(const BackendRequest &request)
{
    const bool cookie = !request.headers.value(QStringLiteral("cookie")).isEmpty();
    const QString agent = request.headers.value(QStringLiteral("exh-agent"));
    return QStringLiteral("<p class=\"facts\">Cookie: <b id=\"cookie\">%1</b>%2<br>Exh-Agent: <b id=\"agent\">%3</b></p>")
        .arg(cookie ? QStringLiteral("有") : QStringLiteral("无"),
             request.userId ? QStringLiteral("（已登录）") : QString(),
             agent.isEmpty() ? QStringLiteral("无") : agent.toHtmlEscaped());
}
} // namespace

BackendFile BackendWebPage::page(const QString &title, const QString &body, const BackendRequest &request)
{
    // The title is escaped but the body goes in as markup, so callers must escape any text they
    // put in it. Passing all three values to one arg call keeps a "%1" inside the body from being
    // replaced.
    const QString html = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>%1</title><style>body{font-family:sans-serif;margin:12px;color:#363636}"
        "h1{font-size:18px}.facts{color:#868686;font-size:12px}a,button{display:block;margin:10px 0;"
        "font-size:15px;color:#3791ed}</style></head><body><h1>%1</h1>%2%3</body></html>")
        .arg(title.toHtmlEscaped(), body, requestFacts(request));
    return BackendFile{html.toUtf8(), "text/html; charset=utf-8"};
}
