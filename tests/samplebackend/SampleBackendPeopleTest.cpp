// The sample back end's follows, profiles and own cards, through the app's client.
#include "core/net/ReplyEnvelope.h"
#include "platform/SecureStore.h"
#include "samplebackend/actions/ContactsSampleState.h"
#include "tests/samplebackend/SampleBackendFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

// Exercises follows, profiles, company staff and business cards as user 1024, switching user by
// storing another session's cookie. Replies are read as JSON, and missing keys read as empty
// values instead of stopping the test. Many checks fetch the same person through several actions
// and compare the answers, with profile() as the common reference. Pending card requests are read
// directly from the back end's state, because they can belong to a user who is not logged in.
class SampleBackendPeopleTest : public SampleBackendFixture
{
protected:
    void SetUp() override
    {
        SampleBackendFixture::SetUp();
        SecureStore::shared().setValue(QStringLiteral("Cookie"), backend.openSession(1024));
    }
    // The page size is fixed at 5 and pages count from 1, so seven rows fill page 1, leave two on
    // page 2 and none on page 3.
    static HttpParams page(const QString &keyword, int no)
    {
        return {{QStringLiteral("p.q.k"), keyword}, {QStringLiteral("p.q.no"), QString::number(no)}, {QStringLiteral("p.q.size"), QStringLiteral("5")}};
    }
    // A reply without data or list gives an empty list, because indexing a missing JSON value
    // yields an undefined one and toArray() then returns no elements. Check the reply code first
    // where a refusal must not pass for an empty page.
    static QStringList names(const QJsonObject &reply)
    {
        QStringList out;
        for (const QJsonValue &v : reply[QStringLiteral("data")][QStringLiteral("list")].toArray())
            out << v[QStringLiteral("name")].toString();
        return out;
    }
    // Returns the whole reply and not just its data, so callers can also test the code of a
    // refused id.
    QJsonObject profile(int id) { return call("getUserInfo", {{QStringLiteral("p.id"), QString::number(id)}, {QStringLiteral("p.opt"), QStringLiteral("1")}}); }
};

TEST_F(SampleBackendPeopleTest, FollowListsArePagedAndFilteredByName)
{
    struct Case
    {
        const char *action;
        QString keyword;
        int no;
        int total;
        int rows;
    };
    // The total counts all matches and the rows only those on the page asked for. Page 3 of seven
    // entries is thus still a success, with total 7 and no rows, while a keyword lowers the total
    // itself, here to 1.
    const Case cases[] = {{"searchFollow", QString(), 1, 7, 5},
                          {"searchFollow", QString(), 2, 7, 2},
                          {"searchFollow", QString(), 3, 7, 0},
                          {"searchMyFollow", QString(), 1, 4, 4},
                          {"searchFollow", QStringLiteral("赵"), 1, 1, 1}};
    for (const Case &c : cases) {
        const QJsonObject reply = call(c.action, page(c.keyword, c.no));
        ASSERT_EQ(replyCode(reply), 0) << c.action;
        EXPECT_EQ(reply[QStringLiteral("data")][QStringLiteral("total")].toInt(), c.total) << c.action << " " << c.no;
        EXPECT_EQ(names(reply).size(), c.rows) << c.action << " " << c.no;
    }
    // The loop compares counts only; this makes sure that the one row left by the filter is the
    // matching person.
    EXPECT_EQ(names(call("searchFollow", page(QStringLiteral("赵"), 1))), QStringList{QStringLiteral("赵六")});
}

TEST_F(SampleBackendPeopleTest, ProfileTellsFollowRelationAndPostsAndRefusesUnknownIds)
{
    // For someone followed whose card is held, the profile carries a contacts object with that
    // person's own id. The stranger 2010 below has no such key at all, so a reader must test for
    // its presence.
    const QJsonObject followed = profile(2002)[QStringLiteral("data")].toObject();
    EXPECT_EQ(followed[QStringLiteral("follow")].toInt(), 1);
    EXPECT_EQ(followed[QStringLiteral("org_id")].toInt(), 88);
    EXPECT_EQ(followed[QStringLiteral("contacts")][QStringLiteral("user_id")].toInt(), 2002);
    // 2005 wrote three posts under the name and one anonymously.
    EXPECT_EQ(profile(2005)[QStringLiteral("data")][QStringLiteral("forum_sum")].toInt(), 3);
    const QJsonObject stranger = profile(2010)[QStringLiteral("data")].toObject();
    EXPECT_EQ(stranger[QStringLiteral("follow")].toInt(), 0);
    EXPECT_FALSE(stranger.contains(QStringLiteral("contacts")));
    EXPECT_EQ(stranger[QStringLiteral("forum_sum")].toInt(), 0);
    // Zero, a negative number and an unused id must each be refused with a non-zero code, not
    // answered with an empty profile.
    for (int id : {0, -3, 99999})
        EXPECT_NE(replyCode(profile(id)), 0) << id;
}

