/*
 * Declares the screen that joins three forum lists and serves as their common delegate. The lists,
 * the segment bar and the page view are created in viewDidLoad, and the lists then call back
 * through the overridden delegate methods.
 */
#pragma once

#include "forum/KIVForumTableViewControllerDelegate.h"
#include "platform/widgets/ViewController.h"

class KIVForumTableViewController;
class ScrollPageView;
class SegmentView;

// "我的": the user's posts, the replies to them and the user's own replies on three pages
// under a segment bar; opens whatever the lists report and the composer.
class KIVMyForumsViewController : public ViewController, public KIVForumTableViewControllerDelegate
{
public:
    explicit KIVMyForumsViewController(QWidget *parent = nullptr);

    // Null until the view has loaded, like the other view accessors here.
    KIVForumTableViewController *vc1() const { return m_vc1; }
    KIVForumTableViewController *vc2() const { return m_vc2; }
    KIVForumTableViewController *vc3() const { return m_vc3; }
    SegmentView *pageSegment() const { return m_pageSegment; }
    ScrollPageView *pageView() const { return m_pageView; }

    void rightBBiClicked();

    // Scrolling a list changes nothing on this screen, so the implementation is empty.
    void tableViewScrollViewDidScroll(TableView *scrollView) override;
    void tableViewSelected(const Forum4List &forum) override;
    void pushToDetailViewController(const ForumReplyDetail &reply) override;
    void presentWriteCommentsViewController(const ForumReplyDetail &reply) override;
    void pushToUserDetailWithEntireActionViewController(int userId) override;
    void deleteMyForumReply(const ForumReplyDetail &reply) override;

protected:
    void viewDidLoad() override;
    // Names the three lists as child screens, or none before viewDidLoad.
    QList<ViewController *> appearingChildren() const override;

private:
    // Shows the user's posts; m_vc2 holds the replies to them and m_vc3 the user's own replies.
    KIVForumTableViewController *m_vc1 = nullptr;
    KIVForumTableViewController *m_vc2 = nullptr;
    KIVForumTableViewController *m_vc3 = nullptr;
    QWidget *m_topBGView = nullptr;
    SegmentView *m_pageSegment = nullptr;
    ScrollPageView *m_pageView = nullptr;
};
