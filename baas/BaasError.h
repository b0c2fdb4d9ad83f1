/*
 * Carries a result code and a message. A default-made value means success, and isError() treats
 * any non-zero code as a failure, including numbers outside the enum.
 */
#pragma once

#include <QString>

// An error reported by the object store. Code 0 means no error.
struct BaasError
{
    enum Code {
        None = 0,
        InternalError = 1,
        NotInitialized = 2,
        LocalDatastoreDisabled = 3,
        ObjectNotFound = 101,
        InvalidClassName = 103,
        MissingObjectId = 104,
        InvalidKeyName = 105,
        IncorrectType = 111,
        InvalidFile = 122,
        OperationForbidden = 119,
    };

    int code = None;
    QString message;

    bool isError() const { return code != None; }
    static BaasError make(Code code, const QString &message) { return {code, message}; }
};