TEST_F(SampleBackendPeopleTest, APersonHasOneNameAndCompanyInEveryAction)
{
    // Whoever a forum post names opens as the same person, with the same company, that the
    // card and contact actions know.
    int checked = 0;
    for (const QJsonValue &v : backend.fixture(QStringLiteral("forum")).toObject().value(QStringLiteral("posts")).toArray()) {
        const QJsonObject post = v.toObject();
        // Anonymous posts are skipped because this test compares the author shown in the post with
        // a profile, and those posts are not published under the name.
        if (post.value(QStringLiteral("is_hide")).toInt() == 1)
            continue;
        const int author = post.value(QStringLiteral("creator_id")).toInt();
        const QJsonObject detail = call("getForumDetail", {{QStringLiteral("p.id"), QString::number(post.value(QStringLiteral("id")).toInt())}})
                                       [QStringLiteral("data")].toObject();
        ASSERT_EQ(detail[QStringLiteral("creator_id")].toInt(), author);
        const QJsonObject person = profile(author)[QStringLiteral("data")].toObject();
        // These compare JSON values, type included: an id sent as a number by one action and as
        // text by the other would fail.
        EXPECT_EQ(detail[QStringLiteral("creator")], person[QStringLiteral("name")]) << author;
        EXPECT_EQ(detail[QStringLiteral("org_id")], person[QStringLiteral("org_id")]) << author;
        EXPECT_EQ(detail[QStringLiteral("org")], person[QStringLiteral("org")]) << author;
        // Authors with ids from 2001 up must also be found by name. The search has to return
        // exactly one person, so two people sharing a name in the sample data would break this,
        // and the size check also guards the access to the first element.
        if (author >= 2001) {
            const QJsonArray found = call("searchUser", {{QStringLiteral("p.q.k"), person[QStringLiteral("name")].toString()}})
                                         [QStringLiteral("data")].toArray();
            ASSERT_EQ(found.size(), 1) << author;
            EXPECT_EQ(found[0][QStringLiteral("id")].toInt(), author);
        }
        ++checked;
    }
    // Guards against a loop that checked nothing: with no posts, or only anonymous ones, every
    // comparison above would be skipped and the test would still pass.
    EXPECT_GT(checked, 20);
    // 郑一 is 郑一 in the pending applications too.
    EXPECT_EQ(profile(2008)[QStringLiteral("data")][QStringLiteral("name")].toString(), QStringLiteral("郑一"));
}

TEST_F(SampleBackendPeopleTest, ACompanyMemberOpensTheCompanyAndIsOnItsStaffAsEverywhere)
{
    // Every user of a company opens its exhibitor page by the company's id, as the card's
    // button does, and is on that exhibitor's staff list under the same name and title.
    QSet<int> exhibitors;
    for (const qint64 id : sampleUserIds(backend)) {
        const QJsonObject person = profile(int(id))[QStringLiteral("data")].toObject();
        const int org = person[QStringLiteral("org_id")].toInt();
        // An org_id of 0 marks a person without a company, who has no exhibitor page to open.
        if (org == 0)
            continue;
        SCOPED_TRACE(id);
        // Looks the exhibitor up by company: p.id1 is the exhibitor's id and is 0 here, p.id2 is
        // the company's. The two ids are distinct, so the exhibitor's own id is taken from the
        // reply for the second loop.
        const QJsonObject reply = call("getExhibitor", {{QStringLiteral("p.id1"), QStringLiteral("0")}, {QStringLiteral("p.id2"), QString::number(org)}});
        ASSERT_EQ(replyCode(reply), 0);
        const QJsonObject exhibitor = reply[QStringLiteral("data")].toObject();
        EXPECT_EQ(exhibitor[QStringLiteral("name")], person[QStringLiteral("org")]);
        exhibitors.insert(exhibitor[QStringLiteral("id")].toInt());
    }
    EXPECT_GE(exhibitors.size(), 4);
    // Each staff list holds the people of the exhibitor's company, as their profiles say.
    for (const int exhibitorId : exhibitors) {
        SCOPED_TRACE(exhibitorId);
        const QString name = call("getExhibitor", {{QStringLiteral("p.id1"), QString::number(exhibitorId)}, {QStringLiteral("p.id2"), QStringLiteral("0")}})
                                 [QStringLiteral("data")][QStringLiteral("name")].toString();
        // The staff list is asked for by exhibitor id, with p.id2 left at 0. An empty list fails
        // at once, since the member loop would otherwise have nothing to compare.
        const QJsonArray staff = call("getListEeUser", {{QStringLiteral("p.id1"), QString::number(exhibitorId)}, {QStringLiteral("p.id2"), QStringLiteral("0")}})
                                     [QStringLiteral("data")].toArray();
        ASSERT_FALSE(staff.isEmpty());
        for (const QJsonValue &member : staff) {
            const QJsonObject person = profile(member[QStringLiteral("user_id")].toInt())[QStringLiteral("data")].toObject();
            EXPECT_EQ(member[QStringLiteral("name")], person[QStringLiteral("name")]);
            // The staff list calls duty what the profile calls title; both must hold the same
            // text.
            EXPECT_EQ(member[QStringLiteral("duty")], person[QStringLiteral("title")]);
            EXPECT_EQ(person[QStringLiteral("org")].toString(), name);
        }
    }
    // Opened from a person's card (no exhibitor entry), the list is that person's company's.
    const QJsonArray colleagues = call("getListEeUser", {{QStringLiteral("p.id1"), QStringLiteral("0")}, {QStringLiteral("p.id2"), QStringLiteral("1024")}})
                                      [QStringLiteral("data")].toArray();
    ASSERT_EQ(colleagues.size(), 1);
    EXPECT_EQ(colleagues[0][QStringLiteral("duty")].toString(), QStringLiteral("市场经理"));
}

