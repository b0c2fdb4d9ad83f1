#pragma once

#include <QString>

#include <functional>

#include "core/model/Records.h"

// Adding a card group by name: the alert "请为新分组输入名称" with "取消" and "确定"; "确定"
// with a name that is not empty sends "/addContactsGroup" (the name as typed). `closed`
// runs when the alert closes, whatever the answer; `added` runs with the group the back
// end made, after a reply with code 0.
namespace NewGroupAlert {

void ask(const QString &title, std::function<void()> closed, std::function<void(const ContactsGroupDetail &group)> added);

} // namespace NewGroupAlert
