#include "samplebackend/SampleBackend.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <httplib.h>

#include <thread>

struct SampleBackend::Impl
{
    QString fixturesDir;
    httplib::Server server;
    std::thread thread;
    mutable std::recursive_mutex mutex;
    QHash<QString, std::pair<bool, BackendAction>> actions;
    QList<std::pair<QString, BackendPageAction>> gets;
    QHash<QString, qint64> sessions;
    QList<Account> accounts;
    QList<Seen> seen;
    mutable QHash<QString, QJsonValue> fixtureCache;
    QString smsCode = QStringLiteral("123456");
    std::function<qint64()> clock;
    ImAccountHook imAccountHook;
    QHash<QString, QJsonObject> areas;
};

qint64 BackendRequest::intField(const QString &name, qint64 fallback) const
{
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

SampleBackend::SampleBackend(QString fixturesDir)
    : d(std::make_unique<Impl>())
{
    d->fixturesDir = std::move(fixturesDir);
    const QJsonArray seeded = fixture(QStringLiteral("accounts")).toArray();
    for (const QJsonValue &v : seeded) {
        const QJsonObject o = v.toObject();
        Account a;
        a.id = o.value(QStringLiteral("id")).toInteger();
        a.loginname = o.value(QStringLiteral("loginname")).toString();
        a.password = o.value(QStringLiteral("password")).toString();
        a.record = o;
        a.record.remove(QStringLiteral("password"));
        d->accounts.append(a);
    }
    registerAllSampleActions(*this);
}

SampleBackend::~SampleBackend()
{
    stop();
}

QJsonValue SampleBackend::fixture(const QString &name) const
{
    std::lock_guard lock(d->mutex);
    auto it = d->fixtureCache.find(name);
    if (it != d->fixtureCache.end())
        return *it;
    QFile file(QDir(d->fixturesDir).filePath(name + QStringLiteral(".json")));
    QJsonValue value;
    if (file.open(QIODevice::ReadOnly)) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error == QJsonParseError::NoError)
            value = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        else
            qWarning("sample back end: fixture %s is not JSON: %s", qPrintable(name), qPrintable(error.errorString()));
    }
    d->fixtureCache.insert(name, value);
    return value;
}

void SampleBackend::registerAction(const QString &path, bool needsLogin, BackendAction action)
{
    std::lock_guard lock(d->mutex);
    d->actions.insert(path, {needsLogin, std::move(action)});
}

void SampleBackend::registerGet(const QString &prefix, BackendGetAction action)
{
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
    const QString cookie = QStringLiteral("JSESSIONID=") + token + QLatin1Char(';');
    d->sessions.insert(QStringLiteral("JSESSIONID=") + token, userId);
    return cookie;
}

void SampleBackend::closeSession(const QString &cookie)
{
    std::lock_guard lock(d->mutex);
    QString key = cookie.trimmed();
    if (key.endsWith(QLatin1Char(';')))
        key.chop(1);
    d->sessions.remove(key);
}

void SampleBackend::expireAllSessions()
{
    std::lock_guard lock(d->mutex);
    d->sessions.clear();
}

int SampleBackend::sessionCount() const
{
    std::lock_guard lock(d->mutex);
    return static_cast<int>(d->sessions.size());
}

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
    qint64 next = 1000;
    for (const auto &a : d->accounts)
        next = std::max(next, a.id + 1);
    Account a;
    a.id = next;
    a.loginname = loginname;
    a.password = password;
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
    return static_cast<int>(std::count_if(d->seen.begin(), d->seen.end(), [&](const Seen &s) { return s.path == path; }));
}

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
    if (d->imAccountHook)
        d->imAccountHook(imUser, imPassword, created);
}

QJsonObject &SampleBackend::areaState(const QString &area)
{
    std::lock_guard lock(d->mutex);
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
        const QString p = part.trimmed();
        if (p.startsWith(QStringLiteral("JSESSIONID=")))
            return p;
    }
    return {};
}

