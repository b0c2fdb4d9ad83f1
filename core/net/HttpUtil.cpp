/*
 * Turns actions and plain addresses into requests, sends them and sorts each reply into success or
 * failure. The methods generated from the action list find their table row and go through post or
 * upload to send, which builds the headers and the body for all of them. When a POST or GET
 * finishes, the handler set up in send checks the transport outcome first and then runs either
 * fail or completeWithBody. The latter reads the body, runs the success handler and calls
 * globalReplyHook last, so the caller sees an expired session before the re-login starts. The
 * requests share one network manager, made on first use.
 */
#include "core/net/HttpUtil.h"

#include "core/net/BackendOrigin.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/net/SessionKeys.h"
#include "core/util/AppConfig.h"
#include "platform/Alerts.h"
#include "platform/ClosingNetworkManager.h"
#include "platform/DeviceInfo.h"
#include "platform/SecureStore.h"
#include "platform/StartTrace.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QUrl>

Q_LOGGING_CATEGORY(lcHttp, "exh.http")

namespace {
// Set on a reply cut off for its length.
constexpr char kTooLargeProperty[] = "exhTooLarge";
// Set on a reply whose redirect was refused: the HTTP status of the redirect.
constexpr char kRedirectRefusedProperty[] = "exhRedirectRefused";

// Built from the same list as the named methods, so the name a generated method looks up has a row
// here. Upload rows differ only in the last flag.
constexpr HttpUtil::Action kActions[] = {
#define EXH_ACTION_ROW(name, group, path) {#name, HttpUtil::Group::group, path, false},
#define EXH_UPLOAD_ROW(name, group, path) {#name, HttpUtil::Group::group, path, true},
    EXH_HTTP_ACTIONS(EXH_ACTION_ROW, EXH_UPLOAD_ROW)
#undef EXH_ACTION_ROW
#undef EXH_UPLOAD_ROW
};

// Only the Account prefix brings its own slash; the other two are joined directly to the path. The
// "auth/" text is also what globalReplyHook looks for at the start of an action, so the two must
// change together.
QString groupPrefix(HttpUtil::Group group)
{
    switch (group) {
    case HttpUtil::Group::App:
        return QStringLiteral("app");
    case HttpUtil::Group::Account:
        return QStringLiteral("auth/");
    case HttpUtil::Group::Manage:
        return QStringLiteral("manage");
    }
    // Reached only by a value outside the three enumerators.
    return {};
}

// The text of one field, the same for form bodies, queries and multipart fields. A bool becomes
// "1" or "0", where QVariant's own text would be "true" or "false". Doubles keep up to 15
// significant digits: 1234567.5 stays "1234567.5", while the default of six digits would give
// "1.23457e+06".
QString valueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

// Only "text/javascript" replies are accepted; parameters such as a charset are allowed.
bool acceptedContentType(const QByteArray &header)
{
    // "Text/JavaScript; Charset=utf-8" becomes "text/javascript". Splitting an empty header still
    // gives one empty element, so constFirst() is valid and a missing header is refused.
    const QByteArray type = header.split(';').constFirst().trimmed().toLower();
    return type == "text/javascript";
}

// The short name used in the log and by globalReplyHook: the address without its base, so an
// Account action reads "auth/" plus its path. For an address outside the base only the path is
// kept, without host or query.
QString actionName(const QString &url)
{
    const QString base = AppConfig::baseUrl();
    return url.startsWith(base) ? url.mid(base.size()) : QUrl(url).path();
}
} // namespace

HttpUtil::HttpUtil() = default;

HttpUtil &HttpUtil::sharedManager()
{
    static HttpUtil instance;
    return instance;
}

std::span<const HttpUtil::Action> HttpUtil::actions()
{
    return kActions;
}

// Compares names exactly, including case, and gives null for an unknown one. The pointer leads
// into the constant table, so it stays valid for the whole run and callers may keep it.
const HttpUtil::Action *HttpUtil::findAction(const QString &name)
{
    for (const Action &a : kActions)
        if (name == QLatin1String(a.name))
            return &a;
    return nullptr;
}

