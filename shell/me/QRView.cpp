/*
 * Draws the scanner's overlay and runs its moving line. The first resize or show builds the line
 * and the bottom bar; showing then starts the timer whose tick moves the line, and hiding stops
 * it. Painting, the line's start and its wrap all take the clear window from windowRect(), which
 * works from the phone screen's size and not the widget's own. A tap on the bar passes from the
 * item through the menu's block to the view's delegate.
 */
#include "shell/me/QRView.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>

#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/TimerSource.h"

namespace {
constexpr int kLineIntervalMs = 10;
constexpr double kCornerInset = 0.7;
constexpr double kCornerLength = 15;
const QColor kCornerColour(255, 87, 26);

// Prefers the bundled picture and otherwise fills a strip two pixels high. The width is held to at
// least 1, since a QImage of width 0 is null.
QImage scanLineImage(int width)
{
    QImage image = Resources::image(QStringLiteral("line@2x"));
    if (image.isNull())
        image = Resources::image(QStringLiteral("line"));
    if (!image.isNull())
        return image;
    image = QImage(qMax(width, 1), 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(kCornerColour);
    return image;
}
} // namespace

QRItem::QRItem(const QRectF &frame, const QString &title, QWidget *parent)
    : QPushButton(title, parent)
{
    setGeometry(frame.toRect());
    setFlat(true);
    setStyleSheet(QStringLiteral("QPushButton { color: #aaaaaa; font-size: 15px; border: none; background: transparent; }"));
}

QRMenu::QRMenu(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    setupQRItem();
}

void QRMenu::setupQRItem()
{
    m_item = new QRItem(QRectF(0, 0, width(), height()), QStringLiteral("将二维码放置在取景框内，即可完成扫描"), this);
    m_item->type = 0;
    QObject::connect(m_item, &QPushButton::clicked, this, [this] { qrScan(m_item); });
}

// Also callable without a tap; it does nothing while no block is set.
void QRMenu::qrScan(QRItem *item)
{
    if (didSelectedBlock)
        didSelectedBlock(item);
}

QRect QRUtil::screenBounds()
{
    return QRect(QPoint(0, 0), PhoneScreen::size());
}

QRView::QRView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
    , m_timer(std::make_unique<ScopedTimer>())
{
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);
}

QRView::~QRView() = default;

// Centred across, and raised 100 points above the middle. On a 320 by 568 screen a 200 by 200 area
// gives x = 160 - 100 = 60 and y = 284 - 100 - 100 = 84, so the window ends at y 284.
QRectF QRView::windowRect() const
{
    const QRect screen = QRUtil::screenBounds();
    const double w = transparentArea.width();
    const double h = transparentArea.height();
    return QRectF(screen.width() / 2.0 - w / 2, screen.height() / 2.0 - h / 2 - 100, w, h);
}

void QRView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void QRView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Must come before startScanLine(), which returns at once when there is no line to move.
    layoutSubviews();
    startScanLine();
}

void QRView::hideEvent(QHideEvent *event)
{
    stopScanLine();
    QWidget::hideEvent(event);
}

// Builds each part once; later calls leave it where it is. The line keeps the x and width it got
// here, so transparentArea has to be set before the first show or resize.
void QRView::layoutSubviews()
{
    if (!m_qrLine)
        initQRLine();
    if (!m_qrMenu)
        initQrMenu();
}

void QRView::initQRLine()
{
    const QRectF window = windowRect();
    m_qrLine = new ImageView(this);
    m_qrLine->setGeometry(QRectF(window.x(), window.y(), window.width(), 2).toRect());
    m_qrLine->setContentMode(ImageView::ContentMode::ScaleAspectFill);
    m_qrLine->setImage(scanLineImage(int(window.width())));
    m_qrLine->show();
    m_qrLineY = window.y();
}

void QRView::initQrMenu()
{
    const QRect screen = QRUtil::screenBounds();
    m_qrMenu = new QRMenu(QRect(0, screen.height() - 100 - 64, screen.width(), 100), this);
    m_qrMenu->setAttribute(Qt::WA_StyledBackground);
    m_qrMenu->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 128);"));
    m_qrMenu->show();
    // Reads the delegate at the time of the tap, so it may be set or changed after the bar is
    // built.
    m_qrMenu->didSelectedBlock = [this](QRItem *item) {
        qDebug() << "点击的是" << item->type;
        if (delegate)
            delegate->scanTypeConfig(item);
    };
}

void QRView::startScanLine()
{
    // A second start while the timer runs is ignored, so the line never moves at double speed.
    if (!m_qrLine || m_timer->isActive())
        return;
    m_timer->start(kLineIntervalMs, true, [this] { stepScanLine(); });
    stepScanLine();
}

void QRView::stopScanLine()
{
    m_timer->stop();
}

bool QRView::isScanLineRunning() const
{
    return m_timer->isActive();
}

// Places the line first and then works out the next position. With the window from 84 to 284 the
// line is drawn down to 281; being past 280, it wraps to 84 and adds 1, so the next pass begins at
// 85. One pass takes about two seconds at 10 ms a step.
void QRView::stepScanLine()
{
    if (!m_qrLine)
        return;
    m_qrLine->move(m_qrLine->x(), int(m_qrLineY));
    const QRectF window = windowRect();
    if (m_qrLineY > window.bottom() - 4)
        m_qrLineY = window.top();
    m_qrLineY += 1;
}

void QRView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF window = windowRect();
    const QRect screen = QRUtil::screenBounds();

    // Darken everything but the window. Clearing pixels would also wipe the camera picture
    // drawn below in the same backing store, so the window is left out of the fill instead.
    QPainterPath dimmed;
    dimmed.addRect(QRectF(0, 0, screen.width(), screen.height()));
    QPainterPath clear;
    clear.addRect(window);
    painter.fillPath(dimmed.subtracted(clear), QColor(40, 40, 40, 128));

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(window);
    // The white pen is slightly thinner than the black one below it, which leaves a faint dark
    // edge around the frame.
    painter.setPen(QPen(Qt::white, 0.8));
    painter.drawRect(window);

    const double x = window.x(), y = window.y(), w = window.width(), h = window.height();
    const double i = kCornerInset, l = kCornerLength;
    QPainterPath corners;
    auto addLine = [&corners](QPointF a, QPointF b) {
        corners.moveTo(a);
        corners.lineTo(b);
    };
    // Two strokes for each corner, in the order top left, bottom left, top right, bottom right.
    // For a window at (60, 84) the first runs from (60.7, 84) to (60.7, 99) and the second from
    // (60, 84.7) to (75, 84.7).
    addLine({x + i, y}, {x + i, y + l});
    addLine({x, y + i}, {x + l, y + i});
    addLine({x + i, y + h - l}, {x + i, y + h});
    addLine({x, y + h - i}, {x + l + i, y + h - i});
    addLine({x + w - l, y + i}, {x + w, y + i});
    addLine({x + w - i, y}, {x + w - i, y + l + i});
    addLine({x + w - i, y + h - l}, {x + w - i, y + h});
    addLine({x + w - l, y + h - i}, {x + w, y + h - i});
    painter.setPen(QPen(kCornerColour, 2));
    painter.drawPath(corners);
}
