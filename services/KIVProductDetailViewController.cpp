/*
 * Shows one product at a time and pages through its exhibitor's products by sideways swipes.
 * loadFirst chooses between two ways in: by position in the exhibitor's list, or by product id,
 * after which findProductIndex looks up the position. Each product gets a new web view for its
 * HTML description; the height is known only later and then resizes the table row. m_requestSerial
 * drops outdated detail replies, and the white cover hides the old product and also marks a
 * request as under way, so swipes wait for it.
 */
#include "services/KIVProductDetailViewController.h"

#include <QApplication>
#include <QDebug>
#include <QMouseEvent>
#include <QPointer>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <utility>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "exhibitions/PictureCarousel.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"
#include "services/web/BridgeWebPage.h"

namespace {
// A swipe: this far sideways, and clearly more sideways than up or down.
constexpr int kSwipeDistance = 60;
// Where the exhibitor's list is searched for a product opened by its id alone.
constexpr int kIndexSearchSize = 100;
// The description sits below the section's title.
constexpr int kDescriptionTop = 40;
} // namespace

KIVProductDetailViewController::KIVProductDetailViewController(QWidget *parent)
    : ProductPageBase(parent)
{
}

KIVProductDetailViewController::~KIVProductDetailViewController()
{
    // Matches the install in loadFirst; removing a filter that was not installed does nothing.
    qApp->removeEventFilter(this);
    // A page answers its pending script calls while it goes: let the description go while
    // this screen is still whole, with no view left for those answers to size.
    delete std::exchange(m_infoWebView, nullptr);
}

void KIVProductDetailViewController::loadFirst()
{
    // Installed on the application because a press goes to the child widget under the pointer, not
    // to this screen.
    qApp->installEventFilter(this);
    // Opened from a product list with only the product: learn its exhibitor first.
    if (ee_id == 0 && enterprise_id == 0 && productId != 0)
        netRequestGetProduct();
    else
        netRequestGetProductDetail(productIndex);
}

void KIVProductDetailViewController::netRequestGetProductDetail(int index)
{
    // The cover is made on first use and kept for later requests; raising it puts it above widgets
    // added since.
    if (!m_whiteView) {
        m_whiteView = new QWidget(this);
        m_whiteView->setGeometry(rect());
        m_whiteView->setAutoFillBackground(true);
        m_whiteView->setPalette(QPalette(Qt::white));
    }
    m_whiteView->raise();
    m_whiteView->show();
    showLoading();
    // Each request takes a new number, and its callbacks act only while that number is current. If
    // request 3 goes out while 2 is pending, the reply to 2 is dropped and the cover stays until 3
    // is answered.
    const int serial = ++m_requestSerial;
    QPointer<KIVProductDetailViewController> self(this);
    // The product is fetched as a page holding one row. Pages count from 1, so index 4 sends
    // p.q.no 5 with p.q.size 1.
    HttpUtil::sharedManager().searchProductDetail(
        HttpParams{{QStringLiteral("p.id1"), QString::number(ee_id)},
                   {QStringLiteral("p.id2"), QString::number(enterprise_id)},
                   {QStringLiteral("p.id3"), QString::number(from_user_id)},
                   {QStringLiteral("p.q.k"), QString()},
                   {QStringLiteral("p.q.no"), QString::number(index + 1)},
                   {QStringLiteral("p.q.size"), QStringLiteral("1")}},
        [self, serial, index](HttpOperation *, const QJsonObject &reply) {
            if (self && serial == self->m_requestSerial)
                self->handleDetail(index, reply);
        },
        [self, serial](HttpOperation *, const HttpError &error) {
            qDebug() << "Error:" << error.message;
            if (!self || serial != self->m_requestSerial)
                return;
            // A failed request leaves productIndex and the product as they were, so the same swipe
            // can be tried again.
            self->m_requestSerial++;
            self->removeWhiteView();
            self->dismissLoadingSoon();
        });
}

void KIVProductDetailViewController::handleDetail(int index, const QJsonObject &reply)
{
    // Marks the request as answered, so nothing that still carries its number is accepted.
    m_requestSerial++;
    dismissLoadingSoon();
    const int code = replyCode(reply);
    if (code != kReplyCodeSuccess) {
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
        // Every way out has to hide the cover, because handleSwipes ignores swipes while it is
        // visible.
        removeWhiteView();
        return;
    }
    const std::optional<ProductDetailPage> page = UtilBsn::sharedUtilBsn().searchProductDetailWithResponseObject(reply);
    m_total = page ? int(page->total) : 0;
    removeWhiteView();
    if (!page || !page->list || page->list->isEmpty())
        return;
    // The index moves only once the product has arrived; an error code or an empty page leaves the
    // current one in place.
    productIndex = index;
    setProduct(page->list->first());
    // Comes after setProduct, since the description is read from m_productDetail.
    newDescriptionView();
}

