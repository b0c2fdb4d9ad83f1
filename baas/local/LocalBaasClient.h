#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "baas/IBaasClient.h"
#include "baas/local/LocalBaasStore.h"

class LocalBaasWorker;

// The embedded object store: a LocalBaasStore under a root folder, run on one background
// thread in the order requests are made, with completions posted back to the main thread.
class LocalBaasClient : public IBaasClient
{
public:
    explicit LocalBaasClient(const QString &rootPath);
    ~LocalBaasClient() override;

    QString rootPath() const { return m_rootPath; }

    void setApplicationId(const QString &applicationId, const QString &clientKey) override;
    void enableLocalDatastore() override;
    void setDefaultAcl(const BaasAcl &acl, bool withAccessForCurrentUser) override;
    void setCurrentUser(const QString &user) override;
    QString currentUser() const override;

    void saveInBackground(const BaasObject &object, BaasObjectCompletion completion) override;
    void fetchInBackground(const QString &className, const QString &objectId,
                           BaasObjectCompletion completion) override;
    void deleteInBackground(const BaasObject &object, BaasResultCompletion completion) override;
    void findInBackground(const BaasQuery &query, BaasObjectsCompletion completion) override;
    void pinInBackground(const QList<BaasObject> &objects, const QString &pinName,
                         BaasResultCompletion completion) override;
    void unpinAllInBackground(const QString &pinName, BaasResultCompletion completion) override;
    void fetchFileDataInBackground(const BaasFile &file, BaasDataCompletion completion) override;

private:
    // Runs the job on the store's thread and hands its result to the completion on the
    // main thread; before the application id is set every request fails there instead.
    template <typename Result, typename Completion>
    void submit(std::function<Result(LocalBaasStore &, const LocalBaasStore::Context &, BaasError &)> job,
                Completion completion);
    void deliver(std::function<void()> call);

    QString m_rootPath;
    mutable QMutex m_mutex;
    QString m_applicationId;
    LocalBaasStore::Context m_context;
    // Lives in the main thread; completions are queued to it, and die with it.
    std::unique_ptr<QObject> m_receiver;
    std::unique_ptr<LocalBaasWorker> m_worker;
};
