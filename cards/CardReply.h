#pragma once

class QJsonObject;

namespace CardReply {

// Whether the reply's "code" reads as 0; any other code, or none, shows the reply's "desc"
// once in the business-error alert.
bool accepted(const QJsonObject &reply);

} // namespace CardReply
