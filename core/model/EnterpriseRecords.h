/*
 * Holds the plain value types for exhibitors, organisations, products, news, notices, events and
 * tickets, with no behaviour of their own. Numbers start at 0 and texts empty, so an unfilled
 * member cannot be told from one filled with that value; nested lists and records are optional,
 * which keeps "absent" apart from "empty". Each type is registered with EXH_RECORD right after it
 * is complete, and its fields are named again in the matching source file, so the two must change
 * together.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/model/BasePage.h"
#include "core/model/RecordMeta.h"

// Exhibitors, products, organisations, news, notices, events and tickets.

struct Exhibitor4List
{
    int lId = 0; // the exhibitor entry (ee_id)
    QString name;
    QString shortname;
    QString logo;
    QString longitude;
    QString latitude;
    QString address;
};
EXH_RECORD(Exhibitor4List)

using ExhibitorPage = BasePage<Exhibitor4List>;
// The row type has to be complete and registered before its page; the other pages below keep the
// same order.
EXH_RECORD(ExhibitorPage)

struct FollowedExhibitor4List
{
    int lId = 0;
    // The entry's id is here, not in lId as it is in Exhibitor4List, so the two lId values must
    // not be mixed.
    int ee_id = 0;
    int enterprise_id = 0;
    int from_user_id = 0;
    QString name;
    QString shortname;
    QString logo;
    int del = 0;
};
EXH_RECORD(FollowedExhibitor4List)

// What an exhibitor's entry and an organisation's page share.
struct EnterpriseBase
{
    int lId = 0;
    QString name;
    QString shortname;
    QString logo;
    QString majorbiz;
    QString tel;
    QString web;
    QString weiweb;
    QString brief;
    QString longitude;
    QString latitude;
    QString address;
    QString postcode;
    QString province;
    QString city;
    QString area;
    QString biz_info;
    int follow_id = 0; // above 0: followed
};

// Inherits the shared members, yet its description names them one by one beside its own, with
// `type` placed straight after the id rather than in declaration order.
struct EnterpriseDetail : EnterpriseBase
{
    int type = 0;
    QString booth_no;
};
EXH_RECORD(EnterpriseDetail)

struct OrgDetail : EnterpriseBase
{
    QString types; // roles as digits: "2" hosted, "4" attended
};
EXH_RECORD(OrgDetail)

struct EnterpriseDigest
{
    int lId = 0;
    int type = 0;
    QString name;
    QString shortname;
    QString logo;
};
EXH_RECORD(EnterpriseDigest)

using EnterpriseDigestPage = BasePage<EnterpriseDigest>;
EXH_RECORD(EnterpriseDigestPage)

// The user's request to join an organisation.
struct OrgAuth
{
    int lId = 0;
    int status = 0; // 1 under review, 2 accepted, -1 returned
    int org_id = 0;
    QString org_name;
};
EXH_RECORD(OrgAuth)

// A staff member of an exhibitor entry.
struct Eeu4List
{
    int user_id = 0;
    QString name;
    QString duty;
    QString avatar;
    int sex = 0;
    QString mobile;
};
EXH_RECORD(Eeu4List)

struct Product4List
{
    int lId = 0;
    QString name;
    QString exhibitor_name;
    QString pic;
    int click = 0;
};
EXH_RECORD(Product4List)

using ProductPage = BasePage<Product4List>;
EXH_RECORD(ProductPage)

struct ProductDetail
{
    int lId = 0;
    int ee_id = 0;
    QString name;
    QString type;
    QString carousel;
    QString brief;
    int click = 0;
    int favored = 0;
    // Held by value and possibly absent: test it before dereferencing, since reading an empty
    // optional is undefined.
    std::optional<EnterpriseDetail> enterprise;
};
EXH_RECORD(ProductDetail)

using ProductDetailPage = BasePage<ProductDetail>;
EXH_RECORD(ProductDetailPage)

struct ExhNewsType4List
{
    int lId = 0;
    QString name;
    int del = 0;
};
EXH_RECORD(ExhNewsType4List)

struct ExhNews4List
{
    int lId = 0;
    QString title;
    QString face;
    qint64 dt = 0;
};
EXH_RECORD(ExhNews4List)

// The news page: a page of news plus the headline items of its carousel.
struct ExhibitionNewsPage
{
    qint64 ts = 0;
    qint64 total = 0;
    std::optional<QList<ExhNews4List>> list;
    // Independent of `list`: either one may be absent or empty while the other has rows.
    std::optional<QList<ExhNews4List>> top;
};
EXH_RECORD(ExhibitionNewsPage)

struct Notice4List
{
    int lId = 0;
    QString title;
    QString from;
    qint64 dt = 0;
};
EXH_RECORD(Notice4List)

using NoticePage = BasePage<Notice4List>;
EXH_RECORD(NoticePage)

// A concurrent event of an exhibition.
struct ExhibitionForum4List
{
    int lId = 0;
    QString title;
    qint64 starttime = 0;
    qint64 endtime = 0;
    int status = 0;
};
EXH_RECORD(ExhibitionForum4List)

struct ExhTicketDetail
{
    int lId = 0;
    int exh_id = 0;
    QString exh_name;
    qint64 startdate = 0;
    qint64 enddate = 0;
    qint64 createtime = 0;
    qint64 entrytime = 0;
};
EXH_RECORD(ExhTicketDetail)

using TicketPage = BasePage<ExhTicketDetail>;
EXH_RECORD(TicketPage)
