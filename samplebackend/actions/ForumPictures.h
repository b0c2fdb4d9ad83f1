#pragma once

#include <QByteArray>
#include <QString>

// Forum pictures drawn on request, the same every time for the same path:
// "forum/<name>.png" (a post's photo) and "forumtype/<name>.png" (a type's or an
// organisation's logo); names are letters, digits and "_".
namespace ForumPictures {
// PNG bytes; empty for a path that names no picture.
QByteArray png(const QString &path);
} // namespace ForumPictures
