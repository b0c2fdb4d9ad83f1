/*
 * Serves HTTP requests in process through cpp-httplib and answers them from fixture data,
 * in-memory accounts and registered actions. A POST becomes a BackendRequest, is matched to an
 * action by its exact path, and the action's reply goes out as JSON; a GET is offered to page
 * actions by prefix. The two routes share one Impl, and its recursive mutex is held while an
 * action runs, so actions run one at a time and may call back into the back end. Fault mode can
 * hold, alter or cut short replies. The constructor fills the accounts and installs the routes;
 * start() then binds and listens, while serveRaw() uses the same routes without a socket.
 */
#include "samplebackend/SampleBackend.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <set>
#include <thread>

#include "samplebackend/BackendFaults.h"
#include "samplebackend/BoundedSocketStream.h"

namespace {
// One raw request held in memory, the reply collected: the server's parsing and handlers
// without a socket.
class MemoryStream : public httplib::Stream
{
public:
    // Keeps a reference and not a copy, so the string must outlive the stream.
    explicit MemoryStream(const std::string &in) : m_in(in) {}
    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char *ptr, size_t size) override
    {
        // At the end of the input n is 0, which the library takes as the end of the stream. With
        // 10 bytes held, 8 already read and a size of 4, it copies 2.
        const size_t n = std::min(size, m_in.size() - m_pos);
        std::copy_n(m_in.data() + m_pos, n, ptr);
        m_pos += n;
        return ssize_t(n);
    }
    ssize_t write(const char *ptr, size_t size) override
    {
        m_out.append(ptr, size);
        return ssize_t(size);
    }
    void get_remote_ip_and_port(std::string &ip, int &port) const override { ip = "127.0.0.1"; port = 1; }
    void get_local_ip_and_port(std::string &ip, int &port) const override { ip = "127.0.0.1"; port = 2; }
    socket_t socket() const override { return INVALID_SOCKET; }
    const std::string &written() const { return m_out; }

private:
    const std::string &m_in;
    size_t m_pos = 0;
    std::string m_out;
};

// Two entrances lead to the same process_request: serve() with a request held in memory, and
// process_and_close_socket() with an accepted connection. Routing, body checks and handlers are
// therefore the same for both, while the head bounds apply to sockets only.
class BackendServer : public httplib::Server
{
public:
    // Atomic because setHeadTimeMs may write it while connection threads read it. Each connection
    // takes the value once, at its beginning, so a change does not reach one already being read.
    std::atomic<int> headTimeMs{SampleBackend::kHeadTimeMs};

