/*
 * Hosts three forum lists as pages under a segment bar and acts as the delegate of all three.
 * viewDidLoad creates the lists, gives each its flag and then loads their views, and the segment
 * bar switches the page view between them. The lists report taps and actions through the delegate
 * methods, which open other screens by name through ScreenRegistry or, for a deletion, send the
 * request from here. The order of flags, pages and titles has to stay the same throughout.
 */
#include "forum/KIVMyForumsViewController.h"

#include <QDebug>
#include <QPointer>

#include "core/model/ForumRecords.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/LoginUser.h"
#include "core/net/ReplyEnvelope.h"
#include "forum/ForumForms.h"
#include "forum/ForumScreenParts.h"
#include "forum/ForumStyle.h"
#include "forum/KIVForumTableViewController.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "ui/SegmentView.h"

namespace {
const QColor kHighlight{254, 88, 43};
const QColor kSegmentTitle{147, 147, 147};
} // namespace

KIVMyForumsViewController::KIVMyForumsViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVMyForumsViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    ForumStyle::setUpScreen(this, QStringLiteral("我的"), Qt::white);
    ForumScreenParts::addComposeButton(this);

    QList<KIVForumTableViewController *> lists;
    // The flag tells the shared list class which content to show: 0 for the user's posts, 1 for
    // replies to the user, 2 for the user's own replies. Delegate and flag are set before the
    // views load below, because loading a view already sends its request.
    for (int flag = 0; flag < 3; ++flag) {
        auto *list = new KIVForumTableViewController;
        list->setDelegate(this);
        list->setOperationFlag(flag);
        lists << list;
    }
    m_vc1 = lists.at(0);
    m_vc2 = lists.at(1);
    m_vc3 = lists.at(2);

    m_topBGView = new QWidget(this);
    m_topBGView->setGeometry(0, 0, W, 44);
    ForumStyle::setBackground(m_topBGView, Qt::white);
    m_pageView = new ScrollPageView(this);
    // Begins directly under the 44 high segment bar.
    m_pageView->setGeometry(0, 44, W, H - 108);
    m_pageSegment = new SegmentView(m_topBGView);
    m_pageSegment->setGeometry(0, 0, W, 44);

    // Each list asks for its first page as its view is built: the three go out together.
    for (KIVForumTableViewController *list : lists)
        list->loadViewIfNeeded();
    // The pages follow flags 0, 1 and 2, and the titles below use the same order. Swapping only
    // one of them would put a list under the wrong title.
    m_pageView->setPages({m_vc1, m_vc2, m_vc3});
    m_pageView->setSegment(m_pageSegment);
    m_pageSegment->setTitles({QStringLiteral("我发布的"), QStringLiteral("回复我的"), QStringLiteral("我回复的")});
    m_pageSegment->setHighlightColor(kHighlight);
    m_pageSegment->setTitleColor(kSegmentTitle);
    // The segment's callback can outlive a plain pointer to this screen, so it checks a guarded
    // one before changing the page.
    QPointer<KIVMyForumsViewController> self(this);
    m_pageSegment->setSegmentChanged([self](qint64 index) {
        if (self)
            self->m_pageView->setCurrentPage(index);
    });
    m_pageSegment->show();
    m_pageView->show();
    m_topBGView->show();
    m_topBGView->raise();
}

// The lists do not exist before viewDidLoad. They are assigned together there, so testing the
// first one covers all three.
QList<ViewController *> KIVMyForumsViewController::appearingChildren() const
{
    if (!m_vc1)
        return {};
    return {m_vc1, m_vc2, m_vc3};
}

void KIVMyForumsViewController::rightBBiClicked()
{
    ForumScreenParts::presentComposer(this);
}

void KIVMyForumsViewController::tableViewScrollViewDidScroll(TableView *)
{
}

void KIVMyForumsViewController::tableViewSelected(const Forum4List &forum)
{
    ScreenRegistry::push(this, QStringLiteral("KIVBBSDetailViewController"),
                         {{QStringLiteral("forumId"), forum.lId}, {QStringLiteral("operationFlag"), 0}});
}

// Opens the post that the reply belongs to, hence forum_id: the reply's lId identifies the reply
// itself, as the delete request shows.
void KIVMyForumsViewController::pushToDetailViewController(const ForumReplyDetail &reply)
{
    ScreenRegistry::push(this, QStringLiteral("KIVBBSDetailViewController"),
                         {{QStringLiteral("forumId"), reply.forum_id}, {QStringLiteral("operationFlag"), 0}});
}

// The new comment answers a reply, so it carries three ids: the post, the author of the reply and
// the reply itself. The writer gets its own navigation controller because it is presented and not
// pushed onto this screen's stack.
void KIVMyForumsViewController::presentWriteCommentsViewController(const ForumReplyDetail &reply)
{
    ViewController *writer = ScreenRegistry::make(QStringLiteral("KIVBBSWriteCommentsViewController"),
                                                  {{QStringLiteral("forumId"), reply.forum_id},
                                                   {QStringLiteral("toUserId"), reply.creator_id},
                                                   {QStringLiteral("operationFlag"), 1},
                                                   {QStringLiteral("commentsId"), reply.lId}});
    presentViewController(new NavigationController(writer), true);
}

// Id 0 opens nothing. The logged-in user's own id leads to their relations screen, and other ids
// lead to the user detail screen.
void KIVMyForumsViewController::pushToUserDetailWithEntireActionViewController(int userId)
{
    if (userId == 0)
        return;
    if (LoginUser::isLoginUser(userId)) {
        ScreenRegistry::push(this, QStringLiteral("KIVMyRelationsViewController"));
        return;
    }
    ScreenRegistry::push(this, QStringLiteral("KIVUserDetailWithEntireActionViewController"),
                         {{QStringLiteral("operationFlag"), 0}, {QStringLiteral("userId"), userId}});
}

// Unlike a post deleted from the user's post list, the reply stays visible until the server
// confirms: only a success code reaches the reload.
void KIVMyForumsViewController::deleteMyForumReply(const ForumReplyDetail &reply)
{
    QPointer<KIVMyForumsViewController> self(this);
    HttpUtil::sharedManager().delForumReply(
        ForumForms::byId(reply.lId),
        [self](HttpOperation *, const QJsonObject &response) {
            qDebug() << "delForumReply response =" << response;
            const int code = replyCode(response);
            if (code != kReplyCodeSuccess) {
                KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(response));
                return;
            }
            // The user may have left the screen before the answer came. Only the third list is
            // reloaded, as it holds the user's own replies.
            if (self)
                self->m_vc3->reloadData();
        },
        [](HttpOperation *, const HttpError &error) { qDebug() << "Error:" << error.message; });
}
