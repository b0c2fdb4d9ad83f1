/*
 * Names the fields of the forum, application form and exhibition query records for the description
 * macros. Rows come before their pages, and BoothQuotation and ApplyFormCustom before ApplyFormEx,
 * which holds lists of both. The form and query records use no ID_FIELD, as they have no lId;
 * countNum is the one member whose key is given explicitly.
 */
#include "core/model/ForumRecords.h"

#include "core/model/RecordDescribe.h"

EXH_DESCRIBE(Forum4List, ID_FIELD, FIELD(org), FIELD(creator), FIELD(title), FIELD(pic),
             FIELD(like), FIELD(reply), FIELD(createtime))
EXH_DESCRIBE_PAGE(ForumPage)
EXH_DESCRIBE(ForumDetail, ID_FIELD, FIELD(org_id), FIELD(creator_id), FIELD(click), FIELD(like),
             FIELD(reply), FIELD(liked), FIELD(createtime), FIELD(org), FIELD(creator),
             FIELD(title), FIELD(cont), FIELD(pics))
EXH_DESCRIBE(ForumReplyDetail, ID_FIELD, FIELD(forum_id), FIELD(cont), FIELD(to_userid),
             FIELD(creator_id), FIELD(createtime), FIELD(to_user), FIELD(creator), FIELD(title),
             FIELD(owner), FIELD(avatar), FIELD(owner_id))
EXH_DESCRIBE_PAGE(ForumReplyPage)
EXH_DESCRIBE(BoothQuotation, FIELD(item), FIELD(desc), FIELD_KEY(countNum, "count"))
EXH_DESCRIBE(ApplyFormCustom, FIELD(ld), FIELD(name), FIELD(type), FIELD(required),
             FIELD(option), FIELD(value))
EXH_DESCRIBE(ApplyFormEx, FIELD(quotation), FIELD(custom), FIELD(status))
EXH_DESCRIBE(Query4Exh, FIELD(city_id), FIELD(type_id), FIELD(k), FIELD(status))
EXH_DESCRIBE(QueryOption4Exh, FIELD(cityList), FIELD(typeList))
