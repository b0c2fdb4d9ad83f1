#pragma once

#include <QString>

class BaasObject;

// One user's chat profile as loaded from a "chatuser" object.
struct UserProfileEntity
{
    QString objectId; // left empty: the store keeps only the own object's id
    QString username;
    QString nickname;
    QString imageUrl; // address of the avatar file; empty without an avatar

    static UserProfileEntity initWithProfileObject(const BaasObject &object);
};
