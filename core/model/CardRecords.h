#pragma once

#include <QJsonArray>
#include <QString>

#include <optional>

#include "core/model/RecordMeta.h"

// The fields recognised on a photographed paper card.
struct ContactsProfile
{
    QString name;
    QString title;
    std::optional<QJsonArray> org;
    std::optional<QJsonArray> tel_cell;
    std::optional<QJsonArray> tel_work;
    std::optional<QJsonArray> tel_fax;
    std::optional<QJsonArray> url_work;
    QString email;
    QString address;
};
EXH_RECORD(ContactsProfile)

// A paper business card that the user photographed.
struct ContactsCardDetail
{
    int lId = 0;
    QString pic;
    std::optional<ContactsProfile> profile;
};
EXH_RECORD(ContactsCardDetail)
