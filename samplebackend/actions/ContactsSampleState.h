#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

class SampleBackend;

// The pending card-exchange applications waiting for a user, newest first, as
// ContactsPendingBean objects (what "/getContactsEx" lists in "plist").
QJsonArray sampleContactsPending(SampleBackend &backend, qint64 userId);
// The ids of the pending applications a user accepted (they leave "plist").
QList<int> sampleAcceptedPending(SampleBackend &backend, qint64 userId);
// Files each user's card in the other's holder (default group) unless already there, and
// returns the relation that `owner` now holds for `other`, in reply form.
QJsonObject sampleFileCardsBothWays(SampleBackend &backend, qint64 owner, qint64 other);

// The one list of sample people (fixtures/people.json "people"): every action that names a
// person who is not an account takes the name, organisation and picture from here.
QJsonArray samplePeople(SampleBackend &backend);
// A sample person by id, or an empty object.
QJsonObject samplePerson(SampleBackend &backend, qint64 userId);
// Every user the back end knows by name: the seeded accounts, then the sample people.
QList<qint64> sampleUserIds(SampleBackend &backend);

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

// The card holder's state the card actions keep, for the actions on card groups.
// The live card groups of a user, as ContactsGroupDetail objects.
QJsonArray sampleCardGroups(SampleBackend &backend, qint64 owner);
// Sets a contact's group text, recorded as a change for the download; false when the
// owner holds no live contact of that id.
bool sampleSetContactGroups(SampleBackend &backend, qint64 owner, int relationId, const QString &groupIds);
// A new group of the owner (ids from 20 on).
QJsonObject sampleAddCardGroup(SampleBackend &backend, qint64 owner, const QString &name);
bool sampleRenameCardGroup(SampleBackend &backend, qint64 owner, int groupId, const QString &name);
// Deletes the group and takes its token out of the owner's contacts, all recorded as changes.
bool sampleDeleteCardGroup(SampleBackend &backend, qint64 owner, int groupId);
// The user a card id belongs to (0 for none).
qint64 sampleUserOfCard(SampleBackend &backend, qint64 cardId);
