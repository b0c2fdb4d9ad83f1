/*
 * Adds a factory to the screen registry that builds the call screen from a property map.
 */
#include "chat/ChatScreens.h"

#include "chat/CallViewController.h"
#include "platform/widgets/ScreenRegistry.h"

// Registers the voice and video call screen.
void ChatScreens::registerCallScreens()
{
    // A missing property reads as an empty string or false, so without "type" the call is a voice
    // call, and without "isIncoming" it is outgoing.
    ScreenRegistry::add(QStringLiteral("CallViewController"), [](const QVariantMap &properties) -> ViewController * {
        return new CallViewController(properties.value(QStringLiteral("sessionId")).toString(),
                                      properties.value(QStringLiteral("chatter")).toString(),
                                      properties.value(QStringLiteral("type")).toString() == QLatin1String("video"),
                                      properties.value(QStringLiteral("isIncoming")).toBool());
    });
}
