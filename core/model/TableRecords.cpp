/*
 * Describes the ten table records so that shared code can learn a record's table, key column, key
 * default and columns without knowing its struct. The FIELD lists follow the order of the struct
 * members, and tableRecordMetas gathers the resulting descriptions into one list. The key defaults
 * are not uniform: groups, pending applications and forum types use "-1", while contacts, friends
 * and cities use "0". Two similar records also differ in order: FriendDetail has del before
 * isMyFriend, User4List the other way round, so a column position taken from one does not fit the
 * other.
 */
#include "core/model/TableRecords.h"

#include "core/model/RecordDescribe.h"

// Table name, key column and its default, then the columns in order. The exhibition types
// are keyed by `lId`: several types may share a `pId`, and a table keyed by it drops rows.
EXH_DESCRIBE_TABLE(ContactsDetail, "ContactsDetailTable", "lId", "0", ID_FIELD, FIELD(user_id),
                   FIELD(enterprise_id), FIELD(memo), FIELD(usercard), FIELD(card), FIELD(del),
                   FIELD(group_ids), FIELD(inviteFlag))
EXH_DESCRIBE_TABLE(ContactsGroupDetail, "ContactsGroupDetailTable", "lId", "-1", ID_FIELD,
                   FIELD(name), FIELD(lv), FIELD(ro), FIELD(del))
EXH_DESCRIBE_TABLE(ContactsPendingBean, "ContactsPendingBeanTable", "lId", "-1", ID_FIELD,
                   FIELD(user_id), FIELD(name), FIELD(avatar), FIELD(memo), FIELD(del))
EXH_DESCRIBE_TABLE(UserCardDetail, "UserCardDetailTable", "lId", "", ID_FIELD, FIELD(org),
                   FIELD(name), FIELD(title), FIELD(avatar), FIELD(mobile), FIELD(tel),
                   FIELD(fax), FIELD(email), FIELD(web), FIELD(address), FIELD(longitude),
                   FIELD(latitude), FIELD(memo))
EXH_DESCRIBE_TABLE(FriendDetail, "FriendsDetailTable", "lId", "0", ID_FIELD, FIELD(name),
                   FIELD(sex), FIELD(avatar), FIELD(mobile), FIELD(email), FIELD(enterprise),
                   FIELD(title), FIELD(del), FIELD(isMyFriend), FIELD(memo))
EXH_DESCRIBE_TABLE(User4List, "FriendsUserTable", "lId", "0", ID_FIELD, FIELD(name), FIELD(sex),
                   FIELD(avatar), FIELD(mobile), FIELD(email), FIELD(enterprise), FIELD(title),
                   FIELD(isMyFriend), FIELD(del))
EXH_DESCRIBE_TABLE(UserMini4List, "UserMini4ListTable", "lId", "0", ID_FIELD, FIELD(name),
                   FIELD(avatar))
EXH_DESCRIBE_TABLE(CityBean, "CityBeanTable", "lId", "0", ID_FIELD, FIELD(name), FIELD(code),
                   FIELD(isChecked))
EXH_DESCRIBE_TABLE(ExhibitionTypeBean, "ExhibitionTypeTable", "lId", "0", ID_FIELD, FIELD(pId),
                   FIELD(name), FIELD(isChecked))
EXH_DESCRIBE_TABLE(ForumTypeDigest, "ForumTypeDigestTable", "lId", "-1", ID_FIELD, FIELD(name),
                   FIELD(logo), FIELD(topic), FIELD(reply))

const std::vector<const RecordMeta *> &tableRecordMetas()
{
    // Built on the first call and kept for the life of the program; later calls return the same
    // vector, which holds plain pointers and owns none of the descriptions. A new table record
    // must be added here as well as described above, or code that walks this list passes it over.
    static const std::vector<const RecordMeta *> metas{
        &recordMeta<ContactsDetail>(),  &recordMeta<ContactsGroupDetail>(), &recordMeta<ContactsPendingBean>(),
        &recordMeta<UserCardDetail>(),  &recordMeta<FriendDetail>(),        &recordMeta<User4List>(),
        &recordMeta<UserMini4List>(),   &recordMeta<CityBean>(),            &recordMeta<ExhibitionTypeBean>(),
        &recordMeta<ForumTypeDigest>(),
    };
    return metas;
}
