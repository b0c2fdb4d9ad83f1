#pragma once

#include <QString>

#include "core/net/HttpTypes.h"

struct UserCardDetail;

// The form fields of the people screens' requests; every value is text unless said.
namespace PeopleForms {
inline constexpr int kFollowPageSize = 5;

// A page of a follow list: "p.q.k", "p.q.no", "p.q.size" "5" and the empty sort, time stamp
// and position.
HttpParams followPage(const QString &keyWords, int page);
// A profile ("p.opt" "1").
HttpParams userInfo(int userId);
// Follow ("1") or unfollow ("0").
HttpParams follow(int userId, bool on);
// The nine "p.userCard.*" fields of a card (empty text for an empty field); with the card's
// id as "p.userCard.id" when `withId`.
HttpParams userCard(const UserCardDetail &card, bool withId);
// One's own card `cardId` to the user `receiverId`.
HttpParams sendCard(int cardId, int receiverId);
} // namespace PeopleForms
