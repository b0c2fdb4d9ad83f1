#pragma once

#include <QString>

// The sheets a card's phone rows offer: a mobile number "请选择沟通方式" with calling and a
// text message, a landline "拨打电话" with "呼叫 <number>".
namespace PhoneSheets {
void offerCallOrMessage(const QString &number);
void offerCall(const QString &number);
} // namespace PhoneSheets
