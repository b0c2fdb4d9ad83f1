/*
 * Shows one forum post as section 0 of a table and its replies as section 1. Two independent
 * requests feed it: the detail request fills m_forumDetail, m_carouselPicsArray and m_like, while
 * the paged loader fills m_dataArray, and both then reload the table. The rows are built from
 * those members, so they must be updated before reloadData(). Taps on the counters and thumbnails
 * arrive through eventFilter(), the other taps through button signals and didSelectRow(). Network
 * and sheet callbacks hold a QPointer to the screen, because they may run after it is gone.
 */
#include "forum/KIVBBSDetailViewController.h"

#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/LoginUser.h"
#include "core/net/ReplyEnvelope.h"
#include "forum/FormattedTextView.h"
#include "forum/ForumForms.h"
#include "forum/ForumPaging.h"
#include "forum/ForumPostLayout.h"
#include "forum/ForumStyle.h"
#include "forum/ForumText.h"
#include "forum/ForumTextDocuments.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ProgressHud.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/WidgetAlertPresenter.h"
#include "ui/PhotoBroswerVC.h"
#include "ui/SmallViews.h"

namespace {
// Two ids keep the reuse pools apart, since post cells and reply cells get different selection and
// background settings when created.
const QString kPostCellId = QStringLiteral("forumPostRow");
const QString kReplyCellId = QStringLiteral("forumReplyRow");
// This property both marks a widget as a thumbnail for eventFilter() and holds its index in
// m_carouselPicsArray.
const char *kThumbIndex = "forumThumbIndex";

QFont contentFont()
{
    return ForumStyle::arialFont(15);
}

int contentHeight(const QString &cont)
{
    // Measured as it is shown, so no line is ever cut off.
    return ForumTextDocuments::contentHeight(cont, contentFont(), PhoneScreen::width() - 24);
}

QFont titleFont()
{
    return ForumStyle::systemFont(16, true);
}

// Used for measuring in titleHeight() and for drawing in postCell(); the two must agree or the
// rows below the title would be misplaced.
constexpr int kTitleLines = 2;

// The title's two lines as drawn: the rows below it move down when they need more than 40 points.
int titleHeight(const QString &title)
{
    return ElidedLabel::wrappedHeight(title, titleFont(), PhoneScreen::width() - 24, kTitleLines);
}

// The width less 20 is also the width replyCell() gives the text view. Changing one without the
// other would make the text wrap differently from its measurement.
int replyTextHeight(const ForumReplyDetail &reply)
{
    return ForumTextDocuments::replyHeight(ForumText::replyText(reply.to_user, reply.cont), PhoneScreen::width() - 20);
}

// Builds a picture with a number beside it. It has no click signal of its own here: postCell()
// installs the event filter that turns a release into an action.
KIVImageAndTitleView *counter(QWidget *parent, const QRect &frame, const QString &icon, int value)
{
    auto *view = new KIVImageAndTitleView(frame, parent);
    view->opImageView()->setImage(ForumStyle::image(icon));
    view->titleLabel()->setTextFormat(Qt::PlainText);
    view->titleLabel()->setText(QString::number(value));
    view->setCursor(Qt::PointingHandCursor);
    // A child added to a parent that is already visible stays hidden until it is shown.
    view->show();
    return view;
}

QString likeIcon(bool liked)
{
    return liked ? QStringLiteral("icon_forum_liked") : QStringLiteral("icon_forum_unlike");
}
} // namespace

KIVBBSDetailViewController::KIVBBSDetailViewController(QWidget *parent)
    : ViewController(parent)
{
}

// The HUD is added to the navigation controller when there is one, so it does not go away with
// this widget's children. The QPointer is null if the HUD has already been destroyed.
KIVBBSDetailViewController::~KIVBBSDetailViewController()
{
    if (m_hud)
        m_hud->deleteLater();
}

void KIVBBSDetailViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    ForumStyle::setUpScreen(this, QStringLiteral("详情"));

    m_tableView = ForumStyle::makeTable(this, this, this);
    m_tableView->setSeparatorsHidden(true);
    // The table has to exist first, since the loader is given it. The first lambda reads m_forumId
    // when it runs, so it uses the id set at that moment.
    m_replyLoader = ForumPaging::makeLoader(
        [this] { return ForumPaging::Request{&HttpUtil::getForumReplyDetail, ForumForms::replies(m_forumId)}; },
        ForumForms::kReplyPageSize,
        [this](PagedListLoader::Mode mode, const QJsonObject &reply) -> PagedListLoader::Loaded {
            const auto page = UtilBsn::sharedUtilBsn().getForumReplyWithResponseObject(reply);
            const QList<ForumReplyDetail> rows = ForumPaging::rowsOf(page);
            // A refresh replaces the list and a further page is appended. An unreadable page
            // yields whatever rowsOf() makes of it and a total of 0.
            if (mode == PagedListLoader::Refresh)
                m_dataArray = rows;
            else
                m_dataArray += rows;
            m_tableView->reloadData();
            // Reports rows held so far against the total: after two pages of 20 rows out of 45
            // this is 40 and 45.
            return {m_dataArray.size(), page ? page->total : 0};
        },
        m_tableView);
    QPointer<KIVBBSDetailViewController> self(this);
    m_tableView->addLoadMoreFooter([self] {
        if (self)
            self->loadMoreData();
    });
    m_tableView->show();

    // Created after the table, so it lies above it. It stays hidden until a detail request starts,
    // which also resizes it to the screen's current rectangle.
    m_whiteView = new QWidget(this);
    ForumStyle::setBackground(m_whiteView, Qt::white);
    m_whiteView->setGeometry(0, 0, W, H);
    m_whiteView->hide();
}

// Neither request waits for the other. The cover follows the detail request alone, so replies can
// arrive and be laid out while it is still up.
void KIVBBSDetailViewController::viewWillAppear(bool)
{
    netRequestGetForumDetail();
    netRequestGetForumReplyDetail(PagedListLoader::Refresh);
}

bool KIVBBSDetailViewController::isCovered() const
{
    // isVisibleTo() asks whether the cover would show if this screen did, so the answer holds even
    // while the screen itself is not on display.
    return m_whiteView && m_whiteView->isVisibleTo(this);
}

// The menu item is set or cleared in handleDetail(), so this reflects the last detail that was
// read successfully. The cast is there to reach navigationItem() from a const method.
bool KIVBBSDetailViewController::hasAuthorMenu() const
{
    auto &items = const_cast<KIVBBSDetailViewController *>(this)->navigationItem().rightItems;
    return !items.empty();
}

KIVImageAndTitleView *KIVBBSDetailViewController::lookBtnView() const
{
    return m_lookBtnView;
}

KIVImageAndTitleView *KIVBBSDetailViewController::replyBtnView() const
{
    return m_replyBtnView;
}

KIVImageAndTitleView *KIVBBSDetailViewController::likeBtnView() const
{
    return m_likeBtnView;
}

QPushButton *KIVBBSDetailViewController::authorButton() const
{
    return m_authorButton;
}

PhotoBroswerVC *KIVBBSDetailViewController::photoBrowser() const
{
    return m_photoBrowser;
}

QList<ImageView *> KIVBBSDetailViewController::thumbnails() const
{
    QList<ImageView *> out;
    // An entry is null when its view has been destroyed since the row was built.
    for (const auto &thumb : m_thumbnails)
        out << thumb.data();
    return out;
}

// Prefers the id that came with the loaded post and falls back to the one the screen was opened
// with while no detail is held.
int KIVBBSDetailViewController::loadedForumId() const
{
    return m_forumDetail ? m_forumDetail->lId : m_forumId;
}

// The post.

void KIVBBSDetailViewController::netRequestGetForumDetail()
{
    m_whiteView->setGeometry(rect());
    m_whiteView->show();
    m_whiteView->raise();
    // A repeated request may find the previous HUD still up. It is hidden at once, because m_hud
    // is about to point to the new one and endLoading() could no longer reach the old.
    if (m_hud)
        m_hud->hide(false);
    QWidget *host = navigationController() ? static_cast<QWidget *>(navigationController()) : this;
    m_hud = ProgressHud::showHudAddedTo(host, true);
    m_hud->setStyle(ProgressHud::Style::Dark);
    m_hud->setUserInteractionEnabled(true);
    m_hud->setDimBackground(true);
    // An alpha of 102 out of 255 dims the background by 40 percent.
    m_hud->setDimColor(QColor(0, 0, 0, 102));
    m_hud->setShadow(false);
    m_hud->setRemoveFromSuperViewOnHide(true);
    m_hud->setLabelText(QStringLiteral("载入中..."));

    // Numbers the requests so that only the latest may act. If request 1 answers after request 2
    // has started, 1 no longer equals m_detailRequest and its answer is dropped, leaving the cover
    // up for request 2.
    const int request = ++m_detailRequest;
    QPointer<KIVBBSDetailViewController> self(this);
    HttpUtil::sharedManager().getForumDetail(
        ForumForms::byId(m_forumId),
        [self, request](HttpOperation *, const QJsonObject &reply) {
            if (self && request == self->m_detailRequest)
                self->handleDetail(reply);
        },
        [self, request](HttpOperation *, const HttpError &error) {
            qDebug() << "Error:" << error.message;
            if (self && request == self->m_detailRequest)
                self->endLoading();
        });
}

