#pragma once

#include <QString>

class ViewController;

namespace ChatroomChat {
// Pushes the chat screen of a chat room, titled with its subject.
void open(ViewController *from, const QString &chatroomId, const QString &subject);
} // namespace ChatroomChat
