#pragma once

#include <QJsonArray>

class SampleBackend;

// The pending card-exchange applications waiting for a user, newest first, as
// ContactsPendingBean objects (what "/getContactsEx" lists in "plist").
QJsonArray sampleContactsPending(SampleBackend &backend, qint64 userId);
