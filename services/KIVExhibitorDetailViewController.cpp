/*
 * Shows an exhibitor's products as a two-column waterfall under a header, with a toolbar below.
 * Loading starts two independent requests: one for the exhibitor record, which fills the header
 * and the follow state, and one for the first product page. Further pages are asked for by the
 * waterfall, pass through a short delay and the paged loader, and are appended to m_dataArray,
 * from which the tiles are built. A follow or unfollow answer reads the record again. The toolbar,
 * header and tiles open other pages by name with a map of properties.
 */
#include "services/KIVExhibitorDetailViewController.h"

#include <QDebug>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include "core/model/RecordMapper.h"
#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "exhibitions/ExhibitionStyle.h"
#include "exhibitions/PicturePaths.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "services/CompanyRows.h"
#include "services/ServiceLabels.h"
#include "ui/PagedListLoader.h"

namespace {
const QColor kNameText(54, 54, 54);
const QColor kBoothText(134, 134, 134);
const QColor kHighlight(254, 88, 43);
// Used for the header's height and for the waterfall's top margin, so the tiles keep clear of the
// header when it changes.
constexpr int kHeaderHeight = 70;
constexpr int kHudDismissMs = 100;

QImage placeholder()
{
    return ExhibitionStyle::image(QStringLiteral("icon_image_default"));
}

// The header: a tap anywhere on it but the follow button.
class TapView : public QWidget
{
public:
    using QWidget::QWidget;
    std::function<void()> tapped;

protected:
    // A release outside the header cancels the tap. The follow button handles its own clicks, so
    // they don't arrive here.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (tapped && rect().contains(event->position().toPoint()))
            tapped();
    }
    // Without accepting the press, the header would not be given the release that makes the tap.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
};
} // namespace

KIVExhibitorDetailViewController::KIVExhibitorDetailViewController(QWidget *parent)
    : ViewController(parent)
{
}

// Defined here, where PagedListLoader is a complete type, which destroying m_loader needs.
KIVExhibitorDetailViewController::~KIVExhibitorDetailViewController() = default;

// The order matters: the header must exist before a reply writes to its labels, and m_loader
// before netRequestSearchProduct(0) uses it.
void KIVExhibitorDetailViewController::viewDidLoad()
{
    setTitle(QStringLiteral("展品展示"));
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
    m_followedDoneOrNot = 0;
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();

    m_waterView = new ZBWaterView(this);
    m_waterView->setGeometry(0, 0, W, H - 114);
    m_waterView->setWaterDataSource(this);
    m_waterView->setWaterDelegate(this);
    m_waterView->setIsDataEnd(false);
    m_waterView->widget()->setPalette(QPalette(ExhibitionStyle::kPageBackground));
    buildHeader();
    buildToolbar();
    m_waterView->show();

    // Replies can arrive after the page is closed, so the network callbacks test this pointer and
    // don't rely on a bare this.
    QPointer<KIVExhibitorDetailViewController> self(this);
    m_loader = std::make_unique<PagedListLoader>(
        [this, self](PagedListLoader::Mode, int page, HttpSuccess success, HttpFailure failure) {
            const HttpParams params{{QStringLiteral("p.id1"), QString::number(ee_id)},
                                    {QStringLiteral("p.id2"), QString::number(enterprise_id)},
                                    {QStringLiteral("p.id3"), QString::number(from_user_id)},
                                    {QStringLiteral("p.q.k"), QString()},
                                    {QStringLiteral("p.q.no"), QString::number(page)},
                                    {QStringLiteral("p.q.size"), QString::number(kPageSize)}};
            // Whatever the reply, the footer goes: the waterfall may ask again later.
            HttpUtil::sharedManager().searchProduct(
                params,
                [self, success](HttpOperation *op, const QJsonObject &reply) {
                    // The footer is ended before the loader handles the reply, so the tiles are
                    // reloaded with the footer already gone.
                    if (self && self->m_waterView)
                        self->m_waterView->endLoadMore();
                    success(op, reply);
                },
                [self, failure](HttpOperation *op, const HttpError &error) {
                    qDebug() << "Error:" << error.message;
                    if (self && self->m_waterView)
                        self->m_waterView->endLoadMore();
                    if (failure)
                        failure(op, error);
                });
        },
        [this](PagedListLoader::Mode mode, const QJsonObject &reply) {
            const std::optional<ProductPage> page = UtilBsn::sharedUtilBsn().searchProductWithResponseObject(reply);
            // A reply that can't be read and a page without a list both count as an empty list,
            // which also ends the paging below.
            const QList<Product4List> list = page && page->list ? *page->list : QList<Product4List>();
            // A refresh replaces the products and a further page adds to them, so tile indexes
            // stay valid while more is loaded.
            if (mode == PagedListLoader::Refresh)
                m_dataArray = list;
            else
                m_dataArray << list;
            PagedListLoader::Loaded loaded;
            // The loader is told how many products are held in all, not how many this page
            // brought; total stays unset when the reply had no page.
            loaded.rows = m_dataArray.size();
            if (page)
                loaded.total = page->total;
            // The end is reached at "total", or with a page that brings nothing.
            if (!page || list.isEmpty() || m_dataArray.size() >= page->total)
                m_waterView->setIsDataEnd(true);
            // The end flag is settled before the reload. With a total of 45 and 40 held, a page of
            // 5 reaches 45 and sets it; a page of 3 leaves it as it was.
            m_waterView->reloadData();
            return loaded;
        });

    netRequestGetExhibitor();
    netRequestSearchProduct(0);
}