    std::string serve(const std::string &raw)
    {
        MemoryStream stream(raw);
        bool closed = false;
        // The true asks the library to close the connection after this request, so the reply's
        // headers say so.
        process_request(stream, true, closed, nullptr);
        return stream.written();
    }

private:
    // One request per connection, read through a stream that bounds its head (the
    // library's own reader takes lines of any length).
    bool process_and_close_socket(socket_t sock) override
    {
        using std::chrono::duration_cast, std::chrono::milliseconds, std::chrono::seconds, std::chrono::microseconds;
        // The byte bounds keep their defaults; only the times are set here.
        BoundedSocketStream::Limits limits;
        // The sum is in microseconds and the cast drops what is below a millisecond: 5 s and
        // 300000 us give 5300 ms.
        limits.readTimeout = duration_cast<milliseconds>(seconds(read_timeout_sec_) + microseconds(read_timeout_usec_));
        limits.writeTimeout = duration_cast<milliseconds>(seconds(write_timeout_sec_) + microseconds(write_timeout_usec_));
        limits.headTime = milliseconds(headTimeMs.load());
        BoundedSocketStream stream(sock, limits);
        bool answered = false;
        // The listening socket is passed as the live atomic, so a stop is noticed during the wait.
        // When no request comes, nothing is written and the connection is just closed.
        if (stream.waitForRequest(seconds(keep_alive_timeout_sec_), svr_sock_)) {
            bool closed = false;
            answered = process_request(stream, true, closed, nullptr);
        }
        stream.close();
        return answered;
    }
};
// A fixture file's JSON; null when the file is missing or not JSON.
QJsonValue readFixtureFile(const QString &dir, const QString &name)
{
    QFile file(QDir(dir).filePath(name + QStringLiteral(".json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning("sample back end: fixture %s is not JSON: %s", qPrintable(name), qPrintable(error.errorString()));
        return {};
    }
    // Parsing succeeded, so the document holds an array or an object at its top.
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}
} // namespace

struct SampleBackend::Impl
{
    QString fixturesDir;
    QString overDir;
    BackendServer server;
    std::thread thread;
    // Recursive because actions run with it held and call methods such as fixture() or
    // openSession(), which lock it again on the same thread.
    mutable std::recursive_mutex mutex;
    // By exact path; the bool says whether the action needs a live session.
    QHash<QString, std::pair<bool, BackendAction>> actions;
    // In the order of registration, which decides who answers when several prefixes match.
    QList<std::pair<QString, BackendPageAction>> gets;
    // Sessions by cookie: the user and the session's number, oldest lowest; `sessionOrder`
    // finds the oldest to drop.
    QHash<QString, std::pair<qint64, quint64>> sessions;
    // Must hold the same sessions as the hash above: whatever adds or removes a session changes
    // both.
    std::map<quint64, QString> sessionOrder;
    quint64 nextSession = 0;
    int sessionLimit = kMaxSessions;
    QList<Account> accounts;
    QList<Seen> seen;
    qint64 seenBytes = 0; // the kept fields' size
    // Also keeps the null of a missing or broken file, so the file is not tried again.
    mutable QHash<QString, QJsonValue> fixtureCache;
    QString smsCode = QStringLiteral("123456");
    // When empty, nowMs() uses the system clock.
    std::function<qint64()> clock;
    ImAccountHook imAccountHook;
    QHash<QString, QJsonObject> areas;
    // Holding a value is what turns fault mode on.
    std::optional<BackendFaults> faults;
    QHash<QString, int> faultIndex; // requests per path seen in fault mode
    int faultHoldMs = 60000;
    bool stopping = false;
    // The _any kind, because std::condition_variable works only with std::mutex and the lock here
    // is on a recursive one.
    std::condition_variable_any released;

    // The fault for the next request to the path, and its index; none outside fault mode.
    std::optional<std::pair<BackendFaults::Fault, int>> nextFault(const QString &path, bool picture)
    {
        if (!faults)
            return std::nullopt;
        // Counts from 0 for each path, and a path not seen before starts at 0: the first request
        // gets index 0, the second 1.
        const int index = faultIndex[path]++;
        const BackendFaults::Fault fault = faults->pick(path, index, picture);
        qInfo("sample back end: %s #%d: %s", qPrintable(path), index, qPrintable(BackendFaults::name(fault)));
        return std::pair{fault, index};
    }
    // Keeps the request in the recent history, dropping the oldest beyond the bounds.
    void remember(Seen request)
    {
        // Measured before the move empties the request. The same function is used when an entry is
        // dropped, so the total stays in step with the list.
        seenBytes += sizeOf(request);
        seen.append(std::move(request));
        // The newest request stays even when it alone is past the byte bound, so a handler's
        // latest request can still be looked up.
        while (seen.size() > 1 && (seen.size() > kKeptRequests || seenBytes > kKeptRequestBytes))
            seenBytes -= sizeOf(seen.takeFirst());
    }
    static qint64 sizeOf(const Seen &request)
    {
        qint64 chars = request.path.size();
        for (auto it = request.fields.cbegin(); it != request.fields.cend(); ++it)
            chars += it.key().size() + it.value().size();
        // QString holds two bytes per character: path "/a" with the field id=7 is 2 + 2 + 1 = 5
        // characters, so 10 bytes. Container overhead is not counted.
        return chars * qint64(sizeof(QChar));
    }
    // Logins never end on their own: past the limit the oldest session goes, and its cookie
    // gets the login-expired answer (the app logs in again).
    void dropOldSessions()
    {
        // The map is sorted by session number, so its first entry is the oldest. With a limit of 2
        // and sessions 0, 1 and 2, session 0 goes.
        while (int(sessions.size()) > sessionLimit && !sessionOrder.empty()) {
            sessions.remove(sessionOrder.begin()->second);
            sessionOrder.erase(sessionOrder.begin());
        }
    }
    // The user of a session cookie, if it is a live one.
    std::optional<qint64> userOf(const QString &cookie) const
    {
        // Expects the bare "JSESSIONID=..." pair without a semicolon, the form cookiePair()
        // returns and openSession() stores.
        const auto it = sessions.constFind(cookie);
        return it == sessions.cend() ? std::nullopt : std::optional<qint64>(it->first);
    }
    // Holds a "never answered" request until the back end stops or the hold time is up.
    void hold(std::unique_lock<std::recursive_mutex> &lock)
    {
        // The wait gives up the mutex so other requests go on, and has it again on return. The
        // caller must hold it exactly once, since the wait unlocks a single level.
        released.wait_for(lock, std::chrono::milliseconds(faultHoldMs), [this] { return stopping || !faults; });
    }
};

qint64 BackendRequest::intField(const QString &name, qint64 fallback) const
{
    // A missing, empty, non-numeric or overflowing field gives the fallback: " 42 " yields 42,
    // while "4x" yields the fallback.
    bool ok = false;
    const qint64 v = fields.value(name).trimmed().toLongLong(&ok);
    return ok ? v : fallback;
}

QJsonObject SampleBackend::Account::profile() const
{
    return record;
}

QString SampleBackend::defaultFixturesDir()
{
    return QStringLiteral(EXH_FIXTURES_DIR);
}

QString SampleBackend::longTextFixturesDir()
{
    return QStringLiteral(EXH_LONG_FIXTURES_DIR);
}

SampleBackend::SampleBackend(QString fixturesDir, QString overDir)
    : d(std::make_unique<Impl>())
{
    // The directories must be set before the first fixture() call below, which reads them and
    // caches its result.
    d->fixturesDir = std::move(fixturesDir);
    d->overDir = std::move(overDir);
    // A missing or non-array fixture becomes an empty array, so the back end starts without
    // accounts.
    const QJsonArray seeded = fixture(QStringLiteral("accounts")).toArray();
    for (const QJsonValue &v : seeded) {
        const QJsonObject o = v.toObject();
        Account a;
        a.id = o.value(QStringLiteral("id")).toInteger();
        a.loginname = o.value(QStringLiteral("loginname")).toString();
        a.password = o.value(QStringLiteral("password")).toString();
        a.record = o;
        // The record is what profile() hands out, so the password is kept only in its own field.
        a.record.remove(QStringLiteral("password"));
        d->accounts.append(a);
    }
    registerAllSampleActions(*this);
    installHandlers();
}

SampleBackend::~SampleBackend()
{
    // Joins the listening thread before Impl goes; destroying a joinable std::thread would end the
    // process.
    stop();
}

QJsonValue SampleBackend::fixture(const QString &name) const
{
    std::lock_guard lock(d->mutex);
    auto it = d->fixtureCache.find(name);
    if (it != d->fixtureCache.end())
        return *it;
    QJsonValue value = readFixtureFile(d->fixturesDir, name);
    // The second directory overlays the first and is skipped when none was given.
    const QJsonValue over = d->overDir.isEmpty() ? QJsonValue() : readFixtureFile(d->overDir, name);
    if (over.isObject() && value.isObject()) {
        // Merges top-level keys only: {"a":1,"b":2} under {"b":3} gives {"a":1,"b":3}. A nested
        // object is replaced whole.
        QJsonObject merged = value.toObject();
        const QJsonObject top = over.toObject();
        for (auto it = top.begin(); it != top.end(); ++it)
            merged.insert(it.key(), it.value());
        value = merged;
    } else if (!over.isNull() && !over.isUndefined()) {
        // Reached when either side is not an object, such as an array: the overlay then replaces
        // the value entirely, also where the base file is missing.
        value = over;
    }
    // The merged value is cached, so later edits to the files are not seen by this instance.
    d->fixtureCache.insert(name, value);
    return value;
}

void SampleBackend::registerAction(const QString &path, bool needsLogin, BackendAction action)
{
    std::lock_guard lock(d->mutex);
    // Registering a path again replaces its earlier action.
    d->actions.insert(path, {needsLogin, std::move(action)});
}

void SampleBackend::registerGet(const QString &prefix, BackendGetAction action)
{
    // Wraps the shorter signature in one that ignores the request, so the list holds a single kind
    // of action. Naming BackendPageAction picks the other overload.
    registerGet(prefix, BackendPageAction([action = std::move(action)](SampleBackend &backend, const QString &rest,
                                                                      const BackendRequest &) {
        return action(backend, rest);
    }));
}

void SampleBackend::registerGet(const QString &prefix, BackendPageAction action)
{
    std::lock_guard lock(d->mutex);
    d->gets.append({prefix, std::move(action)});
}

QString SampleBackend::openSession(qint64 userId)
{
    std::lock_guard lock(d->mutex);
    const QString token = QString::number(QRandomGenerator::system()->generate64(), 16)
                          + QString::number(QRandomGenerator::system()->generate64(), 16);
    // The caller gets the pair with a closing semicolon, while the table key has none;
    // closeSession() accepts either form.
    const QString cookie = QStringLiteral("JSESSIONID=") + token + QLatin1Char(';');
    const QString key = QStringLiteral("JSESSIONID=") + token;
    const quint64 number = d->nextSession++;
    d->sessions.insert(key, {userId, number});
    d->sessionOrder.emplace(number, key);
    // Runs after the insert. The new session has the highest number and the limit is at least 1,
    // so it is not the one dropped.
    d->dropOldSessions();
    return cookie;
}

void SampleBackend::closeSession(const QString &cookie)
{
    std::lock_guard lock(d->mutex);
    QString key = cookie.trimmed();
    if (key.endsWith(QLatin1Char(';')))
        key.chop(1);
    const auto it = d->sessions.constFind(key);
    if (it == d->sessions.cend())
        return;
    // The number is read through the iterator, so this erase has to come before the one that
    // invalidates it.
    d->sessionOrder.erase(it->second);
    d->sessions.erase(it);
}

void SampleBackend::expireAllSessions()
{
    std::lock_guard lock(d->mutex);
    d->sessions.clear();
    d->sessionOrder.clear();
}

void SampleBackend::setHeadTimeMs(int ms)
{
    d->server.headTimeMs = ms;
}

void SampleBackend::setSessionLimit(int limit)
{
    std::lock_guard lock(d->mutex);
    // A limit below 1 becomes 1, or openSession() would drop the session it has just made.
    d->sessionLimit = std::max(1, limit);
    d->dropOldSessions();
}

int SampleBackend::sessionCount() const
{
    std::lock_guard lock(d->mutex);
    return static_cast<int>(d->sessions.size());
}

// Returns the first match, or null. The pointer leads into the account list, which addAccount()
// may move when it grows, so don't keep it across such a call; use withLock() to cover both lookup
// and use.
SampleBackend::Account *SampleBackend::findAccountByLoginname(const QString &loginname)
{
    std::lock_guard lock(d->mutex);
    for (auto &a : d->accounts)
        if (a.loginname == loginname)
            return &a;
    return nullptr;
}

SampleBackend::Account *SampleBackend::findAccount(qint64 id)
{
    std::lock_guard lock(d->mutex);
    for (auto &a : d->accounts)
        if (a.id == id)
            return &a;
    return nullptr;
}

SampleBackend::Account &SampleBackend::addAccount(const QString &loginname, const QString &password, const QString &realname)
{
    std::lock_guard lock(d->mutex);
    // New ids begin at 1000 and go past the highest in use: accounts 7 and 1200 give 1201, and an
    // empty list gives 1000.
    qint64 next = 1000;
    for (const auto &a : d->accounts)
        next = std::max(next, a.id + 1);
    Account a;
    a.id = next;
    a.loginname = loginname;
    a.password = password;
    // Leaves the password out, as the constructor does for seeded accounts. The login name doubles
    // as the mobile number.
    a.record = QJsonObject{{QStringLiteral("id"), next},
                           {QStringLiteral("loginname"), loginname},
                           {QStringLiteral("realname"), realname},
                           {QStringLiteral("mobile"), loginname},
                           {QStringLiteral("avatar"), QString()},
                           {QStringLiteral("eetype"), QString()}};
    d->accounts.append(a);
    return d->accounts.last();
}

QList<SampleBackend::Seen> SampleBackend::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->seen;
}

