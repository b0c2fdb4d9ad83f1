/*
 * Builds the shared part of a product page: table, toolbar button, exhibitor strip and picture
 * carousel. viewDidLoad() creates the widgets and then calls the subclass's loadFirst(), which can
 * use requestProductById(); a good reply goes through setProduct() and then to the caller's
 * callback. setProduct() does not touch the table, so the caller has to reload it. Rows and header
 * are built from m_productDetail and m_carouselPicsArray whenever the table asks. The strip is a
 * single widget moved in and out of rows, and a timer tied to the page's visibility drives the
 * carousel.
 */
#include "services/ProductPageBase.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "exhibitions/ExhibitionStyle.h"
#include "exhibitions/PictureCarousel.h"
#include "exhibitions/PicturePaths.h"
#include "platform/widgets/HudPrototype.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/TableViewCell.h"
#include "services/CompanyRows.h"
#include "services/KIVExhibitorCellBtn.h"
#include "ui/PhotoBroswerVC.h"
#include "ui/PhotoModel.h"

namespace {
const QColor kNameText(54, 54, 54);
const QColor kGreyText(134, 134, 134);

int carouselHeight()
{
    // Multiplies before dividing, since 90 / 108 alone is 0 in integers: a width of 375 gives
    // 33750 / 108, so 312.
    return PhoneScreen::width() * 90 / 108;
}
} // namespace

ProductPageBase::ProductPageBase(QWidget *parent)
    : ViewController(parent)
{
}

ProductPageBase::~ProductPageBase() = default;

PictureCarousel *ProductPageBase::carousel() const
{
    return m_scrollView;
}

void ProductPageBase::viewDidLoad()
{
    const int W = PhoneScreen::width();
    m_tableView = CompanyRows::setUpTablePage(this, QStringLiteral("展品详情"), this, this, 114);
    buildToolbar();

    // Starts as a hidden child of the page. It must exist before a row is built, because
    // cellForRow() uses it without a null check.
    m_exhrCellBtn = new KIVExhibitorCellBtn(QRect(10, 0, W - 20, 100), this);
    m_exhrCellBtn->hide();
    m_exhrCellBtn->tapped = [this] { exhrCellBtnClicked(); };
    loadFirst();
}

void ProductPageBase::buildToolbar()
{
    QWidget *toolbar = CompanyRows::addToolbar(this);
    m_toolBarBtn03 = new QPushButton(QStringLiteral("在线交流"), toolbar);
    m_toolBarBtn03->setGeometry(0, 0, PhoneScreen::width(), 50);
    m_toolBarBtn03->setFlat(true);
    m_toolBarBtn03->setFont(ExhibitionStyle::systemFont(15));
    m_toolBarBtn03->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: rgb(255, 88, 44); }"));
    connect(m_toolBarBtn03, &QPushButton::clicked, this, [this] { toolBarBtn03Clicked(); });
    m_toolBarBtn03->raise();
    toolbar->show();
}

// The carousel runs while the page is on screen; a page below another or popped keeps no
// timer.
void ProductPageBase::viewWillAppear(bool)
{
    // The check keeps a second appearance without a disappearance between from starting another
    // timer.
    if (!m_carouselTimer)
        m_carouselTimer = startScreenTimer(kCarouselIntervalMs, true, [this] { runTimePage(); });
}

void ProductPageBase::viewDidDisappear(bool)
{
    if (m_carouselTimer)
        stopScreenTimer(m_carouselTimer);
    // 0 stands for no timer: it lets the next appearance start one, and isCarouselRunning() reads
    // it.
    m_carouselTimer = 0;
}

void ProductPageBase::runTimePage()
{
    // The pointer is a QPointer, so it turns null when the table deletes its header, and a tick
    // that falls in between does nothing.
    if (m_scrollView)
        m_scrollView->runTimePage();
}

void ProductPageBase::setProduct(const std::optional<ProductDetail> &product)
{
    m_productDetail = product;
    // Without a product the pictures are cleared too, so the list does not keep those of an
    // earlier one.
    m_carouselPicsArray = product ? PicturePaths::addressesFromJsonArrayText(product->carousel) : QStringList();
}

