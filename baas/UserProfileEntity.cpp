/*
 * Copies a stored object's texts and avatar address into a plain profile. An avatar not yet
 * uploaded gives an empty imageUrl, since its file has no address.
 */
#include "baas/UserProfileEntity.h"

#include "baas/BaasObject.h"
#include "baas/ChatUserKeys.h"

UserProfileEntity UserProfileEntity::initWithProfileObject(const BaasObject &object)
{
    UserProfileEntity entity;
    entity.username = object.text(ChatUserKeys::username());
    entity.nickname = object.text(ChatUserKeys::nickname());
    if (object.hasFile(ChatUserKeys::avatar()))
        entity.imageUrl = object.file(ChatUserKeys::avatar()).url();
    return entity;
}
