#pragma once

#include <QImage>
#include <QStringList>

#include <optional>

// Reads the bundled images the first screen draws on a thread of its own while the main
// thread goes on with the launch. Resources::image takes each of them from here once (waiting
// for it when it is still being read); later requests for the same name read the file again,
// as they always did.
namespace ImageWarmUp {
// Finds the named files now, on the calling thread, and reads them on a worker thread. A name
// without a file is left out. Replaces what an earlier call left untaken.
void start(const QStringList &names);
// The image read for this file, once; none when the file was not asked for or was taken.
std::optional<QImage> take(const QString &file);
// Waits for the worker and drops what was not taken.
void clear();
} // namespace ImageWarmUp
