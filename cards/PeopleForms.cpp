/*
 * Builds the request parameters for the people screens and sends nothing itself. Numbers are
 * converted to text here, so callers pass plain ints and records.
 */
#include "cards/PeopleForms.h"

#include "core/model/TableRecords.h"

namespace PeopleForms {

HttpParams followPage(const QString &keyWords, int page)
{
    // The page number is passed on unchanged, while the page size is fixed at 5. The last four
    // fields are sent without a value.
    return {{QStringLiteral("p.q.k"), keyWords},
            {QStringLiteral("p.q.no"), QString::number(page)},
            {QStringLiteral("p.q.size"), QString::number(kFollowPageSize)},
            {QStringLiteral("p.q.sort"), QString()},
            {QStringLiteral("p.q.ts"), QString()},
            {QStringLiteral("p.q.lon"), QString()},
            {QStringLiteral("p.q.lat"), QString()}};
}

HttpParams userInfo(int userId)
{
    return {{QStringLiteral("p.id"), QString::number(userId)}, {QStringLiteral("p.opt"), QStringLiteral("1")}};
}

HttpParams follow(int userId, bool on)
{
    // Here "p.opt" carries the wanted state, whereas userInfo sends the same key with a constant
    // "1".
    return {{QStringLiteral("p.id"), QString::number(userId)},
            {QStringLiteral("p.opt"), on ? QStringLiteral("1") : QStringLiteral("0")}};
}

HttpParams userCard(const UserCardDetail &card, bool withId)
{
    HttpParams form{{QStringLiteral("p.userCard.name"), card.name},     {QStringLiteral("p.userCard.title"), card.title},
                    {QStringLiteral("p.userCard.org"), card.org},       {QStringLiteral("p.userCard.mobile"), card.mobile},
                    {QStringLiteral("p.userCard.tel"), card.tel},       {QStringLiteral("p.userCard.email"), card.email},
                    {QStringLiteral("p.userCard.fax"), card.fax},       {QStringLiteral("p.userCard.web"), card.web},
                    {QStringLiteral("p.userCard.address"), card.address}};
    // A QString that was never set is null, which Qt distinguishes from an empty one. Replacing it
    // keeps each of the nine fields present as real, empty text.
    for (auto it = form.begin(); it != form.end(); ++it)
        if (it.value().toString().isNull())
            it.value() = QStringLiteral("");
    // Without the id the form holds only the nine texts, so the caller decides whether an existing
    // card is named.
    if (withId)
        form.insert(QStringLiteral("p.userCard.id"), QString::number(card.lId));
    return form;
}

HttpParams sendCard(int cardId, int receiverId)
{
    // Both arguments are ints, so swapping them would compile: the card goes into "p.id" and the
    // receiver into "p.int1".
    return {{QStringLiteral("p.id"), QString::number(cardId)}, {QStringLiteral("p.int1"), QString::number(receiverId)}};
}

} // namespace PeopleForms
