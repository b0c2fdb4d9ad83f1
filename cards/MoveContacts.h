#pragma once

#include <QString>

#include <functional>

// Sends a contact's whole group text ("/moveContacts" with "p.id" and "p.str1"). On code 0
// the text is stored in the contact's local row and `stored` runs; another code shows the
// business-error alert and changes nothing.
namespace MoveContacts {

void send(int lId, const QString &groupIds, std::function<void()> stored);

} // namespace MoveContacts