// Takes over a detail reply. Each way out calls endLoading(), or the cover would stay over the
// screen. On an error code or an unreadable detail the members keep their earlier values and the
// table is not reloaded.
void KIVBBSDetailViewController::handleDetail(const QJsonObject &reply)
{
    const int code = replyCode(reply);
    if (code != kReplyCodeSuccess) {
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
        endLoading();
        return;
    }
    const auto detail = UtilBsn::sharedUtilBsn().getForumDetailWithResponseObject(reply);
    if (!detail) {
        endLoading();
        return;
    }
    m_forumDetail = detail;
    // Pictures without a usable URL are left out, so an index here may differ from the one in
    // detail->pics: if the second of three is skipped, the third has index 1. Thumbnails and the
    // photo browser both count by this list.
    m_carouselPicsArray.clear();
    for (const QJsonValue &pic : detail->pics.value_or(QJsonArray())) {
        const QString url = ForumText::pictureUrl(pic.toString());
        if (!url.isEmpty())
            m_carouselPicsArray << url;
    }
    if (LoginUser::isLoginUser(detail->creator_id)) {
        QPointer<KIVBBSDetailViewController> self(this);
        BarButtonItem more;
        more.image = ForumStyle::image(QStringLiteral("icon_forum_more"));
        more.action = [self] {
            if (self)
                self->rightBBiClicked();
        };
        setRightBarButtonItem(more);
    } else {
        // An earlier load may have set the menu, so it is taken away when the post is not the
        // user's. The list is changed in place, hence the explicit notification.
        navigationItem().rightItems.clear();
        navigationItemChanged();
    }
    // Must come before the reload, because postCell() reads the like icon and count from m_like
    // rather than from the detail.
    m_like.load(detail->like, detail->liked);
    endLoading();
    m_tableView->reloadData();
}

void KIVBBSDetailViewController::endLoading()
{
    m_whiteView->hide();
    if (m_hud)
        m_hud->hide(true, 100);
}

// Sends the change that m_like.begin() hands out and passes the outcome back to m_like.finish()
// with that same request, on a reply as well as on a network error. Nothing happens before the
// post has loaded.
void KIVBBSDetailViewController::likeBtnClicked()
{
    qDebug() << "likeBtnClicked";
    if (!m_forumDetail)
        return;
    // One request at a time: a second tap before the reply would send the same change.
    const auto request = m_like.begin();
    if (!request)
        return;
    QPointer<KIVBBSDetailViewController> self(this);
    HttpUtil::sharedManager().likeForum(
        ForumForms::like(m_forumDetail->lId, request->like),
        [self, request](HttpOperation *, const QJsonObject &reply) {
            if (!self)
                return;
            const int code = replyCode(reply);
            self->m_like.finish(*request, code == kReplyCodeSuccess);
            if (code != kReplyCodeSuccess)
                KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
            // Updates the counter in place, so the table need not be reloaded for a like.
            self->showLike();
        },
        [self, request](HttpOperation *, const HttpError &error) {
            qDebug() << "Error:" << error.message;
            if (self)
                self->m_like.finish(*request, false);
        });
}

void KIVBBSDetailViewController::showLike()
{
    // The counter belongs to the post row and is null before that row is built or after its view
    // is destroyed. The next postCell() reads m_like anyway.
    if (!m_likeBtnView)
        return;
    m_likeBtnView->titleLabel()->setText(QString::number(m_like.shownCount()));
    m_likeBtnView->opImageView()->setImage(ForumStyle::image(likeIcon(m_like.isLiked())));
}

