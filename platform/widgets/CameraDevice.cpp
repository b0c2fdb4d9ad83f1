/*
 * Answers through a replaceable check; by default, or with an emptied one, false.
 */
#include "platform/widgets/CameraDevice.h"

std::function<bool()> &CameraDevice::availableCheck()
{
    static std::function<bool()> check = [] { return false; };
    return check;
}

bool CameraDevice::isAvailable()
{
    const auto &check = availableCheck();
    return check && check();
}
