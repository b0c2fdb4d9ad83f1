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

// Run inside a handler (the back end's lock held).
// The card of a user: a sample person's or an account's; empty for an unknown id.
QJsonObject sampleUserCard(SampleBackend &backend, qint64 userId);
// The organisation of a user, 0 for none.
int sampleEnterpriseOf(SampleBackend &backend, qint64 userId);
// The live card-holder entry of `owner` holding the card of `userId` (a ContactsDetail),
// or an empty object.
QJsonObject sampleContactRelation(SampleBackend &backend, qint64 owner, qint64 userId);
// Puts a card-exchange application of `from` at the top of the pending list of `to`.
void sampleApplyForCard(SampleBackend &backend, qint64 from, qint64 to, const QString &memo);
// Takes the application of `from` off the pending list of `to`; whether there was one.
bool sampleTakeApplication(SampleBackend &backend, qint64 from, qint64 to);
