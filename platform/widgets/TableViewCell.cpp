/*
 * Draws and lays out one row. Geometry, inset and accessory setters funnel into layoutSubviews(),
 * which places the child widgets from the current size, while paintEvent() draws what has no
 * widget: background, separator and the standard accessory mark. Both depend on the same accessory
 * state, a custom accessory view taking precedence over the standard type. Labels and the image
 * view are created on first request, so the layout has to cope with each of them being absent.
 */
#include "platform/widgets/TableViewCell.h"

#include "platform/widgets/ElidedLabel.h"

#include <QLabel>
#include <QPainter>

#include "platform/widgets/ImageView.h"

namespace {
// Strip kept free for a standard mark. Its rectangle starts 29 pixels from the usable right edge,
// which leaves 4 between content and mark.
constexpr int kAccessoryWidth = 33;
}

TableViewCell::TableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_reuseIdentifier(reuseIdentifier)
{
    // Must exist before any layout runs, since layoutSubviews() uses m_content without a null
    // check.
    m_content = new QWidget(this);
    resize(320, 44);
}

TableViewCell::~TableViewCell() = default;

QLabel *TableViewCell::textLabel()
{
    if (!m_text) {
        m_text = new ElidedLabel(m_content);
        QFont f = m_text->font();
        f.setPixelSize(m_style == Style::Subtitle ? 16 : 17);
        m_text->setFont(f);
        // Qt keeps a child hidden when it is added to a parent already on screen, so it has to be
        // shown explicitly.
        m_text->show();
        layoutSubviews();
    }
    return m_text;
}

QLabel *TableViewCell::detailTextLabel()
{
    if (!m_detail) {
        m_detail = new ElidedLabel(m_content);
        QFont f = m_detail->font();
        f.setPixelSize(m_style == Style::Subtitle ? 12 : 17);
        m_detail->setFont(f);
        m_detail->setStyleSheet(QStringLiteral("color: #8e8e93;"));
        if (m_style == Style::Value1)
            m_detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_detail->show();
        layoutSubviews();
    }
    return m_detail;
}

ImageView *TableViewCell::imageView()
{
    if (!m_image) {
        m_image = new ImageView(m_content);
        m_image->setContentMode(ImageView::ContentMode::ScaleAspectFit);
        m_image->show();
        layoutSubviews();
    }
    return m_image;
}

void TableViewCell::setAccessoryType(Accessory accessory)
{
    m_accessory = accessory;
    layoutSubviews();
    update();
}

void TableViewCell::setAccessoryView(QWidget *view)
{
    // Passing the current view again must not delete it. A replaced view goes through
    // deleteLater(), so its own signal handler may still be running at that moment.
    if (m_accessoryView && m_accessoryView != view)
        m_accessoryView->deleteLater();
    m_accessoryView = view;
    if (view) {
        view->setParent(this);
        view->show();
    }
    layoutSubviews();
}

void TableViewCell::setBackgroundColor(const QColor &colour)
{
    m_background = colour;
    update();
}

void TableViewCell::setSeparatorInset(int left)
{
    m_separatorInset = left;
    update();
}

void TableViewCell::setSeparatorHidden(bool hidden)
{
    m_separatorHidden = hidden;
    update();
}

void TableViewCell::setSelected(bool selected, bool)
{
    m_selected = selected;
    update();
}

void TableViewCell::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void TableViewCell::setEditingIndent(int indent)
{
    if (m_editingIndent == indent)
        return;
    m_editingIndent = indent;
    layoutSubviews();
}

void TableViewCell::setTrailingInset(int inset)
{
    if (m_trailingInset == inset)
        return;
    m_trailingInset = inset;
    layoutSubviews();
    // The standard mark is painted by the cell itself and moves with this inset, so a repaint is
    // needed besides the layout. The editing indent only moves the content widget.
    update();
}

QRect TableViewCell::accessoryRect() const
{
    if (m_accessoryView || m_accessory == Accessory::None)
        return {};
    // Centred 21 points in from the right, 16 wide and high.
    return QRect(width() - m_trailingInset - 15 - 6 - 8, height() / 2 - 8, 16, 16);
}

// Works from right to left to find the content width, then from left to right inside the content.
// A 320 by 44 cell with a standard mark gets 287 pixels of content, and without an image its text
// starts at 15 and is 257 wide.
void TableViewCell::layoutSubviews()
{
    int right = width() - m_trailingInset;
    if (m_accessoryView) {
        const QSize s = m_accessoryView->size();
        m_accessoryView->move(right - 15 - s.width(), (height() - s.height()) / 2);
        right = m_accessoryView->x();
    } else if (m_accessory != Accessory::None) {
        right -= kAccessoryWidth;
    }
    m_content->setGeometry(m_editingIndent, 0, qMax(0, right - m_editingIndent), height());
    const int h = height();
    int x = 15;
    if (m_image && !m_image->image().isNull()) {
        // At height 44 the side is 36, so text then starts at 15 + 36 + 15 = 66. Without a picture
        // the view collapses and text stays at 15.
        const int side = qMin(h - 8, 40);
        m_image->setGeometry(x, (h - side) / 2, side, side);
        x += side + 15;
    } else if (m_image) {
        m_image->setGeometry(0, 0, 0, 0);
    }
    const int w = m_content->width() - x - 15;
    if (m_style == Style::Subtitle && m_detail) {
        if (m_text)
            m_text->setGeometry(x, h / 2 - 21, w, 21);
        // The two lines meet around the middle: at height 44 the text covers 1 to 21 and the
        // detail starts at 23.
        m_detail->setGeometry(x, h / 2 + 1, w, 16);
    } else if (m_style == Style::Value1 && m_detail) {
        if (m_text)
            m_text->setGeometry(x, 0, w / 2, h);
        // Takes w - w / 2 so an odd width loses no pixel: 257 splits into 128 and 129.
        m_detail->setGeometry(x + w / 2, 0, w - w / 2, h);
    } else {
        if (m_text)
            m_text->setGeometry(x, 0, w, h);
        if (m_detail)
            m_detail->setGeometry(x, 0, w, h);
    }
}

void TableViewCell::resizeEvent(QResizeEvent *)
{
    layoutSubviews();
}

void TableViewCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // SelectionStyle::None suppresses only the shading; the selected and highlighted flags stay
    // set.
    const bool shade = (m_selected || m_highlighted) && m_selectionStyle != SelectionStyle::None;
    p.fillRect(rect(), shade ? QColor(217, 217, 217) : m_background);
    if (!m_separatorHidden) {
        p.setPen(QColor(200, 199, 204));
        p.drawLine(m_separatorInset, height() - 1, width(), height() - 1);
    }
    if (!m_accessoryView && m_accessory != Accessory::None) {
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(accessoryRect()).center();
        if (m_accessory == Accessory::DisclosureIndicator) {
            p.setPen(QPen(QColor(199, 199, 204), 2));
            p.drawPolyline(QPolygonF({c + QPointF(-4, -7), c + QPointF(3, 0), c + QPointF(-4, 7)}));
        } else {
            p.setPen(QPen(QColor(0, 122, 255), 2));
            p.drawPolyline(QPolygonF({c + QPointF(-7, 0), c + QPointF(-2, 5), c + QPointF(7, -6)}));
        }
    }
}
