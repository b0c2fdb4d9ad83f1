#pragma once

#include <QString>

class SampleBackend;

// Setting account state the way an administrator would (tests and local runs).
// Status: -1 returned, 0 none, 1 pending, 2 member, 3 left.
void setSampleOrgAuth(SampleBackend &backend, qint64 userId, int status, const QString &orgName);
void setSampleLastVersion(SampleBackend &backend, int appCode, const QString &downloadUrl);
