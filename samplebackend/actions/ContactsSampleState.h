#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class SampleBackend;

// The pending card-exchange applications waiting for a user, newest first, as
// ContactsPendingBean objects (what "/getContactsEx" lists in "plist").
QJsonArray sampleContactsPending(SampleBackend &backend, qint64 userId);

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
// A user's card (an empty object when there is no such user), and the user a card id
// belongs to (0 for none).
QJsonObject sampleUserCard(SampleBackend &backend, qint64 userId);
qint64 sampleUserOfCard(SampleBackend &backend, qint64 cardId);
// Files each one's card with the other (unless held) and returns the owner's contact of
// the user.
QJsonObject sampleExchangeCards(SampleBackend &backend, qint64 owner, qint64 userId);