void KIVBBSDetailViewController::replyBtnClicked()
{
    qDebug() << "replyBtnClicked";
    openWriter(0, 0, 0);
}

// Opens the comment writer in a navigation controller of its own. A comment on the post passes 0
// for all three arguments; an answer to a reply passes flag 1, the reply's creator and the reply's
// id.
void KIVBBSDetailViewController::openWriter(int operationFlag, int toUserId, int commentsId)
{
    ViewController *writer = ScreenRegistry::make(QStringLiteral("KIVBBSWriteCommentsViewController"),
                                                  {{QStringLiteral("forumId"), loadedForumId()},
                                                   {QStringLiteral("toUserId"), toUserId},
                                                   {QStringLiteral("operationFlag"), operationFlag},
                                                   {QStringLiteral("commentsId"), commentsId}});
    presentViewController(new NavigationController(writer), true);
}

void KIVBBSDetailViewController::rightBBiClicked()
{
    qDebug() << "bizMomentsDetail rightBBiClicked";
    QPointer<KIVBBSDetailViewController> self(this);
    ActionSheetRequest sheet;
    sheet.cancelTitle = QStringLiteral("取消");
    sheet.destructiveTitle = QStringLiteral("删除");
    sheet.otherTitles = {QStringLiteral("编辑")};
    // Index 0 is the delete button and 1 the edit button after it; any other index does nothing.
    // The screen may have gone while the sheet was open, so self is checked first.
    sheet.onButton = [self](int index) {
        qDebug() << "actionSheet clickedButtonAtIndex =" << index;
        if (!self)
            return;
        if (index == 0)
            self->deleteForum();
        else if (index == 1)
            self->editForum();
    };
    ActionSheets::presenter().present(sheet);
}

void KIVBBSDetailViewController::deleteForum()
{
    // Ignores a second delete while one is under way. The flag is cleared on any reply and on a
    // network error, so a refused or failed delete can be tried again.
    if (m_deleting)
        return;
    m_deleting = true;
    QPointer<KIVBBSDetailViewController> self(this);
    HttpUtil::sharedManager().delForum(
        ForumForms::byId(m_forumId),
        [self](HttpOperation *, const QJsonObject &reply) {
            const int code = replyCode(reply);
            qDebug() << "delForum response code =" << code;
            if (!self)
                return;
            self->m_deleting = false;
            if (code != kReplyCodeSuccess) {
                KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
                return;
            }
            // Leaves the screen once the post is deleted. Without a navigation controller there is
            // nothing to pop.
            if (NavigationController *nav = self->navigationController())
                nav->popViewController(true);
        },
        [self](HttpOperation *, const HttpError &) {
            if (self)
                self->m_deleting = false;
        });
}

void KIVBBSDetailViewController::editForum()
{
    if (!m_forumDetail)
        return;
    // Passes the picture paths as they stand in the detail, not the URLs built for display, and
    // includes entries that m_carouselPicsArray skipped.
    QStringList paths;
    for (const QJsonValue &pic : m_forumDetail->pics.value_or(QJsonArray()))
        paths << pic.toString();
    ViewController *composer = ScreenRegistry::make(QStringLiteral("KIVCreateMyBBSViewController"),
                                                    {{QStringLiteral("operationFlag"), 1},
                                                     {QStringLiteral("oldForumBBSId"), m_forumId},
                                                     {QStringLiteral("oldTitle"), m_forumDetail->title},
                                                     {QStringLiteral("oldContent"), m_forumDetail->cont},
                                                     {QStringLiteral("oldPicUrlList"), paths}});
    presentViewController(new NavigationController(composer), true);
}

// The user's own post opens their own page, another user's opens that user's page with the id. A
// creator of 0 or less that is not the login user opens nothing.
void KIVBBSDetailViewController::userBtnClicked()
{
    if (!m_forumDetail)
        return;
    const int creator = m_forumDetail->creator_id;
    if (LoginUser::isLoginUser(creator))
        ScreenRegistry::push(this, QStringLiteral("KIVMyRelationsViewController"));
    else if (creator > 0)
        ScreenRegistry::push(this, QStringLiteral("KIVUserDetailWithEntireActionViewController"),
                             {{QStringLiteral("operationFlag"), 0}, {QStringLiteral("userId"), creator}});
}

