/*
 * Shows one ticket, with a QR code when it is usable and as a short strip when it is not, above a
 * panel of rules and a button leading to the exhibition. operationFlag picks the form in
 * viewDidLoad: 1 is usable, 2 is not, and another value leaves the page with its title and
 * background alone. The ticket's fields are read once while the view is built, so they must be set
 * before it loads. exhibitionId is the exception, being read when the button is tapped.
 */
#include "services/KIVTicketDetailViewController.h"

#include <QDebug>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "core/util/KIVCreateQRCodeUtilBsn.h"
#include "core/util/QrPayload.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/PlainLabel.h"

namespace {
const QColor kOrange(254, 88, 43);
const QColor kDarkGrey(54, 54, 54);
const QColor kGrey(134, 134, 134);
const QColor kBackground(247, 247, 247);

// The parent owns the label. colour.name() yields the #rrggbb form that the style sheet expects.
QLabel *plainLabel(const QString &text, QWidget *parent, const QRect &frame, int pixelSize, const QColor &colour)
{
    auto *label = new ElidedLabel(parent);
    label->setText(text);
    label->setGeometry(frame);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return label;
}
} // namespace

KIVTicketDetailViewController::KIVTicketDetailViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVTicketDetailViewController::viewDidLoad()
{
    setTitle(QStringLiteral("门票详情"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);
    if (operationFlag == 1)
        buildView(true);
    else if (operationFlag == 2)
        buildView(false);
}

// Both forms share one layout; `able` changes the ticket's height and picture, adds the code and
// moves the rules panel.
void KIVTicketDetailViewController::buildView(bool able)
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();

    m_scrollView = new QScrollArea(this);
    m_scrollView->setGeometry(0, 0, W, H - 114);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setStyleSheet(QStringLiteral("QScrollArea { background: %1; border-radius: 10px; }").arg(kBackground.name()));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ticketContent"));
    // The rule is tied to the object name because a style sheet also reaches the children, and a
    // bare background would be applied to them too.
    content->setStyleSheet(QStringLiteral("#ticketContent { background: %1; }").arg(kBackground.name()));
    // One pixel taller than the scroll area, which is H - 114 high, so there is something to
    // scroll. The content has a fixed height and does not grow with its children.
    content->resize(W, H - 113);

    m_ticketView = new ImageView(content);
    // On a width of 375 the ticket is 351 wide and either 325 or 72 high.
    m_ticketView->setGeometry(12, 20, W - 24, able ? W - 50 : 72);
    m_ticketView->setImage(Resources::image(able ? QStringLiteral("icon_ticket_detail_able")
                                                 : QStringLiteral("icon_ticket_detail_disable")));

    if (able) {
        // The text is kept in a member along with the image made from it, and it is built from lId
        // and actionId as they stand now.
        m_codeText = QrPayload::ticketCodeText(lId, actionId);
        qDebug().noquote() << "QRUrl =" << m_codeText;
        m_codeImage = KIVCreateQRCodeUtilBsn::sharedCreateQRCodeUtilBsn().colouredCode(m_codeText, W - 40, 60, 74, 89);
        // 156 is twice the left offset of 78, which centres the square: a ticket 351 wide gives a
        // side of 195, with 78 free on the right as well.
        const int side = m_ticketView->width() - 156;
        m_codeView = new ImageView(m_ticketView);
        m_codeView->setGeometry(78, 100, side, side);
        m_codeView->setImage(m_codeImage);
        // The code's light modules are transparent: a white ground keeps the shadow to the
        // square's edge instead of under every dark module, where it greys the light ones.
        m_codeView->setBackgroundColor(Qt::white);
        m_codeView->setSharpScaling(true);
        auto *shadow = new QGraphicsDropShadowEffect(m_codeView);
        shadow->setOffset(0, 2);
        shadow->setBlurRadius(2);
        shadow->setColor(QColor(0, 0, 0, 128));
        // The view takes ownership of the effect.
        m_codeView->setGraphicsEffect(shadow);
    }

    QLabel *name = plainLabel(myTitle, m_ticketView, QRect(10, 0, W - 80, 40), 16, kDarkGrey);
    // The title has 40 pixels and may wrap within them; the date line starts right below at 40.
    name->setWordWrap(true);
    plainLabel(dateTitle, m_ticketView, QRect(10, 40, W - 80, 20), 12, kGrey);

    m_rulesPanel = new QWidget(content);
    m_rulesPanel->setObjectName(QStringLiteral("rulesPanel"));
    m_rulesPanel->setAttribute(Qt::WA_StyledBackground);
    m_rulesPanel->setStyleSheet(QStringLiteral("#rulesPanel { background: white; }"));
    // Leaves 20 pixels below the ticket in both forms. The usable one ends at 20 + W - 50 = W -
    // 30, so the panel starts at W - 10; the other ends at 20 + 72 = 92, so it starts at 112.
    m_rulesPanel->setGeometry(0, able ? W - 10 : 112, W, 100);
    auto *mark = new QWidget(m_rulesPanel);
    mark->setAttribute(Qt::WA_StyledBackground);
    mark->setStyleSheet(QStringLiteral("background: %1;").arg(kOrange.name()));
    mark->setGeometry(12, 13, 5, 14);
    plainLabel(QStringLiteral("使用说明"), m_rulesPanel, QRect(22, 10, W - 34, 20), 14, kGrey);
    QLabel *rules = plainLabel(QStringLiteral("电子门票请在规定时间内使用，并且只在其有效期内有效，逾期作废。"), m_rulesPanel,
                               QRect(22, 30, W - 34, 50), 13, kDarkGrey);
    rules->setWordWrap(true);

    // Comes after the content has been sized and filled. The scroll area becomes its owner.
    m_scrollView->setWidget(content);

    m_detailButton = new QPushButton(QStringLiteral("展会详情"), this);
    // The button is a child of the page and not of the content. It begins where the scroll area
    // ends, at H - 114, and stays in place while the ticket scrolls.
    m_detailButton->setGeometry(0, H - 114, W, 50);
    m_detailButton->setFlat(true);
    m_detailButton->setStyleSheet(
        QStringLiteral("QPushButton { background: white; color: %1; border: none; }").arg(kOrange.name()));
    QObject::connect(m_detailButton, &QPushButton::clicked, this, [this] { detailBtnClicked(); });
    // Qt keeps a child hidden when it is added to a parent already on screen, so both are shown
    // explicitly.
    m_scrollView->show();
    m_detailButton->show();
}

void KIVTicketDetailViewController::detailBtnClicked()
{
    qDebug() << "detailBtnClicked";
    // The screen is found by its registered name and the id is handed over under the key
    // exhibitionId, so a change to either string must be matched on the receiving side.
    ScreenRegistry::push(this, QStringLiteral("KIVSceneViewController"), {{QStringLiteral("exhibitionId"), exhibitionId}});
}
