/*
 * Drives a PagedListLoader and a real TableView through refreshes, load-mores, refusals and lost
 * replies without any network. Each request the loader makes is stored in sent with its callbacks,
 * and a test answers it later by its index there, so a request must exist before answer(),
 * answerBody() or fail() names it. A good reply runs through the loader into applyData(), which
 * keeps the row count and returns it with the total, and from these the loader decides whether
 * another page exists. The parameterised tests run once with parsed replies and once with raw
 * bodies, while the last test uses a bare loader with neither table nor refusal handler.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <optional>
#include <vector>

#include "core/model/ReplyBody.h"
#include "core/net/HttpUtil.h"
#include "platform/Alerts.h"
#include "platform/widgets/TableView.h"
#include "ui/PagedListLoader.h"

#include <gtest/gtest.h>

namespace {
// A list whose requests wait until the test answers them, in any order. Run twice: the
// replies handed over parsed, and as their body read through the network layer's completion.
class PagedListLoaderTest : public ::testing::TestWithParam<bool>, private TableViewDataSource
{
protected:
    // One captured request. Only one of success and bodySuccess is filled, and answerBody() tells
    // by that which form of reply to give.
    struct Sent
    {
        PagedListLoader::Mode mode;
        int page;
        HttpSuccess success;
        HttpFailure failure;
        HttpBodySuccess bodySuccess;
    };

    bool byBody() const { return GetParam(); }

    // Returns the rows held so far, not the size of this page, next to the total. Pages of 5, 5
    // and 2 rows give 5, 10 and 12, and with a total of 12 the third ends the list.
    PagedListLoader::Loaded applyData(PagedListLoader::Mode mode, const QJsonObject &data)
    {
        const qint64 count = data.value(QStringLiteral("list")).toArray().size();
        rows = mode == PagedListLoader::Refresh ? count : rows + count;
        ++applied;
        return PagedListLoader::Loaded{rows, data.value(QStringLiteral("total")).toInteger()};
    }

    void SetUp() override
    {
        if (byBody()) {
            // The "records" of the body are its "data" object.
            auto readData = [](const QByteArray &body) -> std::optional<ReplyRecords<QJsonObject>> {
                const std::optional<QJsonObject> reply = readReplyBody(body);
                // A body that cannot be read gives no records at all, which is how the loader
                // learns that the request failed.
                if (!reply)
                    return std::nullopt;
                return ReplyRecords<QJsonObject>{replyEnvelope(*reply), reply->value(QStringLiteral("data")).toObject()};
            };
            loader = std::make_unique<PagedListLoader>(
                [this](PagedListLoader::Mode mode, int page, HttpBodySuccess success, HttpFailure failure) {
                    // The empty braces leave success unset, since this form of request is answered
                    // through bodySuccess alone.
                    sent.push_back({mode, page, {}, std::move(failure), std::move(success)});
                },
                PagedListLoader::reading(readData, [this](PagedListLoader::Mode mode, QJsonObject &data) {
                    return applyData(mode, data);
                }));
        } else {
            loader = std::make_unique<PagedListLoader>(
                [this](PagedListLoader::Mode mode, int page, HttpSuccess success, HttpFailure failure) {
                    sent.push_back({mode, page, std::move(success), std::move(failure), {}});
                },
                [this](PagedListLoader::Mode mode, const QJsonObject &reply) {
                    return applyData(mode, reply.value(QStringLiteral("data")).toObject());
                });
        }
        // With this handler set, a refusal is recorded here. A loader without one shows an alert
        // instead, as the last test checks.
        loader->setRefused([this](int code, const QString &desc) { refused.push_back({code, desc}); });
        table.setDataSource(this);
        table.addRefreshHeader([this] { loader->refresh(); });
        table.addLoadMoreFooter([this] { loader->loadMore(); });
        loader->setTableView(&table);
    }

    // Builds a reply with count rows and the total it claims, which need not agree. A code other
    // than 0 makes it a refusal with a "desc", yet the rows stay in it.
    static QJsonObject page(int count, int total, int code = 0)
    {
        QJsonArray list;
        for (int i = 0; i < count; ++i)
            list.append(QJsonObject{{QStringLiteral("id"), i}});
        return QJsonObject{{QStringLiteral("code"), code},
                           {QStringLiteral("desc"), code ? QStringLiteral("服务器繁忙") : QString()},
                           {QStringLiteral("data"), QJsonObject{{QStringLiteral("total"), total}, {QStringLiteral("list"), list}}}};
    }

    void answer(size_t index, const QJsonObject &reply)
    {
        // Both forms start from the same bytes, so the two runs differ only in who parses them.
        answerBody(index, QJsonDocument(reply).toJson(QJsonDocument::Compact));
    }
    void answerBody(size_t index, const QByteArray &body)
    {
        const Sent &request = sent.at(index);
        if (!request.bodySuccess.read) {
            // An unreadable body becomes an empty object here, so this path cannot show a parse
            // failure. The test for such bodies therefore skips it.
            request.success(nullptr, readReplyBody(body).value_or(QJsonObject()));
            return;
        }
        // The operation lives on the stack, just for the length of this call.
        HttpOperation operation(QStringLiteral("list"));
        HttpUtil::completeWithBody(&operation, QStringLiteral("app/list"), body, false, request.bodySuccess,
                                   request.failure);
    }
    void fail(size_t index) { sent.at(index).failure(nullptr, HttpError{}); }

    // A pull that the table's header runs (the table is off screen, so the test runs it).
    void pull()
    {
        table.beginRefreshing();
        loader->refresh();
    }

    // The table supplies only the header and footer states. The rows are counted in the field
    // rows, so no cell is needed.
    int numberOfRows(TableView *, int) override { return 0; }
    TableViewCell *cellForRow(TableView *, const IndexPath &) override { return nullptr; }

    TableView table;
    std::unique_ptr<PagedListLoader> loader;
    std::vector<Sent> sent;
    qint64 rows = 0;
    int applied = 0;
    std::vector<std::pair<int, QString>> refused;
};
} // namespace

TEST_P(PagedListLoaderTest, PagesFollowRepliesAndStopAtTheTotal)
{
    // A total of 12 in pages of 5 takes three requests: pages 1 and 2 bring 10 rows, and page 3
    // brings the last 2.
    pull();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].page, 1);
    answer(0, page(5, 12));
    EXPECT_FALSE(table.isRefreshing());
    EXPECT_EQ(loader->pageIndex(), 1);

    table.beginLoadingMore();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].mode, PagedListLoader::LoadMore);
    EXPECT_EQ(sent[1].page, 2);
    answer(1, page(5, 12));
    table.beginLoadingMore();
    EXPECT_EQ(sent[2].page, 3);
    answer(2, page(2, 12));
    EXPECT_EQ(rows, 12);
    EXPECT_TRUE(loader->isComplete());
    EXPECT_EQ(table.loadMoreState(), TableView::LoadMoreState::NoMoreData);

    // Calls the loader directly, not through the footer, so the loader's own check must stop the
    // request.
    loader->loadMore();
    EXPECT_EQ(sent.size(), 3u) << "nothing is asked past the total";

    pull();
    EXPECT_EQ(sent.back().page, 1) << "a refresh after paging starts again at page 1";
    // The footer is usable again as soon as the refresh starts. Its reply is still outstanding
    // here.
    EXPECT_EQ(table.loadMoreState(), TableView::LoadMoreState::Idle);
}

TEST_P(PagedListLoaderTest, ARefusalOrFailedConnectionKeepsRowsAndPageAndEndsTheControl)
{
    struct Case
    {
        const char *name;
        bool loadMore;
        bool connectionFails;
    };
    for (const Case c : {Case{"refused refresh", false, false}, Case{"failed refresh", false, true},
                         Case{"refused load-more", true, false}, Case{"failed load-more", true, true}}) {
        SCOPED_TRACE(c.name);
        sent.clear();
        refused.clear();
        // Gives each case a new loader that starts without a page. The table and the applied count
        // carry over, so the count is compared with appliedBefore and not with a fixed number.
        SetUp();
        pull();
        answer(0, page(5, 20));
        const int appliedBefore = applied;
        if (c.loadMore)
            table.beginLoadingMore();
        else
            pull();
        ASSERT_EQ(sent.size(), 2u);
        // The refusal carries five rows beside its code 3, so a loader that ignored the code would
        // change applied and be caught.
        if (c.connectionFails)
            fail(1);
        else
            answer(1, page(5, 20, 3));
        EXPECT_EQ(applied, appliedBefore) << "the rows are left as they were";
        EXPECT_EQ(loader->pageIndex(), 1);
        EXPECT_FALSE(table.isRefreshing());
        EXPECT_FALSE(table.isLoadingMore());
        // A lost connection is no refusal: the handler hears only of replies that arrived with an
        // error code.
        EXPECT_EQ(refused.size(), c.connectionFails ? 0u : 1u);
        if (!c.connectionFails) {
            EXPECT_EQ(refused.back().second, QStringLiteral("服务器繁忙"));
        }

        // Page 1 is still the last one received, after a failed refresh as well as a failed
        // load-more, so page 2 is next.
        table.beginLoadingMore();
        EXPECT_EQ(sent.back().page, 2) << "the page after the last one received is asked again";
    }
}

TEST_P(PagedListLoaderTest, RepliesOvertakenByANewerRequestAreDropped)
{
    pull();
    answer(0, page(5, 20));
    table.beginLoadingMore(); // page 2 out
    pull();                   // a refresh overtakes it
    EXPECT_FALSE(table.isLoadingMore()) << "the overtaken footer stops at once";
    pull();                   // and a second refresh the first
    // By index: 0 is the answered refresh, 1 the load-more for page 2, 2 the first overtaking
    // refresh and 3 the newest one.
    ASSERT_EQ(sent.size(), 4u);

    // Applied by mistake, these would leave 10 or 3 rows. The header must also keep spinning,
    // because request 3 is still out.
    answer(1, page(5, 20));
    answer(2, page(3, 3));
    EXPECT_EQ(applied, 1) << "late replies of older requests change nothing";
    EXPECT_TRUE(table.isRefreshing());
    answer(3, page(4, 20));
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(rows, 4);
    EXPECT_FALSE(table.isRefreshing());

    pull();
    // The footer starts and must be ended at once. With no request sent, no reply would ever come
    // to stop it.
    table.beginLoadingMore();
    EXPECT_EQ(sent.size(), 5u) << "no load-more while a refresh is out";
    EXPECT_FALSE(table.isLoadingMore());
}

TEST_P(PagedListLoaderTest, AListWithoutTotalOrAnEmptyPageIsComplete)
{
    // Lists that come in one reply name no total: the footer then asks nothing.
    auto single = std::make_unique<PagedListLoader>(
        [this](PagedListLoader::Mode mode, int page, HttpSuccess success, HttpFailure failure) {
            // This loader takes parsed replies in both runs. That works because answerBody() looks
            // at the stored request, not at the test parameter.
            sent.push_back({mode, page, std::move(success), std::move(failure), {}});
        },
        [](PagedListLoader::Mode, const QJsonObject &) { return PagedListLoader::Loaded{3, std::nullopt}; });
    // No table is attached to this loader, so it must also manage without controls to end.
    single->refresh();
    answer(0, page(3, 0));
    single->loadMore();
    EXPECT_EQ(sent.size(), 1u);

    // A back end that names more rows than it gives cannot keep the footer asking forever.
    sent.clear();
    pull();
    answer(0, page(5, 50));
    table.beginLoadingMore();
    // Only 5 of the claimed 50 rows have come, but the empty page alone must mark the list
    // complete.
    answer(1, page(0, 50));
    EXPECT_TRUE(loader->isComplete());
    table.beginLoadingMore();
    EXPECT_EQ(sent.size(), 2u);
}

TEST_P(PagedListLoaderTest, RepliesAfterTheListIsGoneAreIgnored)
{
    pull();
    // The callbacks in sent outlive the loader, as those of a slow request do when its screen
    // closes.
    loader.reset();
    answer(0, page(5, 5)); // must not reach the deleted loader
    EXPECT_EQ(applied, 0);
}

// A body that is no reply fails the request: the rows and page stay, the control ends and the
// network-error alert shows once.
TEST_P(PagedListLoaderTest, ABodyThatIsNoReplyFailsAndKeepsTheRows)
{
    if (!byBody())
        GTEST_SKIP() << "a parsed reply is one already";
    auto alerts = std::make_shared<RecordingAlertPresenter>();
    Alerts::install(alerts);
    pull();
    answer(0, page(5, 20));
    table.beginLoadingMore();
    // The JSON breaks off inside the list although it starts with code 0 and a total, so nothing
    // from its readable beginning may be used.
    answerBody(1, R"({"code":0,"data":{"total":20,"list":[{"id":1},)");
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(loader->pageIndex(), 1);
    EXPECT_FALSE(table.isLoadingMore());
    EXPECT_TRUE(refused.empty());
    // Comparing the whole list proves both the text and that it was shown a single time.
    EXPECT_EQ(alerts->messages(), QStringList{HttpUtil::networkErrorText()});
    table.beginLoadingMore();
    EXPECT_EQ(sent.back().page, 2);
}

INSTANTIATE_TEST_SUITE_P(Paths, PagedListLoaderTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Body" : "Tree"; });

// A list that names no handler of its own shows the business-error alert with the reply's
// "desc", once, and keeps its page.
TEST(PagedListLoaderDefaults, ARefusalShowsTheBusinessErrorAlert)
{
    auto alerts = std::make_shared<RecordingAlertPresenter>();
    Alerts::install(alerts);
    std::vector<HttpSuccess> answers;
    PagedListLoader loader([&](PagedListLoader::Mode, int, HttpSuccess success, HttpFailure) { answers.push_back(success); },
                           [](PagedListLoader::Mode, const QJsonObject &) { return PagedListLoader::Loaded{0, 0}; });
    loader.refresh();
    ASSERT_EQ(answers.size(), 1u);
    answers.front()(nullptr, QJsonObject{{QStringLiteral("code"), 1}, {QStringLiteral("desc"), QStringLiteral("服务器繁忙")}});
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("服务器繁忙")});
    // The index stays 0 until a first page has been accepted.
    EXPECT_EQ(loader.pageIndex(), 0);
    // The presenter is shared by the whole process, so a fresh recorder replaces the one that
    // holds this test's message.
    Alerts::install(std::make_shared<RecordingAlertPresenter>());
}