void KIVBBSDetailViewController::showAvatar(int index)
{
    qDebug() << "showAvatar click index =" << index;
    QPointer<KIVBBSDetailViewController> self(this);
    // A negative index is raised to 0 first, since -1 converted to unsigned would be 4294967295.
    m_photoBrowser = PhotoBroswerVC::show(this, PhotoBroswerVCTypeZoom, unsigned(std::max(0, index)), [self] {
        QList<PhotoModelPtr> models;
        if (!self)
            return models;
        qDebug() << "networkImages count =" << self->m_carouselPicsArray.size();
        // Every picture gets a model, numbered from 1, even when the row has no thumbnail for it.
        // With 5 pictures and 3 thumbnails, models 4 and 5 have a null source view.
        for (qsizetype i = 0; i < self->m_carouselPicsArray.size(); ++i) {
            auto model = std::make_shared<PhotoModel>();
            model->mid = quint64(i + 1);
            model->image_HD_U = self->m_carouselPicsArray.at(i);
            model->sourceImageView = i < self->m_thumbnails.size() ? self->m_thumbnails.at(i) : nullptr;
            models << model;
        }
        return models;
    });
}

// The replies.

void KIVBBSDetailViewController::loadMoreData()
{
    netRequestGetForumReplyDetail(PagedListLoader::LoadMore);
}

void KIVBBSDetailViewController::netRequestGetForumReplyDetail(PagedListLoader::Mode mode)
{
    if (mode == PagedListLoader::Refresh)
        m_replyLoader->refresh();
    else
        m_replyLoader->loadMore();
}

void KIVBBSDetailViewController::nameBtnClicked(int row)
{
    // The row was captured when the cell was built, so it is checked against the list as it is
    // now.
    if (row < 0 || row >= m_dataArray.size())
        return;
    const int creator = m_dataArray.at(row).creator_id;
    // An anonymous reply names nobody.
    if (creator <= 0)
        return;
    ScreenRegistry::push(this, QStringLiteral("KIVUserDetailWithEntireActionViewController"),
                         {{QStringLiteral("operationFlag"), 0}, {QStringLiteral("userId"), creator}});
}

void KIVBBSDetailViewController::deleteReply(int replyId)
{
    QPointer<KIVBBSDetailViewController> self(this);
    HttpUtil::sharedManager().delForumReply(ForumForms::byId(replyId), [self, replyId](HttpOperation *, const QJsonObject &reply) {
        const int code = replyCode(reply);
        qDebug() << "delForumReply response code =" << code;
        if (!self)
            return;
        if (code != kReplyCodeSuccess) {
            KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
            return;
        }
        // Removes by id, not by row, because the list may have been refreshed or extended while
        // the request ran. If the id is no longer there, nothing is removed.
        self->m_dataArray.removeIf([replyId](const ForumReplyDetail &r) { return r.lId == replyId; });
        self->m_tableView->reloadData();
    });
}

// The table.

int KIVBBSDetailViewController::numberOfRows(TableView *, int section)
{
    // The post row exists even before the detail has arrived; it is then built from an empty
    // ForumDetail.
    return section == 0 ? 1 : int(m_dataArray.size());
}

double KIVBBSDetailViewController::heightForRow(TableView *, const IndexPath &indexPath)
{
    if (indexPath.section == 0) {
        // Must use the same layout inputs as postCell(), or the row would be taller or shorter
        // than the views placed in it.
        const ForumDetail detail = m_forumDetail.value_or(ForumDetail());
        const int h = contentHeight(detail.cont);
        return ForumPostLayout::make(PhoneScreen::width(), h, h, int(m_carouselPicsArray.size()), titleHeight(detail.title))
            .rowHeight;
    }
    if (indexPath.row < 0 || indexPath.row >= m_dataArray.size())
        return 0;
    // The text view starts at 50 and is 20 taller than its text, which makes 70. A text of 120
    // gives a row of 190, and the view runs from 50 to 190.
    return replyTextHeight(m_dataArray.at(indexPath.row)) + 70;
}

TableViewCell *KIVBBSDetailViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    return indexPath.section == 0 ? postCell(table) : replyCell(table, indexPath.row);
}

