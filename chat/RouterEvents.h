#pragma once

#include <QString>
#include <QVariantMap>

class QWidget;

// Taps inside message rows travel as named events up the parent widgets to the screen
// that acts on them. The names are compared as text.
namespace RouterEvents {
inline QString textTap() { return QStringLiteral("kRouterEventTextTapEventName"); }
inline QString textUrlTap() { return QStringLiteral("kRouterEventTextURLTapEventName"); }
inline QString menuTap() { return QStringLiteral("kRouterEventMenuTapEventName"); }
inline QString audioBubbleTap() { return QStringLiteral("kRouterEventAudioBubbleTapEventName"); }
inline QString imageBubbleTap() { return QStringLiteral("kRouterEventImageBubbleTapEventName"); }
inline QString locationBubbleTap() { return QStringLiteral("kRouterEventLocationBubbleTapEventName"); }
inline QString videoTap() { return QStringLiteral("kRouterEventChatCellVideoTapEventName"); }
inline QString headImageTap() { return QStringLiteral("kRouterEventChatHeadImageTapEventName"); }
inline QString resendButtonTap() { return QStringLiteral("kResendButtonTapEventName"); }
inline QString bubbleTap() { return QStringLiteral("kRouterEventChatCellBubbleTapEventName"); }
// User information keys.
inline QString messageKey() { return QStringLiteral("message"); }
inline QString textKey() { return QStringLiteral("text"); }
inline QString urlKey() { return QStringLiteral("url"); }
inline QString resendCellKey() { return QStringLiteral("kShouldResendCell"); }

// Sends the event from the widget itself upwards; it ends quietly at the top.
void send(QWidget *from, const QString &name, const QVariantMap &userInfo);
} // namespace RouterEvents

// A widget on the way up that looks at router events. The default passes every event on
// to the next widget above; a screen that acts on events returns true to end the trip.
class RouterResponder
{
public:
    virtual ~RouterResponder() = default;
    // True when the event stops here.
    virtual bool routerEventWithName(const QString &name, const QVariantMap &userInfo) { return false; }
};
