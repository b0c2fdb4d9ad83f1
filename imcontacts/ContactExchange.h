#pragma once

#include <QString>

#include <functional>

// Asking another user to exchange business cards.
namespace ContactExchange {

// The typed message, or "<IM user> 申请与你交换名片" when nothing was typed.
QString applyMessage(const QString &typed, const QString &imLoginUser);
// The IM client's login user name (the logged-in user's id in decimal).
QString imLoginUser();

// Sends "/addContacts" with option 1 (a new request). Code 0: the returned contact is
// stored with inviteFlag 1, replacing a stored row of the same lId, and done(true) is
// called; another code shows the back end's text and calls done(false). A failed
// connection is reported by the back-end client and done is not called.
void sendApply(int userId, const QString &message, std::function<void(bool stored)> done);

} // namespace ContactExchange