QString HttpUtil::urlForAction(const Action &action)
{
    // The three texts are joined as they are; any slash needed between them must already be in one
    // of them.
    return AppConfig::baseUrl() + groupPrefix(action.group) + QString::fromLatin1(action.path);
}

QString HttpUtil::networkErrorText()
{
    return QStringLiteral("网络错误,请检查您的网络是否设置正确");
}

QString HttpUtil::agentHeader(bool forUpload)
{
    // All four values go in with a single arg() call, so a "%1" inside a device text is not taken
    // for a placeholder.
    QString agent = QStringLiteral("iOS|%1|%2|%3|%4")
                        .arg(DeviceInfo::systemVersion(), AppConfig::appVersion(), AppConfig::buildNumber(),
                             DeviceInfo::localizedModel());
    if (forUpload)
        agent += QStringLiteral("|99");
    return agent;
}

QByteArray HttpUtil::encodeForm(const HttpParams &params)
{
    // The map is sorted by key, so equal fields give an equal body whatever order they were added
    // in. For example, "a" = "x&y" and "b" = true give "a=x%26y&b=1"; no fields give an empty
    // body.
    QByteArray body;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(valueText(it.value()));
    }
    return body;
}

QNetworkAccessManager *HttpUtil::network()
{
    // The pointer is a QPointer: it turns null when the application deletes the manager, so it
    // never dangles here.
    if (!m_network) {
        m_network = new ClosingNetworkManager;
        // It goes with the application, and its connection thread with it: a request still
        // under way at the exit must not run on while the program's statics go.
        if (auto *app = QCoreApplication::instance()) {
            // The thread comes before the parent: Qt does not move an object that has a parent,
            // and a parent must live in the same thread as its child. This matters when the first
            // call comes from another thread.
            m_network->moveToThread(app->thread());
            m_network->setParent(app);
        }
    }
    return m_network;
}

void HttpUtil::warmUp()
{
    // Sends no request, only opens the connection. An invalid address or one without a host is
    // left alone, and a scheme other than http or https opens nothing. The port in the address
    // wins; 443 and 80 are used only when it names none.
    const QUrl base(AppConfig::baseUrl());
    if (!base.isValid() || base.host().isEmpty())
        return;
    StartTrace::markOnce("network-warm-up");
    if (base.scheme() == QLatin1String("https"))
        network()->connectToHostEncrypted(base.host(), quint16(base.port(443)));
    else if (base.scheme() == QLatin1String("http"))
        network()->connectToHost(base.host(), quint16(base.port(80)));
}

void HttpUtil::errorFunction(const HttpError &error)
{
    // The detail goes to the log only; the user sees the fixed text of networkErrorText().
    qCWarning(lcHttp) << "Error:" << error.message;
    // Polling screens fail again every few seconds during an outage: one alert, not a pile.
    showAlertWithMessageOnce(networkErrorText());
}

HttpBodySuccess HttpUtil::treeReply(HttpSuccess success)
{
    // The parsed reply is kept from the reading to the success handler, which run in turn.
    auto parsed = std::make_shared<QJsonObject>();
    // Both functions hold the same parsed object, so it lives as long as either of them. The first
    // fills it and the second passes it on, ignoring the envelope argument, because on this path
    // the handler expects the whole reply. One result serves one request, since a second reading
    // would overwrite the object.
    return {[parsed](const QByteArray &body) {
                std::optional<QJsonObject> reply = readReplyBody(body);
                if (reply)
                    *parsed = *reply;
                // The whole reply also serves as the envelope, so completeWithBody and the reply
                // hook find the code in it as on the body path.
                return reply;
            },
            success ? [parsed, success = std::move(success)](HttpOperation *operation, const QJsonObject &) {
                success(operation, *parsed);
            } : std::function<void(HttpOperation *, const QJsonObject &)>()};
}

void HttpUtil::netRequestPostWithUrl(const QString &url, const HttpParams &params, HttpSuccess success,
                                     HttpFailure failure)
{
    send(Method::Post, url, params, nullptr, treeReply(std::move(success)), std::move(failure));
}

