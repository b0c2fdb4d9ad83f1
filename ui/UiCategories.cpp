/*
 * Collects helpers for loading and saving images, picking image variants, tinting, watermarks,
 * rounded corners and ending text input. They keep no state between calls. Both watermark
 * functions copy the picture with canvasOf, place the mark with rectWithRect and return the copy,
 * leaving the input as it was. Sizes and margins are in points; each image's device pixel ratio
 * maps them to pixels.
 */
#include "ui/UiCategories.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <cmath>

#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/PhotoAlbum.h"
#include "platform/widgets/ViewController.h"

void UiCategories::imageWithUrlStr(ImageView *view, const QString &url, const QImage &placeholder,
                                   std::function<void(qint64, qint64)> progress,
                                   std::function<void(const QImage &, const QString &)> completed)
{
    // Returns without calling completed, so a caller must not wait for an answer after passing a
    // null view or string. An empty but non-null string goes on to the loader.
    if (!view || url.isNull())
        return;
    ImageLoader::Completion done;
    // Adapts the loader's three arguments to two by dropping the URL; without a callback, done
    // stays empty.
    if (completed)
        done = [completed](const QImage &image, const QString &error, const QUrl &) { completed(image, error); };
    view->setImageWithUrl(url, placeholder, ImageLoader::RetryFailed | ImageLoader::LowPriority, std::move(progress), done);
}

void UiCategories::savedPhotosAlbum(const QImage &image, std::function<void()> completion, std::function<void()> failure)
{
    // The error text is dropped, and the wrapper allows an empty failure callback.
    PhotoAlbums::album().save(image, std::move(completion), [failure](const QString &) {
        if (failure)
            failure();
    });
}

StretchableImage UiCategories::resizeWithImageName(const QString &name)
{
    return StretchableImage::halfCaps(Resources::image(name));
}

// Prefers a variant made for the screen height and falls back to the plain name: at 667, "bg"
// tries "bg_ip6" first, then "bg". A height without a suffix goes straight to the plain image.
QImage UiCategories::deviceImageNamed(const QString &name)
{
    const int h = PhoneScreen::height();
    QString suffix;
    if (h == 568)
        suffix = QStringLiteral("_ip5");
    else if (h == 667)
        suffix = QStringLiteral("_ip6");
    else if (h == 736 || h == 414)
        suffix = QStringLiteral("_ip6p");
    if (!suffix.isEmpty()) {
        const QImage special = Resources::image(name + suffix);
        if (!special.isNull())
            return special;
    }
    return Resources::image(name);
}

