#pragma once

struct ImMessage;
struct MessageModel;
class ImChatManager;

// Builds the row model of an IM message.
namespace MessageModelManager {
// On the shared IM client's chat manager.
MessageModel modelWithMessage(const ImMessage &message);
// A voice message without any extension is given {"isPlayed": false}, stored locally
// through the manager.
MessageModel modelWithMessage(const ImMessage &message, ImChatManager &manager);
} // namespace MessageModelManager
