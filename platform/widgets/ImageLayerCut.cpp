/*
 * Renders a widget into an image of its own, at the pixel density of its display.
 */
#include "platform/widgets/ImageLayerCut.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

QImage ImageLayerCut::cutFromView(QWidget *view)
{
    if (!view || view->size().isEmpty())
        return QImage();
    const qreal scale = view->devicePixelRatioF();
    // A 100 by 50 view at scale 2 gets 200 by 100 pixels.
    QImage image(view->size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage ImageLayerCut::cutScreen()
{
    return cutFromView(QApplication::activeWindow());
}