// Parented to the waterfall's inner widget, not to the page, so the header shares the tiles'
// coordinates. A tap opens the QR code whether or not the small mark is there.
void KIVExhibitorDetailViewController::buildHeader()
{
    const int W = PhoneScreen::width();
    auto *header = new TapView(m_waterView->widget());
    header->setGeometry(0, 0, W, kHeaderHeight);
    header->setAutoFillBackground(true);
    header->setPalette(QPalette(Qt::white));
    header->tapped = [this] { showExhibitorQrcode(); };
    m_header = header;

    m_logo = new ImageView(header);
    m_logo->setGeometry(12, 13, 44, 44);
    m_logo->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    m_logo->setImage(placeholder());
    m_logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_nameLabel = ServiceLabels::plainLabel(header, QRect(66, 15, W - 100, 20), ExhibitionStyle::systemFont(15), kNameText);
    m_boothLabel = ServiceLabels::plainLabel(header, QRect(66, 40, W - 130, 20), ExhibitionStyle::systemFont(12), kBoothText);
    // Decided once, from the booth number the opener passed in; a number that comes with the reply
    // later changes only the label.
    if (!booth_no.isEmpty()) {
        m_qrMark = new ImageView(header);
        m_qrMark->setGeometry(W - 100, 40, 20, 20);
        m_qrMark->setContentMode(ImageView::ContentMode::ScaleAspectFit);
        m_qrMark->setImage(ExhibitionStyle::image(QStringLiteral("icon_qrcode_orange")));
        m_qrMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_favBtn = new QPushButton(header);
    m_favBtn->setGeometry(W - 40, 20, 30, 30);
    m_favBtn->setFlat(true);
    m_favBtn->setIconSize(QSize(30, 30));
    m_favBtn->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    setFavImage(QStringLiteral("icon_follow"));
    connect(m_favBtn, &QPushButton::clicked, this, [this] { favBtnClicked(); });
    header->show();
}

void KIVExhibitorDetailViewController::buildToolbar()
{
    const int W = PhoneScreen::width();
    QWidget *toolbar = CompanyRows::addToolbar(this);

    // Each button takes half the width in whole pixels: at 375 both are 187 wide, the second
    // starts at 187, and the last pixel column stays free.
    const auto makeButton = [&](int x, const QString &title, const QString &icon) {
        auto *button = new QPushButton(title, toolbar);
        button->setGeometry(x, 0, W / 2, 50);
        button->setFlat(true);
        button->setIcon(QIcon(QPixmap::fromImage(ExhibitionStyle::image(icon))));
        button->setIconSize(QSize(24, 24));
        button->setFont(ExhibitionStyle::systemFont(15));
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: rgb(54, 54, 54); }"
                                             "QPushButton:pressed { color: rgb(%1, %2, %3); }")
                                  .arg(kHighlight.red())
                                  .arg(kHighlight.green())
                                  .arg(kHighlight.blue()));
        return button;
    };
    m_toolBtn02 = makeButton(0, QStringLiteral("公司介绍"), QStringLiteral("icon_exhibitor_introduce"));
    m_toolBtn03 = makeButton(W / 2, QStringLiteral("在线交流"), QStringLiteral("icon_exhibitor_communication"));
    connect(m_toolBtn02, &QPushButton::clicked, this, [this] { toolBarBtn02Clicked(); });
    connect(m_toolBtn03, &QPushButton::clicked, this, [this] { toolBarBtn03Clicked(); });

    // Made after the buttons so that it lies above them; 34 high from 8, it leaves 8 free at both
    // ends of the 50 high buttons.
    auto *divider = new QWidget(toolbar);
    divider->setGeometry(W / 2, 8, 1, 34);
    divider->setAutoFillBackground(true);
    divider->setPalette(QPalette(QColor(220, 220, 220)));
    toolbar->show();
}