TEST_F(SampleBackendPeopleTest, FollowAndUnfollowChangeTheListsButNotForOneself)
{
    // Sends one follow request and returns its code; opt "1" follows and "0" unfollows.
    auto follow = [&](int id, const char *opt) {
        return replyCode(call("followUser", {{QStringLiteral("p.id"), QString::number(id)}, {QStringLiteral("p.opt"), QLatin1String(opt)}}));
    };
    EXPECT_EQ(follow(2010, "1"), 0);
    EXPECT_EQ(profile(2010)[QStringLiteral("data")][QStringLiteral("follow")].toInt(), 1);
    // The total starts at seven, rises to 8 with 2010 and falls back to 7 once 2001, who was
    // followed from the start, is dropped. The steps build on each other, so their order matters.
    EXPECT_EQ(call("searchFollow", page(QString(), 1))[QStringLiteral("data")][QStringLiteral("total")].toInt(), 8);
    EXPECT_EQ(follow(2001, "0"), 0);
    EXPECT_EQ(call("searchFollow", page(QString(), 1))[QStringLiteral("data")][QStringLiteral("total")].toInt(), 7);
    EXPECT_NE(follow(1024, "1"), 0);
}

TEST_F(SampleBackendPeopleTest, OwnCardsAreAddedChangedDeletedAndSentOnlyByTheirOwner)
{
    // Asks the back end anew at each use, so every count reflects the changes made up to that
    // point.
    auto list = [&] { return call("getListUserCard", {})[QStringLiteral("data")].toArray(); };
    ASSERT_EQ(list().size(), 2);
    HttpParams card{{QStringLiteral("p.userCard.name"), QStringLiteral("张三")}, {QStringLiteral("p.userCard.title"), QStringLiteral("顾问")}};
    const QJsonObject added = call("addUserCard", card);
    ASSERT_EQ(replyCode(added), 0);
    // The back end assigns the id, and the update, send and delete steps below all depend on it.
    const int id = added[QStringLiteral("data")][QStringLiteral("id")].toInt();
    ASSERT_EQ(list().size(), 3);

    // The form used for adding is reused for the change: it keeps the name, gains the id that
    // selects the card and takes a new title.
    card.insert(QStringLiteral("p.userCard.id"), QString::number(id));
    card.insert(QStringLiteral("p.userCard.title"), QStringLiteral("总监"));
    EXPECT_EQ(replyCode(call("updateUserCard", card)), 0);
    // Relies on the list placing the newly added card last.
    EXPECT_EQ(list().last()[QStringLiteral("title")].toString(), QStringLiteral("总监"));

    // Here p.id is the card and p.int1 the person receiving it. The pending entry for 2003 then
    // carries the sender's user id, 1024, rather than the card's id.
    EXPECT_EQ(replyCode(call("sendContacts", {{QStringLiteral("p.id"), QString::number(id)}, {QStringLiteral("p.int1"), QStringLiteral("2003")}})), 0);
    const QJsonArray pending = sampleContactsPending(backend, 2003);
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending.first()[QStringLiteral("user_id")].toInt(), 1024);

    EXPECT_EQ(replyCode(call("delUserCard", {{QStringLiteral("p.id"), QString::number(id)}})), 0);
    EXPECT_EQ(list().size(), 2);

    // Another user's card can be neither changed, deleted nor sent.
    SecureStore::shared().setValue(QStringLiteral("Cookie"), backend.openSession(1025));
    const QString own = QStringLiteral("8001");
    EXPECT_NE(replyCode(call("delUserCard", {{QStringLiteral("p.id"), own}})), 0);
    EXPECT_NE(replyCode(call("updateUserCard", {{QStringLiteral("p.userCard.id"), own}})), 0);
    EXPECT_NE(replyCode(call("sendContacts", {{QStringLiteral("p.id"), own}, {QStringLiteral("p.int1"), QStringLiteral("2003")}})), 0);
}

