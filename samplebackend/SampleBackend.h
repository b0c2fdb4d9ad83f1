#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// One uploaded file part of a multipart request.
struct BackendFilePart
{
    QString name;
    QString fileName;
    QString contentType;
    QByteArray content;
};

// A request as an action handler sees it.
struct BackendRequest
{
    QString path;                       // "/app/searchExhibition", "/auth//vcode" ...
    QMap<QString, QString> fields;      // form fields (urlencoded body or multipart text parts)
    QList<BackendFilePart> files;       // multipart file parts
    QHash<QString, QString> headers;    // lower-case names
    std::optional<qint64> userId;       // the logged-in user, from the session cookie

    QString field(const QString &name) const { return fields.value(name); }
    qint64 intField(const QString &name, qint64 fallback = 0) const;
};

// What an action answers: the reply envelope and extra headers.
struct BackendReply
{
    int code = 0;
    QString desc;
    QJsonValue data;
    std::optional<qint64> ts;
    QList<QPair<QString, QString>> headers; // such as Set-Cookie
    int httpStatus = 200;

    static BackendReply ok(const QJsonValue &data = {}) { BackendReply r; r.data = data; return r; }
    static BackendReply error(int code, const QString &desc) { BackendReply r; r.code = code; r.desc = desc; return r; }
};

class SampleBackend;
using BackendAction = std::function<BackendReply(SampleBackend &, const BackendRequest &)>;

// A file answered to a GET (pictures, pages); none means 404.
struct BackendFile
{
    QByteArray content;
    QByteArray contentType;
};
// Gets the path below the registered prefix ("exh/3.png" for "/pic/exh/3.png").
using BackendGetAction = std::function<std::optional<BackendFile>(SampleBackend &, const QString &rest)>;
// The same with the whole request: query fields, headers and the session's user.
using BackendPageAction =
    std::function<std::optional<BackendFile>(SampleBackend &, const QString &rest, const BackendRequest &request)>;

// The reply code of an expired or missing login.
inline constexpr int kLoginExpiredCode = 100000;

class SampleBackend
{
public:
    // A fixture in `overDir` (when given) stands over the one in `fixturesDir`: its top-level
    // keys replace theirs, or it replaces a fixture that is not an object whole. The long-text
    // fixtures are such a folder.
    explicit SampleBackend(QString fixturesDir = defaultFixturesDir(), QString overDir = {});
    ~SampleBackend();
    SampleBackend(const SampleBackend &) = delete;
    SampleBackend &operator=(const SampleBackend &) = delete;

    static QString defaultFixturesDir();
    // Names, companies, titles and type names at realistic lengths, over the default fixtures.
    static QString longTextFixturesDir();

    // Listens on 127.0.0.1 (port 0 picks a free one) in a thread of its own; returns the
    // port, or -1 when it cannot listen.
    int start(int port = 0);
    void stop();
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>/": what the app takes as its base address.
    QString baseUrl() const;

    // Adds or replaces the action answering POSTs to the path. Actions that need a login
    // answer 100000 without a valid session cookie. Handlers run one at a time.
    void registerAction(const QString &path, bool needsLogin, BackendAction action);

    // Answers GETs of paths under the prefix ("/pic/"). Repeated leading slashes of a request
    // are folded, since clients join the base address and a relative path with "/".
    void registerGet(const QString &prefix, BackendGetAction action);
    void registerGet(const QString &prefix, BackendPageAction action);

    // A fixture file's JSON ("accounts" reads fixtures/accounts.json); null when missing.
    QJsonValue fixture(const QString &name) const;

    // Sessions: cookie value (the "name=value" pair) to user id.
    QString openSession(qint64 userId);
    void closeSession(const QString &cookie);
    // Forgets every session, so the next request of a logged-in client gets 100000.
    void expireAllSessions();
    int sessionCount() const;
    // At most this many sessions live at once (kMaxSessions unless set); a new login past
    // it ends the oldest session.
    static constexpr int kMaxSessions = 1000;
    void setSessionLimit(int limit);

    // Account store, seeded from fixtures/accounts.json. Passwords are kept as given.
    struct Account
    {
        qint64 id = 0;
        QString loginname;
        QString password;
        QJsonObject profile() const;
        QJsonObject record;
    };
    Account *findAccountByLoginname(const QString &loginname);
    Account *findAccount(qint64 id);
    Account &addAccount(const QString &loginname, const QString &password, const QString &realname);

    // Account extras. Every SMS "sent" carries this code ("123456" unless set), and the
    // back end reads the time from a settable clock (milliseconds since 1970).
    void setSmsCode(const QString &code);
    QString smsCode() const;
    void setClock(std::function<qint64()> nowMs);
    qint64 nowMs() const;
    // Told when an account is made or its password changes: the IM user name (the id in
    // decimal) and IM password (the enciphered login name and password). Runs on the back
    // end's thread with its lock held.
    using ImAccountHook = std::function<void(const QString &imUser, const QString &imPassword, bool created)>;
    void setImAccountHook(ImAccountHook hook);
    void imAccountChanged(const QString &imUser, const QString &imPassword, bool created) const;
    // State an action area keeps between requests (sent codes, enterprise applications);
    // use it with the lock held (inside a handler or withLock).
    QJsonObject &areaState(const QString &area);

    // Request bodies are read only up to a cap, checked on the headers before any of the
    // body is read or any action runs: forms up to kMaxFormBodyBytes, multipart uploads (a
    // post's nine pictures) up to kMaxUploadBodyBytes. Longer ones get 413, bodies of no
    // stated length 411 (a POST, PUT, PATCH or DELETE without Content-Length), compressed
    // ones 415. The request head is bounded too: a request line past 8 KB gets 414, a head
    // past 64 KB 431, one not done in kHeadTimeMs 408, each after reading no more than that.
    static constexpr qint64 kMaxFormBodyBytes = 4 * 1024 * 1024;
    static constexpr qint64 kMaxUploadBodyBytes = 24 * 1024 * 1024;
    static constexpr int kHeadTimeMs = 10000;
    // How long a new connection may take to send its whole head (kHeadTimeMs unless set).
    void setHeadTimeMs(int ms);

    // The requests seen, oldest first, for tests that look at them and count them: only the
    // most recent ones are kept, at most kKeptRequests of them and their fields within
    // kKeptRequestBytes (a long-running back end does not grow with every request).
    static constexpr int kKeptRequests = 2000;
    static constexpr qint64 kKeptRequestBytes = 16 * 1024 * 1024;
    struct Seen
    {
        QString path;
        QMap<QString, QString> fields;
        bool hadCookie = false;
    };
    QList<Seen> requests() const;
    QList<Seen> requests(const QString &path) const;
    int requestCount(const QString &path) const;

    void clearRequests();

    // Fault mode: with a seed, each request is answered in one of the ways a broken server
    // answers (see BackendFaults), chosen reproducibly; none answers as usual again. A
    // request picked to get no reply is held for `holdMs` or until stop().
    void setFaults(std::optional<quint64> seed, int holdMs = 60000);

    // Answers one raw HTTP request (request line, headers, body) as the server would,
    // without a socket, and returns the raw reply.
    QByteArray serveRaw(const QByteArray &request);

    // Runs fn with the backend's lock held (tests seeding state while it serves).
    void withLock(const std::function<void()> &fn);

private:
    void installHandlers();

    struct Impl;
    std::unique_ptr<Impl> d;
    int m_port = -1;
    friend struct Impl;
};

// Every action module registers itself here.
void registerAllSampleActions(SampleBackend &backend);