// Keeps the icon's name and the picture in step, so change the follow icon only through here, and
// only after buildHeader has made the button.
void KIVExhibitorDetailViewController::setFavImage(const QString &name)
{
    m_favImage = name;
    m_favBtn->setIcon(QIcon(QPixmap::fromImage(ExhibitionStyle::image(name))));
}

// Used on loading and again after each follow answer. Success and failure both take the loading
// hint away after a short delay; a failed request leaves the header as it is and shows no alert.
void KIVExhibitorDetailViewController::netRequestGetExhibitor()
{
    showHudInView(this, QStringLiteral("载入中..."));
    QPointer<KIVExhibitorDetailViewController> self(this);
    HttpUtil::sharedManager().getExhibitor(
        HttpParams{{QStringLiteral("p.id1"), QString::number(ee_id)},
                   {QStringLiteral("p.id2"), QString::number(enterprise_id)},
                   {QStringLiteral("p.id3"), QString::number(from_user_id)},
                   {QStringLiteral("p.opt"), QString::number(opt)}},
        [self](HttpOperation *, const QJsonObject &reply) {
            if (self)
                self->handleDetail(reply);
        },
        [self](HttpOperation *, const HttpError &error) {
            qDebug() << "Error:" << error.message;
            if (self)
                self->startScreenTimer(kHudDismissMs, false, [self] { self->hideHud(); });
        });
}

void KIVExhibitorDetailViewController::handleDetail(const QJsonObject &reply)
{
    QPointer<KIVExhibitorDetailViewController> self(this);
    // Started before the reply code is looked at, so the hint also goes when the server reports an
    // error.
    startScreenTimer(kHudDismissMs, false, [self] {
        if (self)
            self->hideHud();
    });
    const int code = replyCode(reply);
    // An error code raises the alert and keeps the record and header from the last good reply.
    if (code != kReplyCodeSuccess) {
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
        return;
    }
    m_exhibitorDetail = UtilBsn::sharedUtilBsn().getExhibitorWithResponseObject(reply);
    const EnterpriseDetail detail = m_exhibitorDetail.value_or(EnterpriseDetail{});
    m_logo->setImageWithUrl(PicturePaths::joined(detail.logo), placeholder());
    m_nameLabel->setText(detail.name);
    // The reply's booth number wins and the opener's fills in: with an empty one in the reply and
    // "A12" passed in, the label reads "展位号: A12". With neither, it is blank.
    const QString booth = !detail.booth_no.isEmpty() ? detail.booth_no : booth_no;
    m_boothLabel->setText(booth.isEmpty() ? QString() : QStringLiteral("展位号: %1").arg(booth));
    // A positive follow_id is what marks the exhibitor as followed: 57 gives 1 and the highlighted
    // icon, 0 gives 0 and the plain one.
    m_followedDoneOrNot = detail.follow_id > 0 ? 1 : 0;
    setFavImage(m_followedDoneOrNot ? QStringLiteral("icon_follow_highlighted") : QStringLiteral("icon_follow"));
}

