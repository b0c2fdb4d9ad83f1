#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include "platform/widgets/ImageLoader.h"

// Shows an image in one of the phone's content modes; can load it from an address.
class ImageView : public QWidget
{
public:
    enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

    explicit ImageView(QWidget *parent = nullptr);
    ~ImageView() override;

    void setImage(const QImage &image);
    QImage image() const { return m_image; }
    void setContentMode(ContentMode mode);
    ContentMode contentMode() const { return m_mode; }
    void setCornerRadius(double radius);
    void setBackgroundColor(const QColor &colour);
    // Scales without smoothing, for pictures whose pixels carry meaning (a QR code read by a
    // camera): every module stays one solid colour instead of a blur of greys.
    void setSharpScaling(bool sharp);
    // Resizes the view to the image's size in points, keeping its position.
    void sizeToFit();

    // Shows the placeholder and loads the address; a later call or setImage() wins over a
    // reply still on its way. A null address does nothing at all; one that names no picture
    // (empty, or a server's root) shows the placeholder and loads nothing.
    void setImageWithUrl(const QString &url, const QImage &placeholder, int options = ImageLoader::NoOptions,
                         ImageLoader::Progress progress = {}, ImageLoader::Completion completed = {});
    QString loadingUrl() const { return m_url; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    ContentMode m_mode = ContentMode::ScaleToFill;
    double m_radius = 0;
    bool m_sharp = false;
    QColor m_background = Qt::transparent;
    QString m_url;
    int m_request = 0;
    int m_generation = 0;
};
