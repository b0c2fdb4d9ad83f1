#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

class SampleBackend;

// The pending card-exchange applications waiting for a user, newest first, as
// ContactsPendingBean objects (what "/getContactsEx" lists in "plist").
QJsonArray sampleContactsPending(SampleBackend &backend, qint64 userId);
// The ids of the pending applications a user accepted (they leave "plist").
QList<int> sampleAcceptedPending(SampleBackend &backend, qint64 userId);
// Files each user's card in the other's holder (default group) unless already there, and
// returns the relation that `owner` now holds for `other`, in reply form.
QJsonObject sampleFileCardsBothWays(SampleBackend &backend, qint64 owner, qint64 other);
