#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

#include "core/model/BasePage.h"
#include "core/model/RecordMeta.h"

// Exhibitions, pavilions, booths and billboards. Times are milliseconds since 1970; image
// paths are relative to the back end's base address.

struct Exhibition4List
{
    int lId = 0;
    QString name;
    QString pavilion;
    QString pic;
    QString city;
    qint64 startdate = 0;
    qint64 enddate = 0;
    int status = 0; // 2 ended, 3 not yet started, 4 running
    int del = 0;
};
EXH_RECORD(Exhibition4List)

using ExhibitionPage = BasePage<Exhibition4List>;
EXH_RECORD(ExhibitionPage)

// An exhibition an organisation hosted or attended: the list row plus its entry there.
struct Exhibition4ListWithEe : Exhibition4List
{
    int ee_type = 0;
    int ee_id = 0;
};
EXH_RECORD(Exhibition4ListWithEe)

using ExhibitionWithEePage = BasePage<Exhibition4ListWithEe>;
EXH_RECORD(ExhibitionWithEePage)

struct Pavilion
{
    int lId = 0;
    QString name;
    QString pic;
    QString carousel; // JSON array text of picture paths
    QString brief;
    QString province;
    QString city;
    QString area;
    QString longitude;
    QString latitude;
    QString address;
    int status = 0;
    int order = 0;
    int creator_id = 0;
    qint64 createtime = 0;
};
EXH_RECORD(Pavilion)

// A banner; `o` holds the target's parameters as received, keyed by `page_id`.
struct Billboard
{
    int lId = 0;
    int page_id = 0;
    QString pic;
    QString title;
    QJsonValue o{QJsonValue::Undefined};
};
EXH_RECORD(Billboard)

struct ExhibitionDetail
{
    int lId = 0;
    QString name;
    int ee_id = 0;
    int favor = 0;
    std::optional<QList<Pavilion>> pavilions;
    std::optional<QJsonArray> btns; // function grid codes
    std::optional<QList<Billboard>> bbList;
    QString organizer;
    QString contractor;
    QString type;
    QString carousel;
    QString guide;
    QString forum;
    QString brief;
    QString invest_info;
    qint64 startdate = 0;
    qint64 enddate = 0;
};
EXH_RECORD(ExhibitionDetail)

struct Pavilion4List
{
    int lId = 0;
    QString name;
    QString pic;
    QString province;
    QString city;
    QString latitude;
    QString longitude;
    QString address;
};
EXH_RECORD(Pavilion4List)

using PavilionPage = BasePage<Pavilion4List>;
EXH_RECORD(PavilionPage)

struct PavilionDetail
{
    int lId = 0;
    QString name;
    QString carousel;
    QString brief;
    QString province;
    QString city;
    QString area;
    QString longitude;
    QString latitude;
    QString address;
    std::optional<QList<Exhibition4List>> exhList;
};
EXH_RECORD(PavilionDetail)

struct Booth4List
{
    int lId = 0;
    QString booth_no;
    int ee_id = 0;
    QString exhibitor;
    QString logo;
};
EXH_RECORD(Booth4List)

using BoothPage = BasePage<Booth4List>;
EXH_RECORD(BoothPage)

struct ExhibitionLayout4List
{
    int lId = 0;
    QString name;
    QString pic;
};
EXH_RECORD(ExhibitionLayout4List)

struct ExhibitionType4List
{
    int lId = 0;
    QString name;
};
EXH_RECORD(ExhibitionType4List)