// Builds the post row. The cell may be reused but its contents are made anew, so the member
// pointers to the counters, author button and thumbnails are replaced on each call and refer to
// the latest build.
TableViewCell *KIVBBSDetailViewController::postCell(TableView *table)
{
    TableViewCell *cell = table->dequeueReusableCell(kPostCellId);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kPostCellId);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        cell->setBackgroundColor(Qt::white);
    }
    QWidget *row = ForumStyle::freshRowView(cell);
    const ForumDetail detail = m_forumDetail.value_or(ForumDetail());
    const int w = PhoneScreen::width();
    const int h = contentHeight(detail.cont);
    const ForumPostLayout layout = ForumPostLayout::make(w, h, h, int(m_carouselPicsArray.size()), titleHeight(detail.title));

    m_replyBtnView = counter(row, layout.replies, QStringLiteral("icon_forum_reply"), detail.reply);
    m_lookBtnView = counter(row, layout.looks, QStringLiteral("icon_forum_look"), detail.click);
    m_likeBtnView = counter(row, layout.likes, likeIcon(m_like.isLiked()), m_like.shownCount());
    // The filter routes presses and releases on the three counters to eventFilter(), which tells
    // them apart by these member pointers.
    for (QWidget *view : {static_cast<QWidget *>(m_replyBtnView), static_cast<QWidget *>(m_lookBtnView),
                          static_cast<QWidget *>(m_likeBtnView)})
        view->installEventFilter(this);

    auto *content = new FormattedTextView(row);
    ForumTextDocuments::fillContent(content->document(), detail.cont, contentFont());
    content->setGeometry(layout.content);
    content->show();

    auto *date = new KIVImageAndTitleView(layout.date, row);
    date->opImageView()->setImage(ForumStyle::image(QStringLiteral("time")));
    date->titleLabel()->setTextFormat(Qt::PlainText);
    date->titleLabel()->setText(ForumText::listDate(detail.createtime, QTimeZone::systemTimeZone()));
    date->show();

    // The name opens a profile only for a real creator id and when hiding is off. With id 7 and
    // the hide flag at 1, the name is shown in the main text colour and cannot be tapped; with id
    // 0, anonymousAuthor() supplies the text.
    const bool tappable = m_isHideUserBtn == 0 && detail.creator_id >= 1;
    const QString author = !tappable && detail.creator_id <= 0 ? ForumText::anonymousAuthor(detail.creator) : detail.creator;
    m_authorButton = ForumStyle::textButton(row, author, ForumStyle::systemFont(16),
                                            tappable ? ForumStyle::kLink : ForumStyle::kMainText, Qt::AlignRight);
    m_authorButton->setGeometry(layout.author);
    if (tappable)
        connect(m_authorButton, &QPushButton::clicked, this, [this] { userBtnClicked(); });
    else
        m_authorButton->setAttribute(Qt::WA_TransparentForMouseEvents);

    QLabel *title = ForumStyle::label(row, layout.title, Qt::black, titleFont(), kTitleLines);
    title->setText(detail.title);

    auto *wall = new QWidget(row);
    wall->setGeometry(layout.wall);
    wall->show();
    // Cleared before the loop, so that position i in the list matches picture i and showAvatar()
    // can pair them.
    m_thumbnails.clear();
    const QImage placeholder = ForumStyle::image(QStringLiteral("icon_attachment_jpg_png_jpeg_bmp01"));
    for (qsizetype i = 0; i < layout.thumbnails.size(); ++i) {
        auto *thumb = new ImageView(wall);
        thumb->setGeometry(layout.thumbnails.at(i));
        thumb->setContentMode(ImageView::ContentMode::ScaleAspectFill);
        // Relies on the layout giving no more thumbnail frames than the picture count it was made
        // with. The placeholder is handed over along with the URL.
        thumb->setImageWithUrl(m_carouselPicsArray.at(i), placeholder);
        thumb->setProperty(kThumbIndex, int(i));
        thumb->setCursor(Qt::PointingHandCursor);
        thumb->installEventFilter(this);
        thumb->show();
        m_thumbnails << thumb;
    }
    return cell;
}

