/*
 * Names, record by record, the fields that the description macros take up for exhibitors,
 * organisations, products, news, notices, events and tickets. A row type is described before the
 * page built on it, and EnterpriseDetail before ProductDetail, which holds one. Pages that are
 * plain BasePage instances use the page macro, while ExhibitionNewsPage is spelled out because it
 * carries a second list, `top`. A member added to a struct stays out of its description until it
 * is named here too.
 */
#include "core/model/EnterpriseRecords.h"

#include "core/model/RecordDescribe.h"

// Eeu4List is the one plain record here without ID_FIELD: it has no lId and names its person by
// user_id. The page descriptions have none either.
EXH_DESCRIBE(Exhibitor4List, ID_FIELD, FIELD(name), FIELD(shortname), FIELD(logo),
             FIELD(longitude), FIELD(latitude), FIELD(address))
EXH_DESCRIBE_PAGE(ExhibitorPage)
EXH_DESCRIBE(FollowedExhibitor4List, ID_FIELD, FIELD(ee_id), FIELD(enterprise_id),
             FIELD(from_user_id), FIELD(name), FIELD(shortname), FIELD(logo), FIELD(del))
// The shared part of the two, in their order; EnterpriseDetail has `type` after `lId`.
#define ENTERPRISE_FIELDS_AFTER_ID                                                         \
    FIELD(name), FIELD(shortname), FIELD(logo), FIELD(majorbiz), FIELD(tel), FIELD(web),    \
        FIELD(weiweb), FIELD(brief), FIELD(longitude), FIELD(latitude), FIELD(address),     \
        FIELD(postcode), FIELD(province), FIELD(city), FIELD(area), FIELD(biz_info),        \
        FIELD(follow_id)
EXH_DESCRIBE(EnterpriseDetail, ID_FIELD, FIELD(type), ENTERPRISE_FIELDS_AFTER_ID, FIELD(booth_no))
EXH_DESCRIBE(OrgDetail, ID_FIELD, ENTERPRISE_FIELDS_AFTER_ID, FIELD(types))
EXH_DESCRIBE(EnterpriseDigest, ID_FIELD, FIELD(type), FIELD(name), FIELD(shortname), FIELD(logo))
EXH_DESCRIBE_PAGE(EnterpriseDigestPage)
EXH_DESCRIBE(OrgAuth, ID_FIELD, FIELD(status), FIELD(org_id), FIELD(org_name))
EXH_DESCRIBE(Eeu4List, FIELD(user_id), FIELD(name), FIELD(duty), FIELD(avatar), FIELD(sex),
             FIELD(mobile))
EXH_DESCRIBE(Product4List, ID_FIELD, FIELD(name), FIELD(exhibitor_name), FIELD(pic), FIELD(click))
EXH_DESCRIBE_PAGE(ProductPage)
EXH_DESCRIBE(ProductDetail, ID_FIELD, FIELD(ee_id), FIELD(name), FIELD(type), FIELD(carousel),
             FIELD(brief), FIELD(click), FIELD(favored), FIELD(enterprise))
EXH_DESCRIBE_PAGE(ProductDetailPage)
EXH_DESCRIBE(ExhNewsType4List, ID_FIELD, FIELD(name), FIELD(del))
EXH_DESCRIBE(ExhNews4List, ID_FIELD, FIELD(title), FIELD(face), FIELD(dt))
EXH_DESCRIBE(ExhibitionNewsPage, FIELD(ts), FIELD(total), FIELD(list), FIELD(top))
EXH_DESCRIBE(Notice4List, ID_FIELD, FIELD(title), FIELD(from), FIELD(dt))
EXH_DESCRIBE_PAGE(NoticePage)
EXH_DESCRIBE(ExhibitionForum4List, ID_FIELD, FIELD(title), FIELD(starttime), FIELD(endtime),
             FIELD(status))
EXH_DESCRIBE(ExhTicketDetail, ID_FIELD, FIELD(exh_id), FIELD(exh_name), FIELD(startdate),
             FIELD(enddate), FIELD(createtime), FIELD(entrytime))
EXH_DESCRIBE_PAGE(TicketPage)
