#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "core/model/TableRecords.h"

// Asking another user for an exchange of business cards ("/addContacts", option 1).
namespace ContactRequest {

// What came back: whether the back end took the request and the relation it returned
// (stored with inviteFlag 1, replacing a stored row of the same lId), if any.
struct Outcome
{
    bool accepted = false;
    std::optional<ContactsDetail> contact;
};

// A refused request shows the back end's text; a failed connection is reported by the
// back-end client and `done` is not called.
void send(int userId, const QString &message, std::function<void(const Outcome &)> done);

} // namespace ContactRequest