void HttpUtil::netRequestHeadWithUrl(const QString &url, const HttpParams &params)
{
    send(Method::Head, url, params, nullptr, {}, {});
}

void HttpUtil::netRequestGetWithUrl(const QString &url, const HttpParams &params, HttpSuccess done, HttpFailure error)
{
    send(Method::Get, url, params, nullptr, treeReply(std::move(done)), std::move(error));
}

HttpOperation *HttpUtil::netRequestPostWithUrl(const QString &url, const HttpParams &params, FormDataBlock formData,
                                               HttpSuccess success, HttpFailure failure)
{
    // Passing the address of the parameter is enough: send runs the block before it returns and
    // does not keep the pointer. The non-null pointer is what marks the request as an upload.
    return send(Method::Post, url, params, &formData, treeReply(std::move(success)), std::move(failure));
}

void HttpUtil::post(const Action &action, const HttpParams &params, HttpSuccess success, HttpFailure failure)
{
    netRequestPostWithUrl(urlForAction(action), params, std::move(success), std::move(failure));
}

void HttpUtil::post(const Action &action, const HttpParams &params, HttpBodySuccess success, HttpFailure failure)
{
    send(Method::Post, urlForAction(action), params, nullptr, std::move(success), std::move(failure));
}

void HttpUtil::postQuietly(const Action &action, const HttpParams &params, HttpSuccess success, HttpFailure failure)
{
    // The last argument makes the request quiet, which drops the alert but not the log line or the
    // failure handler.
    send(Method::Post, urlForAction(action), params, nullptr, treeReply(std::move(success)), std::move(failure), true);
}

HttpOperation *HttpUtil::upload(const Action &action, const HttpParams &params, FormDataBlock formData,
                                HttpSuccess success, HttpFailure failure)
{
    return netRequestPostWithUrl(urlForAction(action), params, std::move(formData), std::move(success),
                                 std::move(failure));
}

