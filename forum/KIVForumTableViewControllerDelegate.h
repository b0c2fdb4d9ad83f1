#pragma once

struct Forum4List;
struct ForumReplyDetail;
class TableView;

// What the own forum lists report; the hub that holds them opens the screens.
class KIVForumTableViewControllerDelegate
{
public:
    virtual ~KIVForumTableViewControllerDelegate() = default;
    virtual void tableViewScrollViewDidScroll(TableView *scrollView) = 0;
    // A post row of "我发布的".
    virtual void tableViewSelected(const Forum4List &forum) = 0;
    // The subject line of a reply row, outside the owner's name.
    virtual void pushToDetailViewController(const ForumReplyDetail &reply) = 0;
    // "回复" of a row of "回复我的".
    virtual void presentWriteCommentsViewController(const ForumReplyDetail &reply) = 0;
    // A replier's name or a post owner's name.
    virtual void pushToUserDetailWithEntireActionViewController(int userId) = 0;
    virtual void deleteMyForumReply(const ForumReplyDetail &reply) = 0;
};
