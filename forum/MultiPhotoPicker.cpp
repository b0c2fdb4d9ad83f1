/*
 * Hands the request to a replaceable picker function and cuts the result to limit before the
 * caller sees it. The default picker opens a file dialog and decodes the chosen images on the
 * spot. Assigning through picker() changes the function for later calls.
 */
#include "forum/MultiPhotoPicker.h"

#include <QFileDialog>
#include <QImageReader>

#include "platform/widgets/ViewController.h"

namespace {
void dialogPicker(ViewController *presenter, int limit, const MultiPhotoPicker::Picked &picked)
{
    const QStringList files = QFileDialog::getOpenFileNames(presenter, QStringLiteral("照片"), QString(),
                                                            QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif)"));
    QList<QImage> images;
    for (const QString &file : files) {
        // Counts decoded images, not files, so an unreadable file takes up no place.
        if (images.size() >= limit)
            break;
        QImageReader reader(file);
        // Applies the orientation stored in the file; without it a rotated photo would come out
        // sideways.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (!image.isNull())
            images << image;
    }
    if (!images.isEmpty())
        picked(images);
}
} // namespace

MultiPhotoPicker::Picker &MultiPhotoPicker::picker()
{
    static Picker installed = dialogPicker;
    return installed;
}

void MultiPhotoPicker::pick(ViewController *presenter, int limit, Picked picked)
{
    if (limit <= 0)
        return;
    picker()(presenter, limit, [limit, picked = std::move(picked)](const QList<QImage> &images) {
        picked(images.mid(0, limit));
    });
}