void writeReply(httplib::Response &res, const BackendReply &reply)
{
    QJsonObject body{{QStringLiteral("code"), reply.code}, {QStringLiteral("desc"), reply.desc}};
    if (!reply.data.isUndefined() && !reply.data.isNull())
        body.insert(QStringLiteral("data"), reply.data);
    if (reply.ts)
        body.insert(QStringLiteral("ts"), *reply.ts);
    res.status = reply.httpStatus;
    for (const auto &[name, value] : reply.headers)
        res.set_header(name.toStdString(), value.toStdString());
    res.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "text/javascript; charset=utf-8");
}
} // namespace

int SampleBackend::start(int port)
{
    auto serve = [this](const httplib::Request &req, const httplib::Params &params, httplib::Response &res) {
        BackendRequest request;
        request.path = QString::fromStdString(req.path);
        for (const auto &[name, value] : params)
            request.fields.insert(QString::fromStdString(name), QString::fromStdString(value));
        for (const auto &[name, file] : req.files) {
            if (file.filename.empty()) {
                request.fields.insert(QString::fromStdString(name), QString::fromStdString(file.content));
                continue;
            }
            request.files.append({QString::fromStdString(file.name), QString::fromStdString(file.filename),
                                  QString::fromStdString(file.content_type), QByteArray::fromStdString(file.content)});
        }
        for (const auto &[name, value] : req.headers)
            request.headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));

        std::lock_guard lock(d->mutex);
        const QString cookie = cookiePair(req.get_header_value("Cookie"));
        if (!cookie.isEmpty() && d->sessions.contains(cookie))
            request.userId = d->sessions.value(cookie);
        d->seen.append({request.path, request.fields, !cookie.isEmpty()});

        const auto it = d->actions.find(request.path);
        if (it == d->actions.end()) {
            BackendReply reply = BackendReply::error(404, QStringLiteral("unknown action: %1").arg(request.path));
            reply.httpStatus = 404;
            writeReply(res, reply);
            return;
        }
        if (it->first && !request.userId) {
            writeReply(res, BackendReply::error(kLoginExpiredCode, QStringLiteral("登录已过期")));
            return;
        }
        // Log the action and its code only: replies carry personal data.
        const BackendReply reply = it->second(*this, request);
        writeReply(res, reply);
    };
    // One request per connection, so stopping never waits for an idle keep-alive.
    d->server.set_keep_alive_max_count(1);
    // A connection the client opened but never used holds stop() for this long.
    d->server.set_keep_alive_timeout(1);
    d->server.Post(R"(/.*)", [serve](const httplib::Request &req, httplib::Response &res) { serve(req, req.params, res); });
    // An application form (its JSON text percent-encoded) runs past the library's 8 KB limit
    // of urlencoded bodies: these read and parse the body themselves.
    d->server.Post(R"(/app/apply(Exhibitor|Visitor))",
                   [serve](const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader) {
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
        while (path.startsWith(QStringLiteral("//")))
            path.remove(0, 1);
        BackendRequest request;
        request.path = path;
        for (const auto &[name, value] : req.params)
            request.fields.insert(QString::fromStdString(name), QString::fromStdString(value));
        for (const auto &[name, value] : req.headers)
            request.headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));
        std::lock_guard lock(d->mutex);
        const QString cookie = cookiePair(req.get_header_value("Cookie"));
        if (!cookie.isEmpty() && d->sessions.contains(cookie))
            request.userId = d->sessions.value(cookie);
        d->seen.append({path, request.fields, !cookie.isEmpty()});
        for (const auto &[prefix, action] : d->gets) {
            if (!path.startsWith(prefix))
                continue;
            if (const auto file = action(*this, path.mid(prefix.size()), request)) {
                res.set_content(file->content.toStdString(), file->contentType.toStdString());
                return;
            }
            // Areas share prefixes ("/pic/" and "/pic/forum"): the next one may know the path.
        }
        res.status = 404;
        res.set_content("unknown page", "text/plain");
    });
    if (port == 0)
        m_port = d->server.bind_to_any_port("127.0.0.1");
    else
        m_port = d->server.bind_to_port("127.0.0.1", port) ? port : -1;
    if (m_port <= 0) {
        m_port = -1;
        return -1;
    }
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    return m_port;
}

void SampleBackend::stop()
{
    if (d->thread.joinable()) {
        // The accept loop may not have begun yet; stopping before it starts would be lost.
        for (int i = 0; i < 200 && !d->server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        d->server.stop();
        d->thread.join();
    }
}
