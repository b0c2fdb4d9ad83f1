#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

#include "core/model/BasePage.h"
#include "core/model/RecordMeta.h"
#include "core/model/TableRecords.h"

// The forum, the application forms and the exhibition query.

struct Forum4List
{
    int lId = 0;
    QString org;
    QString creator;
    QString title;
    QString pic; // absent or empty: no picture
    int like = 0;
    int reply = 0;
    qint64 createtime = 0;
};
EXH_RECORD(Forum4List)

using ForumPage = BasePage<Forum4List>;
EXH_RECORD(ForumPage)

struct ForumDetail
{
    int lId = 0;
    int org_id = 0;
    int creator_id = 0;
    int click = 0;
    int like = 0;
    int reply = 0;
    int liked = 0;
    qint64 createtime = 0;
    QString org;
    QString creator;
    QString title;
    QString cont;
    std::optional<QJsonArray> pics; // relative paths
};
EXH_RECORD(ForumDetail)

struct ForumReplyDetail
{
    int lId = 0;
    int forum_id = 0;
    QString cont;
    int to_userid = 0;
    int creator_id = 0;
    qint64 createtime = 0;
    QString to_user; // empty: the reply answers the post itself
    QString creator;
    QString title;
    QString owner;
    QString avatar;
    int owner_id = 0;
};
EXH_RECORD(ForumReplyDetail)

using ForumReplyPage = BasePage<ForumReplyDetail>;
EXH_RECORD(ForumReplyPage)

// A booth price line; read from "count", written back as "countNum".
struct BoothQuotation
{
    QString item;
    QString desc;
    int countNum = 0;
};
EXH_RECORD(BoothQuotation)

// One field of an application form; its id is `ld` under the key "ld".
struct ApplyFormCustom
{
    int ld = 0;
    QString name;
    int type = 0;
    int required = 0;
    std::optional<QJsonArray> option;
    std::optional<QJsonArray> value;
};
EXH_RECORD(ApplyFormCustom)

struct ApplyFormEx
{
    std::optional<QList<BoothQuotation>> quotation;
    std::optional<QList<ApplyFormCustom>> custom;
    int status = 0; // 0: not applied yet, editable
};
EXH_RECORD(ApplyFormEx)

// The query of an exhibition list, sent as JSON text.
struct Query4Exh
{
    int city_id = 0; // -1: all cities
    int type_id = 0; // -1: all industries
    QString k;
    int status = 0;
};
EXH_RECORD(Query4Exh)

struct QueryOption4Exh
{
    std::optional<QList<CityBean>> cityList;
    std::optional<QList<ExhibitionTypeBean>> typeList;
};
EXH_RECORD(QueryOption4Exh)