// Every request passes through here. The returned operation is a child of the network reply and is
// deleted with it once the handlers have run, so a caller must not use the pointer after that.
HttpOperation *HttpUtil::send(Method method, const QString &url, const HttpParams &params,
                              const FormDataBlock *formData, HttpBodySuccess success, HttpFailure failure, bool quiet)
{
    StartTrace::markOnce("first-request-out");
    // The pointer decides, not the block behind it: an empty block still gives a multipart
    // request, with the plain fields alone.
    const bool isUpload = formData != nullptr;
    // Uploads and quiet requests fail without the alert.
    const bool alerts = !isUpload && !quiet;
    QUrl address(url);
    // The fields replace any query already in the address; without fields that query stays. The
    // text is percent-encoded already, hence StrictMode.
    if (method != Method::Post && !params.isEmpty())
        address.setQuery(QString::fromLatin1(encodeForm(params)), QUrl::StrictMode);
    QNetworkRequest request{address};
    // The login cookie is ours to send; Qt's own cookie jar must neither add nor keep any.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Qt would follow a redirect to any host, taking the form and the cookie along: each
    // redirect is checked below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // Copied into the request now, so a later setTimeoutMs() affects only requests sent after it.
    request.setTransferTimeout(m_timeoutMs);
    if (method == Method::Post) {
        const QString agent = agentHeader(isUpload);
        request.setRawHeader("Exh-Agent", agent.toUtf8());
        // Read anew for each POST, so a cookie stored by a re-login is used from the next request
        // on. The address is checked because netRequestPostWithUrl() accepts any URL, and the
        // login cookie must go to the back end alone.
        const QString cookie = SecureStore::shared().value(SessionKeys::kCookie);
        if (!cookie.isEmpty() && BackendOrigin::isBackendAddress(address))
            request.setRawHeader("Cookie", cookie.toUtf8());
        qCDebug(lcHttp) << "Exh-Agent:" << agent;
    }

    // Made without a parent because the reply does not exist yet; it gets one as soon as the
    // request is out.
    auto *operation = new HttpOperation(url);
    QNetworkReply *reply = nullptr;
    if (method == Method::Head) {
        reply = network()->head(request);
    } else if (method == Method::Get) {
        reply = network()->get(request);
    } else if (!isUpload) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8"));
        reply = network()->post(request, encodeForm(params));
    } else {
        // The builder only collects the parts. They are copied into the multipart body below, so
        // it may go at the end of this block.
        MultipartFormData builder;
        if (*formData)
            (*formData)(builder);
        auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        // The plain fields come first, in key order, followed by the files in the order the block
        // appended them.
        for (auto it = params.cbegin(); it != params.cend(); ++it) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(it.key()));
            part.setBody(valueText(it.value()).toUtf8());
            multipart->append(part);
        }
        for (const auto &file : builder.parts()) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(file.name, file.fileName));
            part.setHeader(QNetworkRequest::ContentTypeHeader, file.mimeType);
            part.setBody(file.data);
            multipart->append(part);
        }
        reply = network()->post(request, multipart);
        // The multipart body must outlive the transfer, because Qt reads from it while sending. As
        // a child of the reply it is freed with it.
        multipart->setParent(reply);
        QObject::connect(reply, &QNetworkReply::uploadProgress, operation, &HttpOperation::reportUploadProgress);
    }
    // From here on, deleting the reply also deletes the operation.
    operation->setParent(reply);
    // Only a redirect within the back end's own origin is followed; any other ends the request.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, address](const QUrl &target) {
        // Both tests are needed: the first keeps a request to a foreign address from being
        // redirected at all, the second keeps a back-end request at its origin. Every hop is
        // compared with the first address, not with the previous hop.
        if (BackendOrigin::isBackendAddress(address) && BackendOrigin::sameOrigin(target, address)) {
            emit reply->redirectAllowed();
            return;
        }
        // Set before abort(), because aborting finishes the reply and the finished handler reads
        // this property to tell a refusal from other errors.
        reply->setProperty(kRedirectRefusedProperty, reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        reply->abort();
    });

    // A HEAD has no handlers to run, so the reply is just deleted at the end. The redirect check
    // above still applies to it.
    if (method == Method::Head) {
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        return operation;
    }
    // A broken or hostile server cannot fill the memory: a longer reply is cut off.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // An announced length over the limit ends the reply before the whole body has come in.
        // When the length is unknown, total is -1 and only the received count matters.
        if (received > kMaxReplyBytes || total > kMaxReplyBytes) {
            reply->setProperty(kTooLargeProperty, true);
            reply->abort();
        }
    });
    // The handlers are moved into the lambda because the parameters are gone once send returns,
    // long before the reply finishes.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, operation, alerts, url,
                                                        success = std::move(success),
                                                        failure = std::move(failure)] {
        StartTrace::markOnce("first-reply");
        // Must come before the checks, which take the status from the operation; it starts at 0.
        operation->takeReplyDetails(reply);
        const QString action = actionName(url);
        std::optional<HttpError> error;
        // The two marks set by our own aborts are tested first. An abort also leaves a cancelled
        // error on the reply, and a reply cut off after a status of 200 would otherwise pass the
        // status check with part of its body.
        if (const QVariant redirect = reply->property(kRedirectRefusedProperty); redirect.isValid()) {
            // The target address is the server's text: left out of the log.
            error = HttpError{HttpError::Kind::HttpStatus, redirect.toInt(),
                              QStringLiteral("HTTP status %1, redirect to another origin not followed").arg(redirect.toInt())};
        } else if (reply->property(kTooLargeProperty).toBool()) {
            error = HttpError{HttpError::Kind::MalformedReply, operation->httpStatus(),
                              QStringLiteral("reply longer than %1 bytes").arg(kMaxReplyBytes)};
        } else if (reply->error() != QNetworkReply::NoError && operation->httpStatus() == 0) {
            // Qt reports an expired transfer timeout as a cancelled operation, so that error
            // counts as a timeout too. Errors that come with a status skip this branch: a 404 is
            // reported as HttpStatus, not as Connection.
            const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError
                                  || reply->error() == QNetworkReply::TimeoutError;
            error = HttpError{timedOut ? HttpError::Kind::Timeout : HttpError::Kind::Connection, 0, reply->errorString()};
        } else if (operation->httpStatus() < 200 || operation->httpStatus() > 299) {
            error = HttpError{HttpError::Kind::HttpStatus, operation->httpStatus(),
                              QStringLiteral("HTTP status %1").arg(operation->httpStatus())};
        } else if (!acceptedContentType(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray())) {
            error = HttpError{HttpError::Kind::ContentType, operation->httpStatus(),
                              QStringLiteral("unacceptable content type %1")
                                  .arg(reply->header(QNetworkRequest::ContentTypeHeader).toString())};
        }
        if (error)
            fail(operation, action, !alerts, *error, failure);
        else
            completeWithBody(operation, action, reply->readAll(), !alerts, success, failure);
        // Comes after the handlers, which still use the operation. It is deferred because this
        // code runs inside a signal of the reply.
        reply->deleteLater();
    });
    return operation;
}