QList<SampleBackend::Seen> SampleBackend::requests(const QString &path) const
{
    std::lock_guard lock(d->mutex);
    QList<Seen> out;
    for (const Seen &s : d->seen)
        if (s.path == path)
            out << s;
    return out;
}

int SampleBackend::requestCount(const QString &path) const
{
    std::lock_guard lock(d->mutex);
    // Counts the kept history only, so requests dropped by remember() or clearRequests() are not
    // included.
    return static_cast<int>(std::count_if(d->seen.begin(), d->seen.end(), [&](const Seen &s) { return s.path == path; }));
}

// Makes several calls one step as other threads see it. The function may call the back end's own
// methods, but requests wait while it runs.
void SampleBackend::withLock(const std::function<void()> &fn)
{
    std::lock_guard lock(d->mutex);
    fn();
}

void SampleBackend::setSmsCode(const QString &code)
{
    std::lock_guard lock(d->mutex);
    d->smsCode = code;
}

QString SampleBackend::smsCode() const
{
    std::lock_guard lock(d->mutex);
    return d->smsCode;
}

void SampleBackend::setClock(std::function<qint64()> nowMs)
{
    std::lock_guard lock(d->mutex);
    d->clock = std::move(nowMs);
}

qint64 SampleBackend::nowMs() const
{
    std::lock_guard lock(d->mutex);
    return d->clock ? d->clock() : QDateTime::currentMSecsSinceEpoch();
}