void KIVProductDetailViewController::netRequestGetProduct()
{
    // The callback relies on m_productDetail being filled before it runs. ee_id is taken from it
    // first, because findProductIndex sends that id to search the exhibitor's list.
    requestProductById([this] {
        ee_id = m_productDetail->ee_id;
        newDescriptionView();
        findProductIndex();
    });
}

// The product's place in its exhibitor's list, so that swipes page from it.
void KIVProductDetailViewController::findProductIndex()
{
    QPointer<KIVProductDetailViewController> self(this);
    HttpUtil::sharedManager().searchProduct(
        HttpParams{{QStringLiteral("p.id1"), QString::number(ee_id)},
                   {QStringLiteral("p.id2"), QString::number(enterprise_id)},
                   {QStringLiteral("p.id3"), QString::number(from_user_id)},
                   {QStringLiteral("p.q.k"), QString()},
                   {QStringLiteral("p.q.no"), QStringLiteral("1")},
                   {QStringLiteral("p.q.size"), QString::number(kIndexSearchSize)}},
        [self](HttpOperation *, const QJsonObject &reply) {
            // A failure here is only a missing position: the product is already on screen, so no
            // alert is shown.
            if (!self || replyCode(reply) != kReplyCodeSuccess)
                return;
            const std::optional<ProductPage> page = UtilBsn::sharedUtilBsn().searchProductWithResponseObject(reply);
            const QList<Product4List> list = page && page->list ? *page->list : QList<Product4List>();
            // The list starts at page 1, so the place in it is also the zero-based productIndex: a
            // match at i = 7 makes the next detail request for index 8 send p.q.no 9. A product
            // that is not among the first 100 leaves index and total unchanged.
            for (int i = 0; i < list.size(); ++i) {
                if (list.at(i).lId == self->productId) {
                    self->productIndex = i;
                    self->m_total = int(page->total);
                    return;
                }
            }
        },
        [](HttpOperation *, const HttpError &error) { qDebug() << "Error:" << error.message; });
}

void KIVProductDetailViewController::newDescriptionView()
{
    // The old height belongs to the previous product; at 0 the new description takes no height
    // until its own is known.
    m_webViewHeight = 0;
    m_heightReported = false;
    // Deleted later rather than at once, so that events still being handled for the old view can
    // finish.
    if (m_infoWebView)
        m_infoWebView->deleteLater();
    // Starts hidden under this screen and moves into its table row in fillDescription.
    m_infoWebView = new QWebEngineView(this);
    m_infoWebView->hide();
    m_infoWebView->setGeometry(0, kDescriptionTop, PhoneScreen::width(), 10);
    // Other users' HTML: no cookie, no app header, only its height report heard, only web
    // addresses loaded in place.
    m_infoWebPage = new BridgeWebPage(m_infoWebView);
    m_infoWebPage->setHeightReportsOnly(true);
    m_infoWebPage->setScriptsEnabled(true);
    m_infoWebPage->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    m_infoWebView->setPage(m_infoWebPage);
    // Both signals are connected before the HTML is loaded, so that neither can be missed.
    connect(m_infoWebPage, &BridgeWebPage::heightReported, this, &KIVProductDetailViewController::setReportedHeight);
    connect(m_infoWebPage, &QWebEnginePage::loadFinished, this, &KIVProductDetailViewController::descriptionLoaded);
    m_infoWebPage->showHtml(m_productDetail ? m_productDetail->brief : QString());
}

void KIVProductDetailViewController::setReportedHeight(double height)
{
    // Keeps a later answer in descriptionLoaded from overwriting the height the page itself
    // reported.
    m_heightReported = true;
    m_webViewHeight = ProductPaging::rowHeight(height);
    qDebug() << "_webViewHeight =" << m_webViewHeight;
    // The row's height is read again only on a reload.
    tableView()->reloadData();
}