void HttpUtil::fail(HttpOperation *operation, const QString &action, bool quiet, const HttpError &error,
                    const HttpFailure &failure)
{
    qCWarning(lcHttp).noquote() << action << "failed:" << error.message;
    // The alert comes before the caller's failure handler, which runs for quiet requests as well.
    if (!quiet)
        sharedManager().errorFunction(error);
    if (failure)
        failure(operation, error);
}

void HttpUtil::completeWithBody(HttpOperation *operation, const QString &action, const QByteArray &body,
                                bool quiet, const HttpBodySuccess &success, const HttpFailure &failure)
{
    // Read even without a handler to run: the reply hook needs the envelope of a good reply.
    std::optional<QJsonObject> envelope = success.read ? success.read(body) : readReplyEnvelope(body);
    // The transport was fine but the body could not be read: neither the success handler nor the
    // reply hook runs.
    if (!envelope) {
        fail(operation, action, quiet,
             HttpError{HttpError::Kind::MalformedReply, operation->httpStatus(), QStringLiteral("reply is no JSON object")},
             failure);
        return;
    }
    // Log the action and its code only: replies carry personal data.
    qCInfo(lcHttp).noquote() << action << "code" << replyCode(*envelope);
    // A reply with an error code of the back end also arrives here; telling it from a good one is
    // the handler's part.
    if (success.success)
        success.success(operation, *envelope);
    globalReplyHook(action, *envelope);
}

// Each method looks up its row on its first call and keeps the pointer. It is used without a null
// check because the same list fills kActions. The Body variant searches for the name without
// "Body", as the table has one row for both.
#define EXH_DEFINE_ACTION(name, group, path) \
    void HttpUtil::name(const HttpParams &params, HttpSuccess success, HttpFailure failure) \
    { \
        static const Action *const action = findAction(QStringLiteral(#name)); \
        post(*action, params, std::move(success), std::move(failure)); \
    } \
    void HttpUtil::name##Body(const HttpParams &params, HttpBodySuccess success, HttpFailure failure) \
    { \
        static const Action *const action = findAction(QStringLiteral(#name)); \
        post(*action, params, std::move(success), std::move(failure)); \
    }
// Uploads get no Body variant. They return the operation so that the caller can set a progress
// handler on it.
#define EXH_DEFINE_UPLOAD(name, group, path) \
    HttpOperation *HttpUtil::name(const HttpParams &params, FormDataBlock formData, HttpSuccess success, \
                                  HttpFailure failure) \
    { \
        static const Action *const action = findAction(QStringLiteral(#name)); \
        return upload(*action, params, std::move(formData), std::move(success), std::move(failure)); \
    }
EXH_HTTP_ACTIONS(EXH_DEFINE_ACTION, EXH_DEFINE_UPLOAD)
#undef EXH_DEFINE_ACTION
#undef EXH_DEFINE_UPLOAD
