#pragma once

#include <QString>

// What the own card data screen reports to its opener.
class KIVUserInfoMeViewControllerDelegate
{
public:
    virtual ~KIVUserInfoMeViewControllerDelegate() = default;
    virtual void updateHeadIconSuccess(const QString &avatarPath) = 0;
    virtual void updateUserInfoMeSuccess() = 0;
};

// What the settings screen may report to the "me" tab.
class KIVSettingsViewControllerDelegate
{
public:
    virtual ~KIVSettingsViewControllerDelegate() = default;
    virtual void clearUserInfoMeSuccess() = 0;
};
