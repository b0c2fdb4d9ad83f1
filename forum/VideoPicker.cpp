/*
 * Passes the request to a replaceable picker function, by default a file dialog that returns one
 * path without reading the movie.
 */
#include "forum/VideoPicker.h"

#include <QFileDialog>

#include "platform/widgets/ViewController.h"

namespace {
void dialogPicker(ViewController *presenter, const VideoPicker::Picked &picked)
{
    const QString file = QFileDialog::getOpenFileName(presenter, QStringLiteral("视频"), QString(),
                                                      QStringLiteral("Movies (*.mov *.mp4 *.m4v *.avi)"));
    // A cancelled dialog returns an empty path.
    if (!file.isEmpty())
        picked(file);
}
} // namespace

VideoPicker::Picker &VideoPicker::picker()
{
    static Picker installed = dialogPicker;
    return installed;
}

void VideoPicker::pick(ViewController *presenter, Picked picked)
{
    picker()(presenter, std::move(picked));
}
