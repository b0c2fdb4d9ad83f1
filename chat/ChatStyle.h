#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

// Fonts and pictures of the chat views, sized in points of the logical screen.
namespace ChatStyle {
QFont systemFont(double points);
QFont boldSystemFont(double points);
// A named picture of the resources, or a grey square of the given size when it is missing.
QImage image(const QString &name);
} // namespace ChatStyle