// Measures the page once loading ends, whether or not it succeeded, and sizes the web view to it.
// The table row takes this height only as a fallback when the page has sent no report.
void KIVProductDetailViewController::descriptionLoaded(bool)
{
    QPointer<KIVProductDetailViewController> self(this);
    // Held as a plain object: the answer may come while the view is being destroyed.
    QPointer<QObject> view(m_infoWebView);
    // Runs in a script world of its own, apart from the page's scripts; a document without a body
    // counts as 0. The answer comes asynchronously.
    m_infoWebPage->runJavaScript(QStringLiteral("document.body ? document.body.scrollHeight : 0"), QWebEngineScript::ApplicationWorld,
                                 [self, view](const QVariant &result) {
                                     // By the time of the answer a swipe may have replaced the
                                     // view, or the destructor may have cleared the member; a
                                     // result for any view but the current one is dropped.
                                     if (!self || !view || view.data() != static_cast<QObject *>(self->m_infoWebView))
                                         return;
                                     const int height = int(ProductPaging::rowHeight(result.toDouble()));
                                     qDebug() << "height =" << height;
                                     self->m_infoWebView->resize(PhoneScreen::width(), std::max(10, height));
                                     // A description that never reports its height gets the one it has.
                                     if (!self->m_heightReported) {
                                         // The row also has to hold the section's title, so 40 is
                                         // added to the measured height before rowHeight is
                                         // applied: 300 passes in 340.
                                         self->m_webViewHeight = ProductPaging::rowHeight(double(height) + kDescriptionTop);
                                         self->tableView()->reloadData();
                                     }
                                 });
}

double KIVProductDetailViewController::descriptionHeight()
{
    return m_webViewHeight;
}

void KIVProductDetailViewController::fillDescription(QWidget *content)
{
    if (!m_infoWebView)
        return;
    // The row's content becomes the parent, so the view must be taken out again before that
    // content is deleted, or it would be deleted with it. Qt hides a widget whose parent changes.
    m_infoWebView->setParent(content);
    m_infoWebView->move(0, kDescriptionTop);
}

void KIVProductDetailViewController::detachDescription()
{
    // Brings the view back under this screen so that it outlives the row's content. The loaded
    // page is kept and need not be loaded again when the row is next filled.
    if (m_infoWebView && m_infoWebView->parent() != this) {
        m_infoWebView->hide();
        m_infoWebView->setParent(this);
    }
}

void KIVProductDetailViewController::removeWhiteView()
{
    if (m_whiteView)
        m_whiteView->hide();
}

void KIVProductDetailViewController::handleSwipes(ProductPaging::Swipe swipe)
{
    // One product at a time: the swipe waits for the one on its way.
    if (m_whiteView && m_whiteView->isVisible())
        return;
    // The answer is a hint to show or an index to load, the hint being looked at first; with
    // neither, the swipe has no effect.
    const ProductPaging::Move move = ProductPaging::move(productIndex, m_total, swipe);
    if (!move.hint.isEmpty())
        showTextHint(move.hint);
    else if (move.index)
        netRequestGetProductDetail(*move.index);
}

void KIVProductDetailViewController::toolBarBtn03Clicked()
{
    qDebug() << "toolBarBtn03Clicked";
    ScreenRegistry::push(this, QStringLiteral("KIVEeUserListViewController"),
                         {{QStringLiteral("ee_Id"), m_productDetail ? m_productDetail->ee_id : ee_id},
                          {QStringLiteral("from_user_id"), from_user_id}});
}

// A sideways swipe anywhere on the page but the carousel, which pages its own pictures.
bool KIVProductDetailViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Only watches: each path returns false, so the widgets still get their events and buttons and
    // scrolling work as usual.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // The filter sees the whole application, so events for other windows and screens, or while
    // this one is hidden, are left out here.
    if (!widget || !isVisible() || (widget != this && !isAncestorOf(widget)))
        return false;
    for (QWidget *w = widget; w && w != this; w = w->parentWidget())
        if (dynamic_cast<PictureCarousel *>(w))
            return false;
    // Global coordinates, because press and release may reach different widgets, each with its own
    // origin.
    const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressAt = at;
        m_pressed = true;
        return false;
    }
    if (!m_pressed)
        return false;
    // Cleared at the first release seen. Qt can pass the same release on to parent widgets, and
    // each pass comes through here; without this, one swipe could count several times.
    m_pressed = false;
    const QPoint d = at - m_pressAt;
    // Moving from x 300 to 220 and 20 down gives (-80, 20): 80 is at least 60 and more than 40, so
    // it goes to the next product. With 40 down, 80 is not more than 80 and nothing happens.
    if (std::abs(d.x()) >= kSwipeDistance && std::abs(d.x()) > 2 * std::abs(d.y()))
        handleSwipes(d.x() < 0 ? ProductPaging::Swipe::Next : ProductPaging::Swipe::Previous);
    return false;
}