// Mode 0 starts again from the first page; any other value asks for the next one.
void KIVExhibitorDetailViewController::netRequestSearchProduct(int mode)
{
    if (mode == 0)
        m_loader->refresh();
    else
        m_loader->loadMore();
}

void KIVExhibitorDetailViewController::needLoadMoreByWaterView(ZBWaterView *)
{
    // A screen timer on the main thread: it stops when the page goes.
    if (m_loadMoreTimer)
        stopScreenTimer(m_loadMoreTimer);
    // Each new ask restarts the delay, so a burst of them while scrolling ends in one request.
    m_loadMoreTimer = startScreenTimer(kLoadMoreDelayMs, false, [this] {
        // Cleared first, so that a later ask doesn't try to stop a timer that has already fired.
        m_loadMoreTimer = 0;
        netRequestSearchProduct(1);
    });
}

void KIVExhibitorDetailViewController::favBtnClicked()
{
    netRequestFollowEnterprise(m_followedDoneOrNot == 0 ? 1 : 0);
}

// The two directions name their target differently: following sends the exhibitor and enterprise
// ids, while unfollowing sends the id of the follow itself, which comes only with the exhibitor
// record.
void KIVExhibitorDetailViewController::netRequestFollowEnterprise(int follow)
{
    // One follow request at a time: taps while one is out are dropped.
    if (m_followOut)
        return;
    HttpParams params;
    if (follow == 1) {
        params = {{QStringLiteral("p.id1"), QString::number(ee_id)},
                  {QStringLiteral("p.id2"), QString::number(enterprise_id)},
                  {QStringLiteral("p.option"), QStringLiteral("1")},
                  {QStringLiteral("p.int1"), QString::number(from_user_id)}};
    } else {
        const int followId = m_exhibitorDetail ? m_exhibitorDetail->follow_id : 0;
        params = {{QStringLiteral("p.id3"), QString::number(followId)},
                  {QStringLiteral("p.option"), QStringLiteral("0")},
                  {QStringLiteral("p.int1"), QString::number(from_user_id)}};
    }
    // Both the reply and the failure path clear this flag. A new way out that forgets to do so
    // would leave the follow button dead.
    m_followOut = true;
    QPointer<KIVExhibitorDetailViewController> self(this);
    HttpUtil::sharedManager().followEnterprise(
        params,
        [self, follow](HttpOperation *, const QJsonObject &reply) {
            if (self)
                self->handleFollow(follow, reply);
        },
        [self](HttpOperation *, const HttpError &error) {
            qDebug() << "Error:" << error.message;
            if (self)
                self->m_followOut = false;
        });
}

void KIVExhibitorDetailViewController::handleFollow(int follow, const QJsonObject &reply)
{
    m_followOut = false;
    const int code = replyCode(reply);
    qDebug() << "followEnterprise response code =" << code;
    if (code != kReplyCodeSuccess) {
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
    } else {
        // The icon turns at once, without waiting for the record to be read again.
        m_followedDoneOrNot = follow;
        setFavImage(follow ? QStringLiteral("icon_follow_highlighted") : QStringLiteral("icon_follow"));
    }
    // Runs after an error code too: the fresh record brings the follow_id an unfollow needs and
    // sets the icon to what the server holds.
    netRequestGetExhibitor();
}

void KIVExhibitorDetailViewController::showExhibitorQrcode()
{
    ScreenRegistry::push(this, QStringLiteral("KIVMyQRCodeViewController"),
                         {{QStringLiteral("myTitle"), QStringLiteral("展商二维码")},
                          {QStringLiteral("tipTitle"), QStringLiteral("扫描二维码，关注此展商")},
                          {QStringLiteral("lId"), ee_id},
                          {QStringLiteral("actionId"), 2},
                          {QStringLiteral("userId"), 0}});
}

void KIVExhibitorDetailViewController::toolBarBtn02Clicked()
{
    // Before the record has arrived the map stays empty, and the company page then opens with its
    // own default record.
    QVariantMap props;
    if (m_exhibitorDetail)
        props.insert(QStringLiteral("enterpriseDetail"), RecordMapper::toJson(*m_exhibitorDetail).toVariantMap());
    ScreenRegistry::push(this, QStringLiteral("KIVEnterpriseDetailViewController"), props);
}

