#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

#include "core/model/BasePage.h"
#include "core/model/CardRecords.h"
#include "core/model/EnterpriseRecords.h"
#include "core/model/RecordMeta.h"
#include "core/model/TableRecords.h"

// Users, cards, contacts and the application version.

// The user who has just logged in.
struct LoginUserInfo
{
    int lId = 0;
    QString loginname;
    QString realname;
    QString avatar;
    QString eetype; // enterprise roles as digits
    std::optional<EnterpriseDigest> enterprise;
    QString permission;
};
EXH_RECORD(LoginUserInfo)

// The user's own profile.
struct UserDetail
{
    int lId = 0;
    int enterprise_id = 0;
    QString loginname;
    QString realname;
    int sex = 0; // 0 female, otherwise male
    QString avatar;
    QString mobile;
    QString email;
    QString memo;
    int usercard_id = 0;
    QString org;
    QString title;
    QString tel;
    QString address;
    QString fax;
    QString web;
};
EXH_RECORD(UserDetail)

// Another user's public profile with the viewer's relations to that user.
struct UserInfoDetail
{
    int lId = 0;
    QString name;
    QString avatar;
    QString title;
    int org_id = 0;
    QString org;
    int forum_sum = 0;
    std::optional<ContactsDetail> contacts;
    int follow = 0;
};
EXH_RECORD(UserInfoDetail)

struct UserInfo4List
{
    int lId = 0;
    QString name;
    QString title;
    QString avatar;
    QString org;
};
EXH_RECORD(UserInfo4List)

using UserInfo4ListPage = BasePage<UserInfo4List>;
EXH_RECORD(UserInfo4ListPage)

// The changes of the card holder since the last download.
struct ContactsEx
{
    std::optional<QList<ContactsDetail>> dlist;
    std::optional<QList<ContactsGroupDetail>> group;
    std::optional<QList<ContactsPendingBean>> plist;
    int org_id = 0;
};
EXH_RECORD(ContactsEx)

// A face-to-face card-exchange room.
struct CardRoomDigest
{
    QString group_id;
    QString key;
};
EXH_RECORD(CardRoomDigest)

struct VersionDigest
{
    QString app_name;
    int app_code = 0; // build number
    QString desc;     // read from "description"
    QString download_url;
};
EXH_RECORD(VersionDigest)

struct UserInfo
{
    std::optional<UserDetail> user;
    std::optional<EnterpriseDetail> enterprise;
};
EXH_RECORD(UserInfo)

struct ContactsCardInfo
{
    std::optional<ContactsProfile> profile;
    int enterprise_id = 0;
    int user_id = 0;
    int followed = 0;
    int isFriend = 0; // read from "friend"
};
EXH_RECORD(ContactsCardInfo)

struct Contacts4List
{
    int lId = 0;
    QString name;
    QString title;
    QString org;
    QString avatar;
};
EXH_RECORD(Contacts4List)

using ContactsPage = BasePage<Contacts4List>;
EXH_RECORD(ContactsPage)