void SampleBackend::setImAccountHook(ImAccountHook hook)
{
    std::lock_guard lock(d->mutex);
    d->imAccountHook = std::move(hook);
}

void SampleBackend::imAccountChanged(const QString &imUser, const QString &imPassword, bool created) const
{
    std::lock_guard lock(d->mutex);
    // Called with the lock held, so the hook must not wait for another thread that needs the back
    // end.
    if (d->imAccountHook)
        d->imAccountHook(imUser, imPassword, created);
}

QJsonObject &SampleBackend::areaState(const QString &area)
{
    std::lock_guard lock(d->mutex);
    // The first use of an area creates an empty object. Adding another area can move the entries,
    // so don't keep the reference across that.
    return d->areas[area];
}

QString SampleBackend::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

namespace {
QString cookiePair(const std::string &header)
{
    // "JSESSIONID=abc; other=1" -> "JSESSIONID=abc"
    const QString all = QString::fromStdString(header);
    for (const QString &part : all.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Cookies are parted by "; ", so all but the first begin with a space that would defeat
        // the prefix test.
        const QString p = part.trimmed();
        if (p.startsWith(QStringLiteral("JSESSIONID=")))
            return p;
    }
    return {};
}

// Why a request's body is not read, from its headers alone; nothing when it may be read. The
// check runs before the server reads the body or any action runs, so a huge body costs
// nothing but its headers.
bool refuseBody(const httplib::Request &req, httplib::Response &res)
{
    // The server closes every connection after its request and says so itself.
    auto refuse = [&res](int status, const std::string &why) {
        // Returns true so that a check can fill the response and leave in one statement.
        res.status = status;
        res.set_content(why + "\n", "text/plain; charset=utf-8");
        return true;
    };
    const std::string coding = req.get_header_value("Content-Encoding");
    if (!coding.empty() && coding != "identity")
        return refuse(415, "compressed request bodies are not taken");
    // Checked before the length, because a chunked body does not announce its size and so can't be
    // held against a cap.
    if (req.has_header("Transfer-Encoding"))
        return refuse(411, "a request body needs a Content-Length");
    if (!req.has_header("Content-Length")) {
        // The library reads a body for these methods whatever the headers say, and without a
        // length it reads until the client closes the connection.
        static const std::set<std::string> withBody{"POST", "PUT", "PATCH", "DELETE", "PRI"};
        return withBody.count(req.method) ? refuse(411, "a request body needs a Content-Length") : false;
    }
    bool ok = false;
    const qint64 length = QByteArray::fromStdString(req.get_header_value("Content-Length")).trimmed().toLongLong(&ok);
    // Text that is not a number, an empty value and one too large for 64 bits all clear ok, so
    // they end here with negative lengths.
    if (!ok || length < 0)
        return refuse(400, "bad Content-Length");
    const bool upload = QByteArray::fromStdString(req.get_header_value("Content-Type"))
                            .trimmed()
                            .startsWith("multipart/form-data");
    const qint64 cap = upload ? SampleBackend::kMaxUploadBodyBytes : SampleBackend::kMaxFormBodyBytes;
    // A body of exactly the cap passes; one byte more gets 413.
    if (length > cap)
        return refuse(413, "request body of " + std::to_string(length) + " bytes; at most " + std::to_string(cap)
                               + (upload ? " for an upload" : " for a form"));
    return false;
}

void writeReply(httplib::Response &res, const BackendReply &reply, const BackendFaults *faults = nullptr,
                BackendFaults::Fault fault = BackendFaults::Fault::None, int index = 0)
{
    using Fault = BackendFaults::Fault;
    QJsonObject body{{QStringLiteral("code"), reply.code}, {QStringLiteral("desc"), reply.desc}};
    // Only null and undefined leave the key out; 0, an empty string or an empty array is still
    // sent.
    if (!reply.data.isUndefined() && !reply.data.isNull())
        body.insert(QStringLiteral("data"), reply.data);
    if (reply.ts)
        body.insert(QStringLiteral("ts"), *reply.ts);
    res.status = reply.httpStatus;
    for (const auto &[name, value] : reply.headers)
        res.set_header(name.toStdString(), value.toStdString());
    std::string contentType = "text/javascript; charset=utf-8";
    if (!faults || fault == Fault::None) {
        res.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), contentType);
        return;
    }
    // Faults act in two stages: alter() changes the JSON object, then rawBody() may replace the
    // serialized bytes.
    QByteArray text = QJsonDocument(faults->alter(fault, body, index)).toJson(QJsonDocument::Compact);
    if (const std::optional<QByteArray> raw = faults->rawBody(fault, text, index))
        text = *raw;
    if (fault == Fault::Http500) {
        res.status = 500;
        contentType = "text/html";
    } else if (fault == Fault::WrongContentType) {
        contentType = "text/html; charset=utf-8";
    } else if (fault == Fault::TruncatedBody) {
        // Content-Length promises the whole body; half of it comes, then the connection ends.
        auto whole = std::make_shared<std::string>(text.toStdString());
        // The library calls this after writeReply() has returned, so the shared pointer keeps the
        // text alive. For 100 bytes it sends 50, and returning false ends the reply early.
        res.set_content_provider(whole->size(), contentType, [whole](size_t, size_t, httplib::DataSink &sink) {
            sink.write(whole->data(), whole->size() / 2);
            return false;
        });
        return;
    }
    res.set_content(text.toStdString(), contentType);
}
} // namespace