QColor UiCategories::colorWithHexColorString(const QString &hex, double alpha)
{
    // Takes exactly six digits without a leading #: "FF8000" gives 255, 128, 0. A wrong length or
    // a failed parse gives black with the requested alpha.
    bool ok = hex.size() == 6;
    const uint value = ok ? hex.toUInt(&ok, 16) : 0;
    if (!ok)
        return QColor(0, 0, 0, qRound(alpha * 255));
    QColor c((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
    c.setAlphaF(alpha);
    return c;
}

QImage UiCategories::imageFromContextWithColor(const QColor &colour, const QSizeF &size)
{
    const double scale = PhoneScreen::scale();
    // Size is in points: 10 x 10 at scale 2 makes 20 x 20 pixels, which the ratio below maps back
    // to 10 x 10 when drawn.
    QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(colour);
    return image;
}

// Fills the canvas with the tint, blends the image over it by mode, then cuts the result to the
// image's own shape.
QImage UiCategories::imageWithTintColor(const QImage &image, const QColor &tint, QPainter::CompositionMode mode)
{
    if (image.isNull())
        return {};
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.fill(tint);
    QPainter p(&out);
    const QRectF all(QPointF(0, 0), Resources::pointSize(image));
    p.setCompositionMode(mode);
    p.drawImage(all, image);
    // DestinationIn multiplies by the image's alpha. If mode was already that, a second pass would
    // turn an alpha of 0.5 into 0.25.
    if (mode != QPainter::CompositionMode_DestinationIn) {
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(all, image);
    }
    return out;
}

QImage UiCategories::imageWithGradientTintColor(const QImage &image, const QColor &tint)
{
    return imageWithTintColor(image, tint, QPainter::CompositionMode_Overlay);
}

// The margin is added in every direction, so a mark at the right or bottom needs negative values
// to move inwards: 40 x 20 on 200 x 100, direction 3, margin (-5, -5) lands at (155, 75).
QRectF UiCategories::rectWithRect(const QSizeF &img, const QSizeF &mark, int direction, const QPointF &m)
{
    const double W = img.width(), H = img.height(), w = mark.width(), h = mark.height();
    switch (direction) {
    case 1: return QRectF(m.x() + W - w, m.y(), w, h);
    case 2: return QRectF(m.x(), m.y() + H - h, w, h);
    case 3: return QRectF(m.x() + W - w, m.y() + H - h, w, h);
    case 4: return QRectF(m.x() + (W - w) / 2, m.y() + (H - h) / 2, w, h);
    default: return QRectF(m.x(), m.y(), w, h);
    }
}

namespace {
QImage canvasOf(const QImage &image)
{
    // Gives the painter a format it can draw on, whatever the source has, such as an indexed
    // image.
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}
} // namespace

QImage UiCategories::waterWithText(const QImage &image, const QString &text, int direction, const QColor &colour,
                                   double fontPoint, const QPointF &margin)
{
    QImage out = canvasOf(image);
    QPainter p(&out);
    QFont f;
    // QFont needs a pixel size above zero, so tiny values become 1.
    f.setPixelSize(qMax(1, qRound(fontPoint)));
    p.setFont(f);
    p.setPen(colour);
    const QSizeF markSize = QFontMetricsF(f).size(0, text);
    const QRectF r = rectWithRect(Resources::pointSize(image), markSize, direction, margin);
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop, text);
    return out;
}

QImage UiCategories::waterWithWaterImage(const QImage &image, const QImage &mark, int direction, const QSizeF &markSize,
                                         const QPointF &margin)
{
    QImage out = canvasOf(image);
    QPainter p(&out);
    // Zero or less in either dimension selects the mark's own size; otherwise the mark is
    // stretched to markSize without keeping its proportions.
    const QSizeF size = markSize.isEmpty() ? Resources::pointSize(mark) : markSize;
    p.drawImage(rectWithRect(Resources::pointSize(image), size, direction, margin), mark);
    return out;
}

void UiCategories::setRadius(QWidget *view, double radius)
{
    // Zero or less means half the current width, a circle for a square view, so the view needs its
    // size first. Widgets of other types get the number as a property.
    if (auto *image = dynamic_cast<ImageView *>(view))
        image->setCornerRadius(radius <= 0 ? view->width() / 2.0 : radius);
    else
        view->setProperty("exhCornerRadius", radius <= 0 ? view->width() / 2.0 : radius);
}

namespace {
// Ends editing when a press lands outside the text field being edited.
class DismissKeyboardFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        QWidget *focus = QApplication::focusWidget();
        auto *view = qobject_cast<QWidget *>(parent());
        // Acts just on focus inside this controller; fields elsewhere keep theirs.
        if (!focus || !view || !view->isAncestorOf(focus))
            return false;
        const bool editing = qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus)
                             || qobject_cast<QPlainTextEdit *>(focus);
        auto *target = qobject_cast<QWidget *>(watched);
        // A press may land on a child of the field, such as a text edit's viewport, and that still
        // counts as inside.
        if (editing && target && target != focus && !focus->isAncestorOf(target))
            focus->clearFocus();
        // The press is not consumed, so a button tapped while editing still reacts.
        return false;
    }
};
} // namespace

void UiCategories::setupForDismissKeyboard(ViewController *controller)
{
    if (!controller)
        return;
    // The controller owns the filter, and the filter finds it again through parent().
    auto *filter = new DismissKeyboardFilter(controller);
    controller->installEventFilter(filter);
    // Covers the descendants that exist now; widgets added later are not watched, so call this
    // once the view is built.
    for (QWidget *child : controller->findChildren<QWidget *>())
        child->installEventFilter(filter);
}
