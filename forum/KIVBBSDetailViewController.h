#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

#include "core/model/ForumRecords.h"
#include "core/util/Clock.h"
#include "forum/ForumLikeState.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"
#include "ui/PagedListLoader.h"

class ImageView;
class KIVImageAndTitleView;
class PhotoBroswerVC;
class ProgressHud;
class QPushButton;

// A post ("详情"): the post row with its pictures and its view, reply and like counters,
// then its replies twenty a page. Both load afresh each time the screen is shown. The
// author gets a menu to delete or edit the post; a reply of the user's own can be deleted,
// anyone else's answered in the reply writer.
class KIVBBSDetailViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    explicit KIVBBSDetailViewController(QWidget *parent = nullptr);
    ~KIVBBSDetailViewController() override;

    int forumId() const { return m_forumId; }
    void setForumId(int id) { m_forumId = id; }
    int isHideUserBtn() const { return m_isHideUserBtn; }
    void setIsHideUserBtn(int hide) { m_isHideUserBtn = hide; }
    int operationFlag() const { return m_operationFlag; }
    void setOperationFlag(int flag) { m_operationFlag = flag; }
    // Where "now" comes from for the replies' relative times.
    void setClock(const Clock *clock) { m_clock = clock; }

    TableView *tableView() const { return m_tableView; }
    const std::optional<ForumDetail> &forumDetail() const { return m_forumDetail; }
    const ForumLikeState &likeState() const { return m_like; }
    const QStringList &carouselPicsArray() const { return m_carouselPicsArray; }
    const QList<ForumReplyDetail> &dataArray() const { return m_dataArray; }
    const PagedListLoader *replyLoader() const { return m_replyLoader.get(); }
    bool isCovered() const;
    bool hasAuthorMenu() const;

    // The views of the post row as last built (null before it is built).
    KIVImageAndTitleView *lookBtnView() const;
    KIVImageAndTitleView *replyBtnView() const;
    KIVImageAndTitleView *likeBtnView() const;
    QPushButton *authorButton() const;
    QList<ImageView *> thumbnails() const;
    PhotoBroswerVC *photoBrowser() const;

    void netRequestGetForumDetail();
    void netRequestGetForumReplyDetail(PagedListLoader::Mode mode);
    void loadMoreData();
    void likeBtnClicked();
    void replyBtnClicked();
    void rightBBiClicked();
    void userBtnClicked();
    void showAvatar(int index);
    void nameBtnClicked(int row);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handleDetail(const QJsonObject &reply);
    void endLoading();
    void showLike();
    void deleteForum();
    void editForum();
    void deleteReply(int replyId);
    void openWriter(int operationFlag, int toUserId, int commentsId);
    int loadedForumId() const;

    int numberOfSections(TableView *) override { return 2; }
    int numberOfRows(TableView *, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override;
    double heightForHeader(TableView *, int) override { return 0.00001; }
    double heightForFooter(TableView *, int) override { return 0.00001; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;
    TableViewCell *postCell(TableView *table);
    TableViewCell *replyCell(TableView *table, int row);

    int m_forumId = 0;
    int m_isHideUserBtn = 0;
    int m_operationFlag = 0;
    const Clock *m_clock = nullptr;
    std::optional<ForumDetail> m_forumDetail;
    ForumLikeState m_like;
    QStringList m_carouselPicsArray;
    QList<ForumReplyDetail> m_dataArray;
    std::unique_ptr<PagedListLoader> m_replyLoader;
    int m_detailRequest = 0;
    bool m_deleting = false;

    TableView *m_tableView = nullptr;
    QWidget *m_whiteView = nullptr;
    QPointer<ProgressHud> m_hud;
    QPointer<KIVImageAndTitleView> m_lookBtnView;
    QPointer<KIVImageAndTitleView> m_replyBtnView;
    QPointer<KIVImageAndTitleView> m_likeBtnView;
    QPointer<QPushButton> m_authorButton;
    QList<QPointer<ImageView>> m_thumbnails;
    QPointer<PhotoBroswerVC> m_photoBrowser;
};
