/*
 * Stores each new value, then emits changed(), even when the value is the same, so listeners read
 * the updated item.
 */
#include "platform/widgets/BarItems.h"

void TabBarItem::setTitle(const QString &title)
{
    m_title = title;
    emit changed();
}

void TabBarItem::setImage(const QImage &image)
{
    m_image = image;
    emit changed();
}

void TabBarItem::setSelectedImage(const QImage &image)
{
    m_selectedImage = image;
    emit changed();
}

void TabBarItem::setBadgeValue(std::optional<QString> badge)
{
    m_badge = std::move(badge);
    emit changed();
}
