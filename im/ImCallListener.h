#pragma once

#include "im/ImTypes.h"

// Events of the call manager, on the main thread.
class ImCallListener
{
public:
    virtual ~ImCallListener() = default;
    virtual void callSessionStatusChanged(const ImCallSession &session, ImCallEndReason reason, const ImError &error) {}
};
