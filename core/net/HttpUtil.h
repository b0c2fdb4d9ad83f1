#pragma once

#include "core/net/HttpActions.h"
#include "core/net/HttpTypes.h"

#include <QPointer>
#include <QString>

#include <span>

class QNetworkAccessManager;

// The one client of the application back end. Each action posts the caller's form fields
// to its path with the "Exh-Agent" and "Cookie" headers and hands the JSON reply to the
// success handler on the main thread; a transport failure shows the network-error alert
// (plain actions only) and then calls the failure handler.
class HttpUtil
{
public:
    enum class Group { App, Account, Manage };

    struct Action
    {
        const char *name;
        Group group;
        const char *path;
        bool upload;
    };

    static HttpUtil &sharedManager();

    // The whole catalogue, in the back end's order.
    static std::span<const Action> actions();
    static const Action *findAction(const QString &name);
    // Base address + group prefix + path.
    static QString urlForAction(const Action &action);

    // The text shown for any transport failure of a plain action.
    static QString networkErrorText();

    void netRequestPostWithUrl(const QString &url, const HttpParams &params, HttpSuccess success,
                               HttpFailure failure = {});
    HttpOperation *netRequestPostWithUrl(const QString &url, const HttpParams &params, FormDataBlock formData,
                                         HttpSuccess success, HttpFailure failure = {});
    void errorFunction(const HttpError &error);
    // A HEAD and a GET with the fields as the query, without "Exh-Agent" and "Cookie".
    void netRequestHeadWithUrl(const QString &url, const HttpParams &params);
    void netRequestGetWithUrl(const QString &url, const HttpParams &params, HttpSuccess done, HttpFailure error = {});

    // Plain and upload actions by table entry (the named operations below call these). Each
    // plain action `name` also comes as `nameBody`, handing its reply body to the handler.
    void post(const Action &action, const HttpParams &params, HttpSuccess success, HttpFailure failure = {});
    // The same, handing the reply body to the handler rather than its parsed tree.
    void post(const Action &action, const HttpParams &params, HttpBodySuccess success, HttpFailure failure = {});
    // A request the user did not ask for (a look-up behind a list): a failure is logged and
    // handed to `failure` without the network-error alert.
    void postQuietly(const Action &action, const HttpParams &params, HttpSuccess success, HttpFailure failure = {});
    HttpOperation *upload(const Action &action, const HttpParams &params, FormDataBlock formData,
                          HttpSuccess success, HttpFailure failure = {});

#define EXH_DECLARE_ACTION(name, group, path) \
    void name(const HttpParams &params, HttpSuccess success, HttpFailure failure = {}); \
    void name##Body(const HttpParams &params, HttpBodySuccess success, HttpFailure failure = {});
#define EXH_DECLARE_UPLOAD(name, group, path) \
    HttpOperation *name(const HttpParams &params, FormDataBlock formData, HttpSuccess success, \
                        HttpFailure failure = {});
    EXH_HTTP_ACTIONS(EXH_DECLARE_ACTION, EXH_DECLARE_UPLOAD)
#undef EXH_DECLARE_ACTION
#undef EXH_DECLARE_UPLOAD

    // Opens the connection to the back end ahead of the first request, so the first screen's
    // requests do not wait for the network stack and the connection to start.
    void warmUp();

    // What follows a reply whose transport checks passed (status, content type, length): the
    // handler reads the body; a body that is no reply fails the request as malformed (with the
    // network-error alert unless quiet: uploads, quiet look-ups), any other reply has its code
    // logged, reaches the success handler and then the reply hook (an expired session starts
    // the re-login).
    static void completeWithBody(HttpOperation *operation, const QString &action, const QByteArray &body,
                                 bool quiet, const HttpBodySuccess &success, const HttpFailure &failure);
    // The handler of the parsed-tree path: reads the body as the whole reply object.
    static HttpBodySuccess treeReply(HttpSuccess success);

    // How long a request may go without progress before it counts as timed out.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }

    // The "Exh-Agent" header: plain, or with the upload field "99" at the end.
    static QString agentHeader(bool forUpload);
    // The form body: every key and value percent-encoded, so "+", "&" and "=" survive.
    static QByteArray encodeForm(const HttpParams &params);

private:
    HttpUtil();
    enum class Method { Post, Get, Head };
    HttpOperation *send(Method method, const QString &url, const HttpParams &params, const FormDataBlock *formData,
                        HttpBodySuccess success, HttpFailure failure, bool quiet = false);
    static void fail(HttpOperation *operation, const QString &action, bool quiet, const HttpError &error,
                     const HttpFailure &failure);
    QNetworkAccessManager *network();

    QPointer<QNetworkAccessManager> m_network;
    int m_timeoutMs = 30000;
};
