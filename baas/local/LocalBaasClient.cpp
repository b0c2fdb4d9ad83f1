/*
 * Turns store requests into jobs for one worker thread and sends their outcome back through the
 * event loop. A public request wraps its arguments in a lambda and goes through submit(), which
 * copies the shared context under m_mutex, queues the job with the worker and, once it has run,
 * passes result and error to deliver(). The setters change just that shared state, so they affect
 * requests made afterwards and not those already queued. On destruction the worker empties its
 * queue before the receiver goes.
 */
#include "baas/local/LocalBaasClient.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// One thread that owns the store and runs jobs in order; the store is made and destroyed
// on that thread, as its database connection requires.
class LocalBaasWorker
{
public:
    explicit LocalBaasWorker(const QString &rootPath)
        : m_thread([this, rootPath] { run(rootPath); })
    {
    }

    // The flag is set under the lock, so the worker cannot miss it between testing its condition
    // and falling asleep. The join then blocks for as long as the remaining jobs take.
    ~LocalBaasWorker()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void post(std::function<void(LocalBaasStore &)> job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

private:
    void run(const QString &rootPath)
    {
        LocalBaasStore store(rootPath);
        for (;;) {
            std::function<void(LocalBaasStore &)> job;
            {
                std::unique_lock lock(m_mutex);
                // The predicate covers spurious wake-ups and a notify sent before the wait began.
                // After it the queue is tested rather than m_stopping: with two jobs left at
                // shutdown the loop runs both and returns on the third pass.
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return; // stopping, and every request made before has run
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // Runs without the lock, so a slow job does not hold up callers of post().
            job(store);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void(LocalBaasStore &)>> m_jobs;
    bool m_stopping = false;
    // Declared last because the thread starts in the initializer list and run() uses the mutex,
    // condition, queue and flag at once; they must be constructed before it.
    std::thread m_thread;
};

LocalBaasClient::LocalBaasClient(const QString &rootPath)
    : m_rootPath(rootPath)
    , m_receiver(std::make_unique<QObject>())
{
    // The receiver's thread decides where completions run. Without an application object it stays
    // in the constructing thread, which then needs an event loop for them to arrive.
    if (auto *app = QCoreApplication::instance())
        m_receiver->moveToThread(app->thread());
    m_worker = std::make_unique<LocalBaasWorker>(rootPath);
}

// Jobs still in the queue use this object and m_receiver, so the worker has to be joined while
// both are alive.
LocalBaasClient::~LocalBaasClient()
{
    // Finish the queued requests first; their completions are dropped with the receiver.
    m_worker.reset();
}

// Both values must be non-empty for requests to be accepted; an empty key clears the id, and
// submit() tests the id alone.
void LocalBaasClient::setApplicationId(const QString &applicationId, const QString &clientKey)
{
    QMutexLocker lock(&m_mutex);
    m_applicationId = clientKey.isEmpty() ? QString() : applicationId;
}

void LocalBaasClient::enableLocalDatastore()
{
    QMutexLocker lock(&m_mutex);
    m_context.localDatastore = true;
}

void LocalBaasClient::setDefaultAcl(const BaasAcl &acl, bool withAccessForCurrentUser)
{
    QMutexLocker lock(&m_mutex);
    m_context.defaultAcl = acl;
    m_context.defaultAclForUser = withAccessForCurrentUser;
}

void LocalBaasClient::setCurrentUser(const QString &user)
{
    QMutexLocker lock(&m_mutex);
    m_context.user = user;
}

QString LocalBaasClient::currentUser() const
{
    QMutexLocker lock(&m_mutex);
    return m_context.user;
}

// The queued connection holds even when the caller is already on the receiver's thread, so a
// completion does not run inside the request that asked for it.
void LocalBaasClient::deliver(std::function<void()> call)
{
    QMetaObject::invokeMethod(m_receiver.get(), std::move(call), Qt::QueuedConnection);
}

template <typename Result, typename Completion>
void LocalBaasClient::submit(
    std::function<Result(LocalBaasStore &, const LocalBaasStore::Context &, BaasError &)> job,
    Completion completion)
{
    // A copy taken at request time: a user or default ACL set later does not change what a queued
    // job may do.
    LocalBaasStore::Context context;
    bool ready = false;
    {
        QMutexLocker lock(&m_mutex);
        context = m_context;
        ready = !m_applicationId.isEmpty();
    }
    // This answer skips the worker's queue, so it can arrive before the results of requests
    // accepted earlier.
    if (!ready) {
        deliver([completion] {
            if (completion)
                completion(Result(), BaasError::make(BaasError::NotInitialized,
                                                     QStringLiteral("no application id set")));
        });
        return;
    }
    // Capturing this is sound because the destructor waits for queued jobs. The completion may be
    // empty; the job runs all the same.
    m_worker->post([this, job = std::move(job), context, completion](LocalBaasStore &store) {
        BaasError error;
        Result result = job(store, context, error);
        deliver([completion, result = std::move(result), error] {
            if (completion)
                completion(result, error);
        });
    });
}

void LocalBaasClient::saveInBackground(const BaasObject &object, BaasObjectCompletion completion)
{
    submit<BaasObject>([object](LocalBaasStore &store, const LocalBaasStore::Context &context,
                                BaasError &error) { return store.save(object, context, error); },
                       std::move(completion));
}

void LocalBaasClient::fetchInBackground(const QString &className, const QString &objectId,
                                        BaasObjectCompletion completion)
{
    submit<BaasObject>([className, objectId](LocalBaasStore &store, const LocalBaasStore::Context &context,
                                             BaasError &error) {
        return store.fetch(className, objectId, context, error);
    }, std::move(completion));
}

// The store reports removal through the error alone, so the bool for the completion is derived
// from it; pinning and unpinning do the same.
void LocalBaasClient::deleteInBackground(const BaasObject &object, BaasResultCompletion completion)
{
    submit<bool>([object](LocalBaasStore &store, const LocalBaasStore::Context &context, BaasError &error) {
        store.remove(object, context, error);
        return !error.isError();
    }, std::move(completion));
}

void LocalBaasClient::findInBackground(const BaasQuery &query, BaasObjectsCompletion completion)
{
    submit<QList<BaasObject>>([query](LocalBaasStore &store, const LocalBaasStore::Context &context,
                                      BaasError &error) { return store.find(query, context, error); },
                              std::move(completion));
}

void LocalBaasClient::pinInBackground(const QList<BaasObject> &objects, const QString &pinName,
                                      BaasResultCompletion completion)
{
    submit<bool>([objects, pinName](LocalBaasStore &store, const LocalBaasStore::Context &context,
                                    BaasError &error) {
        store.pin(objects, pinName, context, error);
        return !error.isError();
    }, std::move(completion));
}

void LocalBaasClient::unpinAllInBackground(const QString &pinName, BaasResultCompletion completion)
{
    submit<bool>([pinName](LocalBaasStore &store, const LocalBaasStore::Context &context, BaasError &error) {
        store.unpinAll(pinName, context, error);
        return !error.isError();
    }, std::move(completion));
}

void LocalBaasClient::fetchFileDataInBackground(const BaasFile &file, BaasDataCompletion completion)
{
    submit<QByteArray>([file](LocalBaasStore &store, const LocalBaasStore::Context &, BaasError &error) {
        return store.fileData(file, error);
    }, std::move(completion));
}
