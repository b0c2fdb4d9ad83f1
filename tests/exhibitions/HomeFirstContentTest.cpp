// The home says when its first content is on screen: once each of its three lists has
// answered (rows, a refusal or a failure) and the rows have been painted. Work held until then
// (the hidden tabs' faces) must still come when a list fails.
#include "ExhibitionHomeTestSupport.h"

#include <QEvent>
#include <QJsonArray>

#include "exhibitions/ExhibitionStyle.h"
#include "exhibitions/KIVExhTableViewController.h"

namespace {

// Notes, at every paint, whether the list on screen had its answer by then.
class PaintWatch : public QObject
{
public:
    std::function<bool()> onScreenAnswered;
    bool onScreenAnsweredAtLastPaint = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            onScreenAnsweredAtLastPaint = onScreenAnswered();
        return QObject::eventFilter(watched, event);
    }
};

struct FirstContentCase
{
    const char *name;
    int brokenStatus;    // the list whose first page goes wrong (0: none)
    int httpStatus;      // how: an HTTP error, or a refusal in the reply (code 1)
    int listsWithRows;
};

BackendReply pageOrFault(const BackendRequest &request, const FirstContentCase &c)
{
    const int status = QJsonDocument::fromJson(request.field(QStringLiteral("p.q.k")).toUtf8())
                           .object()
                           .value(QStringLiteral("status"))
                           .toInt();
    if (status == c.brokenStatus) {
        BackendReply reply = BackendReply::error(1, QStringLiteral("查询失败"));
        reply.httpStatus = c.httpStatus;
        return reply;
    }
    const QJsonObject row{{QStringLiteral("id"), 100 + status}, {QStringLiteral("status"), status}};
    return BackendReply::ok(QJsonObject{{QStringLiteral("total"), 1}, {QStringLiteral("list"), QJsonArray{row}}});
}

} // namespace

TEST_F(ExhibitionHomeTest, FirstContentIsShownAfterEveryListAnsweredAndTheRowsWerePainted)
{
    const FirstContentCase cases[] = {
        {"every list has rows", 0, 200, 3},
        {"the coming list fails", ExhibitionStatus::kComing, 500, 2},
        {"the running list on screen fails", ExhibitionStatus::kRunning, 500, 2},
        {"the ended list is refused", ExhibitionStatus::kEnded, 200, 2},
    };
    for (const FirstContentCase &c : cases) {
        SCOPED_TRACE(c.name);
        backend.registerAction(QStringLiteral("/app/searchExhibition"), false,
                               [c](SampleBackend &, const BackendRequest &request) { return pageOrFault(request, c); });
        PaintWatch watch;
        watch.onScreenAnswered = [this] { return home->vc1() && home->vc1()->hasFirstAnswer(); };
        window = std::make_unique<PhoneWindow>();
        home = new KIVExhibitionFirstViewController;
        nav = new NavigationController(home);
        window->setRootViewController(nav);

        int shown = 0;
        bool answeredWhenShown = false;
        bool paintedWhenShown = false;
        home->whenFirstContentShown([&] {
            ++shown;
            answeredWhenShown = home->vc1()->hasFirstAnswer() && home->vc2()->hasFirstAnswer() && home->vc3()->hasFirstAnswer();
            paintedWhenShown = watch.onScreenAnsweredAtLastPaint;
        });
        EXPECT_FALSE(home->firstContentShown());
        qApp->installEventFilter(&watch);
        window->show();
        ASSERT_TRUE(waitUntil([&] { return shown > 0; }));
        qApp->removeEventFilter(&watch);

        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(answeredWhenShown);
        // The list on screen was painted with its answer before.
        EXPECT_TRUE(paintedWhenShown);
        int listsWithRows = 0;
        for (KIVExhTableViewController *list : {home->vc1(), home->vc2(), home->vc3()})
            listsWithRows += !list->dataArray().isEmpty();
        EXPECT_EQ(listsWithRows, c.listsWithRows);
        // Asked again afterwards: told at once, and once.
        int late = 0;
        home->whenFirstContentShown([&] { ++late; });
        EXPECT_EQ(late, 1);
        // A later refresh tells no one again.
        home->vc1()->tableView()->beginRefreshing();
        ASSERT_TRUE(waitUntil([&] { return listsIdle(); }));
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(late, 1);
        window.reset();
    }
}