// Builds a reply row in a fresh row view: avatar, name and time at the top, the text below. A row
// outside the list gives an empty cell, which goes with the height of 0 from heightForRow().
TableViewCell *KIVBBSDetailViewController::replyCell(TableView *table, int rowIndex)
{
    TableViewCell *cell = table->dequeueReusableCell(kReplyCellId);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kReplyCellId);
        cell->setBackgroundColor(ForumStyle::kPageBackground);
    }
    QWidget *row = ForumStyle::freshRowView(cell);
    if (rowIndex < 0 || rowIndex >= m_dataArray.size())
        return cell;
    const ForumReplyDetail &reply = m_dataArray.at(rowIndex);
    const int w = PhoneScreen::width();

    auto *text = new FormattedTextView(row);
    ForumTextDocuments::fillReply(text->document(), ForumText::replyText(reply.to_user, reply.cont));
    ForumStyle::setBackground(text, ForumStyle::kPageBackground);
    text->setGeometry(10, 50, w - 20, replyTextHeight(reply) + 20);
    text->show();

    auto *avatar = new ImageView(row);
    avatar->setGeometry(12, 5, 40, 40);
    const QImage placeholder = ForumStyle::image(QStringLiteral("icon_image_default"));
    // Set up front, so a reply without a usable avatar URL still shows a picture.
    avatar->setImage(placeholder);
    const QString url = ForumText::pictureUrl(reply.avatar);
    if (!url.isEmpty())
        avatar->setImageWithUrl(url, placeholder);
    avatar->show();

    QPushButton *name = ForumStyle::textButton(row, reply.creator, ForumStyle::systemFont(15), ForumStyle::kReplierName);
    // Starts at 64, clear of the avatar that ends at 52. On a width of 375 the name is 259 wide
    // and ends at 323, leaving 52 free on the right.
    name->setGeometry(64, 5, w - 116, 20);
    if (reply.creator_id > 0)
        connect(name, &QPushButton::clicked, this, [this, rowIndex] { nameBtnClicked(rowIndex); });
    else
        name->setAttribute(Qt::WA_TransparentForMouseEvents);

    QLabel *time = ForumStyle::label(row, {64, 25, w - 116, 20}, ForumStyle::kSecondaryText, ForumStyle::systemFont(14));
    // With no clock set, the system clock supplies the current time.
    time->setText(ForumText::replyTime(reply.createtime, m_clock ? *m_clock : Clock::system()));
    return cell;
}

void KIVBBSDetailViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    if (indexPath.section == 1 && indexPath.row >= 0 && indexPath.row < m_dataArray.size()) {
        // A copy, so the values stay valid whatever happens to the list. The sheet's callback
        // keeps the reply's id instead of its row, which could point to another reply by the time
        // a button is tapped.
        const ForumReplyDetail reply = m_dataArray.at(indexPath.row);
        if (LoginUser::isLoginUser(reply.creator_id)) {
            QPointer<KIVBBSDetailViewController> self(this);
            const int replyId = reply.lId;
            ActionSheetRequest sheet;
            sheet.cancelTitle = QStringLiteral("取消");
            sheet.destructiveTitle = QStringLiteral("删除");
            sheet.onButton = [self, replyId](int index) {
                if (self && index == 0)
                    self->deleteReply(replyId);
            };
            ActionSheets::presenter().present(sheet);
        } else {
            openWriter(1, reply.creator_id, reply.lId);
        }
    }
    // Runs for the post row and for rows out of range too, so no row stays highlighted.
    table->deselectRow(indexPath, true);
}

// Turns mouse events on the counters and thumbnails into taps: a press is consumed without acting,
// and the release triggers the action. Other events, and other widgets, go to the base class.
bool KIVBBSDetailViewController::eventFilter(QObject *watched, QEvent *event)
{
    const bool tapTarget = watched == m_likeBtnView || watched == m_replyBtnView || watched == m_lookBtnView
                           || watched->property(kThumbIndex).isValid();
    // Taking the press makes the release come here rather than to the row below.
    if (tapTarget && event->type() == QEvent::MouseButtonPress)
        return true;
    if (!tapTarget || event->type() != QEvent::MouseButtonRelease)
        return ViewController::eventFilter(watched, event);
    if (watched == m_likeBtnView) {
        likeBtnClicked();
        return true;
    }
    if (watched == m_replyBtnView) {
        replyBtnClicked();
        return true;
    }
    // The view counter has no action, but its release is consumed like the others so that it does
    // not select the row.
    if (watched == m_lookBtnView) {
        qDebug() << "lookBtnClicked";
        return true;
    }
    const QVariant index = watched->property(kThumbIndex);
    if (index.isValid()) {
        showAvatar(index.toInt());
        return true;
    }
    return ViewController::eventFilter(watched, event);
}