TEST_F(SampleBackendPeopleTest, ExchangeWithSomeoneWhoAskedFirstFilesBothCards)
{
    // 1025 asks 1024 first; 1024's request then completes the exchange.
    SecureStore::shared().setValue(QStringLiteral("Cookie"), backend.openSession(1025));
    // This reply is not examined; the pending entry checked next proves that the request reached
    // 1024.
    call("addContacts", {{QStringLiteral("p.id"), QStringLiteral("1024")}, {QStringLiteral("p.option"), 1}, {QStringLiteral("p.str1"), QString()}});
    ASSERT_EQ(sampleContactsPending(backend, 1024).size(), 1);
    // The session must change back before the second request, or 1025 would be asking for its own
    // card.
    SecureStore::shared().setValue(QStringLiteral("Cookie"), backend.openSession(1024));
    const QJsonObject reply = call("addContacts", {{QStringLiteral("p.id"), QStringLiteral("1025")}, {QStringLiteral("p.option"), 1}, {QStringLiteral("p.str1"), QString()}});
    ASSERT_EQ(replyCode(reply), 0);
    // The answer already holds the other side's contact, and the waiting request is used up. The
    // profile read afterwards, still as 1024, shows that the contact was also stored.
    EXPECT_EQ(reply[QStringLiteral("data")][QStringLiteral("user_id")].toInt(), 1025);
    EXPECT_TRUE(sampleContactsPending(backend, 1024).isEmpty());
    EXPECT_EQ(profile(1025)[QStringLiteral("data")][QStringLiteral("contacts")][QStringLiteral("user_id")].toInt(), 1025);
}

} // namespace

// The reply is compared by position, so it must keep the order of the ids asked for. This test
// stands after the unnamed namespace closes, but the fixture class remains visible throughout the
// file.
TEST_F(SampleBackendPeopleTest, UsersByIdsNameEveryKnownPersonAsTheirProfileDoes)
{
    // Accounts and sample people alike, each once, under the name and picture of their profile;
    // ids nobody has are left out.
    QJsonArray asked;
    const QList<qint64> known = sampleUserIds(backend);
    for (const qint64 id : known)
        asked << QString::number(id);
    // Adds a repeated id, an unknown one, a text that is no number and a zero. The request then
    // has four entries more than known, while the reply must have exactly as many as known.
    asked << QStringLiteral("2006") << 99999 << QStringLiteral("x") << 0;
    const QJsonObject reply =
        call("getListUserByIds", {{QStringLiteral("p.str1"), QString::fromUtf8(QJsonDocument(asked).toJson())}});
    ASSERT_EQ(replyCode(reply), 0);
    const QJsonArray users = reply[QStringLiteral("data")].toArray();
    // Stops here on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(users.size(), known.size());
    for (int i = 0; i < users.size(); ++i) {
        const QJsonObject user = users[i].toObject();
        SCOPED_TRACE(known[i]);
        EXPECT_EQ(user[QStringLiteral("id")].toInteger(), known[i]);
        const QJsonObject person = profile(int(known[i]))[QStringLiteral("data")].toObject();
        EXPECT_EQ(user[QStringLiteral("name")], person[QStringLiteral("name")]);
        EXPECT_EQ(user[QStringLiteral("avatar")], person[QStringLiteral("avatar")]);
    }
    // The position of 2006 in known is also its position in the reply, as the loop has just
    // confirmed.
    EXPECT_EQ(users[int(known.indexOf(2006))][QStringLiteral("name")].toString(), QStringLiteral("吴十"));
    // Numbers are ids as well as texts.
    const QJsonObject byNumber = call("getListUserByIds", {{QStringLiteral("p.str1"), QStringLiteral("[2006,1025]")}});
    ASSERT_EQ(byNumber[QStringLiteral("data")].toArray().size(), 2);
    EXPECT_EQ(byNumber[QStringLiteral("data")][1][QStringLiteral("name")].toString(), QStringLiteral("李四"));
}
