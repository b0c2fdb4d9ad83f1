#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

#include "baas/BaasAcl.h"
#include "baas/BaasError.h"
#include "baas/BaasFile.h"
#include "baas/BaasObject.h"
#include "baas/BaasQuery.h"

using BaasObjectCompletion = std::function<void(const BaasObject &object, const BaasError &error)>;
using BaasObjectsCompletion = std::function<void(const QList<BaasObject> &objects, const BaasError &error)>;
using BaasResultCompletion = std::function<void(bool succeeded, const BaasError &error)>;
using BaasDataCompletion = std::function<void(const QByteArray &data, const BaasError &error)>;

// The back-end-as-a-service client: objects of named classes, queries by key, files,
// access lists and a local datastore of pinned objects.
//
// Every operation ending in InBackground returns at once and runs elsewhere; its
// completion (which may be empty) is called later on the main thread, never from within
// the call. The store, not the caller, enforces access lists: only a user the list allows
// may change or delete an object.
class IBaasClient
{
public:
    virtual ~IBaasClient() = default;

    virtual void setApplicationId(const QString &applicationId, const QString &clientKey) = 0;
    virtual void enableLocalDatastore() = 0;
    // The access list given to objects created without one of their own; with the flag the
    // creating user also gets read and write access.
    virtual void setDefaultAcl(const BaasAcl &acl, bool withAccessForCurrentUser) = 0;

    // The user the store acts for; set by the application at login, emptied at logout.
    virtual void setCurrentUser(const QString &user) = 0;
    virtual QString currentUser() const = 0;

    // Creates the object or, when it has an id, changes its dirty keys. The completion gets
    // the object as stored, with its id and the addresses of its uploaded files.
    virtual void saveInBackground(const BaasObject &object, BaasObjectCompletion completion) = 0;
    virtual void fetchInBackground(const QString &className, const QString &objectId,
                                   BaasObjectCompletion completion) = 0;
    virtual void deleteInBackground(const BaasObject &object, BaasResultCompletion completion) = 0;
    virtual void findInBackground(const BaasQuery &query, BaasObjectsCompletion completion) = 0;

    // Keeps copies of saved objects in the local datastore under a pin name; a query made
    // fromPin() reads them back.
    virtual void pinInBackground(const QList<BaasObject> &objects, const QString &pinName,
                                 BaasResultCompletion completion) = 0;
    virtual void unpinAllInBackground(const QString &pinName, BaasResultCompletion completion) = 0;

    // The bytes of a file value, uploaded or not.
    virtual void fetchFileDataInBackground(const BaasFile &file, BaasDataCompletion completion) = 0;
};
