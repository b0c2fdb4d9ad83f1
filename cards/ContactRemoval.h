#pragma once

#include <functional>

#include "core/model/Records.h"

// Deleting a contact from the card holder ("/delContacts"): the caller takes the row off
// its list at once; on code 0 the stored row goes and `removed` runs (on the main thread),
// on another code the business-error alert shows and the stored row stays.
namespace ContactRemoval {

void send(const ContactsDetail &contact, std::function<void()> removed);

} // namespace ContactRemoval
