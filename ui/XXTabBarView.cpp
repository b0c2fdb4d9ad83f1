/*
 * Paints a tab bar whose buttons each mirror a TabBarItem, with a fixed button in the centre, and
 * reports presses to a delegate. A change signalled by an item makes its button copy title and
 * badge again and repaint. Adding a button lays out the whole row, which also numbers the tags
 * that the delegate later receives. The delegate has to be set before the first item is added if
 * it is to hear of that item's automatic selection.
 */
#include "ui/XXTabBarView.h"

#include <QPainter>

#include "platform/widgets/BarItems.h"
#include "ui/UiCategories.h"

namespace {
const QColor kTitleNormal(117, 117, 117);
const QColor kTitleSelected(234, 103, 7);

// The centre button: its background image at its own size.
class AddButton : public QAbstractButton
{
public:
    explicit AddButton(QWidget *parent)
        : QAbstractButton(parent)
        , m_image(Resources::image(QStringLiteral("icon_main_add")))
    {
        // The size is fixed here from the image; layoutButtons only moves the button.
        resize(Resources::pointSize(m_image).toSize());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(rect()), m_image);
    }

private:
    QImage m_image;
};
} // namespace

XXBadgeButton::XXBadgeButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_background(UiCategories::resizeWithImageName(QStringLiteral("main_badge")))
{
    // Taps on the badge reach the tab button beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(badgeFont());
    // Hidden explicitly, so that showing the parent does not bring up a badge without a value.
    hide();
}

QFont XXBadgeButton::badgeFont()
{
    QFont f;
    f.setPixelSize(11);
    return f;
}

void XXBadgeButton::setBadgeValue(std::optional<QString> value)
{
    m_value = std::move(value);
    if (!m_value) {
        hide();
        return;
    }
    setText(*m_value);
    const QSizeF bg = m_background.size();
    // Ten pixels are added to the text width, but the background's own width is the minimum: over
    // an 18-pixel image, a 14-pixel text gives 24 and a 5-pixel text gives 18.
    const double textWidth = QFontMetricsF(badgeFont()).horizontalAdvance(*m_value) + 10;
    resize(qRound(qMax(bg.width(), textWidth)), qRound(bg.height()));
    show();
    update();
}

void XXBadgeButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    m_background.draw(p, QRectF(rect()));
    p.setPen(Qt::white);
    p.setFont(badgeFont());
    p.drawText(rect(), Qt::AlignCenter, text());
}

XXTabBarButton::XXTabBarButton(QWidget *parent)
    : QAbstractButton(parent)
{
    m_badge = new XXBadgeButton(this);
}

void XXTabBarButton::setItem(TabBarItem *item)
{
    // Without this a replaced item would go on triggering applyItem on a button that no longer
    // mirrors it.
    if (m_item)
        QObject::disconnect(m_item, nullptr, this, nullptr);
    m_item = item;
    if (item)
        QObject::connect(item, &TabBarItem::changed, this, [this] { applyItem(); });
    applyItem();
}

void XXTabBarButton::applyItem()
{
    // The QPointer turns null when the item is destroyed; the last title and badge then stay.
    if (!m_item)
        return;
    setText(m_item->title());
    m_badge->setBadgeValue(m_item->badgeValue());
    // Comes after the value is set, because the position depends on the badge's new width: a
    // 20-pixel badge in a 75-pixel button goes to x = 75 - 20 - 3 = 52.
    placeBadge();
    update();
}

void XXTabBarButton::placeBadge()
{
    m_badge->move(width() - m_badge->width() - m_badgeRightGap, 2);
}

void XXTabBarButton::resizeEvent(QResizeEvent *)
{
    // The badge keeps its distance to the right edge when the button is resized.
    m_badge->move(width() - m_badge->width() - m_badgeRightGap, m_badge->y());
}

void XXTabBarButton::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

QRectF XXTabBarButton::imageRect() const
{
    return QRectF(0, 0, width(), height() * 0.7);
}

QRectF XXTabBarButton::titleRect() const
{
    // The title starts 5 pixels above the lower edge of the image area: a height of 50 gives y =
    // 30 and 20 pixels for the title.
    const double y = height() * 0.7 - 5;
    return QRectF(0, y, width(), height() - y);
}

void XXTabBarButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_item) {
        // A selected tab without a selected image falls back to the normal one.
        const QImage img = m_selected && !m_item->selectedImage().isNull() ? m_item->selectedImage() : m_item->image();
        if (!img.isNull()) {
            const QSizeF s = Resources::pointSize(img);
            const QRectF r = imageRect();
            p.drawImage(QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()), img);
        }
    }
    QFont f;
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(m_selected ? kTitleSelected : kTitleNormal);
    p.drawText(titleRect(), Qt::AlignCenter, text());
}

XXTabBarView::XXTabBarView(QWidget *parent)
    : QWidget(parent)
{
    m_addButton = new AddButton(this);
    QObject::connect(m_addButton, &QAbstractButton::clicked, this, [this] { sendStatus(); });
}

void XXTabBarView::addTabBarButtonWithItem(TabBarItem *item)
{
    auto *button = new XXTabBarButton(this);
    button->setItem(item);
    // Reacts to pressed, so the tab switches as the finger goes down, while the centre button
    // waits for the complete click.
    QObject::connect(button, &QAbstractButton::pressed, this, [this, button] { buttonClick(button); });
    button->show();
    m_buttons << button;
    // Must come before the first selection, since the layout assigns the tag that buttonClick
    // reports.
    layoutButtons();
    if (m_buttons.size() == 1)
        buttonClick(button);
}

// The delegate runs before the selection moves, so selectedButton() still returns the old button
// during the call. With nothing selected yet, from is 0, the same as the first tab's tag. Pressing
// the selected tab again reports two equal tags.
void XXTabBarView::buttonClick(XXTabBarButton *button)
{
    if (m_delegate)
        m_delegate->tabBarViewDidSelectedButtonFrom(this, m_selected ? m_selected->tag() : 0, button->tag());
    if (m_selected)
        m_selected->setSelected(false);
    m_selected = button;
    button->setSelected(true);
}

void XXTabBarView::sendStatus()
{
    if (m_delegate)
        m_delegate->tabBarViewSendStatus(this);
}

void XXTabBarView::layoutButtons()
{
    const double w = width(), h = height();
    m_addButton->move(qRound(w * 0.5 - m_addButton->width() / 2.0), qRound(h * 0.5 - m_addButton->height() / 2.0));
    const int n = m_buttons.size();
    if (n == 0)
        return;
    // One slot more than there are buttons leaves slot 2 empty. With four buttons and a width of
    // 375 a slot is 75 wide and the buttons start at 0, 75, 225 and 300, so the gap lies around
    // the centre button.
    const double slot = w / (n + 1);
    for (int i = 0; i < n; ++i) {
        const double x = i < 2 ? slot * i : slot * (i + 1);
        m_buttons.at(i)->setTag(i);
        m_buttons.at(i)->setGeometry(qRound(x), 0, qRound(slot), qRound(h));
    }
}

void XXTabBarView::resizeEvent(QResizeEvent *)
{
    layoutButtons();
}

void XXTabBarView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(250, 250, 250));
    p.setPen(QColor(0, 0, 0, 50));
    p.drawLine(0, 0, width(), 0);
}
