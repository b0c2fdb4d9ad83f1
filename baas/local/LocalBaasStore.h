#pragma once

#include <QDir>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

#include "baas/BaasAcl.h"
#include "baas/BaasError.h"
#include "baas/BaasFile.h"
#include "baas/BaasObject.h"
#include "baas/BaasQuery.h"

class QSqlQuery;

// The embedded store itself: objects and pins in one SQLite database, file contents in a
// files folder beside it. Synchronous; LocalBaasClient runs it on its own thread, and one
// instance is used from one thread only.
class LocalBaasStore
{
public:
    // What one request is made with, taken from the client when the request was made.
    struct Context
    {
        QString user;
        std::optional<BaasAcl> defaultAcl;
        bool defaultAclForUser = false;
        bool localDatastore = false;
    };

    explicit LocalBaasStore(const QString &rootPath);
    ~LocalBaasStore();
    LocalBaasStore(const LocalBaasStore &) = delete;
    LocalBaasStore &operator=(const LocalBaasStore &) = delete;

    BaasObject save(const BaasObject &object, const Context &context, BaasError &error);
    BaasObject fetch(const QString &className, const QString &objectId, const Context &context,
                     BaasError &error);
    void remove(const BaasObject &object, const Context &context, BaasError &error);
    QList<BaasObject> find(const BaasQuery &query, const Context &context, BaasError &error);
    void pin(const QList<BaasObject> &objects, const QString &pinName, const Context &context,
             BaasError &error);
    void unpinAll(const QString &pinName, const Context &context, BaasError &error);
    QByteArray fileData(const BaasFile &file, BaasError &error);

private:
    bool open(BaasError &error);
    std::optional<BaasObject> load(const QString &objectId, BaasError &error);
    // The store-made name of a file this store holds, from its address; empty otherwise.
    QString storedFileName(const QString &url) const;
    QString fileUrl(const QString &storedName) const;
    QString writeFile(const BaasFile &file, BaasError &error);
    QJsonObject toJson(const QVariantMap &values, BaasError &error) const;
    QVariantMap fromJson(const QJsonObject &json) const;
    BaasObject fromRow(QSqlQuery &query) const;

    QString m_rootPath;
    QDir m_filesDir;
    QString m_connectionName;
    bool m_opened = false;
};
