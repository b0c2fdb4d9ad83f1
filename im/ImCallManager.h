#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "im/ImTypes.h"

class ImCallListener;

// Voice and video calls. Status changes reach the listeners on the main thread.
class ImCallManager
{
public:
    virtual ~ImCallManager() = default;

    virtual void addListener(ImCallListener *listener) = 0;
    virtual void removeListener(ImCallListener *listener) = 0;

    // Dials; the call ends with NoResponse when it is not answered within timeoutSeconds.
    // On failure the session is empty and error is set.
    virtual ImCallSession makeCall(const QString &username, ImCallType type, int timeoutSeconds, ImError *error) = 0;
    virtual ImError answerCall(const QString &sessionId) = 0;
    virtual ImError endCall(const QString &sessionId, ImCallEndReason reason) = 0;
    virtual ImError markCallSession(const QString &sessionId, bool muted) = 0;
    virtual ImError processCameraFrame(const QString &sessionId, const QByteArray &frame, int width, int height) = 0;
    virtual std::optional<ImCallSession> callSession(const QString &sessionId) const = 0;
    virtual ImCallStatistics statistics(const QString &sessionId) const = 0;
};
