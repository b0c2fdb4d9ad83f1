/*
 * Describes the user, contact and version records field by field for the shared record code.
 * Unlike the table records, these name no table and no key column, and the two page types use a
 * macro of their own.
 */
#include "core/model/UserRecords.h"

#include "core/model/RecordDescribe.h"

// A new struct member needs its entry here too. Plain FIELD takes just the member name; FIELD_KEY
// is for a member whose reply key differs, as with desc and isFriend.
EXH_DESCRIBE(LoginUserInfo, ID_FIELD, FIELD(loginname), FIELD(realname), FIELD(avatar),
             FIELD(eetype), FIELD(enterprise), FIELD(permission))
EXH_DESCRIBE(UserDetail, ID_FIELD, FIELD(enterprise_id), FIELD(loginname), FIELD(realname),
             FIELD(sex), FIELD(avatar), FIELD(mobile), FIELD(email), FIELD(memo),
             FIELD(usercard_id), FIELD(org), FIELD(title), FIELD(tel), FIELD(address), FIELD(fax),
             FIELD(web))
EXH_DESCRIBE(UserInfoDetail, ID_FIELD, FIELD(name), FIELD(avatar), FIELD(title), FIELD(org_id),
             FIELD(org), FIELD(forum_sum), FIELD(contacts), FIELD(follow))
EXH_DESCRIBE(UserInfo4List, ID_FIELD, FIELD(name), FIELD(title), FIELD(avatar), FIELD(org))
EXH_DESCRIBE_PAGE(UserInfo4ListPage)
EXH_DESCRIBE(ContactsEx, FIELD(dlist), FIELD(group), FIELD(plist), FIELD(org_id))
EXH_DESCRIBE(CardRoomDigest, FIELD(group_id), FIELD(key))
EXH_DESCRIBE(VersionDigest, FIELD(app_name), FIELD(app_code), FIELD_KEY(desc, "description"),
             FIELD(download_url))
EXH_DESCRIBE(UserInfo, FIELD(user), FIELD(enterprise))
EXH_DESCRIBE(ContactsCardInfo, FIELD(profile), FIELD(enterprise_id), FIELD(user_id),
             FIELD(followed), FIELD_KEY(isFriend, "friend"))
EXH_DESCRIBE(Contacts4List, ID_FIELD, FIELD(name), FIELD(title), FIELD(org), FIELD(avatar))
EXH_DESCRIBE_PAGE(ContactsPage)
