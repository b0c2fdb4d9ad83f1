#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

#include "core/model/CardRecords.h"
#include "core/model/RecordMeta.h"

// The ten records that are also rows of the local tables; fields in column order.

// A business card.
struct UserCardDetail
{
    int lId = 0;
    QString org;
    QString name;
    QString title;
    QString avatar;
    QString mobile;
    QString tel;
    QString fax;
    QString email;
    QString web;
    QString address;
    QString longitude;
    QString latitude;
    QString memo;
};
EXH_RECORD(UserCardDetail)

// One entry of the user's card holder.
struct ContactsDetail
{
    int lId = 0;
    int user_id = 0; // below 1: a saved paper card, not a user
    int enterprise_id = 0;
    QString memo;
    std::optional<UserCardDetail> usercard;
    std::optional<ContactsCardDetail> card;
    int del = 0;
    QString group_ids; // JSON array text of group ids, such as "[2]"
    int inviteFlag = 0;
};
EXH_RECORD(ContactsDetail)

struct ContactsGroupDetail
{
    int lId = 0;
    QString name;
    int lv = 0;
    int ro = 0;
    int del = 0;
};
EXH_RECORD(ContactsGroupDetail)

// A pending card-exchange application.
struct ContactsPendingBean
{
    int lId = 0;
    int user_id = 0;
    QString name;
    QString avatar;
    QString memo;
    int del = 0;
};
EXH_RECORD(ContactsPendingBean)

// An instant-messaging friend or friend request.
struct FriendDetail
{
    int lId = 0;
    QString name;
    int sex = 0;
    QString avatar;
    QString mobile;
    QString email;
    QJsonValue enterprise{QJsonValue::Undefined}; // held as received
    QString title;
    int del = 0;
    int isMyFriend = 0; // 0: a pending request
    QString memo;
};
EXH_RECORD(FriendDetail)

// A user as the chat screens keep it.
struct User4List
{
    int lId = 0;
    QString name;
    int sex = 0;
    QString avatar;
    QString mobile;
    QString email;
    QJsonValue enterprise{QJsonValue::Undefined};
    QString title;
    int isMyFriend = 0;
    int del = 0;
};
EXH_RECORD(User4List)

// The cache of names and avatars shown in chats and lists.
struct UserMini4List
{
    int lId = 0;
    QString name;
    QString avatar;
};
EXH_RECORD(UserMini4List)

struct CityBean
{
    int lId = 0;
    QString name;
    QString code;
    int isChecked = 0;
};
EXH_RECORD(CityBean)

struct ExhibitionTypeBean
{
    int lId = 0;
    int pId = 0;
    QString name;
    int isChecked = 0;
};
EXH_RECORD(ExhibitionTypeBean)

struct ForumTypeDigest
{
    int lId = 0;
    QString name;
    QString logo;
    int topic = 0;
    int reply = 0;
};
EXH_RECORD(ForumTypeDigest)

// The ten table-record classes, in the order the local tables are listed (start-up logs
// their table definitions).
const std::vector<const RecordMeta *> &tableRecordMetas();