// Runs `arrived` after a success code and a readable product, and with the page still alive, so
// the callback may use the page. Any other outcome leaves the current product in place: an error
// code brings up an alert, while an unreadable product or a failed request ends with the loading
// hint dismissed.
void ProductPageBase::requestProductById(std::function<void()> arrived)
{
    showLoading();
    // The reply can come after the page is deleted; the guarded pointer is then null and both
    // handlers leave the page alone.
    QPointer<ProductPageBase> self(this);
    HttpUtil::sharedManager().getProduct(
        HttpParams{{QStringLiteral("p.id"), QString::number(productId)}},
        [self, arrived](HttpOperation *, const QJsonObject &reply) {
            if (!self)
                return;
            self->dismissLoadingSoon();
            const int code = replyCode(reply);
            if (code != kReplyCodeSuccess) {
                KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
                return;
            }
            const std::optional<ProductDetail> product = UtilBsn::sharedUtilBsn().getProductWithResponseObject(reply);
            if (!product)
                return;
            self->setProduct(product);
            arrived();
        },
        [self](HttpOperation *, const HttpError &error) {
            qDebug() << "Error:" << error.message;
            if (self)
                self->dismissLoadingSoon();
        });
}

void ProductPageBase::showLoading()
{
    // Hides the earlier hint at once, because m_loadingHud keeps just the newest one and
    // dismissLoadingSoon() could no longer reach the other.
    if (m_loadingHud)
        m_loadingHud->hide(false);
    m_loadingHud = HudPrototype::prototypeHUD(this, HudSettings{}, QStringLiteral("载入中..."));
}

void ProductPageBase::dismissLoadingSoon()
{
    if (m_loadingHud)
        m_loadingHud->hide(true, kHudDismissMs);
}

void ProductPageBase::showTextHint(const QString &text)
{
    HudSettings settings;
    settings.dim = false;
    settings.blocksTouches = false;
    // Not kept in m_loadingHud, so dismissing the loading hint leaves this text to its own half
    // second.
    ProgressHud *hud = HudPrototype::prototypeHUD(this, settings, text);
    hud->setMode(ProgressHud::Mode::Text);
    hud->setMargin(10);
    hud->hide(true, kTextHintMs);
}

int ProductPageBase::numberOfSections(TableView *)
{
    // The third section is the exhibitor strip, which heightForRow() and cellForRow() handle in
    // their default cases.
    return operationFlag == 1 ? 3 : 2;
}

double ProductPageBase::heightForRow(TableView *, const IndexPath &indexPath)
{
    switch (indexPath.section) {
    case 0:
        return 90;
    case 1:
        return descriptionHeight();
    default:
        return 100;
    }
}

double ProductPageBase::heightForHeader(TableView *, int section)
{
    // Tests the same condition as viewForHeader(), so the carousel's height is reserved exactly
    // when a carousel is built.
    return section == 0 && !m_carouselPicsArray.isEmpty() ? carouselHeight() : 0.01;
}

QWidget *ProductPageBase::viewForHeader(TableView *, int section)
{
    if (section != 0 || m_carouselPicsArray.isEmpty())
        return nullptr;
    // The table drops its section views on every reload: a new carousel each time.
    auto *carousel = new PictureCarousel;
    carousel->resize(PhoneScreen::width(), carouselHeight());
    carousel->setPictures(m_carouselPicsArray, ExhibitionStyle::image(QStringLiteral("icon_banner_default")));
    carousel->onTap = [this](int index) {
        qDebug() << "click index =" << index;
        networkImageShow(index);
    };
    // Follows the newest carousel, which the timer and the photo viewer then use; the table
    // receives the widget itself.
    m_scrollView = carousel;
    return carousel;
}