void SampleBackend::installHandlers()
{
    // The parameters come separately from the request because the application routes parse their
    // own, leaving req.params without the form's fields.
    auto serve = [this](const httplib::Request &req, const httplib::Params &params, httplib::Response &res) {
        BackendRequest request;
        request.path = QString::fromStdString(req.path);
        for (const auto &[name, value] : params)
            request.fields.insert(QString::fromStdString(name), QString::fromStdString(value));
        for (const auto &[name, file] : req.files) {
            // A multipart part without a file name is an ordinary form field, so actions find it
            // beside the others.
            if (file.filename.empty()) {
                request.fields.insert(QString::fromStdString(name), QString::fromStdString(file.content));
                continue;
            }
            request.files.append({QString::fromStdString(file.name), QString::fromStdString(file.filename),
                                  QString::fromStdString(file.content_type), QByteArray::fromStdString(file.content)});
        }
        // Names are lower-cased so lookups don't depend on how the client wrote them.
        for (const auto &[name, value] : req.headers)
            request.headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));

        // Held to the end of the handler, action included; only hold() gives it up in between.
        std::unique_lock lock(d->mutex);
        const auto fault = d->nextFault(request.path, false);
        const BackendFaults *faults = fault ? &*d->faults : nullptr;
        const auto [faultKind, faultIndex] = fault.value_or(std::pair{BackendFaults::Fault::None, 0});
        if (faultKind == BackendFaults::Fault::NeverReplies)
            d->hold(lock);
        const QString cookie = cookiePair(req.get_header_value("Cookie"));
        // Looked up after any hold, so a session that ended meanwhile no longer counts.
        request.userId = d->userOf(cookie);
        // Recorded before routing, so unknown paths and refused logins show in the history too.
        // The last value says that a session cookie was sent, not that it is live.
        d->remember({request.path, request.fields, !cookie.isEmpty()});

        const auto it = d->actions.find(request.path);
        if (it == d->actions.end()) {
            BackendReply reply = BackendReply::error(404, QStringLiteral("unknown action: %1").arg(request.path));
            reply.httpStatus = 404;
            // Written without the fault arguments, so an unknown path gets a plain 404 even in
            // fault mode.
            writeReply(res, reply);
            return;
        }
        if (it->first && !request.userId) {
            writeReply(res, BackendReply::error(kLoginExpiredCode, QStringLiteral("登录已过期")), faults, faultKind, faultIndex);
            return;
        }
        // Log the action and its code only: replies carry personal data.
        const BackendReply reply = it->second(*this, request);
        writeReply(res, reply, faults, faultKind, faultIndex);
    };
    // Bodies past the caps are refused on their headers: before the server reads them, and
    // before "Expect: 100-continue" lets a client send them.
    d->server.set_pre_routing_handler([](const httplib::Request &req, httplib::Response &res) {
        return refuseBody(req, res) ? httplib::Server::HandlerResponse::Handled
                                    : httplib::Server::HandlerResponse::Unhandled;
    });
    d->server.set_expect_100_continue_handler([](const httplib::Request &req, httplib::Response &res) {
        return refuseBody(req, res) ? res.status : 100;
    });
    // The library's own limit has to allow the larger cap; the smaller one for forms is kept by
    // refuseBody().
    d->server.set_payload_max_length(size_t(kMaxUploadBodyBytes));
    // One request per connection, so stopping never waits for an idle keep-alive.
    d->server.set_keep_alive_max_count(1);
    // How long a new connection may take to send its request: a client on a loaded machine
    // can take more than a second between connecting and writing, and a POST whose connection
    // is closed under it is not sent again. Stopping does not wait for it (see
    // BoundedSocketStream::waitForRequest).
    d->server.set_keep_alive_timeout(10);
    d->server.Post(R"(/.*)", [serve](const httplib::Request &req, httplib::Response &res) { serve(req, req.params, res); });
    // An application form (its JSON text percent-encoded) runs past the library's 8 KB limit
    // of urlencoded bodies: these read and parse the body themselves.
    d->server.Post(R"(/app/apply(Exhibitor|Visitor))",
                   [serve](const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader) {
                       // The library tries handlers that take a reader before ordinary ones, so
                       // the catch-all above does not get these paths first.
                       std::string body;
                       reader([&body](const char *data, size_t length) {
                           body.append(data, length);
                           return true;
                       });
                       httplib::Params params;
                       httplib::detail::parse_query_text(body, params);
                       serve(req, params, res);
                   });
    d->server.Get(R"(/.*)", [this](const httplib::Request &req, httplib::Response &res) {
        QString path = QString::fromStdString(req.path);
        // Reduces leading slashes to one, so "//pic/a" matches the prefix "/pic/".
        while (path.startsWith(QStringLiteral("//")))
            path.remove(0, 1);
        BackendRequest request;
        request.path = path;
        for (const auto &[name, value] : req.params)
            request.fields.insert(QString::fromStdString(name), QString::fromStdString(value));
        for (const auto &[name, value] : req.headers)
            request.headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));
        std::unique_lock lock(d->mutex);
        const QString cookie = cookiePair(req.get_header_value("Cookie"));
        request.userId = d->userOf(cookie);
        d->remember({path, request.fields, !cookie.isEmpty()});
        for (const auto &[prefix, action] : d->gets) {
            if (!path.startsWith(prefix))
                continue;
            // The action gets the path after its prefix. An empty result means it does not know
            // the page, and the search goes on.
            if (const auto file = action(*this, path.mid(prefix.size()), request)) {
                const bool picture = file->contentType.startsWith("image/");
                using Fault = BackendFaults::Fault;
                // Stays empty for anything but pictures, so other pages have no faults and don't
                // advance the path's count.
                std::optional<std::pair<Fault, int>> fault;
                if (picture)
                    fault = d->nextFault(path, true);
                if (fault && fault->first == Fault::NeverReplies)
                    d->hold(lock);
                if (fault && fault->first == Fault::Http500) {
                    res.status = 500;
                    res.set_content("<html>500</html>", "text/html");
                } else if (fault && fault->first != Fault::None) {
                    // The picture's bytes are replaced, but its content type stays.
                    res.set_content(d->faults->picture(fault->first, fault->second).toStdString(),
                                    file->contentType.toStdString());
                } else {
                    res.set_content(file->content.toStdString(), file->contentType.toStdString());
                }
                return;
            }
            // Areas share prefixes ("/pic/" and "/pic/forum"): the next one may know the path.
        }
        res.status = 404;
        res.set_content("unknown page", "text/plain");
    });
}

