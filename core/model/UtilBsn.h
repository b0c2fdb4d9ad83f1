#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <optional>
#include <vector>

#include "core/model/Records.h"
#include "core/model/ReplyBody.h"

// What a converter makes of a reply's "data".
enum class ConverterShape
{
    Record,      // one record; none when "data" is absent or null
    Array,       // one record per element; empty when "data" is absent or no array
    ArrayOrNone, // as Array when "data" is an array, otherwise none
};

template <ConverterShape S, class C>
struct ConverterResultOf;
template <class C>
struct ConverterResultOf<ConverterShape::Record, C> { using type = std::optional<C>; };
template <class C>
struct ConverterResultOf<ConverterShape::Array, C> { using type = QList<C>; };
template <class C>
struct ConverterResultOf<ConverterShape::ArrayOrNone, C> { using type = std::optional<QList<C>>; };

// The reply converters: name (before "WithResponseObject"), shape, record class.
#define EXH_UTILBSN_CONVERTERS(X)                                                          \
    X(accountVertify, Record, LoginUserInfo)                                               \
    X(searchExhibition, Record, ExhibitionPage)                                            \
    X(searchPavilion, Record, PavilionPage)                                                \
    X(searchExhibitor, Record, ExhibitorPage)                                              \
    X(getPavilion, Record, PavilionDetail)                                                 \
    X(getExhibition, Record, ExhibitionDetail)                                             \
    X(getExhibitor, Record, EnterpriseDetail)                                              \
    X(searchProductByExhibitorId, Record, ProductPage)                                     \
    X(searchProduct, Record, ProductPage)                                                  \
    X(getProduct, Record, ProductDetail)                                                   \
    X(searchBoothByExhibitionId, Record, BoothPage)                                        \
    X(addContactsCard, Record, EnterpriseDetail)                                           \
    X(getListBillboard, Array, Billboard)                                                  \
    X(getListExhibitionType, Array, ExhibitionType4List)                                   \
    X(getListFollowedEnterprise, Array, FollowedExhibitor4List)                            \
    X(getApplyForm4Exhibitor, Record, ApplyFormEx)                                         \
    X(getListUserCard, Array, UserCardDetail)                                              \
    X(getListContacts, Array, ContactsDetail)                                              \
    X(getListEeUser, Array, Eeu4List)                                                      \
    X(getMyInfo, Record, UserDetail)                                                       \
    X(getListFriend, Array, FriendDetail)                                                  \
    X(getContactsCardInfo, Record, ContactsCardDetail)                                     \
    X(searchUser, Array, UserMini4List)                                                    \
    X(getListCardRoomer, Array, UserMini4List)                                             \
    X(getListUserByIds, Array, UserMini4List)                                              \
    X(searchProductDetail, Record, ProductDetailPage)                                      \
    X(receiveContacts, Record, ContactsDetail)                                             \
    X(getLastVer, Record, VersionDigest)                                                   \
    X(getUserCard, Record, UserCardDetail)                                                 \
    X(getListExhibitionLayout, Array, ExhibitionLayout4List)                               \
    X(getExhQueryOption, Record, QueryOption4Exh)                                          \
    X(getListExhibitionForum, Array, ExhibitionForum4List)                                 \
    X(getOpenCardRoomDigest, Record, CardRoomDigest)                                       \
    X(addContactsGroup, Record, ContactsGroupDetail)                                       \
    X(getContactsEx, Record, ContactsEx)                                                   \
    X(addContacts, Record, ContactsDetail)                                                 \
    X(getListExhFavor, ArrayOrNone, Exhibition4List)                                       \
    X(getListExhNewsType, ArrayOrNone, ExhNewsType4List)                                   \
    X(getExhNewsPage, Record, ExhibitionNewsPage)                                          \
    X(getPageExhibitorNotice, Record, NoticePage)                                          \
    X(getPageExhNotice, Record, NoticePage)                                                \
    X(getPageExhTicket, Record, TicketPage)                                                \
    X(getMyOrgAuth, Record, OrgAuth)                                                       \
    X(searchForum, Record, ForumPage)                                                      \
    X(getForumDetail, Record, ForumDetail)                                                 \
    X(getForumReply, Record, ForumReplyPage)                                               \
    X(searchOrg, Record, EnterpriseDigestPage)                                             \
    X(getListForumType, ArrayOrNone, ForumTypeDigest)                                      \
    X(getUserInfoDetail, Record, UserInfoDetail)                                           \
    X(getOrgDetail, Record, OrgDetail)                                                     \
    X(getPageExh, Record, ExhibitionWithEePage)                                            \
    X(getPageUserInfo4ListPage, Record, UserInfo4ListPage)

// Turns a back-end reply (the whole object with "code", "desc", "data", "ts") into records
// built from its "data". Holds no state and does not look at "code".
class UtilBsn
{
public:
    static UtilBsn &sharedUtilBsn();

#define EXH_UTILBSN_DECLARE(name, shape, Class)                                            \
    ConverterResultOf<ConverterShape::shape, Class>::type name##WithResponseObject(        \
        const QJsonObject &reply) const;
    EXH_UTILBSN_CONVERTERS(EXH_UTILBSN_DECLARE)
#undef EXH_UTILBSN_DECLARE

    // The same from the reply body: read straight from its bytes into records where the
    // stream reader can, else parsed first (readReplyBody); a body that is no reply reads as
    // an empty one. The result is that of the converter above on the parsed body.
#define EXH_UTILBSN_DECLARE_BODY(name, shape, Class)                                       \
    ConverterResultOf<ConverterShape::shape, Class>::type name##WithResponseBody(          \
        const QByteArray &body) const;
    EXH_UTILBSN_CONVERTERS(EXH_UTILBSN_DECLARE_BODY)
#undef EXH_UTILBSN_DECLARE_BODY

    // The same in one reading of the body, with what the network layer checks before a
    // success handler runs: none when the body is no reply (readReplyBody refuses it), else
    // the reply's envelope and the records of the converter above.
#define EXH_UTILBSN_DECLARE_REPLY(name, shape, Class)                                      \
    std::optional<ReplyRecords<ConverterResultOf<ConverterShape::shape, Class>::type>>     \
    name##FromReplyBody(const QByteArray &body) const;
    EXH_UTILBSN_CONVERTERS(EXH_UTILBSN_DECLARE_REPLY)
#undef EXH_UTILBSN_DECLARE_REPLY

    // The converters as a table, for code that walks all of them.
    struct Converter
    {
        const char *name; // "searchExhibitionWithResponseObject"
        ConverterShape shape;
        const RecordMeta *recordClass;
        // The result written back under reply keys: an object, an array, or undefined for none.
        QJsonValue (*convertToJson)(const QJsonObject &reply);
        // The same from the reply body by the stream reader alone; none when it leaves the
        // body to the parser.
        std::optional<QJsonValue> (*streamToJson)(const QByteArray &body);
    };
    static const std::vector<Converter> &converters();

private:
    UtilBsn() = default;
};