TableViewCell *ProductPageBase::cellForRow(TableView *table, const IndexPath &indexPath)
{
    // The three kinds of row share one identifier, so a reused cell may hold another section's
    // widgets and is emptied before it is filled.
    auto *cell = table->dequeueReusableCell(QStringLiteral("vCell"));
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("vCell"));
    // The strip and the description live on across reloads: out of the cell before it empties.
    m_exhrCellBtn->hide();
    m_exhrCellBtn->setParent(this);
    detachDescription();
    QWidget *content = CompanyRows::clearedContent(cell);
    const int W = PhoneScreen::width();
    // The table can ask for rows before a product has arrived; an empty record then fills them.
    const ProductDetail product = m_productDetail.value_or(ProductDetail());
    switch (indexPath.section) {
    case 0: {
        QLabel *name = CompanyRows::label(content, QRect(12, 10, W - 20, 40), product.name, 15, kNameText, true);
        name->setObjectName(QStringLiteral("productName"));
        QLabel *clicks = CompanyRows::label(content, QRect(12, 60, W - 60, 20), QStringLiteral("浏览量: %1").arg(product.click), 12,
                                            kGreyText, false);
        clicks->setObjectName(QStringLiteral("productClicks"));
        break;
    }
    case 1:
        CompanyRows::addSectionTitle(content, QStringLiteral("展品详情"));
        fillDescription(content);
        break;
    default:
        fillStrip();
        m_exhrCellBtn->setParent(content);
        m_exhrCellBtn->move(10, 0);
        break;
    }
    // Qt hides a widget when its parent changes, and children added to a visible parent stay
    // hidden until shown, so this comes after the row is filled.
    CompanyRows::showChildren(content);
    return cell;
}

void ProductPageBase::fillStrip()
{
    // A missing product or a product without an exhibitor gives an empty record, which overwrites
    // what the strip showed before.
    const EnterpriseDetail enterprise =
        m_productDetail && m_productDetail->enterprise ? *m_productDetail->enterprise : EnterpriseDetail();
    m_exhrCellBtn->logoImageView()->setImageWithUrl(PicturePaths::joined(enterprise.logo),
                                                   ExhibitionStyle::image(QStringLiteral("icon_image_default")));
    m_exhrCellBtn->exhibitorNameLabel()->setText(enterprise.name);
    m_exhrCellBtn->exhibitorPhoneLabel()->setText(QStringLiteral("联系电话: %1").arg(enterprise.tel));
}

void ProductPageBase::exhrCellBtnClicked()
{
    qDebug() << "exhrCellBtnClicked";
    ScreenRegistry::push(this, QStringLiteral("KIVExhibitorDetailViewController"),
                         {{QStringLiteral("ee_id"), m_productDetail ? m_productDetail->ee_id : 0},
                          {QStringLiteral("enterprise_id"), 0},
                          {QStringLiteral("from_user_id"), 0}});
}

void ProductPageBase::toolBarBtn03Clicked()
{
    qDebug() << "toolBarBtn03Clicked";
    ScreenRegistry::push(this, QStringLiteral("KIVEeUserListViewController"),
                         {{QStringLiteral("ee_Id"), m_productDetail ? m_productDetail->ee_id : 0}});
}

// Opens the zoom viewer at the tapped picture and hands it a function that builds the photo
// models. A negative index becomes 0, as the conversion to unsigned would turn -1 into a huge
// number. The function holds a guarded pointer and returns no models once the page is gone.
PhotoBroswerVC *ProductPageBase::networkImageShow(int index)
{
    QPointer<ProductPageBase> self(this);
    return PhotoBroswerVC::show(this, PhotoBroswerVCTypeZoom, unsigned(std::max(0, index)), [self]() {
        QList<PhotoModelPtr> models;
        if (!self)
            return models;
        // Without a carousel the models still carry their addresses and just lack a source view.
        const QList<ImageView *> views = self->m_scrollView ? self->m_scrollView->imageViews() : QList<ImageView *>();
        for (int k = 0; k < self->m_carouselPicsArray.size(); ++k) {
            auto model = std::make_shared<PhotoModel>();
            // Counts from 1: the picture at index 0 gets mid 1 and the title "标题1".
            model->mid = quint64(k) + 1;
            model->title = QStringLiteral("标题%1").arg(k + 1);
            model->desc = QStringLiteral("图片描述%1").arg(k + 1);
            model->image_HD_U = self->m_carouselPicsArray.at(k);
            // The strip's first view is the copy of the last picture.
            if (k + 1 < views.size())
                model->sourceImageView = views.at(k + 1);
            models << model;
        }
        return models;
    });
}