QByteArray SampleBackend::serveRaw(const QByteArray &request)
{
    // Needs no start() and opens no port; the caller gets the raw reply, status line and headers
    // included.
    return QByteArray::fromStdString(d->server.serve(request.toStdString()));
}

void SampleBackend::clearRequests()
{
    std::lock_guard lock(d->mutex);
    d->seen.clear();
    d->seenBytes = 0;
}

int SampleBackend::start(int port)
{
    // Clears the mark of an earlier stop(), which would make hold() return at once.
    d->stopping = false;
    if (port == 0)
        m_port = d->server.bind_to_any_port("127.0.0.1");
    else
        m_port = d->server.bind_to_port("127.0.0.1", port) ? port : -1;
    if (m_port <= 0) {
        m_port = -1;
        return -1;
    }
    // Binding is done before the thread starts, so the caller learns of a taken port from the -1
    // and can use baseUrl() on return.
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    return m_port;
}

void SampleBackend::setFaults(std::optional<quint64> seed, int holdMs)
{
    std::lock_guard lock(d->mutex);
    d->faults = seed ? std::optional<BackendFaults>(BackendFaults(*seed)) : std::nullopt;
    // Counts start over, so the next request to each path has index 0 again.
    d->faultIndex.clear();
    d->faultHoldMs = holdMs;
    // Held requests wake and check again: they go on when fault mode is now off, and keep waiting
    // under a new seed.
    d->released.notify_all();
}

void SampleBackend::stop()
{
    {
        // Held requests are released first, and the lock is let go before the join: a handler that
        // still needs it could otherwise never finish, nor could the join.
        std::lock_guard lock(d->mutex);
        d->stopping = true;
        d->released.notify_all();
    }
    // False when start() never succeeded or stop() has already run, so calling it again is
    // harmless.
    if (d->thread.joinable()) {
        // The accept loop may not have begun yet; stopping before it starts would be lost.
        for (int i = 0; i < 200 && !d->server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Reached once the server runs, or after about 200 waits of 5 ms, one second, if it does
        // not.
        d->server.stop();
        d->thread.join();
    }
}
