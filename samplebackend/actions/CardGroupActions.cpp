// A contact's card groups and frequent mark, the card groups themselves, and a user's card
// with its exchange. The card state is the card actions' own (ContactsSampleState.h).
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"
#include "samplebackend/actions/ContactsSampleState.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace {

// The code is shared by every refusal in this file, so only the message tells one cause from
// another.
constexpr int kRefused = 109001;

// "[n]" tokens only, each the default group, the frequent mark, the company group or one
// of the user's own groups.
bool acceptableGroupText(SampleBackend &backend, qint64 owner, const QString &text)
{
    // The star also accepts an empty text, so a contact may be left with no token at all. The
    // nine-digit limit keeps each number, at most 999999999, within the range of toInt below.
    static const QRegularExpression whole(QStringLiteral("^(\\[\\d{1,9}\\])*$"));
    static const QRegularExpression token(QStringLiteral("\\[(\\d{1,9})\\]"));
    if (!whole.match(text).hasMatch())
        return false;
    // The fixed ids are allowed for everyone, and the owner's own groups are added on each call,
    // so a group just created or deleted counts at once. With own group 20, "[1][20]" passes and
    // "[1][21]" fails at its second token.
    QSet<int> allowed{1, 2, 4};
    for (const QJsonValue &g : sampleCardGroups(backend, owner))
        allowed.insert(g.toObject().value(QStringLiteral("id")).toInt());
    for (const QRegularExpressionMatch &m : token.globalMatch(text))
        if (!allowed.contains(m.captured(1).toInt()))
            return false;
    return true;
}

BackendReply moveContacts(SampleBackend &backend, const BackendRequest &request)
{
    const QString text = request.field(QStringLiteral("p.str1"));
    // The text is checked before anything is stored, so a refused move leaves the contact as it
    // was.
    if (!acceptableGroupText(backend, *request.userId, text))
        return BackendReply::error(kRefused, QStringLiteral("分组不存在"));
    if (!sampleSetContactGroups(backend, *request.userId, int(request.intField(QStringLiteral("p.id"), -1)), text))
        return BackendReply::error(kRefused, QStringLiteral("名片不存在"));
    return BackendReply::ok();
}

BackendReply addContactsGroup(SampleBackend &backend, const BackendRequest &request)
{
    const QString name = request.field(QStringLiteral("p.str1"));
    // Trimming serves only this test: a name of blanks is refused, while any other is passed on
    // with its outer spaces.
    if (name.trimmed().isEmpty())
        return BackendReply::error(kRefused, QStringLiteral("分组名称不能为空"));
    return BackendReply::ok(sampleAddCardGroup(backend, *request.userId, name));
}

BackendReply updateContactsGroup(SampleBackend &backend, const BackendRequest &request)
{
    const QString name = request.field(QStringLiteral("p.str1"));
    if (name.trimmed().isEmpty())
        return BackendReply::error(kRefused, QStringLiteral("分组名称不能为空"));
    if (!sampleRenameCardGroup(backend, *request.userId, int(request.intField(QStringLiteral("p.id"), -1)), name))
        return BackendReply::error(kRefused, QStringLiteral("分组不存在"));
    return BackendReply::ok();
}

BackendReply delContactsGroup(SampleBackend &backend, const BackendRequest &request)
{
    if (!sampleDeleteCardGroup(backend, *request.userId, int(request.intField(QStringLiteral("p.id"), -1))))
        return BackendReply::error(kRefused, QStringLiteral("分组不存在"));
    return BackendReply::ok();
}

BackendReply getUserCard(SampleBackend &backend, const BackendRequest &request)
{
    // A missing id is looked up as -1; an empty card is the sign that the user is unknown.
    const QJsonObject card = sampleUserCard(backend, request.intField(QStringLiteral("p.id"), -1));
    if (card.isEmpty())
        return BackendReply::error(kRefused, QStringLiteral("用户不存在"));
    return BackendReply::ok(card);
}

// "p.id" is the card's id; the scanner's older form, a user id, is still taken.
BackendReply receiveContacts(SampleBackend &backend, const BackendRequest &request)
{
    const qint64 id = request.intField(QStringLiteral("p.id"), -1);
    // The card id is tried first, so a number that is both a card id and a user id is taken as the
    // card. Only when no card matches is the number tried as a user id, and then it must have a
    // user card.
    qint64 userId = sampleUserOfCard(backend, id);
    if (userId == 0 && !sampleUserCard(backend, id).isEmpty())
        userId = id;
    if (userId == 0)
        return BackendReply::error(kRefused, QStringLiteral("名片不存在"));
    // This compares the resolved user, so it catches the caller's own card id as well as their own
    // user id.
    if (userId == *request.userId)
        return BackendReply::error(kRefused, QStringLiteral("不能与自己交换名片"));
    // The caller goes in as the owner, so the relation returned is the one the caller now holds,
    // not the other user's.
    QJsonObject contact = sampleFileCardsBothWays(backend, *request.userId, userId);
    // The flag goes into this reply's copy only, as QJsonObject is a value type.
    contact.insert(QStringLiteral("inviteFlag"), 0);
    return BackendReply::ok(contact);
}

} // namespace

void registerCardGroupActions(SampleBackend &backend)
{
    // All of these handlers except getUserCard dereference request.userId without a test, so it
    // must be set before they run.
    backend.registerAction(QStringLiteral("/app/moveContacts"), true, moveContacts);
    backend.registerAction(QStringLiteral("/app/addContactsGroup"), true, addContactsGroup);
    backend.registerAction(QStringLiteral("/app/updateContactsGroup"), true, updateContactsGroup);
    backend.registerAction(QStringLiteral("/app/delContactsGroup"), true, delContactsGroup);
    backend.registerAction(QStringLiteral("/app/getUserCard"), true, getUserCard);
    backend.registerAction(QStringLiteral("/app/receiveContacts"), true, receiveContacts);
}