void KIVExhibitorDetailViewController::toolBarBtn03Clicked()
{
    // The key is "ee_Id" with a capital I, as the contact list page spells its field, unlike ee_id
    // here.
    ScreenRegistry::push(this, QStringLiteral("KIVEeUserListViewController"),
                         {{QStringLiteral("ee_Id"), ee_id}, {QStringLiteral("from_user_id"), from_user_id}});
}

void KIVExhibitorDetailViewController::productClicked(int tag)
{
    // Undoes the kTileTag + index sum made for the tile's button. The range test covers a tile
    // that outlived a change of the list.
    const int index = tag - kTileTag;
    if (index < 0 || index >= m_dataArray.size())
        return;
    ScreenRegistry::push(this, QStringLiteral("KIVProductDetailViewController"),
                         {{QStringLiteral("productId"), m_dataArray.at(index).lId},
                          {QStringLiteral("ee_id"), ee_id},
                          {QStringLiteral("enterprise_id"), enterprise_id},
                          {QStringLiteral("from_user_id"), from_user_id},
                          {QStringLiteral("operationFlag"), 0},
                          {QStringLiteral("productIndex"), index}});
}

int KIVExhibitorDetailViewController::numberOfFlowViewInWaterView(ZBWaterView *)
{
    return int(m_dataArray.size());
}

// The margins and the gap must agree with the picture width in flowViewAtIndex: at 375, (375 - 10
// - 10 - 20) / 2 is 167.5, the same as 375 / 2 - 20.
CustomWaterInfo KIVExhibitorDetailViewController::infoOfWaterView(ZBWaterView *)
{
    CustomWaterInfo info;
    info.topMargin = kHeaderHeight + 20;
    info.leftMargin = 10;
    info.rightMargin = 10;
    info.bottomMargin = 0;
    info.horizonPadding = 20;
    info.veticalPadding = 10;
    info.numOfColumn = 2;
    return info;
}

// The same for every index, so the waterfall comes out as an even grid.
double KIVExhibitorDetailViewController::heightOfFlowViewAtIndex(ZBWaterView *, int)
{
    return PhoneScreen::width() / 2.0;
}

ZBFlowView *KIVExhibitorDetailViewController::flowViewAtIndex(ZBWaterView *waterView, int index)
{
    const int W = PhoneScreen::width();
    ZBFlowView *tile = waterView->dequeueReusableCellWithIdentifier(QStringLiteral("cell"));
    if (!tile) {
        tile = new ZBFlowView;
        tile->reuseIdentifier = QStringLiteral("cell");
    }
    // A recycled tile would otherwise keep its old picture, name and button, whose click still
    // carries the old index. Only direct children are listed because deleting them deletes their
    // own children; a full list would delete those twice.
    qDeleteAll(tile->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    tile->index = index;
    tile->setAutoFillBackground(true);
    tile->setPalette(QPalette(Qt::white));
    if (index < 0 || index >= m_dataArray.size())
        return tile;
    const Product4List &product = m_dataArray.at(index);
    const double w = W / 2.0 - 20;
    // Keeps the picture at 108 to 90. At 375 it is 167.5 wide and 139 high, which leaves 187 - 139
    // = 48 for the name.
    const int picHeight = int(w * 90 / 108);

    auto *picture = new ImageView(tile);
    picture->setGeometry(0, 0, int(w), picHeight);
    picture->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    picture->setImageWithUrl(PicturePaths::joined(product.pic), placeholder());
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    QLabel *name = ServiceLabels::plainLabel(tile, QRect(0, picHeight, int(w), W / 2 - picHeight), font, kNameText);
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    name->setText(product.name);
    // Added last so that it lies over the picture and the name and takes the taps on both; the
    // part that reaches past the tile is clipped.
    auto *button = new QPushButton(tile);
    button->setGeometry(0, 0, W / 2, W / 2 + 20);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    button->setProperty("tag", kTileTag + index);
    connect(button, &QPushButton::clicked, this, [this, index] { productClicked(kTileTag + index); });
    // Widgets added to a tile that is already visible stay hidden until they are shown.
    for (QWidget *child : tile->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->show();
    return tile;
}
